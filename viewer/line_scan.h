// Finding line feeds a 64-byte block at a time: a memchr call or a branch per
// line costs more than the line's bytes do when lines are short.
#pragma once
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bits set in `m`, without the instruction baseline x86-64 lacks (std::popcount
// becomes a library call there).
inline int bitCount(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555u);
  m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return int((m * 0x0101010101010101u) >> 56);
}

// The line feeds among the 64 bytes at `at` (fewer where the data ends
// first), one bit each.
inline uint64_t lineFeedMask(const uint8_t* at, const uint8_t* end) {
  uint64_t m = 0;
#if defined(__SSE2__)
  if (end - at >= 64) {
    const __m128i lf = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
      m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * i);
    }
    return m;
  }
#endif
  int n = end - at < 64 ? int(end - at) : 64;
  for (int i = 0; i < n; ++i) m |= uint64_t(at[i] == '\n') << i;
  return m;
}
