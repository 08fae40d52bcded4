// --fit in-process: the window laid out on the memory console's size, the
// status and key-help lines at any width, and a resize in each kind of wait:
// the view and marking redraw at once, help and prompts when the view next
// waits; the field file is the same as without a resize.
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

struct FitTest : ViewerTest {
  void TearDown() override {
    ViewerTest::TearDown();
    setScreenResizeHook(nullptr);
    resetVideo();
  }
  // The status line as the view shows it: the name, blanks, the figures in
  // the last 16 columns.
  static std::string statusRow(const std::string& name, int cols, int line, int column) {
    std::string row = name;
    row.resize(size_t(cols - 16), ' ');
    char figures[32];
    std::snprintf(figures, sizeof figures, "R%-7d, C%-5d", line, column);
    return row + figures;
  }
  static std::string keyHelpRow(int cols) {
    std::string help =
        "\x18\x1A\x19\x1B PgUp PgDn Home End, ^Home-Top, ^End-Bot, F1-Help, F3-Hex, F5-Mark, ESC-Quit";
    if (cols < 80) return help.substr(size_t(80 - cols));
    help.resize(size_t(cols), ' ');
    return help;
  }
  // The whole screen as the full-screen view shows lines from `top` (1-based).
  // plain: no search marks to look past.
  void expectView(int top, int column, int width, bool plain = true) {
    const int rows = screenRows(), cols = screenCols();
    EXPECT_EQ(rowText(0), statusRow("f", cols, top, column));
    EXPECT_TRUE(allAttr(0, 0, cols, 112));
    for (int r = 1; r < rows - 1; ++r) {
      std::string line = "L" + std::to_string(top + r - 1);
      line.resize(size_t(width), '.');
      line += '\n';
      line.resize(size_t(cols), ' ');
      ASSERT_EQ(rowText(r), line) << "row " << r << " at " << cols << "x" << rows;
    }
    if (plain) {
      EXPECT_TRUE(allAttr(1, 0, cols, 15));
      EXPECT_TRUE(allAttr(2, 0, cols, 7));
    }
    EXPECT_EQ(rowText(rows - 1), keyHelpRow(cols));
    EXPECT_TRUE(allAttr(rows - 1, 0, cols, 112));
  }
};

struct FitSize {
  int rows, cols;
};

struct FitLayout : FitTest, ::testing::WithParamInterface<FitSize> {};

