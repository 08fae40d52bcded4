// The line model the search fuzz targets share: text lines (or records) in
// one block, served to the search as runs of `runLines` lines, and the
// input's common head (a flags byte, a second byte, the pattern up to 0xFF).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "viewer/search.h"

namespace fuzzlines {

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

inline int64_t count(const void* c) { return int64_t(static_cast<const Lines*>(c)->starts.size()); }

inline const uint8_t* start(const void* c, int64_t line) {
  auto& l = *static_cast<const Lines*>(c);
  return l.bytes.data() + l.starts[size_t(line)];
}

inline LineRun runOf(const void* c, int64_t line) {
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

// The input's head: flags (record length in bits 0-2), a second byte (run
// size in bits 0-2), the pattern up to a 0xFF byte, then the text. False
// when there is no pattern or no text.
inline bool readInput(const uint8_t* data, size_t size, uint8_t& flags, uint8_t& more,
                      std::vector<uint8_t>& typed, Lines& lines) {
  if (size < 3) return false;
  flags = data[0];
  more = data[1];
  const uint8_t* p = data + 2;
  const uint8_t* end = data + size;
  while (p < end && *p != 0xFF && typed.size() < size_t(kPatternBytes)) typed.push_back(*p++);
  if (p < end && *p == 0xFF) ++p;
  if (typed.empty()) return false;
  lines.recordLength = int16_t(flags & 7);
  lines.runLines = 1 + (more & 7);
  lines.bytes.assign(p, end);
  if (lines.bytes.empty()) return false;
  if (lines.recordLength == 0) {
    for (size_t i = 0; i < lines.bytes.size(); ++i)
      if (i == 0 || lines.bytes[i - 1] == '\n') lines.starts.push_back(int64_t(i));
  } else {
    for (size_t i = 0; i < lines.bytes.size(); i += size_t(lines.recordLength))
      lines.starts.push_back(int64_t(i));
  }
  return true;
}

inline LineSource sourceOf(Lines& lines) {
  LineSource src;
  src.context = &lines;
  src.lineCount = count;
  src.runOf = runOf;
  src.lineStart = start;
  src.recordLength = lines.recordLength;
  return src;
}

}  // namespace fuzzlines
