// The text view's lines as they show, for the search. The store grows to
// the longest line searched this way; a line is at most a run of the
// search's bytes, which the loader and the index keep bounded.
#include "viewer/shown_search.h"

#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

const uint8_t* findShownMark(const uint8_t* from, const uint8_t* to, bool ansi) {
  if (from >= to) return nullptr;
  if (!ansi) return static_cast<const uint8_t*>(std::memchr(from, '\b', size_t(to - from)));
  const uint8_t* p = from;
#if defined(__SSE2__)
  const __m128i bs = _mm_set1_epi8('\b'), esc = _mm_set1_epi8(0x1B);
  for (; to - p >= 16; p += 16) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    unsigned mask = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, bs), _mm_cmpeq_epi8(x, esc))));
    if (mask) return p + __builtin_ctz(mask);
  }
#endif
  for (; p < to; ++p)
    if (*p == '\b' || *p == 0x1B) return p;
  return nullptr;
}

ShownText shownText(const uint8_t* data, int64_t length, const TextOptions& options) {
  static std::vector<uint8_t> bytes;
  static std::vector<uint32_t> from;
  if (length < 0) length = 0;
  if (bytes.size() < size_t(length) + 1) {
    bytes.resize(size_t(length) + 1);
    from.resize(size_t(length) + 1);
  }
  ShownText t;
  t.length = int64_t(textShownBytes(data, size_t(length), options, bytes.data(), from.data()));
  t.bytes = bytes.data();
  t.from = from.data();
  t.sourceLength = length;
  return t;
}

int64_t shownIndexOf(const ShownText& t, int64_t source) {
  // The cells' offsets rise: the first one at or after `source`.
  int64_t lo = 0, hi = t.length;
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (int64_t(t.from[mid]) < source)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

int64_t shownSourceEnd(const ShownText& t, int64_t end) {
  if (end <= 0) return t.length > 0 ? int64_t(t.from[0]) : 0;
  const uint32_t cell = t.from[end - 1];
  while (end < t.length && t.from[end] == cell) ++end;
  return end < t.length ? int64_t(t.from[end]) : t.sourceLength;
}
