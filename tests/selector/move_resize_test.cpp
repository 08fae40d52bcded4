#include "selector_fixture.h"

namespace {

constexpr uint8_t kHighlight = 11;

// Runs a pass with one key per batch and records where the blinking cursor
// stood at each wait.
struct MoveTest : SelectorTest {
  std::vector<std::pair<int, int>> corners;
  void steer(std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) mem.keys(k);
    mem.onWait = [&](MemoryConsole&) { corners.push_back(cursor()); };
    EXPECT_FALSE(pass("*.*"));
  }
  // The corner after the i-th key of steer (0: the F2/F3 key itself).
  std::pair<int, int> after(int i) const { return corners.at(size_t(i) + 1); }
};

using namespace rawkey;

TEST_F(MoveTest, MoveFromTheDefaultWindowStopsAtItsLimits) {
  steer(
      {kF2, kDown, kRight, kRight, kLeft, kTab, kShiftTab, kShiftTab, kShiftTab, kUp, kCtrlRight, kCtrlLeft});
  EXPECT_EQ(after(0), std::make_pair(12, 12));  // F2: the corner starts at (top, left)
  EXPECT_EQ(after(1), std::make_pair(12, 12));  // Down: 12 + 12 is not below 24
  EXPECT_EQ(after(2), std::make_pair(12, 13));  // Right to 13
  EXPECT_EQ(after(3), std::make_pair(12, 13));  // and no further
  EXPECT_EQ(after(4), std::make_pair(12, 12));
  EXPECT_EQ(after(5), std::make_pair(12, 12));  // Tab: 16 is past the limit, 76 - 64 taken
  EXPECT_EQ(after(6), std::make_pair(12, 8));   // Shift-Tab
  EXPECT_EQ(after(7), std::make_pair(12, 0));
  EXPECT_EQ(after(8), std::make_pair(12, 0));  // not below 0
  EXPECT_EQ(after(9), std::make_pair(11, 0));
  EXPECT_EQ(after(10), std::make_pair(11, 1));
  EXPECT_EQ(after(11), std::make_pair(11, 0));
  // Only the prompt changed while steering.
  EXPECT_EQ(rowText(13, 13, 60), "Move CURSOR to Upper Left corner of Window, Press RETURN    ");
  EXPECT_TRUE(allAttr(13, 13, 60, kHighlight));
  EXPECT_EQ(rowText(14, 13, 60), std::string(60, ' '));
  EXPECT_TRUE(allAttr(14, 13, 60, kHighlight));
  EXPECT_EQ(cellChar(12, 12), 0xDA);
}

TEST_F(MoveTest, ShiftTabMovesTheDistanceTabWould) {
  SelectorState& s = selectorState();
  s.cols = 1;
  s.ulc = 13;
  steer({kF2, kShiftTab, kTab, kTab});
  EXPECT_EQ(after(0), std::make_pair(12, 13));
  EXPECT_EQ(after(1), std::make_pair(12, 10));
  EXPECT_EQ(after(2), std::make_pair(12, 16));
  EXPECT_EQ(after(3), std::make_pair(12, 24));
}

TEST_F(MoveTest, ArrowsLetTheRightFrameReachColumn78) {
  SelectorState& s = selectorState();
  s.cols = 1;
  s.ulc = 58;
  steer({kF2, kRight, kRight, kRight, kRight, kTab, kEnter});
  EXPECT_EQ(after(3), std::make_pair(12, 61));  // 61 + 16 is not below 77
  EXPECT_EQ(after(4), std::make_pair(12, 61));
  EXPECT_EQ(after(5), std::make_pair(12, 60));  // Tab to 64 is past the limit: 76 - 16
  EXPECT_EQ(s.ulc, 60);
  EXPECT_EQ(s.win.right, 77);
}

TEST_F(MoveTest, ResizeFromTheDefaultWindow) {
  SelectorState& s = selectorState();
  std::vector<std::string> keys = {kF3};
  for (int i = 0; i < 6; ++i) keys.push_back(kUp);
  for (int i = 0; i < 50; ++i) keys.push_back(kLeft);
  for (const std::string& k : keys) mem.keys(k);
  mem.keys(kEnter);
  mem.onWait = [&](MemoryConsole&) { corners.push_back(cursor()); };
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(after(0), std::make_pair(24, 77));
  EXPECT_EQ(after(4), std::make_pair(20, 77));  // Up stops at top + 8
  EXPECT_EQ(after(6), std::make_pair(20, 77));
  EXPECT_EQ(after(56), std::make_pair(20, 28));  // Left stops at left + 16
  EXPECT_EQ(s.rows, 8);
  EXPECT_EQ(s.cols, 1);
  EXPECT_EQ(s.win.bottom, 20);
  EXPECT_EQ(s.win.right, 29);
  EXPECT_EQ(s.win.gridRows, 4);
  EXPECT_EQ(cellChar(12, 12), 0xDA);
  EXPECT_EQ(cellChar(12, 29), 0xBF);
  EXPECT_EQ(cellChar(20, 29), 0xD9);
  EXPECT_EQ(rowText(20, 12, 7), "F1=HELP");
  // The old window's place shows the screen from before the selector.
  EXPECT_EQ(rowText(22, 12, 66), std::string(66, ' '));
  EXPECT_TRUE(allAttr(22, 12, 66, 7));
  EXPECT_EQ(cursor(), std::make_pair(16, 13));
}

