/*
 * Drives the file selector's window through key batches on an in-memory console and checks what it
 * leaves behind. A test creates files, which decide the entry list, queues its keys and calls
 * pass(), which runs until the batches are used up or Enter or Esc ends it. The checks then read
 * the video buffer, the cursor and selectorState(), so files, keys and state settings must be in
 * place before pass(). Where a screen between two batches matters, an onWait hook copies it,
 * picked by the running count in waits. Tables of cases cover paging, search and Enter; another
 * calls classifySelection() directly, without a window.
 */
#include "selector_fixture.h"

namespace {

// Text attributes, background in the high four bits: 48 is 0x30, the two halves of 0x03 swapped,
// and 11 is 3 with the intensity bit 8 added.
constexpr uint8_t kNormal = 3, kReverse = 48, kHighlight = 11;
// What the six marker cells show while there is no " PgUp " or " PgDn " in them: plain frame line.
const std::string kHLine6(6, '\xC4');

// Fixture directories with `files` files named f00.txt, f01.txt, ...: the
// list then holds 3 + files entries.
struct WindowTest : SelectorTest {
  // Two digits keep the names in number order up to 99 files, so that f00.txt is entry 3 and entry
  // n is file n - 3.
  void makeFiles(int files) {
    for (int i = 0; i < files; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%02d.txt", i);
      file(name);
    }
  }
  // The key loop after `keys` (one batch each).
  void runKeys(std::initializer_list<std::string> keys) {
    for (const std::string& k : keys) mem.keys(k);
    // False because no batch here holds Enter or Esc; the tests that press those expect true.
    EXPECT_FALSE(pass("*.*"));
  }
  static int cursorIndex() { return selectorState().cursorIndex; }
  static int firstShown() { return selectorState().firstShown; }
  // The entry text shown in the grid cell of page offset k (default window).
  static std::string cell(int k) { return rowText(kGridRow + k % 8, kGridCol + 16 * (k / 8), 16); }
};

TEST_F(WindowTest, FrameTitleHeaderAndGrid) {
  makeFiles(7);
  selectorState().title[0] = 0;
  // Nine characters leave 64 - 9 = 55 cells of line between the corners: 27 on the left, and the
  // odd one goes to the right, 28.
  copyText(selectorState().title, kTitleStore, "My files ");
  runKeys({});
  // Frame from (12,12) to (24,77) in reverse, the title centred.
  EXPECT_EQ(rowText(12, 12, 66),
            "\xDA" + std::string(27, '\xC4') + "My files " + std::string(28, '\xC4') + "\xBF");
  EXPECT_TRUE(allAttr(12, 12, 66, kReverse));
  // The help hint takes the place of the lower left corner: 7 + 58 + 1 = 66 cells.
  EXPECT_EQ(rowText(24, 12, 66), "F1=HELP" + std::string(58, '\xC4') + "\xD9");
  EXPECT_TRUE(allAttr(24, 12, 66, kReverse));
  EXPECT_EQ(cellChar(18, 12), 0xB3);
  EXPECT_EQ(cellChar(18, 77), 0xB3);
  EXPECT_EQ(rowText(13, 13, 64), "Directory of:  " + std::string(49, ' '));
  EXPECT_TRUE(allAttr(13, 13, 64, kNormal));
  std::string path = cpath() + "\\*.*";
  EXPECT_EQ(rowText(14, 13, int(path.size())), path);
  EXPECT_TRUE(allAttr(14, 13, int(path.size()), kHighlight));
  EXPECT_EQ(rowText(15, 13, 64), std::string(64, '\xC4'));
  // Column by column: 8 rows, then the next column.
  EXPECT_EQ(cell(0), " <KEY-IT-IN>    ");
  EXPECT_EQ(cell(1), " <-C->          ");
  EXPECT_EQ(cell(2), " ..             ");
  // Index 7 is the bottom of the first column; less the three fixed entries it is file 4.
  EXPECT_EQ(cell(7), " f04.txt        ");
  EXPECT_EQ(cell(8), " f05.txt        ");
  EXPECT_EQ(cell(9), " f06.txt        ");
  // Entries 0 to 9 are used, so the cell after them must be blank for its full width.
  EXPECT_EQ(cell(10), std::string(16, ' '));
  // The selection cursor covers the entry's own characters only.
  EXPECT_TRUE(allAttr(kGridRow, kGridCol, 12, kReverse));
  EXPECT_TRUE(allAttr(kGridRow, kGridCol + 12, 4, kNormal));
}

TEST_F(WindowTest, CursorStartsAtTheHeaderThenFollowsTheEntry) {
  makeFiles(7);
  std::pair<int, int> before;
  mem.keys(rawkey::kDown);
  mem.onWait = [&](MemoryConsole& m) {
    // The first wait comes before Down is taken, so this is where the cursor stands when the
    // window has just been drawn.
    if (m.waits == 1) before = cursor();
  };
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(before, std::make_pair(13, 13));
  EXPECT_EQ(cursor(), std::make_pair(kGridRow + 1, kGridCol));
  EXPECT_TRUE(allAttr(kGridRow, kGridCol, 12, kNormal));
  EXPECT_TRUE(allAttr(kGridRow + 1, kGridCol, 6, kReverse));
  EXPECT_TRUE(allAttr(kGridRow + 1, kGridCol + 6, 10, kNormal));
}

TEST_F(WindowTest, TenEntriesFitOnePage) {
  makeFiles(7);
  // End goes to the first entry of the last full page. With 10 entries, 10 - 32 is below zero, so
  // the page stays at 0 and the cursor returns there from entry 2.
  runKeys({rawkey::kDown + rawkey::kDown, rawkey::kEnd});
  EXPECT_EQ(rowText(12, 71, 6), kHLine6);
  EXPECT_EQ(rowText(24, 71, 6), kHLine6);
  EXPECT_EQ(firstShown(), 0);
  EXPECT_EQ(cursorIndex(), 0);
  EXPECT_EQ(cursor(), std::make_pair(kGridRow, kGridCol));
}

// One run of keys on 33 entries. Both indexes count from the start of the list, not of the page.
// In the table pgUp goes with a firstShown above 0, and pgDn with one that leaves entries beyond
// the 32 shown.
struct PageCase {
  // Becomes part of the test's name, so it must be unique in its table and made of letters, digits
  // or underscores.
  const char* name;
  std::vector<std::string> keys;
  int firstShown;
  int cursorIndex;
  bool pgUp;
  bool pgDn;
};

// Found by GoogleTest through the argument's type; a failure then shows the case's name instead of
// the struct's raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds GetParam() to a fixture that is already a test class; TestWithParam
// would bring in a second Test base.
struct PageTest : WindowTest, ::testing::WithParamInterface<PageCase> {};

// 33 entries in the default window: pages of 32.
TEST_P(PageTest, KeysMoveTheCursorAndThePage) {
  const PageCase& c = GetParam();
  makeFiles(30);
  for (const std::string& k : c.keys) mem.keys(k);
  EXPECT_FALSE(pass("*.*"));
  // PgDn moves by a whole page, from 0 to 32, while End fills the page: 33 - 32 = 1. Right from
  // entry 24 has an entry 8 further on, so the page moves one column to 8 and the cursor takes its
  // first entry; from 25 the target 33 does not exist and nothing moves.
  EXPECT_EQ(firstShown(), c.firstShown);
  EXPECT_EQ(cursorIndex(), c.cursorIndex);
  EXPECT_EQ(rowText(12, 71, 6), c.pgUp ? " PgUp " : kHLine6);
  EXPECT_EQ(rowText(24, 71, 6), c.pgDn ? " PgDn " : kHLine6);
  // The grid shows the page from firstShown, the cursor in reverse.
  const EntryList& l = selectorState().list;
  // Padding and then cutting to 16 gives the expected cell for a short name and for one too long
  // for its column.
  EXPECT_EQ(rowText(kGridRow, kGridCol, 16),
            (l.entries[c.firstShown].shown + std::string(16, ' ')).substr(0, 16));
  // Offset of the cursor in the page. For RightWithNothingEightOn it is 25 - 0, which gives row 25
  // % 8 = 1 and column 25 / 8 = 3, 48 cells from the left.
  int k = c.cursorIndex - c.firstShown;
  int row = kGridRow + k % 8, col = kGridCol + 16 * (k / 8);
  // Before the first key the blinking cursor stands on the header row.
  EXPECT_EQ(cursor(), c.keys.empty() ? std::make_pair(13, 13) : std::make_pair(row, col));
  EXPECT_TRUE(allAttr(row, col, int(std::strlen(l.entries[c.cursorIndex].shown)), kReverse));
}

const std::string kDown = rawkey::kDown, kUp = rawkey::kUp, kLeft = rawkey::kLeft, kRight = rawkey::kRight;
// Repeats a key inside one batch; several arguments in a keys list stay separate batches.
std::string times(const std::string& k, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += k;
  return s;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    ThirtyThree, PageTest,
    ::testing::Values(
        PageCase{"FirstPage", {}, 0, 0, false, true},
        PageCase{"PgDnShowsTheLastEntryAlone", {rawkey::kPgDn}, 32, 32, true, false},
        PageCase{"PgDnAgainPutsTheCursorBack", {rawkey::kPgDn, rawkey::kPgDn}, 32, 32, true, false},
        PageCase{"CtrlPgDnAndCtrlPgUp", {rawkey::kCtrlPgDn, rawkey::kCtrlPgUp}, 0, 0, false, true},
        PageCase{"PgUpFromTheFirstPage", {kDown, rawkey::kPgUp}, 0, 0, false, true},
        PageCase{"EndShowsTheLastPage", {rawkey::kEnd}, 1, 1, true, false},
        PageCase{"CtrlEndThenCtrlHome", {rawkey::kCtrlEnd, rawkey::kCtrlHome}, 0, 0, false, true},
        PageCase{"HomeFromTheSecondPage", {rawkey::kPgDn, rawkey::kHome}, 0, 0, false, true},
        PageCase{"DownPastThePage", {times(kDown, 31), kDown}, 1, 32, true, false},
        PageCase{"DownAtTheLastEntry", {rawkey::kPgDn, kDown}, 32, 32, true, false},
        PageCase{"UpAtTheTopOfAPage", {times(kDown, 32), times(kUp, 31), kUp}, 0, 0, false, true},
        PageCase{"UpAtTheFirstEntry", {kUp}, 0, 0, false, true},
        PageCase{"UpWithinThePage", {times(kDown, 5), kUp}, 0, 4, false, true},
        PageCase{"RightByAColumn", {kRight, kRight}, 0, 16, false, true},
        PageCase{"RightFromTheLastColumn", {times(kRight, 3), kRight}, 8, 8, true, false},
        PageCase{"RightWithNothingEightOn", {kDown, times(kRight, 3), kRight}, 0, 25, false, true},
        PageCase{"CtrlRightAndCtrlLeft", {rawkey::kCtrlRight, rawkey::kCtrlLeft}, 0, 0, false, true},
        PageCase{"LeftFromTheFirstColumn", {times(kDown, 3), kLeft}, 0, 0, false, true},
        PageCase{"LeftWithinThePage", {times(kDown, 3), kRight, kRight, kLeft}, 0, 11, false, true},
        PageCase{"LeftFromTheFirstColumnOfALaterPage", {times(kRight, 3), kRight, times(kDown, 2), kLeft}, 0, 0, false, true}
    ),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(WindowTest, DownPastThePageKeepsTheCursorOnTheNewEntryInTheLastCell) {
  makeFiles(30);
  runKeys({times(kDown, 32)});
  // Entry 1, " <-C->", has moved into the first cell; its 6 characters leave 10 blanks.
  EXPECT_EQ(cell(0), std::string(selectorState().list.entries[1].shown) + std::string(16 - 6, ' '));
  // The page now starts at entry 1, so entry 32 has offset 31: row 31 % 8 = 7, column 31 / 8 = 3,
  // and 3 * 16 = 48.
  EXPECT_EQ(cursor(), std::make_pair(kGridRow + 7, kGridCol + 48));
  EXPECT_TRUE(allAttr(kGridRow, kGridCol, 6, kNormal));  // entry 1 is not under the cursor
}

TEST_F(WindowTest, OneColumnWindowScrollsByOneLineAndLeavesTheMarkers) {
  makeFiles(30);
  SelectorState& s = selectorState();
  s.cols = 1;
  // Rows 16-23 hold 8 names; Down 8 times scrolls the grid by one line.
  runKeys({times(kDown, 8)});
  EXPECT_EQ(s.firstShown, 1);
  EXPECT_EQ(s.cursorIndex, 8);
  EXPECT_EQ(rowText(kGridRow, kGridCol, 16), " <-C->          ");
  // The bottom row holds entry 1 + 7 = 8, which is file 8 - 3 = 5.
  EXPECT_EQ(rowText(kGridRow + 7, kGridCol, 16), " f05.txt        ");
  EXPECT_TRUE(allAttr(kGridRow + 7, kGridCol, 8, kReverse));
  EXPECT_TRUE(allAttr(kGridRow + 6, kGridCol, 8, kNormal));
  // The markers are those of the first page: no " PgUp " yet.
  EXPECT_EQ(rowText(12, 23, 6), kHLine6);
  EXPECT_EQ(rowText(24, 23, 6), " PgDn ");
  // Right acts as Down, Left as Up; Up at the top scrolls back.
  resetSelectorState(s);
  resetVideo();
  // Set after the reset and before the keys run, so that the second half is sure to use one column
  // too.
  s.cols = 1;
  // A new console starts with no batches, no hook and a fresh wait count.
  mem = MemoryConsole();
  // Eight times Right reaches entry 8 with the page at 1, seven times Left goes back to entry 1 at
  // the top, and the last Left has to scroll the page to 0.
  runKeys({times(kRight, 8), times(kLeft, 7), kLeft});
  EXPECT_EQ(s.firstShown, 0);
  EXPECT_EQ(s.cursorIndex, 0);
  EXPECT_EQ(rowText(kGridRow, kGridCol, 16), " <KEY-IT-IN>    ");
  EXPECT_EQ(rowText(kGridRow + 1, kGridCol, 16), " <-C->          ");
  EXPECT_TRUE(allAttr(kGridRow + 1, kGridCol, 6, kNormal));
  EXPECT_EQ(rowText(12, 23, 6), kHLine6);
}

TEST_F(WindowTest, TitleIsCutToFitAndComesBackAfterPgUp) {
  makeFiles(30);
  SelectorState& s = selectorState();
  // 64 characters fill the row between the corners exactly, so nothing is cut.
  std::string exact(64, 'T');
  copyText(s.title, kTitleStore, exact.c_str());
  runKeys({});
  EXPECT_EQ(rowText(12, 13, 64), exact);
  // A longer one is cut to width - 1 in its store and reaches the marker
  // columns; they show it again on the first page after " PgUp ".
  resetSelectorState(s);
  resetVideo();
  mem = MemoryConsole();
  std::string longer = std::string(60, 'L') + "ABCDEFGHIJ";
  copyText(s.title, kTitleStore, longer.c_str());
  std::string marker;
  mem.onWait = [&](MemoryConsole& m) {
    // The second wait follows PgDn and precedes PgUp, the moment the marker covers the end of the
    // title.
    if (m.waits == 2) marker = rowText(12, 71, 6);
  };
  runKeys({rawkey::kPgDn, rawkey::kPgUp});
  // The cut is made in the state itself: 70 characters become 63, ending in "ABC".
  EXPECT_EQ(std::strlen(s.title), 63u);
  EXPECT_EQ(marker, " PgUp ");
  // The title spans columns 13 to 75, so the marker at 71 had covered its last five characters,
  // "LLABC", which must be back.
  EXPECT_EQ(rowText(12, 13, 63), longer.substr(0, 63));
}

struct SearchCase {
  const char* name;
  std::string key;
  const char* firstEntry;  // null: nothing changes
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

struct SearchTest : WindowTest, ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTest, FindsTheFirstFileWithTheCharacter) {
  const SearchCase& c = GetParam();
  // A directory whose name also starts with n; the search must pass it over and land on NEWS.TXT.
  dir("nest");
  for (const char* n : {"NEWS.TXT", "NOTES.TXT", "alpha.c", "1st.txt", "+plus", "beta", "zz.last"}) file(n);
  // Brings the list to 3 + 1 + 7 + 30 = 41 entries, more than one page.
  for (int i = 0; i < 30; ++i) file("m" + std::to_string(10 + i));
  // Starts from entry 2, so a key that finds nothing can be told from one that sends the cursor to
  // entry 0.
  mem.keys(rawkey::kDown + rawkey::kDown);
  mem.keys(c.key);
  EXPECT_FALSE(pass("*.*"));
  SelectorState& s = selectorState();
  if (c.firstEntry) {
    EXPECT_STREQ(s.list.entries[s.firstShown].text, c.firstEntry);
    // The file found becomes the top of the page with the cursor on it, even if it was in view
    // already.
    EXPECT_EQ(s.cursorIndex, s.firstShown);
    EXPECT_EQ(rowText(kGridRow, kGridCol, int(std::strlen(c.firstEntry))), c.firstEntry);
  } else {
    EXPECT_EQ(s.firstShown, 0);
    EXPECT_EQ(s.cursorIndex, 2);
  }
}

// Case is ignored both ways: "n" finds NEWS.TXT and "A" finds alpha.c. The expected texts begin
// with the blank that list entries carry. "." changes nothing because just directory entries start
// with it here.
INSTANTIATE_TEST_SUITE_P(
    Keys, SearchTest,
    ::testing::Values(SearchCase{"LowerN", "n", " NEWS.TXT"}, SearchCase{"UpperN", "N", " NEWS.TXT"},
                      SearchCase{"LowerCaseNames", "A", " alpha.c"}, SearchCase{"Digit", "1", " 1st.txt"},
                      SearchCase{"Sign", "+", " +plus"}, SearchCase{"LastEntry", "z", " zz.last"},
                      SearchCase{"NoFileHasIt", "q", nullptr},
                      SearchCase{"DirectoriesAreNotFiles", ".", nullptr},
                      SearchCase{"UnusedFunctionKey", rawkey::kF10, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

struct EnterCase {
  const char* name;
  std::string keys;    // before Enter
  std::string result;  // "W" stands for the fixture directory in the C: form
  // Set for files, whose whole path comes back in upper case; directories and drives keep their
  // spelling.
  bool upperResult;
  // In this table 0 goes with a file, 16 with a directory and 1 with a drive.
  int outcome;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

struct EnterTest : WindowTest, ::testing::WithParamInterface<EnterCase> {};

TEST_P(EnterTest, ChoosesTheEntryUnderTheCursor) {
  const EnterCase& c = GetParam();
  dir("Sub");
  file("file.txt");
  // Looks like a drive entry but is a file, so Enter must return its path with outcome 0 rather
  // than a drive.
  file("<-Z->");
  // 0 <KEY-IT-IN>, 1 <-C->, 2 .., 3 ./Sub, 4 <-Z->, 5 file.txt
  mem.keys(c.keys).keys(rawkey::kEnter);
  ASSERT_TRUE(pass("*.*"));
  std::string expected = c.result;
  if (expected[0] == 'W') expected = cpath() + expected.substr(1);
  // Comes after the W is replaced, because the directory part is in upper case as well.
  if (c.upperResult) expected = upper(expected);
  EXPECT_EQ(std::string(selectorState().result), expected);
  EXPECT_EQ(selectorState().outcome, c.outcome);
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
}

// The number of Downs is the index of the entry chosen: three reach ./Sub, whose result is the
// full path without the "./".
INSTANTIATE_TEST_SUITE_P(
    Entries, EnterTest,
    ::testing::Values(EnterCase{"Drive", rawkey::kDown, "<-C->", false, 1},
                      EnterCase{"Parent", times(rawkey::kDown, 2), "W\\..", false, 16},
                      EnterCase{"Subdirectory", times(rawkey::kDown, 3), "W\\Sub", false, 16},
                      EnterCase{"FileNamedLikeADrive", times(rawkey::kDown, 4), "W\\<-Z->", true, 0},
                      EnterCase{"File", times(rawkey::kDown, 5), "W\\file.txt", true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowTest, EscEndsThePassWithAnEmptyResultAndTheOutcomeUntouched) {
  makeFiles(3);
  SelectorState& s = selectorState();
  // A value that no outcome in these tables has, so it shows whether Esc leaves the field alone.
  s.outcome = 99;
  // Down puts the cursor on <-C-> first; Enter would return that entry, Esc must not.
  mem.keys(kDown).keys(rawkey::kEsc);
  ASSERT_TRUE(pass("*.*"));
  EXPECT_STREQ(s.result, "");
  EXPECT_EQ(s.outcome, 99);
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
}

struct ClassifyCase {
  const char* candidate;  // "W" stands for the fixture directory
  int outcome;
  // When false, the result must still hold the text it had before the call.
  bool resultIsCandidate;
};

// Needs the fixture directory but no window, so it skips the window helpers.
struct ClassifyTest : SelectorTest, ::testing::WithParamInterface<ClassifyCase> {};

TEST_P(ClassifyTest, DecidesFromThePath) {
  const ClassifyCase& c = GetParam();
  dir("sub");
  file("a.c");
  std::string candidate = c.candidate;
  if (candidate[0] == 'W') candidate = cpath() + candidate.substr(1);
  SelectorState& s = selectorState();
  copyText(s.candidate, sizeof s.candidate, candidate.c_str());
  copyText(s.result, sizeof s.result, "before");
  classifySelection(s);
  // These cases have no name of their own; the path in the message tells which one failed.
  EXPECT_EQ(s.outcome, c.outcome) << candidate;
  EXPECT_EQ(std::string(s.result), c.resultIsCandidate ? candidate : "before");
}

// An existing directory gives 16 and is copied to the result, in either letter case. A pattern
// gives 16 if a file matches and 1 if none does. A path ending in a backslash or in "\\.." gives
// 16 even below a folder that does not exist, but "C:\\.." gives 1.
INSTANTIATE_TEST_SUITE_P(
    Paths, ClassifyTest,
    ::testing::Values(ClassifyCase{"W\\sub", 16, true}, ClassifyCase{"W\\SUB", 16, true},
                      ClassifyCase{"W\\a.c", 0, false}, ClassifyCase{"W\\*.c", 16, false},
                      ClassifyCase{"W\\*.zz", 1, false}, ClassifyCase{"W\\new.txt", 1, false},
                      ClassifyCase{"W\\nothere\\", 16, false}, ClassifyCase{"W\\nothere\\..", 16, false},
                      ClassifyCase{"C:\\..", 1, false}));

TEST_F(WindowTest, F1ShowsHelpAndBringsTheWindowBack) {
  makeFiles(30);
  fillPattern();
  std::string helpRows[25];
  uint8_t helpAttr = 0, promptAttr = 0;
  mem.keys(rawkey::kPgDn);
  // Leaves the highlight on the page's first entry, where the return from help also puts it;
  // otherwise the two screen images would differ.
  mem.keys(rawkey::kHome);
  mem.keys(rawkey::kF1 + "typed ahead");
  mem.keys(rawkey::kDown);  // ends the help page
  ScreenImage window;
  mem.onWait = [&](MemoryConsole& m) {
    // Wait 3 is the window after Home, just before the F1 batch; wait 4 is the help page waiting
    // for a key.
    if (m.waits == 3) readScreen(window);
    if (m.waits == 4) {
      // Trailing spaces are dropped but not a 0 byte, which is why the prompt row keeps one at its
      // end.
      for (int r = 0; r < 25; ++r) helpRows[r] = rowTrimmed(r);
      helpAttr = cellAttr(5, 79);
      promptAttr = cellAttr(24, 53);
    }
  };
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(mem.waits, 5);  // the typed-ahead keys did not end the help page
  EXPECT_EQ(helpRows[0], "File Selector Help");
  EXPECT_EQ(helpRows[1], "");
  EXPECT_EQ(helpRows[10], "Press the RETURN key to select the high lighted file, drive or directory.");
  EXPECT_EQ(helpRows[23], "F3  allows you to adjust the size of the File Selector Window.");
  // The prompt's terminating 0 is written too; it shows as a blank.
  EXPECT_EQ(helpRows[24], std::string(53, ' ') + "Press any key to continue" + std::string(1, '\0'));
  EXPECT_EQ(helpAttr, kNormal);  // cleared with the window's normal attribute
  EXPECT_EQ(promptAttr, 8);
  // Back: the window as before F1 over the saved screen, the cursor on the
  // page's first entry.
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(std::memcmp(window.bytes, after.bytes, sizeof after.bytes), 0);
  // The pattern has 'A' at the top left, outside the window, so this confirms that both images
  // hold the earlier screen and are not merely equal.
  EXPECT_EQ(cellChar(0, 0), 'A');
  EXPECT_EQ(cursor(), std::make_pair(kGridRow, kGridCol));
}

}  // namespace
