// The line index's kept starts against a plain array of them: pushes past
// many blocks and past distances that do not fit 32 bits, lookups by line
// and by byte, drops back to a byte; then the starts an index keeps on a
// file against the file's own line starts.
#include "viewer/index_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "viewer/line_index.h"
#include "viewer/system_calls.h"
#include "viewer_fixture.h"

namespace {

IndexMark modelAtOrBefore(const std::vector<IndexMark>& model, bool byLine, int64_t at) {
  IndexMark found = model[0];
  for (const IndexMark& m : model)
    if ((byLine ? m.line : m.offset) <= at) found = m;
  return found;
}

void expectSame(const MarkStore& store, const std::vector<IndexMark>& model, std::mt19937_64& rng) {
  ASSERT_EQ(markCount(store), int64_t(model.size()));
  ASSERT_EQ(lastMark(store).line, model.back().line);
  ASSERT_EQ(lastMark(store).offset, model.back().offset);
  for (int k = 0; k < 300; ++k) {
    // Near a kept start (on it, just before and after) and anywhere.
    const IndexMark& near = model[size_t(rng() % model.size())];
    int64_t line = near.line + int64_t(rng() % 3) - 1, offset = near.offset + int64_t(rng() % 3) - 1;
    if (k % 4 == 0) line = int64_t(rng() % uint64_t(model.back().line + 2));
    if (k % 4 == 1) offset = int64_t(rng() % uint64_t(model.back().offset + 2));
    if (line < 0) line = 0;
    if (offset < 0) offset = 0;
    IndexMark a = markAtOrBeforeLine(store, line), b = modelAtOrBefore(model, true, line);
    ASSERT_EQ(a.line, b.line) << "line " << line;
    ASSERT_EQ(a.offset, b.offset) << "line " << line;
    IndexMark c = markAtOrBeforeOffset(store, offset), d = modelAtOrBefore(model, false, offset);
    ASSERT_EQ(c.line, d.line) << "offset " << offset;
    ASSERT_EQ(c.offset, d.offset) << "offset " << offset;
  }
}

struct MarkCase {
  const char* name;
  int count;
  int64_t mostLines, mostBytes;  // the largest step between two starts
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

struct MarkStoreTest : ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkStoreTest, HoldsWhatAnArrayHolds) {
  const MarkCase& c = GetParam();
  std::mt19937_64 rng(uint64_t(c.count));
  MarkStore store;
  std::vector<IndexMark> model;
  IndexMark m{0, 0};
  pushMark(store, m);
  model.push_back(m);
  for (int i = 1; i < c.count; ++i) {
    m.line += 1 + int64_t(rng() % uint64_t(c.mostLines));
    m.offset += m.line - model.back().line + int64_t(rng() % uint64_t(c.mostBytes));
    pushMark(store, m);
    model.push_back(m);
    if (i % 5000 == 0) expectSame(store, model, rng);
  }
  expectSame(store, model, rng);
  // Dropped back to a byte on a start, between starts, in an earlier block.
  for (int k = 0; k < 6 && model.size() > 1; ++k) {
    const IndexMark& to = model[size_t(rng() % model.size())];
    int64_t end = to.offset + (k % 2);
    dropMarksAfter(store, end);
    while (model.size() > 1 && model.back().offset > end) model.pop_back();
    expectSame(store, model, rng);
    // Starts kept again after a drop.
    for (int i = 0; i < 3000; ++i) {
      m = model.back();
      m.line += 1 + int64_t(rng() % uint64_t(c.mostLines));
      m.offset += m.line - model.back().line + int64_t(rng() % uint64_t(c.mostBytes));
      pushMark(store, m);
      model.push_back(m);
    }
    expectSame(store, model, rng);
  }
  freeMarks(store);
}

INSTANTIATE_TEST_SUITE_P(Marks, MarkStoreTest,
                         ::testing::Values(MarkCase{"One", 1, 256, 65536},
                                           MarkCase{"WithinABlock", 1000, 256, 65536},
                                           MarkCase{"ManyBlocks", 30000, 256, 65536},
                                           // Starts gigabytes apart: blocks begin early.
                                           MarkCase{"LinesOfGigabytes", 9000, 3, int64_t(3) << 30},
                                           MarkCase{"ManyLinesApart", 9000, int64_t(3) << 30, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// An index over a file of many short lines keeps its starts in many blocks:
// each lookup gives a real line start, as near to the line as the spacing says.
TEST_F(ViewerTest, IndexKeepsRealLineStartsAcrossBlocks) {
  std::mt19937 rng(5);
  std::string data;
  std::vector<int64_t> starts;
  for (int i = 0; i < 6000000; ++i) {
    starts.push_back(int64_t(data.size()));
    data += std::string(rng() % 4, 'a') + "\n";
  }
  writeFile("f", data);
  bool stream = false;
  int fd = openAnyInput("f", &stream);
  ASSERT_GE(fd, 0);
  LineIndex* x = openLineIndex(fd, false, 0);
  ASSERT_NE(x, nullptr);
  while (!indexComplete(*x)) indexStep(*x, INT64_MAX, 1 << 20, 0);
  ASSERT_GT(x->marks.blocks.size(), size_t(1));
  for (int64_t line = 0; line < int64_t(starts.size()); line += 1 + int64_t(rng() % 500)) {
    IndexMark m = markAtOrBeforeLine(x->marks, line);
    ASSERT_LE(m.line, line);
    ASSERT_GT(m.line, line - kMarkEveryLines);
    ASSERT_EQ(m.offset, starts[size_t(m.line)]) << "line " << line;
    ASSERT_EQ(indexLineStart(*x, line), starts[size_t(line)]);
  }
  closeLineIndex(x);
}

}  // namespace
