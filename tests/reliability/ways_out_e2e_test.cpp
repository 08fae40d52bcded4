// Every way out of both programs on a pseudo-terminal: the signals a user
// sends, Ctrl-Z and fg under a job-control shell, the viewer's failure exits,
// and resizes in the middle of loading, marking and moving the window. After
// each the terminal is as the shell had it, and the selector's result file
// holds exactly one line.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "both_programs.h"
#include "scratch_run.h"

namespace {

using e2e::RunOptions;
using e2e::VirtualTerminal;
namespace keys = e2e::keys;

struct WaysOut : e2e::ScratchRun {
  WaysOut() : ScratchRun("ways_out") {}
  void SetUp() override {
    writeLines("notes.txt", 100);
    for (const char* name : {"alpha.txt", "beta.txt"}) std::ofstream(dir + "/" + name) << "x";
    // A stale result from an earlier run: it must never survive a run.
    std::ofstream(dir + "/MURAVELT.$$$") << "C:\\STALE\r\n";
  }
  void writeLines(const std::string& name, int count, int width = 40) {
    scratch.write(name, dottedLines(count, width));
  }
  static const char* readyText(Program p) { return p == Program::viewer ? "line 1." : "Directory of:"; }
  void start(std::vector<std::string> argv, std::vector<std::string> env = {}) {
    ASSERT_TRUE(run.start(argv, here(std::move(env))));
  }
  bool rowHas(int row, const std::string& text, int timeoutMs = 2000) {
    return run.waitFor(
        [&](const VirtualTerminal& t) { return t.rowText(row).find(text) != std::string::npos; }, timeoutMs);
  }
};

struct SignalCase {
  const char* name;
  Program program;
  int sig;
  const char* typed;  // sent as its control key through the terminal, or null
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

struct SignalWayOut : WaysOut, ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalWayOut, EndsBySignalWithTheTerminalBack) {
  const SignalCase& c = GetParam();
  start(argvOf(c.program));
  ASSERT_TRUE(run.waitForText(readyText(c.program))) << run.screen().dump();
  if (c.typed)
    run.send(c.typed);
  else
    run.signal(c.sig);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.termSignal(), c.sig);
  expectHandedBack();
  if (c.program == Program::selector)
    EXPECT_EQ(result(), "\r\n");  // the cancel result, one line
  else
    EXPECT_EQ(result(), "C:\\STALE\r\n");  // the viewer leaves it alone
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalWayOut,
                         ::testing::Values(SignalCase{"ViewerSIGINT", Program::viewer, SIGINT, nullptr},
                                           SignalCase{"ViewerSIGTERM", Program::viewer, SIGTERM, nullptr},
                                           SignalCase{"ViewerSIGHUP", Program::viewer, SIGHUP, nullptr},
                                           SignalCase{"ViewerSIGQUIT", Program::viewer, SIGQUIT, nullptr},
                                           SignalCase{"ViewerCtrlC", Program::viewer, SIGINT, "\x03"},
                                           SignalCase{"SelectorSIGINT", Program::selector, SIGINT, nullptr},
                                           SignalCase{"SelectorSIGHUP", Program::selector, SIGHUP, nullptr},
                                           SignalCase{"SelectorSIGQUIT", Program::selector, SIGQUIT, nullptr},
                                           SignalCase{"SelectorCtrlC", Program::selector, SIGINT, "\x03"},
                                           SignalCase{"SelectorCtrlBackslash", Program::selector, SIGQUIT,
                                                      "\x1c"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct StopWayOut : WaysOut, ::testing::WithParamInterface<Program> {};

// Under a job-control shell: Ctrl-Z gives the terminal back, fg redraws, and
// the program then ends as usual.
TEST_P(StopWayOut, CtrlZThenFgThenEsc) {
  Program p = GetParam();
  std::vector<std::string> argv = argvOf(p);
  start({"/bin/sh", "-c", "set -m; \"$0\" \"$1\"; echo STOPPED; read x; fg", argv[0], argv[1]});
  ASSERT_TRUE(run.waitForText(readyText(p))) << run.screen().dump();
  std::string raw = run.stty();
  run.send("\x1a");
  ASSERT_TRUE(run.waitForText("STOPPED")) << run.screen().dump();
  expectHandedBack();
  if (p == Program::selector) {
    EXPECT_EQ(result(), "C:\\STALE\r\n");  // not ended: nothing written yet
  }
  run.send("\r");
  ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& t) {
    return t.altScreen() && t.contains(readyText(p));
  })) << run.screen().dump();
  EXPECT_EQ(run.stty(), raw);
  if (p == Program::viewer) {
    run.send(keys::kDown);
    EXPECT_TRUE(rowHas(1, "line 2.")) << run.screen().dump();
  } else {
    run.send(keys::kDown);
    run.settle();
  }
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  if (p == Program::selector) {
    EXPECT_EQ(result(), "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, StopWayOut, ::testing::Values(Program::viewer, Program::selector),
                         [](const auto& info) {
                           return std::string(info.param == Program::viewer ? "Viewer" : "Selector");
                         });

// The program's process: the job-control shell's one child.
pid_t childOf(pid_t shell) {
  std::ifstream in("/proc/" + std::to_string(shell) + "/task/" + std::to_string(shell) + "/children");
  pid_t child = -1;
  in >> child;
  return child;
}

// Stopped and continued by signals from elsewhere (kill -TSTP, kill -CONT),
// then brought back with fg after the shell set its own modes: continued in
// the background the program leaves the terminal to the shell, and after fg
// the first key typed is read.
TEST_P(StopWayOut, ContinuedInTheBackgroundThenFgReadsTheFirstKey) {
  Program p = GetParam();
  std::vector<std::string> argv = argvOf(p);
  start({"/bin/sh", "-c", "set -m; \"$0\" \"$1\"; echo STOPPED; read x; stty sane; echo FG; fg", argv[0],
         argv[1]});
  ASSERT_TRUE(run.waitForText(readyText(p))) << run.screen().dump();
  std::string raw = run.stty();
  pid_t program = childOf(run.pid());
  ASSERT_GT(program, 0);
  kill(program, SIGTSTP);
  ASSERT_TRUE(run.waitForText("STOPPED")) << run.screen().dump();
  kill(program, SIGCONT);
  run.settle(200);
  // The shell still has the terminal: its screen and its modes.
  EXPECT_FALSE(run.screen().altScreen()) << run.screen().dump();
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  run.send("\r");
  ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& t) {
    return t.altScreen() && t.contains(readyText(p));
  })) << run.screen().dump();
  EXPECT_EQ(run.stty(), raw);
  if (p == Program::viewer) {
    run.send(keys::kDown);
    EXPECT_TRUE(rowHas(1, "line 2.")) << run.screen().dump();
    run.send(keys::kEsc);
  } else {
    run.send("b");
    run.settle();
    run.send(keys::kEnter);
  }
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  if (p == Program::selector) {
    EXPECT_EQ(result(), upperDir() + "\\BETA.TXT\r\n");
  }
}

