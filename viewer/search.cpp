// The search's byte scan and pattern reading. The scan runs over a whole run
// of lines at once: it looks for the pattern's first and last bytes sixteen
// starts at a time and compares the rest only where both agree, so text that
// holds no match goes by at close to the speed memory is read at. Lines are
// counted only where a match lies.
#include "viewer/search.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KAVO_SEARCH_AVX2 1
#endif

#include "viewer/chunk_reader.h"
#include "viewer/line_scan.h"
#include "viewer/regex_search.h"
#include "viewer/shown_search.h"
#include "viewer/text_search.h"
#include "viewer/viewer_state.h"

namespace {

// The code page's letters that have both cases: ASCII and the accented
// pairs (the other accented letters have no capital in it).
struct CaseTables {
  uint8_t fold[256];   // the lower-case form
  uint8_t other[256];  // the other case's form, or the byte itself
  bool capital[256];
  CaseTables() {
    for (int b = 0; b < 256; ++b) {
      fold[b] = other[b] = uint8_t(b);
      capital[b] = false;
    }
    auto pair = [this](uint8_t upper, uint8_t lower) {
      fold[upper] = lower;
      other[upper] = lower;
      other[lower] = upper;
      capital[upper] = true;
    };
    for (int c = 'A'; c <= 'Z'; ++c) pair(uint8_t(c), uint8_t(c - 'A' + 'a'));
    pair(0x80, 0x87);  // C cedilla
    pair(0x9A, 0x81);  // U diaeresis
    pair(0x90, 0x82);  // E acute
    pair(0x8E, 0x84);  // A diaeresis
    pair(0x8F, 0x86);  // A ring
    pair(0x92, 0x91);  // AE
    pair(0x99, 0x94);  // O diaeresis
    pair(0xA5, 0xA4);  // N tilde
  }
};
const CaseTables kCase;

int hexValue(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The typed text as bytes when it is hex digit pairs with blanks between
// them; false otherwise.
bool readHexPairs(const uint8_t* typed, int length, SearchPattern& p) {
  p.length = 0;
  int i = 0;
  while (i < length) {
    if (typed[i] == ' ') {
      ++i;
      continue;
    }
    if (i + 1 >= length) return false;
    int hi = hexValue(typed[i]), lo = hexValue(typed[i + 1]);
    if (hi < 0 || lo < 0) return false;
    p.bytes[p.length++] = uint8_t(hi * 16 + lo);
    i += 2;
  }
  return p.length > 0;
}

template <bool kFold>
inline bool restMatches(const uint8_t* at, const SearchPattern& p) {
  if constexpr (kFold) {
    for (int k = 0; k < p.length; ++k)
      if (kCase.fold[at[k]] != p.bytes[k]) return false;
    return true;
  } else {
    return std::memcmp(at, p.bytes, size_t(p.length)) == 0;
  }
}

template <bool kFold>
int64_t find(const uint8_t* hay, int64_t n, const SearchPattern& p) {
  const int m = p.length;
  if (m == 0) return 0;
  if (n < m) return -1;
  const int fo = p.probeA, lo = p.probeB;
  const uint8_t f1 = p.bytes[fo], l1 = p.bytes[lo];
  const uint8_t f2 = kFold ? kCase.other[f1] : f1, l2 = kFold ? kCase.other[l1] : l1;
  const int64_t starts = n - m + 1;
  int64_t i = 0;
#if defined(__SSE2__)
  const __m128i F1 = _mm_set1_epi8(char(f1)), F2 = _mm_set1_epi8(char(f2));
  const __m128i L1 = _mm_set1_epi8(char(l1)), L2 = _mm_set1_epi8(char(l2));
  // 64 starts a step; the loads reach at most start + m - 1 + 63.
  for (; i + 64 <= starts; i += 64) {
    uint64_t mask = 0;
    for (int q = 0; q < 4; ++q) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + 16 * q + fo));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + 16 * q + lo));
      __m128i ea = _mm_cmpeq_epi8(a, F1), eb = _mm_cmpeq_epi8(b, L1);
      if constexpr (kFold) {
        ea = _mm_or_si128(ea, _mm_cmpeq_epi8(a, F2));
        eb = _mm_or_si128(eb, _mm_cmpeq_epi8(b, L2));
      }
      mask |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_and_si128(ea, eb)))) << (16 * q);
    }
    while (mask) {
      int64_t at = i + std::countr_zero(mask);
      if (restMatches<kFold>(hay + at, p)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; i < starts; ++i) {
    uint8_t a = hay[i + fo], b = hay[i + lo];
    if ((a == f1 || a == f2) && (b == l1 || b == l2) && restMatches<kFold>(hay + i, p)) return i;
  }
  return -1;
}

