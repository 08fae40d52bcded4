// One viewer run and one selector run of the end-to-end kind under valgrind's
// memcheck: paging, the hex view, marking, listing, walking into a directory
// and choosing a file, each ending normally with no memory error reported.
// Slow, so registered apart from the default run: ctest -C valgrind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"
#include "scratch_dir.h"

namespace {

using e2e::PtyRun;
using e2e::RunOptions;
using e2e::VirtualTerminal;
namespace keys = e2e::keys;

constexpr int kSlow = 15000;  // programs under valgrind start and draw slowly

struct Memcheck : ::testing::Test {
  ScratchDir scratch{"memcheck_e2e"};
  const std::string dir = scratch.path;
  PtyRun run;
  void start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {KQ_VALGRIND,
                                     "-q",
                                     "--error-exitcode=99",
                                     "--leak-check=full",
                                     "--errors-for-leak-kinds=definite",
                                     "--suppressions=" KQ_MEMCHECK_SUPP,
                                     "--log-file=" + dir + "/memcheck.log"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunOptions options;
    options.workdir = dir;
    ASSERT_TRUE(run.start(argv, options));
  }
  std::string log() const {
    std::ifstream in(dir + "/memcheck.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool rowHas(int row, const std::string& text) {
    return run.waitFor(
        [&](const VirtualTerminal& t) { return t.rowText(row).find(text) != std::string::npos; }, kSlow);
  }
  void expectCleanEnd() {
    ASSERT_TRUE(run.waitExit(kSlow));
    EXPECT_EQ(run.exitCode(), 0) << log();  // 99: memcheck found errors
    EXPECT_EQ(log().find("Invalid"), std::string::npos) << log();
    EXPECT_EQ(run.stty(), run.sttyAtStart());
  }
};

TEST_F(Memcheck, ViewerPagesHexMarksAndQuits) {
  {
    std::ofstream f(dir + "/notes.txt");
    for (int i = 1; i <= 300; ++i) f << "line " << i << " of the notes\n";
  }
  start({e2e::buildPath("kavo"), "notes.txt"});
  ASSERT_TRUE(rowHas(1, "line 1 of")) << run.screen().dump();
  run.send(keys::kPgDn);
  ASSERT_TRUE(rowHas(1, "line 23 of")) << run.screen().dump();
  run.send(keys::kF3);
  ASSERT_TRUE(rowHas(1, "....+....!")) << run.screen().dump();
  run.send(keys::kF3 + keys::kCtrlEnd);
  ASSERT_TRUE(rowHas(23, "line 300 of")) << run.screen().dump();
  run.send(keys::kF5);
  ASSERT_TRUE(rowHas(24, "MARK")) << run.screen().dump();
  run.send(keys::kRight + keys::kRight + keys::kEnter);
  ASSERT_TRUE(run.waitFor(
      [](const VirtualTerminal& t) { return t.rowText(24).find("MARK") == std::string::npos; }, kSlow));
  run.send(keys::kEsc);
  expectCleanEnd();
}

// The same through -L's line index: the file read as it is viewed, a search,
// the end, a far line.
TEST_F(Memcheck, IndexModeViewerSearchesAndQuits) {
  {
    std::ofstream f(dir + "/notes.txt");
    for (int i = 1; i <= 3000; ++i)
      f << "line " << i << " of the notes" << std::string(size_t(i % 97), '.') << "\n";
  }
  start({e2e::buildPath("kavo"), "-L", "notes.txt"});
  ASSERT_TRUE(rowHas(1, "line 1 of")) << run.screen().dump();
  run.send("/line 2500 \r");
  ASSERT_TRUE(rowHas(1, "line 2500 of")) << run.screen().dump();
  run.send(keys::kF3 + keys::kCtrlEnd);  // the hex view's last page
  ASSERT_TRUE(rowHas(18, "line 3000 of")) << run.screen().dump();
  run.send(keys::kF3 + std::string("100G"));
  ASSERT_TRUE(rowHas(1, "line 100 of")) << run.screen().dump();
  run.send(keys::kEsc);
  expectCleanEnd();
}

TEST_F(Memcheck, SelectorWalksIntoADirectoryAndChoosesAFile) {
  std::filesystem::create_directory(dir + "/sub");
  for (const char* name : {"alpha.txt", "beta.txt", "sub/inner.dat"}) std::ofstream(dir + "/" + name) << "x";
  start({e2e::buildPath("quorvane"), "*.*"});
  ASSERT_TRUE(run.waitForText("Directory of:", kSlow)) << run.screen().dump();
  // <KEY-IT-IN>, <-C->, .., ./sub
  run.send(keys::kDown + keys::kDown + keys::kDown + keys::kEnter);
  ASSERT_TRUE(run.waitForText("\\sub\\*.*", kSlow)) << run.screen().dump();
  run.send(keys::kF1);
  run.settle(300, kSlow);
  run.send("x");
  run.settle(300, kSlow);
  run.send("i");
  run.settle(300, kSlow);
  run.send(keys::kEnter);
  expectCleanEnd();
  std::ifstream in(dir + "/MURAVELT.$$$", std::ios::binary);
  std::string result(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(result.find("\\SUB\\INNER.DAT\r\n"), std::string::npos) << result;
}

}  // namespace