// The viewer's own memory as a file: its first page is never mapped, so the
// first read fails.
std::string failingReadFile() {
  const char* f = "/proc/self/mem";
  return access(f, R_OK) == 0 ? f : "";
}

struct FailureCase {
  const char* name;
  std::string file;          // "" : a file whose reads fail
  int fileBytes;             // a file of this many bytes is written under `file`
  std::string failingSizes;  // requests malloc refuses, or empty
  const char* message;
  int exitCode;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

struct ViewerFailureExit : WaysOut, ::testing::WithParamInterface<FailureCase> {};

TEST_P(ViewerFailureExit, ShowsTheMessageTakesAKeyAndEndsWithItsCode) {
  const FailureCase& c = GetParam();
  std::string file = c.file;
  std::vector<std::string> env;
  if (file.empty()) {
    file = failingReadFile();
    if (file.empty()) GTEST_SKIP() << "no file whose reads fail";
  } else {
    std::ofstream(dir + "/" + file, std::ios::binary) << std::string(size_t(c.fileBytes), 'x');
  }
  if (!c.failingSizes.empty()) {
#ifdef KQ_SANITIZED_PROGRAMS
    GTEST_SKIP() << "the sanitizers' own allocator cannot be interposed";
#else
    env = {std::string("LD_PRELOAD=") + KQ_FAILING_MALLOC, "KQ_TEST_FAILING_SIZES=" + c.failingSizes};
#endif
  }
  start({e2e::buildPath("kavo"), file}, env);
  ASSERT_TRUE(run.waitForText(c.message)) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("Any key continues"));
  EXPECT_TRUE(run.screen().altScreen());
  run.send("k");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), c.exitCode);
  expectHandedBack();
}

