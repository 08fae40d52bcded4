// Reads the whole input file into memory chunks and indexes its lines (or
// fixed-length records) in the line table, under the table's rules: its
// capacity, the chunk sizes, the endings when lines or bytes run out, and
// unused table space turned into text space when memory runs short. A large
// regular file's chunks are counted as held but not kept: their bytes are
// read again from the file when shown (chunk_reader.h), so memory stays a
// few chunks whatever the file's lines.
#include "viewer/loader.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "console/console.h"
#include "viewer/chunk_reader.h"
#include "viewer/line_scan.h"
#include "viewer/startup.h"
#include "viewer/system_calls.h"
#include "viewer/viewer_state.h"

namespace {

constexpr int64_t kBytesPerLineGuess = 16;
constexpr int kLeastCapacity = 512, kGreatestCapacity = 16320;
constexpr int kReservedEntries = 3;
constexpr int64_t kGreatestChunk = 65320;
constexpr int64_t kChunkStep = 2048, kLastShrink = 4096;
constexpr int64_t kLeastBorrowed = 1023;
constexpr int kProgressEvery = 100;
constexpr int64_t kArenaSlackPerChunk = 1024;
// The size a file read until its data ends counts as: more than any table or
// chunk can hold, so both take their greatest sizes.
constexpr int64_t kSizeUntilEnd = int64_t(1) << 60;

struct LoadState {
  int64_t fileSize = 0;
  int64_t remaining = 0;
  int64_t carry = 0;
  int64_t chunkTotal = 0;
  int64_t requested = 0;
  int64_t fileRead = 0;           // bytes read from the file so far
  uint8_t* tableBytes = nullptr;  // the table's memory, lineCapacity * 4 bytes of it in use as entries
};

void writeProgress(ViewerState& s) {
  char* text = reinterpret_cast<char*>(s.lineBuffer);
  int n = std::snprintf(text, kLineBufferBytes, "Line %7d", int(s.table.lineCount));
  if (n > kLineBufferBytes - 1) n = kLineBufferBytes - 1;
  VioWrtCharStrAtt(text, n, s.bottomRow - 1, s.leftCol + 1, uint8_t(s.normalAttr));
  consoleBackend().progress();
}

void writeText(const char* text, int row, int col, int16_t attr) {
  VioWrtCharStrAtt(text, int(std::strlen(text)), row, col, uint8_t(attr));
}

void addMarker(LineTable& t, uint32_t markerChunk) {
  t.lines[t.lineCount] = makeLinePtr(markerChunk, 0);
  ++t.lineCount;
}

void tableFullEnding(ViewerState& s) {
  writeProgress(s);
  addMarker(s.table, kLinesMarkerChunk);
  writeText("Too many lines.", s.bottomRow - 2, s.leftCol + 1, s.brightAttr);
  writeText("Partial File Displayed.", s.bottomRow - 1, s.leftCol + 1, s.brightAttr);
  writeText("Any key continues ...", s.bottomRow, s.leftCol + 1, s.brightAttr);
  waitForKey();
}

void tooManyBytesEnding(ViewerState& s) {
  writeText("Too many bytes.", s.bottomRow - 2, s.leftCol + 1, s.brightAttr);
  writeText("Partial File Displayed.", s.bottomRow - 1, s.leftCol + 1, s.brightAttr);
  writeText("Any key continues ...", s.topRow + 2, s.leftCol, s.messageAttr);
  waitForKey();
  addMarker(s.table, kBytesMarkerChunk);
}

[[noreturn]] void readFailure(ViewerState& s) {
  noteViewerFailure(errno ? std::strerror(errno) : "The file ended early");
  MessageLine lines[] = {{"Error reading input file.", s.topRow, s.leftCol, s.messageAttr},
                         {"Any key continues ...", s.topRow + 2, s.leftCol, s.messageAttr}};
  failAndQuit(s, lines, 2, 12);
}

// Indexes one chunk's data. Returns true when the table filled up (the
// table-full ending has then been shown); otherwise *carry is the length of
// the unfinished line or record at the data's end.
bool indexChunk(ViewerState& s, uint32_t chunk, const uint8_t* base, bool lastChunk, int64_t* carry) {
  LineTable& t = s.table;
  const TextChunk& c = t.chunks[chunk];
  const uint8_t* end = base + c.length;
  int count = t.lineCount;
  const int limit = t.lineLimit;
  *carry = 0;
  if (s.recordLength == 0) {
    t.lines[count] = makeLinePtr(chunk, 0);
    const uint8_t* p = base;
    int countdown = kProgressEvery;
    for (const uint8_t* block = base; block < end; block += 64) {
      uint64_t m = lineFeedMask(block, end);
      if (m == 0) continue;
      const uint32_t next = makeLinePtr(chunk, uint32_t(block - base) + 1);
      if (count + 64 < limit && countdown > 64) {
        // Neither the table's end nor a progress figure can fall in this
        // block: its lines go in without a test each. The first four stores
        // are made whether or not the block has that many lines; those past
        // its last line land in free entries the next lines overwrite.
        const int n = bitCount(m);
        LinePtr* out = t.lines + count + 1;
        p = block + (63 - std::countl_zero(m)) + 1;
        for (int i = 0; i < 4; ++i) {
          out[i] = next + uint32_t(std::countr_zero(m));
          m &= m - 1;
        }
        for (int i = 4; m != 0; ++i) {
          out[i] = next + uint32_t(std::countr_zero(m));
          m &= m - 1;
        }
        count += n;
        countdown -= n;
        continue;
      }
      for (; m != 0; m &= m - 1) {
        if (count >= limit) {
          t.lineCount = int16_t(count);
          tableFullEnding(s);
          return true;
        }
        p = block + std::countr_zero(m) + 1;
        t.lines[count + 1] = next + uint32_t(std::countr_zero(m));
        ++count;
        if (--countdown == 0) {
          countdown = kProgressEvery;
          t.lineCount = int16_t(count);
          writeProgress(s);
        }
      }
    }
    *carry = end - p;
  } else {
    const int64_t length = c.length;
    const int64_t L = s.recordLength;
    for (int64_t off = 0; off < length; off += L) {
      if (count >= limit) {
        t.lineCount = int16_t(count);
        tableFullEnding(s);
        return true;
      }
      t.lines[count] = makeLinePtr(chunk, uint32_t(off));
      if (off + L > length && !lastChunk) {
        *carry = length - off;  // the record goes on in the next chunk
        break;
      }
      ++count;
    }
  }
  t.lineCount = int16_t(count);
  writeProgress(s);
  return false;
}

// Text space from the entries the file has not needed yet, shared between
// further lines and their text as the file has shown so far.
uint8_t* borrowFromTable(LineTable& t, LoadState& ld, int64_t* size) {
  int64_t k = t.lineCount, T = ld.chunkTotal, cap = t.lineCapacity;
  int64_t q = 4 * (cap - k - 4) * (k + 4) / (4 * (k + 4) + T);
  if (q <= 0) return nullptr;
  int64_t bytes = (cap - k - q - 4) * 4;
  if (bytes <= kLeastBorrowed) return nullptr;
  if (bytes > ld.requested) bytes = ld.requested;
  uint8_t* chunk = ld.tableBytes + cap * 4 - bytes;
  t.lineCapacity = int16_t(k + q + 4);
  t.lineLimit = int16_t(t.lineCapacity - kReservedEntries);
  *size = bytes;
  return chunk;
}

// The chunks' bytes for a file of `size`: its data, and a share of carried
// bytes and zeros for every chunk. A file that needs more takes the rest from malloc.
size_t arenaEstimate(int64_t size) {
  if (size > int64_t(kArenaMost)) return kArenaMost;
  int64_t chunks = size / (kGreatestChunk - 1) + 1;
  return size_t(size + chunks * kArenaSlackPerChunk);
}

int64_t tableEstimate(int64_t size, int recordLength) {
  int64_t estimate;
  if (recordLength == 0)
    estimate = size / kBytesPerLineGuess;
  else
    estimate = size / recordLength + (size % recordLength ? 1 : 0) + kReservedEntries;
  if (estimate > kGreatestCapacity) estimate = kGreatestCapacity;
  if (estimate < kLeastCapacity) estimate = kLeastCapacity;
  return estimate;
}

// The chunk list takes operator new's memory, not the arena's: a load that
// took the last of it must not end in an exception.
bool roomForAnotherChunk(LineTable& t) {
  if (t.chunks.size() < t.chunks.capacity()) return true;
  try {
    t.chunks.reserve(t.chunks.capacity() * 2 + 16);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

}  // namespace

void loadFile(ViewerState& s) {
  LineTable& t = s.table;
  LoadState ld;
  ld.fileSize = inputFileSize(s.inputFd);
  const bool untilEnd = ld.fileSize == kSizeUnknown;
  if (untilEnd) ld.fileSize = kSizeUntilEnd;

  closeChunkReader(t.reader);
  t.reader = nullptr;
  t.chunks.clear();
  t.chunks.push_back(TextChunk{kBytesMarker, uint32_t(kMarkerLength)});
  t.chunks.push_back(TextChunk{kLinesMarker, uint32_t(kMarkerLength)});

  int64_t capacity = tableEstimate(ld.fileSize, s.recordLength);
  const int inputFd = s.inputFd;
  if (!untilEnd && ld.fileSize >= kRereadFrom) {
    t.reader = openChunkReader(inputFd);
    if (t.reader) s.inputFd = -1;  // the reader's now, open until the run ends
  }
  openArena(size_t(capacity) * 4 + (t.reader ? 0 : arenaEstimate(untilEnd ? kGreatestChunk : ld.fileSize)));
  ld.tableBytes = static_cast<uint8_t*>(viewerAllocate(size_t(capacity) * 4));
  if (!ld.tableBytes) {
    capacity /= 2;
    ld.tableBytes = static_cast<uint8_t*>(viewerAllocate(size_t(capacity) * 4));
    if (!ld.tableBytes) insufficientMemory(s, "Any key continues ...", 5);
  }
  t.lines = reinterpret_cast<LinePtr*>(ld.tableBytes);
  t.lineCapacity = int16_t(capacity);
  t.lineLimit = int16_t(capacity - kReservedEntries);
  t.lineCount = 0;

  ld.remaining = ld.fileSize;
  bool markerAdded = false;
  while (ld.remaining != 0 && t.lineCount < t.lineLimit) {
    ld.requested = ld.remaining + ld.carry + 1;
    if (ld.requested > kGreatestChunk) ld.requested = kGreatestChunk;
    // A line that already fills a whole chunk cannot be carried on.
    if (ld.carry + 2 > ld.requested || t.chunks.size() > 0xFFFF) {
      tooManyBytesEnding(s);
      markerAdded = true;
      break;
    }
    // The chunk list grows first: memory gone there is memory gone for the chunk.
    if (!roomForAnotherChunk(t)) {
      if (ld.remaining == ld.fileSize) insufficientMemory(s, "Any key continues ...", 5);
      tooManyBytesEnding(s);
      markerAdded = true;
      break;
    }
    int64_t size = ld.requested;
    uint8_t* chunk = nullptr;
    bool charged = false;  // counted against the budget, its bytes read into a slot
    for (;;) {
      if (t.reader)
        charged = viewerCharge(size_t(size));
      else
        chunk = static_cast<uint8_t*>(viewerAllocate(size_t(size)));
      if (chunk || charged || size <= kLastShrink) break;
      size -= kChunkStep;
    }
    if (!chunk && !charged) {
      if (ld.remaining == ld.fileSize) insufficientMemory(s, "Any key continues ...", 5);
      chunk = borrowFromTable(t, ld, &size);
      if (!chunk) {
        tooManyBytesEnding(s);
        markerAdded = true;
        break;
      }
    }
    ld.chunkTotal += size;
    // Room for the carried bytes, one new byte and the zero: never read past the chunk.
    if (ld.carry + 2 > size) {
      tooManyBytesEnding(s);
      markerAdded = true;
      break;
    }
    uint32_t index = uint32_t(t.chunks.size());
    // The carried bytes first: the slot taken is never the chunk used last.
    const uint8_t* prev =
        ld.carry > 0 ? chunkBytes(t, index - 1) + t.chunks.back().length - ld.carry : nullptr;
    if (charged) chunk = loadSlot(*t.reader, index);
    if (prev) std::memcpy(chunk, prev, size_t(ld.carry));
    int64_t want = size - ld.carry - 1;
    if (want > ld.remaining) want = ld.remaining;
    int64_t got = readFully(inputFd, chunk + ld.carry, want);
    if (got != want) {
      // A file of known size that gives fewer bytes has failed or shrunk.
      if (!untilEnd || got < 0) readFailure(s);
      want = got;
      ld.remaining = got;  // the data ends here
    }
    chunk[ld.carry + want] = 0;
    t.chunks.push_back(
        TextChunk{charged ? nullptr : chunk, uint32_t(ld.carry + want), ld.fileRead - ld.carry});
    ld.fileRead += want;
    bool last = ld.remaining - want == 0;
    int64_t carry = 0;
    bool full = indexChunk(s, index, chunk, last, &carry);
    ld.remaining -= want;
    ld.carry = carry;
    if (full) {
      markerAdded = true;
      break;
    }
  }
  if (untilEnd && !markerAdded && ld.remaining > 0 && t.lineCount >= t.lineLimit) {
    uint8_t probe;
    if (readFully(inputFd, &probe, 1) == 0) ld.remaining = 0;  // the table filled as the data ended
  }
  if (!markerAdded) {
    if (t.lineCount >= t.lineLimit && ld.remaining > 0)
      tableFullEnding(s);
    else if (ld.remaining == 0 && ld.carry > 0)
      ++t.lineCount;  // the last line, without a line feed
  }
  closeArena();
  if (s.inputFd >= 0) closeInputFile(s.inputFd);
  s.inputFd = -1;
}
