// --number: the gutter of line numbers before the text, on the memory
// console: its cells and attribute in both modes, glyph and text display,
// records, the hex view, the horizontal moves, End, the one-line scrolls, a
// search's marks, a framed window and KAVO; the gutter widening past
// 9,999,999 lines in -L; marking's field file the same with and without it.
#include <cstdlib>

#include "console/codepage.h"
#include "console/text_screen.h"
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

const std::string kLF = "\n";  // the line-feed mark's cell
std::string repeated(const std::string& key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += key;
  return s;
}
const std::string kDown22 = repeated(rawkey::kDown, 22);

struct NumberCase {
  const char* name;
  std::string content;
  std::vector<std::string> options;               // the file name comes last
  std::vector<std::string> keys;                  // one batch each
  std::vector<std::pair<int, std::string>> rows;  // screen row, its text (trailing blanks dropped)
  int gutter;                                     // the gutter's columns: normal attribute, left of the text
  std::string status;                             // found on the status line
  const char* kavo = nullptr;                     // the KAVO variable's value, if set
};
void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

const std::string kThirty = dottedLines(30, 10, "L");
const std::string kHundred = std::string(100, 'a') + "\n" + "b\n";

std::vector<NumberCase> numberCases() {
  std::vector<NumberCase> cases = {
      {"first page",
       kThirty,
       {"--number"},
       {},
       {{1, "      1 L1........" + kLF}, {2, "      2 L2........" + kLF}, {23, "     23 L23......." + kLF}},
       8,
       "R1"},
      {"first page in -L",
       kThirty,
       {"-L", "--number"},
       {},
       {{1, "      1 L1........" + kLF}, {23, "     23 L23......." + kLF}},
       8,
       "R1"},
      {"without --number", kThirty, {}, {}, {{1, "L1........" + kLF}, {23, "L23......." + kLF}}, 0, "R1"},
      {"without --number in -L", kThirty, {"-L"}, {}, {{1, "L1........" + kLF}}, 0, "R1"},
      {"KAVO=--number", kThirty, {}, {}, {{1, "      1 L1........" + kLF}}, 8, "R1", "--number"},
      {"KAVO=--number with -L", kThirty, {"-L"}, {}, {{1, "      1 L1........" + kLF}}, 8, "R1", "--number"},
      {"Down scrolls the gutter with the text",
       kThirty,
       {"--number"},
       {kDown},
       {{1, "      2 L2........" + kLF}, {22, "     23 L23......." + kLF}, {23, "     24 L24......." + kLF}},
       8,
       "R2"},
      {"Up after Down",
       kThirty,
       {"--number"},
       {kDown, kDown, kUp},
       {{1, "      2 L2........" + kLF}, {23, "     24 L24......." + kLF}},
       8,
       "R2"},
      {"Down in -L",
       kThirty,
       {"-L", "--number"},
       {kDown},
       {{1, "      2 L2........" + kLF}, {23, "     24 L24......." + kLF}},
       8,
       "R2"},
      {"the last page",
       kThirty,
       {"--number"},
       {kCtrlEnd},
       {{1, "      8 L8........" + kLF}, {23, "     30 L30......." + kLF}},
       8,
       "R8"},
      {"the last line alone, rows below blank",
       kThirty,
       {"--number"},
       {kCtrlEnd, kDown22},
       {{1, "     30 L30......." + kLF}, {2, ""}, {23, ""}},
       8,
       "R30"},
      {"Right moves the text, not the gutter",
       kThirty,
       {"--number"},
       {"3", kRight},
       {{1, "      1 ......." + kLF}, {10, "     10 ......." + kLF}},
       8,
       "C4"},
      {"Right in -L", kThirty, {"-L", "--number"}, {"3", kRight}, {{1, "      1 ......." + kLF}}, 8, "C4"},
      {"Left back",
       kThirty,
       {"--number"},
       {"3", kRight, kLeft},
       {{1, "      1 ........" + kLF}, {10, "     10 0......." + kLF}},
       8,
       "C3"},
      {"Tab past the line's end: blank text",
       kThirty,
       {"--number"},
       {kTab, kTab},
       {{1, "      1"}, {9, "      9"}},
       8,
       "C21"},
      // End: the line's last character in the text area's next-to-last column.
      {"End counts the text's columns",
       kHundred,
       {"--number"},
       {kEnd},
       {{1, "      1 " + std::string(71, 'a') + kLF}, {2, "      2"}},
       8,
       "C30"},
      {"End without --number", kHundred, {}, {kEnd}, {{1, std::string(79, 'a') + kLF}}, 0, "C22"},
      {"End in -L",
       kHundred,
       {"-L", "--number"},
       {kEnd},
       {{1, "      1 " + std::string(71, 'a') + kLF}},
       8,
       "C30"},
      {"records: a number each",
       "abcdefghij",
       {"-F4", "--number"},
       {},
       {{1, "      1 abcd"}, {2, "      2 efgh"}, {3, "      3 ij"}, {4, ""}},
       8,
       "R1"},
      {"records in -L",
       "abcdefghij",
       {"-L", "-F4", "--number"},
       {},
       {{1, "      1 abcd"}, {2, "      2 efgh"}, {3, "      3 ij"}},
       8,
       "R1"},
      {"an empty file: no numbers", "", {"--number"}, {}, {{1, ""}, {2, ""}}, 8, "R1"},
      {"an empty file in -L", "", {"-L", "--number"}, {}, {{1, ""}}, 8, "R1"},
      // The hex view: each group's character row numbered; ruler and digit rows blank beside it.
      {"hex view",
       "AB\r\nxyz\n",
       {"--number"},
       {kF3},
       {{1, "        " +
                std::string("....+....!....+....!....+....!....+....!....+....!....+....!....+....!..")},
        {2, "      1 AB\r" + kLF},
        {3, "        4400"},
        {4, "        12DA"},
        {6, "      2 xyz" + kLF},
        {7, "        7770"},
        {8, "        89AA"},
        {21, ""}},
       8,
       "R1"},
      {"hex view in -L, shifted",
       "AB\r\nxyz\n",
       {"-L", "--number"},
       {kF3, kRight},
       {{1, "        " +
                std::string("...+....!....+....!....+....!....+....!....+....!....+....!....+....!...")},
        {2, "      1 B\r" + kLF},
        {3, "        400"},
        {4, "        2DA"}},
       8,
       "C2"},
      {"hex view without --number", "AB\r\nxyz\n", {}, {kF3}, {{2, "AB\r" + kLF}, {3, "4400"}}, 0, "R1"},
      {"hex view scrolls by a group",
       "AB\r\nxyz\n",
       {"--number"},
       {kF3, kDown},
       {{2, "      2 xyz" + kLF}, {3, "        7770"}, {6, ""}},
       8,
       "R2"},
  };
  return cases;
}

