// The command line: number reading, the option forms, the window geometry
// with its frame, and the usage screen when no file is named.
#include "viewer_fixture.h"

namespace {

// Only the low 16 bits count, read as signed: 65537 is 0x10001 and leaves 1, 32768 is 0x8000 and
// reads as -32768. Twenty nines give -1, since 10 to the 20th is a multiple of 65536 and one less
// has all 16 low bits set.
struct NumberCase {
  const char* text;
  int16_t value;
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, KeepsTheLow16BitsAsSigned) {
  EXPECT_EQ(readNumber(GetParam().text), GetParam().value);
}

// Reading skips leading blanks, takes one sign and stops at the first character that is no digit.
// After the sign in "- 5" or "--5" no digit follows, so the result is 0.
INSTANTIATE_TEST_SUITE_P(Numbers, ReadNumberTest,
                         ::testing::Values(NumberCase{"", 0}, NumberCase{"12", 12}, NumberCase{" \t+12x", 12},
                                           NumberCase{"-5", -5}, NumberCase{"x12", 0}, NumberCase{"- 5", 0},
                                           NumberCase{"--5", 0}, NumberCase{"65536", 0},
                                           NumberCase{"65537", 1}, NumberCase{"32768", -32768},
                                           NumberCase{"-32769", 32767},
                                           NumberCase{"99999999999999999999", -1}));

struct OptionCase {
  std::vector<std::string> args;
  // Counted with the program name at 0. When no name is left it equals the argument count: "-f",
  // "80" gives 3, one past the end.
  int fileIndex;
  // Fields that no option sets are expected at their defaults, 0, 0, 7, 15 and 112, so each case
  // also checks that nothing else was touched. The record length wraps to 16 bits: 99999 less
  // 131072 is -31073.
  int comma, record, normal, bright, reverse;
  const char* stderrText;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase.
void PrintTo(const OptionCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << a << ' ';
}

class ParseOptionsTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(ParseOptionsTest, SetsTheFieldsAndFindsTheFileName) {
  const OptionCase& c = GetParam();
  // One state serves all cases, so options left by an earlier one would spoil the defaults
  // expected here.
  resetViewerState();
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "kavo");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not grow or change from here on. They
  // are taken after the program name is inserted, because inserting moves the strings.
  for (auto& a : args) argv.push_back(a.data());
  // Messages add up, as the case with two flags shows, so text held by an earlier case has to go
  // first.
  clearHeldOutput();
  ::testing::internal::CaptureStderr();
  int index = parseOptions(viewerState(), int(argv.size()), argv.data());
  // Nothing goes to standard error while the screen is up: the messages are
  // held for after the hand-back.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(heldOutput(HeldStream::stdErr), std::string(c.stderrText));
  const ViewerState& s = viewerState();
  EXPECT_EQ(index, c.fileIndex);
  EXPECT_EQ(s.commaDelimited, c.comma);
  EXPECT_EQ(s.recordLength, c.record);
  EXPECT_EQ(s.normalAttr, c.normal);
  EXPECT_EQ(s.brightAttr, c.bright);
  EXPECT_EQ(s.reverseAttr, c.reverse);
  resetViewerState();
}

constexpr const char* kTwoFlags = "-Q -- Unknown Flag\n-R -- Unknown Flag\n";

INSTANTIATE_TEST_SUITE_P(
    Forms, ParseOptionsTest,
    ::testing::Values(OptionCase{{"f"}, 1, 0, 0, 7, 15, 112, ""},
                      OptionCase{{"-D", "f"}, 2, 1, 0, 7, 15, 112, ""},
                      // Whatever follows D in its argument is ignored.
                      OptionCase{{"-dF80", "f"}, 2, 1, 0, 7, 15, 112, ""},
                      OptionCase{{"-F80", "f"}, 2, 0, 80, 7, 15, 112, ""},
                      OptionCase{{"-F", "80", "f"}, 3, 0, 80, 7, 15, 112, ""},
                      OptionCase{{"-f", "80"}, 3, 0, 80, 7, 15, 112, ""},
                      // A letter with no value at all keeps the defaults.
                      OptionCase{{"-F"}, 2, 0, 0, 7, 15, 112, ""},
                      OptionCase{{"-C"}, 2, 0, 0, 7, 15, 112, ""},
                      OptionCase{{"-F99999", "f"}, 2, 0, -31073, 7, 15, 112, ""},
                      OptionCase{{"-C7", "f"}, 2, 0, 0, 7, 15, 112, ""},
                      OptionCase{{"-c7,14,48", "f"}, 2, 0, 0, 7, 14, 48, ""},
                      OptionCase{{"-C", " +30,\t-2", "f"}, 3, 0, 0, 30, -2, 112, ""},
                      OptionCase{{"-C300", "f"}, 2, 0, 0, 300, 15, 112, ""},
                      OptionCase{{"-", "f"}, 2, 0, 0, 7, 15, 112, ""},
                      OptionCase{{"-Q", "f"}, 2, 0, 0, 7, 15, 112, "-Q -- Unknown Flag\n"},
                      OptionCase{{"-Qxyz", "-D", "f"}, 3, 1, 0, 7, 15, 112, "-Qxyz -- Unknown Flag\n"},
                      // Held in the order given.
                      OptionCase{{"-Q", "-R", "f"}, 3, 0, 0, 7, 15, 112, kTwoFlags},
                      // "--" ends the options: the next argument is the name, even "-x.txt".
                      OptionCase{{"--", "-x.txt"}, 2, 0, 0, 7, 15, 112, ""},
                      OptionCase{{"-D", "--", "--", "f"}, 3, 1, 0, 7, 15, 112, ""},
                      OptionCase{{"-F", "--", "f"}, 3, 0, 0, 7, 15, 112, ""},
                      // Other words of two dashes are flags it does not know, as before.
                      OptionCase{{"--fast", "f"}, 2, 0, 0, 7, 15, 112, "--fast -- Unknown Flag\n"},
                      // Arguments after the file name are not options.
                      OptionCase{{"f", "-D", "-Q"}, 1, 0, 0, 7, 15, 112, ""}));

// The value of -W is top row, left column, rows and columns. For 5,10,12,40 the frame's bottom is
// 5 + 12 + 1 = 18 and its right edge 10 + 40 = 50. Too small a height is raised to 6, so 2,3,2
// ends at 2 + 6 + 1 = 9. A corner too low or too far right moves back to row 17 or column 45, and
// a size of 0 reaches to the screen's edge.
struct GeometryCase {
  std::vector<std::string> options;
  bool framed;
  int frameTop, frameLeft, frameBottom, frameRight;  // the frame, or the whole screen
};

void PrintTo(const GeometryCase& c, std::ostream* os) {
  for (const auto& a : c.options) *os << a << ' ';
}

struct GeometryTest : ViewerTest, ::testing::WithParamInterface<GeometryCase> {};

TEST_P(GeometryTest, FramesTheWindowAndPlacesItsLines) {
  const GeometryCase& c = GetParam();
  // Forty lines are more than the 23 text rows of the full screen, so the last text row is filled
  // in every window.
  writeFile("notes.txt", numberedLines(40));
  std::vector<std::string> args = c.options;
  args.push_back("notes.txt");
  RunResult r = view(args);
  // The run must end because no keys are left. Had it ended on the usage screen, the checks below
  // would not be reading an open window.
  ASSERT_TRUE(r.keysExhausted);
  const ViewerState& s = st();
  // The frame takes one cell on each side, and the status and key-help lines then take a row each.
  // For 5,10,12,40 that leaves text rows 7 to 16 and columns 11 to 49.
  int inset = c.framed ? 1 : 0;
  EXPECT_EQ(s.topRow - 1, c.frameTop + inset);
  EXPECT_EQ(s.bottomRow + 1, c.frameBottom - inset);
  EXPECT_EQ(s.leftCol, c.frameLeft + inset);
  EXPECT_EQ(s.rightCol, c.frameRight - inset);
  EXPECT_EQ(s.textRows, s.bottomRow - s.topRow + 1);
  EXPECT_EQ(s.textCols, s.rightCol - s.leftCol + 1);
  if (c.framed) {
    EXPECT_EQ(cellChar(c.frameTop, c.frameLeft), 0xC9);
    EXPECT_EQ(cellChar(c.frameTop, c.frameRight), 0xBB);
    EXPECT_EQ(cellChar(c.frameBottom, c.frameLeft), 0xC8);
    EXPECT_EQ(cellChar(c.frameBottom, c.frameRight), 0xBC);
    EXPECT_EQ(cellChar(c.frameTop + 1, c.frameLeft), 0xBA);
    EXPECT_EQ(cellChar(c.frameBottom - 1, c.frameRight), 0xBA);
    EXPECT_TRUE(allAttr(c.frameTop, c.frameLeft, c.frameRight - c.frameLeft + 1, 15));
    // Outside the frame the screen is as it was (blank, attribute 7 here).
    if (c.frameLeft > 0) {
      EXPECT_EQ(cellAttr(c.frameTop, c.frameLeft - 1), 7);
    }
    if (c.frameRight < 79) {
      EXPECT_EQ(cellAttr(c.frameBottom, c.frameRight + 1), 7);
    }
  }
  // Status line, text and key-help line inside.
  EXPECT_EQ(rowText(s.topRow - 1, s.leftCol, 9), "notes.txt");
  EXPECT_TRUE(allAttr(s.topRow - 1, s.leftCol, s.textCols, 112));
  EXPECT_EQ(rowText(s.topRow, s.leftCol, 2), "L1");
  // The closing dot makes the number complete: "L23." cannot match a longer number that begins
  // with the same digits.
  std::string last = "L" + std::to_string(s.textRows) + ".";
  EXPECT_EQ(rowText(s.bottomRow, s.leftCol, int(last.size())), last);
  EXPECT_TRUE(allAttr(s.bottomRow + 1, s.leftCol, s.textCols, 112));
  EXPECT_EQ(cellChar(s.bottomRow + 1, s.rightCol), 't');  // "...ESC-Quit" ends at the right edge
}

INSTANTIATE_TEST_SUITE_P(
    Windows, GeometryTest,
    ::testing::Values(
        GeometryCase{{}, false, 0, 0, 24, 79}, GeometryCase{{"-W0,0,23,79"}, false, 0, 0, 24, 79},
        GeometryCase{{"-W5,10,12,40"}, true, 5, 10, 18, 50},
        GeometryCase{{"-w5,10,12,40"}, true, 5, 10, 18, 50},
        GeometryCase{{"-W", "5,10,12,40"}, true, 5, 10, 18, 50},
        GeometryCase{{"-W0,0,22,79"}, true, 0, 0, 23, 79}, GeometryCase{{"-W20"}, true, 17, 0, 24, 79},
        GeometryCase{{"-W2,60,10,10"}, true, 2, 45, 13, 78}, GeometryCase{{"-W2,3,2"}, true, 2, 3, 9, 79},
        GeometryCase{{"-W5,10,0,0"}, true, 5, 10, 24, 79},
        // Negative corners are taken as 0; huge sizes stop at the screen's edge.
        GeometryCase{{"-W-1,-5,10,40"}, true, 0, 0, 11, 40},
        GeometryCase{{"-W32767,32767"}, true, 17, 45, 24, 79},
        GeometryCase{{"-W3,4,32767,32767"}, true, 3, 4, 24, 79},
        // A second -W moving the corner past the first one's far edges.
        GeometryCase{{"-W0,0,6", "-W17"}, true, 17, 0, 24, 79},
        GeometryCase{{"-W0,0,0,34", "-W0,45"}, true, 0, 45, 24, 78}));

// Two rows are asked for and six given inside the frame: the status line on row 3, text on rows 4
// to 7 and key help on row 8.
TEST_F(ViewerTest, MinimumHeightGivesFourTextRows) {
  writeFile("f", numberedLines(10));
  view({"-W2,3,2", "f"});
  EXPECT_EQ(st().topRow, 4);
  EXPECT_EQ(st().bottomRow, 7);
  EXPECT_EQ(st().textRows, 4);
}

// The help text is 80 characters long and the frame leaves 78 columns. The two lost characters are
// arrows at the front, so ESC-Quit stays visible at the right edge.
TEST_F(ViewerTest, FramedFullWidthKeyHelpDropsItsFirstTwoCharacters) {
  writeFile("f", "x\n");
  view({"-W0,0,22,79", "f"});
  ASSERT_EQ(st().textCols, 78);
  EXPECT_EQ(rowText(22, 1, 78),
            "\x19\x1B PgUp PgDn Home End, ^Home-Top, ^End-Bot, F1-Help, F3-Hex, F5-Mark, ESC-Quit");
}

TEST_F(ViewerTest, FullScreenKeyHelpLine) {
  writeFile("f", "x\n");
  view({"f"});
  EXPECT_EQ(rowText(24),
            "\x18\x1A\x19\x1B PgUp PgDn Home End, ^Home-Top, ^End-Bot, F1-Help, F3-Hex, F5-Mark, ESC-Quit");
}

TEST_F(ViewerTest, ColoursKeepTheirLow8Bits) {
  writeFile("f", "one\ntwo\n");
  // The state keeps 300 as parsed, and only the cell is cut to a byte. Row 1 is the current line
  // in the bright colour, so the normal colour first shows on row 2.
  view({"-C300,14,48", "f"});
  EXPECT_EQ(cellAttr(1, 0), 14);  // the current line
  EXPECT_EQ(cellAttr(2, 0), 44);  // 300 & 255
  EXPECT_EQ(cellAttr(0, 0), 48);
}

TEST_F(ViewerTest, UnknownFlagIsHeldForAfterTheHandBackAndTheFileShown) {
  writeFile("f", "hello\n");
  ::testing::internal::CaptureStderr();
  RunResult r = view({"-Q", "f"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::string(heldOutput(HeldStream::stdErr)), "-Q -- Unknown Flag\n");
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(rowTrimmed(1), "hello\n");
}

struct UsageCase {
  std::vector<std::string> args;
};
void PrintTo(const UsageCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

struct UsageExitTest : ViewerTest, ::testing::WithParamInterface<UsageCase> {};

TEST_P(UsageExitTest, ShowsUsageThenGivesTheScreenBackWithCode2) {
  // The file exists, so the cases that name f end on the usage screen because of their options and
  // not for want of a file.
  writeFile("f", "data\n");
  fillPattern();
  ScreenImage before;
  readScreen(before);
  std::string row0;
  // Row 0 has to be read while the usage screen waits for its key, because the old screen is back
  // by the time run returns.
  mem.onWait = [&](MemoryConsole&) { row0 = rowTrimmed(0); };
  mem.keys(rawkey::kPgDn);
  RunResult r = run(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(row0, "Usage is:  KAVO [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] filename");
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(0, std::memcmp(before.bytes, after.bytes, sizeof before.bytes));
  EXPECT_EQ(video().cursor.attr, -1);
}

INSTANTIATE_TEST_SUITE_P(NoFileName, UsageExitTest,
                         ::testing::Values(UsageCase{{}}, UsageCase{{"?"}}, UsageCase{{"?anything"}},
                                           UsageCase{{"-D"}}, UsageCase{{"-D", "-F80"}},
                                           UsageCase{{"-W", "f"}},  // the name became -W's value
                                           // Record lengths a record cannot have are refused.
                                           UsageCase{{"-F4097", "f"}}, UsageCase{{"-F-1", "f"}}));

TEST_F(ViewerTest, RecordLengthAtTheLimitsIsTaken) {
  // 10000 bytes in records of 4096 make 4096 + 4096 + 1808, three lines. With a length of 0 the
  // file is read as text, and without a line feed it is one line.
  writeFile("f", std::string(10000, 'x'));
  EXPECT_TRUE(view({"-F4096", "f"}).keysExhausted);
  EXPECT_EQ(table().lineCount, 3);
  EXPECT_TRUE(view({"-F0", "f"}).keysExhausted);
  EXPECT_EQ(st().recordLength, 0);
  EXPECT_EQ(table().lineCount, 1);
}

}  // namespace
