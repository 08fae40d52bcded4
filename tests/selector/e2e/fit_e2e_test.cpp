// quorvane --fit on a pseudo-terminal: the window's limits are the
// terminal's edges (its default place kept where it fits, brought inside on
// 80x24 so F1=HELP shows), more name columns fit, a resize brings the window
// inside the new screen, and without --fit everything stays inside 80x25.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_run.h"

namespace {

using e2e::RunOptions;
using e2e::VirtualTerminal;
namespace keys = e2e::keys;

struct Size {
  int rows, cols;
};

struct SelectorFit : e2e::ScratchRun {
  SelectorFit() : ScratchRun("quorvane_fit") {}
  void SetUp() override {
    // f000.txt .. f799.txt: more than a 200x60 window's page.
    for (int i = 0; i < 800; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%03d.txt", i);
      std::ofstream(dir + "/" + name) << "x";
    }
  }
  void start(std::vector<std::string> args, Size size, std::vector<std::string> env = {}) {
    args.insert(args.begin(), e2e::buildPath("quorvane"));
    RunOptions options = here(env);
    options.rows = size.rows;
    options.cols = size.cols;
    ASSERT_TRUE(run.start(args, options));
  }
  // The frame's corners stand where the window's values put them, F1=HELP
  // over the bottom-left one.
  static bool framedAt(const VirtualTerminal& t, int top, int left, int bottom, int right) {
    return t.cellChar(top, left) == U'┌' && t.cellChar(top, right) == U'┐' &&
           t.cellChar(bottom, right) == U'┘' && t.rowCp437(bottom).find("F1=HELP") == size_t(left);
  }
  // Nothing of the screen right of column 79 or below row 24.
  static bool onlyInside80x25(const VirtualTerminal& t) {
    for (int r = 0; r < t.rows(); ++r)
      for (int c = (r < 25 ? 80 : 0); c < t.cols(); ++c)
        if (t.cellChar(r, c) != U' ') return false;
    return true;
  }
};

struct FitSizes : SelectorFit, ::testing::WithParamInterface<Size> {};

// The default window: row 12, column 12, 12 rows, 4 columns, where it fits.
TEST_P(FitSizes, DefaultWindowStaysWhereItFits) {
  const Size size = GetParam();
  start({"--fit", "*.*"}, size);
  const int top = size.rows - 1 < 24 ? size.rows - 1 - 12 : 12;
  ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& t) { return framedAt(t, top, 12, top + 12, 12 + 65); }))
      << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), "\r\n");
}

// Values for a window as large as the terminal are taken as they are; more
// name columns show; the cursor moves through them; a choice is handed on.
TEST_P(FitSizes, LargeWindowValuesFitTheTerminal) {
  const Size size = GetParam();
  const int columns = (size.cols - 2 - 2 - 2) / 16;  // the right edge at most two columns in
  const int rows = size.rows - 1 - 2;
  start({"--fit", "*.*", "2", "2", std::to_string(rows), std::to_string(columns)}, size);
  const int right = 2 + 16 * columns + 1;
  ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& t) { return framedAt(t, 2, 2, 2 + rows, right); }))
      << run.screen().dump();
  // The last column of names holds the entries of its grid rows.
  const int gridRows = rows - 4;
  const int lastShown = gridRows * columns - 1 - 3;  // after <KEY-IT-IN>, the drives, ".."
  char name[32];
  std::snprintf(name, sizeof name, " f%03d.txt", lastShown);
  EXPECT_EQ(run.screen().rowCp437(2 + 3 + gridRows).find(name), size_t(3 + 16 * (columns - 1)))
      << run.screen().dump();
  // Right arrows move a grid row's height through the columns.
  for (int i = 0; i < columns - 1; ++i) run.send(keys::kRight);
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  std::snprintf(name, sizeof name, "F%03d.TXT", gridRows * (columns - 1) - 3);
  EXPECT_EQ(result(), upperDir() + "\\" + name + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Terminals, FitSizes, ::testing::Values(Size{24, 80}, Size{40, 120}, Size{60, 200}),
                         [](const auto& info) {
                           return std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
                         });

// A resize brings the window inside the new screen, the cursor on the same
// entry; a resize while moving the window is taken once the move ends.
TEST_F(SelectorFit, ResizeBringsTheWindowInside) {
  start({"--fit", "*.*", "30", "100", "25", "5"}, Size{60, 200});
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) { return framedAt(t, 30, 100, 55, 181); }))
      << run.screen().dump();
  run.send(keys::kDown + keys::kDown + keys::kDown);  // f000.txt
  run.settle();
  run.resize(24, 80);
  // Moved up and left first, then made narrower, until the frame fits.
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) { return framedAt(t, 0, 0, 23, 65); }))
      << run.screen().dump();
  EXPECT_EQ(run.screen().background(7, 1), 3) << "the cursor's entry, reverse";
  EXPECT_EQ(run.screen().rowCp437(7).find(" f000.txt"), 1u) << run.screen().dump();
  // During a move the window stays as it is; once the move ends it is
  // brought inside what the screen has become.
  run.send(keys::kF2);
  ASSERT_TRUE(run.waitForText("Move CURSOR")) << run.screen().dump();
  run.resize(20, 60);
  run.settle();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) { return framedAt(t, 0, 0, 19, 49); }))
      << run.screen().dump();
  // ESC ends a move with the cursor on the first entry, as it always has.
  run.send(keys::kDown + keys::kDown + keys::kDown);
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit()) << run.screen().dump();
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), upperDir() + "\\F000.TXT\r\n");
  EXPECT_EQ(run.stty(), run.sttyAtStart());
}

// QUORVANE_OPTS takes --fit as the command line does.
TEST_F(SelectorFit, FitFromTheEnvironment) {
  start({"*.*", "2", "100", "30", "5"}, Size{60, 200}, {"QUORVANE_OPTS=--fit"});
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) { return framedAt(t, 2, 100, 32, 181); }))
      << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

// Without --fit the same values are brought inside 80x25, on any terminal.
TEST_F(SelectorFit, WithoutFitTheWindowStaysInside80x25) {
  start({"*.*", "2", "100", "30", "5"}, Size{60, 200});
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) { return framedAt(t, 0, 0, 24, 65); }))
      << run.screen().dump();
  EXPECT_TRUE(onlyInside80x25(run.screen())) << run.screen().dump();
  run.resize(40, 120);
  run.settle();
  EXPECT_TRUE(framedAt(run.screen(), 0, 0, 24, 65)) << run.screen().dump();
  EXPECT_TRUE(onlyInside80x25(run.screen())) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

}  // namespace
