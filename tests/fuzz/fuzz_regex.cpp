// The regular-expression search on arbitrary patterns and text: it reads
// nothing outside the lines it is given, never hangs, and finds what matching
// each line alone finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/regex_search.h"
#include "viewer/search.h"

namespace {

// Text lines (or records) in one block, served as runs of `runLines` lines.
struct Lines {
  std::vector<uint8_t> bytes;  // a copy of exactly the text: a read past it is caught
  std::vector<int64_t> starts;
  int64_t runLines = 1;
  int16_t recordLength = 0;

  int64_t end(int64_t line) const {
    if (recordLength > 0) {
      int64_t e = starts[size_t(line)] + recordLength;
      return e < int64_t(bytes.size()) ? e : int64_t(bytes.size());
    }
    return line + 1 < int64_t(starts.size()) ? starts[size_t(line + 1)] : int64_t(bytes.size());
  }
};

int64_t count(const void* c) { return int64_t(static_cast<const Lines*>(c)->starts.size()); }
const uint8_t* start(const void* c, int64_t line) {
  auto& l = *static_cast<const Lines*>(c);
  return l.bytes.data() + l.starts[size_t(line)];
}
LineRun runOf(const void* c, int64_t line) {
  auto& l = *static_cast<const Lines*>(c);
  LineRun run;
  if (line < 0 || line >= count(c)) return run;
  run.first = line / l.runLines * l.runLines;
  int64_t last = run.first + l.runLines - 1;
  if (last >= count(c)) last = count(c) - 1;
  run.count = last - run.first + 1;
  run.data = start(c, run.first);
  run.bytes = l.end(last) - l.starts[size_t(run.first)];
  return run;
}

}  // namespace

// Input: a flags byte (record length, UTF-8, run size, count, direction), a
// byte for the start, the pattern up to a 0xFF byte, then the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint8_t flags = data[0], more = data[1];
  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  std::vector<uint8_t> typed;
  while (p < end && *p != 0xFF && typed.size() < size_t(kPatternBytes)) typed.push_back(*p++);
  if (p < end && *p == 0xFF) ++p;
  if (typed.empty()) return 0;

  Lines lines;
  lines.recordLength = int16_t(flags & 7);
  lines.runLines = 1 + (more & 7);
  lines.bytes.assign(p, end);
  if (lines.bytes.empty()) return 0;
  if (lines.recordLength == 0) {
    for (size_t i = 0; i < lines.bytes.size(); ++i)
      if (i == 0 || lines.bytes[i - 1] == '\n') lines.starts.push_back(int64_t(i));
  } else {
    for (size_t i = 0; i < lines.bytes.size(); i += size_t(lines.recordLength))
      lines.starts.push_back(int64_t(i));
  }
  LineSource src;
  src.context = &lines;
  src.lineCount = count;
  src.runOf = runOf;
  src.lineStart = start;
  src.recordLength = lines.recordLength;

  char error[256];
  CompiledRegex* r = compileRegex(typed.data(), int(typed.size()), flags & 8, error, int(sizeof error));
  if (!r) return 0;
  bool backward = flags & 16;
  int64_t k = 1 + ((flags >> 5) & 3);
  int64_t n = count(&lines);
  int64_t from = int64_t(more >> 3) % (n + 1);
  if (backward && from == n) from = n - 1;

  // Line by line: the bytes before the line feed, or the record, alone.
  int64_t expect = -1, seen = 0, column = -1;
  bool limit = false;
  for (int64_t l = from; l >= 0 && l < n && expect < 0; l += backward ? -1 : 1) {
    int64_t b = lines.starts[size_t(l)], e = lines.end(l);
    if (lines.recordLength == 0 && e > b && lines.bytes[size_t(e - 1)] == '\n') --e;
    int64_t length = 0;
    int64_t at = findRegexInLine(*r, lines.bytes.data() + b, e - b, 0, &length);
    if (at >= 0 && ++seen == k) {
      expect = l;
      column = at;
    }
  }
  SearchHit hit = scanLinesRegex(src, *r, from, backward, k, ScanWatch{});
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
