// kavo on a pseudo-terminal in a scratch directory: started on its arguments
// and waited for until its status line shows the first line; stopped with ESC,
// the shell's modes and the normal screen checked.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "scratch_run.h"

namespace e2e {

struct ViewerRun : ScratchRun {
  using ScratchRun::ScratchRun;

  void start(const std::vector<std::string>& args, std::vector<std::string> env = {}) {
    std::vector<std::string> argv{buildPath("kavo")};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(run.start(argv, here(std::move(env))));
    ASSERT_TRUE(waitStatus("R1")) << run.screen().dump();
    run.settle();
  }
  bool waitStatus(const std::string& figure) {
    return run.waitFor(
        [&](const VirtualTerminal& t) { return t.rowText(0).find(figure) != std::string::npos; });
  }
  void quit() {
    run.send(keys::kEsc);
    ASSERT_TRUE(run.waitExit());
    EXPECT_EQ(run.stty(), run.sttyAtStart());
    EXPECT_FALSE(run.screen().altScreen());
  }
};

}  // namespace e2e