// A file of 8099 bytes asks for a first chunk of 8100 bytes, then 6052 and
// 4004; the table takes 2048 and the screen copies 4000 each.
INSTANTIATE_TEST_SUITE_P(
    Exits, ViewerFailureExit,
    ::testing::Values(FailureCase{"ReadFailureIsCode12", "", 0, "", "Error reading input file.", 12},
                      FailureCase{"FirstChunkFailsIsCode5", "f", 8099, "8100,6052,4004",
                                  "Insufficient Memory", 5},
                      FailureCase{"TableFailsIsCode5", "f", 8099, "2048,1024", "Insufficient Memory", 5},
                      FailureCase{"ScreenCopiesFailIsCode4", "f", 10, "4000", "Insufficient Memory", 4}),
    [](const auto& info) { return std::string(info.param.name); });

// Every ending for want of memory tells why on standard error, in either
// mode: in the index mode the index's scan buffer is refused.
struct MemoryEndingCase {
  const char* name;
  std::vector<std::string> args;
  std::string failingSizes;
};

void PrintTo(const MemoryEndingCase& c, std::ostream* os) { *os << c.name; }

struct ViewerMemoryEnding : WaysOut, ::testing::WithParamInterface<MemoryEndingCase> {};

TEST_P(ViewerMemoryEnding, IsToldOnStandardErrorAfterTheHandBack) {
#ifdef KQ_SANITIZED_PROGRAMS
  GTEST_SKIP() << "the sanitizers' own allocator cannot be interposed";
#endif
  const MemoryEndingCase& c = GetParam();
  std::ofstream(dir + "/f", std::ios::binary) << std::string(8099, 'x');
  std::vector<std::string> argv = {e2e::buildPath("kavo")};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  start(argv, {std::string("LD_PRELOAD=") + KQ_FAILING_MALLOC, "KQ_TEST_FAILING_SIZES=" + c.failingSizes});
  ASSERT_TRUE(run.waitForText("Insufficient Memory")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("kavo: f:"));
  run.send("k");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 5);
  expectHandedBack();
  EXPECT_TRUE(run.screen().contains("kavo: f: Cannot allocate memory")) << run.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(Modes, ViewerMemoryEnding,
                         ::testing::Values(MemoryEndingCase{"Default", {"f"}, "8100,6052,4004"},
                                           MemoryEndingCase{"Index", {"-L", "f"}, "1040400"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A resize while the load waits on its message, then more of them: the
// screen comes back whole at each size.
TEST_F(WaysOut, ResizeWhileLoadingABigFile) {
  writeLines("big.txt", 20000, 8);
  start({e2e::buildPath("kavo"), "big.txt"});
  run.resize(20, 60);
  // The message rows lie below a 20-row terminal: seen once it grows again.
  run.pump(150);
  run.resize(30, 100);
  ASSERT_TRUE(run.waitForText("Too many lines.")) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("Partial File Displayed."));
  run.resize(25, 80);
  run.settle();
  run.send("k");
  ASSERT_TRUE(rowHas(1, "line 1.")) << run.screen().dump();
  EXPECT_TRUE(rowHas(23, "line 23."));
  EXPECT_TRUE(rowHas(24, "ESC-Quit"));
  run.send(keys::kCtrlEnd);
  EXPECT_TRUE(rowHas(23, "<File-Truncated-Lines>")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

TEST_F(WaysOut, ResizeWhileMarkingAField) {
  start({e2e::buildPath("kavo"), "notes.txt"});
  ASSERT_TRUE(run.waitForText("line 1."));
  run.send(keys::kF5);
  ASSERT_TRUE(rowHas(24, "MARK F1-Help,ENTER-Save,ESC-Quit")) << run.screen().dump();
  run.resize(18, 50);
  run.settle();
  run.send(keys::kRight + keys::kRight);
  run.settle();
  run.resize(25, 80);
  ASSERT_TRUE(rowHas(24, "MARK F1-Help,ENTER-Save,ESC-Quit")) << run.screen().dump();
  EXPECT_TRUE(rowHas(0, "C3")) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) {
    return t.rowText(24).find("ESC-Quit") != std::string::npos &&
           t.rowText(24).find("MARK") == std::string::npos;
  })) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  std::ifstream f(dir + "/kavo$$$$.$$$", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "1\r\n3\r\n");
  expectHandedBack();
}

TEST_F(WaysOut, ResizeWhileMovingTheSelectorWindow) {
  start({e2e::buildPath("quorvane"), "*.*", "5", "5", "10", "2"});
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  ASSERT_EQ(run.screen().cellChar(5, 5), U'┌') << run.screen().dump();
  run.send(keys::kF2);
  run.settle();
  run.resize(20, 60);
  run.settle();
  run.send(keys::kRight + keys::kRight + keys::kDown);
  run.settle();
  run.resize(25, 80);
  run.settle();
  run.send(keys::kEnter);
  // Moved two columns right and a row down, drawn whole after the resizes.
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) {
    return t.cellChar(6, 7) == U'┌' && t.rowText(7).find("Directory of:") != std::string::npos;
  })) << run.screen().dump();
  EXPECT_EQ(run.screen().cellChar(16, 7 + 33), U'┘') << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), "\r\n");
  expectHandedBack();
}