#if defined(KAVO_SEARCH_AVX2)
// One byte of the pattern as the wide scan tests it. Where its two cases
// differ in one bit (ASCII letters), or it has one case, (x | bit) == value
// holds for exactly its forms; otherwise both forms are compared.
struct ByteTest {
  uint8_t bit, value, other;
  bool two;
};
ByteTest byteTest(uint8_t b, bool fold) {
  uint8_t o = fold ? kCase.other[b] : b;
  uint8_t d = uint8_t(b ^ o);
  if ((d & (d - 1)) == 0) return ByteTest{d, uint8_t(b | d), 0, false};
  return ByteTest{0, b, o, true};
}

#define KAVO_AVX2 __attribute__((target("avx2"), always_inline)) inline

// The six vectors of a scan's two byte tests.
struct WideTests {
  __m256i fb, fv, fo, lb, lv, lo;
};

template <bool kTwo>
KAVO_AVX2 __m256i matches(__m256i x, __m256i bit, __m256i value, __m256i other) {
  if constexpr (kTwo) return _mm256_or_si256(_mm256_cmpeq_epi8(x, value), _mm256_cmpeq_epi8(x, other));
  return _mm256_cmpeq_epi8(_mm256_or_si256(x, bit), value);
}

// The 32 starts from hay + i whose first and last bytes are right.
template <bool kTwo, bool kOne>
KAVO_AVX2 __m256i startsAt(const uint8_t* hay, int64_t i, const SearchPattern& p, const WideTests& t) {
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + p.probeA));
  if constexpr (kOne) return matches<kTwo>(a, t.fb, t.fv, t.fo);
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(hay + i + p.probeB));
  return _mm256_and_si256(matches<kTwo>(a, t.fb, t.fv, t.fo), matches<kTwo>(b, t.lb, t.lv, t.lo));
}

// The first start among the bits of `mask` (from `base`) where the whole pattern matches.
inline int64_t checkStarts(const uint8_t* hay, int64_t base, uint64_t mask, const SearchPattern& p) {
  while (mask) {
    int64_t start = base + std::countr_zero(mask);
    if (p.ignoreCase ? restMatches<true>(hay + start, p) : restMatches<false>(hay + start, p)) return start;
    mask &= mask - 1;
  }
  return -1;
}

// The scan 32 starts to a vector, four vectors a step; the masks are made
// only for a step where some start has both its first and last byte right.
template <bool kTwo, bool kOne>
__attribute__((target("avx2"))) int64_t findWide(const uint8_t* hay, int64_t n, const SearchPattern& p) {
  const int m = p.length;
  const int64_t starts = n - m + 1;
  const uint8_t first = p.bytes[p.probeA], second = p.bytes[p.probeB];
  ByteTest f = byteTest(first, p.ignoreCase), l = byteTest(second, p.ignoreCase);
  if constexpr (kTwo) {
    if (!f.two) f.other = f.value = first;
    if (!l.two) l.other = l.value = second;
  }
  WideTests t{_mm256_set1_epi8(char(f.bit)),   _mm256_set1_epi8(char(f.value)),
              _mm256_set1_epi8(char(f.other)), _mm256_set1_epi8(char(l.bit)),
              _mm256_set1_epi8(char(l.value)), _mm256_set1_epi8(char(l.other))};
  int64_t i = 0;
  for (; i + 128 <= starts; i += 128) {
    __m256i e0 = startsAt<kTwo, kOne>(hay, i, p, t), e1 = startsAt<kTwo, kOne>(hay, i + 32, p, t);
    __m256i e2 = startsAt<kTwo, kOne>(hay, i + 64, p, t), e3 = startsAt<kTwo, kOne>(hay, i + 96, p, t);
    __m256i any = _mm256_or_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e2, e3));
    if (_mm256_testz_si256(any, any)) continue;
    uint64_t m0 = uint32_t(_mm256_movemask_epi8(e0)) | uint64_t(uint32_t(_mm256_movemask_epi8(e1))) << 32;
    uint64_t m1 = uint32_t(_mm256_movemask_epi8(e2)) | uint64_t(uint32_t(_mm256_movemask_epi8(e3))) << 32;
    if (int64_t r = checkStarts(hay, i, m0, p); r >= 0) return r;
    if (int64_t r = checkStarts(hay, i + 64, m1, p); r >= 0) return r;
  }
  for (; i + 32 <= starts; i += 32)
    if (int64_t r =
            checkStarts(hay, i, uint32_t(_mm256_movemask_epi8(startsAt<kTwo, kOne>(hay, i, p, t))), p);
        r >= 0)
      return r;
  if (i >= starts) return -1;
  int64_t r = p.ignoreCase ? find<true>(hay + i, n - i, p) : find<false>(hay + i, n - i, p);
  return r < 0 ? -1 : i + r;
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

