// kavo -L on a pseudo-terminal: a pipe on standard input and a FIFO with the
// keys from the terminal, a sparse file past 4 GiB opening at once, a procfs
// file, and the KAVO variable choosing the mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "harness.h"
#include "scratch_dir.h"

namespace {

using e2e::PtyRun;

const char* const kLineFeed = "\u25D9";  // the line feed's glyph ends each text line
namespace keys = e2e::keys;

struct IndexModeRun : ::testing::Test {
  ScratchDir scratch{"kavo_index_e2e"};
  const std::string dir = scratch.path;
  PtyRun run;

  void start(const std::vector<std::string>& argv, std::vector<std::string> env = {}) {
    e2e::RunOptions options;
    options.workdir = dir;
    options.env = std::move(env);
    ASSERT_TRUE(run.start(argv, options));
  }
  void startShell(const std::string& command, std::vector<std::string> env = {}) {
    start({"/bin/sh", "-c", command}, std::move(env));
  }
  bool statusHas(const std::string& text, int timeoutMs = 3000) {
    return run.waitFor(
        [&](const e2e::VirtualTerminal& t) { return t.rowText(0).find(text) != std::string::npos; },
        timeoutMs);
  }
  void quit() {
    run.send(keys::kEsc);
    ASSERT_TRUE(run.waitExit());
    EXPECT_EQ(run.exitCode(), 0);
    EXPECT_EQ(run.stty(), run.sttyAtStart());
  }
};

TEST_F(IndexModeRun, PipeOnStandardInputWithKeysFromTheTerminal) {
  startShell("seq 1 100000 | " + e2e::buildPath("kavo") + " -L");
  ASSERT_TRUE(run.waitForText("1")) << run.screen().dump();
  EXPECT_TRUE(run.screen().rowText(0).rfind("-", 0) == 0) << run.screen().dump();
  run.send(keys::kCtrlEnd);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(23) == std::string("100000") + kLineFeed;
  })) << run.screen().dump();
  EXPECT_TRUE(statusHas("R99978"));
  run.send("50000G");
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(1) == std::string("50000") + kLineFeed;
  })) << run.screen().dump();
  quit();
}

TEST_F(IndexModeRun, DashReadsStandardInput) {
  startShell("printf 'first\\nsecond\\n' | " + e2e::buildPath("kavo") + " -L -");
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(2) == std::string("second") + kLineFeed;
  })) << run.screen().dump();
  quit();
}

TEST_F(IndexModeRun, StreamShowsLinesAsTheyCome) {
  startShell("(echo early; sleep 1; echo late) | " + e2e::buildPath("kavo") + " -L");
  ASSERT_TRUE(run.waitFor(
      [](const e2e::VirtualTerminal& t) { return t.rowText(1) == std::string("early") + kLineFeed; }, 900))
      << run.screen().dump();
  ASSERT_TRUE(run.waitFor(
      [](const e2e::VirtualTerminal& t) { return t.rowText(2) == std::string("late") + kLineFeed; }, 3000))
      << run.screen().dump();
  quit();
}

TEST_F(IndexModeRun, FifoNamedOnTheCommandLine) {
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  startShell("(seq 1 500 > " + fifo + ") & " + e2e::buildPath("kavo") + " -L " + fifo + "; wait");
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(1) == std::string("1") + kLineFeed;
  })) << run.screen().dump();
  run.send(keys::kCtrlEnd);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(23) == std::string("500") + kLineFeed;
  })) << run.screen().dump();
  quit();
}

// 5 GiB of which only the start and the end hold data: the first frame comes
// without reading the file, and the end shows its last line once counted.
TEST_F(IndexModeRun, SparseFilePastFourGibOpensAtOnce) {
  std::string name = dir + "/sparse";
  {
    int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    const char head[] = "first line\nsecond line\n";
    ASSERT_EQ(write(fd, head, sizeof head - 1), ssize_t(sizeof head - 1));
    const char tail[] = "\nthe last line\n";
    ASSERT_EQ(pwrite(fd, tail, sizeof tail - 1, (int64_t(5) << 30) - int64_t(sizeof tail - 1)),
              ssize_t(sizeof tail - 1));
    close(fd);
  }
  auto started = std::chrono::steady_clock::now();
  start({e2e::buildPath("kavo"), "-L", name});
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(2) == std::string("second line") + kLineFeed;
  })) << run.screen().dump();
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  // Reading 5 GiB takes seconds; the first frame does not wait for it. (A
  // bound generous enough for a loaded machine, not a speed figure.)
  EXPECT_LT(ms.count(), 1500);
  quit();
}

TEST_F(IndexModeRun, ProcFileReadToItsEnd) {
  start({e2e::buildPath("kavo"), "-L", "/proc/self/status"});
  ASSERT_TRUE(run.waitForText("Name:")) << run.screen().dump();
  EXPECT_TRUE(statusHas("status"));
  run.send(keys::kCtrlEnd);
  run.settle();
  EXPECT_NE(run.screen().dump().find(":"), std::string::npos);
  quit();
}

