// kavo in its place as the system's pager, run for real: git's log with its
// colours through core.pager, git's diff with lines wider than the window,
// and man's overstrike through MANPAGER.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

struct SystemPager : e2e::ScratchRun {
  std::string prog = e2e::buildPath("kavo");
  SystemPager() : ScratchRun("kavo_system_pager") {}
  // The environment git runs in: no one's own configuration.
  std::vector<std::string> gitEnv() const {
    return {"HOME=" + dir,
            "GIT_CONFIG_NOSYSTEM=1",
            "GIT_AUTHOR_NAME=Ann",
            "GIT_AUTHOR_EMAIL=ann@example.org",
            "GIT_COMMITTER_NAME=Ann",
            "GIT_COMMITTER_EMAIL=ann@example.org"};
  }
  // A repository of two commits; the second changes a line wider than the window.
  void makeRepository() {
    std::string env;
    for (const std::string& e : gitEnv()) env += e + " ";
    std::string cmd = "cd '" + dir + "' && export " + env +
                      "&& git init -q repo && cd repo && printf 'short\\n%0200d END\\n' 0 > wide.txt "
                      "&& git add wide.txt && git commit -qm 'first commit' "
                      "&& printf 'short\\n%0200d CHANGED\\n' 1 > wide.txt && git commit -qam 'second commit'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  e2e::RunOptions inRepository() const {
    e2e::RunOptions o = here(gitEnv());
    o.workdir = dir + "/repo";
    return o;
  }
};

TEST_F(SystemPager, GitLogShowsItsColoursThroughCorePager) {
  makeRepository();
  ASSERT_TRUE(run.start({"/usr/bin/git", "-c", "core.pager=" + prog + " -L --ansi", "log", "--color=always"},
                        inRepository()));
  ASSERT_TRUE(run.waitForText("second commit")) << run.screen().dump();
  int row = run.screen().findRow("commit ");
  ASSERT_GE(row, 1) << run.screen().dump();
  // git's commit lines are yellow (SGR 33: PC brown, 6).
  EXPECT_EQ(run.screen().foreground(row, 0), 6) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("^[")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("[33m")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectModesAndScreenBack();
}

TEST_F(SystemPager, GitDiffLinesWiderThanTheWindowAreShiftedTo) {
  makeRepository();
  ASSERT_TRUE(run.start(
      {"/usr/bin/git", "-c", "core.pager=" + prog + " -L --ansi", "diff", "--color=always", "HEAD~1"},
      inRepository()));
  ASSERT_TRUE(run.waitForText("diff --git")) << run.screen().dump();
  int row = run.screen().findRow("+000");
  ASSERT_GE(row, 1) << run.screen().dump();
  // Cut at the window's edge, not wrapped onto the next row.
  EXPECT_EQ(run.rowText(row).size(), 80u) << run.screen().dump();
  EXPECT_EQ(run.rowText(row + 1).rfind("+000", 0), std::string::npos) << run.screen().dump();
  EXPECT_EQ(run.screen().foreground(row, 0), 2) << run.screen().dump();  // added lines are green
  for (int i = 0; i < 15; ++i) run.send(keys::kTab);
  ASSERT_TRUE(run.waitForText("CHANGED")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  expectModesAndScreenBack();
}

TEST_F(SystemPager, ManPagesShowBoldHeadingsThroughManpager) {
  std::string page = std::string(KQ_SOURCE_DIR) + "/man/kavo.1";
  ASSERT_TRUE(
      run.start({"/usr/bin/man", "-l", page}, here({"MANPAGER=" + prog + " -L --text", "MANWIDTH=80"})));
  ASSERT_TRUE(run.waitForText("SYNOPSIS", 5000)) << run.screen().dump();
  int row = run.screen().findRow("NAME");
  ASSERT_GE(row, 1) << run.screen().dump();
  EXPECT_EQ(run.rowText(row), "NAME");
  EXPECT_TRUE(run.screen().bold(row, 0)) << run.screen().dump();
  EXPECT_FALSE(run.screen().bold(row + 1, 8)) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("N^HN")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit(5000));
  EXPECT_EQ(run.exitCode(), 0);
  expectModesAndScreenBack();
}

}  // namespace
