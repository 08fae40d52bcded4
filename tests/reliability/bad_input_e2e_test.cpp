// Hostile bytes on a real terminal: a file full of escape and control
// sequences, and file names made of them. Every byte the programs write is
// their own: no sequence of the file or a name reaches the terminal, which
// shows them as glyphs instead.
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

// Sequences a terminal would act on: titles, the clipboard, device control,
// a full reset, queries that make the terminal type an answer, C1 controls.
const std::string kHostile =
    "\x1b]0;PWNED\x07\x1b]52;c;ZXZpbA==\x07\x1bP+q544e\x1b\\\x1b"
    "c\x1b[6n\x1b[c\x1b[2J\x1b[?1049l"
    "\x1b[31;42m\x9b"
    "6n\x90q\x9c\x1b_apc\x1b\\\x1b^pm\x1b\\\x1b[?25l\x1b(0\x0e\x0f\x07\x08\r";

// The first fault in what a program wrote: a string sequence (OSC, DCS, APC,
// PM, SOS), a reset, or a byte outside UTF-8 (a raw C1 control among them).
std::string firstFault(const std::string& out) {
  for (const char* bad : {"\x1b]", "\x1bP", "\x1b_", "\x1b^", "\x1bX",
                          "\x1b"
                          "c",
                          "\x1b[6n", "\x1b[c"}) {
    size_t at = out.find(bad);
    if (at != std::string::npos) return "sequence at " + std::to_string(at);
  }
  const auto* p = reinterpret_cast<const unsigned char*>(out.data());
  size_t n = out.size();
  for (size_t i = 0; i < n;) {
    unsigned char b = p[i];
    int len = b < 0x80                   ? 1
              : (b >= 0xC2 && b <= 0xDF) ? 2
              : (b >= 0xE0 && b <= 0xEF) ? 3
              : (b >= 0xF0 && b <= 0xF4) ? 4
                                         : 0;
    if (len == 0 || i + size_t(len) > n) return "byte " + std::to_string(b) + " at " + std::to_string(i);
    for (int k = 1; k < len; ++k)
      if ((p[i + size_t(k)] & 0xC0) != 0x80) return "broken sequence at " + std::to_string(i);
    i += size_t(len);
  }
  return "";
}

struct HostileBytes : ::testing::Test {
  ScratchDir scratch{"hostile_e2e"};
  const std::string dir = scratch.path;
  PtyRun run;
  void SetUp() override { run.record = true; }
  void start(std::vector<std::string> argv) {
    RunOptions options;
    options.workdir = dir;
    ASSERT_TRUE(run.start(argv, options));
  }
  void expectHandedBack() {
    EXPECT_EQ(run.stty(), run.sttyAtStart());
    EXPECT_FALSE(run.screen().altScreen());
    EXPECT_TRUE(run.screen().cursorVisible());
  }
};

TEST_F(HostileBytes, ViewerShowsAFileOfSequencesAsGlyphs) {
  std::string name = "seq\x1b]0;T\x07.txt";
  {
    std::ofstream f(dir + "/" + name, std::ios::binary);
    for (int i = 0; i < 40; ++i) f << kHostile << i << "\n";
  }
  start({e2e::buildPath("kavo"), name});
  ASSERT_TRUE(run.waitForText("]0;PWNED")) << run.screen().dump();
  // ESC is the glyph ←, BEL •, the C1 bytes their code page glyphs.
  EXPECT_EQ(run.rowText(1).rfind("←]0;PWNED•", 0), 0u) << run.rowText(1);
  EXPECT_EQ(run.rowText(0).rfind("seq←]0;T•.txt", 0), 0u) << run.rowText(0);
  run.send(keys::kPgDn + keys::kF3);  // the hex view shows the same bytes as digits
  ASSERT_TRUE(run.waitForText("....+....!")) << run.screen().dump();
  run.send(keys::kF3 + keys::kCtrlEnd + keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(firstFault(run.recorded), "");
  EXPECT_EQ(run.screen().takeReplies(), "");  // no query reached the terminal
  expectHandedBack();
}

TEST_F(HostileBytes, SelectorShowsHostileNamesAsGlyphsAndKeepsTheirBytes) {
  const std::string names[] = {"a\x1b]0;PWNED\x07.txt",
                               std::string("b\x1b[2J\x1b"
                                           "c\x9b"
                                           "6n.txt"),
                               "c\x01\x7f\xff\xfe.txt", "d two\nlines.txt"};
  for (const std::string& n : names) std::ofstream(dir + "/" + n) << "x";
  start({e2e::buildPath("quorvane"), "*.*", "2", "2", "18", "4"});
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  ASSERT_TRUE(run.waitForText("a←]0;PWN")) << run.screen().dump();
  run.send("a");
  run.settle();
  run.send(keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(firstFault(run.recorded), "");
  EXPECT_EQ(run.screen().takeReplies(), "");
  std::ifstream in(dir + "/MURAVELT.$$$", std::ios::binary);
  std::string result(std::istreambuf_iterator<char>(in), {});
  std::string upperDir = "C:" + dir;
  for (char& c : upperDir) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  EXPECT_EQ(result, upperDir + "\\A\x1b]0;PWNED\x07.TXT\r\n");
  expectHandedBack();
}

}  // namespace
