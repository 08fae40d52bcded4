// The usage screen and the field-marking help: their rows on the 80x25
// screen, the attribute of the cleared screen, and redirected output.
#include "viewer_fixture.h"

namespace {

TEST_F(ViewerTest, UsageScreenScrollsSoThatUsageIsStandsOnRowZero) {
  writeFile("f", "x\n");
  std::vector<std::string> rows;
  bool normalAttr = false;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex != 0) return;
    for (int r = 0; r < 25; ++r) rows.push_back(rowText(r));
    normalAttr = true;
    for (int r = 0; r < 25; ++r) normalAttr = normalAttr && allAttr(r, 0, 80, 7);
  };
  view({"f"}, {rawkey::kF1, "k"});
  ASSERT_EQ(rows.size(), 25u);
  auto trimmed = [&](int r) {
    std::string s = rows[size_t(r)];
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  };
  EXPECT_EQ(trimmed(0), "Usage is:  KAVO [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] filename");
  // Line 7 is 81 characters: its last blank wraps onto the next row.
  EXPECT_EQ(rows[4], "                      Window is #r rows high, #c columns wide. #r >= 8, #c >= 32");
  EXPECT_EQ(trimmed(5), "");
  EXPECT_EQ(trimmed(6), "       -Cn,b,r        Window Color is: n -- normal, b -- high intensity,");
  EXPECT_EQ(trimmed(21), "F5             marks fields for KRENT, Field info written to kavo$$$$.$$$");
  EXPECT_EQ(trimmed(22), "ESC            Quits");
  EXPECT_EQ(trimmed(23), "                                    Press any key to return to file display.");
  EXPECT_EQ(trimmed(24), "");
  EXPECT_TRUE(normalAttr);
}

TEST_F(ViewerTest, UsageScreenInAFramedWindowClearsInTheNormalColour) {
  writeFile("f", "x\n");
  bool cleared = false;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 0) cleared = allAttr(24, 0, 80, 0x1E) && allAttr(0, 0, 80, 0x1E);
  };
  view({"-W2,2,10,40", "-C30", "f"}, {rawkey::kF1, "k"});
  EXPECT_TRUE(cleared);
}

TEST_F(ViewerTest, MarkHelpFillsRowsZeroToNineteen) {
  writeFile("f", "x\n");
  std::vector<std::string> rows;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex != 1) return;
    for (int r = 0; r < 25; ++r) rows.push_back(rowTrimmed(r));
  };
  view({"f"}, {rawkey::kF5, rawkey::kF1, "k"});
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "Mark a field.");
  EXPECT_EQ(rows[4], "When you press the F5 key, the current character on the current row is marked.");
  EXPECT_EQ(rows[17], "ESC" + std::string(13, ' ') + "   -- Quits without saving.");
  EXPECT_EQ(rows[18], "");
  EXPECT_EQ(rows[19], "Press any key to continue ...");
  EXPECT_EQ(rows[20], "");
}

TEST_F(ViewerTest, RedirectedHelpGoesToTheStreamAndTheScreenStaysCleared) {
  writeFile("f", "x\n");
  mem.stdoutScreen = false;
  bool blank = false;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 0) blank = screenDump() == std::string(25, '\n');
  };
  view({"f"}, {rawkey::kF1, "k"});
  EXPECT_TRUE(blank);
  EXPECT_EQ(mem.stdoutText.substr(0, 34), "KAVO -- File Viewer  Version 1.1 \n");
  EXPECT_NE(mem.stdoutText.find(
                "\n                      Window is #r rows high, #c columns wide. #r >= 8, #c >= 32 \n"),
            std::string::npos);
  EXPECT_EQ(mem.stdoutText.substr(mem.stdoutText.size() - 41), "Press any key to return to file display.\n");
  EXPECT_EQ(rowTrimmed(1), "x\n");  // the display is back
}

}  // namespace
