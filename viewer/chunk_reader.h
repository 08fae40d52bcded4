// The bytes of a large file's chunks, read again from the file when a line
// of theirs is shown or searched. The load counts every chunk's size against
// the memory budget as if it held it, so the table's rules and endings are
// those of a load that keeps every byte; what stays in memory is a few
// chunks, the ones used last.
#pragma once
#include <cstdint>

#include "viewer/line_table.h"

// A chunk's bytes and the zero after them fit a slot.
constexpr int64_t kChunkSlotBytes = int64_t(64) << 10;
constexpr int kResidentChunks = 8;
// Files smaller than this keep every chunk in memory, as streams do.
constexpr int64_t kRereadFrom = int64_t(4) << 20;

struct ChunkReader;

// A reader of the open file `fd`, which it then owns; nullptr when its
// memory cannot be had (the load then keeps its chunks in memory).
ChunkReader* openChunkReader(int fd);
// Closes the file and gives back the slots; nullptr does nothing.
void closeChunkReader(ChunkReader* reader);
// The slot the load reads chunk `chunk` into, taken from the chunk used
// longest ago; the chunk's bytes are then served from it.
uint8_t* loadSlot(ChunkReader& reader, uint32_t chunk);
// Chunk `chunk`'s first byte, its bytes and a zero after them: in memory, or
// read again into a slot. Valid until kResidentChunks other chunks are asked for.
const uint8_t* chunkBytes(const LineTable& t, uint32_t chunk);
