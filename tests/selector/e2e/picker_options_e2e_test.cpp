// The picker options run for real on a pseudo-terminal: --filter narrowing
// as keys arrive and the best match taken by Enter, --directory handing the
// walked-to directory to a shell's cd, --multi --print0 into a file; each
// with and without --fit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

// Each test has /bin/sh start quorvane in a scratch directory, waits for text on the emulated
// screen between keys, and judges the outcome by what the shell echoes or what lands in a file.
// The picker's standard output goes into $(...) or a redirect, so its window has to reach the
// terminal another way. SetUp's files must exist before shell() starts the program that lists
// them.
struct PickerOptionsE2E : e2e::ScratchRun, ::testing::WithParamInterface<bool> {
  std::string prog = e2e::buildPath("quorvane");
  PickerOptionsE2E() : ScratchRun("quorvane_picker") {}
  void SetUp() override {
    for (const char* name : {"alpha.txt", "notes.md", "new_tab.txt", "intro.txt"})
      std::ofstream(dir + "/" + name) << "x";
    std::filesystem::create_directory(dir + "/sub");
  }
  std::string fit() const { return GetParam() ? "--fit " : ""; }
  void shell(const std::string& script) { ASSERT_TRUE(run.start({"/bin/sh", "-c", script}, here())); }
};

TEST_P(PickerOptionsE2E, FilterNarrowsAsTypedAndEnterTakesTheBest) {
  // The single quotes keep the shell from expanding *.*. $? after f=$(...) is the picker's exit
  // code, and the sleep holds the shell open for a moment after the echo.
  shell("f=$('" + prog + "' " + fit() + "--filter --print '*.*'); echo \"rc=$? [$f]\"; sleep 0.3");
  ASSERT_TRUE(run.waitForText(" <KEY-IT-IN>")) << run.screen().dump();
  run.send("n");
  run.settle();
  run.send("t");
  ASSERT_TRUE(run.waitForText("Filter: nt")) << run.screen().dump();
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return !t.contains(" alpha.txt") && !t.contains("<KEY-IT-IN>");
  })) << run.screen().dump();
  run.send(keys::kEnter);
  // In new_tab.txt both n and t start a word, in intro.txt neither does, so new_tab.txt wins
  // although both match.
  ASSERT_TRUE(run.waitForText("rc=0 [" + dir + "/new_tab.txt]")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  expectHandedBack();
}

TEST_P(PickerOptionsE2E, FilterEscClearsThenCancels) {
  shell("f=$('" + prog + "' " + fit() + "--filter --print '*.*'); echo \"rc=$? [$f]\"; sleep 0.3");
  ASSERT_TRUE(run.waitForText(" <KEY-IT-IN>")) << run.screen().dump();
  run.send("zz");
  ASSERT_TRUE(run.waitForText("Nothing matches")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitForText(" <KEY-IT-IN>")) << run.screen().dump();
  // Lets the first ESC take effect by itself; two arriving together could be read as one key
  // sequence.
  run.settle();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitForText("rc=1 []")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
}

TEST_P(PickerOptionsE2E, DirectoryHandsTheWalkedToDirectoryToCd) {
  shell("cd \"$('" + prog + "' " + fit() + "--directory --print)\" && echo \"in [$(pwd)]\"; sleep 0.3");
  ASSERT_TRUE(run.waitForText(" ./sub")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains(" alpha.txt"));
  run.send("s");
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitForText("sub\\*.*")) << run.screen().dump();
  run.send(keys::kHome);
  run.settle();
  // Enter on the second entry of sub's list ends the picker with sub, whereas Enter on ./sub only
  // opened it.
  run.send(keys::kDown);
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitForText("in [" + dir + "/sub]")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  expectHandedBack();
}

TEST_P(PickerOptionsE2E, MultiPrint0HandsOnTheMarkedNamesExactly) {
  std::ofstream(dir + "/line\nfeed.txt") << "x";
  shell("'" + prog + "' " + fit() + "--multi --print0 '*.*' > out.bin; echo \"rc=$?\"; sleep 0.3");
  ASSERT_TRUE(run.waitForText(" alpha.txt")) << run.screen().dump();
  // alpha.txt, intro.txt, line?feed.txt, new_tab.txt, notes.md after ./sub:
  // mark alpha.txt and the one with the line feed.
  for (int i = 0; i < 4; ++i) {
    run.send(keys::kDown);
    run.settle();
  }
  // Insert also steps down: four Downs from entry 0 reach alpha.txt at 4, Insert marks it and
  // moves to 5, and one Down gives 6, the name with the line feed.
  run.send("\x1b[2~");  // Insert
  run.settle();
  run.send(keys::kDown);
  run.settle();
  run.send("\x14");  // ^T
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitForText("rc=0")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  expectHandedBack();
  // Built by count, since a "\0" literal would give an empty string. A NUL ends each name, the
  // last one too.
  std::string nul(1, '\0');
  EXPECT_EQ(slurp("out.bin"), dir + "/alpha.txt" + nul + dir + "/line\nfeed.txt" + nul);
}

INSTANTIATE_TEST_SUITE_P(FitOrNot, PickerOptionsE2E, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fit" : "Console"; });

}  // namespace
