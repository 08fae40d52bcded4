// A few blocks of a file kept in memory, the one used longest ago given up
// for the next: the large file's chunks read again (chunk_reader.h) and the
// index mode's blocks (line_index.h) both go through one. What a block's key
// means (a chunk's number, a byte offset) and how its data is read is the
// caller's.
#pragma once
#include <cstdint>

constexpr int kMostCachedBlocks = 32;

struct CachedBlock {
  int64_t key = -1;  // -1: empty
  int64_t length = 0;
  uint64_t used = 0;
  uint8_t* data = nullptr;  // the caller's memory, kept with the block
};

struct BlockCache {
  int count = 0;  // blocks in use, at most kMostCachedBlocks
  uint64_t clock = 0;
  CachedBlock blocks[kMostCachedBlocks];
};

// The block holding `key`, now the one used last; nullptr when none does.
CachedBlock* findCachedBlock(BlockCache& c, int64_t key);
// An emptied block that has its memory, else the block used longest ago,
// emptied: until keepCachedBlock it holds no key, so a read that fails
// leaves no key on bytes that are not the key's.
CachedBlock& takeOldestBlock(BlockCache& c);
// The block's data now holds `key`'s `length` bytes; it is the one used last.
void keepCachedBlock(BlockCache& c, CachedBlock& b, int64_t key, int64_t length);
