#include "viewer/block_cache.h"

CachedBlock* findCachedBlock(BlockCache& c, int64_t key) {
  for (int i = 0; i < c.count; ++i) {
    CachedBlock& b = c.blocks[i];
    if (b.key == key) {
      b.used = ++c.clock;
      return &b;
    }
  }
  return nullptr;
}

CachedBlock& takeOldestBlock(BlockCache& c) {
  CachedBlock* pick = &c.blocks[0];
  for (int i = 0; i < c.count; ++i) {
    CachedBlock& b = c.blocks[i];
    // An emptied block with its memory (the last one, dropped as the data
    // grew) comes first: its memory is paged in and likely in cache, where
    // a block never used would have to be given memory first.
    if (b.key < 0 && b.data) {
      pick = &b;
      break;
    }
    if (b.used < pick->used) pick = &b;
  }
  pick->key = -1;
  return *pick;
}

void keepCachedBlock(BlockCache& c, CachedBlock& b, int64_t key, int64_t length) {
  b.key = key;
  b.length = length;
  b.used = ++c.clock;
}
