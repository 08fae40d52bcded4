// kavo itself on a pseudo-terminal: start-up, paging, the hex view, field
// marking, the exit codes, and the terminal given back after each way out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

struct KavoRun : e2e::ScratchRun {
  KavoRun() : ScratchRun("kavo_e2e") {}

  void writeLines(const std::string& name, int count, int width = 79) {
    scratch.write(name, dottedLines(count, width));
  }
  void start(const std::vector<std::string>& args) {
    std::vector<std::string> argv{e2e::buildPath("kavo")};
    argv.insert(argv.end(), args.begin(), args.end());
    e2e::RunOptions options;
    options.workdir = dir;
    ASSERT_TRUE(run.start(argv, options));
  }
  bool rowStartsWith(int row, const std::string& text) {
    return run.waitFor([&](const e2e::VirtualTerminal& t) { return t.rowText(row).rfind(text, 0) == 0; });
  }
  // After the end: the shell's modes, the normal screen, the cursor shown.
  void expectTerminalBack() {
    EXPECT_EQ(run.stty(), run.sttyAtStart());
    EXPECT_FALSE(run.screen().altScreen());
    EXPECT_TRUE(run.screen().cursorVisible());
  }
};

TEST_F(KavoRun, ShowsTheFilePagesSwitchesToHexAndQuits) {
  writeLines("notes.txt", 100);
  start({"notes.txt"});
  ASSERT_TRUE(rowStartsWith(0, "notes.txt")) << run.screen().dump();
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(0).find("R1      , C1") != std::string::npos;
  })) << run.screen().dump();
  EXPECT_EQ(run.screen().foreground(0, 0), 0);  // black on light grey
  EXPECT_EQ(run.screen().background(0, 0), 7);
  EXPECT_TRUE(rowStartsWith(1, "line 1."));
  EXPECT_EQ(run.screen().foreground(1, 0), 15);
  EXPECT_EQ(run.screen().foreground(2, 0) & 7, 7);
  EXPECT_EQ(run.screen().cellChar(1, 79), U'◙');  // the line feed's glyph
  EXPECT_TRUE(run.screen().rowText(24).find("F5-Mark, ESC-Quit") != std::string::npos);

  run.send(keys::kPgDn);
  ASSERT_TRUE(rowStartsWith(1, "line 23.")) << run.screen().dump();
  run.send("5" + keys::kPgDn);
  ASSERT_TRUE(rowStartsWith(23, "line 100.")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(1, "line 78."));

  run.send(keys::kF3);
  ASSERT_TRUE(rowStartsWith(1, "....+....!....+....!")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(3, "6666"));  // "line" in high digits
  EXPECT_TRUE(rowStartsWith(4, "C9E5"));

  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectTerminalBack();
}

TEST_F(KavoRun, MarksAFieldAndWritesTheFieldFile) {
  writeLines("data.txt", 10, 40);
  start({"data.txt"});
  ASSERT_TRUE(rowStartsWith(1, "line 1."));
  run.send(keys::kF5);
  ASSERT_TRUE(rowStartsWith(24, "MARK F1-Help,ENTER-Save,ESC-Quit")) << run.screen().dump();
  run.send(keys::kRight + keys::kRight + keys::kRight);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(0).find("C4") != std::string::npos;
  })) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(24).find("ESC-Quit") != std::string::npos &&
           t.rowText(24).find("MARK") == std::string::npos;
  }));
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(slurp("kavo$$$$.$$$"), "1\r\n4\r\n");
  expectTerminalBack();
}

TEST_F(KavoRun, UsageScreenEndsWithCode2) {
  start({});
  ASSERT_TRUE(run.waitForText("Press any key to return to file display.")) << run.screen().dump();
  EXPECT_TRUE(rowStartsWith(0, "Usage is:"));
  run.send(keys::kPgDn);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 2);
  expectTerminalBack();
}

TEST_F(KavoRun, MissingFileEndsWithCode4) {
  start({"missing.txt"});
  ASSERT_TRUE(run.waitForText("Unable to open input file:")) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains("missing.txt"));
  run.send("x");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 4);
  expectTerminalBack();
}