struct NumberTest : ViewerTest, ::testing::WithParamInterface<NumberCase> {
  void TearDown() override {
    unsetenv("KAVO");
    ViewerTest::TearDown();
  }
};

TEST_P(NumberTest, GutterCells) {
  const NumberCase& c = GetParam();
  writeFile("f", c.content);
  if (c.kavo) setenv("KAVO", c.kavo, 1);
  std::vector<std::string> args = c.options;
  args.push_back("f");
  RunResult r = view(args, c.keys);
  ASSERT_TRUE(r.keysExhausted);
  for (const auto& [row, text] : c.rows)
    EXPECT_EQ(rowTrimmed(row), text) << "row " << row << "\n" << screenDump();
  // The gutter is in the normal attribute on every text row; the current
  // line's highlight begins right of it.
  const ViewerState& s = st();
  EXPECT_EQ(s.gutterCols, c.gutter);
  for (int row = s.topRow; row <= s.bottomRow; ++row)
    EXPECT_TRUE(allAttr(row, s.leftCol, s.gutterCols, uint8_t(s.normalAttr))) << "row " << row;
  int currentRow = s.hexMode ? s.topRow + 1 : s.topRow;
  EXPECT_EQ(cellAttr(currentRow, s.leftCol + s.gutterCols), uint8_t(s.brightAttr));
  EXPECT_NE(rowText(s.topRow - 1).find(c.status), std::string::npos) << rowText(s.topRow - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberTest, ::testing::ValuesIn(numberCases()));

// A framed window: the gutter at the text area's left edge, inside the frame.
TEST_F(ViewerTest, NumberedFramedWindow) {
  writeFile("f", kThirty);
  view({"-W2,5,10,40", "--number", "f"}, {""});
  EXPECT_EQ(cellChar(4, 5), 0xBA);
  EXPECT_EQ(rowText(4, 6, 19), "      1 L1........" + kLF) << screenDump();
  EXPECT_EQ(rowText(5, 6, 19), "      2 L2........" + kLF);
  EXPECT_TRUE(allAttr(4, 6, 8, 7));
  EXPECT_EQ(cellAttr(4, 14), 15);
  EXPECT_EQ(cellChar(4, 45), 0xBA);
}

TEST_F(ViewerTest, NumberedMarkerLine) {
  // A line longer than a chunk ends the load with the bytes marker, the
  // table's last line, which the status line counts as line 2.
  writeFile("f", "a\n" + std::string(70000, 'b'));
  view({"--number", "f"}, {" ", kDown});  // a key for the message, then Down
  EXPECT_EQ(rowTrimmed(1), "      2 <File-Truncated-Bytes>" + kLF) << screenDump();
  EXPECT_NE(rowText(0).find("R2"), std::string::npos);
}

// A search's marks stand over the matched text, right of the gutter.
TEST_F(ViewerTest, NumberedSearchMarks) {
  writeFile("f", "one two\nthree two\n");
  view({"--number", "f"}, {"/two\r"});
  EXPECT_EQ(rowTrimmed(1), "      2 three two" + kLF);
  std::string attrs = rowAttrs(1, 0, 20);
  EXPECT_EQ(attrs, std::string(8, 7) + std::string(6, 15) + std::string(3, 112) + std::string(3, 15));
}

// Marking's columns are the text's: the highlight starts right of the
// gutter, and the field file holds exactly what it holds without --number.
struct MarkKeys {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> keys;  // before F5, then while marking; Enter ends
  bool shifts = false;            // marking shifts the view, by the narrower text area's half
};
void PrintTo(const MarkKeys& c, std::ostream* os) { *os << c.name; }

struct NumberMarkingTest : ViewerTest, ::testing::WithParamInterface<MarkKeys> {
  std::string fieldFile(std::vector<std::string> options, const std::vector<std::string>& keys,
                        std::string* markAttrs) {
    resetViewerState();
    resetVideo();
    mem = MemoryConsole();
    std::remove("kavo$$$$.$$$");
    std::vector<std::string> batches = keys;
    // The marks just before Enter.
    mem.onWait = [&](MemoryConsole& m) {
      if (m.batchIndex + 2 == long(batches.size()))
        *markAttrs = rowAttrs(st().hexMode ? st().topRow + 1 : st().topRow, textLeft(st()), 40);
    };
    options.push_back("f");
    RunResult r = view(options, batches);
    EXPECT_TRUE(r.keysExhausted);
    return readBytes("kavo$$$$.$$$");
  }
};

TEST_P(NumberMarkingTest, FieldFileAsWithout) {
  const MarkKeys& c = GetParam();
  writeFile("f", "alpha,beta,gamma,delta " + std::string(120, 'x') + "\nsecond,line\n");
  std::vector<std::string> numbered = c.options;
  numbered.push_back("--number");
  std::string plainMarks, numberedMarks;
  std::string plain = fieldFile(c.options, c.keys, &plainMarks);
  std::string withNumbers = fieldFile(numbered, c.keys, &numberedMarks);
  ASSERT_FALSE(plain.empty());
  ASSERT_EQ(plainMarks.size(), 40u);
  ASSERT_EQ(numberedMarks.size(), 40u);
  EXPECT_EQ(withNumbers, plain);
  // The same text cells marked, where the view has not shifted.
  if (!c.shifts) {
    EXPECT_EQ(numberedMarks, plainMarks);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NumberMarkingTest,
    ::testing::Values(MarkKeys{"the first column", {}, {kF5, kEnter}},
                      MarkKeys{"five more", {}, {kF5, "5", kRight, kEnter}},
                      MarkKeys{"after Tab", {}, {kTab, kF5, "3", kRight, kEnter}},
                      MarkKeys{"a shift past the window's edge", {}, {kF5, "9", kTab, kEnter}, true},
                      MarkKeys{"End", {}, {kF5, kEnd, kEnter}, true},
                      MarkKeys{"comma-delimited", {"-D"}, {"8", kRight, kF5, kEnter}},
                      MarkKeys{"in -L", {"-L"}, {"2", kRight, kF5, "4", kRight, kEnter}},
                      MarkKeys{"End in -L", {"-L"}, {kF5, kEnd, kEnter}, true},
                      MarkKeys{"in the hex view", {}, {kF3, kF5, "2", kRight, kEnter}},
                      MarkKeys{"in the text view", {"--text"}, {kF5, "6", kRight, kEnter}}));

// The gutter during marking: the field's first cell marked right of it,
// the gutter's cells in the normal attribute.
TEST_F(ViewerTest, NumberedMarkingHighlight) {
  writeFile("f", "alpha beta\n");
  std::string attrs;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 2) attrs = rowAttrs(1, 0, 12);
  };
  view({"--number", "f"}, {kF5, "2", kRight, kEsc});
  EXPECT_EQ(attrs, std::string(8, 7) + std::string(3, 0x7F) + std::string(1, 15));
}

