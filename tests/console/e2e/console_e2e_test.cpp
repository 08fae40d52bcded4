// The console layer on a real pseudo-terminal, through the probe program:
// glyphs, colours, keys, terminal sizes, and the terminal given back on every
// way out.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "scratch_dir.h"

namespace {

using e2e::PtyRun;
using e2e::RunOptions;
using e2e::VirtualTerminal;

// The build has to define this macro as a string: the program that start() and the shell scripts
// below run.
const std::string kProbe = KQ_CONSOLE_PROBE;

// Each test gets a fresh fixture, and with it its own scratch directory and pseudo-terminal.
// Members are destroyed in reverse order, so run goes before the directory that holds the hook
// file.
class Probe : public ::testing::Test {
 protected:
  ScratchDir dir{"console_e2e"};
  PtyRun run;
  // Passes --hook on each call, so that a test can also check that the hook did not run. Waiting
  // for the first text keeps a test from sending keys before the probe has opened its console. The
  // return type must stay void, as the ASSERT macros need it.
  void start(RunOptions options = {}, std::vector<std::string> args = {}) {
    if (options.workdir.empty()) options.workdir = dir.path;
    std::vector<std::string> argv{kProbe, "--hook", dir.path + "/hook"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_TRUE(run.start(argv, options));
    ASSERT_TRUE(run.waitForText("PROBE READY")) << run.rowText(0);
  }
  // The key line shows the bytes of the last key.
  bool keyShown(const std::string& expect) {
    // The probe appends each key to row 3, so the newest keys are the end of the row. The space in
    // front of an expected number anchors it: " 8" matches a row ending in " 8" but not one ending
    // in " 98".
    return run.waitFor(
        [&](const VirtualTerminal& t) {
          std::string row = t.rowText(3);
          return row.size() >= expect.size() &&
                 row.compare(row.size() - expect.size(), expect.size(), expect) == 0;
        },
        1000);
  }
  bool hookRan() {
    // A file that was never written leaves s empty, which counts as the hook not having run.
    std::ifstream f(dir.path + "/hook");
    std::string s;
    std::getline(f, s);
    return s == "hook";
  }
  // The terminal as the shell had it: same modes, normal screen, cursor shown.
  void expectHandedBack() {
    // Callers wait for the exit first, because the modes and the screen change only as the program
    // leaves.
    EXPECT_EQ(run.stty(), run.sttyAtStart());
    EXPECT_FALSE(run.screen().altScreen());
    EXPECT_TRUE(run.screen().cursorVisible());
  }
};

TEST_F(Probe, GlyphsAndColours) {
  start();
  const VirtualTerminal& t = run.screen();
  EXPECT_TRUE(t.altScreen());
  // rowText gives UTF-8, where each of these five glyphs takes three bytes, hence 15. rowCp437
  // gives one byte for a cell, hence 5. Byte 0x0A has to come out as a glyph and not move the
  // cursor as a line feed.
  EXPECT_EQ(run.rowText(1).substr(0, 15), "☺◙╔░█");
  EXPECT_EQ(run.rowCp437(1).substr(0, 5), "\x01\x0a\xc9\xb0\xdb");
  for (int c = 0; c < 5; ++c) {
    // The probe writes these cells with attribute 0x1E: the low half, 14, is the foreground and
    // the high half, 1, the background.
    EXPECT_EQ(t.foreground(1, c), 14) << c;
    EXPECT_EQ(t.background(1, c), 1) << c;
  }
  EXPECT_EQ(t.foreground(1, 10), 15);
  // Attribute 0xCF has its top bit set, and that must give bright background 12, not background 4
  // with blinking.
  EXPECT_EQ(t.background(1, 10), 12);
  EXPECT_EQ(t.foreground(24, 0), 0);
  EXPECT_EQ(t.background(24, 0), 7);
  EXPECT_EQ(t.cursorRow(), 2);
  EXPECT_EQ(t.cursorCol(), 0);
  EXPECT_TRUE(t.cursorVisible());
}

TEST_F(Probe, KeysArriveAsPrefixAndScanCode) {
  start();
  // The probe starts its key line afresh once it is longer than 70 characters. It begins at 5,
  // these rows bring it to 63, and the two keys after the loop to exactly 70. One more key here
  // would wipe an ending that is still expected.
  struct {
    std::string bytes, shown;
  } rows[] = {
      {e2e::keys::kUp, " 224 72"},   {e2e::keys::kCtrlHome, " 224 119"},
      {e2e::keys::kF1, " 0 59"},     {e2e::keys::kShiftTab, " 0 15"},
      {e2e::keys::kPgDn, " 224 81"}, {"\x1b[1;5C", " 224 116"},
      {e2e::keys::kEnter, " 13"},    {e2e::keys::kBackspace, " 8"},
      {"\xc3\xa9", " 130"},          {"\x1b[[A", " 0 59"},
      {"\x1b[1;2Az", " 0 59 122"},  // unknown: swallowed whole
  };
  for (const auto& row : rows) {
    run.send(row.bytes);
    // substr(1) keeps the leading ESC of a sequence out of the failure message. It would throw on
    // an empty string, so each row needs at least one byte.
    EXPECT_TRUE(keyShown(row.shown)) << "sent " << row.bytes.substr(1) << ", row: " << run.rowText(3);
  }
  // ESC alone arrives after the escape delay, and the key after it as itself.
  run.send("\x1b");
  // This wait must come before the 'x' is sent: ESC and a letter that arrive together are decoded
  // as Alt with that letter.
  EXPECT_TRUE(keyShown(" 27"));
  run.send("x");
  EXPECT_TRUE(keyShown(" 27 120"));
}

TEST_F(Probe, TypedAheadKeysKeepTheirOrder) {
  start();
  // Sent in one go, with plain letters between two-byte keys. None of the four letters is a
  // command of the probe, so all of them reach the key line.
  run.send("ab" + e2e::keys::kDown + "c" + e2e::keys::kF10 + "d");
  EXPECT_TRUE(keyShown(" 97 98 224 80 99 0 68 100")) << run.rowText(3);
}

// More keys at once than the decoder's queue holds: what it cannot take yet
// waits in the terminal, and every key is acted on.
TEST_F(Probe, ThousandsOfKeysTypedAheadAllArrive) {
  start();
  run.send(std::string(2000, 's'));
  EXPECT_TRUE(run.waitForText("line 2000:")) << run.rowText(22);
  run.send("f" + std::string(1500, 's'));
  ASSERT_TRUE(run.waitForText("FLUSHED"));
  run.send("s");
  EXPECT_TRUE(run.waitForText("line 2001:"))
      << "a flush drops every key typed ahead; row 22: " << run.rowText(22);
}

TEST_F(Probe, KeyWaitingLooksWithoutWaiting) {
  start();
  run.send("w");
  // The second 'w' may go out only after this answer, or it would itself be the key that is
  // waiting.
  ASSERT_TRUE(run.waitForText("WAITING 0"));
  run.send("w" + e2e::keys::kDown);
  ASSERT_TRUE(run.waitForText("WAITING 1"));
  // Looking for a key must not use it up: the Down key is still there to be read.
  EXPECT_TRUE(keyShown(" 224 80"));
}

TEST_F(Probe, FlushDropsKeysTypedAhead) {
  start();
  run.send("fab" + e2e::keys::kUp);
  ASSERT_TRUE(run.waitForText("FLUSHED"));
  run.send("z");
  // Commands are not added to the key line, so 'z' (122) right after "KEYS:" shows that a, b and
  // Up were all dropped.
  EXPECT_TRUE(keyShown("KEYS: 122")) << run.rowText(3);
}

TEST_F(Probe, SmallerTerminalShowsTheRowsThatFit) {
  RunOptions o;
  // One row fewer than the probe draws: row 24 has no place, and the others must stay where they
  // are instead of scrolling up.
  o.rows = 24;
  start(o);
  EXPECT_EQ(run.rowText(23), "ROW 23");
  EXPECT_EQ(run.rowText(0), "PROBE READY");
}

TEST_F(Probe, LargerTerminalHasTheScreenTopLeft) {
  RunOptions o;
  o.rows = 40;
  o.cols = 120;
  start(o);
  run.settle(30);
  const VirtualTerminal& t = run.screen();
  EXPECT_EQ(run.rowText(24), "ROW 24");
  EXPECT_EQ(t.background(24, 0), 7);
  // Column 79 is the last of the 80-column screen and has background 0. Column 80 lies beyond it,
  // and -1 stands for a cell with no colour set.
  EXPECT_EQ(t.background(24, 79), 0);
  EXPECT_EQ(t.background(24, 80), -1);
  for (int r = 25; r < 40; ++r) EXPECT_EQ(run.rowText(r), "") << r;
  EXPECT_EQ(t.cursorRow(), 2);
}

TEST_F(Probe, ResizeRedrawsEverything) {
  start();
  run.resize(20, 80);
  run.settle(30);
  run.resize(25, 80);
  // The probe draws this row once, at its start, and is now waiting for a key. The row can come
  // back only if the console layer redraws from its own copy of the screen.
  EXPECT_TRUE(run.waitFor([](const VirtualTerminal& t) { return t.rowText(24) == "ROW 24"; }, 1000));
  EXPECT_EQ(run.rowText(0), "PROBE READY");
}

TEST_F(Probe, NormalEndHandsTheTerminalBack) {
  start();
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  // A hook file was named in start(), so this shows that an ordinary exit leaves the termination
  // hook alone.
  EXPECT_FALSE(hookRan());
}

struct SignalCase {
  const char* name;
  int sig;
  bool typed;  // sent as its control key through the terminal
};

// Adds the test parameter to the fixture, so that the tests below keep start() and the checks.
class ProbeSignals : public Probe, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(ProbeSignals, HookRunsTerminalComesBackStatusIsTheSignal) {
  start();
  const SignalCase& c = GetParam();
  if (c.typed) {
    run.send(c.sig == SIGINT ? "\x03" : "\x1c");
  } else {
    run.signal(c.sig);
  }
  ASSERT_TRUE(run.waitExit());
  // The probe must die of the signal itself and not exit with a code, so that its parent sees the
  // true cause.
  EXPECT_EQ(run.termSignal(), c.sig);
  expectHandedBack();
  EXPECT_TRUE(hookRan());
}

// The names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Ways, ProbeSignals,
    ::testing::Values(SignalCase{"SIGTERM", SIGTERM, false}, SignalCase{"SIGHUP", SIGHUP, false},
                      SignalCase{"SIGINT", SIGINT, false}, SignalCase{"SIGQUIT", SIGQUIT, false},
                      SignalCase{"SIGPIPE", SIGPIPE, false}, SignalCase{"CtrlC", SIGINT, true},
                      SignalCase{"CtrlBackslash", SIGQUIT, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Probe, CrashStillHandsTheTerminalBack) {
  start();
  run.send("A");
  ASSERT_TRUE(run.waitExit());
  // abort() runs neither destructors nor exit handlers, so giving the terminal back cannot depend
  // on them.
  EXPECT_EQ(run.termSignal(), SIGABRT);
  expectHandedBack();
}

// Under a job-control shell: Ctrl-Z stops the program with the terminal given
// back; the shell's `fg` brings it back, redrawn.
TEST_F(Probe, CtrlZGivesTheTerminalBackAndFgRedraws) {
  RunOptions o;
  o.workdir = dir.path;
  // "set -m" turns on job control in a shell that is not interactive, which puts the probe in a
  // process group of its own that Ctrl-Z can stop. The first argument after the script is its $0,
  // here the probe.
  ASSERT_TRUE(run.start({"/bin/sh", "-c", "set -m; \"$0\"; echo STOPPED; read x; fg", kProbe}, o));
  ASSERT_TRUE(run.waitForText("PROBE READY"));
  // The modes while the probe runs, to be compared with those after `fg`.
  std::string raw = run.stty();
  run.send("\x1a");
  ASSERT_TRUE(run.waitForText("STOPPED"));
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  EXPECT_FALSE(run.screen().altScreen());
  EXPECT_TRUE(run.screen().cursorVisible());
  // Enter ends the shell's `read x`, and only then does `fg` run.
  run.send("\r");
  EXPECT_TRUE(
      run.waitFor([](const VirtualTerminal& t) { return t.altScreen() && t.rowText(0) == "PROBE READY"; }));
  EXPECT_EQ(run.rowText(23), "ROW 23");
  EXPECT_EQ(run.stty(), raw);
  run.send(e2e::keys::kUp);
  EXPECT_TRUE(keyShown(" 224 72"));
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  // The process that ends here is the shell. Its last command is `fg`, which returns the probe's
  // own status.
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

// Without job control nothing can stop the program: Ctrl-Z must not leave it
// running on a terminal it has given back.
TEST_F(Probe, CtrlZWithoutJobControlCarriesOn) {
  start();
  std::string raw = run.stty();
  run.send("\x1a");
  run.settle(30);
  run.send(e2e::keys::kUp);
  // A decoded key shows that the probe still reads and has not stopped half-way.
  EXPECT_TRUE(keyShown(" 224 72"));
  EXPECT_TRUE(run.screen().altScreen());
  EXPECT_EQ(run.rowText(0), "PROBE READY");
  EXPECT_EQ(run.stty(), raw);
}

TEST_F(Probe, StdoutRedirectedStillDrawsOnTheTerminal) {
  std::string file = dir.path + "/out.txt";
  // exec replaces the shell with the probe, so the exit code below is the probe's own.
  ASSERT_TRUE(run.start({"/bin/sh", "-c", "exec \"$0\" > \"$1\"", kProbe, file}, RunOptions{}));
  ASSERT_TRUE(run.waitForText("PROBE READY"));
  EXPECT_NE(run.rowText(2).find("stdout:stream"), std::string::npos);
  run.send("oq");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
  std::ifstream f(file);
  std::stringstream text;
  text << f.rdbuf();
  // An exact match: no drawing may leak into the redirected stream.
  EXPECT_EQ(text.str(), "probe output line\n");
}

TEST_F(Probe, StdoutOnTheTerminalIsTheScreen) {
  start();
  EXPECT_NE(run.rowText(2).find("stdout:screen"), std::string::npos);
  run.send("o");
  EXPECT_TRUE(run.waitForText("probe output line"));
}

TEST_F(Probe, NormalScreenKeepsTheLastScreenAfterTheEnd) {
  start({}, {"--normal"});
  EXPECT_FALSE(run.screen().altScreen());
  run.send("n");
  run.settle(20);
  run.send("s");  // a scroll inside a region
  run.settle(20);
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.rowText(0), "PROBE READY");
  EXPECT_EQ(run.stty(), run.sttyAtStart());
  EXPECT_TRUE(run.screen().cursorVisible());
  EXPECT_EQ(run.screen().cursorRow(), 2);
  EXPECT_EQ(run.screen().cursorCol(), 0);
  // The whole screen scrolls again, as the shell expects.
  run.screen().feed("\x1b[25H\n");
  // The line feed on the bottom row moves the whole screen up, so row 1 arrives at row 0. With a
  // scroll region still set from the 's' above, row 0 would have stayed "PROBE READY".
  EXPECT_EQ(run.rowText(0), "☺◙╔░█     BRIGHT");
}

TEST_F(Probe, LongOperationShowsProgress) {
  start();
  run.record = true;
  // The probe reads no key during the operation and writes "DONE" over "WORKING" at its end. If
  // nothing were drawn in between, the recorded bytes would never contain "WORKING".
  run.send("p");
  ASSERT_TRUE(run.waitForText("DONE"));
  // A frame went out while the program was busy, before its end.
  size_t working = run.recorded.find("WORKING"), done = run.recorded.find("DONE");
  ASSERT_NE(working, std::string::npos);
  EXPECT_LT(working, done);
}

struct EnvCase {
  const char* name;
  std::string env;
  std::string row1;  // the glyphs as shown
  int foreground;    // of the first glyph
  bool bold;
};

class ProbeEnvironment : public Probe, public ::testing::WithParamInterface<EnvCase> {};

TEST_P(ProbeEnvironment, DrawsWhatTheTerminalCanShow) {
  const EnvCase& c = GetParam();
  RunOptions o;
  o.env = {c.env};
  start(o);
  EXPECT_EQ(run.rowText(1).substr(0, c.row1.size()), c.row1);
  EXPECT_EQ(run.screen().foreground(1, 0), c.foreground);
  EXPECT_EQ(run.screen().bold(1, 0), c.bold);
  run.send(e2e::keys::kF1);
  EXPECT_TRUE(keyShown(" 0 59"));
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

// The first glyph has foreground 14, which is 8 + 6. With eight colours it becomes colour 6 and
// the 8 turns into bold; with no colour only the bold is left. The ASCII locale still gets ┌ and
// ▒, which the DEC line-drawing set contains.
INSTANTIATE_TEST_SUITE_P(Terminals, ProbeEnvironment,
                         ::testing::Values(EnvCase{"AsciiLocale", "LANG=C", "??┌▒#", 14, false},
                                           EnvCase{"NoColour", "NO_COLOR=1", "☺◙╔░█", -1, true},
                                           EnvCase{"EightColours", "TERM=xterm", "☺◙╔░█", 6, true},
                                           EnvCase{"Tmux", "TERM=tmux-256color", "☺◙╔░█", 14, false},
                                           EnvCase{"Screen", "TERM=screen", "☺◙╔░█", 6, true},
                                           EnvCase{"LinuxConsole", "TERM=linux", "☺◙╔░█", 6, true},
                                           EnvCase{"Rxvt", "TERM=rxvt-unicode", "☺◙╔░█", 14, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProbeDetached, NoControllingTerminalIsReported) {
  e2e::DetachedResult r = e2e::runWithoutTerminal({kProbe});
  ASSERT_TRUE(r.finished);
  // The probe returns 4 when the console cannot be opened, after printing the reason.
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.output.find("no controlling terminal"), std::string::npos) << r.output;
}

TEST_F(Probe, ScrollsKeepTheScreenRightAndCostLittle) {
  start();
  run.send("n");
  run.settle(30);
  size_t plain = 0, busy = 0;
  const int kKeys = 10;
  for (int i = 0; i < kKeys; ++i) {
    run.resetByteCount();
    run.send("s");
    char buf[32];
    std::snprintf(buf, sizeof buf, "line %04d", 20 + i);
    ASSERT_TRUE(
        run.waitFor([&](const VirtualTerminal& t) { return t.rowText(22).rfind(buf, 0) == 0; }, 1000));
    // The count is read only after output has settled, so that it covers the whole scroll.
    run.settle(15);
    plain += run.bytesWritten();
  }
  for (int i = 0; i < kKeys; ++i) {
    run.resetByteCount();
    run.send("S");
    char buf[32];
    // The status number starts at 100 and goes up with each 'S', so every pass waits for a text
    // not shown before.
    std::snprintf(buf, sizeof buf, "Line %5d", 100 + i);
    ASSERT_TRUE(run.waitFor(
        [&](const VirtualTerminal& t) { return t.rowText(24).find(buf) != std::string::npos; }, 1000));
    run.settle(15);
    busy += run.bytesWritten();
  }
  // Every scrolled row holds its line.
  for (int r = 4; r <= 22; ++r) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "line %04d", r - 4 + 2 * kKeys + 1);
    EXPECT_EQ(run.rowText(r).rfind(buf, 0), 0u) << r << ": " << run.rowText(r);
  }
  std::printf("bytes per one-line scroll: %zu; with two re-attributed rows and a status change: %zu\n",
              plain / kKeys, busy / kKeys);
  // A repaint of the 19 scrolled rows alone is over 1400 bytes.
  EXPECT_LT(plain / kKeys, 250u);
}

}  // namespace