TEST(KavoDetached, WithoutATerminalSaysSoAndEndsWithCode4) {
  e2e::DetachedResult r = e2e::runWithoutTerminal({e2e::buildPath("kavo"), "/etc/hostname"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_NE(r.output.find("kavo"), std::string::npos);
}

// Measures what one-line scrolls cost on the terminal; it reports, it does not judge.
TEST_F(KavoRun, BytesWrittenForOneLineScrolls) {
  writeLines("wide.txt", 300, 80);
  start({"wide.txt"});
  ASSERT_TRUE(rowStartsWith(1, "line 1."));
  run.settle(100);
  run.resetByteCount();
  for (int i = 0; i < 100; ++i) {
    run.send(keys::kDown);
    run.settle(10, 500);
  }
  ASSERT_TRUE(rowStartsWith(1, "line 101.")) << run.screen().dump();
  size_t paced = run.bytesWritten();
  run.resetByteCount();
  std::string downs;
  for (int i = 0; i < 100; ++i) downs += keys::kDown;
  run.send(downs);
  ASSERT_TRUE(rowStartsWith(1, "line 201.")) << run.screen().dump();
  run.settle(100);
  size_t typedAhead = run.bytesWritten();
  std::printf("kavo: 100 Down keys one at a time wrote %zu bytes (%zu a key); typed ahead, %zu bytes\n",
              paced, paced / 100, typedAhead);
  RecordProperty("bytes_100_down_paced", int(paced));
  RecordProperty("bytes_100_down_typed_ahead", int(typedAhead));
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
}

// The search and go-to keys on the real terminal: the prompt on the status
// line, the line found on top with its match in reverse, N, a backward
// search, a line by its number, F7, a share of the file, and a pattern that
// is not there.
TEST_F(KavoRun, SearchesAndGoesToALine) {
  {
    std::ofstream f(dir + "/words.txt", std::ios::binary);
    for (int i = 1; i <= 100; ++i)
      f << "line " << i << ((i == 10 || i == 25 || i == 40) ? " has the word here" : " filler") << "\n";
  }
  start({"words.txt"});
  ASSERT_TRUE(rowStartsWith(1, "line 1 filler")) << run.screen().dump();
  run.send("/wor");
  ASSERT_TRUE(rowStartsWith(0, "/wor")) << run.screen().dump();
  EXPECT_EQ(run.screen().rowText(0).find("words"), std::string::npos);
  EXPECT_EQ(run.screen().cursorCol(), 4);
  run.send("d" + keys::kEnter);
  ASSERT_TRUE(rowStartsWith(1, "line 10 has the word here")) << run.screen().dump();
  ASSERT_TRUE(rowStartsWith(0, "words.txt"));
  for (int col = 16; col < 20; ++col) {  // "word" in the status line's colours
    EXPECT_EQ(run.screen().foreground(1, col), 0) << col;
    EXPECT_EQ(run.screen().background(1, col), 7) << col;
  }
  EXPECT_EQ(run.screen().foreground(1, 15), 15);  // the current line's highlight beside it
  EXPECT_EQ(run.screen().background(16, 16), 7);  // line 25, further down, shows its match too

  run.send("N");
  ASSERT_TRUE(rowStartsWith(1, "line 25 has the word")) << run.screen().dump();
  run.send("?word" + keys::kEnter);
  ASSERT_TRUE(rowStartsWith(1, "line 10 has the word")) << run.screen().dump();
  run.send("30G");
  ASSERT_TRUE(rowStartsWith(1, "line 30 filler")) << run.screen().dump();
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) {
    return t.rowText(0).find("R30     , C1") != std::string::npos;
  })) << run.screen().dump();
  run.send("\x1b[18~word" + keys::kEnter);  // F7
  ASSERT_TRUE(rowStartsWith(1, "line 40 has the word")) << run.screen().dump();
  run.send("50%");
  ASSERT_TRUE(rowStartsWith(1, "line 51 filler")) << run.screen().dump();
  run.send("/nowhere" + keys::kEnter);
  ASSERT_TRUE(rowStartsWith(0, "Pattern not found")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectTerminalBack();
}

struct UncodedCase {
  const char* name;
  std::string typed;  // after the "/", at once, as a paste sends it
  const char* shown;  // the status line after it
};
void PrintTo(const UncodedCase& c, std::ostream* os) { *os << c.name; }

struct UncodedAtThePrompt : KavoRun, ::testing::WithParamInterface<UncodedCase> {};

// A character the code page cannot hold is refused at the prompt, visibly:
// the pattern is not searched shortened unseen; Enter takes the reason away
// and the next Enter searches what is shown.
TEST_P(UncodedAtThePrompt, IsRefusedVisibly) {
  const UncodedCase& c = GetParam();
  {
    std::ofstream f(dir + "/words.txt", std::ios::binary);
    for (int i = 1; i <= 60; ++i) f << "line " << i << (i == 30 ? " zzz" : " filler") << "\n";
  }
  start({"words.txt"});
  ASSERT_TRUE(rowStartsWith(1, "line 1 filler")) << run.screen().dump();
  run.send("/" + c.typed);
  ASSERT_TRUE(rowStartsWith(0, c.shown)) << run.screen().dump();
  // The Enter of a paste only takes the reason away: nothing is searched yet.
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& t) { return t.rowText(0) == "/zzz"; }))
      << run.screen().dump();
  run.settle();
  EXPECT_TRUE(rowStartsWith(1, "line 1 filler")) << run.screen().dump();
  run.send(keys::kEnter);
  ASSERT_TRUE(rowStartsWith(1, "line 30 zzz")) << run.screen().dump();
  run.send(keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, UncodedAtThePrompt,
    ::testing::Values(UncodedCase{"Euro", "\u20aczzz", "/zzz  Cannot search for U+20AC"},
                      UncodedCase{"TwoWide", "\u65e5\u672czzz", "/zzz  Cannot search for U+672C"},
                      UncodedCase{"AtTheEnd", "zzz\u20ac", "/zzz  Cannot search for U+20AC"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