// --text: the gutter's digits beside characters, wide ones in two columns.
struct NumberTextTest : Utf8ViewerTest {
  static std::string shown(int row) { return shownText(row); }
};

TEST_F(NumberTextTest, WideCharactersRightOfTheGutter) {
  const std::string file = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\tx\nplain\n";
  for (const char* mode : {"", "-L"}) {
    SCOPED_TRACE(mode);
    resetViewerState();
    resetVideo();
    mem = MemoryConsole();
    writeFile("f", file);
    std::vector<std::string> args{"--text", "--number", "f"};
    if (*mode) args.insert(args.begin(), mode);
    view(args, {});
    EXPECT_EQ(shown(1), "      1 日本語  x");
    EXPECT_EQ(shown(2), "      2 plain");
    EXPECT_EQ(textCellAt(1, 7), nullptr);  // the gutter is byte cells
    ASSERT_NE(textCellAt(1, 8), nullptr);
    EXPECT_EQ(textCellAt(1, 8)->width, 2);
    EXPECT_EQ(cellAttr(1, 0), 7);
    EXPECT_EQ(textCellAt(1, 8)->attr, 15);
    // Right by one: the first wide character cut, a blank in its place; the gutter stays.
    resetViewerState();
    resetVideo();
    mem = MemoryConsole();
    view(args, {kRight});
    EXPECT_EQ(shown(1), "      1  本語  x");
    EXPECT_EQ(shown(2), "      2 lain");
  }
}

