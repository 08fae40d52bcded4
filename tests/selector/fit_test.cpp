// quorvane --fit in-process: window values reach the screen's edges, and a
// resize while the list waits brings the window inside the new screen, drawn
// afresh over the saved screen with the cursor on the same entry; without
// --fit a resize leaves the window as it was.
#include "selector_fixture.h"

namespace {

using namespace rawkey;

struct SelectorFitTest : SelectorTest {
  void TearDown() override {
    SelectorTest::TearDown();
    setScreenResizeHook(nullptr);
    resetVideo();
  }
  void files(int n) {
    for (int i = 0; i < n; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "f%03d.txt", i);
      file(name);
    }
  }
};

TEST_F(SelectorFitTest, ValuesReachTheScreensEdges) {
  setScreenSize(60, 200);
  files(20);
  int code = run({"--fit", "*.*", "40", "150", "50", "20"});
  EXPECT_EQ(code, -1);
  const SelectorState& s = selectorState();
  // Moved up and left first, then made narrower, until the frame fits 60x200.
  EXPECT_EQ(s.urc, 9);
  EXPECT_EQ(s.rows, 50);
  EXPECT_EQ(s.cols, 12);
  EXPECT_EQ(s.ulc, 0);
  EXPECT_EQ(s.win.right, 193);
  EXPECT_EQ(cellChar(9, 0), 0xDA);
  EXPECT_EQ(cellChar(9, 193), 0xBF);
  EXPECT_EQ(rowText(59, 0, 7), "F1=HELP");
}

struct ResizeCase {
  const char* name;
  bool fit;
  int rows, cols;
  // The window afterwards.
  int urc, ulc, winRows, winCols;
};

void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

struct SelectorResize : SelectorFitTest, ::testing::WithParamInterface<ResizeCase> {};

TEST_P(SelectorResize, WindowIsBroughtInsideWithTheCursorOnItsEntry) {
  const ResizeCase& c = GetParam();
  setScreenSize(60, 200);
  files(400);
  int cursorIndex = -1;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 2) m.resizeScreen(c.rows, c.cols);
    if (m.waits == 3) cursorIndex = selectorState().cursorIndex;
  };
  // The cursor 200 entries on: past the page of a small window.
  std::vector<std::string> args = {"*.*", "10", "20", "40", "10"};
  if (c.fit) args.insert(args.begin(), "--fit");
  // Five columns on (36 grid rows each), then a wait with the resize, then
  // a key that does nothing.
  std::string moves;
  for (int i = 0; i < 5; ++i) moves += kRight;
  mem.keys(moves);
  mem.keys("x");
  EXPECT_EQ(run(args), -1);
  const SelectorState& s = selectorState();
  EXPECT_EQ(s.urc, c.urc);
  EXPECT_EQ(s.ulc, c.ulc);
  EXPECT_EQ(s.rows, c.winRows);
  EXPECT_EQ(s.cols, c.winCols);
  if (!c.fit) return;
  ASSERT_EQ(cursorIndex, 5 * 36);
  EXPECT_EQ(s.cursorIndex, 5 * 36);
  // The window drawn at its new place: frame, F1=HELP, the bar on the entry.
  EXPECT_EQ(cellChar(s.win.top, s.win.left), 0xDA);
  EXPECT_EQ(cellChar(s.win.top, s.win.right), 0xBF);
  EXPECT_EQ(rowText(s.win.bottom, s.win.left, 7), "F1=HELP");
  int row, col;
  entryPosition(s, s.cursorIndex - s.firstShown, row, col);
  EXPECT_GE(s.cursorIndex - s.firstShown, 0);
  EXPECT_LT(s.cursorIndex - s.firstShown, pageSize(s));
  const std::string shown = s.list.entries[s.cursorIndex].shown;
  EXPECT_EQ(shown, " f177.txt");
  EXPECT_EQ(rowText(row, col, int(shown.size())), shown);
  EXPECT_TRUE(allAttr(row, col, int(shown.size()), s.reverse));
  // Nothing of the old window is left outside the new one.
  for (int r = 0; r < screenRows(); ++r)
    for (int cc = 0; cc < screenCols(); ++cc) {
      if (r >= s.win.top && r <= s.win.bottom && cc >= s.win.left && cc <= s.win.right) continue;
      ASSERT_EQ(cellChar(r, cc), ' ') << r << "," << cc;
    }
}

INSTANTIATE_TEST_SUITE_P(Resizes, SelectorResize,
                         ::testing::Values(ResizeCase{"ShrinkTo80x24", true, 24, 80, 0, 0, 23, 4},
                                           ResizeCase{"ShrinkTo132x43", true, 43, 132, 2, 0, 40, 8},
                                           ResizeCase{"GrowStaysPut", true, 80, 300, 10, 20, 40, 10},
                                           ResizeCase{"WithoutFitNothingMoves", false, 24, 80, 10, 20, 40,
                                                      10}),
                         [](const auto& info) { return std::string(info.param.name); });

// A terminal that shrinks for a while (a split pane, a zoom) and grows back
// gives the window back its asked place, size and title, as it was before
// the shrink; a window the user moved or resized (F2, F3) keeps that.
TEST_F(SelectorFitTest, WindowComesBackWhenTheTerminalGrowsAgain) {
  const std::string title(70, 'T');
  struct {
    const char* name;
    std::string keysWhileSmall;  // typed in the small terminal
    int urc, ulc, winRows, winCols;
  } cases[] = {
      {"as asked", "x", 10, 20, 40, 10},
      {"moved with F2", kF2 + kUp + kEnter, 0, 0, 40, 10},
  };
  for (const auto& c : cases) {
    resetVideo();
    mem = MemoryConsole();
    setScreenSize(60, 200);
    files(20);
    mem.onWait = [&](MemoryConsole& m) {
      if (m.waits == 2) m.resizeScreen(24, 80);
      if (m.waits == 3) m.resizeScreen(60, 200);
    };
    mem.keys("x");
    mem.keys(c.keysWhileSmall);
    mem.keys("x");
    EXPECT_EQ(run({"--fit", "*.*", "10", "20", "40", "10", "7", "112", "15", "R.TXT", title.c_str()}), -1)
        << c.name;
    const SelectorState& s = selectorState();
    EXPECT_EQ(s.urc, c.urc) << c.name;
    EXPECT_EQ(s.ulc, c.ulc) << c.name;
    EXPECT_EQ(s.rows, c.winRows) << c.name;
    EXPECT_EQ(s.cols, c.winCols) << c.name;
    EXPECT_EQ(rowText(s.win.top, s.win.left + 1 + (s.win.width - 70 - 1) / 2, 70), title) << c.name;
  }
}

}  // namespace
