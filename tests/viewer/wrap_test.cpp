// --wrap on the memory console: lines folded at the window's width in the
// glyph display (the line feed's glyph a cell of the row) and in the text
// view (a wide character that does not fit moves to the next row), the
// vertical moves by file lines over folded rows, the horizontal moves idle,
// the status figures, search matches on later rows, marking, the hex view
// as before; in the default mode and in -L, from the command line and KAVO.
#include <cstdlib>

#include "console/codepage.h"
#include "console/text_screen.h"
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

// A line of `length` characters: "L<n>" and dots, `n` counted from 1.
std::string labelled(int n, int length) {
  std::string line = "L" + std::to_string(n);
  line.resize(size_t(length), '.');
  return line;
}

// The rows a folded line fills at `width`: the glyph display shows its line
// feed as one cell more; the text view (ASCII here) its characters alone.
std::vector<std::string> foldRows(const std::string& line, int width, bool glyphs) {
  std::string cells = glyphs ? line + "\n" : line;
  std::vector<std::string> rows;
  for (size_t at = 0; at < cells.size() || rows.empty(); at += size_t(width)) {
    std::string row = cells.substr(at < cells.size() ? at : cells.size(), size_t(width));
    row.resize(size_t(width), ' ');
    rows.push_back(row);
  }
  return rows;
}

// The text area's row i, as text.
std::string areaRow(int i) {
  const ViewerState& s = viewerState();
  return rowText(s.topRow + i, s.leftCol, s.textCols);
}

std::string shown(int row, int from = 0, int count = 80) { return shownText(row, from, count); }

struct WrapTest : Utf8ViewerTest {
  void TearDown() override {
    unsetenv("KAVO");
    Utf8ViewerTest::TearDown();
    setScreenResizeHook(nullptr);
    resetVideo();
  }
  // --wrap, the case's options, -L in the index mode, then the files (the
  // second one only in the index mode, the default mode taking one file).
  static std::vector<std::string> wrapArgs(const std::vector<std::string>& options, bool index,
                                           const std::vector<std::string>& files = {"f"}) {
    std::vector<std::string> args = {"--wrap"};
    args.insert(args.end(), options.begin(), options.end());
    if (index) args.push_back("-L");
    for (size_t i = 0; i < files.size() && (i == 0 || index); ++i) args.push_back(files[i]);
    return args;
  }
  // Every row of the text area as the lines fold from the first one.
  void expectFolded(const std::vector<std::string>& lines, bool glyphs) {
    const ViewerState& s = st();
    std::vector<std::string> rows;
    for (const std::string& line : lines)
      for (const std::string& r : foldRows(line, s.textCols, glyphs)) rows.push_back(r);
    for (int i = 0; i < s.textRows; ++i) {
      std::string want = i < int(rows.size()) ? rows[size_t(i)] : std::string(size_t(s.textCols), ' ');
      ASSERT_EQ(areaRow(i), want) << "row " << i;
    }
  }
};

// Lines of 1, 80, 81 and 10,000 columns, in both displays and in windows of
// other widths: each folds at the window's text width.
struct FoldCase {
  const char* name;
  std::vector<std::string> options;
  bool glyphs;
  int screenRows, screenCols;  // 0: the standard screen
  int textCols;                // the window's text width the folding follows
};
void PrintTo(const FoldCase& c, std::ostream* os) { *os << c.name; }

struct FoldTest : WrapTest, ::testing::WithParamInterface<FoldCase> {};

TEST_P(FoldTest, LinesFoldAtTheTextWidth) {
  const FoldCase& c = GetParam();
  if (c.screenRows > 0) setScreenSize(c.screenRows, c.screenCols);
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "-L" : "default mode");
    std::vector<std::string> lines = {labelled(1, 1), labelled(2, 80), labelled(3, 81), labelled(4, 10000),
                                      labelled(5, 3)};
    lines[0] = "x";
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    writeFile("f", text);
    std::vector<std::string> args = c.options;
    if (index) args.push_back("-L");
    args.push_back("f");
    ASSERT_TRUE(view(args).keysExhausted);
    ASSERT_EQ(st().textCols, c.textCols);
    expectFolded(lines, c.glyphs);
    again();
    if (c.screenRows > 0) setScreenSize(c.screenRows, c.screenCols);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Widths, FoldTest,
    ::testing::Values(FoldCase{"Glyphs", {"--wrap"}, true, 0, 0, 80},
                      FoldCase{"Text", {"--wrap", "--text"}, false, 0, 0, 80},
                      FoldCase{"GlyphsFramed", {"--wrap", "-W2,3,12,50"}, true, 0, 0, 49},
                      FoldCase{"TextFramed", {"--text", "-W2,3,12,50", "--wrap"}, false, 0, 0, 49},
                      FoldCase{"GlyphsFitWide", {"--fit", "--wrap"}, true, 30, 132, 132},
                      FoldCase{"TextFitNarrow", {"--fit", "--wrap", "--text"}, false, 24, 60, 60}),
    [](const auto& info) { return std::string(info.param.name); });

