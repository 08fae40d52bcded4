// The regular-expression search on arbitrary patterns and text: it reads
// nothing outside the lines it is given, never hangs, and finds what matching
// each line alone finds; also with the text view's lines searched as they
// show (overstrike, colour sequences).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_lines.h"
#include "viewer/regex_search.h"
#include "viewer/search.h"

namespace {

using namespace fuzzlines;

}  // namespace

// Input: a flags byte (record length, UTF-8, count, direction, lines as
// they show), a byte for the run size and the start (its top bit: colour
// sequences too), the pattern up to a 0xFF byte, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t flags = 0, more = 0;
  std::vector<uint8_t> typed;
  Lines lines;
  if (!readInput(data, size, flags, more, typed, lines)) return 0;
  LineSource src = sourceOf(lines);

  char error[256];
  CompiledRegex* r = compileRegex(typed.data(), int(typed.size()), flags & 8, error, int(sizeof error));
  if (!r) return 0;
  bool backward = flags & 16;
  int64_t k = 1 + ((flags >> 5) & 3);
  int64_t n = count(&lines);
  int64_t from = int64_t(more >> 3) % (n + 1);
  if (backward && from == n) from = n - 1;
  TextOptions options;
  options.ansi = more & 0x80;
  const TextOptions* shownAs = (flags & 0x80) && lines.recordLength == 0 ? &options : nullptr;
  SearchPattern pattern;
  pattern.regex = r;

  // Line by line: the bytes before the line feed, or the record, alone.
  int64_t expect = -1, seen = 0, column = -1;
  bool limit = false;
  for (int64_t l = from; l >= 0 && l < n && expect < 0; l += backward ? -1 : 1) {
    int64_t b = lines.starts[size_t(l)], e = lines.end(l);
    if (lines.recordLength == 0 && e > b && lines.bytes[size_t(e - 1)] == '\n') --e;
    int64_t length = 0;
    int64_t at = findMatchInLine(lines.bytes.data() + b, e - b, pattern, 0, &length, shownAs);
    if (at >= 0 && ++seen == k) {
      expect = l;
      column = at;
    }
  }
  SearchHit hit = scanLinesRegex(src, *r, from, backward, k, ScanWatch{}, shownAs);
  // A line past the limits stops the search; the line-by-line reading cannot tell it from no match.
  limit = hit.tooComplex;
  if (!limit && (hit.line != expect || (expect >= 0 && hit.column != column))) {
    fprintf(stderr, "got %lld,%lld want %lld,%lld from %lld k %lld back %d\n", (long long)hit.line,
            (long long)hit.column, (long long)expect, (long long)column, (long long)from, (long long)k,
            int(backward));
    std::abort();
  }
  freeRegex(r);
  return 0;
}
