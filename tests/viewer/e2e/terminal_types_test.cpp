// kavo on the terminals people use: the framed window and its keys under
// xterm, tmux, screen and the Linux console, with and without UTF-8 (line
// drawing then comes from the terminal's own set), every form in which a
// terminal sends Home, End, the Ctrl forms and F1-F5; and the monochrome
// display, in which bold, reverse and dim stand for the colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "scratch_run.h"

namespace {

using e2e::VirtualTerminal;

// -W2,5,18,60: the frame on rows 2 and 21, columns 5 and 65; the status line
// on row 3, text rows 4 to 19 (59 columns), the key-help line on row 20.
constexpr int kFrameTop = 2, kFrameBottom = 21, kFrameLeft = 5, kFrameRight = 65;
constexpr int kStatusRow = 3, kFirstTextRow = 4, kKeyHelpRow = 20;

struct FramedKavo : e2e::ScratchRun {
  FramedKavo() : ScratchRun("kavo_terms") {}
  void SetUp() override {
    // Three long lines (150 characters and the line feed), then short ones.
    std::ofstream f(dir + "/long.txt", std::ios::binary);
    for (int i = 1; i <= 100; ++i) {
      std::string line = "line " + std::to_string(i) + " ";
      if (i <= 3) line.resize(150, '.');
      f << line << "\n";
    }
  }
  void start(const std::vector<std::string>& env) {
    ASSERT_TRUE(run.start({e2e::buildPath("kavo"), "-W2,5,18,60", "long.txt"}, here(env)));
    ASSERT_TRUE(waitStatus(1, 1)) << run.screen().dump();
    run.settle();  // the rest of the first frame, drawn after the status line
  }
  // The status line's figures, as it shows them: "R85     , C93   ".
  bool waitStatus(int line, int column) {
    std::string r = "R" + std::to_string(line);
    r.resize(8, ' ');
    std::string want = r + ", C" + std::to_string(column) + " ";
    return run.waitFor(
        [&](const VirtualTerminal& t) { return t.rowText(kStatusRow).find(want) != std::string::npos; });
  }
};

struct TermCase {
  const char* name;
  std::vector<std::string> env;
  bool utf8;
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class KavoTerminals : public FramedKavo, public ::testing::WithParamInterface<TermCase> {};

// One key in one of the forms terminals send it, and what it does.
struct KeyForm {
  const char* bytes;
  int line, column;  // the status figures after it
};

TEST_P(KavoTerminals, FrameAndEveryKeyForm) {
  const TermCase& c = GetParam();
  start(c.env);
  const VirtualTerminal& t = run.screen();
  // The frame looks like a frame: double lines in UTF-8, the terminal's
  // single line-drawing set otherwise; no stray letters or question marks.
  std::u32string corners = {t.cellChar(kFrameTop, kFrameLeft),     t.cellChar(kFrameTop, kFrameRight),
                            t.cellChar(kFrameBottom, kFrameLeft),  t.cellChar(kFrameBottom, kFrameRight),
                            t.cellChar(kFrameTop, kFrameLeft + 1), t.cellChar(kFirstTextRow, kFrameLeft)};
  EXPECT_EQ(corners, c.utf8 ? U"╔╗╚╝═║" : U"┌┐└┘─│") << t.dump();
  EXPECT_EQ(t.background(kStatusRow, kFrameLeft + 1), 7);
  EXPECT_TRUE(t.rowText(kKeyHelpRow).find("F5-Mark, ESC-Quit") != std::string::npos);

  // The first line is 151 bytes with its line feed, the window 59 columns:
  // End shows column 93. The last page starts at line 85.
  const KeyForm moves[] = {
      {"\x1b[F", 1, 93},    {"\x1b[H", 1, 1},    {"\x1b[4~", 1, 93},   {"\x1b[1~", 1, 1},
      {"\x1bOF", 1, 93},    {"\x1bOH", 1, 1},    {"\x1b[8~", 1, 93},   {"\x1b[7~", 1, 1},
      {"\x1b[1;5F", 85, 1}, {"\x1b[1;5H", 1, 1}, {"\x1b[4;5~", 85, 1}, {"\x1b[1;5~", 1, 1},
      {"\x1b[8^", 85, 1},   {"\x1b[7^", 1, 1},   {"\x1b[6~", 16, 1},   {"\x1b[5~", 1, 1},
      {"\x1b[B", 2, 1},     {"\x1bOA", 1, 1},    {"\x1bOB", 2, 1},     {"\x1b[A", 1, 1},
      {"\x1b[C", 1, 2},     {"\x1bOD", 1, 1},    {"\x1bOC", 1, 2},     {"\x1b[D", 1, 1},
      {"\t", 1, 11},        {"\x1b[Z", 1, 1},
  };
  for (const KeyForm& k : moves) {
    run.send(k.bytes);
    ASSERT_TRUE(waitStatus(k.line, k.column))
        << "after " << (k.bytes[0] == '\x1b' ? "ESC" : "") << (k.bytes + (k.bytes[0] == '\x1b')) << "\n"
        << t.dump();
  }

  // F3 in its three forms turns the hex view on, and again off.
  for (const char* f3 : {"\x1bOR", "\x1b[13~", "\x1b[[C"}) {
    run.send(f3);
    ASSERT_TRUE(run.waitFor([](const VirtualTerminal& v) {
      return v.rowText(kFirstTextRow).find("....+....!") != std::string::npos;
    })) << "F3 as ESC"
        << (f3 + 1) << "\n"
        << t.dump();
    run.send(f3);
    ASSERT_TRUE(run.waitFor([](const VirtualTerminal& v) {
      return v.rowText(kFirstTextRow).find("line 1 ...") != std::string::npos;
    })) << t.dump();
  }
  // F1 shows the usage screen; any key returns to the file.
  for (const char* f1 : {"\x1bOP", "\x1b[11~", "\x1b[[A"}) {
    run.send(f1);
    ASSERT_TRUE(run.waitForText("Press any key to return to file display.")) << "F1 as ESC" << (f1 + 1);
    run.send("x");
    ASSERT_TRUE(run.waitForText("line 1 ...")) << t.dump();
  }
  // F5 starts marking, ESC leaves it.
  for (const char* f5 : {"\x1b[15~", "\x1b[[E"}) {
    run.send(f5);
    ASSERT_TRUE(run.waitForText("MARK F1-Help,ENTER-Save,ESC-Quit")) << "F5 as ESC" << (f5 + 1);
    run.send("\x1b");
    ASSERT_TRUE(run.waitForText("F5-Mark, ESC-Quit")) << t.dump();
  }
  run.send("\x1b[21~");  // F10 quits
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, KavoTerminals,
    ::testing::Values(TermCase{"Xterm", {"TERM=xterm-256color"}, true},
                      TermCase{"Tmux", {"TERM=tmux-256color"}, true},
                      TermCase{"Screen", {"TERM=screen"}, true}, TermCase{"Linux", {"TERM=linux"}, true},
                      TermCase{"XtermNotUtf8", {"TERM=xterm-256color", "LANG=C"}, false},
                      TermCase{"ScreenNotUtf8", {"TERM=screen", "LANG=C"}, false},
                      TermCase{"LinuxNotUtf8", {"TERM=linux", "LANG=C", "LC_ALL=POSIX"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Modes {
  bool bold, reverse;
};

void expectModes(const VirtualTerminal& t, int row, int col, Modes m, const char* what) {
  EXPECT_EQ(t.bold(row, col), m.bold) << what;
  EXPECT_EQ(t.reverse(row, col), m.reverse) << what;
  EXPECT_FALSE(t.dim(row, col)) << what;
  EXPECT_EQ(t.foreground(row, col), -1) << what;
  EXPECT_EQ(t.background(row, col), -1) << what;
}

class KavoMonochrome : public FramedKavo, public ::testing::WithParamInterface<TermCase> {};

// Current line bold, status and key-help lines reverse, marked cells both,
// other text plain: nothing the colours told apart runs together.
TEST_P(KavoMonochrome, KeepsEveryDistinction) {
  start(GetParam().env);
  const VirtualTerminal& t = run.screen();
  expectModes(t, kStatusRow, kFrameLeft + 1, {false, true}, "status line");
  expectModes(t, kKeyHelpRow, kFrameLeft + 1, {false, true}, "key-help line");
  expectModes(t, kFirstTextRow, kFrameLeft + 1, {true, false}, "current line");
  expectModes(t, kFirstTextRow + 1, kFrameLeft + 1, {false, false}, "other line");
  expectModes(t, kFrameTop, kFrameLeft, {true, false}, "frame");
  run.send("\x1b[15~");
  ASSERT_TRUE(run.waitForText("MARK F1-Help,ENTER-Save,ESC-Quit"));
  run.send("\x1b[C\x1b[C");
  ASSERT_TRUE(waitStatus(1, 3)) << t.dump();
  for (int col = kFrameLeft + 1; col <= kFrameLeft + 3; ++col)
    expectModes(t, kFirstTextRow, col, {true, true}, "marked cell");
  expectModes(t, kFirstTextRow, kFrameLeft + 4, {true, false}, "rest of the marking row");
  expectModes(t, kKeyHelpRow, kFrameLeft + 1, {false, true}, "legend");
  run.send("\x1b");
  ASSERT_TRUE(run.waitForText("F5-Mark, ESC-Quit"));
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Terminals, KavoMonochrome,
                         ::testing::Values(TermCase{"NoColor", {"NO_COLOR=1"}, true},
                                           TermCase{"Vt100", {"TERM=vt100"}, true},
                                           TermCase{"LinuxNoColor", {"TERM=linux", "NO_COLOR=yes"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// NO_COLOR set but empty counts as not set: the colours stay.
TEST_F(FramedKavo, EmptyNoColorKeepsTheColours) {
  start({"NO_COLOR="});
  EXPECT_EQ(run.screen().foreground(kStatusRow, kFrameLeft + 1), 0);
  EXPECT_EQ(run.screen().background(kStatusRow, kFrameLeft + 1), 7);
  EXPECT_EQ(run.screen().foreground(kFirstTextRow, kFrameLeft + 1), 15);
  run.send("q");
  ASSERT_TRUE(run.waitExit());
}

}  // namespace