// Without --wrap the same lines are cut at the window's edge, as ever.
TEST_F(WrapTest, WithoutTheOptionLinesAreCut) {
  writeFile("f", "x\n" + labelled(2, 81) + "\n" + labelled(3, 10000) + "\n");
  view({"f"});
  EXPECT_EQ(areaRow(0), "x\n" + std::string(78, ' '));
  EXPECT_EQ(areaRow(1), labelled(2, 80));
  EXPECT_EQ(areaRow(2), labelled(3, 80));
  EXPECT_EQ(rowTrimmed(4), "");
}

// The current line's rows are all bright, the others normal.
TEST_F(WrapTest, TheCurrentLineIsBrightOnEveryRow) {
  writeFile("f", labelled(1, 170) + "\n" + labelled(2, 100) + "\n");
  view({"--wrap", "f"});
  for (int r = 1; r <= 3; ++r) EXPECT_TRUE(allAttr(r, 0, 80, 15)) << r;
  for (int r = 4; r <= 5; ++r) EXPECT_TRUE(allAttr(r, 0, 80, 7)) << r;
  EXPECT_EQ(cellChar(3, 10), '\n');  // 171 cells: the line feed's glyph on the third row
  EXPECT_TRUE(allAttr(6, 0, 80, 7));
  EXPECT_EQ(rowTrimmed(6), "");
}

// Fixed-length records fold their bytes; there is no line-feed glyph.
TEST_F(WrapTest, RecordsFoldTheirBytes) {
  std::string record = labelled(1, 100);
  writeFile("f", record + labelled(2, 100));
  view({"--wrap", "-F100", "f"});
  EXPECT_EQ(areaRow(0), record.substr(0, 80));
  EXPECT_EQ(areaRow(1), record.substr(80) + std::string(60, ' '));
  EXPECT_EQ(areaRow(2), labelled(2, 100).substr(0, 80));
}

// A wide character that does not fit at a row's end begins the next row;
// one that fits exactly stays.
TEST_F(WrapTest, WideCharactersAtTheFold) {
  writeFile("f", std::string(79, 'a') + "\xE6\x97\xA5\xE6\x9C\xAC\n" + std::string(78, 'b') +
                     "\xE6\x97\xA5\xE6\x9C\xAC\n" + "c\n");
  view({"--wrap", "--text", "f"});
  EXPECT_EQ(shown(1), std::string(79, 'a'));
  EXPECT_EQ(cellChar(1, 79), ' ');
  EXPECT_EQ(shown(2), "日本");
  ASSERT_NE(textCellAt(2, 0), nullptr);
  EXPECT_EQ(textCellAt(2, 0)->width, 2);
  EXPECT_EQ(shown(3), std::string(78, 'b') + "日");
  EXPECT_EQ(shown(4), "本");
  EXPECT_EQ(shown(5), "c");
  // Without --wrap the first line's wide character is cut by the edge.
  resetViewerState();
  resetVideo();
  mem = MemoryConsole();
  view({"--text", "f"});
  EXPECT_EQ(shown(1), std::string(79, 'a'));
  EXPECT_EQ(shown(2), std::string(78, 'b') + "日");
}

// Tabs and stand-ins fold by their columns too.
TEST_F(WrapTest, TabsAndStandInsFoldByColumns) {
  writeFile("f", std::string(76, 'a') + "\tb\x01z\n");
  view({"--wrap", "--text", "f"});
  EXPECT_EQ(shown(1), std::string(76, 'a'));  // the tab's four blanks end the row
  EXPECT_EQ(shown(2), "b^Az");
  EXPECT_EQ(cellAttr(2, 1), 112);
}

// A tab after a wide character that moved to the next row stops where the
// rows show it: the column the character left blank at the row's end
// counts, as it does in less.
struct TabAfterTheFoldCase {
  const char* name;
  std::vector<std::string> options;
  std::string line;
  int row;  // the screen row to read
  std::string shown;
};
void PrintTo(const TabAfterTheFoldCase& c, std::ostream* os) { *os << c.name; }

struct TabAfterTheFoldTest : WrapTest, ::testing::WithParamInterface<TabAfterTheFoldCase> {};

