// The search's scan on arbitrary text and patterns: it reads nothing outside
// the lines it is given and finds what reading line by line finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "viewer/search.h"

namespace {

using namespace fuzzlines;

bool matchesAt(const uint8_t* at, const SearchPattern& p) {
  for (int k = 0; k < p.length; ++k)
    if ((p.ignoreCase ? foldByte(at[k]) : at[k]) != p.bytes[k]) return false;
  return true;
}

}  // namespace

// Input: a flags byte (record length, hex view, run size, piece size, count,
// direction), the pattern up to a 0xFF byte, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t flags = 0, more = 0;
  std::vector<uint8_t> typed;
  Lines lines;
  if (!readInput(data, size, flags, more, typed, lines)) return 0;
  LineSource src = sourceOf(lines);

  SearchPattern pat = makePattern(typed.data(), int(typed.size()), flags & 8);
  ScanWatch watch;
  watch.pieceBytes = 1 + (more >> 3);
  bool backward = flags & 16;
  int64_t k = 1 + ((flags >> 5) & 3);
  int64_t n = count(&lines);
  int64_t from = int64_t(more) % (n + 1);
  if (backward && from == n) from = n - 1;

  // Line by line: bytes before the line feed, or the record.
  int64_t expect = -1, seen = 0, column = -1;
  for (int64_t l = from; l >= 0 && l < n && expect < 0; l += backward ? -1 : 1) {
    int64_t b = lines.starts[size_t(l)], e = lines.end(l);
    if (lines.recordLength == 0 && e > b && lines.bytes[size_t(e - 1)] == '\n') --e;
    for (int64_t i = b; i + pat.length <= e; ++i)
      if (matchesAt(lines.bytes.data() + i, pat)) {
        if (++seen == k) {
          expect = l;
          column = i - b;
        }
        break;
      }
  }
  SearchHit hit = scanLines(src, pat, from, backward, k, watch);
  if (hit.line != expect || (expect >= 0 && hit.column != column)) {
    fprintf(stderr, "got %lld,%lld want %lld,%lld from %lld k %lld back %d piece %lld\n", (long long)hit.line,
            (long long)hit.column, (long long)expect, (long long)column, (long long)from, (long long)k,
            int(backward), (long long)watch.pieceBytes);
    std::abort();
  }
  return 0;
}
