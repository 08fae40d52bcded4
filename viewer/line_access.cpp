// Reading a line from the line table (or in the index mode from the line
// index): where it starts, how many bytes it shows, and whether a line feed
// ends it; and how many lines are known.
#include "viewer/line_access.h"

#include <cstring>

#include "viewer/bounds.h"
#include "viewer/chunk_reader.h"
#include "viewer/line_index.h"
#include "viewer/viewer_state.h"

LineView lineView(const ViewerState& s, int64_t index) {
  if (s.index) return indexLineView(*s.index, index);
  const LineTable& t = s.table;
  LineView v;
  if (index < 0 || index >= t.lineCount) return v;
  LinePtr e = t.lines[index];
  uint32_t chunk = e >> 16, off = e & 0xFFFF;
  const TextChunk& c = t.chunks[chunk];
  v.data = chunkBytes(t, chunk) + off;
  int avail = int(c.length - off);
  if (chunk < kFirstDataChunk) return markerLineView(v.data, s.recordLength);
  if (s.recordLength == 0) {
    const void* lf = std::memchr(v.data, '\n', size_t(avail));
    if (lf) {
      v.length = int(static_cast<const uint8_t*>(lf) - v.data);
      v.lineFeed = true;
    } else {
      v.length = avail;
    }
  } else {
    v.length = avail < s.recordLength ? avail : s.recordLength;
  }
  return v;
}

int lineEndLength(const ViewerState& s, int64_t index) {
  // The End keys reach hOffset's limit plus a field as long: more than a view holds.
  if (s.index) return indexEndLength(*s.index, index, 2 * kMostHOffset + 1);
  LineView v = lineView(s, index);
  int n = v.length + (v.lineFeed ? 1 : 0);
  if (!v.data) return 0;
  const void* zero = std::memchr(v.data, 0, size_t(n));
  if (zero) n = int(static_cast<const uint8_t*>(zero) - v.data);
  return n;
}

int64_t knownLines(const ViewerState& s) { return s.index ? indexLineCount(*s.index) : s.table.lineCount; }