// The text view's scan looks for the lines that show other than their bytes
// this much at a time, then runs the byte scan on the same bytes while they
// are in the cache.
constexpr int64_t kShownPiece = int64_t(16) << 10;

// firstMatchOrMark in two passes a piece: the marks, then the matches
// before the first of them.
int64_t matchOrMarkByPieces(const uint8_t* hay, int64_t n, const SearchPattern& p, bool ansi, bool* isMark) {
  const int m = p.length;
  for (int64_t s = 0; s < n; s += kShownPiece) {
    const int64_t e = n - s > kShownPiece ? s + kShownPiece : n;
    const uint8_t* mark = findShownMark(hay + s, hay + e, ansi);
    const int64_t limit = mark ? mark - hay : e;  // the starts tried: [s, limit)
    const int64_t bytes = limit + m - 1 < n ? limit + m - 1 : n;
    if (bytes - s >= m) {
      int64_t at = findPattern(hay + s, bytes - s, p);
      if (at >= 0) return s + at;
    }
    if (mark) {
      *isMark = true;
      return limit;
    }
  }
  return -1;
}

#if defined(KAVO_SEARCH_AVX2)
// Some byte of `low` is at most 8.
KAVO_AVX2 bool mayHoldMark(__m256i low) {
  const __m256i eight = _mm256_set1_epi8(8);
  return _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(low, eight), eight)) != 0;
}

// The 32 starts from `at` whose first and last bytes are right, as
// startsAt; *low gets the bytes at the first probe, under ansi each as
// min(x, x ^ 0x13), for the look for marks.
template <bool kTwo, bool kOne, bool kAnsi>
KAVO_AVX2 __m256i startsAndBytes(const uint8_t* at, const SearchPattern& p, const WideTests& t,
                                 __m256i& low) {
  __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + p.probeA));
  if constexpr (kAnsi)
    low = _mm256_min_epu8(x, _mm256_xor_si256(x, _mm256_set1_epi8(0x13)));
  else
    low = x;
  __m256i e = matches<kTwo>(x, t.fb, t.fv, t.fo);
  if constexpr (kOne) return e;
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + p.probeB));
  return _mm256_and_si256(e, matches<kTwo>(b, t.lb, t.lv, t.lo));
}

// findWide that also looks for the marks, in the vectors it loads at the
// first probe (each step's 128 bytes from probeA on). A byte that may be a
// mark (at most 8, or under ansi also 0x10 to 0x17 and ESC, which min(x,
// x ^ 0x13) brings to at most 8) is looked for by the lowest byte seen since
// the last look: one instruction a vector, two under ansi. The exact look
// comes where a step holds a match, and every 8 steps.
template <bool kTwo, bool kOne, bool kAnsi>
__attribute__((target("avx2"))) int64_t findWideOrMark(const uint8_t* hay, int64_t n, const SearchPattern& p,
                                                       bool* isMark) {
  const int m = p.length;
  const int64_t starts = n - m + 1;
  const uint8_t first = p.bytes[p.probeA], second = p.bytes[p.probeB];
  ByteTest f = byteTest(first, p.ignoreCase), l = byteTest(second, p.ignoreCase);
  if constexpr (kTwo) {
    if (!f.two) f.other = f.value = first;
    if (!l.two) l.other = l.value = second;
  }
  WideTests t{_mm256_set1_epi8(char(f.bit)),   _mm256_set1_epi8(char(f.value)),
              _mm256_set1_epi8(char(f.other)), _mm256_set1_epi8(char(l.bit)),
              _mm256_set1_epi8(char(l.value)), _mm256_set1_epi8(char(l.other))};
  const __m256i none = _mm256_set1_epi8(char(0xFF));
  // The bytes before the first probe's: looked at on their own.
  if (findShownMark(hay, hay + p.probeA, kAnsi)) return matchOrMarkByPieces(hay, n, p, kAnsi, isMark);
  int64_t i = 0;
  int64_t lookedFrom = p.probeA;  // the bytes from here on are not yet looked at exactly
  auto markBefore = [&](int64_t to, int64_t match) -> int64_t {
    const uint8_t* mark = findShownMark(hay + lookedFrom, hay + to, kAnsi);
    return mark && (match < 0 || hay + match > mark) ? mark - hay : -1;
  };
  while (i + 128 <= starts) {
    __m256i low = none;
    // What low held where a step's starts were tried: the calls there do
    // not keep vector registers, and low stays in one on the plain steps.
    bool mayHold = false;
    const int64_t blockEnd = starts - 127 < i + 1024 ? starts - 127 : i + 1024;
    for (; i < blockEnd; i += 128) {
      __m256i a0, a1, a2, a3;
      __m256i e0 = startsAndBytes<kTwo, kOne, kAnsi>(hay + i, p, t, a0);
      __m256i e1 = startsAndBytes<kTwo, kOne, kAnsi>(hay + i + 32, p, t, a1);
      __m256i e2 = startsAndBytes<kTwo, kOne, kAnsi>(hay + i + 64, p, t, a2);
      __m256i e3 = startsAndBytes<kTwo, kOne, kAnsi>(hay + i + 96, p, t, a3);
      low = _mm256_min_epu8(low, _mm256_min_epu8(_mm256_min_epu8(a0, a1), _mm256_min_epu8(a2, a3)));
      __m256i any = _mm256_or_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e2, e3));
      if (_mm256_testz_si256(any, any)) continue;
      mayHold = mayHold || mayHoldMark(low);
      low = none;
      uint64_t m0 = uint32_t(_mm256_movemask_epi8(e0)) | uint64_t(uint32_t(_mm256_movemask_epi8(e1))) << 32;
      uint64_t m1 = uint32_t(_mm256_movemask_epi8(e2)) | uint64_t(uint32_t(_mm256_movemask_epi8(e3))) << 32;
      int64_t r = checkStarts(hay, i, m0, p);
      if (r < 0) r = checkStarts(hay, i + 64, m1, p);
      if (r < 0) continue;
      if (mayHold) {
        if (int64_t mark = markBefore(i + p.probeA + 128, r); mark >= 0) {
          *isMark = true;
          return mark;
        }
      }
      return r;
    }
    if (mayHold || mayHoldMark(low)) {
      if (int64_t mark = markBefore(i + p.probeA, -1); mark >= 0) {
        *isMark = true;
        return mark;
      }
    }
    lookedFrom = i + p.probeA;
  }
  // The rest, whose bytes before i + probeA have been looked at.
  int64_t r = matchOrMarkByPieces(hay + i, n - i, p, kAnsi, isMark);
  return r < 0 ? -1 : i + r;
}

