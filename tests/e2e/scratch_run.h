// A test that runs the programs of the build on a pseudo-terminal in a
// scratch directory of its own, and reads back what they leave there.
//
//   struct NotesRun : e2e::ScratchRun {
//     NotesRun() : ScratchRun("notes_run") {}
//   };
//   TEST_F(NotesRun, Quits) {
//     ASSERT_TRUE(run.start({e2e::buildPath("quorvane")}, here()));
//     ...
//     EXPECT_EQ(result(), upperDir() + "\\NOTES.TXT\r\n");
//     expectHandedBack();
//   }
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "scratch_dir.h"

namespace e2e {

struct ScratchRun : ::testing::Test {
  ScratchDir scratch;
  const std::string dir = scratch.path;
  PtyRun run;

  explicit ScratchRun(const std::string& prefix) : scratch(prefix) {}

  // A run in the directory, `env` applied over the base environment.
  RunOptions here(std::vector<std::string> env = {}) const {
    RunOptions options;
    options.workdir = dir;
    options.env = std::move(env);
    return options;
  }
  // A file of the directory as it stands, or "<missing>".
  std::string slurp(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
  }
  // The selector's result file.
  std::string result(const std::string& name = "MURAVELT.$$$") const { return slurp(name); }
  // The directory as the selector names it: "C:\TMP\NAME_X".
  std::string upperDir() const {
    std::string s = "C:" + dir;
    for (char& c : s) {
      if (c == '/') c = '\\';
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return s;
  }
  // After the end: the shell's modes and the normal screen.
  void expectModesAndScreenBack() {
    EXPECT_EQ(run.stty(), run.sttyAtStart());
    EXPECT_FALSE(run.screen().altScreen()) << run.screen().dump();
  }
  // And the cursor shown.
  void expectHandedBack() {
    expectModesAndScreenBack();
    EXPECT_TRUE(run.screen().cursorVisible());
  }
};

}  // namespace e2e
