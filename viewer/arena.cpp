// The viewer's allocator. The table and the file's chunks come from one
// mapping, its pages made a step at a time as the load reaches them: a page
// fault apiece costs more than reading the page's bytes does, and pages made
// far ahead of the load cost memory a table that fills early never uses. The mapping serves the load only,
// and stays mapped for the next run in the process (as malloc keeps its heap) until trimViewerMemory;
// everything else comes from malloc.
#include "viewer/arena.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "viewer/system_calls.h"

namespace {

constexpr size_t kPage = 4096;
constexpr size_t kPopulateStep = size_t(512) << 10;

struct Allocator {
  long long limit = -1;  // bytes that may be held at once; negative: no limit
  long long held = 0;
  std::vector<void*> blocks;
  uint8_t* arena = nullptr;
  size_t arenaSize = 0, arenaUsed = 0;
  size_t populated = 0;  // the arena's first bytes whose pages are made
  bool arenaOpen = false;
};
// Never destroyed: the blocks stay reachable until the process has ended,
// exit handlers included.
Allocator& g_alloc = *new Allocator;

void unmapArena() {
  if (g_alloc.arena) unmapPages(g_alloc.arena, g_alloc.arenaSize);
  g_alloc.arena = nullptr;
  g_alloc.arenaSize = 0;
  g_alloc.populated = 0;
}

// Makes the pages up to `used` and a step beyond.
void populateTo(size_t used) {
  if (used <= g_alloc.populated) return;
  size_t to = (used + kPopulateStep - 1) / kPopulateStep * kPopulateStep;
  if (to > g_alloc.arenaSize) to = g_alloc.arenaSize;
  populatePages(g_alloc.arena + g_alloc.populated, to - g_alloc.populated);
  g_alloc.populated = to;
}

}  // namespace

void* viewerAllocate(size_t bytes) {
  if (g_alloc.limit >= 0 && (long long)bytes > g_alloc.limit - g_alloc.held) return nullptr;
  size_t rounded = (bytes + 15) & ~size_t(15);
  if (g_alloc.arenaOpen && rounded <= g_alloc.arenaSize - g_alloc.arenaUsed) {
    void* p = g_alloc.arena + g_alloc.arenaUsed;
    g_alloc.arenaUsed += rounded;
    populateTo(g_alloc.arenaUsed);
    g_alloc.held += (long long)bytes;
    return p;
  }
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  g_alloc.blocks.push_back(p);
  g_alloc.held += (long long)bytes;
  return p;
}

bool viewerCharge(size_t bytes) {
  if (g_alloc.limit >= 0 && (long long)bytes > g_alloc.limit - g_alloc.held) return false;
  g_alloc.held += (long long)bytes;
  return true;
}

void setViewerMemoryBudget(long long bytes) { g_alloc.limit = bytes; }

void releaseViewerMemory() {
  for (void* p : g_alloc.blocks) std::free(p);
  g_alloc.blocks.clear();
  g_alloc.held = 0;
  g_alloc.arenaUsed = 0;
  g_alloc.arenaOpen = false;
}

void trimViewerMemory() {
  releaseViewerMemory();
  unmapArena();
}

void openArena(size_t bytes) {
  if (g_alloc.arenaUsed != 0) return;  // a second load in one run: malloc serves it
  if (g_alloc.limit >= 0 && (long long)bytes > g_alloc.limit - g_alloc.held)
    bytes = size_t(g_alloc.limit - g_alloc.held);
  if (bytes > kArenaMost) bytes = kArenaMost;
  bytes = (bytes + kPage - 1) & ~(kPage - 1);
  if (bytes == 0) return;
  g_alloc.arenaOpen = true;
  if (g_alloc.arena && g_alloc.arenaSize >= bytes)
    return;  // an earlier run's, its pages made as far as that run reached
  unmapArena();
  g_alloc.arenaOpen = false;
  uint8_t* p = mapPages(bytes, 0);
  if (!p) return;  // the blocks come from malloc, as they would anyway
  g_alloc.arena = p;
  g_alloc.arenaSize = bytes;
  g_alloc.arenaOpen = true;
}

void closeArena() { g_alloc.arenaOpen = false; }
