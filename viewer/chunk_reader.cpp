// The chunks read again from the file. The file may have been changed since
// it was loaded: a chunk is then shown as a fresh read gives it, never more
// than the chunk's recorded length, with zeros where the file has grown
// shorter, so the table's offsets stay inside the bytes shown.
#include "viewer/chunk_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "viewer/system_calls.h"

struct ChunkReader {
  struct Slot {
    int64_t chunk = -1;  // -1: empty
    uint64_t used = 0;
    uint8_t* data = nullptr;
  };
  int fd = -1;
  uint64_t clock = 0;
  Slot slots[kResidentChunks];
};

namespace {

ChunkReader::Slot& leastRecent(ChunkReader& r) {
  ChunkReader::Slot* pick = &r.slots[0];
  for (ChunkReader::Slot& s : r.slots)
    if (s.used < pick->used) pick = &s;
  return *pick;
}

}  // namespace

ChunkReader* openChunkReader(int fd) {
  ChunkReader* r = new (std::nothrow) ChunkReader;
  if (!r) return nullptr;
  for (ChunkReader::Slot& s : r->slots) {
    s.data = static_cast<uint8_t*>(std::malloc(size_t(kChunkSlotBytes)));
    if (!s.data) {
      closeChunkReader(r);
      return nullptr;
    }
  }
  r->fd = fd;
  return r;
}

void closeChunkReader(ChunkReader* r) {
  if (!r) return;
  if (r->fd >= 0) closeInputFile(r->fd);
  for (ChunkReader::Slot& s : r->slots) std::free(s.data);
  delete r;
}

uint8_t* loadSlot(ChunkReader& r, uint32_t chunk) {
  ChunkReader::Slot& s = leastRecent(r);
  s.chunk = chunk;
  s.used = ++r.clock;
  return s.data;
}

const uint8_t* chunkBytes(const LineTable& t, uint32_t chunk) {
  const TextChunk& c = t.chunks[chunk];
  if (c.data) return c.data;
  ChunkReader& r = *t.reader;
  for (ChunkReader::Slot& s : r.slots)
    if (s.chunk == int64_t(chunk)) {
      s.used = ++r.clock;
      return s.data;
    }
  ChunkReader::Slot& s = leastRecent(r);
  int64_t got = readFullyAt(r.fd, s.data, c.length, c.fileOffset);
  if (got < 0) got = 0;
  std::memset(s.data + got, 0, size_t(c.length - got) + 1);
  s.chunk = chunk;
  s.used = ++r.clock;
  return s.data;
}
