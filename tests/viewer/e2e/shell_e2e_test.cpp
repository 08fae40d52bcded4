// kavo for shell callers, run for real: the messages held while the screen is
// up reach the shell's screen after the hand-back, in order, and --help,
// --version and "--" work as a shell user expects.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

// Each test runs the built program in a scratch directory holding two small files, either on the
// pseudo-terminal or with no terminal at all. On the terminal a test first waits for text the
// viewer draws, then sends a key or signal and waits for the exit. Only after that does it read
// the exit status and what is left on the shell's screen, since messages appear there once the
// viewer has gone.
struct KavoShell : e2e::ScratchRun {
  std::string prog = e2e::buildPath("kavo");
  KavoShell() : ScratchRun("kavo_shell") {}
  void SetUp() override {
    std::ofstream(dir + "/notes.txt") << "notes to read\n";
    std::ofstream(dir + "/-x.txt") << "a name with a dash\n";
  }
  // A failed ASSERT here returns from this helper only, so the test body goes on to its own next
  // wait.
  void start(std::vector<std::string> args) {
    args.insert(args.begin(), prog);
    ASSERT_TRUE(run.start(args, here()));
  }
};

TEST_F(KavoShell, UnknownFlagsAreSeenAfterTheHandBackInOrder) {
  start({"-Q", "-Z", "notes.txt"});
  ASSERT_TRUE(run.waitForText("notes to read")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("Unknown Flag"));
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectModesAndScreenBack();
  int q = run.screen().findRow("-Q -- Unknown Flag"), z = run.screen().findRow("-Z -- Unknown Flag");
  // Needed before the comparison below: a q of -1 with z on row 0 would satisfy it.
  EXPECT_GE(q, 0) << run.screen().dump();
  EXPECT_EQ(z, q + 1) << run.screen().dump();
}

TEST_F(KavoShell, HeldMessagesAreWrittenAfterASignalEndingToo) {
  start({"-Q", "notes.txt"});
  ASSERT_TRUE(run.waitForText("notes to read")) << run.screen().dump();
  run.signal(SIGTERM);
  ASSERT_TRUE(run.waitExit());
  // The parent must see a death by the signal itself; cleaning up and then calling exit would fail
  // here.
  EXPECT_EQ(run.termSignal(), SIGTERM);
  expectModesAndScreenBack();
  EXPECT_TRUE(run.screen().contains("-Q -- Unknown Flag")) << run.screen().dump();
}

TEST_F(KavoShell, AFileThatCannotBeOpenedIsNamedOnStandardError) {
  // The shell writes rc after the program ends, so waiting for the shell's exit means both files
  // are complete when read.
  ASSERT_TRUE(run.start({"/bin/sh", "-c", "'" + prog + "' nothing.txt 2> err; echo $? > rc"}, here()));
  ASSERT_TRUE(run.waitForText("Unable to open input file:")) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(slurp("rc"), "4\n");
  EXPECT_EQ(slurp("err"), "kavo: nothing.txt: No such file or directory\n");
}

TEST_F(KavoShell, TheLineComesOnTheShellScreenNotTheViewers) {
  start({"nothing.txt"});
  ASSERT_TRUE(run.waitForText("Unable to open input file:")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("kavo: nothing.txt"));
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 4);
  expectModesAndScreenBack();
  EXPECT_TRUE(run.screen().contains("kavo: nothing.txt: No such file or directory")) << run.screen().dump();
}

TEST_F(KavoShell, DoubleDashOpensAFileNamedWithADash) {
  start({"--", "-x.txt"});
  ASSERT_TRUE(run.waitForText("a name with a dash")) << run.screen().dump();
  // Searching backwards from position 0 can match only at the start, so the status row must begin
  // with the name.
  EXPECT_EQ(run.screen().rowText(0).rfind("-x.txt", 0), 0u);
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectModesAndScreenBack();
  EXPECT_FALSE(run.screen().contains("Unknown Flag"));
}

TEST_F(KavoShell, HelpAndVersionNeedNoTerminal) {
  e2e::DetachedResult help = e2e::runWithoutTerminal({prog, "--help"});
  ASSERT_TRUE(help.finished);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.output.rfind("Usage: kavo [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] [--] filename\n", 0), 0u)
      << help.output;
  e2e::DetachedResult version = e2e::runWithoutTerminal({prog, "-D", "--version"});
  ASSERT_TRUE(version.finished);
  EXPECT_EQ(version.exitCode, 0);
  // The whole output is compared, so any extra line fails, unlike the help text, where only the
  // first line is fixed.
  EXPECT_EQ(version.output, "kavo " KQ_VERSION "\n");
  // Without either, no terminal is still exit code 4.
  e2e::DetachedResult none = e2e::runWithoutTerminal({prog, "notes.txt"});
  EXPECT_EQ(none.exitCode, 4);
}

TEST_F(KavoShell, HelpIntoAFullDeviceSaysSo) {
  // With exec the program replaces the shell, so the exit code is its own; only standard output is
  // redirected, which leaves standard error to be captured.
  std::string cmd = "exec '" + prog + "' --help > /dev/full";
  e2e::DetachedResult r = e2e::runWithoutTerminal({"/bin/sh", "-c", cmd});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.output.find("kavo: standard output: No space left on device"), std::string::npos) << r.output;
}

}  // namespace