template <bool kAnsi>
int64_t wideOrMark(const uint8_t* hay, int64_t n, const SearchPattern& p, bool* isMark) {
  bool two = p.ignoreCase && (byteTest(p.bytes[p.probeA], true).two || byteTest(p.bytes[p.probeB], true).two);
  if (p.probeA == p.probeB)
    return two ? findWideOrMark<true, true, kAnsi>(hay, n, p, isMark)
               : findWideOrMark<false, true, kAnsi>(hay, n, p, isMark);
  return two ? findWideOrMark<true, false, kAnsi>(hay, n, p, isMark)
             : findWideOrMark<false, false, kAnsi>(hay, n, p, isMark);
}
#endif

// The first place in hay[0, n) where a match starts or a mark stands (a
// backspace; with ansi an ESC), whichever comes first; *isMark says which.
// -1: neither. On text without marks it runs close to the byte scan's speed.
int64_t firstMatchOrMark(const uint8_t* hay, int64_t n, const SearchPattern& p, bool ansi, bool* isMark) {
  *isMark = false;
#if defined(KAVO_SEARCH_AVX2)
  if (kHaveAvx2 && !p.characters && p.length > 1 && n - p.length + 1 >= 128)
    return ansi ? wideOrMark<true>(hay, n, p, isMark) : wideOrMark<false>(hay, n, p, isMark);
#endif
  return matchOrMarkByPieces(hay, n, p, ansi, isMark);
}

// A scan's place: a byte and the line it lies in, moved only where a match
// needs its line.
struct Anchor {
  const uint8_t* at;
  int64_t line;
};

// The start of the line that holds `at`, no further back than `lo`, and
// the end of the line (its line feed), no further on than `hi`.
const uint8_t* lineStartOf(const uint8_t* lo, const uint8_t* at) {
  const void* lf = at > lo ? memrchr(lo, '\n', size_t(at - lo)) : nullptr;
  return lf ? static_cast<const uint8_t*>(lf) + 1 : lo;
}
const uint8_t* lineEndOf(const uint8_t* at, const uint8_t* hi) {
  const void* lf = at < hi ? std::memchr(at, '\n', size_t(hi - at)) : nullptr;
  return lf ? static_cast<const uint8_t*>(lf) : hi;
}

struct Scan {
  const LineSource& src;
  const SearchPattern& p;
  const ScanWatch& watch;
  bool stopped = false;
  int64_t piece = watch.pieceBytes < 1 ? 1 : watch.pieceBytes;
  // The match findIn found last: its first byte, and the bytes it covers
  // (-1: the pattern's length).
  const uint8_t* hitAt = nullptr;
  int64_t hitLength = -1;
  // Lines searched as they show (text lines of the text view): the run's
  // bytes [lo, hi) the lines lie in, and the last line so searched that
  // held no match.
  const bool shown = p.shown && src.recordLength == 0;
  const uint8_t *lo = nullptr, *hi = nullptr;
  const uint8_t *doneFrom = nullptr, *doneTo = nullptr;

