// The key loop: moves with repeat counts and their bounds (G and % too),
// one-line scrolls against full repaints, the hex switch, help and the quit
// keys.
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

// The numbers use a screen with 23 text lines: topLine counts from 0 and endLine is one past the
// last line shown, so the start is 0 and 23, and one Down gives 1 and 24. Near the end of the file
// endLine stops at the line count, as in 99 and 100.
struct KeyCase {
  const char* name;
  int lines;                      // the file: this many numbered lines of 10 characters
  // A count and its key share one batch: "12" + kDown is one move of twelve lines. That differs
  // from twelve separate Downs, since a counted Down stops with the last page in view, while
  // single Downs go on until the last line is on top.
  std::vector<std::string> keys;  // one batch each
  int topLine, endLine, hOffset;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyCase.
// Failures then print the case name instead of raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// ViewerTest already brings in the GoogleTest base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
struct KeySequenceTest : ViewerTest, ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeySequenceTest, MovesTheWindow) {
  const KeyCase& c = GetParam();
  writeFile("f", numberedLines(c.lines));
  RunResult r = view({"f"}, c.keys);
  // Asserted first, because the window position means nothing for a run that stopped before the
  // scripted keys were used up.
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, c.topLine);
  EXPECT_EQ(st().endLine, c.endLine);
  // Jumps to a line inside the file keep the offset ("4R" then "50%" leaves 4), while a move to
  // the first or last page clears it ("3R" then "101G" leaves 0). Ctrl-Home pressed when the first
  // page is already showing leaves the offset alone.
  EXPECT_EQ(st().hOffset, c.hOffset);
  // The window shows what topLine says, from its first row.
  if (c.topLine < c.lines) {
    std::string first = "L" + std::to_string(c.topLine + 1) + ".";
    // With an offset the label is scrolled sideways, and the hex view lays its rows out
    // differently, so the label is checked in neither case.
    if (c.hOffset == 0 && !st().hexMode) {
      EXPECT_EQ(rowText(1, 0, int(first.size())), first);
    }
  }
}

// Gives n batches of one key each, so the viewer waits after every press, unlike a count typed
// before one key.
std::vector<std::string> times(const std::string& key, int n) {
  return std::vector<std::string>(size_t(n), key);
}