TEST_F(MoveTest, ResizeTabKeysAndTheColumnGrid) {
  SelectorState& s = selectorState();
  steer({kF3, kShiftTab, kShiftTab, kShiftTab, kShiftTab, kTab, kTab, kTab, kTab, kDown, kRight, kCtrlLeft});
  EXPECT_EQ(after(1), std::make_pair(24, 61));
  EXPECT_EQ(after(2), std::make_pair(24, 45));
  EXPECT_EQ(after(3), std::make_pair(24, 29));
  EXPECT_EQ(after(4), std::make_pair(24, 28));  // left + 16
  EXPECT_EQ(after(5), std::make_pair(24, 44));
  EXPECT_EQ(after(7), std::make_pair(24, 76));
  EXPECT_EQ(after(8), std::make_pair(24, 77));   // 92 is past 77
  EXPECT_EQ(after(9), std::make_pair(24, 77));   // Down: already on row 24
  EXPECT_EQ(after(10), std::make_pair(24, 77));  // Right: already on 77
  EXPECT_EQ(after(11), std::make_pair(24, 76));
  EXPECT_EQ(rowText(13, 13, 60), "Move CURSOR to Lower Right corner of Window, Press RETURN   ");
  EXPECT_EQ(s.cols, 4);  // nothing taken without Enter
}

TEST_F(MoveTest, CornerOnColumn60GivesThreeColumns) {
  SelectorState& s = selectorState();
  std::vector<std::string> keys = {kF3};
  for (int i = 0; i < 17; ++i) keys.push_back(kLeft);
  for (const std::string& k : keys) mem.keys(k);
  mem.keys(kEnter);
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(s.cols, 3);
  EXPECT_EQ(s.win.right, 61);
  EXPECT_EQ(s.win.width, 48);
}

struct NarrowCase {
  int cols;
  const char* move;
  const char* second;  // what row firstRow + 1 shows
};

struct NarrowPromptTest : MoveTest, ::testing::WithParamInterface<NarrowCase> {};

TEST_P(NarrowPromptTest, PromptsByWidth) {
  const NarrowCase& c = GetParam();
  selectorState().cols = int16_t(c.cols);
  steer({kF2});
  EXPECT_EQ(rowText(13, 13, int(std::strlen(c.move))), c.move);
  EXPECT_EQ(rowText(14, 13, int(std::strlen(c.second))), c.second);
}

INSTANTIATE_TEST_SUITE_P(Widths, NarrowPromptTest,
                         ::testing::Values(NarrowCase{3, "Move CURSOR to Upper Left, Press RETURN. ",
                                                      "                                         "},
                                           NarrowCase{2, "Move CURSOR, Press RETURN.",
                                                      "                          "},
                                           NarrowCase{1, "Move CURSOR     ", "Press RETURN    "}));

TEST_F(MoveTest, EscRepaintsInPlaceAndKeepsTheValues) {
  for (int i = 0; i < 40; ++i) file("e" + std::to_string(10 + i));
  fillPattern();
  SelectorState& s = selectorState();
  ScreenImage before;
  mem.keys(kPgDn);
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 2) readScreen(before);
  };
  mem.keys(kF2 + kUp + kUp + kLeft + kEsc);
  mem.keys(kF3 + kUp + kEsc);
  EXPECT_FALSE(pass("*.*"));
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, sizeof before.bytes), 0);
  EXPECT_EQ(s.urc, 12);
  EXPECT_EQ(s.ulc, 12);
  EXPECT_EQ(s.rows, 12);
  EXPECT_EQ(s.cols, 4);
  EXPECT_EQ(s.firstShown, 32);
  EXPECT_EQ(cursor(), std::make_pair(kGridRow, kGridCol));
}

TEST_F(MoveTest, EnterMovesTheWindowOverTheSavedScreen) {
  fillPattern();
  ScreenImage original;
  readScreen(original);
  SelectorState& s = selectorState();
  mem.keys(kF2 + kUp + kUp + kUp + kLeft + kLeft + kEnter);
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(s.urc, 9);
  EXPECT_EQ(s.ulc, 10);
  EXPECT_EQ(cellChar(9, 10), 0xDA);
  EXPECT_EQ(cellChar(21, 75), 0xD9);
  // Rows 22 to 24 and columns 76-77 were the old window's: the saved screen again.
  ScreenImage now;
  readScreen(now);
  for (int r = 22; r <= 24; ++r)
    EXPECT_EQ(std::memcmp(now.bytes + r * 160, original.bytes + r * 160, 160), 0) << r;
  EXPECT_EQ(cellChar(15, 77), original.bytes[(15 * 80 + 77) * 2]);
  EXPECT_EQ(cursor(), std::make_pair(9 + 4, 11));
}

TEST_F(MoveTest, MovedWindowStaysForTheNextPass) {
  dir("sub");
  // F2 up by two and left by one; then Enter on ./sub (entry 3) starts the
  // next pass, whose window opens at the moved place.
  mem.keys(kF2 + kUp + kUp + kLeft + kEnter);
  mem.keys(kDown + kDown + kDown).keys(kEnter);
  mem.keys(kF3 + kUp + kEnter);
  mem.keys(kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  SelectorState& s = selectorState();
  EXPECT_EQ(s.urc, 10);
  EXPECT_EQ(s.ulc, 11);
  EXPECT_EQ(s.rows, 11);
  EXPECT_EQ(s.win.top, 10);  // the second pass's window
  EXPECT_EQ(s.win.left, 11);
  EXPECT_EQ(std::string(s.pathLine), cpath("sub") + "\\*.*");
}

}  // namespace
