// quorvane's host form run for real: --print into a command substitution
// (the screen on the terminal, standard output a pipe), onto the terminal
// itself, into a full device, --output, signal endings, and --help and
// --version with no terminal at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

using e2e::PtyRun;
namespace keys = e2e::keys;

// Each test runs in a scratch directory holding two files. Scripts put prog in single quotes, so
// its path may contain spaces but not a single quote.
struct HostFormE2E : e2e::ScratchRun {
  std::string prog = e2e::buildPath("quorvane");
  HostFormE2E() : ScratchRun("quorvane_host") {}
  void SetUp() override {
    for (const char* name : {"alpha.txt", "My Notes.txt"}) std::ofstream(dir + "/" + name) << "x";
  }
  // A failed ASSERT here returns from this helper only; the calling test goes on to its next step.
  void shell(const std::string& script, std::vector<std::string> env = {}) {
    ASSERT_TRUE(run.start({"/bin/sh", "-c", script}, here(env)));
  }
  // Needs a selector already started with My Notes.txt in its listing. It types nothing until the
  // directory line shows, and lets the screen settle after "M" so that Enter falls on the entry
  // found.
  void chooseMyNotes() {
    ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
    run.send("M");
    ASSERT_TRUE(run.waitForText(" My Notes.txt"));
    run.settle();
    run.send(keys::kEnter);
  }
};

TEST_F(HostFormE2E, PrintIntoACommandSubstitution) {
  // The quotes around *.* keep the shell from expanding it. $? after the assignment is quorvane's
  // own status, and the brackets show where the captured text ends; the substitution drops
  // trailing newlines, so this test says nothing about them.
  shell("f=$('" + prog + "' --print '*.*'); echo \"rc=$? [$f]\"; sleep 0.3");
  chooseMyNotes();
  ASSERT_TRUE(run.waitForText("rc=0 [" + dir + "/My Notes.txt]")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  expectHandedBack();
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
}

// Status 1 with empty output lets a script tell a cancelled selection from a choice (0) and from
// an error (2).
TEST_F(HostFormE2E, PrintAfterEscIsEmptyWithStatusOne) {
  shell("f=$('" + prog + "' --print); echo \"rc=$? [$f]\"; sleep 0.3");
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitForText("rc=1 []")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
}

TEST_F(HostFormE2E, PrintOntoTheTerminalComesAfterTheHandBack) {
  // Started without a shell, so standard output is the terminal and exitCode() is quorvane's own.
  ASSERT_TRUE(run.start({prog, "--print", "*.*"}, here()));
  chooseMyNotes();
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  EXPECT_TRUE(run.screen().contains(dir + "/My Notes.txt")) << run.screen().dump();
}

TEST_F(HostFormE2E, PrintThatCannotBeWrittenExitsTwo) {
  // Writes to /dev/full fail with ENOSPC. Only standard output is redirected, so the error message
  // still reaches the terminal.
  shell("'" + prog + "' --print '*.*' > /dev/full; echo \"rc=$?\"; sleep 0.3");
  chooseMyNotes();
  ASSERT_TRUE(run.waitForText("rc=2")) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("quorvane: cannot write the result to standard output: No space left"))
      << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  expectHandedBack();
}

// The status goes to a file because the group's standard output is the pipe and a pipeline reports
// its last command's status. Death by SIGPIPE would put 141 there instead of 2.
TEST_F(HostFormE2E, PrintIntoAClosedPipeExitsTwo) {
  // The reader has gone before the result comes: a result not written, not a signal ending.
  shell("{ '" + prog + "' --print '*.*'; echo $? > rc; } | (exec 0<&-; sleep 0.1); sleep 0.3");
  chooseMyNotes();
  ASSERT_TRUE(run.waitExit(4000));
  EXPECT_EQ(slurp("rc"), "2\n");
  EXPECT_TRUE(run.screen().contains("quorvane: cannot write the result to standard output: Broken pipe"))
      << run.screen().dump();
  expectHandedBack();
}