TEST_P(FitLayout, TheWindowIsTheWholeScreen) {
  setScreenSize(GetParam().rows, GetParam().cols);
  writeFile("f", numberedLines(1000, 250));
  RunResult r = view({"--fit", "f"}, {kPgDn});
  ASSERT_TRUE(r.keysExhausted);
  const ViewerState& s = st();
  EXPECT_EQ(s.topRow, 1);
  EXPECT_EQ(s.textRows, screenRows() - 2);
  EXPECT_EQ(s.textCols, screenCols());
  expectView(screenRows() - 2, 1, 250);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FitLayout,
                         ::testing::Values(FitSize{24, 80}, FitSize{43, 132}, FitSize{60, 200},
                                           FitSize{20, 60}, FitSize{200, 400}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// -W values are brought inside the screen of the terminal's size.
TEST_F(FitTest, WindowValuesAreBroughtInsideTheFittedScreen) {
  setScreenSize(60, 200);
  writeFile("f", numberedLines(100, 250));
  RunResult r = view({"--fit", "-W70,190,99,99", "f"});
  ASSERT_TRUE(r.keysExhausted);
  const ViewerState& s = st();
  // The text area's corner at most at row 53 and column 165, its far edges
  // at the screen's; then the frame takes one cell each side.
  EXPECT_EQ(s.topRow, 54);
  EXPECT_EQ(s.leftCol, 166);
  EXPECT_EQ(s.bottomRow, 57);
  EXPECT_EQ(s.rightCol, 198);
  EXPECT_EQ(cellChar(52, 165), 0xC9);
  EXPECT_EQ(cellChar(59, 199), 0xBC);
}

// A resize while the view waits: the same top line at the new size, the
// status figures at the new right edge, no figures left where they stood.
TEST_F(FitTest, ResizeWhileViewingRedrawsAtOnce) {
  writeFile("f", numberedLines(300, 250));
  struct Step {
    int rows, cols;
  } steps[] = {{60, 200}, {24, 80}, {43, 132}, {10, 10}, {60, 200}};
  int step = 0;
  std::vector<std::string> faults;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits < 2 || step >= int(std::size(steps))) return;
    m.resizeScreen(steps[step].rows, steps[step].cols);
    ++step;
  };
  // Each "x" (no key of the view's) follows one wait with one step.
  RunResult r = view({"--fit", "f"}, {"4" + kDown, "x", "x", "x", "x", "x"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(screenRows(), 60);
  EXPECT_EQ(screenCols(), 200);
  expectView(5, 1, 250);
}

// The hex view through a resize: groups of four rows over the new height,
// the ruler and the digits across the new width.
TEST_F(FitTest, ResizeInTheHexView) {
  writeFile("f", numberedLines(300, 250));
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 3) m.resizeScreen(43, 132);
  };
  RunResult r = view({"--fit", "f"}, {kDown, kF3, "x"});
  ASSERT_TRUE(r.keysExhausted);
  const ViewerState& s = st();
  EXPECT_EQ(s.pageLines, (43 - 2) / 4);
  EXPECT_EQ(s.lastTextRow, 4 * s.pageLines);
  std::string ruler;
  for (int c = 0; c < 132; ++c) ruler += "....+....!"[c % 10];
  EXPECT_EQ(rowText(1), ruler);
  EXPECT_EQ(rowText(2).substr(0, 3), "L2.");
  EXPECT_EQ(rowText(3).substr(0, 4), "4322");  // "L2.." in high digits
  EXPECT_EQ(rowText(3).size(), 132u);
  EXPECT_EQ(rowText(5), ruler);
  EXPECT_EQ(rowText(6).substr(0, 3), "L3.");
  EXPECT_EQ(rowText(0), statusRow("f", 132, 2, 1));
  EXPECT_EQ(rowText(42), keyHelpRow(132));
}

// Shrinking below the least keeps the least: 20 rows of 60.
TEST_F(FitTest, ResizeBelowTheLeastShowsTheLeast) {
  writeFile("f", numberedLines(300, 250));
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 2) m.resizeScreen(8, 30);
  };
  RunResult r = view({"--fit", "f"}, {kDown, "x"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(screenRows(), kLeastScreenRows);
  EXPECT_EQ(screenCols(), kLeastScreenCols);
  expectView(2, 1, 250);
}

// Help and a prompt hold the resize until the view waits again.
TEST_F(FitTest, ResizeDuringHelpOrAPromptIsTakenAfterIt) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int waitOfResize;
    int top;
  } cases[] = {
      {"help", {kF1, "x", "q"}, 2, 1},
      {"search prompt", {"/", "L7", kEnter, "q"}, 2, 7},
  };
  for (const Case& c : cases) {
    resetVideo();
    mem = MemoryConsole{};
    setConsoleBackend(&mem);
    writeFile("f", numberedLines(300, 250));
    std::string atWait;
    mem.onWait = [&](MemoryConsole& m) {
      if (m.waits == c.waitOfResize) {
        m.resizeScreen(43, 132);
        atWait = rowText(42).substr(0, 1);  // the view is not drawn yet
      }
    };
    std::vector<std::string> keys = c.keys;
    keys.pop_back();
    RunResult r = view({"--fit", "f"}, keys);
    ASSERT_TRUE(r.keysExhausted) << c.name;
    EXPECT_NE(atWait, "\x18") << c.name << ": the key-help line came while the other wait was up";
    expectView(c.top, 1, 250, false);
  }
}