// Expected values follow from 23 visible lines. A page moves 22, keeping one line of overlap, so 3
// PgDn give 66; 5 would give 110 and are held at 100 - 23 = 77. Tab moves 10 columns, and the
// offset is capped at 32767. A wrapped count of 65546 is 65546 - 65536 = 10. The lambda turns case
// names into test names, so they must be unique and use letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Moves, KeySequenceTest,
    ::testing::Values(
        KeyCase{"Down", 100, {kDown}, 1, 24, 0}, KeyCase{"DownDownUp", 100, {kDown, kDown, kUp}, 1, 24, 0},
        KeyCase{"PlusMinus", 100, {"+", "+", "+", "-"}, 2, 25, 0},
        KeyCase{"TwelveDown", 100, {"12" + kDown}, 12, 35, 0},
        KeyCase{"DownAloneReachesTheLastLine", 100, times(kDown, 120), 99, 100, 0},
        KeyCase{"CountedDownStopsWithTheEndInView", 100, {"90" + kDown}, 77, 100, 0},
        KeyCase{"PgDn", 100, {kPgDn}, 22, 45, 0}, KeyCase{"LetterD", 100, {"d"}, 22, 45, 0},
        KeyCase{"FivePgDnAlignsAtTheEnd", 100, {"5" + kPgDn}, 77, 100, 0},
        KeyCase{"ThreePgDn", 100, {"3" + kPgDn}, 66, 89, 0},
        KeyCase{"PgDnPgUp", 100, {kPgDn, kPgUp}, 0, 23, 0}, KeyCase{"LetterU", 100, {"3d", "2u"}, 22, 45, 0},
        KeyCase{"CtrlEnd", 100, {"30R", kCtrlEnd}, 77, 100, 0}, KeyCase{"LetterB", 100, {"b"}, 77, 100, 0},
        KeyCase{"CtrlEndCtrlHome", 100, {kCtrlEnd, "30R", kCtrlHome}, 0, 23, 0},
        KeyCase{"CtrlHomeOnTheFirstPageKeepsTheOffset", 100, {"30R", kCtrlHome}, 0, 23, 30},
        KeyCase{"LetterT", 100, {kPgDn, "t"}, 0, 23, 0},
        KeyCase{"UpAtTheEnd", 100, {kCtrlEnd, kUp}, 76, 99, 0},
        KeyCase{"CountedDownAtTheEndDoesNothing", 100, {kCtrlEnd, "2" + kDown}, 77, 100, 0},
        KeyCase{"CountedUp", 100, {"40" + kDown, "7" + kUp}, 33, 56, 0},
        KeyCase{"CountedUpShortFileAligns", 10, {kDown, "5R", "2" + kUp}, 0, 10, 0},
        KeyCase{"CountedDownShortFileDoesNothing", 10, {"5" + kDown}, 0, 10, 0},
        KeyCase{"DownInAShortFile", 10, times(kDown, 12), 9, 10, 0},
        KeyCase{"Right", 100, {"30R"}, 0, 23, 30},
        KeyCase{"LeftPastZero", 100, {"30R", "40" + kLeft}, 0, 23, 0},
        KeyCase{"Tab", 100, {"3" + kTab}, 0, 23, 30}, KeyCase{"ShiftTab", 100, {"25R", kShiftTab}, 0, 23, 15},
        KeyCase{"ShiftTabAtZero", 100, {kShiftTab}, 0, 23, 0},
        KeyCase{"CodeOfShiftTabActsAsIt", 100, {"30R", "\x8F"}, 0, 23, 20},
        KeyCase{"Home", 100, {"30R", kHome}, 0, 23, 0}, KeyCase{"LetterS", 100, {"30R", "s"}, 0, 23, 0},
        KeyCase{"EndOnAShortLine", 100, {kEnd}, 0, 23, 0},
        KeyCase{"OffsetStopsAt32767", 100, {"32767R", "5R"}, 0, 23, 32767},
        KeyCase{"TenTimesAHugeCount", 100, {"9999" + kTab}, 0, 23, 32767},
        // Counts wrap in 16 bits; 0 or below acts as 1.
        KeyCase{"CountWrapsToOne", 100, {"65537" + kDown + kDown}, 2, 25, 0},
        KeyCase{"CountWrapsNegative", 100, {"32768" + kDown}, 1, 24, 0},
        KeyCase{"CountWrapsToTen", 100, {"65546" + kDown}, 10, 33, 0},
        KeyCase{"CountDroppedByAnotherKey", 100, {"5\r", kDown}, 1, 24, 0},
        KeyCase{"HexPgDn", 100, {kF3, kPgDn}, 4, 9, 0},
        KeyCase{"HexPgDnPgUp", 100, {"h", kPgDn, kPgUp}, 0, 5, 0},
        KeyCase{"HexOffKeepsThePlace", 100, {kF3, "3" + kDown, "7R", kF3}, 3, 26, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// The go-to keys: G to a line, % to a share of the file.
INSTANTIATE_TEST_SUITE_P(
    GoTo, KeySequenceTest,
    ::testing::Values(
        KeyCase{"GAloneIsTheLastPage", 100, {"30R", "G"}, 77, 100, 0},
        KeyCase{"LowerCaseG", 100, {"g"}, 77, 100, 0}, KeyCase{"LineThirty", 100, {"5R", "30G"}, 29, 52, 5},
        KeyCase{"LineOne", 100, {kPgDn, "1G"}, 0, 23, 0},
        KeyCase{"LineZeroIsTheFirst", 100, {kPgDn, "0G"}, 0, 23, 0},
        KeyCase{"TheLastLineFirst", 100, {"100G"}, 99, 100, 0},
        KeyCase{"PastTheEndIsTheLastPage", 100, {"3R", "101G"}, 77, 100, 0},
        KeyCase{"AWideCountDoesNotWrap", 100, {"65537G"}, 77, 100, 0},  // 1 in 16 bits
        KeyCase{"AHugeCount", 100, {"99999999999999999999999G"}, 77, 100, 0},
        KeyCase{"GOnAShortFile", 5, {"G"}, 0, 5, 0}, KeyCase{"GOnAnEmptyFile", 0, {"G", "5G"}, 0, 0, 0},
        KeyCase{"PercentAloneIsTheFirstPage", 100, {"50G", "9R", "%"}, 0, 23, 0},
        KeyCase{"ZeroPercent", 100, {"50G", "0%"}, 0, 23, 0}, KeyCase{"OnePercent", 100, {"1%"}, 1, 24, 0},
        KeyCase{"HalfWay", 100, {"4R", "50%"}, 50, 73, 4},
        KeyCase{"HalfWayOnAnOddCount", 7, {"50%"}, 3, 7, 0}, KeyCase{"AllTheWay", 100, {"100%"}, 99, 100, 0},
        KeyCase{"PastAHundred", 100, {"250%"}, 99, 100, 0},
        KeyCase{"PercentWideCount", 100, {"65586%"}, 99, 100, 0},  // 50 in 16 bits
        KeyCase{"PercentOnAnEmptyFile", 0, {"50%", "%"}, 0, 0, 0},
        KeyCase{"CountDroppedAfterG", 100, {"30G", "G"}, 77, 100, 0},
        KeyCase{"HexView", 100, {kF3, "30G"}, 29, 34, 0}));

// The screen as it is at each wait for a key.
struct Snapshots {
  // Entry 0 is the wait before the first key, so the screen after batch i is entry i + 1.
  std::vector<ScreenImage> screens;
  // The handler captures this, so the Snapshots object must stay in place and outlive the run.
  void attach(MemoryConsole& m) {
    m.onWait = [this](MemoryConsole&) {
      ScreenImage s;
      readScreen(s);
      screens.push_back(s);
    };
  }
};

bool sameScreen(const ScreenImage& a, const ScreenImage& b) {
  // sizeof covers the whole image because bytes is an array; with a pointer member this would
  // compare a few bytes and pass wrongly.
  return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0;
}

struct ScrollCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> before;  // keys that set the scene
  // Must carry no count: a counted move repaints instead of scrolling.
  std::string move;                 // the one-line move
  bool up;                          // VioScrollUp for Down
};
void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }

