// The viewer on files and command lines a user should not have to worry
// about: endless devices, huge lines and line counts, control and high bytes,
// option values at their extremes and a repeat count of twenty digits. Each
// ends the way a user expects: a clear message where one is due, the right
// exit code, nothing hung.
#include "viewer_fixture.h"

namespace {

struct OddFileCase {
  const char* name;
  std::string path;     // a device, or the name of a file made from content
  std::string content;  // written to `path` unless it is a device
  int lineCount;
  std::string message;    // shown during the load and taken by a key; empty: none
  std::string firstLine;  // line 0 as the table holds it
  std::string lastLine;
};

void PrintTo(const OddFileCase& c, std::ostream* os) { *os << c.name; }

struct OddFileTest : ViewerTest, ::testing::WithParamInterface<OddFileCase> {};

TEST_P(OddFileTest, LoadsWhatItCanAndEndsWithEsc) {
  const OddFileCase& c = GetParam();
  if (c.path.rfind("/dev/", 0) != 0) writeFile(c.path, c.content);
  std::string seen;
  mem.onWait = [&](MemoryConsole&) {
    if (seen.empty()) seen = screenDump();
  };
  std::vector<std::string> keys;
  if (!c.message.empty()) keys.push_back("x");
  keys.push_back(rawkey::kEsc);
  RunResult r = view({c.path}, keys);
  EXPECT_EQ(r.exitCode, 0) << screenDump();
  EXPECT_EQ(table().lineCount, c.lineCount);
  if (!c.message.empty()) {
    EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
  }
  if (c.lineCount > 0) {
    EXPECT_EQ(lineText(0), c.firstLine);
    EXPECT_EQ(lineText(c.lineCount - 1), c.lastLine);
  }
}

std::string highBytes() {
  std::string s;
  for (int b = 0x80; b <= 0xFF; ++b) s += char(b);
  return s + "\n";
}

const std::string kBytesMarker = "<File-Truncated-Bytes>\n";
const std::string kLinesMarker = "<File-Truncated-Lines>\n";

INSTANTIATE_TEST_SUITE_P(Files, OddFileTest,
                         ::testing::Values(
                             // Endless character devices have no size: they show as empty files
                             // and are never read, so nothing waits or fills memory.
                             OddFileCase{"DevZero", "/dev/zero", "", 0, "", "", ""},
                             OddFileCase{"DevUrandom", "/dev/urandom", "", 0, "", "", ""},
                             // A line longer than a chunk ends the load with the bytes marker.
                             OddFileCase{"OneLineOf200000Bytes", "long", std::string(200000, 'w'), 1,
                                         "Too many bytes.", kBytesMarker, kBytesMarker},
                             OddFileCase{"OneLineOf200000BytesAfterAShortOne", "long",
                                         "short\n" + std::string(200000, 'w') + "\n", 2, "Too many bytes.",
                                         "short\n", kBytesMarker},
                             // A million empty lines fill the largest table.
                             OddFileCase{"MillionEmptyLines", "empty-lines", std::string(1000000, '\n'),
                                         16318, "Too many lines.", "\n", kLinesMarker},
                             OddFileCase{"NulBytes", "nul", std::string("a\0b\0\n\0\0\n", 8), 2, "",
                                         std::string("a\0b\0\n", 5), std::string("\0\0\n", 3)},
                             OddFileCase{"HighBytes", "high", highBytes(), 1, "", highBytes(), highBytes()}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, NulAndHighBytesShowAsTheirCellsAndEndStopsAtTheNul) {
  writeFile("f", std::string("ab\0cd\n", 6) + highBytes());
  view({"f"});
  std::string row2 = rowText(2, 0, 80);
  EXPECT_EQ(row2, highBytes().substr(0, 80));
  EXPECT_EQ(rowText(1, 0, 5), std::string("ab\0cd", 5));
  EXPECT_EQ(lineEndLength(viewerState(), 0), 2);  // End counts up to the zero byte
}

struct ExtremeCase {
  const char* name;
  std::vector<std::string> options;
  int exitCode;                                  // -1: the file is shown and the keys run out
  int16_t topRow, leftCol, bottomRow, rightCol;  // the text area, when shown
  int16_t normalAttr;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) { *os << c.name; }

struct ExtremeOptionTest : ViewerTest, ::testing::WithParamInterface<ExtremeCase> {};

TEST_P(ExtremeOptionTest, GivesAWindowOnTheScreenOrTheUsageScreen) {
  const ExtremeCase& c = GetParam();
  writeFile("f", numberedLines(50));
  std::vector<std::string> args = c.options;
  args.push_back("f");
  RunResult r = view(args, {rawkey::kPgDn + rawkey::kDown});
  EXPECT_EQ(r.exitCode, c.exitCode);
  if (c.exitCode != -1) return;
  EXPECT_EQ(st().topRow, c.topRow);
  EXPECT_EQ(st().leftCol, c.leftCol);
  EXPECT_EQ(st().bottomRow, c.bottomRow);
  EXPECT_EQ(st().rightCol, c.rightCol);
  EXPECT_EQ(st().normalAttr, c.normalAttr);
  EXPECT_EQ(cellAttr(c.topRow + 1, c.leftCol), uint8_t(c.normalAttr));
}

INSTANTIATE_TEST_SUITE_P(
    Options, ExtremeOptionTest,
    ::testing::Values(ExtremeCase{"WindowOutOfRange", {"-W-5,-5,999,999"}, -1, 1, 0, 23, 79, 7},
                      // 65535 and 99999 keep their low 16 bits: -1 and -31073.
                      ExtremeCase{"RecordLength65535", {"-F65535"}, 2, 0, 0, 0, 0, 0},
                      ExtremeCase{"RecordLength99999", {"-F99999"}, 2, 0, 0, 0, 0, 0},
                      ExtremeCase{"RecordLengthOfTwentyDigits", {"-F99999999999999999999"}, 2, 0, 0, 0, 0, 0},
                      ExtremeCase{"NormalColourMinusOne", {"-C-1"}, -1, 1, 0, 23, 79, -1},
                      ExtremeCase{
                          "ColoursOfTwentyDigits", {"-C12345678901234567890,1,2"}, -1, 1, 0, 23, 79, 2770}),
    [](const auto& info) { return std::string(info.param.name); });

struct RepeatCase {
  const char* name;
  std::string digits;
  int topLine;  // after the count and Down
};

void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

struct LongRepeatCountTest : ViewerTest, ::testing::WithParamInterface<RepeatCase> {};

// The count wraps in 16 bits; one that wraps to 0 or below moves one line.
TEST_P(LongRepeatCountTest, WrapsAndStillMoves) {
  writeFile("f", numberedLines(5000));
  RunResult r = view({"f"}, {GetParam().digits + rawkey::kDown, rawkey::kEsc});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(st().topLine, GetParam().topLine);
}

INSTANTIATE_TEST_SUITE_P(TwentyDigits, LongRepeatCountTest,
                         ::testing::Values(RepeatCase{"WrapsTo2770", "12345678901234567890", 2770},
                                           RepeatCase{"WrapsToMinusOne", "99999999999999999999", 1},
                                           RepeatCase{"WrapsToZero", "00000000000000065536", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
