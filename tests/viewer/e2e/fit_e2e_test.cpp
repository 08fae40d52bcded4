// kavo --fit on a pseudo-terminal: the window fills terminals of every size
// (frame rows, key-help line, status figures, scrolling, the hex view), it
// follows resizes while viewing and while marking, a -W window stays or is
// brought inside, and without --fit the screen stays 80x25.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

struct Size {
  int rows, cols;
};

std::string sizeName(const Size& s) { return std::to_string(s.cols) + "x" + std::to_string(s.rows); }

struct FitRun : e2e::ScratchRun {
  FitRun() : ScratchRun("kavo_fit") {}

  void writeLines(const std::string& name, int count, int width) {
    scratch.write(name, dottedLines(count, width));
  }
  void start(const std::vector<std::string>& args, Size size) {
    std::vector<std::string> argv{e2e::buildPath("kavo")};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::RunOptions options;
    options.workdir = dir;
    options.rows = size.rows;
    options.cols = size.cols;
    ASSERT_TRUE(run.start(argv, options));
  }
  bool rowStartsWith(int row, const std::string& text) {
    return run.waitFor([&](const e2e::VirtualTerminal& t) { return t.rowText(row).rfind(text, 0) == 0; });
  }
  // The status figures stand in the window's last 16 columns.
  bool figuresAt(int col, const std::string& figures) {
    return run.waitFor(
        [&](const e2e::VirtualTerminal& t) { return t.rowText(0).find(figures) == size_t(col); });
  }
  // The whole screen as the full-screen window on `size` shows it with
  // `top` (1-based) as its current line.
  void expectFullScreen(Size size, int top) {
    const e2e::VirtualTerminal& t = run.screen();
    const int last = size.rows - 1;
    EXPECT_EQ(t.rowText(0).rfind("notes.txt", 0), 0u) << t.dump();
    EXPECT_EQ(t.rowText(1).rfind("line " + std::to_string(top) + ".", 0), 0u) << t.dump();
    EXPECT_EQ(t.rowText(1).size(), size_t(size.cols)) << "the text reaches the last column";
    EXPECT_EQ(t.rowText(last - 1).rfind("line " + std::to_string(top + last - 2) + ".", 0), 0u) << t.dump();
    EXPECT_EQ(t.foreground(1, 0), 15);  // the current line
    // The key-help line: its text from the left, then blanks, all reverse.
    std::string help = t.rowText(last);
    EXPECT_NE(help.find("F1-Help, F3-Hex, F5-Mark, ESC-Quit"), std::string::npos) << t.dump();
    EXPECT_EQ(t.cellChar(last, 0), U'↑');
    for (int c = 0; c < size.cols; ++c) {
      ASSERT_EQ(t.background(last, c), 7) << "key-help column " << c;
      ASSERT_EQ(t.background(0, c), 7) << "status column " << c;
    }
  }
};

struct FitSizes : FitRun, ::testing::WithParamInterface<Size> {};

TEST_P(FitSizes, TheWindowIsTheWholeTerminal) {
  const Size size = GetParam();
  writeLines("notes.txt", 300, 250);
  start({"--fit", "notes.txt"}, size);
  ASSERT_TRUE(figuresAt(size.cols - 16, "R1      , C1")) << run.screen().dump();
  expectFullScreen(size, 1);

  // A page is the window's rows less one.
  run.send(keys::kPgDn);
  ASSERT_TRUE(rowStartsWith(1, "line " + std::to_string(size.rows - 2) + ".")) << run.screen().dump();
  ASSERT_TRUE(figuresAt(size.cols - 16, "R" + std::to_string(size.rows - 2) + " ")) << run.screen().dump();
  expectFullScreen(size, size.rows - 2);
  run.send(keys::kDown);
  ASSERT_TRUE(rowStartsWith(1, "line " + std::to_string(size.rows - 1) + ".")) << run.screen().dump();
  expectFullScreen(size, size.rows - 1);
  run.send(keys::kCtrlEnd);
  ASSERT_TRUE(rowStartsWith(size.rows - 2, "line 300.")) << run.screen().dump();

  // The hex view's ruler runs the window's width.
  run.send(keys::kCtrlHome + keys::kF3);
  std::string ruler;
  for (int c = 0; c < size.cols; ++c) ruler += "....+....!"[c % 10];
  ASSERT_TRUE(run.waitFor([&](const e2e::VirtualTerminal& t) { return t.rowText(1) == ruler; }))
      << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(3, "6666"));

  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  EXPECT_FALSE(run.screen().altScreen());
}