  void startRun(const uint8_t* from, const uint8_t* to) {
    lo = from;
    hi = to;
    doneFrom = doneTo = nullptr;
  }
  // The offset of the first match in hay[0, n) (for a line searched as it
  // shows, a place in its line at or after hay), or -1.
  int64_t findIn(const uint8_t* hay, int64_t n) {
    if (shown) return findShownIn(hay, n);
    int64_t at = findPattern(hay, n, p);
    if (at >= 0) hitAt = hay + at;
    hitLength = -1;
    return at;
  }
  // The line [ls, le) searched as it shows; false, and the line noted as
  // done, when it holds no match.
  bool shownLine(const uint8_t* ls, const uint8_t* le) {
    int64_t n = 0;
    int64_t at = findMatchInLine(ls, le - ls, p, 0, &n, &p.shownOptions);
    if (at < 0) {
      doneFrom = ls;
      doneTo = le < hi ? le + 1 : le;
      return false;
    }
    hitAt = ls + at;
    hitLength = n;
    return true;
  }
  // The byte scan between the lines that hold a backspace (or an ESC),
  // those lines as they show. A match the byte scan finds counts only in a
  // line without them.
  int64_t findShownIn(const uint8_t* hay, int64_t n) {
    const int m = p.length;
    const bool ansi = p.shownOptions.ansi;
    const uint8_t* stop = hay + n;
    const uint8_t* q = hay;
    auto found = [&] { return (hitAt > hay ? hitAt : hay) - hay; };
    if (doneFrom && doneFrom <= q && q < doneTo) q = doneTo;
    while (stop - q >= m) {
      bool isMark = false;
      int64_t at = firstMatchOrMark(q, stop - q, p, ansi, &isMark);
      if (at < 0) return -1;
      const uint8_t* h = q + at;
      const uint8_t* ls = lineStartOf(lo, h);
      const uint8_t* le = lineEndOf(h, hi);
      if (!isMark && !findShownMark(ls, le, ansi)) {
        hitAt = h;
        hitLength = -1;
        return found();
      }
      if (shownLine(ls, le)) return found();
      q = doneTo;
    }
    return -1;
  }
  bool keepGoing(int64_t line) {
    if (watch.keepGoing && !watch.keepGoing(watch.context, line)) stopped = true;
    return !stopped;
  }
  // The end of line `line` of `run`, its line feed included.
  const uint8_t* lineEnd(const LineRun& run, int64_t line) const {
    if (line + 1 < run.first + run.count) return src.lineStart(src.context, line + 1);
    return run.data + run.bytes;
  }
  // A match at `at` of a run of records that does not run into the next record.
  bool withinRecord(const LineRun& run, const uint8_t* at) const {
    int64_t offset = (at - run.data) % src.recordLength;
    return offset + p.length <= src.recordLength;
  }
  int64_t recordOf(const LineRun& run, const uint8_t* at) const {
    return run.first + (at - run.data) / src.recordLength;
  }
  // The first match of line `line` of `run`: its column, and its length
  // when the line was searched as it shows (-1 otherwise).
  void columnOf(const LineRun& run, int64_t line, int64_t& column, int64_t& length) const {
    const uint8_t* start = src.lineStart(src.context, line);
    int64_t n = -1;
    int64_t at =
        findMatchInLine(start, lineEnd(run, line) - start, p, 0, &n, shown ? &p.shownOptions : nullptr);
    column = at < 0 ? 0 : at;
    length = shown && at >= 0 ? n : -1;
  }
};