struct TinyTerminal : WaysOut, ::testing::WithParamInterface<Program> {};

// A terminal shrunk to one cell, or to no size at all, and grown back: the
// program carries on and draws everything again.
TEST_P(TinyTerminal, ShrinkToNothingAndBack) {
  Program p = GetParam();
  start(argvOf(p));
  ASSERT_TRUE(run.waitForText(readyText(p))) << run.screen().dump();
  run.resize(1, 1);
  run.settle();
  run.send(keys::kDown);
  run.settle();
  run.resize(2, 5);
  run.settle();
  run.resize(25, 80);
  // The viewer has moved down a line; the selector's cursor a name.
  const std::string after = p == Program::viewer ? "line 2." : "Directory of:";
  ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& t) {
    return t.rowText(1).find(after) != std::string::npos || t.rowText(13).find(after) != std::string::npos;
  })) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("F1"));
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Programs, TinyTerminal, ::testing::Values(Program::viewer, Program::selector),
                         [](const auto& info) {
                           return std::string(info.param == Program::viewer ? "Viewer" : "Selector");
                         });

// A FIFO planted at the name the program writes (the selector's result, the
// viewer's field file) is replaced by a regular file: nothing waits on it,
// and a signal still ends the run at once with the terminal given back.
struct PlantedFifoCase {
  const char* name;
  Program program;
  std::vector<std::string> keys;  // sent one after the other
  int sig;                        // then sent, or 0
  const char* file;
  const char* content;
};

void PrintTo(const PlantedFifoCase& c, std::ostream* os) { *os << c.name; }

struct PlantedFifo : WaysOut, ::testing::WithParamInterface<PlantedFifoCase> {};

TEST_P(PlantedFifo, IsReplacedAndNothingWaits) {
  const PlantedFifoCase& c = GetParam();
  std::string path = dir + "/" + c.file;
  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
  start(argvOf(c.program));
  ASSERT_TRUE(run.waitForText(readyText(c.program))) << run.screen().dump();
  for (const std::string& k : c.keys) {
    run.send(k);
    run.settle();
  }
  if (c.sig) run.signal(c.sig);
  ASSERT_TRUE(run.waitExit()) << "still running: " << run.screen().dump();
  if (c.sig)
    EXPECT_EQ(run.termSignal(), c.sig);
  else
    EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  struct stat st;
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  ASSERT_TRUE(S_ISREG(st.st_mode));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content);
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedFifo,
    ::testing::Values(
        PlantedFifoCase{"SelectorEsc", Program::selector, {keys::kEsc}, 0, "MURAVELT.$$$", "\r\n"},
        PlantedFifoCase{"SelectorSIGTERM", Program::selector, {}, SIGTERM, "MURAVELT.$$$", "\r\n"},
        PlantedFifoCase{"SelectorSIGHUP", Program::selector, {}, SIGHUP, "MURAVELT.$$$", "\r\n"},
        PlantedFifoCase{
            "ViewerMarkThenEsc", Program::viewer, {keys::kF5, keys::kEsc, keys::kEsc}, 0, "kavo$$$$.$$$", ""},
        PlantedFifoCase{"ViewerMarkThenEnter",
                        Program::viewer,
                        {keys::kF5, keys::kEnter, keys::kEsc},
                        0,
                        "kavo$$$$.$$$",
                        "1\r\n1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard output that cannot take the documentation (a full disk): the
// pages are lost, so the run says so once the terminal is back and ends
// with 1, not 0.
TEST_F(WaysOut, DocumentationToAFullDiskEndsWithOne) {
  std::string err = dir + "/err.txt";
  RunOptions options;
  options.workdir = dir;
  ASSERT_TRUE(run.start(
      {"/bin/sh", "-c", "exec \"$0\" /h > /dev/full 2> \"$1\"", e2e::buildPath("quorvane"), err}, options));
  for (int page = 0; page < 5 && !run.exited(); ++page) {
    ASSERT_TRUE(run.waitForText("Press any key to continue")) << run.screen().dump();
    run.send(" ");
    run.settle();
  }
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 1);
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  std::ifstream in(err);
  std::string text(std::istreambuf_iterator<char>(in), {});
  EXPECT_NE(text.find("MURAVELT: cannot write to standard output: No space left on device"),
            std::string::npos)
      << text;
}

}  // namespace