// --ansi: the colours on the text; the gutter plain, as byte cells.
TEST_F(NumberTextTest, ColoursRightOfTheGutter) {
  writeFile("f", "\x1b[31mred\x1b[0m plain\n");
  for (const char* mode : {"", "-L"}) {
    SCOPED_TRACE(mode);
    resetViewerState();
    resetVideo();
    mem = MemoryConsole();
    std::vector<std::string> args{"--ansi", "--number", "f"};
    if (*mode) args.insert(args.begin(), mode);
    view(args, {});
    EXPECT_EQ(shown(1), "      1 red plain");
    for (int c = 0; c < 8; ++c) EXPECT_EQ(textCellAt(1, c), nullptr) << c;
    ASSERT_NE(textCellAt(1, 8), nullptr);
    EXPECT_EQ(textCellAt(1, 8)->fg, kColourIndexed | 1);
    EXPECT_TRUE(allAttr(1, 0, 8, 7));
  }
}

// Ten million lines in -L: seven digits fill the gutter up to 9,999,999;
// with 10,000,000 in the window it is a column wider, and narrower again
// when that line leaves it.
TEST_F(ViewerTest, NumberedGutterWidensPastSevenDigits) {
  constexpr int64_t kLines = 10'000'000;
  {
    std::string text(size_t(kLines) * 2, '\n');
    for (size_t i = 0; i < text.size(); i += 2) text[i] = 'x';
    writeFile("f", text);
  }
  struct Step {
    std::string key;
    std::vector<std::pair<int, std::string>> rows;
    int gutter;
  };
  const std::vector<Step> steps = {
      {"", {{1, "      1 x" + kLF}, {23, "     23 x" + kLF}}, 8},
      {"9999977G", {{1, "9999977 x" + kLF}, {23, "9999999 x" + kLF}}, 8},
      {kDown, {{1, " 9999978 x" + kLF}, {22, " 9999999 x" + kLF}, {23, "10000000 x" + kLF}}, 9},
      {kUp, {{1, "9999977 x" + kLF}, {23, "9999999 x" + kLF}}, 8},
      {kCtrlEnd, {{1, " 9999978 x" + kLF}, {23, "10000000 x" + kLF}}, 9},
  };
  std::vector<std::string> batches;
  for (const Step& step : steps) batches.push_back(step.key);
  std::vector<std::string> failures;
  size_t at = 0;
  mem.onWait = [&](MemoryConsole&) {
    if (at >= steps.size()) return;
    const Step& step = steps[at];
    for (const auto& [row, text] : step.rows)
      if (rowTrimmed(row) != text)
        failures.push_back("step " + std::to_string(at) + " row " + std::to_string(row) + ": " +
                           rowTrimmed(row));
    if (st().gutterCols != step.gutter) failures.push_back("step " + std::to_string(at) + ": gutter");
    for (int row = 1; row <= 23; ++row)
      if (!allAttr(row, 0, step.gutter, 7)) failures.push_back("step " + std::to_string(at) + ": attribute");
    ++at;
  };
  RunResult r = view({"-L", "--number", "f"}, batches);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(at, steps.size());
  EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
  EXPECT_NE(rowText(0).find("R9999978"), std::string::npos) << rowText(0);
}

}  // namespace