SearchHit forward(Scan& sc, int64_t from, int64_t k) {
  const LineSource& src = sc.src;
  const int m = sc.p.length;
  int64_t found = 0;
  SearchHit last;                    // the last line found, its column worked out once its run is left
  const uint8_t* lastHit = nullptr;  // in the run being scanned
  int64_t lastHitLength = -1;
  auto settleLast = [&] {
    if (lastHit) {
      last.lastColumn = lastHit - src.lineStart(src.context, last.lastLine);
      last.lastMatchLength = lastHitLength;
    }
    lastHit = nullptr;
  };
  auto shortOf = [&](bool stopped) {
    settleLast();
    last.stopped = stopped;
    return last;
  };
  for (int64_t line = from; line < src.lineCount(src.context);) {
    LineRun run = src.runOf(src.context, line);
    if (run.count <= 0) break;
    if (run.marker) {
      line = run.first + run.count;
      continue;
    }
    const uint8_t* p = src.lineStart(src.context, line);
    const uint8_t* end = run.data + run.bytes;
    sc.startRun(run.data, end);
    Anchor anchor{p, line};
    while (end - p >= m) {
      if (!sc.keepGoing(anchor.line)) return shortOf(true);
      int64_t span = end - p;
      if (span > sc.piece + m - 1) span = sc.piece + m - 1;
      int64_t at = sc.findIn(p, span);
      if (at < 0) {
        p += span - m + 1;
        continue;
      }
      const uint8_t* hit = p + at;
      int64_t hitLine;
      const uint8_t* next;
      if (src.recordLength > 0) {
        if (!sc.withinRecord(run, hit)) {
          p = hit + 1;
          continue;
        }
        hitLine = sc.recordOf(run, hit);
        next = run.data + (hitLine + 1 - run.first) * src.recordLength;
      } else {
        hitLine = anchor.line + countLineFeeds(anchor.at, hit);
        const void* lf = std::memchr(hit, '\n', size_t(end - hit));
        next = lf ? static_cast<const uint8_t*>(lf) + 1 : end;
        anchor = Anchor{next, hitLine + 1};
      }
      if (++found == k) {
        SearchHit h{hitLine, sc.hitAt - src.lineStart(src.context, hitLine), false};
        h.matchLength = sc.hitLength;
        return h;
      }
      last.lastLine = hitLine;
      lastHit = sc.hitAt;
      lastHitLength = sc.hitLength;
      p = next;
    }
    settleLast();
    line = run.first + run.count;
  }
  return shortOf(false);
}

SearchHit backward(Scan& sc, int64_t from, int64_t k) {
  const LineSource& src = sc.src;
  const int m = sc.p.length;
  int64_t found = 0;
  int64_t lastCounted = -1;  // the least line counted: a line can hold matches in two pieces
  SearchHit last;
  if (from >= src.lineCount(src.context)) from = src.lineCount(src.context) - 1;
  for (int64_t line = from; line >= 0;) {
    LineRun run = src.runOf(src.context, line);
    if (run.count <= 0) break;
    if (run.marker) {
      line = run.first - 1;
      continue;
    }
    const uint8_t* lo = run.data;
    const uint8_t* hi = sc.lineEnd(run, line);
    sc.startRun(lo, hi);
    // The last line may have no line feed: its start is the one sure place.
    Anchor anchor{src.lineStart(src.context, line), line};
    // Pieces from the end: each holds the starts [a, b) and their bytes up to b + m - 1.
    const uint8_t* b = hi - m + 1;
    while (b > lo) {
      if (!sc.keepGoing(anchor.line)) {
        last.stopped = true;
        return last;
      }
      const uint8_t* a = b - lo > sc.piece ? b - sc.piece : lo;
      // Calls onLine with each line of the piece that holds a match, going up,
      // until it says to stop. The line at the piece's start is counted back
      // from the anchor once the piece is seen to hold a match.
      auto visit = [&](auto&& onLine) {
        const uint8_t* p = a;
        Anchor walk{nullptr, 0};
        while (p < b) {
          int64_t at = sc.findIn(p, (b - p) + m - 1);
          if (at < 0) return;
          const uint8_t* hit = p + at;
          int64_t hitLine;
          if (src.recordLength > 0) {
            if (!sc.withinRecord(run, hit)) {
              p = hit + 1;
              continue;
            }
            hitLine = sc.recordOf(run, hit);
            p = run.data + (hitLine + 1 - run.first) * src.recordLength;
          } else {
            if (anchor.at > a) anchor.line -= countLineFeeds(a, anchor.at);
            if (anchor.at < a) anchor.line += countLineFeeds(anchor.at, a);
            anchor.at = a;
            if (!walk.at) walk = anchor;
            hitLine = walk.line + countLineFeeds(walk.at, hit);
            const void* lf = std::memchr(hit, '\n', size_t(hi - hit));
            p = lf ? static_cast<const uint8_t*>(lf) + 1 : hi;
            walk = Anchor{p, hitLine + 1};
          }
          if (hitLine != lastCounted && !onLine(hitLine)) return;
        }
      };
      // Counted first, then walked again only in the piece that holds the one wanted.
      int64_t n = 0, least = -1;
      visit([&](int64_t l) {
        if (n++ == 0) least = l;
        return true;
      });
      if (found + n >= k) {
        int64_t before = n - (k - found), target = -1;
        visit([&](int64_t l) {
          if (before-- > 0) return true;
          target = l;
          return false;
        });
        SearchHit h{target, 0, false};
        sc.columnOf(run, target, h.column, h.matchLength);
        return h;
      }
      found += n;
      if (n > 0) {
        lastCounted = least;
        // The furthest back so far, while its run is at hand.
        last.lastLine = least;
        sc.columnOf(run, least, last.lastColumn, last.lastMatchLength);
      }
      b = a;
    }
    line = run.first - 1;
  }
  return last;
}