TEST_F(HostFormE2E, OutputToAMktempFile) {
  // mktemp has already created the file, so --output must accept an existing one. The script
  // copies it to "got" before removing it, for the test to read afterwards.
  shell("t=$(mktemp); '" + prog +
        "' --output=\"$t\" '*.*'; echo \"rc=$?\" > rc; cp \"$t\" got; rm -f \"$t\"");
  chooseMyNotes();
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(slurp("rc"), "rc=0\n");
  EXPECT_EQ(slurp("got"), dir + "/My Notes.txt\n");
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
}

TEST_F(HostFormE2E, SignalLeavesTheOutputFileEmptyAndPrintsNothing) {
  std::ofstream(dir + "/res.txt") << "stale\n";
  // exec puts quorvane in the shell's place, so termSignal() reports how quorvane itself ended,
  // not a shell's exit status of 143.
  shell("exec '" + prog + "' --output=res.txt '*.*'");
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  run.signal(SIGTERM);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.termSignal(), SIGTERM);
  // Empty, not "stale": an old result must not pass for a new one after a signal.
  EXPECT_EQ(slurp("res.txt"), "");
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
  expectHandedBack();

  PtyRun second;
  // The shell creates out.txt before quorvane starts, so the file exists in any case and its
  // emptiness shows that nothing was printed.
  ASSERT_TRUE(second.start({"/bin/sh", "-c", "exec '" + prog + "' --print '*.*' > out.txt"}, here()));
  ASSERT_TRUE(second.waitForText("Directory of:")) << second.screen().dump();
  second.signal(SIGHUP);
  ASSERT_TRUE(second.waitExit());
  EXPECT_EQ(second.termSignal(), SIGHUP);
  EXPECT_EQ(slurp("out.txt"), "");
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
}

TEST_F(HostFormE2E, QuorvaneOptsFromTheEnvironment) {
  // No shell reads the quotes inside QUORVANE_OPTS; quorvane has to strip them itself, giving a
  // file named "the result" with its space kept.
  shell("'" + prog + "' '*.*'; echo \"rc=$?\" > rc", {"QUORVANE_OPTS=--output='the result'"});
  chooseMyNotes();
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(slurp("rc"), "rc=0\n");
  EXPECT_EQ(slurp("the result"), dir + "/My Notes.txt\n");
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
}

TEST_F(HostFormE2E, HelpAndVersionNeedNoTerminal) {
  e2e::DetachedResult help = e2e::runWithoutTerminal({prog, "--help"});
  ASSERT_TRUE(help.finished);
  EXPECT_EQ(help.exitCode, 0);
  // rfind with position 0 can match only at the start, so this checks how the output begins.
  EXPECT_EQ(help.output.rfind("Usage: quorvane [--print | --output=FILE]", 0), 0u) << help.output;
  e2e::DetachedResult version = e2e::runWithoutTerminal({prog, "--version"});
  ASSERT_TRUE(version.finished);
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output, "quorvane " KQ_VERSION "\n");
  e2e::DetachedResult wrong = e2e::runWithoutTerminal({prog, "--prnt"});
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.output.find("unknown option --prnt"), std::string::npos) << wrong.output;
}

TEST_F(HostFormE2E, WithoutATerminalTheHostFormExitsTwo) {
  // Old content must go even when the selector never gets a screen.
  std::ofstream(dir + "/res.txt") << "stale\n";
  std::string cmd = "cd '" + dir + "' && exec '" + prog + "' --output=res.txt '*.*'";
  e2e::DetachedResult r = e2e::runWithoutTerminal({"/bin/sh", "-c", cmd});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("quorvane: no terminal"), std::string::npos) << r.output;
  EXPECT_EQ(slurp("res.txt"), "");
  EXPECT_EQ(slurp("MURAVELT.$$$"), "<missing>");
  // With standard error discarded, what remains in r.output is standard output alone.
  cmd = "cd '" + dir + "' && exec '" + prog + "' --print '*.*' 2>/dev/null";
  r = e2e::runWithoutTerminal({"/bin/sh", "-c", cmd});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.output, "");  // nothing on standard output
}

}  // namespace
