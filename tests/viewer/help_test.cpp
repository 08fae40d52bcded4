// The usage screen and the field-marking help: their rows on the 80x25
// screen, the attribute of the cleared screen, and redirected output.
#include "viewer_fixture.h"

namespace {

// The usage text is a banner, 24 lines and one wrapped blank, so 26 rows; the line feed after the
// last one takes the cursor to a 27th. On 25 rows that scrolls two away, the banner and the blank
// line under it, which leaves "Usage is:" on row 0 and row 24 empty.
TEST_F(ViewerTest, UsageScreenScrollsSoThatUsageIsStandsOnRowZero) {
  writeFile("f", "x\n");
  std::vector<std::string> rows;
  bool normalAttr = false;
  mem.onWait = [&](MemoryConsole& m) {
    // The callback runs at each wait for a key, so only the wait after F1 is recorded, while the
    // help is up and "k" has not yet dismissed it.
    if (m.batchIndex != 0) return;
    for (int r = 0; r < 25; ++r) rows.push_back(rowText(r));
    // Starts as true only here, so that the loop can narrow it with &&; if the callback never ran,
    // the flag would still be false and the test would fail.
    normalAttr = true;
    for (int r = 0; r < 25; ++r) normalAttr = normalAttr && allAttr(r, 0, 80, 7);
  };
  view({"f"}, {rawkey::kF1, "k"});
  // Stops before the lookups below: rows is empty if the help never waited, and longer than 25 if
  // the batch was recorded twice.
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

// -C30 makes the normal attribute 30, which is 0x1E. Rows 0 and 24 lie outside a window 10 rows
// high, so they show that the whole screen is cleared in that colour, not just the window.
TEST_F(ViewerTest, UsageScreenInAFramedWindowClearsInTheNormalColour) {
  writeFile("f", "x\n");
  bool cleared = false;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 0) cleared = allAttr(24, 0, 80, 0x1E) && allAttr(0, 0, 80, 0x1E);
  };
  view({"-W2,2,10,40", "-C30", "f"}, {rawkey::kF1, "k"});
  EXPECT_TRUE(cleared);
}

// No banner and no wrapped line here: 19 strings, the last with a line feed in front, fill exactly
// 20 rows, so nothing scrolls and row 20 stays empty.
TEST_F(ViewerTest, MarkHelpFillsRowsZeroToNineteen) {
  writeFile("f", "x\n");
  std::vector<std::string> rows;
  mem.onWait = [&](MemoryConsole& m) {
    // F5 is batch 0 and F1 is batch 1, so this is the wait with the marking help on the screen.
    if (m.batchIndex != 1) return;
    for (int r = 0; r < 25; ++r) rows.push_back(rowTrimmed(r));
  };
  view({"f"}, {rawkey::kF5, rawkey::kF1, "k"});
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "Mark a field.");
  EXPECT_EQ(rows[4], "When you press the F5 key, the current character on the current row is marked.");
  // The text has two tabs after "ESC": from column 3 they reach 8 and then 16, hence 13 blanks
  // before the three that the text itself holds.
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
    // A dump of 25 bare line feeds means that every row is empty.
    if (m.batchIndex == 0) blank = screenDump() == std::string(25, '\n');
  };
  view({"f"}, {rawkey::kF1, "k"});
  EXPECT_TRUE(blank);
  EXPECT_EQ(mem.stdoutText.substr(0, 34), "KAVO -- File Viewer  Version 1.1 \n");
  // In the stream the 81-character line stays whole, with its last blank and no wrap.
  EXPECT_NE(mem.stdoutText.find(
                "\n                      Window is #r rows high, #c columns wide. #r >= 8, #c >= 32 \n"),
            std::string::npos);
  EXPECT_EQ(mem.stdoutText.substr(mem.stdoutText.size() - 41), "Press any key to return to file display.\n");
  EXPECT_EQ(rowTrimmed(1), "x\n");  // the display is back
}

