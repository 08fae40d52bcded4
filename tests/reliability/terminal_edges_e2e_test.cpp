// Both programs on terminals that behave badly or oddly: one that cannot
// place the cursor, one that stops reading, a user whose interrupt key makes
// the terminal drop output, Alt held with a letter, and key bytes that come
// slowly over a link.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "both_programs.h"
#include "scratch_run.h"

namespace {

using e2e::PtyRun;
using e2e::RunOptions;
using e2e::VirtualTerminal;
namespace keys = e2e::keys;

struct TerminalEdges : e2e::ScratchRun {
  TerminalEdges() : ScratchRun("terminal_edges") {}
  void SetUp() override {
    // Lines of changing letters, so that every frame costs a few kilobytes.
    std::ofstream f(dir + "/notes.txt", std::ios::binary);
    for (int i = 1; i <= 400; ++i) {
      std::string line = "line " + std::to_string(i) + " ";
      for (int k = 0; line.size() < 78; ++k) line += char('a' + (i * 7 + k * 13) % 26);
      f << line << "\n";
    }
    for (const char* name : {"alpha.txt", "beta.txt"}) std::ofstream(dir + "/" + name) << "x";
    std::ofstream(dir + "/MURAVELT.$$$") << "C:\\STALE\r\n";
  }
  static const char* readyText(Program p) { return p == Program::viewer ? "line 1 " : "Directory of:"; }
  void start(Program p, std::vector<std::string> env = {}) { ASSERT_TRUE(run.start(argvOf(p), here(env))); }
  void startReady(Program p, std::vector<std::string> env = {}) {
    start(p, std::move(env));
    ASSERT_TRUE(run.waitForText(readyText(p))) << run.screen().dump();
  }
  // Full redraws the terminal is not reading: resizes make the program
  // paint everything each time.
  void redrawUnread(int times) {
    for (int i = 0; i < times; ++i) {
      run.resize(i % 2 ? 25 : 24, 80);
      usleep(30000);
    }
  }
  bool lineShown(int row, const std::string& start) {
    return run.waitFor([&](const VirtualTerminal& t) { return t.rowText(row).rfind(start, 0) == 0; });
  }
};

// --- A terminal that cannot place the cursor ------------------------------

struct NoAddressingCase {
  const char* name;
  Program program;
  const char* term;
};
void PrintTo(const NoAddressingCase& c, std::ostream* os) { *os << c.name; }

struct NoAddressing : TerminalEdges, ::testing::WithParamInterface<NoAddressingCase> {};

TEST_P(NoAddressing, EndsAsWithoutATerminalAndSendsNoSequence) {
  const NoAddressingCase& c = GetParam();
  run.record = true;
  start(c.program, {c.term});
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.recorded.find('\x1b'), std::string::npos) << run.recorded;
  EXPECT_NE(run.recorded.find("no terminal to show"), std::string::npos) << run.recorded;
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  if (c.program == Program::viewer) {
    EXPECT_EQ(run.exitCode(), 4);
    EXPECT_EQ(result(), "C:\\STALE\r\n");
  } else {
    EXPECT_EQ(run.exitCode(), 1);
    EXPECT_EQ(result(), "\r\n");  // the cancel result
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, NoAddressing,
    ::testing::Values(NoAddressingCase{"ViewerDumb", Program::viewer, "TERM=dumb"},
                      NoAddressingCase{"ViewerUnknown", Program::viewer, "TERM=no-such-terminal"},
                      NoAddressingCase{"ViewerUnset", Program::viewer, "TERM"},
                      NoAddressingCase{"SelectorDumb", Program::selector, "TERM=dumb"},
                      NoAddressingCase{"SelectorUnknown", Program::selector, "TERM=no-such-terminal"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- No descriptor left ---------------------------------------------------

struct NoDescriptorCase {
  const char* name;
  Program program;
};
void PrintTo(const NoDescriptorCase& c, std::ostream* os) { *os << c.name; }

struct NoDescriptor : TerminalEdges, ::testing::WithParamInterface<NoDescriptorCase> {};

// With room for one descriptor beyond the standard three, the terminal takes
// it and its description cannot be read: the system's reason is reported,
// not an unknown terminal type.
TEST_P(NoDescriptor, TheSystemsReasonIsReported) {
#ifdef KQ_SANITIZED_PROGRAMS
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  const NoDescriptorCase& c = GetParam();
  std::vector<std::string> argv = argvOf(c.program);
  argv.insert(argv.begin(), {"/bin/sh", "-c", "ulimit -n 4 && exec \"$0\" \"$@\""});
  run.record = true;
  ASSERT_TRUE(run.start(argv, here()));
  ASSERT_TRUE(run.waitExit());
  EXPECT_NE(run.recorded.find("Too many open files"), std::string::npos) << run.recorded;
  EXPECT_EQ(run.recorded.find("is not known"), std::string::npos) << run.recorded;
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  EXPECT_EQ(run.exitCode(), c.program == Program::viewer ? 4 : 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, NoDescriptor,
                         ::testing::Values(NoDescriptorCase{"Viewer", Program::viewer},
                                           NoDescriptorCase{"Selector", Program::selector}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A terminal that stops reading ----------------------------------------

struct StuckCase {
  const char* name;
  Program program;
  int sig;
  const char* typed;  // sent as its control key, or null for a signal sent
};
void PrintTo(const StuckCase& c, std::ostream* os) { *os << c.name; }

struct StuckTerminal : TerminalEdges, ::testing::WithParamInterface<StuckCase> {};

// The program is blocked writing a frame: a signal still ends it at once,
// with the terminal's modes back, and once the terminal reads again it sees
// the frame cut off (CAN) and the screen handed back.
TEST_P(StuckTerminal, SignalEndsTheProgramBlockedInAWrite) {
  const StuckCase& c = GetParam();
  startReady(c.program);
  run.record = true;
  redrawUnread(40);  // far more than the pseudo-terminal holds
  if (c.typed) {
    run.send(c.typed);
  } else {
    run.signal(c.sig);
  }
  usleep(100000);
  ASSERT_TRUE(run.waitExit(3000));  // reading again
  EXPECT_EQ(run.termSignal(), c.sig);
  expectHandedBack();
  size_t cancel = run.recorded.rfind('\x18');
  ASSERT_NE(cancel, std::string::npos);
  EXPECT_NE(run.recorded.find("\x1b[?1049l", cancel), std::string::npos);
  if (c.program == Program::selector) {
    EXPECT_EQ(result(), "\r\n");
  }
}

// Nothing reads at all: the program ends all the same, its modes given back.
TEST_P(StuckTerminal, SignalEndsTheProgramWhileNothingReads) {
  const StuckCase& c = GetParam();
  startReady(c.program);
  redrawUnread(40);
  if (c.typed) {
    run.send(c.typed);
  } else {
    run.signal(c.sig);
  }
  ASSERT_TRUE(run.waitExitUnread(3000));
  EXPECT_EQ(run.termSignal(), c.sig);
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  if (c.program == Program::selector) {
    EXPECT_EQ(result(), "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StuckTerminal,
                         ::testing::Values(StuckCase{"ViewerSIGTERM", Program::viewer, SIGTERM, nullptr},
                                           StuckCase{"ViewerSIGHUP", Program::viewer, SIGHUP, nullptr},
                                           StuckCase{"ViewerCtrlC", Program::viewer, SIGINT, "\x03"},
                                           StuckCase{"SelectorSIGTERM", Program::selector, SIGTERM, nullptr},
                                           StuckCase{"SelectorCtrlBackslash", Program::selector, SIGQUIT,
                                                     "\x1c"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- An interrupt key that makes the terminal drop output -----------------

// The terminal is behind with its reading when Ctrl-C ends the program, and
// a second Ctrl-C comes just after the program gave the terminal its own
// modes back (in which an interrupt drops output not yet shown): the screen
// is handed back all the same.
struct InterruptTwice : TerminalEdges, ::testing::WithParamInterface<StuckCase> {};

TEST_P(InterruptTwice, InterruptJustAfterTheHandBackDoesNotLoseIt) {
  const StuckCase& c = GetParam();
  startReady(c.program);
  redrawUnread(10);  // behind by some frames, not blocked
  run.send(c.typed);
  usleep(15000);
  run.send(c.typed);
  ASSERT_TRUE(run.waitExit(3000));
  EXPECT_EQ(run.termSignal(), c.sig);
  expectHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Keys, InterruptTwice,
                         ::testing::Values(StuckCase{"ViewerCtrlC", Program::viewer, SIGINT, "\x03"},
                                           StuckCase{"SelectorCtrlC", Program::selector, SIGINT, "\x03"},
                                           StuckCase{"SelectorCtrlBackslash", Program::selector, SIGQUIT,
                                                     "\x1c"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- A heap the load uses up ----------------------------------------------

// The load takes the last of the memory: the viewer's own ending for it is
// shown (drawing's memory was set aside before), never an abort.
TEST_F(TerminalEdges, LoadTakingTheLastMemoryStillShowsItsMessage) {
#ifdef KQ_SANITIZED_PROGRAMS
  GTEST_SKIP() << "the sanitizers' own allocator cannot be interposed";
#else
  {
    std::ofstream f(dir + "/wide.txt", std::ios::binary);
    for (int i = 0; i < 4000; ++i) f << "wide " << i << " " << std::string(990, 'w') << "\n";
  }
  RunOptions options;
  options.workdir = dir;
  options.env = {std::string("LD_PRELOAD=") + KQ_FAILING_MALLOC, "KQ_TEST_MALLOC_BUDGET=1500000"};
  ASSERT_TRUE(run.start({e2e::buildPath("kavo"), "wide.txt"}, options));
  ASSERT_TRUE(run.waitForText("Too many bytes.")) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("Partial File Displayed."));
  run.send("k");
  ASSERT_TRUE(lineShown(1, "wide 0 ")) << run.screen().dump();
  run.send(keys::kCtrlEnd);
  ASSERT_TRUE(run.waitForText("<File-Truncated-Bytes>")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
#endif
}

// --- Keys ------------------------------------------------------------------

struct ProgramCase {
  const char* name;
  Program program;
};
void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

struct Keys : TerminalEdges, ::testing::WithParamInterface<ProgramCase> {};

// Alt with a letter or digit comes as ESC and the key at once: it is not ESC,
// and neither program acts on it.
TEST_P(Keys, AltWithALetterDoesNotQuit) {
  Program p = GetParam().program;
  startReady(p);
  for (const char* alt : {"\x1b"
                          "a",
                          "\x1b"
                          "x",
                          "\x1b"
                          "Q",
                          "\x1b"
                          "1",
                          "\x1b"
                          ","})
    run.send(alt);
  run.settle(150);
  EXPECT_TRUE(run.screen().altScreen()) << run.screen().dump();
  if (p == Program::viewer) {
    run.send(keys::kDown);
    EXPECT_TRUE(lineShown(1, "line 2 ")) << run.screen().dump();
  }
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  if (p == Program::selector) {
    EXPECT_EQ(result(), "\r\n");
  }
}

// A Down key whose bytes come 150 ms apart: by default that is ESC (the
// viewer ends); with ESCDELAY longer than the gap it is Down.
TEST_P(Keys, SlowArrowKeyAndEscDelay) {
  Program p = GetParam().program;
  struct Mode {
    std::vector<std::string> env;
    bool arrow;
  };
  for (const Mode& m : {Mode{{}, false}, Mode{{"ESCDELAY=1000"}, true}, Mode{{"ESCDELAY=junk"}, false}}) {
    PtyRun one;
    RunOptions options;
    options.workdir = dir;
    options.env = m.env;
    ASSERT_TRUE(one.start(argvOf(p), options));
    ASSERT_TRUE(one.waitForText(readyText(p))) << one.screen().dump();
    one.send("\x1b");
    one.pump(150);
    one.send("[B");
    if (m.arrow) {
      one.settle(100);
      EXPECT_TRUE(one.screen().altScreen()) << one.screen().dump();
      if (p == Program::viewer) {
        EXPECT_TRUE(one.waitFor([](const VirtualTerminal& t) {
          return t.rowText(1).rfind("line 2 ", 0) == 0;
        })) << one.screen().dump();
      }
      one.send("\x1b");
    }
    ASSERT_TRUE(one.waitExit()) << (m.env.empty() ? "default" : m.env[0]);
    EXPECT_EQ(one.exitCode(), 0);
    EXPECT_FALSE(one.screen().altScreen());
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, Keys,
                         ::testing::Values(ProgramCase{"Viewer", Program::viewer},
                                           ProgramCase{"Selector", Program::selector}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
