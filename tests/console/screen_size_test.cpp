// The screen at run-time sizes: the size brought within its limits, what the
// old size showed kept, every service bounded by the edges of the size now,
// and screen copies that go back whole across a resize.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "console/helpers.h"
#include "console/vio.h"
#include "screen_text.h"
#include "selector/screen_keys.h"
#include "viewer/screen_keys.h"

namespace {

struct ScreenSizeTest : ::testing::Test {
  void SetUp() override { resetVideo(); }
  void TearDown() override { resetVideo(); }
};

// Every cell's character is its row's and column's mark, so a cell that moves shows.
void fillMarks() {
  for (int r = 0; r < screenRows(); ++r)
    for (int c = 0; c < screenCols(); ++c) {
      uint8_t cell[2] = {uint8_t('A' + (r * 7 + c) % 26), uint8_t(1 + r % 15)};
      VioWrtCellStr(cell, 2, r, c);
    }
}
uint8_t markOf(int r, int c) { return uint8_t('A' + (r * 7 + c) % 26); }

TEST_F(ScreenSizeTest, SizeIsBroughtWithinTheLimits) {
  struct Case {
    int rows, cols, wantRows, wantCols;
  } cases[] = {{24, 80, 24, 80}, {43, 132, 43, 132},    {60, 200, 60, 200},   {10, 30, 20, 60},
               {0, -5, 20, 60},  {500, 9000, 200, 400}, {200, 400, 200, 400}, {19, 401, 20, 400}};
  for (const Case& c : cases) {
    setScreenSize(c.rows, c.cols);
    EXPECT_EQ(screenRows(), c.wantRows) << c.rows << "x" << c.cols;
    EXPECT_EQ(screenCols(), c.wantCols) << c.rows << "x" << c.cols;
    EXPECT_EQ(screenLastRow(), c.wantRows - 1);
    EXPECT_EQ(screenLastCol(), c.wantCols - 1);
  }
  resetVideo();
  EXPECT_EQ(screenRows(), kScreenRows);
  EXPECT_EQ(screenCols(), kScreenCols);
}

TEST_F(ScreenSizeTest, ResizeKeepsTheTopLeftAndBlanksTheRest) {
  struct Step {
    int rows, cols;
  } steps[] = {{43, 132}, {60, 200}, {24, 80}, {20, 60}, {60, 200}, {24, 80}};
  int keptRows = screenRows(), keptCols = screenCols();
  fillMarks();
  for (const Step& st : steps) {
    VioSetCurPos(screenLastRow(), screenLastCol());
    setScreenSize(st.rows, st.cols);
    keptRows = std::min(keptRows, st.rows);
    keptCols = std::min(keptCols, st.cols);
    const std::string at = std::to_string(st.cols) + "x" + std::to_string(st.rows);
    for (int r = 0; r < screenRows(); ++r)
      for (int c = 0; c < screenCols(); ++c) {
        bool kept = r < keptRows && c < keptCols;
        ASSERT_EQ(cellChar(r, c), kept ? markOf(r, c) : ' ') << at << " (" << r << "," << c << ")";
        ASSERT_EQ(cellAttr(r, c), kept ? 1 + r % 15 : 7) << at << " (" << r << "," << c << ")";
      }
    int row, col;
    VioGetCurPos(&row, &col);
    EXPECT_LE(row, screenLastRow()) << at;
    EXPECT_LE(col, screenLastCol()) << at;
  }
}

// Writes, reads and scrolls at and past the edges of each size.
struct EdgeCase {
  const char* name;
  int rows, cols;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

struct ScreenEdges : ScreenSizeTest, ::testing::WithParamInterface<EdgeCase> {
  void SetUp() override {
    resetVideo();
    setScreenSize(GetParam().rows, GetParam().cols);
    fillMarks();
  }
};

TEST_P(ScreenEdges, StartsOffTheScreenWriteNothing) {
  const int rows = screenRows(), cols = screenCols();
  struct Start {
    int row, col, code;
  } starts[] = {{rows, 0, kVioErrorRow},
                {0, cols, kVioErrorCol},
                {-1, 0, kVioErrorRow},
                {0, -1, kVioErrorCol},
                {rows + 5, cols + 5, kVioErrorRow},
                {65535, 0, kVioErrorRow}};
  ScreenImage before;
  readScreen(before);
  uint8_t cell[2] = {'#', 0x4F};
  for (const Start& s : starts) {
    EXPECT_EQ(VioWrtCharStrAtt("zz", 2, s.row, s.col, 1), s.code) << s.row << "," << s.col;
    EXPECT_EQ(VioWrtNCell(cell, 500, s.row, s.col), s.code);
    EXPECT_EQ(VioWrtNChar('#', 500, s.row, s.col), s.code);
    EXPECT_EQ(VioWrtCellStr(cell, 2, s.row, s.col), s.code);
    EXPECT_EQ(VioSetCurPos(s.row, s.col), s.code);
    EXPECT_EQ(VioScrollUp(s.row, s.col, 65535, 65535, 1, cell), s.code);
    EXPECT_EQ(VioScrollDn(s.row, s.col, 65535, 65535, 1, cell), s.code);
    int length = 40;
    uint8_t buffer[40];
    EXPECT_EQ(VioReadCellStr(buffer, &length, s.row, s.col), s.code);
    EXPECT_EQ(length, 0);
  }
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(0, std::memcmp(before.bytes, after.bytes, sizeof before.bytes));
}

TEST_P(ScreenEdges, WritesRunOnAcrossRowsAndStopAtTheLastCell) {
  const int lastRow = screenLastRow(), lastCol = screenLastCol();
  // Across a row's end onto the next row's start.
  EXPECT_EQ(VioWrtCharStrAtt("abcd", 4, 3, lastCol - 1, 0x1E), 0);
  EXPECT_EQ(rowText(3, lastCol - 1), "ab");
  EXPECT_EQ(rowText(4, 0, 2), "cd");
  EXPECT_EQ(cellChar(4, 2), markOf(4, 2));
  // A long write from the last row stops at the last cell.
  std::string text(3000, 'x');
  EXPECT_EQ(VioWrtCharStrAtt(text.data(), int(text.size()), lastRow, 0, 0x70), 0);
  EXPECT_EQ(rowText(lastRow), std::string(size_t(lastCol + 1), 'x'));
  EXPECT_EQ(cellChar(0, 0), markOf(0, 0));  // nothing came round to the top
  // Repeated cells the same way, and reads give back what is left.
  uint8_t cell[2] = {'=', 0x2A};
  EXPECT_EQ(VioWrtNCell(cell, 65535, lastRow, lastCol - 2), 0);
  EXPECT_EQ(rowText(lastRow, lastCol - 2), "===");
  uint8_t buffer[64];
  int length = sizeof buffer;
  EXPECT_EQ(VioReadCellStr(buffer, &length, lastRow, lastCol - 2), 0);
  EXPECT_EQ(length, 6);
  char chars[64];
  length = sizeof chars;
  EXPECT_EQ(VioReadCharStr(chars, &length, lastRow, lastCol), 0);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(VioSetCurPos(lastRow, lastCol), 0);
}

// Rectangles reaching the edges, and past them (99, 65535, -1 as 65535).
TEST_P(ScreenEdges, ScrollsReachTheEdgesOfTheSizeNow) {
  const int rows = screenRows(), cols = screenCols();
  const int lastRow = rows - 1, lastCol = cols - 1;
  struct Rect {
    const char* name;
    int top, left, bottom, right, lines;
    bool up;
    int wantBottom, wantRight;  // the rectangle as clamped
  } rects[] = {
      {"exact", 1, 2, lastRow, lastCol, 1, true, lastRow, lastCol},
      {"past by one", 1, 2, rows, cols, 1, false, lastRow, lastCol},
      {"65535", 0, 0, 65535, 65535, 2, true, lastRow, lastCol},
      {"minus one", 2, 5, -1, -1, 1, false, lastRow, lastCol},
      {"inside", 2, 3, lastRow - 3, lastCol - 4, 1, true, lastRow - 3, lastCol - 4},
      {"last column", 0, lastCol, 99, 65535, 1, true, std::min(99, lastRow), lastCol},
      // 99 is past the console's edges, but inside a wider screen.
      {"99", 0, 0, 99, 99, 1, true, std::min(99, lastRow), std::min(99, lastCol)},
  };
  uint8_t fill[2] = {'.', 0x30};
  for (const Rect& r : rects) {
    resetVideo();
    setScreenSize(rows, cols);
    fillMarks();
    video().scrollCount = 0;
    if (r.up)
      EXPECT_EQ(VioScrollUp(r.top, r.left, r.bottom, r.right, r.lines, fill), 0) << r.name;
    else
      EXPECT_EQ(VioScrollDn(r.top, r.left, r.bottom, r.right, r.lines, fill), 0) << r.name;
    int b = r.wantBottom, rt = r.wantRight;
    for (int row = 0; row < rows; ++row)
      for (int c = 0; c < cols; ++c) {
        bool inside = row >= r.top && row <= b && c >= r.left && c <= rt;
        uint8_t want = markOf(row, c);
        if (inside) {
          int from = r.up ? row + r.lines : row - r.lines;
          want = (from >= r.top && from <= b) ? markOf(from, c) : '.';
        }
        ASSERT_EQ(cellChar(row, c), want) << r.name << " (" << row << "," << c << ")";
      }
    ASSERT_EQ(video().scrollCount, 1) << r.name;
    EXPECT_EQ(video().scrolls[0].bottom, b) << r.name;
    EXPECT_EQ(video().scrolls[0].right, rt) << r.name;
  }
}

TEST_P(ScreenEdges, ClearsAndFramesCoverTheWholeScreen) {
  clearScreenViewer(0x17);
  for (int r = 0; r < screenRows(); ++r) ASSERT_TRUE(allAttr(r, 0, screenCols(), 0x17)) << r;
  fillMarks();
  clearScreenSelector(3);
  for (int r = 0; r < screenRows(); ++r) ASSERT_TRUE(allAttr(r, 0, screenCols(), 3)) << r;
  // A frame from edge to edge, its lines whole.
  drawBoxFrame(0, 0, int16_t(screenLastRow()), int16_t(screenLastCol()), 15, kSingleFrame);
  EXPECT_EQ(rowText(0), "\xDA" + std::string(size_t(screenCols() - 2), '\xC4') + "\xBF");
  EXPECT_EQ(rowText(screenLastRow()), "\xC0" + std::string(size_t(screenCols() - 2), '\xC4') + "\xD9");
  EXPECT_EQ(cellChar(screenLastRow() / 2, screenLastCol()), 0xB3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ScreenEdges,
                         ::testing::Values(EdgeCase{"80x24", 24, 80}, EdgeCase{"132x43", 43, 132},
                                           EdgeCase{"200x60", 60, 200}),
                         [](const auto& info) { return std::string(info.param.name); });

// Copies: read at one size, written back at another, the common part goes
// back and the rest is blank; two copies of one screen compare whole.
TEST_F(ScreenSizeTest, CopiesGoBackAcrossAResize) {
  setScreenSize(43, 132);
  fillMarks();
  ScreenImage wide;
  readScreen(wide);
  EXPECT_EQ(wide.rows, 43);
  EXPECT_EQ(wide.cols, 132);
  setScreenSize(24, 80);
  resetVideo();
  setScreenSize(24, 80);
  writeScreen(wide);
  for (int r = 0; r < 24; ++r)
    ASSERT_EQ(rowText(r), [&] {
      std::string s;
      for (int c = 0; c < 80; ++c) s += char(markOf(r, c));
      return s;
    }()) << r;
  // A copy read at the smaller size leaves no trace of the larger one.
  ScreenImage narrow = wide;
  readScreen(narrow);
  ScreenImage fresh;
  readScreen(fresh);
  EXPECT_EQ(0, std::memcmp(narrow.bytes, fresh.bytes, sizeof narrow.bytes));
  setScreenSize(60, 200);
  writeScreen(narrow);
  EXPECT_EQ(cellChar(23, 79), markOf(23, 79));
  EXPECT_EQ(cellChar(24, 0), ' ');
  EXPECT_EQ(cellChar(0, 80), ' ');
  EXPECT_EQ(cellAttr(59, 199), 7);
}

// A copy in a store of the console's 4000 bytes keeps the rows that fit.
TEST_F(ScreenSizeTest, CopyInASmallStoreKeepsWhatFits) {
  std::vector<uint8_t> store(kScreenBytes + 16, 0xEE);
  ScreenCopy copy{store.data(), kScreenBytes};
  setScreenSize(43, 132);
  fillMarks();
  readScreen(copy);
  EXPECT_EQ(copy.cols, 132);
  EXPECT_EQ(copy.rows, kScreenBytes / (132 * 2));
  for (int i = kScreenBytes; i < int(store.size()); ++i) ASSERT_EQ(store[size_t(i)], 0xEE) << i;
  clearScreenSelector(7);
  writeScreen(copy);
  EXPECT_EQ(cellChar(copy.rows - 1, 131), markOf(copy.rows - 1, 131));
  EXPECT_EQ(cellChar(copy.rows, 0), ' ');
}

}  // namespace