struct OneLineScrollTest : ViewerTest, ::testing::WithParamInterface<ScrollCase> {};

// The scroll draws only the incoming line, and the screen it leaves equals a
// full repaint at the same place (Right then Left repaints).
TEST_P(OneLineScrollTest, ScrollsTheTextAreaAndMatchesARepaint) {
  const ScrollCase& c = GetParam();
  writeFile("f", numberedLines(100, 40));
  Snapshots snap;
  snap.attach(mem);
  // Stays -1 if the wait after the move never comes, so the check for exactly one scroll fails.
  int scrolls = -1;
  ScrollOp op{};
  std::vector<std::string> keys = c.before;
  keys.push_back(c.move);
  keys.push_back("R");
  keys.push_back("L");
  // Batches count from 0, so the number of scene keys is the index of the move: with two of them
  // the move is batch 2 and its screen is entry 3.
  size_t moveBatch = c.before.size();
  mem.onWait = [&](MemoryConsole& m) {
    ScreenImage s;
    readScreen(s);
    snap.screens.push_back(s);
    if (m.batchIndex == long(moveBatch)) {
      scrolls = video().scrollCount;
      // Entry 0 is read only when a scroll was logged, since the array may otherwise hold an older
      // one.
      if (scrolls > 0) op = video().scrolls[0];
    }
    // Cleared at every wait, so the count seen after the move leaves out scrolls made by the scene
    // keys.
    video().scrollCount = 0;
  };
  std::vector<std::string> args = c.options;
  args.push_back("f");
  view(args, keys);
  const ViewerState& s = st();
  ASSERT_EQ(scrolls, 1);
  EXPECT_EQ(op.up, c.up);
  EXPECT_EQ(op.top, s.topRow);
  EXPECT_EQ(op.bottom, s.lastTextRow);
  EXPECT_EQ(op.left, s.leftCol);
  EXPECT_EQ(op.right, s.rightCol);
  // A line takes four rows in the hex view, so a one-line move shifts four. The 23 text rows hold
  // five such lines, which is why a hex page moves 4.
  EXPECT_EQ(op.lines, s.hexMode ? 4 : 1);
  ASSERT_EQ(snap.screens.size(), keys.size() + 1);
  const ScreenImage& afterScroll = snap.screens[moveBatch + 1];
  const ScreenImage& afterRepaint = snap.screens.back();
  EXPECT_TRUE(sameScreen(afterScroll, afterRepaint));
}