// The full-screen window follows a resize with the same top line.
TEST_P(FitSizes, ResizeWhileViewingKeepsTheTopLine) {
  const Size size = GetParam();
  const Size other = size.cols == 80 ? Size{60, 200} : Size{24, 80};
  writeLines("notes.txt", 300, 250);
  start({"--fit", "notes.txt"}, size);
  ASSERT_TRUE(figuresAt(size.cols - 16, "R1      , C1")) << run.screen().dump();
  run.send("9" + keys::kDown);
  ASSERT_TRUE(figuresAt(size.cols - 16, "R10 ")) << run.screen().dump();
  run.resize(other.rows, other.cols);
  ASSERT_TRUE(figuresAt(other.cols - 16, "R10 ")) << run.screen().dump();
  run.settle();
  expectFullScreen(other, 10);
  // Keys go on from there at the new size.
  run.send(keys::kPgDn);
  ASSERT_TRUE(rowStartsWith(1, "line " + std::to_string(10 + other.rows - 3) + ".")) << run.screen().dump();
  run.resize(size.rows, size.cols);
  ASSERT_TRUE(figuresAt(size.cols - 16, "R" + std::to_string(10 + other.rows - 3) + " "))
      << run.screen().dump();
  run.settle();
  expectFullScreen(size, 10 + other.rows - 3);
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

// F in -L through a resize: the window takes the new size at once, with the
// input's end on its last text row and the following status kept; lines that
// come later go on at the new size.
TEST_F(FitRun, ResizeWhileFollowingKeepsTheEndInView) {
  writeLines("notes.txt", 100, 20);
  start({"-L", "--fit", "notes.txt"}, Size{25, 80});
  ASSERT_TRUE(figuresAt(64, "R1      , C1")) << run.screen().dump();
  run.send("F");
  ASSERT_TRUE(rowStartsWith(0, "Following the input")) << run.screen().dump();
  ASSERT_TRUE(rowStartsWith(23, "line 100.")) << run.screen().dump();
  run.resize(20, 60);
  ASSERT_TRUE(rowStartsWith(18, "line 100.")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(0, "Following the input")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(19, "End, ^Home-Top")) << run.screen().dump();
  run.resize(40, 120);
  ASSERT_TRUE(rowStartsWith(38, "line 100.")) << run.screen().dump();
  std::ofstream(dir + "/notes.txt", std::ios::app) << "line 101.\n";
  ASSERT_TRUE(rowStartsWith(38, "line 101.")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(0, "Following the input")) << run.screen().dump();
  run.send("x");  // ends following and does nothing else
  ASSERT_TRUE(figuresAt(104, "R64 ")) << run.screen().dump();
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

// Marking goes on through a resize: legend, marks and cursor at the new
// size, and the field file as without one.
TEST_P(FitSizes, ResizeWhileMarking) {
  const Size size = GetParam();
  const Size other = size.cols == 200 ? Size{24, 80} : Size{60, 200};
  writeLines("notes.txt", 100, 250);
  start({"--fit", "notes.txt"}, size);
  ASSERT_TRUE(figuresAt(size.cols - 16, "R1      , C1")) << run.screen().dump();
  run.send("4" + keys::kDown + keys::kF5);
  ASSERT_TRUE(rowStartsWith(size.rows - 1, "MARK F1-Help,ENTER-Save,ESC-Quit")) << run.screen().dump();
  run.send(keys::kRight + keys::kRight + keys::kRight);
  ASSERT_TRUE(figuresAt(size.cols - 16, "R5      , C4")) << run.screen().dump();
  run.resize(other.rows, other.cols);
  ASSERT_TRUE(rowStartsWith(other.rows - 1, "MARK F1-Help,ENTER-Save,ESC-Quit")) << run.screen().dump();
  ASSERT_TRUE(figuresAt(other.cols - 16, "R5      , C4")) << run.screen().dump();
  run.settle();
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(1).rfind("line 5.", 0), 0u) << t.dump();
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(t.background(1, c), 7) << "marked column " << c;
    EXPECT_EQ(t.foreground(1, c), 15) << "marked column " << c;
  }
  EXPECT_NE(t.background(1, 4), 7);
  EXPECT_EQ(t.cursorRow(), 1);
  EXPECT_EQ(t.cursorCol(), 3);
  run.send(keys::kRight);
  ASSERT_TRUE(figuresAt(other.cols - 16, "R5      , C5")) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitFor([&](const e2e::VirtualTerminal& tt) {
    return tt.rowText(other.rows - 1).find("ESC-Quit") != std::string::npos &&
           tt.rowText(other.rows - 1).find("MARK") == std::string::npos;
  })) << run.screen().dump();
  expectFullScreen(other, 5);
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(slurp("kavo$$$$.$$$"), "1\r\n5\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, FitSizes, ::testing::Values(Size{24, 80}, Size{40, 120}, Size{60, 200}),
                         [](const auto& info) { return sizeName(info.param); });

