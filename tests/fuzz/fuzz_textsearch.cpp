// The text view's search by characters on arbitrary patterns and text: the
// vector scan finds the first place a match begins, the same place a
// character-by-character walk finds, and never reads past the text. With
// bit 4 of the first byte, the lines are searched as they show (overstrike,
// and with bit 5 colour sequences): the scan over runs of lines, forward and
// back, finds the line and column that a walk over each line's shown text
// finds, and a match covers whole cells of its line.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "console/text_decode.h"
#include "fuzz_lines.h"
#include "viewer/search.h"
#include "viewer/shown_search.h"
#include "viewer/text_search.h"

namespace {

using namespace fuzzlines;

// A pattern of bytes at `at`: its length, or -1.
int64_t bytesMatch(const uint8_t* at, int64_t n, const SearchPattern& p) {
  if (p.length > n) return -1;
  for (int k = 0; k < p.length; ++k)
    if ((p.ignoreCase ? foldByte(at[k]) : at[k]) != p.bytes[k]) return -1;
  return p.length;
}

// The first match in one line as it shows, by a walk: its first byte's
// cell and the bytes to the cell after its last, or -1. (A line without
// marks is its bytes: a match may begin or end inside a character there.)
int64_t walkShown(const uint8_t* line, int64_t n, const SearchPattern& p, const TextOptions& o,
                  int64_t* length) {
  std::vector<uint8_t> shown(size_t(n) + 1);
  std::vector<uint32_t> from(size_t(n) + 1);
  int64_t s = int64_t(textShownBytes(line, size_t(n), o, shown.data(), from.data()));
  if (s > n) std::abort();
  for (int64_t i = 1; i < s; ++i)
    if (from[size_t(i)] < from[size_t(i - 1)] || from[size_t(i)] >= uint32_t(n)) std::abort();
  // A line without marks is searched by its bytes.
  if (!findShownMark(line, line + n, o.ansi)) {
    s = n;
    for (int64_t i = 0; i < n; ++i) shown[size_t(i)] = line[i], from[size_t(i)] = uint32_t(i);
  }
  for (int64_t i = 0; i < s; ++i) {
    int64_t m = p.characters ? characterMatchLength(shown.data() + i, s - i, p)
                             : bytesMatch(shown.data() + i, s - i, p);
    if (m < 0) continue;
    int64_t e = i + m;
    while (e < s && from[size_t(e)] == from[size_t(e - 1)]) ++e;
    *length = (e < s ? int64_t(from[size_t(e)]) : n) - from[size_t(i)];
    return from[size_t(i)];
  }
  return -1;
}

int shownSearch(const uint8_t* data, size_t size) {
  uint8_t flags = 0, more = 0;
  std::vector<uint8_t> typed;
  Lines lines;
  if (!readInput(data, size, flags, more, typed, lines)) return 0;
  lines.recordLength = 0;
  lines.starts.clear();
  for (size_t i = 0; i < lines.bytes.size(); ++i)
    if (i == 0 || lines.bytes[i - 1] == '\n') lines.starts.push_back(int64_t(i));
  LineSource src = sourceOf(lines);
  SearchPattern p = makeTextPattern(typed.data(), int(typed.size()));
  if (p.length == 0) return 0;
  p.shown = true;
  p.shownOptions.ansi = flags & 32;
  p.shownOptions.utf8 = !(flags & 64);
  ScanWatch watch;
  watch.pieceBytes = 1 + (more >> 3) * 37;
  const bool backward = flags & 128;
  const int64_t n = count(&lines);
  for (int64_t k = 1; k <= 2; ++k) {
    int64_t expect = -1, column = -1, length = -1, seen = 0;
    for (int64_t l = backward ? n - 1 : 0; l >= 0 && l < n && expect < 0; l += backward ? -1 : 1) {
      int64_t b = lines.starts[size_t(l)], e = lines.end(l);
      if (e > b && lines.bytes[size_t(e - 1)] == '\n') --e;
      int64_t len = 0;
      int64_t at = walkShown(lines.bytes.data() + b, e - b, p, p.shownOptions, &len);
      if (at >= 0 && ++seen == k) expect = l, column = at, length = len;
    }
    SearchHit hit = scanLines(src, p, backward ? n - 1 : 0, backward, k, watch);
    if (hit.line != expect || (expect >= 0 && hit.column != column)) {
      fprintf(stderr, "got %lld,%lld want %lld,%lld k %lld back %d piece %lld\n", (long long)hit.line,
              (long long)hit.column, (long long)expect, (long long)column, (long long)k, int(backward),
              (long long)watch.pieceBytes);
      std::abort();
    }
    if (expect < 0) break;
    // A match found as it shows gives its cells' bytes.
    const uint8_t* line = lines.bytes.data() + lines.starts[size_t(expect)];
    int64_t got = -1;
    int64_t at =
        findMatchInLine(line, lines.end(expect) - lines.starts[size_t(expect)], p, 0, &got, &p.shownOptions);
    if (at != column) std::abort();
    // (A line without marks is searched by its bytes: a match may end inside a character there.)
    const int64_t lineLength = lines.end(expect) - lines.starts[size_t(expect)];
    const bool marked = findShownMark(line, line + lineLength, p.shownOptions.ansi) != nullptr;
    if (marked && hit.matchLength >= 0 && (hit.matchLength != length || got != length)) {
      fprintf(stderr, "length %lld %lld want %lld\n", (long long)hit.matchLength, (long long)got,
              (long long)length);
      std::abort();
    }
  }
  return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] & 16) return shownSearch(data, size);
  size_t patternBytes = data[0] % 16;
  if (patternBytes + 1 > size) return 0;
  SearchPattern p = makeTextPattern(data + 1, int(patternBytes));
  if (p.length == 0) return 0;
  // The text in a store of its own size, so reading past it is seen.
  std::vector<uint8_t> text(data + 1 + patternBytes, data + size);
  const uint8_t* hay = text.data();
  int64_t n = int64_t(text.size());
  int64_t found = findPattern(hay, n, p);
  int64_t walked = -1;
  if (p.characters) {
    for (int64_t i = 0; i < n && walked < 0; ++i)
      if (characterMatchLength(hay + i, n - i, p) >= 0) walked = i;
    if (found != walked) std::abort();
  }
  if (found >= 0 && (found >= n || characterMatchLength(hay + found, n - found, p) < 0)) std::abort();
  return 0;
}