// In the marking cases kEsc follows kF5 and does not quit the viewer, as it does in QuitTest; the
// move after it still runs.
INSTANTIATE_TEST_SUITE_P(
    Scrolls, OneLineScrollTest,
    ::testing::Values(
        ScrollCase{"Down", {}, {}, kDown, true}, ScrollCase{"Up", {}, {"5" + kDown}, kUp, false},
        ScrollCase{"DownFramed", {"-W3,5,12,50"}, {}, kDown, true},
        ScrollCase{"UpFramed", {"-W3,5,12,50"}, {"5" + kDown}, kUp, false},
        ScrollCase{"DownHex", {}, {kF3}, kDown, true},
        ScrollCase{"UpHex", {}, {kF3, "5" + kDown}, kUp, false},
        ScrollCase{"UpAfterMarkingShiftedTheView", {}, {kF3, "5" + kDown, kF5, "90R", kEsc}, kUp, false},
        ScrollCase{"DownAfterMarkingShiftedTheView", {}, {kF3, kF5, "90R", kEsc}, kDown, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, CountedMoveRepaintsWithoutScrolling) {
  writeFile("f", numberedLines(100));
  // Zero is the expected result here, so the start value must differ from it to show that the
  // handler ran.
  int scrolls = -1;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 0) scrolls = video().scrollCount;
    video().scrollCount = 0;
  };
  view({"f"}, {"2" + kDown});
  EXPECT_EQ(scrolls, 0);
  EXPECT_EQ(rowText(1, 0, 3), "L3.");
}

TEST_F(ViewerTest, HundredDownsWriteTwoRowsAndOneScrollEach) {
  writeFile("f", numberedLines(300, 79));
  uint32_t generationBefore = 0, generationAfter = 0;
  int scrolls = 0;
  mem.onWait = [&](MemoryConsole& m) {
    // Index -1 is the wait before the first batch, so the initial paint is left out of the
    // difference.
    if (m.batchIndex == -1) generationBefore = video().generation;
    if (m.batchIndex == 0) {
      generationAfter = video().generation;
      // The sum is tested only for being above zero, so an overflowed log still counts as
      // scrolling.
      scrolls = video().scrollCount + (video().scrollOverflow ? 1000 : 0);
    }
    video().scrollCount = 0;
    video().scrollOverflow = false;
  };
  // One string makes one batch. As separate batches, the wait at index 0 would cover a single Down
  // instead of the hundred.
  std::string downs;
  for (int i = 0; i < 100; ++i) downs += kDown;
  view({"f"}, {downs});
  EXPECT_EQ(st().topLine, 100);
  // Per key: the scroll, the incoming row, the re-attributed row; once the
  // keys are done, one status line.
  EXPECT_EQ(generationAfter - generationBefore, 100u * 3 + 1);
  EXPECT_GT(scrolls, 0);
}

