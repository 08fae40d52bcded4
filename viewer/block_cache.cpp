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
  for (int i = 0; i < c.count; ++i)
    if (c.blocks[i].used < pick->used) pick = &c.blocks[i];
  pick->key = -1;
  return *pick;
}

void keepCachedBlock(BlockCache& c, CachedBlock& b, int64_t key, int64_t length) {
  b.key = key;
  b.length = length;
  b.used = ++c.clock;
}