// The line table: the lines of one chunk lie back to back, so a chunk's
// lines are one run.
const ViewerState& stateOf(const void* context) { return *static_cast<const ViewerState*>(context); }
uint32_t chunkOf(LinePtr e) { return e >> 16; }

int64_t tableLineCount(const void* context) { return stateOf(context).table.lineCount; }

const uint8_t* tableLineStart(const void* context, int64_t line) {
  const LineTable& t = stateOf(context).table;
  LinePtr e = t.lines[line];
  return chunkBytes(t, chunkOf(e)) + (e & 0xFFFF);
}

LineRun tableRunOf(const void* context, int64_t line) {
  const ViewerState& s = stateOf(context);
  const LineTable& t = s.table;
  LineRun run;
  if (line < 0 || line >= t.lineCount) return run;
  const uint32_t chunk = chunkOf(t.lines[line]);
  if (chunk < kFirstDataChunk) return LineRun{tableLineStart(context, line), kMarkerLength, line, 1, true};
  // Data chunks come in the order of the file; a marker can stand only last.
  int64_t dataEnd = t.lineCount;
  if (chunkOf(t.lines[dataEnd - 1]) < kFirstDataChunk) --dataEnd;
  int64_t lo = 0, hi = line;  // the first entry of the chunk
  while (lo < hi) {
    int64_t mid = (lo + hi) / 2;
    if (chunkOf(t.lines[mid]) < chunk)
      lo = mid + 1;
    else
      hi = mid;
  }
  run.first = lo;
  lo = line, hi = dataEnd - 1;  // the last entry of the chunk
  while (lo < hi) {
    int64_t mid = (lo + hi + 1) / 2;
    if (chunkOf(t.lines[mid]) > chunk)
      hi = mid - 1;
    else
      lo = mid;
  }
  run.count = lo - run.first + 1;
  // One chunk's bytes: every pointer of the run lies in them.
  const uint8_t* chunkEnd = chunkBytes(t, chunk) + t.chunks[chunk].length;
  run.data = tableLineStart(context, run.first);
  const uint8_t* last = tableLineStart(context, lo);
  const uint8_t* end;
  if (s.recordLength > 0) {
    end = chunkEnd - last > s.recordLength ? last + s.recordLength : chunkEnd;
  } else {
    const void* lf = std::memchr(last, '\n', size_t(chunkEnd - last));
    end = lf ? static_cast<const uint8_t*>(lf) + 1 : chunkEnd;
  }
  run.bytes = end - run.data;
  return run;
}

// How often a byte turns up in text, roughly: the scan tests the pattern's
// two rarest bytes first, so that prose makes few false starts.
struct ByteFrequency {
  uint8_t rank[256] = {};
  ByteFrequency() {
    static const char kLetters[] = "etaoinshrdlcumwfgypbvkjxqz";  // most frequent first
    for (int i = 0; kLetters[i]; ++i) {
      rank[uint8_t(kLetters[i])] = uint8_t(240 - 8 * i);
      rank[uint8_t(kLetters[i] - 'a' + 'A')] = uint8_t(60 - 2 * i);
    }
    rank[uint8_t(' ')] = 255;
    for (int d = '0'; d <= '9'; ++d) rank[d] = 70;
    for (const char* c = ".,;:'\"-()/=_*\t"; *c; ++c) rank[uint8_t(*c)] = 80;
  }
};
const ByteFrequency kFrequency;

// The places of the pattern the scan tests first: its rarest byte and, at
// another place, the next rarest, or the rarest alone when it is rare in
// text. A folded letter counts both its forms.
void chooseProbes(SearchPattern& p) {
  auto rank = [&p](int k) {
    uint8_t b = p.bytes[k];
    int r = kFrequency.rank[b];
    if (p.ignoreCase) r += kFrequency.rank[kCase.other[b]] * (kCase.other[b] != b);
    return r;
  };
  int a = 0;
  for (int k = 1; k < p.length; ++k)
    if (rank(k) < rank(a)) a = k;
  int b = a == 0 ? p.length - 1 : 0;
  for (int k = 0; k < p.length; ++k)
    if (k != a && rank(k) < rank(b)) b = k;
  // A byte that rare alone makes few enough false starts to test it by itself.
  constexpr int kRareEnough = 64;
  if (rank(a) <= kRareEnough || p.length == 1) b = a;
  p.probeA = uint8_t(a < b ? a : b);
  p.probeB = uint8_t(a < b ? b : a);
}

}  // namespace