// Marking through a resize: the marks, the cursor, the legend at the new
// size; the field file and the screen after marking as without it.
TEST_F(FitTest, ResizeWhileMarking) {
  writeFile("f", numberedLines(100, 250));
  std::string attrs, legend;
  int cursorRow = -1, cursorCol = -1;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 4) m.resizeScreen(60, 200);
    if (m.waits == 5) {
      legend = rowText(59);
      attrs = rowAttrs(1, 0, 8);
      VioGetCurPos(&cursorRow, &cursorCol);
    }
  };
  RunResult r = view({"--fit", "f"}, {"4" + kDown, kF5, kRight + kRight, kRight, kEnter});
  ASSERT_TRUE(r.keysExhausted);
  const uint8_t markAttr = 0x7F;
  EXPECT_EQ(attrs, std::string(4, char(markAttr)) + std::string(4, char(15)));
  EXPECT_EQ(cursorRow, 1);
  EXPECT_EQ(cursorCol, 3);
  std::string wantLegend = "MARK F1-Help,ENTER-Save,ESC-Quit";
  wantLegend.resize(200, ' ');
  EXPECT_EQ(legend, wantLegend);
  EXPECT_EQ(readBytes("kavo$$$$.$$$"), "1\r\n4\r\n");
  expectView(5, 1, 250);
}

// A resize while F follows: the window fitted to the new size at once, the
// input's end still on its last text row and the status line still saying
// it follows; the key that stops following leaves the view there.
TEST_F(FitTest, ResizeWhileFollowingKeepsTheEndInView) {
  for (const char* option : {"", "--wrap", "--number"}) {
    resetViewerState();
    resetVideo();
    mem = MemoryConsole{};
    setConsoleBackend(&mem);
    writeFile("f", numberedLines(300));
    int waits = 0;
    std::string status, lastRow, keyHelp;
    mem.onInputWait = [&](MemoryConsole& m) {
      if (waits++ == 0) {
        m.resizeScreen(43, 132);
        return true;
      }
      status = rowTrimmed(0);
      lastRow = rowTrimmed(41);
      keyHelp = rowText(42);
      return false;  // the key comes
    };
    std::vector<std::string> args = {"-L", "--fit", "f"};
    if (*option) args.insert(args.begin(), option);
    RunResult r = view(args, {"F", "x"});
    ASSERT_TRUE(r.keysExhausted) << option;
    ASSERT_EQ(waits, 2) << option;
    EXPECT_EQ(status, "Following the input; any key stops") << option;
    EXPECT_EQ(lastRow.substr(lastRow.size() < 11 ? 0 : lastRow.size() - 11), "L300......\n") << option;
    EXPECT_EQ(keyHelp, keyHelpRow(132)) << option;
    if (!*option) expectView(260, 1, 10);
  }
}

// End on a line longer than the offset can reach: the view stops at the
// offset's limit and every column of the window shows the line's bytes there,
// however wide the window; the index mode's view holds as many as the default
// mode's.
struct LongLineEnd {
  bool indexMode;
  int cols;
};

struct FitLongLineEnd : FitTest, ::testing::WithParamInterface<LongLineEnd> {};

TEST_P(FitLongLineEnd, ShowsTheLineUpToTheWindowsLastColumn) {
  setScreenSize(25, GetParam().cols);
  std::string line(40000, ' ');
  for (size_t i = 0; i < line.size(); ++i) line[i] = char('a' + (i / 7) % 26);
  writeFile("f", line + "\n");
  std::vector<std::string> args = {"--fit", "f"};
  if (GetParam().indexMode) args.insert(args.begin(), "-L");
  RunResult r = view(args, {kEnd});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().hOffset, 32767);
  EXPECT_EQ(rowText(1), line.substr(32767, size_t(GetParam().cols)));
}

INSTANTIATE_TEST_SUITE_P(Modes, FitLongLineEnd,
                         ::testing::Values(LongLineEnd{false, 80}, LongLineEnd{false, 300},
                                           LongLineEnd{true, 80}, LongLineEnd{true, 300}),
                         [](const auto& info) {
                           return std::string(info.param.indexMode ? "Index" : "Default") +
                                  std::to_string(info.param.cols);
                         });

}  // namespace
