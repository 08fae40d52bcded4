// kavo as another program's pager, run for real: output that is no terminal
// gets the input as it is (-L), a short input is written out without the
// viewer's screen (--quit-if-one-screen), and a pipe without -L is told
// where its reading is.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

struct KavoPager : e2e::ScratchRun {
  std::string prog = e2e::buildPath("kavo");
  // Every byte value, no line feed at the end: nothing may be added or lost.
  std::string everyByte;
  KavoPager() : ScratchRun("kavo_pager") {}
  void SetUp() override {
    for (int b = 0; b < 256; ++b) everyByte += char(b);
    everyByte += "\nlast line, no line feed";
    std::ofstream(dir + "/bytes.bin", std::ios::binary) << everyByte;
    std::ofstream(dir + "/three.txt") << "one\ntwo\nthree\n";
    std::ofstream long_(dir + "/long.txt");
    for (int i = 1; i <= 40; ++i) long_ << "line " << i << "\n";
    std::ofstream(dir + "/wide.txt") << "short\n" << std::string(81, 'w') << "\n";
    std::ofstream(dir + "/colour.txt") << "plain \x1b[31mred\x1b[m and b\bbo\bol\bld\bd\n";
  }
  // sh -c CMD in the directory, on the pseudo-terminal.
  void shell(const std::string& cmd, std::vector<std::string> env = {}) {
    ASSERT_TRUE(run.start({"/bin/sh", "-c", cmd}, here(std::move(env))));
  }
  std::string q(const std::string& arg) const { return "'" + arg + "'"; }
};

void expectGivenBack(const e2e::PtyRun& r) {
  EXPECT_EQ(r.stty(), r.sttyAtStart());
  EXPECT_FALSE(r.screen().altScreen()) << r.screen().dump();
}

// Standard output that is no terminal: the input, byte for byte, and the
// terminal left alone; the failures said on standard error.
struct CopyCase {
  const char* name;
  std::string command;  // %K the program
  int exitCode;
  std::string out;       // "<bytes>": the file bytes.bin
  const char* errStart;  // what standard error begins with
};

TEST_F(KavoPager, OutputThatIsNoTerminalGetsTheInputAsItIs) {
  const CopyCase cases[] = {
      {"a named file", "%K -L bytes.bin > out 2> err", 0, "<bytes>", ""},
      {"standard input", "cat bytes.bin | %K -L > out 2> err", 0, "<bytes>", ""},
      {"a dash for standard input", "%K -L - < bytes.bin > out 2> err", 0, "<bytes>", ""},
      {"KAVO's -L", "KAVO=-L %K bytes.bin > out 2> err", 0, "<bytes>", ""},
      {"a name that does not open", "%K -L nothing.txt > out 2> err", 4, "",
       "kavo: nothing.txt: No such file or directory\n"},
      {"several names, one missing", "%K -L bytes.bin nothing.txt three.txt > out 2> err", 4,
       "<bytes>one\ntwo\nthree\n", "kavo: nothing.txt: No such file or directory\n"},
      {"a full device", "%K -L bytes.bin > /dev/full 2> err; r=$?; touch out; (exit $r)", 1, "",
       "kavo: standard output: No space left on device\n"},
  };
  for (const CopyCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string cmd = c.command;
    cmd.replace(cmd.find("%K"), 2, q(prog));
    e2e::PtyRun r;
    r.record = true;
    ASSERT_TRUE(r.start({"/bin/sh", "-c", cmd + "; echo $? > rc"}, here()));
    ASSERT_TRUE(r.waitExit(4000));
    EXPECT_EQ(slurp("rc"), std::to_string(c.exitCode) + "\n");
    std::string want = c.out.rfind("<bytes>", 0) == 0 ? everyByte + c.out.substr(7) : c.out;
    EXPECT_EQ(slurp("out"), want);
    EXPECT_EQ(slurp("err"), c.errStart);
    // The terminal was never taken: nothing was drawn on it.
    EXPECT_EQ(r.recorded, "");
    expectGivenBack(r);
    std::remove((dir + "/out").c_str());
  }
}

TEST_F(KavoPager, WithoutTheIndexModeOutputIsNoMatter) {
  // The viewer as before: on the terminal, whatever standard output is.
  shell(q(prog) + " three.txt > out");
  ASSERT_TRUE(run.waitForText("three")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(slurp("out"), "");
}

TEST_F(KavoPager, AShortInputIsWrittenOutWithoutTheScreen) {
  run.record = true;
  shell(q(prog) + " -L --quit-if-one-screen three.txt; echo rc=$?");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.recorded.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(run.rowText(0), "one");
  EXPECT_EQ(run.rowText(1), "two");
  EXPECT_EQ(run.rowText(2), "three");
  EXPECT_EQ(run.rowText(3), "rc=0");
  expectModesAndScreenBack();
}

TEST_F(KavoPager, AShortInputFromAPipeToo) {
  shell("printf 'a\\nb\\n' | " + q(prog) + " -L --quit-if-one-screen; echo rc=$?");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.rowText(0), "a");
  EXPECT_EQ(run.rowText(1), "b");
  EXPECT_EQ(run.rowText(2), "rc=0");
}