uint8_t foldByte(uint8_t b) { return kCase.fold[b]; }

SearchPattern makePattern(const uint8_t* typed, int length, bool hexView) {
  SearchPattern p;
  if (length > kPatternBytes) length = kPatternBytes;
  if (hexView && readHexPairs(typed, length, p)) {
    chooseProbes(p);
    return p;
  }
  p.length = length;
  p.ignoreCase = true;
  for (int i = 0; i < length; ++i)
    if (kCase.capital[typed[i]]) p.ignoreCase = false;
  for (int i = 0; i < length; ++i) p.bytes[i] = p.ignoreCase ? kCase.fold[typed[i]] : typed[i];
  chooseProbes(p);
  return p;
}

int64_t findPattern(const uint8_t* hay, int64_t n, const SearchPattern& p) {
  if (p.characters) return findCharacters(hay, n, p);
  if (p.length == 0) return 0;
  if (n < p.length) return -1;
  if (p.length == 1 && (!p.ignoreCase || kCase.other[p.bytes[0]] == p.bytes[0])) {
    const void* at = std::memchr(hay, p.bytes[0], size_t(n));
    return at ? static_cast<const uint8_t*>(at) - hay : -1;
  }
#if defined(KAVO_SEARCH_AVX2)
  if (kHaveAvx2) {
    bool two =
        p.ignoreCase && (byteTest(p.bytes[p.probeA], true).two || byteTest(p.bytes[p.probeB], true).two);
    if (p.probeA == p.probeB) return two ? findWide<true, true>(hay, n, p) : findWide<false, true>(hay, n, p);
    return two ? findWide<true, false>(hay, n, p) : findWide<false, false>(hay, n, p);
  }
#endif
  return p.ignoreCase ? find<true>(hay, n, p) : find<false>(hay, n, p);
}

int64_t findMatchInLine(const uint8_t* data, int64_t length, const SearchPattern& p, int64_t from,
                        int64_t* matchLength, const TextOptions* shownAs) {
  if (from < 0) from = 0;
  if (shownAs && p.regex) length = lengthAsShown(data, length);
  if (shownAs && findShownMark(data, data + length, shownAs->ansi)) {
    ShownText t = shownText(data, length, *shownAs);
    int64_t start = shownIndexOf(t, from), at = -1, n = 0;
    if (p.regex) {
      at = findRegexInLine(*p.regex, t.bytes, t.length, start, &n);
    } else if (start < t.length) {
      at = findPattern(t.bytes + start, t.length - start, p);
      if (at >= 0) at += start, n = characterMatchLength(t.bytes + at, t.length - at, p);
    }
    if (at < 0) return -1;
    int64_t source = at < t.length ? int64_t(t.from[at]) : t.sourceLength;
    *matchLength = n > 0 ? shownSourceEnd(t, at + n) - source : 0;
    return source;
  }
  if (p.regex) return findRegexInLine(*p.regex, data, length, from, matchLength);
  int64_t at = findInLine(data, length, p, from);
  if (at >= 0) *matchLength = characterMatchLength(data + at, length - at, p);
  return at;
}

int64_t findInLine(const uint8_t* data, int64_t length, const SearchPattern& p, int64_t from) {
  if (p.regex) {
    int64_t n;
    return findRegexInLine(*p.regex, data, length, from, &n);
  }
  if (from < 0) from = 0;
  if (from >= length) return -1;
  int64_t at = findPattern(data + from, length - from, p);
  return at < 0 ? -1 : from + at;
}

LineSource tableLineSource(const ViewerState& s) {
  LineSource src;
  src.context = &s;
  src.lineCount = tableLineCount;
  src.runOf = tableRunOf;
  src.lineStart = tableLineStart;
  src.recordLength = s.recordLength;
  return src;
}

SearchHit scanLines(const LineSource& src, const SearchPattern& p, int64_t from, bool backward, int64_t k,
                    const ScanWatch& watch) {
  if (p.regex)
    return scanLinesRegex(src, *p.regex, from, backward, k, watch,
                          p.shown && src.recordLength == 0 ? &p.shownOptions : nullptr);
  if (p.length == 0 || k < 1) return SearchHit{};
  // A text line's bytes stop before its line feed: a pattern that holds one
  // cannot lie within a line.
  if (src.recordLength == 0 && std::memchr(p.bytes, '\n', size_t(p.length))) return SearchHit{};
  if (src.recordLength > 0 && p.length > src.recordLength) return SearchHit{};
  Scan sc{src, p, watch};
  if (backward) return from < 0 ? SearchHit{} : ::backward(sc, from, k);
  return from < 0 ? ::forward(sc, 0, k) : ::forward(sc, from, k);
}