TEST_P(TabAfterTheFoldTest, TheStopCountsTheBlankLeft) {
  const TabAfterTheFoldCase& c = GetParam();
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "-L" : "default mode");
    writeFile("f", c.line + "\nnext\n");
    std::vector<std::string> args = {"--wrap", "--text"};
    for (const std::string& o : c.options) args.push_back(o);
    if (index) args.push_back("-L");
    args.push_back("f");
    ASSERT_TRUE(view(args).keysExhausted);
    EXPECT_EQ(shown(c.row), c.shown);
    EXPECT_EQ(shown(c.row + 1), "next");
    again();
  }
}

const std::string kSun = "\xE6\x97\xA5", kBook = "\xE6\x9C\xAC";  // 日 本, two columns each

INSTANTIATE_TEST_SUITE_P(
    Lines, TabAfterTheFoldTest,
    ::testing::Values(
        // 日 moves on from column 79: the tab after 本 is at the row's column 4.
        TabAfterTheFoldCase{"OneBlankLeft", {}, std::string(79, 'b') + kSun + kBook + "\tX", 2, "日本    X"},
        // 日 fits in columns 78 and 79: nothing left blank.
        TabAfterTheFoldCase{"NothingLeft", {}, std::string(78, 'b') + kSun + kBook + "\tX", 2, "本      X"},
        // The blank pushes the tab onto a stop: a whole stop more, not one blank.
        TabAfterTheFoldCase{
            "TheBlankReachesAStop", {}, std::string(79, 'b') + kSun + "cccccc\tX", 2, "日cccccc        X"},
        // Two rows that each begin with a moved character: both blanks count.
        TabAfterTheFoldCase{"TwoBlanksLeft",
                            {},
                            std::string(79, 'b') + kSun + std::string(77, 'c') + kBook + "\t\tX\tY",
                            3,
                            "本" + std::string(14, ' ') + "X" + std::string(7, ' ') + "Y"},
        TabAfterTheFoldCase{
            "OtherStops", {"--tabs=3"}, std::string(79, 'b') + kSun + kBook + "\tX", 2, "日本   X"}),
    [](const auto& info) { return std::string(info.param.name); });

// A match past a moved wide character and a tab on a late row: the row the
// match is on is found as the rows are laid out, blank and stop counted.
TEST_F(WrapTest, AMatchAfterABlankLeftIsOnItsRow) {
  // Row 1 of the line: 日cccccc, the tab to column 16, x to the row's end;
  // 23 rows of x; on row 25, two x and the match.
  const std::string line = std::string(79, 'b') + kSun + "cccccc\t" + std::string(64 + 80 * 23 + 2, 'x') +
                           "NEEDLE" + std::string(100, 'y');
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "-L" : "default mode");
    writeFile("f", "first\n" + line + "\nlast\n");
    std::vector<std::string> args = {"--wrap", "--text"};
    if (index) args.push_back("-L");
    args.push_back("f");
    ASSERT_TRUE(view(args, {"/NEEDLE\r"}).keysExhausted);
    EXPECT_EQ(st().topLine, 1);
    // Row 25 a third of the way down the window: its seventh row.
    EXPECT_EQ(shown(8, 0, 8), "xxNEEDLE");
    for (int i = 2; i < 8; ++i) EXPECT_EQ(cellAttr(8, i), 112) << "cell " << i;
    again();
  }
}

// 60 lines: every third one (the second of each three) 200 characters, 3
// rows; the others 10, one row.
std::string mixedLines() {
  std::string text;
  for (int i = 0; i < 60; ++i) text += labelled(i + 1, i % 3 == 1 ? 200 : 10) + "\n";
  return text;
}

struct MoveCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> keys;  // one batch each
  int topLine;
  int hidden;  // rows of the first line above the window
};
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

struct FoldedMoveTest : WrapTest, ::testing::WithParamInterface<MoveCase> {};

