/*
 * Checks where writeOutputLine puts its text: on the screen from the cursor on, or in the
 * console's output stream when that is redirected. The fixture starts each test on a screen
 * cleared to attribute 0x1F with the cursor at 0,0; the tests write lines, then read back rows,
 * attributes and cursor.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "console/memory_console.h"
#include "screen_text.h"
#include "selector/screen_keys.h"
#include "viewer/screen_keys.h"

namespace {

struct TeletypeTest : ::testing::Test {
  MemoryConsole mem;
  void SetUp() override {
    resetVideo();
    setConsoleBackend(&mem);
    clearScreenViewer(0x1F);
    VioSetCurPos(0, 0);
  }
  std::pair<int, int> cursor() {
    int r, c;
    VioGetCurPos(&r, &c);
    return {r, c};
  }
};

TEST_F(TeletypeTest, LinesGoDownFromTheCursorInTheCellsAttributes) {
  writeOutputLine("first");
  writeOutputLine("second");
  EXPECT_EQ(rowTrimmed(0), "first");
  EXPECT_EQ(rowTrimmed(1), "second");
  EXPECT_TRUE(allAttr(0, 0, 80, 0x1F));
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
}

TEST_F(TeletypeTest, LongLineWrapsAtColumn80) {
  std::string text(81, 'w');
  text.back() = 'E';
  // The 80 w's fill row 0, the E wraps to row 1, and the line end moves on to row 2.
  writeOutputLine(text.c_str());
  EXPECT_EQ(rowText(0), std::string(80, 'w'));
  EXPECT_EQ(rowTrimmed(1), "E");
  EXPECT_EQ(cursor(), std::make_pair(2, 0));
}

TEST_F(TeletypeTest, LineEndOnTheBottomRowScrollsUp) {
  for (int i = 0; i < 27; ++i) writeOutputLine(("line " + std::to_string(i)).c_str());
  // 27 line ends from row 0: the first three lines are gone.
  EXPECT_EQ(rowTrimmed(0), "line 3");
  EXPECT_EQ(rowTrimmed(23), "line 26");
  EXPECT_EQ(rowTrimmed(24), "");
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
  EXPECT_TRUE(allAttr(24, 0, 80, 0x1F));
}

TEST_F(TeletypeTest, TabsStopAtMultiplesOfEight) {
  writeOutputLine("ESC\t\t   -- Quits");
  // ESC ends at column 3 and the tabs go to 8 and 16, hence 13 blanks.
  EXPECT_EQ(rowTrimmed(0), "ESC" + std::string(13, ' ') + "   -- Quits");
  writeOutputLine("\nPress");
  EXPECT_EQ(rowTrimmed(1), "");
  EXPECT_EQ(rowTrimmed(2), "Press");
}

TEST_F(TeletypeTest, RedirectedOutputGoesToTheStreamAndLeavesTheScreen) {
  mem.stdoutScreen = false;
  writeOutputLine("to the file");
  EXPECT_EQ(mem.stdoutText, "to the file\n");
  EXPECT_EQ(rowTrimmed(0), "");
  EXPECT_EQ(cursor(), std::make_pair(0, 0));
}

}  // namespace
