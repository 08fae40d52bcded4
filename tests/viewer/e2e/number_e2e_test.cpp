// kavo --number on a pseudo-terminal read through libvterm: the gutter's
// numbers in the normal colour beside the bright current line, Right moving
// the text and not the gutter, -L and KAVO, the field file of a marking the
// same as without the option, and a short input written out numbered.
#include <gtest/gtest.h>

#include <string>

#include "viewer_run.h"

namespace {

namespace keys = e2e::keys;

struct NumberRun : e2e::ViewerRun {
  NumberRun() : ViewerRun("kavo_number_e2e") {}
};

const std::string kFile = "first line\nsecond line\nthird,line\n";

struct NumberModeRun : NumberRun, ::testing::WithParamInterface<bool> {};

TEST_P(NumberModeRun, GutterBesideTheText) {
  scratch.write("n.txt", kFile);
  std::vector<std::string> args{"--number", "n.txt"};
  if (GetParam()) args.insert(args.begin(), "-L");
  start(args);
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(1).substr(0, 18), "      1 first line") << t.dump();
  EXPECT_EQ(t.rowText(3).substr(0, 18), "      3 third,line");
  EXPECT_EQ(t.rowText(4), "");
  // The gutter in the normal colour, the current line's text bright.
  EXPECT_EQ(t.foreground(1, 6), t.foreground(2, 8));
  EXPECT_NE(t.foreground(1, 6), t.foreground(1, 8));
  run.send(keys::kRight);
  ASSERT_TRUE(waitStatus("C2")) << t.dump();
  EXPECT_EQ(t.rowText(1).substr(0, 17), "      1 irst line") << t.dump();
  EXPECT_EQ(t.rowText(2).substr(0, 18), "      2 econd line");
  quit();
}

INSTANTIATE_TEST_SUITE_P(Modes, NumberModeRun, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return i.param ? "IndexMode" : "Default";
                         });

// The same keys give the same field file whether KAVO asks for numbers or not.
TEST_P(NumberModeRun, MarkingFromKavoAsWithout) {
  scratch.write("n.txt", kFile);
  std::vector<std::string> env;
  if (GetParam()) env.push_back("KAVO=--number");
  start({"n.txt"}, env);
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(1).substr(0, 8), GetParam() ? "      1 " : "first li") << t.dump();
  run.send("6" + keys::kRight);
  ASSERT_TRUE(waitStatus("C7")) << t.dump();
  run.send(keys::kF5);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& s) { return s.rowText(24).find("MARK") == 0; }));
  run.send("3" + keys::kRight);
  ASSERT_TRUE(waitStatus("C10")) << t.dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(waitStatus("C7")) << t.dump();
  quit();
  EXPECT_EQ(slurp("kavo$$$$.$$$"), "7\r\n4\r\n");
}

// --quit-if-one-screen writes a short input as the window would show it:
// each line after its number.
TEST_F(NumberRun, AShortInputIsWrittenOutNumbered) {
  scratch.write("n.txt", kFile);
  const std::string prog = e2e::buildPath("kavo");
  for (const char* mode : {"", " -L"}) {
    SCOPED_TRACE(mode);
    e2e::PtyRun r;
    ASSERT_TRUE(r.start(
        {"/bin/sh", "-c", "'" + prog + "'" + mode + " --number --quit-if-one-screen n.txt; echo rc=$?"},
        here()));
    ASSERT_TRUE(r.waitExit());
    EXPECT_EQ(r.rowText(0), "      1 first line") << r.screen().dump();
    EXPECT_EQ(r.rowText(2), "      3 third,line");
    EXPECT_EQ(r.rowText(3), "rc=0");
  }
  // 75 columns fit the window, not the 72 beside the gutter: the window is shown.
  scratch.write("w.txt", std::string(75, 'w') + "\n");
  e2e::PtyRun r;
  ASSERT_TRUE(
      r.start({"/bin/sh", "-c", "'" + prog + "' --number --quit-if-one-screen w.txt; echo rc=$?"}, here()));
  ASSERT_TRUE(r.waitForText("ESC-Quit")) << r.screen().dump();
  EXPECT_TRUE(r.screen().altScreen());
  EXPECT_EQ(r.rowText(1).substr(0, 12), "      1 wwww");
  r.send(keys::kEsc);
  ASSERT_TRUE(r.waitExit());
}

}  // namespace