TEST_P(FoldedMoveTest, MovesByFileLines) {
  const MoveCase& c = GetParam();
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "-L" : "default mode");
    writeFile("f", mixedLines());
    std::vector<std::string> args = wrapArgs(c.options, index);
    ASSERT_TRUE(view(args, c.keys).keysExhausted);
    EXPECT_EQ(st().topLine, c.topLine);
    EXPECT_EQ(st().hOffset, 0);
    // The first row shows the first line's row after the hidden ones.
    int length = c.topLine % 3 == 1 ? 200 : 10;
    std::string first = foldRows(labelled(c.topLine + 1, length), 80, true)[size_t(c.hidden)];
    EXPECT_EQ(areaRow(0), first);
    again();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, FoldedMoveTest,
    ::testing::Values(MoveCase{"Down", {}, {kDown}, 1, 0}, MoveCase{"ThreeDown", {}, {"3" + kDown}, 3, 0},
                      MoveCase{"DownDownUp", {}, {kDown, kDown, kUp}, 1, 0},
                      MoveCase{"UpAtTheTop", {}, {kUp}, 0, 0},
                      MoveCase{"TwelveDown", {}, {"12" + kDown}, 12, 0},
                      MoveCase{"CountedDownShortOfTheEnd", {}, {"45" + kDown}, 45, 0},
                      MoveCase{"CountedDownIntoTheEnd", {}, {"47" + kDown}, 46, 1},
                      MoveCase{"DownAloneReachesTheLastLine", {}, std::vector<std::string>(70, kDown), 59, 0},
                      // A page: the lines whose rows fit (13: 21 rows), the last of them first.
                      MoveCase{"PgDn", {}, {kPgDn}, 12, 0}, MoveCase{"PgDnPgUp", {}, {kPgDn, kPgUp}, 0, 0},
                      MoveCase{"TwoPgDn", {}, {"2" + kPgDn}, 24, 0},
                      MoveCase{"FivePgDnAlignsAtTheEnd", {}, {"5" + kPgDn}, 46, 1},
                      // The last page: the last row on the window's last row, the first
                      // line's first row above the window.
                      MoveCase{"CtrlEnd", {}, {kCtrlEnd}, 46, 1}, MoveCase{"LetterB", {}, {"b"}, 46, 1},
                      MoveCase{"CtrlEndUp", {}, {kCtrlEnd, kUp}, 45, 0},
                      MoveCase{"CtrlEndDown", {}, {kCtrlEnd, kDown}, 47, 0},
                      MoveCase{"CtrlEndCountedDownStays", {}, {kCtrlEnd, "2" + kDown}, 46, 1},
                      MoveCase{"CtrlEndPgDnStays", {}, {kCtrlEnd, kPgDn}, 46, 1},
                      MoveCase{"CtrlEndPgUp", {}, {kCtrlEnd, kPgUp}, 34, 0},
                      MoveCase{"CtrlEndCtrlHome", {}, {kCtrlEnd, kCtrlHome}, 0, 0},
                      MoveCase{"TwoUpFromTheEnd", {}, {kCtrlEnd, "2" + kUp}, 44, 0},
                      MoveCase{"GoToLine", {}, {"30G"}, 29, 0}, MoveCase{"GAlone", {}, {"G"}, 46, 1},
                      // The horizontal moves do nothing while lines fold.
                      MoveCase{"RightLeftTabEndHome",
                               {},
                               {"3" + kDown, kRight, "5R", kTab, kEnd, kLeft, kShiftTab, kHome},
                               3,
                               0},
                      // less's keys: d and u by the lines whose rows fit in half the window (11 rows).
                      MoveCase{"LessD", {"--keys=less"}, {"d"}, 7, 0},
                      MoveCase{"LessDD", {"--keys=less"}, {"d", "d"}, 13, 0},
                      MoveCase{"LessDU", {"--keys=less"}, {"d", "u"}, 0, 0},
                      MoveCase{"LessTwoD", {"--keys=less"}, {"2d"}, 13, 0},
                      MoveCase{"LessSpaceB", {"--keys=less"}, {" ", "b"}, 0, 0},
                      MoveCase{"LessG", {"--keys=less"}, {"G"}, 46, 1},
                      MoveCase{"LessRightIdle", {"--keys=less"}, {"j", kRight, kEnd}, 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A line taller than the window (2,000 characters, 26 rows) between short
// ones: a page goes through its rows a window at a time, one row kept, and
// back; half a window (less's d and u) by half the rows; Down and Up by
// lines.
std::string tallLines() {
  std::string text = "a\n" + labelled(2, 2000) + "\n";
  for (int i = 3; i <= 102; ++i) text += labelled(i, 10) + "\n";
  return text;
}

struct TallMoveTest : WrapTest, ::testing::WithParamInterface<MoveCase> {};

TEST_P(TallMoveTest, PagesGoThroughTheTallLine) {
  const MoveCase& c = GetParam();
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "-L" : "default mode");
    writeFile("f", tallLines());
    std::vector<std::string> args = wrapArgs(c.options, index);
    ASSERT_TRUE(view(args, c.keys).keysExhausted);
    EXPECT_EQ(st().topLine, c.topLine);
    std::string line = c.topLine == 0 ? "a" : labelled(c.topLine + 1, c.topLine == 1 ? 2000 : 10);
    EXPECT_EQ(areaRow(0), foldRows(line, 80, true)[size_t(c.hidden)]);
    again();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, TallMoveTest,
    ::testing::Values(MoveCase{"PgDnToTheTallLine", {}, {kPgDn}, 1, 0},
                      MoveCase{"PgDnIntoIt", {}, {kPgDn, kPgDn}, 1, 22},
                      MoveCase{"PgDnPastIt", {}, {"3" + kPgDn}, 20, 0},
                      MoveCase{"PgUpInsideIt", {}, {"2" + kPgDn, kPgUp}, 1, 0},
                      MoveCase{"PgUpOverTheShortLines", {}, {"3" + kPgDn, kPgUp}, 2, 0},
                      MoveCase{"PgUpToItsLastRows", {}, {"3" + kPgDn, "2" + kPgUp}, 1, 4},
                      MoveCase{"PgUpBackToTheTop", {}, {"3" + kPgDn, "4" + kPgUp}, 0, 0},
                      MoveCase{"DownFromInsideIt", {}, {"2" + kPgDn, kDown}, 2, 0},
                      MoveCase{"UpFromInsideIt", {}, {"2" + kPgDn, kUp}, 0, 0},
                      MoveCase{"LessDInsideIt", {"--keys=less"}, {"j", "d"}, 1, 11},
                      MoveCase{"LessDPastIt", {"--keys=less"}, {"j", "2d"}, 2, 0},
                      MoveCase{"LessUToItsLastRows", {"--keys=less"}, {"2j", "u"}, 1, 15},
                      MoveCase{"LessUInsideIt", {"--keys=less"}, {"2j", "u", "u"}, 1, 4},
                      MoveCase{"LessUBackToTheTop", {"--keys=less"}, {"2j", "4u"}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A line taller than the window (4,000 characters: 51 rows, 50 in the text
// view) before a short last one: the rows of it left above the window
// (^End, a page into it) stay across F3 there and back, and across the
// files of -L, each file keeping its own; a move in the hex view drops them.
struct KeptRowsCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> keys;  // one batch each
  int topLine;
  int hidden;
};
void PrintTo(const KeptRowsCase& c, std::ostream* os) { *os << c.name; }

struct KeptRowsTest : WrapTest, ::testing::WithParamInterface<KeptRowsCase> {};

TEST_P(KeptRowsTest, TheRowsAboveTheWindowStay) {
  const KeptRowsCase& c = GetParam();
  const std::string tall = labelled(2, 4000);
  bool glyphs = true;
  for (const std::string& o : c.options) glyphs = glyphs && o != "--text";
  // The file keys are -L's, with two files.
  bool fileKeys = false;
  for (const std::string& k : c.keys) fileKeys = fileKeys || k == "]" || k == "[" || k[0] == ':';
  for (bool index : {false, true}) {
    if (fileKeys && !index) continue;
    SCOPED_TRACE(index ? "-L" : "default mode");
    writeFile("f", "a\n" + tall + "\nz\n");
    writeFile("g", "a\n" + tall + "\nz\n");
    std::vector<std::string> args = wrapArgs(c.options, index, {"f", "g"});
    ASSERT_TRUE(view(args, c.keys).keysExhausted);
    EXPECT_EQ(st().topLine, c.topLine);
    std::string line = c.topLine == 0 ? "a" : c.topLine == 1 ? tall : "z";
    EXPECT_EQ(areaRow(0), foldRows(line, 80, glyphs)[size_t(c.hidden)]);
    again();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeptRowsTest,
    ::testing::Values(KeptRowsCase{"CtrlEnd", {}, {kCtrlEnd}, 1, 30},
                      KeptRowsCase{"CtrlEndHexAndBack", {}, {kCtrlEnd, kF3, kF3}, 1, 30},
                      KeptRowsCase{"CtrlEndHexTwiceAndBack", {}, {kCtrlEnd, kF3, kF3, kF3, kF3}, 1, 30},
                      KeptRowsCase{"TextCtrlEndHexAndBack", {"--text"}, {kCtrlEnd, kF3, kF3}, 1, 29},
                      KeptRowsCase{"APageInHexAndBack", {}, {kDown, kPgDn, kF3, kF3}, 1, 21},
                      KeptRowsCase{"HexRightAndBack", {}, {kCtrlEnd, kF3, "5" + kRight, kF3}, 1, 30},
                      KeptRowsCase{"HexDownAndBack", {}, {kCtrlEnd, kF3, kDown, kF3}, 2, 0},
                      KeptRowsCase{"HexDownUpAndBack", {}, {kCtrlEnd, kF3, kDown, kUp, kF3}, 1, 0},
                      KeptRowsCase{"NextFileAndBack", {}, {kCtrlEnd, "]", "["}, 1, 30},
                      KeptRowsCase{"LessNextFileAndBack", {"--keys=less"}, {kCtrlEnd, ":n", ":p"}, 1, 30},
                      KeptRowsCase{"EachFileItsOwn", {}, {kCtrlEnd, "]", kDown, kPgDn, "[", "]"}, 1, 21},
                      KeptRowsCase{
                          "EachFileItsOwnBack", {}, {kCtrlEnd, "]", kDown, kPgDn, "[", "]", "["}, 1, 30},
                      KeptRowsCase{"TheNextFileFromItsStart", {}, {kCtrlEnd, "]"}, 0, 0},
                      KeptRowsCase{"FilesInHex", {}, {kCtrlEnd, kF3, "]", "[", kF3}, 1, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// The screen is exactly as it was after each horizontal key.
TEST_F(WrapTest, HorizontalKeysLeaveTheScreen) {
  writeFile("f", mixedLines());
  ScreenImage before{};
  int waits = 0;
  std::vector<bool> same;
  mem.onWait = [&](MemoryConsole&) {
    ScreenImage now;
    readScreen(now);
    if (waits++ > 0) same.push_back(std::memcmp(now.bytes, before.bytes, sizeof now.bytes) == 0);
    before = now;
  };
  view({"--wrap", "f"}, {kRight, kTab, kEnd, "5R", kLeft, kShiftTab, kHome, "x"});
  ASSERT_GE(same.size(), 7u);
  for (size_t i = 0; i < same.size(); ++i) EXPECT_TRUE(same[i]) << "key " << i;
}

// The status figures: the file line and column 1, whatever hOffset the hex
// view left.
TEST_F(WrapTest, StatusFigures) {
  writeFile("f", mixedLines());
  view({"--wrap", "f"}, {"3" + kDown, kRight, kF3, "7" + kRight, kF3, "x"});
  EXPECT_EQ(st().hOffset, 7);
  EXPECT_EQ(rowText(0, 64, 16), "R4      , C1    ");
  EXPECT_EQ(areaRow(0), foldRows(labelled(4, 10), 80, true)[0]);
}

// The hex view is not folded and its keys are as ever.
TEST_F(WrapTest, TheHexViewIsAsBefore) {
  writeFile("f", labelled(1, 200) + "\n" + labelled(2, 10) + "\n");
  view({"--wrap", "f"}, {kF3, "5" + kRight});
  ScreenImage withWrap;
  readScreen(withWrap);
  again();
  view({"f"}, {kF3, "5" + kRight});
  ScreenImage without;
  readScreen(without);
  EXPECT_EQ(std::memcmp(withWrap.bytes, without.bytes, sizeof without.bytes), 0);
  EXPECT_EQ(st().hOffset, 5);
}

TEST_F(WrapTest, FromTheEnvironment) {
  writeFile("f", labelled(1, 100) + "\n" + labelled(2, 5) + "\n");
  setenv("KAVO", "--wrap", 1);
  view({"f"});
  EXPECT_EQ(areaRow(1), labelled(1, 100).substr(80) + "\n" + std::string(59, ' '));
  EXPECT_EQ(areaRow(2), labelled(2, 5) + "\n" + std::string(74, ' '));
  again();
  setenv("KAVO", "-L --wrap --text", 1);
  view({"f"});
  EXPECT_EQ(areaRow(1), labelled(1, 100).substr(80) + std::string(60, ' '));
}

// A match on a later row of a folded line: the line is brought into view,
// rows above the window left out when the match's row is past its height,
// and the match marked on its own rows.
struct FoldedSearchCase {
  const char* name;
  std::vector<std::string> options;
  int before;    // characters before the match in the long line
  int topLine;   // the window's first line after the search
  int matchRow;  // the text area's row the match begins on
  int matchCol;  // and its column
};
void PrintTo(const FoldedSearchCase& c, std::ostream* os) { *os << c.name; }

struct FoldedSearchTest : WrapTest, ::testing::WithParamInterface<FoldedSearchCase> {};

TEST_P(FoldedSearchTest, TheMatchIsShownOnItsRow) {
  const FoldedSearchCase& c = GetParam();
  for (bool index : {false, true}) {
    SCOPED_TRACE(index ? "-L" : "default mode");
    writeFile("f", "first\nsecond\n" + std::string(size_t(c.before), 'x') + "NEEDLE" + std::string(300, 'y') +
                       "\nlast\n");
    std::vector<std::string> args = wrapArgs(c.options, index);
    ASSERT_TRUE(view(args, {"/NEEDLE\r"}).keysExhausted);
    EXPECT_EQ(st().topLine, c.topLine);
    const int row = st().topRow + c.matchRow;
    // Six reversed cells from the match's start, running on to the next row.
    for (int i = 0; i < 6; ++i) {
      int r = row + (c.matchCol + i) / 80, col = (c.matchCol + i) % 80;
      EXPECT_EQ(cellAttr(r, col), 112) << "cell " << i;
      EXPECT_EQ(cellChar(r, col), uint8_t("NEEDLE"[i])) << "cell " << i;
    }
    // The current line's other cells stay bright.
    EXPECT_EQ(cellAttr(row, (c.matchCol + 79) % 80), 15);
    again();
  }
}

INSTANTIATE_TEST_SUITE_P(Matches, FoldedSearchTest,
                         ::testing::Values(
                             // Row 6 of the line: in the window from its first row.
                             FoldedSearchCase{"AnEarlyRow", {}, 500, 2, 6, 20},
                             // Row 24, across the fold: the row a third of the way down (7).
                             FoldedSearchCase{"ALateRowAcrossTheFold", {}, 1998, 2, 7, 78},
                             FoldedSearchCase{"ALateRowInText", {"--text"}, 1998, 2, 7, 78},
                             FoldedSearchCase{"ALateRowRegex", {"--regex"}, 4000, 2, 7, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// With --number: the line's number beside its first row, a blank gutter
// beside its continuation rows, and the text folded at the window's width
// less the gutter's 8 columns; in both displays and both modes.
TEST_F(WrapTest, LineNumbersBesideTheFirstRows) {
  for (bool textView : {false, true})
    for (bool index : {false, true}) {
      SCOPED_TRACE(std::string(textView ? "--text" : "glyphs") + (index ? " -L" : ""));
      writeFile("f", labelled(1, 150) + "\n" + labelled(2, 72) + "\n" + labelled(3, 5) + "\n");
      std::vector<std::string> args = {"--number", "--wrap"};
      if (textView) args.push_back("--text");
      if (index) args.push_back("-L");
      args.push_back("f");
      view(args, {kDown, kUp});
      const std::string lf = textView ? "" : "\n";
      // 150 characters (and a line feed) in rows of 72.
      EXPECT_EQ(rowText(1), "      1 " + labelled(1, 150).substr(0, 72));
      EXPECT_EQ(rowText(2), "        " + labelled(1, 150).substr(72, 72));
      std::string third = labelled(1, 150).substr(144) + lf;
      EXPECT_EQ(rowText(3), "        " + third + std::string(72 - third.size(), ' '));
      // 72 characters fill a row; the glyph view's line feed takes one more.
      EXPECT_EQ(rowText(4), "      2 " + labelled(2, 72));
      int next = 5;
      if (!textView) {
        EXPECT_EQ(rowText(next++), "        \n" + std::string(71, ' '));
      }
      EXPECT_EQ(rowTrimmed(next), "      3 " + labelled(3, 5) + lf);
      // The gutter in the normal attribute, the current line's rows bright.
      EXPECT_TRUE(allAttr(2, 0, 8, 7));
      EXPECT_TRUE(allAttr(2, 8, 72, 15));
      again();
    }
}

// Colour sequences hold on across the fold: the text view's row is laid
// out from where the line's reading had got to.
TEST_F(WrapTest, ColoursHoldAcrossTheFold) {
  writeFile("f", "\x1b[31m" + std::string(100, 'r') + "\x1b[0m" + std::string(70, 'p') + "\n");
  view({"--wrap", "--ansi", "f"});
  ASSERT_NE(textCellAt(2, 0), nullptr);
  EXPECT_EQ(textCellAt(2, 0)->fg, kColourIndexed | 1);
  EXPECT_EQ(textCellAt(2, 19)->fg, kColourIndexed | 1);
  EXPECT_EQ(shown(2), std::string(20, 'r') + std::string(60, 'p'));
  EXPECT_EQ(shown(3), std::string(10, 'p'));
  EXPECT_EQ(textCellAt(3, 0), nullptr);  // plain text: a byte cell
}

// F1's help, and a resize of the terminal (--fit), give back the folded
// window: the same, or folded anew at the new width.
TEST_F(WrapTest, HelpAndResizeKeepTheFolding) {
  writeFile("f", labelled(1, 150) + "\n" + labelled(2, 5) + "\n");
  ScreenImage beforeHelp{};
  int waits = 0;
  mem.onWait = [&](MemoryConsole& m) {
    ++waits;
    if (waits == 1) readScreen(beforeHelp);
    if (waits == 3) {
      ScreenImage now;
      readScreen(now);
      EXPECT_EQ(std::memcmp(now.bytes, beforeHelp.bytes, sizeof now.bytes), 0) << "after help";
      m.resizeScreen(25, 60);
    }
  };
  view({"--fit", "--wrap", "--text", "f"}, {kF1, " ", "x"});
  EXPECT_EQ(st().textCols, 60);
  EXPECT_EQ(shown(1, 0, 60), labelled(1, 150).substr(0, 60));
  EXPECT_EQ(shown(2, 0, 60), labelled(1, 150).substr(60, 60));
  EXPECT_EQ(shown(3, 0, 60), labelled(1, 150).substr(120));
  EXPECT_EQ(shown(4, 0, 60), labelled(2, 5));
}

// A resize with a tall line's later rows at the top (^End): the top row
// still begins with the text it showed, folded at the new width, in the
// glyph display, the text view and with --number's gutter.
TEST_F(WrapTest, ResizeKeepsTheTextOfATallLinesTopRow) {
  std::string tall;  // each row's text its own: 00000;00001;...
  for (int i = 0; i < 500; ++i) {
    char item[8];
    std::snprintf(item, sizeof item, "%05d;", i);
    tall += item;
  }
  // The text's width, and the cells the line takes (the glyph display's
  // line feed one more).
  struct Case {
    const char* option;
    int width, cells;
  } cases[] = {{"--wrap", 80, 3001}, {"--text", 80, 3000}, {"--number", 72, 3001}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    resetViewerState();
    resetVideo();
    mem = MemoryConsole{};
    setConsoleBackend(&mem);
    writeFile("f", tall + "\n" + labelled(2, 5) + "\n");
    const int gutter = 80 - c.width;
    std::string topBefore;
    mem.onWait = [&](MemoryConsole& m) {
      if (m.waits == 2) {
        topBefore = shown(1, gutter, 12);
        m.resizeScreen(25, 100);
      }
    };
    view({"--fit", "--wrap", c.option, "f"}, {kCtrlEnd, "x"});
    // ^End: line 1's last 22 rows above line 2's one.
    const size_t topByte = size_t((c.cells + c.width - 1) / c.width - 22) * size_t(c.width);
    ASSERT_EQ(topBefore, tall.substr(topByte, 12));
    const size_t newWidth = size_t(c.width + 20);
    EXPECT_EQ(shown(1, gutter, 12), tall.substr(topByte / newWidth * newWidth, 12));
  }
}

// F in -L: the end of the growing file, its last row on the window's last
// row.
TEST_F(WrapTest, FollowShowsTheLastRow) {
  writeFile("f", labelled(1, 10) + "\n");
  int step = 0;
  std::string lastRowSeen, firstRowSeen;
  mem.onInputWait = [&](MemoryConsole&) {
    if (step == 1) {
      lastRowSeen = rowTrimmed(23);
      firstRowSeen = rowTrimmed(1);
      return false;
    }
    ++step;
    std::ofstream out("f", std::ios::binary | std::ios::app);
    for (int i = 2; i <= 12; ++i) out << labelled(i, 150) << "\n";  // two rows each
    return true;
  };
  view({"-L", "--wrap", "f"}, {"F", "q"});
  // 22 rows of the eleven long lines, and line 1 above them.
  EXPECT_EQ(lastRowSeen, labelled(12, 150).substr(80) + "\n");
  EXPECT_EQ(firstRowSeen, labelled(1, 10) + "\n");
}

// Marking works on the unfolded line from its first column; the folded
// window comes back after.
TEST_F(WrapTest, MarkingOnTheUnfoldedLine) {
  writeFile("f", labelled(1, 200) + "\n" + labelled(2, 10) + "\n");
  ScreenImage beforeMark{}, duringMark{};
  int waits = 0;
  mem.onWait = [&](MemoryConsole&) {
    ++waits;
    if (waits == 1) readScreen(beforeMark);
    if (waits == 2) readScreen(duringMark);
  };
  view({"--wrap", "f"}, {kF5, kEnd + "\r", "x"});
  EXPECT_EQ(readBytes("kavo$$$$.$$$"), "1\r\n201\r\n");
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(std::memcmp(after.bytes, beforeMark.bytes, sizeof after.bytes), 0);
  // While marking, the line is one row: the next line stands on the second.
  EXPECT_EQ(imageRowText(duringMark, 2), labelled(2, 10) + "\n" + std::string(69, ' '));
}

}  // namespace