TEST_F(KavoPager, ColoursAndOverstrikeAreWrittenAsTheyShow) {
  shell(q(prog) + " -L --ansi --quit-if-one-screen colour.txt; echo rc=$?");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.rowText(0), "plain red and bold");
  EXPECT_EQ(run.screen().foreground(0, 6), 4);  // PC red
  EXPECT_FALSE(run.screen().bold(0, 6));
  EXPECT_TRUE(run.screen().bold(0, 14));
  EXPECT_EQ(run.rowText(1), "rc=0");
}

TEST_F(KavoPager, ControlBytesNeverReachTheTerminalRaw) {
  for (const char* mode : {"", "--text"}) {
    SCOPED_TRACE(mode);
    std::ofstream(dir + "/esc.txt") << "a\x1b]0;title\x07z\n";
    e2e::PtyRun r;
    r.record = true;
    ASSERT_TRUE(
        r.start({"/bin/sh", "-c", q(prog) + " -L " + mode + " --quit-if-one-screen esc.txt"}, here()));
    ASSERT_TRUE(r.waitExit());
    EXPECT_EQ(r.recorded.find('\x07'), std::string::npos);
    EXPECT_EQ(r.recorded.find("\x1b]"), std::string::npos);
    EXPECT_EQ(r.rowText(0).substr(0, 1), "a");
  }
}

TEST_F(KavoPager, AnInputThatDoesNotFitIsShownAsUsual) {
  for (const char* cmd : {" -L --quit-if-one-screen long.txt", " -L --quit-if-one-screen wide.txt",
                          " --quit-if-one-screen long.txt", " -L --quit-if-one-screen < long.txt -"}) {
    SCOPED_TRACE(cmd);
    e2e::PtyRun r;
    ASSERT_TRUE(r.start({"/bin/sh", "-c", q(prog) + cmd + "; echo rc=$?"}, here()));
    ASSERT_TRUE(r.waitForText("ESC-Quit")) << r.screen().dump();
    EXPECT_TRUE(r.screen().altScreen());
    EXPECT_NE(r.rowText(1).find(std::strstr(cmd, "wide") ? "short" : "line 1"), std::string::npos)
        << r.screen().dump();
    r.send(keys::kEsc);
    ASSERT_TRUE(r.waitExit());
    EXPECT_TRUE(r.screen().contains("rc=0")) << r.screen().dump();
    expectGivenBack(r);
  }
}

// Fixed-length records (-F): each written on a row of its own, as the window
// shows them, its line feeds as the view shows them; the shell's next line
// begins on a row of its own.
TEST_F(KavoPager, RecordsAreWrittenOneARow) {
  struct Case {
    const char* options;
    const char* rows[4];
  } cases[] = {
      {" -F4", {"one\u25d9", "two\u25d9", "thre", "e\u25d9"}},
      {" -L -F4", {"one\u25d9", "two\u25d9", "thre", "e\u25d9"}},
      {" -F4 --text", {"one^J", "two^J", "thre", "e^J"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    e2e::PtyRun r;
    ASSERT_TRUE(r.start(
        {"/bin/sh", "-c", q(prog) + c.options + " --quit-if-one-screen three.txt; echo rc=$?"}, here()));
    ASSERT_TRUE(r.waitExit());
    for (int row = 0; row < 4; ++row) EXPECT_EQ(r.rowText(row), c.rows[row]) << r.screen().dump();
    EXPECT_EQ(r.rowText(4), "rc=0") << r.screen().dump();
  }
}

// Several names (-L a b), each short: none is written out and passed by, the
// viewer shows them all in turn, as less -F does.
TEST_F(KavoPager, SeveralShortFilesAreShownAsUsual) {
  shell(q(prog) + " -L --quit-if-one-screen three.txt colour.txt; echo rc=$?");
  ASSERT_TRUE(run.waitForText("three.txt (1/2)")) << run.screen().dump();
  EXPECT_TRUE(run.screen().altScreen());
  EXPECT_EQ(run.rowText(1).substr(0, 3), "one");
  run.send("]");
  ASSERT_TRUE(run.waitForText("colour.txt (2/2)")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_TRUE(run.screen().contains("rc=0")) << run.screen().dump();
  expectGivenBack(run);
}

TEST_F(KavoPager, APipeWithoutTheIndexModeIsToldOfIt) {
  shell("echo x | " + q(prog) + "; echo rc=$?");
  ASSERT_TRUE(run.waitForText("Usage")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains("standard input is read"));
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  expectModesAndScreenBack();
  int hint = run.screen().findRow("kavo: standard input is read with -L (kavo -L)");
  EXPECT_GE(hint, 0) << run.screen().dump();
  EXPECT_EQ(run.screen().findRow("rc=2"), hint + 1) << run.screen().dump();
}

TEST_F(KavoPager, NoPipeNoHint) {
  shell(q(prog) + " < three.txt; echo rc=$?");
  ASSERT_TRUE(run.waitForText("Usage")) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_FALSE(run.screen().contains("standard input is read")) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("rc=2")) << run.screen().dump();
}

}  // namespace