// A -W window stays where it is while it fits, and is brought inside when
// the screen gets too small for it; a larger screen gives it back.
TEST_F(FitRun, WindowStaysOrIsBroughtInside) {
  writeLines("notes.txt", 100, 250);
  start({"--fit", "-W2,100,12,60", "notes.txt"}, Size{60, 200});
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) { return t.cellChar(2, 100) == U'╔'; }))
      << run.screen().dump();
  EXPECT_EQ(run.screen().cellChar(2, 160), U'╗');
  EXPECT_EQ(run.screen().cellChar(15, 100), U'╚');
  run.send(keys::kDown);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) { return t.rowCp437(4).find("line 2.") == 101; }))
      << run.screen().dump();
  // Still fits: stays.
  run.resize(40, 170);
  run.settle();
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.cellChar(2, 100) == U'╔' && t.rowCp437(4).find("line 2.") == 101;
  })) << run.screen().dump();
  // Too small: the corner and the far edge come inside, as -W values do.
  run.resize(24, 80);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.cellChar(2, 45) == U'╔' && t.cellChar(2, 79) == U'╗' && t.cellChar(15, 45) == U'╚';
  })) << run.screen().dump();
  EXPECT_EQ(run.screen().rowCp437(4).find("line 2."), 46u) << run.screen().dump();
  EXPECT_EQ(run.screen().cellChar(2, 100), U' ');
  run.resize(60, 200);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.cellChar(2, 100) == U'╔' && t.cellChar(2, 160) == U'╗' && t.cellChar(2, 45) == U' ';
  })) << run.screen().dump();
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

// A resize while the load waits on its message: the view comes up at the
// size the terminal has by then.
TEST_F(FitRun, ResizeWhileLoadingABigFile) {
  writeLines("big.txt", 20000, 8);
  start({"--fit", "big.txt"}, Size{24, 80});
  ASSERT_TRUE(run.waitForText("Too many lines.")) << run.screen().dump();
  run.resize(40, 120);
  run.settle();
  run.send("k");
  ASSERT_TRUE(rowStartsWith(38, "line 38.")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(1, "line 1."));
  EXPECT_NE(run.screen().rowText(39).find("ESC-Quit"), std::string::npos) << run.screen().dump();
  EXPECT_TRUE(figuresAt(104, "R1      , C1")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

// Without --fit the screen is the console's 80x25 whatever the terminal:
// on 80x24 the key-help line is below the last row, on a larger terminal
// the rest stays blank, and a resize changes neither.
TEST_F(FitRun, WithoutFitTheScreenStays80x25) {
  writeLines("notes.txt", 100, 250);
  start({"notes.txt"}, Size{24, 80});
  ASSERT_TRUE(figuresAt(64, "R1      , C1")) << run.screen().dump();
  EXPECT_EQ(run.screen().rowText(23).rfind("line 23.", 0), 0u) << run.screen().dump();
  run.resize(40, 120);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(24).find("ESC-Quit") != std::string::npos;
  })) << run.screen().dump();
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(0).find("R1      , C1"), 64u);
  EXPECT_EQ(t.rowText(1).size(), 80u);
  EXPECT_EQ(t.rowText(25), "");
  EXPECT_EQ(t.rowText(39), "");
  EXPECT_EQ(t.background(0, 80), -1);
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

}  // namespace
