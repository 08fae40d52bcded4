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

// The line feeds in [from, to), sixteen bytes a compare. Each byte lane of
// the running counts holds at most 255, so they are summed every 4080 bytes.
inline int64_t countLineFeeds(const uint8_t* from, const uint8_t* to) {
  int64_t count = 0;
  const uint8_t* p = from;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  while (to - p >= 16) {
    int64_t n = (to - p) / 16 * 16;
    if (n > 4080) n = 4080;
    __m128i counts = _mm_setzero_si128();
    for (int64_t i = 0; i < n; i += 16)
      counts =
          _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), lf));
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
    p += n;
  }
#endif
  for (; p < to; ++p) count += *p == '\n';
  return count;
}
