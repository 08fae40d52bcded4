/*
 * Checks text-mode console calls that write, read and scroll an 80 by 25 screen of two-byte cells,
 * a character and then its attribute. Tests act through the Vio calls and look at the result with
 * helpers such as rowText and readScreen, or in the scroll log behind video(). Screen and log are
 * shared state, so tests begin from resetVideo(). The scroll cases form a table run over rows of
 * known digits, which show where a row went.
 */
#include "console/vio.h"

#include <gtest/gtest.h>

#include "screen_text.h"

namespace {

struct VioTest : ::testing::Test {
  void SetUp() override { resetVideo(); }
};

TEST_F(VioTest, WriteRunsOnAcrossRowsAndStopsAtTheEndOfTheScreen) {
  EXPECT_EQ(VioWrtCharStrAtt("abcdef", 6, 3, 77, 0x1E), 0);
  EXPECT_EQ(rowText(3, 77), "abc");
  EXPECT_EQ(rowText(4, 0, 3), "def");
  EXPECT_TRUE(allAttr(3, 77, 3, 0x1E));
  EXPECT_TRUE(allAttr(4, 0, 3, 0x1E));
  EXPECT_EQ(cellAttr(4, 3), 7);

  // From (24,0) only 80 cells are left, so 220 of the 300 characters are dropped and the call
  // still returns 0.
  std::string longText(300, 'x');
  EXPECT_EQ(VioWrtCharStrAtt(longText.data(), 300, 24, 0, 0x70), 0);
  EXPECT_EQ(rowText(24), std::string(80, 'x'));
  // Nothing wrapped back to the top.
  EXPECT_EQ(rowText(0, 0, 1), " ");
}

TEST_F(VioTest, StartsOffTheScreenWriteNothing) {
  // Rows run from 0 to 24 and columns from 0 to 79, so {25, 0} and {0, 80} are the first starts
  // past each edge.
  struct Case {
    int row, col;
  } cases[] = {{25, 0}, {0, 80}, {-1, 0}, {0, -1}, {65535, 65535}, {99, 99}};
  for (auto c : cases) {
    ScreenImage before;
    readScreen(before);
    EXPECT_NE(VioWrtCharStrAtt("zz", 2, c.row, c.col, 1), 0) << c.row << "," << c.col;
    uint8_t cell[2] = {'q', 1};
    EXPECT_NE(VioWrtNCell(cell, 5, c.row, c.col), 0);
    EXPECT_NE(VioWrtCellStr(cell, 2, c.row, c.col), 0);
    EXPECT_NE(VioSetCurPos(c.row, c.col), 0);
    ScreenImage after;
    readScreen(after);
    EXPECT_EQ(0, memcmp(before.bytes, after.bytes, kScreenBytes));
    // The length goes in as the buffer's size and must come back as 0, so a caller that ignores
    // the return code takes nothing from buf.
    int len = 10;
    char buf[10];
    EXPECT_NE(VioReadCharStr(buf, &len, c.row, c.col), 0);
    EXPECT_EQ(len, 0);
  }
}

TEST_F(VioTest, ReadGivesBackTheLengthRead) {
  VioWrtCharStrAtt("hello", 5, 24, 75, 0x42);
  uint8_t buf[40];
  int len = 40;
  EXPECT_EQ(VioReadCellStr(buf, &len, 24, 75), 0);
  EXPECT_EQ(len, 10);  // five cells left on the screen
  EXPECT_EQ(buf[0], 'h');
  EXPECT_EQ(buf[1], 0x42);
  char chars[20];
  // The cell read left 10 in len, so the size is set again; this call counts characters, one per
  // cell, and gives 5.
  len = 20;
  VioReadCharStr(chars, &len, 24, 75);
  EXPECT_EQ(std::string(chars, size_t(len)), "hello");
  // An odd byte count copies whole cells only on write.
  uint8_t cells[3] = {'A', 0x11, 'B'};
  VioWrtCellStr(cells, 3, 0, 0);
  EXPECT_EQ(rowText(0, 0, 2), "A ");
}

TEST_F(VioTest, WholeScreenRoundTrip) {
  fillPattern();
  ScreenImage saved;
  readScreen(saved);
  // Clearing in between shows that the final image came from writeScreen.
  resetVideo();
  writeScreen(saved);
  ScreenImage again;
  readScreen(again);
  EXPECT_EQ(0, memcmp(saved.bytes, again.bytes, kScreenBytes));
}

struct ScrollCase {
  const char* name;
  bool up;
  int top, left, bottom, right, lines;
  // Expected first character of rows 0..5, column 1 and column 5.
  const char* col1;
  // Column 5 lies outside the rectangles whose right edge is 3, and there it must keep its digits.
  const char* col5;
};

void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

struct VioScrollTest : ::testing::TestWithParam<ScrollCase> {};

// Rows 0..5 hold "000000", "111111", ... before the scroll.
TEST_P(VioScrollTest, MovesTheRectangleAndFillsTheFreedRows) {
  resetVideo();
  for (int r = 0; r < kScreenRows; ++r) {
    std::string s(kScreenCols, char('0' + r % 10));
    VioWrtCharStrAtt(s.data(), kScreenCols, r, 0, 7);
  }
  const ScrollCase& c = GetParam();
  uint8_t fill[2] = {'.', 0x30};
  if (c.up)
    VioScrollUp(c.top, c.left, c.bottom, c.right, c.lines, fill);
  else
    VioScrollDn(c.top, c.left, c.bottom, c.right, c.lines, fill);
  std::string got1, got5;
  for (int r = 0; r < 6; ++r) {
    got1 += char(cellChar(r, 1));
    got5 += char(cellChar(r, 5));
  }
  EXPECT_EQ(got1, c.col1) << c.name;
  EXPECT_EQ(got5, c.col5) << c.name;
}

// In up1 rows 1 to 4 move up one: row 1 gets 2, row 2 gets 3, row 3 gets 4, row 4 is filled, and
// rows 0 and 5 stay. Edges or counts of 99, 65535 and -1 act as far as the screen goes.
INSTANTIATE_TEST_SUITE_P(
    Forms, VioScrollTest,
    ::testing::Values(ScrollCase{"up1", true, 1, 0, 4, 3, 1, "0234.5", "012345"},
                      ScrollCase{"down1", false, 1, 0, 4, 3, 1, "0.1235", "012345"},
                      ScrollCase{"up2", true, 0, 0, 5, 79, 2, "2345..", "2345.."},
                      ScrollCase{"upAllByHeight", true, 1, 0, 3, 79, 3, "0...45", "0...45"},
                      ScrollCase{"up99ToEdge", true, 2, 4, 99, 99, 99, "012345", "01...."},
                      ScrollCase{"down65535", false, 0, 0, 65535, 65535, 65535, "......", "......"},
                      ScrollCase{"downMinusOne", false, 3, 0, -1, -1, -1, "012...", "012..."},
                      ScrollCase{"zeroLines", true, 0, 0, 24, 79, 0, "012345", "012345"},
                      ScrollCase{"topPastBottom", true, 5, 0, 2, 79, 1, "012345", "012345"},
                      ScrollCase{"topOffScreen", true, 30, 0, 40, 79, 1, "012345", "012345"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VioTest, ScrollsAreLoggedForTheBackEnd) {
  video().scrollCount = 0;
  uint8_t fill[2] = {' ', 7};
  VioScrollUp(1, 0, 23, 79, 1, fill);
  ASSERT_EQ(video().scrollCount, 1);
  EXPECT_EQ(video().scrolls[0].top, 1);
  EXPECT_EQ(video().scrolls[0].bottom, 23);
  EXPECT_EQ(video().scrolls[0].lines, 1);
  EXPECT_TRUE(video().scrolls[0].up);
  // With the scroll above this makes 21, more than the log holds: the count stops at kMaxScrolls
  // and the flag tells that entries were lost.
  for (int i = 0; i < 20; ++i) VioScrollDn(0, 0, 99, 99, 1, fill);
  EXPECT_TRUE(video().scrollOverflow);
  EXPECT_EQ(video().scrollCount, VideoBuffer::kMaxScrolls);
}

TEST_F(VioTest, RepeatedCellsAndCharacters) {
  uint8_t cell[2] = {'#', 0x4F};
  VioWrtNCell(cell, 83, 0, 0);
  EXPECT_EQ(rowText(0), std::string(80, '#'));
  EXPECT_EQ(rowText(1, 0, 4), "### ");
  VioWrtNChar('-', 2, 0, 1);
  EXPECT_EQ(rowText(0, 0, 4), "#--#");
  EXPECT_EQ(cellAttr(0, 1), 0x4F);  // attributes kept
  VioWrtNCell(cell, 5000, 24, 78);  // a huge count stops at the end
  EXPECT_EQ(rowText(24, 77), " ##");
}

TEST_F(VioTest, CursorPositionAndShape) {
  EXPECT_EQ(VioSetCurPos(24, 79), 0);
  int r, c;
  VioGetCurPos(&r, &c);
  EXPECT_EQ(r, 24);
  EXPECT_EQ(c, 79);
  CursorType t;
  VioGetCurType(&t);
  // The other fields keep what VioGetCurType gave, so the test can tell that changing attr leaves
  // start alone.
  t.attr = -1;
  VioSetCurType(&t);
  CursorType back;
  VioGetCurType(&back);
  EXPECT_EQ(back.attr, -1);
  EXPECT_EQ(back.start, t.start);
}

}  // namespace
