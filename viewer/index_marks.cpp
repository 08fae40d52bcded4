/*
 * Keeps line starts in ascending order and finds the nearest one at or before a line or byte.
 * Appending fills the last block or allocates another; a lookup bisects the blocks' bases, then
 * the deltas inside the chosen block. The store owns its malloc'd blocks until they are trimmed or
 * freed, and lookups need at least one mark.
 */
#include "viewer/index_marks.h"

#include <cstdlib>
#include <new>

namespace {

IndexMark markOf(const MarkBlock& b, int i) {
  return IndexMark{b.line + int64_t(b.lineDelta[i]), b.offset + int64_t(b.offsetDelta[i])};
}

// The last of `n` items for which `before(i)` holds; before(0) holds.
template <typename Before>
int64_t lastWhere(int64_t n, Before before) {
  int64_t lo = 0, hi = n - 1;
  while (lo < hi) {
    // Rounds up so that the range shrinks: with lo 3 and hi 4, mid is 4; rounding down would give
    // 3 and repeat forever once before(3) held.
    int64_t mid = (lo + hi + 1) / 2;
    if (before(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace

void pushMark(MarkStore& store, IndexMark m) {
  MarkBlock* b = store.blocks.empty() ? nullptr : store.blocks.back();
  // A new block where this one is full or the distance outgrows 32 bits (a
  // line of gigabytes).
  if (!b || b->count == kMarksPerBlock || m.line - b->line > int64_t(UINT32_MAX) ||
      m.offset - b->offset > int64_t(UINT32_MAX)) {
    b = static_cast<MarkBlock*>(std::malloc(sizeof(MarkBlock)));
    if (!b) throw std::bad_alloc();
    // malloc runs no member initialisers, so these fields are set by hand; entries from count on
    // stay unwritten.
    b->line = m.line;
    b->offset = m.offset;
    b->count = 0;
    // Growing the vector can throw while the store does not yet own the block, which would then
    // leak.
    try {
      store.blocks.push_back(b);
    } catch (...) {
      std::free(b);
      throw;
    }
  }
  b->lineDelta[b->count] = uint32_t(m.line - b->line);
  b->offsetDelta[b->count] = uint32_t(m.offset - b->offset);
  ++b->count;
}

IndexMark lastMark(const MarkStore& store) {
  const MarkBlock& b = *store.blocks.back();
  return markOf(b, b.count - 1);
}

IndexMark markAtOrBeforeLine(const MarkStore& store, int64_t line) {
  const auto& blocks = store.blocks;
  const MarkBlock& b = *blocks[size_t(
      lastWhere(int64_t(blocks.size()), [&](int64_t i) { return blocks[size_t(i)]->line <= line; }))];
  // Not negative, since the block's base is at or before the line; delta 0 therefore qualifies.
  int64_t within = line - b.line;
  return markOf(b, int(lastWhere(b.count, [&](int64_t i) { return int64_t(b.lineDelta[i]) <= within; })));
}

IndexMark markAtOrBeforeOffset(const MarkStore& store, int64_t offset) {
  const auto& blocks = store.blocks;
  const MarkBlock& b = *blocks[size_t(
      lastWhere(int64_t(blocks.size()), [&](int64_t i) { return blocks[size_t(i)]->offset <= offset; }))];
  int64_t within = offset - b.offset;
  return markOf(b, int(lastWhere(b.count, [&](int64_t i) { return int64_t(b.offsetDelta[i]) <= within; })));
}

// A start exactly at `offset` stays: starts 0, 500 and 900 cut at 500 leave 0 and 500.
void dropMarksAfter(MarkStore& store, int64_t offset) {
  while (store.blocks.size() > 1 && store.blocks.back()->offset > offset) {
    std::free(store.blocks.back());
    store.blocks.pop_back();
  }
  MarkBlock& b = *store.blocks.back();
  while (b.count > 1 && b.offset + int64_t(b.offsetDelta[b.count - 1]) > offset) --b.count;
}

int64_t markCount(const MarkStore& store) {
  int64_t n = 0;
  for (const MarkBlock* b : store.blocks) n += b->count;
  return n;
}

void freeMarks(MarkStore& store) {
  for (MarkBlock* b : store.blocks) std::free(b);
  store.blocks.clear();
}