// The texts as the user must see them, byte for byte; the banner (line 1)
// only names the program and its version.
const char* const kUsageText[] = {
    " ",
    "Usage is:  KAVO [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] filename ",
    "where: filename is name of file to display ",
    "       -Fnn           Records are fixed length, nn bytes. 1 <= nn <= 4096 ",
    "       -Wtr,tc,#r,#c  Display in Window.  Upper left corner is tr,tc (from 0) ",
    "                      Window is #r rows high, #c columns wide. #r >= 8, #c >= 32 ",
    "       -Cn,b,r        Window Color is: n -- normal, b -- high intensity,  ",
    "                      r -- reverse video.  Use color numbers 0-255. ",
    "       -D             Comma Delimitted File ",
    " ",
    "Arrow keys     scroll file left, right, up and down ",
    "PgUp and PgDn  scroll file up, down 1 Screen ",
    "TAB, SHIFT-TAB scroll file right, left 10 columns ",
    " ",
    "Any of the above keys may be preceded by a repeat count, eg 5PgDn causes ",
    "PgDn key to be pressed 5 times. ",
    " ",
    "^Home, ^End    scroll to top, bottom of file ",
    "Home, End      scroll to left or right end of line ",
    "F1             displays help ",
    "F3             toggles HEX display ",
    "F5             marks fields for KRENT, Field info written to kavo$$$$.$$$ ",
    "ESC            Quits ",
    "                                    Press any key to return to file display.",
};

const char* const kMarkHelpText[] = {
    "Mark a field. ",
    " ",
    "Use this function to define a field to KRENT. ",
    " ",
    "When you press the F5 key, the current character on the current row is marked. ",
    "The following keys are available: ",
    "Right Arrow -- Moves cursor 1 position right and marks the next character. ",
    "Left  Arrow -- Moves cursor 1 position left and unmarks one character. ",
    "TAB         -- Moves cursor 10 positions right, marks next 10 characters. ",
    "SHIFT-TAB   -- Moves cursor 10 positions left, unmarks next 10 characters. ",
    " ",
    "The above keys may be preceded with a repeat count.  If specified the key ",
    "functions is repeated the the specified count. ",
    " ",
    "HOME        -- Moves cursor and marks first character in field. ",
    "END         -- Moves cursor and marks to last character in record. ",
    "ENTER       -- Saves starting position, length in KAVO$$$$.$$$.  Quits. ",
    "ESC\t\t   -- Quits without saving. ",
    "\nPress any key to continue ...",
};

// Taking the array by reference lets N be deduced, so lines can be added to either table without a
// count to keep in step.
template <size_t N>
std::string joinedLines(const char* const (&lines)[N]) {
  std::string s;
  for (const char* line : lines) s += std::string(line) + "\n";
  return s;
}

TEST_F(ViewerTest, HelpTextsAreWrittenByteForByte) {
  writeFile("f", "x\n");
  mem.stdoutScreen = false;
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> keys;
    bool usage;
  } cases[] = {
      {"usage screen, no file", {}, {"k"}, true},
      {"usage screen, F1", {"f"}, {rawkey::kF1, "k", "\x1b"}, true},
      {"field-marking help", {"f"}, {rawkey::kF5, rawkey::kF1, "k", "\x1b", "\x1b"}, false},
  };
  for (const Case& c : cases) {
    // State, screen and captured text would otherwise carry over from the case before, and the
    // output is compared whole.
    resetViewerState();
    resetVideo();
    mem.stdoutText.clear();
    RunResult r = view(c.args, c.keys);
    // Without a file name the usage screen ends with status 2; asked for with F1, it leaves the
    // normal status 0.
    EXPECT_EQ(r.exitCode, c.usage && c.args.empty() ? 2 : 0) << c.name;
    std::string out = mem.stdoutText;
    if (c.usage) {
      size_t bannerEnd = out.find('\n');
      // Without this stop, npos + 1 would wrap to 0 and the banner would be compared as part of
      // the text.
      ASSERT_NE(bannerEnd, std::string::npos) << c.name;
      std::string banner = out.substr(0, bannerEnd);
      EXPECT_NE(banner.find("KAVO"), std::string::npos) << c.name;
      EXPECT_NE(banner.find("1.1"), std::string::npos) << c.name;
      EXPECT_EQ(out.substr(bannerEnd + 1), joinedLines(kUsageText)) << c.name;
    } else {
      EXPECT_EQ(out, joinedLines(kMarkHelpText)) << c.name;
    }
  }
}

}  // namespace
