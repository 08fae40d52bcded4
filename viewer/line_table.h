// The line table the loader fills, and a line as its readers see it. The
// display, the keys and marking read lines only through lineView, so another
// store of lines beside the table would be one more case there.
#pragma once
#include <cstdint>
#include <vector>

// A line's place in memory as the console's far pointers hold it: the chunk's
// number in the high 16 bits, the offset inside the chunk in the low 16 bits.
// Four bytes an entry, so the table's size and the text space borrowed from
// it come out as the console's numbers.
using LinePtr = uint32_t;
inline LinePtr makeLinePtr(uint32_t chunk, uint32_t offset) { return (chunk << 16) | offset; }

// Chunks 0 and 1 are the two marker texts; file data starts at chunk 2.
constexpr uint32_t kBytesMarkerChunk = 0;
constexpr uint32_t kLinesMarkerChunk = 1;
constexpr uint32_t kFirstDataChunk = 2;

// The marker lines that stand where a file's bytes or lines were left out,
// in either mode.
inline constexpr uint8_t kBytesMarker[] = "<File-Truncated-Bytes>\n";
inline constexpr uint8_t kLinesMarker[] = "<File-Truncated-Lines>\n";
constexpr int kMarkerLength = 23;
static_assert(sizeof kBytesMarker - 1 == kMarkerLength && sizeof kLinesMarker - 1 == kMarkerLength);

struct TextChunk {
  const uint8_t* data;      // the chunk's first byte; nullptr: read again from the file (chunkBytes)
  uint32_t length;          // bytes of data, not counting the zero byte after them
  int64_t fileOffset = -1;  // where the data lies in the file, for one read again
};

struct ChunkReader;

struct LineTable {
  LinePtr* lines = nullptr;  // lineCapacity entries
  int16_t lineCount = 0;
  int16_t lineCapacity = 0;
  int16_t lineLimit = 0;
  std::vector<TextChunk> chunks;  // indexed by a LinePtr's high half
  ChunkReader* reader = nullptr;  // the open file for chunks whose bytes are not kept
};

// A line as the display and the keys read it.
struct LineView {
  const uint8_t* data = nullptr;
  int length = 0;         // bytes shown as characters: before the line feed, or the record's
  bool lineFeed = false;  // text mode: the line ends with a line feed (not counted in length)
  bool marker = false;
};

// A marker line as its readers see it: in text mode its line feed ends it
// (and shows as a line's does); a record shows all its bytes.
inline LineView markerLineView(const uint8_t* marker, int recordLength) {
  LineView v;
  v.data = marker;
  v.marker = true;
  v.lineFeed = recordLength == 0;
  v.length = recordLength == 0 ? kMarkerLength - 1 : kMarkerLength;
  return v;
}
