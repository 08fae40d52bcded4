// The line index's kept starts: a line and the byte it starts at, in
// increasing order. They are kept in blocks of a fixed size that never move,
// each start as its distances from its block's first (32 bits each), so the
// store grows a block at a time at 8 bytes a start, never by a copy of all it
// holds.
#pragma once
#include <cstdint>
#include <vector>

struct IndexMark {
  int64_t line, offset;  // line `line` starts at byte `offset`
};

constexpr int kMarksPerBlock = 4096;

struct MarkBlock {
  int64_t line = 0, offset = 0;  // its first start
  int count = 0;
  uint32_t lineDelta[kMarksPerBlock];
  uint32_t offsetDelta[kMarksPerBlock];
};

struct MarkStore {
  std::vector<MarkBlock*> blocks;
};

// Keeps `m`, which lies past every start kept so far. Throws std::bad_alloc
// when a block cannot be had, as a growing array would.
void pushMark(MarkStore& store, IndexMark m);
// The last start kept; the store holds at least one.
IndexMark lastMark(const MarkStore& store);
// The last start at or before line `line`, or at or before byte `offset`.
IndexMark markAtOrBeforeLine(const MarkStore& store, int64_t line);
IndexMark markAtOrBeforeOffset(const MarkStore& store, int64_t offset);
// Drops the starts past byte `offset`, the first one always kept.
void dropMarksAfter(MarkStore& store, int64_t offset);
int64_t markCount(const MarkStore& store);
void freeMarks(MarkStore& store);