TEST_F(ViewerTest, HelpGivesTheScreenBackCellForCell) {
  writeFile("f", numberedLines(100));
  Snapshots snap;
  snap.attach(mem);
  view({"f"}, {"3" + kDown, kF1, kPgDn, "\r"});
  // Waits: at start, after 3 Down, on the usage screen, after it, after Enter.
  ASSERT_EQ(snap.screens.size(), 5u);
  EXPECT_EQ(imageRowText(snap.screens[2], 0).substr(0, 9), "Usage is:");
  // PgDn only ended the help: the display is back as it was, and did not page.
  EXPECT_TRUE(sameScreen(snap.screens[1], snap.screens[3]));
  // Had PgDn also paged, topLine would be 3 + 22 = 25.
  EXPECT_EQ(st().topLine, 3);
}

struct QuitTest : ViewerTest, ::testing::WithParamInterface<std::string> {};

TEST_P(QuitTest, GivesTheScreenBackAndEndsWithCode0) {
  writeFile("f", numberedLines(50));
  // The pattern goes in before the reference image is read, so a viewer that merely cleared the
  // screen on exit would not match.
  fillPattern();
  ScreenImage before;
  readScreen(before);
  // PgDn comes first so that the screen is given back after a move, not just after the first
  // paint.
  RunResult r = view({"f"}, {kPgDn, GetParam()});
  EXPECT_EQ(r.exitCode, 0);
  ScreenImage after;
  readScreen(after);
  EXPECT_TRUE(sameScreen(before, after));
  EXPECT_EQ(video().cursor.attr, -1);
}

// No name function is given, so tests are numbered; the control keys could not serve as test
// names.
INSTANTIATE_TEST_SUITE_P(Keys, QuitTest, ::testing::Values("q", "Q", kEsc, kF10));

}  // namespace

namespace {

struct EndCase {
  const char* name;
  // A std::string carries its length, so a zero byte in the middle reaches the file.
  std::string content;
  std::vector<std::string> options;
  std::vector<std::string> keys;
  // The offset is the line length minus the visible columns: 100 characters and a line feed give
  // 101 - 80 = 21, without the line feed 20. A zero byte ends the line and is not counted, so 90
  // characters before it give 10. An offset already larger stays, as 50 does.
  int hOffset;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

struct EndKeyTest : ViewerTest, ::testing::WithParamInterface<EndCase> {};

TEST_P(EndKeyTest, ShowsTheLinesLastCharacterAtTheRightEdge) {
  const EndCase& c = GetParam();
  writeFile("f", c.content);
  // Options go before the file name on the command line.
  std::vector<std::string> args = c.options;
  args.push_back("f");
  view(args, c.keys);
  EXPECT_EQ(st().hOffset, c.hOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EndKeyTest,
    ::testing::Values(
        EndCase{"LineFeedInTheLastColumn", std::string(100, 'a') + "\n", {}, {rawkey::kEnd}, 21},
        EndCase{"LetterE", std::string(100, 'a') + "\n", {}, {"e"}, 21},
        EndCase{"LastLineWithoutLineFeed", std::string(100, 'a'), {}, {rawkey::kEnd}, 20},
        EndCase{"Record", std::string(250, 'r'), {"-F100"}, {rawkey::kEnd}, 20},
        EndCase{"StopsAtAZeroByte",
                std::string(90, 'z') + std::string(1, '\0') + std::string(100, 'z') + "\n",
                {},
                {rawkey::kEnd},
                10},
        EndCase{"FramedWindow", std::string(100, 'a') + "\n", {"-W5,10,12,40"}, {rawkey::kEnd}, 62},
        EndCase{"NeverMovesLeft", std::string(100, 'a') + "\n", {}, {"50R", rawkey::kEnd}, 50},
        EndCase{"EmptyFile", "", {}, {"5R", rawkey::kEnd}, 5}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