TEST_F(IndexModeRun, CpuinfoOpens) {
  start({e2e::buildPath("kavo"), "-L", "/proc/cpuinfo"});
  ASSERT_TRUE(run.waitForText("processor")) << run.screen().dump();
  run.send(keys::kCtrlEnd);
  run.settle();
  quit();
}

// A device that never ends: the first frame shows what its first line holds,
// a move that asks for a line that never comes shows its progress and stops
// on ESC, and the viewer still quits.
TEST_F(IndexModeRun, EndlessDeviceIsReadOnlyAsFarAsAsked) {
  start({e2e::buildPath("kavo"), "-L", "/dev/zero"});
  ASSERT_TRUE(statusHas("zero")) << run.screen().dump();
  run.send(keys::kDown);
  ASSERT_TRUE(statusHas("Reading... line 1 (ESC stops)")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(statusHas("R1      , C1")) << run.screen().dump();
  quit();
}

// A file-size limit (a megabyte or two: ulimit counts blocks of 512 or 1024
// bytes) stops the spool of an endless pipe during ^End: the viewer is not
// ended by the limit's signal; the stream shows up to its last whole line
// and a marker, the status line and standard error say why, and the quit
// exits with 12.
TEST_F(IndexModeRun, FileSizeLimitCutsAnEndlessPipe) {
  startShell("ulimit -f 2048; yes | " + e2e::buildPath("kavo") + " -L 2>err");
  ASSERT_TRUE(run.waitForText("y")) << run.screen().dump();
  run.send(keys::kCtrlEnd);
  ASSERT_TRUE(statusHas("Cannot spool the input: File too large")) << run.screen().dump();
  EXPECT_EQ(run.screen().rowText(23), std::string("<File-Truncated-Bytes>") + kLineFeed)
      << run.screen().dump();
  EXPECT_EQ(run.screen().rowText(22), std::string("y") + kLineFeed) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 12);
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  std::ifstream err(dir + "/err");
  std::string text((std::istreambuf_iterator<char>(err)), {});
  EXPECT_EQ(text, "kavo: -: cannot spool the input: File too large\n");
}

TEST_F(IndexModeRun, KavoVariableChoosesTheMode) {
  startShell("printf 'from a pipe\\n' | " + e2e::buildPath("kavo"), {"KAVO=-L -C31,14,112"});
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(1) == std::string("from a pipe") + kLineFeed;
  })) << run.screen().dump();
  EXPECT_EQ(run.screen().foreground(1, 0), 14);  // the current line in the bright colour, 14
  quit();
}

TEST_F(IndexModeRun, WithoutTheModeAPipeGetsTheUsageScreen) {
  startShell("printf 'x\\n' | " + e2e::buildPath("kavo"));
  ASSERT_TRUE(run.waitForText("Usage is:")) << run.screen().dump();
  run.send("x");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 2);
}

}  // namespace

// F on a real terminal: the lines a pipe sends later, and those appended to a
// file, come into view with no key pressed; the key that ends following is
// not acted on (q does not quit); ESC then quits as ever.
TEST_F(IndexModeRun, FollowShowsWhatAPipeSendsLater) {
  // The pipe stays open a while after "second": the shell ends when it closes.
  startShell("(echo first; sleep 1; echo second; sleep 3) | " + e2e::buildPath("kavo") + " -L");
  ASSERT_TRUE(run.waitForText("first")) << run.screen().dump();
  run.send("F");
  ASSERT_TRUE(statusHas("Following the input; any key stops")) << run.screen().dump();
  ASSERT_TRUE(run.waitForText("second", 5000)) << run.screen().dump();
  run.send("q");
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(0).find("Following") == std::string::npos;
  })) << run.screen().dump();
  EXPECT_FALSE(run.exited());
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit(8000));
  EXPECT_EQ(run.exitCode(), 0);
}

TEST_F(IndexModeRun, FollowShowsLinesAppendedToAFile) {
  {
    std::ofstream f(dir + "/log");
    for (int i = 1; i <= 100; ++i) f << "line " << i << "\n";
  }
  start({e2e::buildPath("kavo"), "-L", "--keys=less", "log"});
  ASSERT_TRUE(run.waitForText("line 1")) << run.screen().dump();
  run.send("F");
  ASSERT_TRUE(run.waitForText("line 100")) << run.screen().dump();
  {
    std::ofstream f(dir + "/log", std::ios::app);
    f << "appended while followed\n";
  }
  ASSERT_TRUE(run.waitForText("appended while followed", 3000)) << run.screen().dump();
  run.send("x");
  EXPECT_FALSE(run.exited());
  quit();
}
