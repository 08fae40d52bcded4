// The chunks read again from the file. The file may have been changed since
// it was loaded: a chunk is then shown as a fresh read gives it, never more
// than the chunk's recorded length, with zeros where the file has grown
// shorter, so the table's offsets stay inside the bytes shown.
#include "viewer/chunk_reader.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "viewer/block_cache.h"
#include "viewer/system_calls.h"

static_assert(kResidentChunks <= kMostCachedBlocks);

struct ChunkReader {
  int fd = -1;
  BlockCache slots;  // kResidentChunks slots keyed by the chunk's number
};

ChunkReader* openChunkReader(int fd) {
  ChunkReader* r = new (std::nothrow) ChunkReader;
  if (!r) return nullptr;
  r->slots.count = kResidentChunks;
  for (int i = 0; i < kResidentChunks; ++i) {
    CachedBlock& s = r->slots.blocks[i];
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
  for (CachedBlock& s : r->slots.blocks) std::free(s.data);
  delete r;
}

uint8_t* loadSlot(ChunkReader& r, uint32_t chunk) {
  CachedBlock& s = takeOldestBlock(r.slots);
  keepCachedBlock(r.slots, s, chunk, 0);
  return s.data;
}

const uint8_t* chunkBytes(const LineTable& t, uint32_t chunk) {
  const TextChunk& c = t.chunks[chunk];
  if (c.data) return c.data;
  ChunkReader& r = *t.reader;
  if (CachedBlock* s = findCachedBlock(r.slots, chunk)) return s->data;
  CachedBlock& s = takeOldestBlock(r.slots);
  int64_t got = readFullyAt(r.fd, s.data, c.length, c.fileOffset);
  if (got < 0) got = 0;
  std::memset(s.data + got, 0, size_t(c.length - got) + 1);
  keepCachedBlock(r.slots, s, chunk, c.length);
  return s.data;
}
