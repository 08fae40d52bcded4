// quorvane on the terminals people use: the window's frame and its keys
// under xterm, tmux, screen and the Linux console, with and without UTF-8,
// every form in which a terminal sends Home, End, the Ctrl forms and F1-F3;
// and the monochrome display, in which bold, reverse and dim stand for the
// colours.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "scratch_run.h"

namespace {

using e2e::VirtualTerminal;

// The default window: frame rows 12 and 24, columns 12 and 77; the path line
// on row 14; names from row 16, four columns of 16 cells from column 13.
constexpr int kFrameTop = 12, kFrameBottom = 24, kFrameLeft = 12, kFrameRight = 77;
constexpr int kPathRow = 14, kFirstNameRow = 16, kNameCol = 13;

struct SelectorTerminal : e2e::ScratchRun {
  SelectorTerminal() : ScratchRun("quorvane_terms") {}
  void SetUp() override {
    // 70 files and the four entries before them: three pages of 32.
    for (int i = 1; i <= 70; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "file%02d.txt", i);
      std::ofstream(dir + "/" + name) << "x";
    }
    std::filesystem::create_directory(dir + "/sub");
  }
  void start(std::vector<std::string> args, const std::vector<std::string>& env) {
    args.insert(args.begin(), e2e::buildPath("quorvane"));
    ASSERT_TRUE(run.start(args, here(env)));
  }
  // The first name of the page, in the window's first cell.
  bool waitFirstName(const std::string& name) {
    return run.waitFor([&](const VirtualTerminal& t) {
      return t.rowText(kFirstNameRow).find("│ " + name + " ") != std::string::npos;
    });
  }
};

struct TermCase {
  const char* name;
  std::vector<std::string> env;
  bool dim;  // the terminal shows faint text (else monochrome underlines it)
};
void PrintTo(const TermCase& c, std::ostream* os) { *os << c.name; }

class QuorvaneTerminals : public SelectorTerminal, public ::testing::WithParamInterface<TermCase> {};

struct PageKey {
  const char* bytes;
  const char* firstName;  // of the page shown after it
};

TEST_P(QuorvaneTerminals, FrameAndEveryKeyForm) {
  start({"*.*"}, GetParam().env);
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  run.settle();  // the rest of the first frame, drawn after the header
  const VirtualTerminal& t = run.screen();
  std::u32string frame = {t.cellChar(kFrameTop, kFrameLeft),     t.cellChar(kFrameTop, kFrameLeft + 1),
                          t.cellChar(kFrameTop, kFrameRight),    t.cellChar(kFrameTop + 1, kFrameLeft),
                          t.cellChar(kFrameBottom, kFrameRight), t.cellChar(kFrameBottom, kFrameLeft + 8)};
  EXPECT_EQ(frame, U"┌─┐│┘─") << t.dump();
  EXPECT_EQ(t.rowText(kFrameBottom).substr(kFrameLeft, 7), "F1=HELP");

  // Pages start at entry 0, 32 (file29) and, for End, 42 (file39).
  const PageKey pages[] = {
      {"\x1b[6~", "file29.txt"},   {"\x1b[5~", "<KEY-IT-IN>"},   {"\x1b[F", "file39.txt"},
      {"\x1b[H", "<KEY-IT-IN>"},   {"\x1b[4~", "file39.txt"},    {"\x1b[1~", "<KEY-IT-IN>"},
      {"\x1bOF", "file39.txt"},    {"\x1bOH", "<KEY-IT-IN>"},    {"\x1b[8~", "file39.txt"},
      {"\x1b[7~", "<KEY-IT-IN>"},  {"\x1b[1;5F", "file39.txt"},  {"\x1b[1;5H", "<KEY-IT-IN>"},
      {"\x1b[4;5~", "file39.txt"}, {"\x1b[1;5~", "<KEY-IT-IN>"}, {"\x1b[8^", "file39.txt"},
      {"\x1b[7^", "<KEY-IT-IN>"},  {"\x1b[6;5~", "file29.txt"},  {"\x1b[5;5~", "<KEY-IT-IN>"},
      {"\x1b[6^", "file29.txt"},   {"\x1b[5^", "<KEY-IT-IN>"},
  };
  for (const PageKey& k : pages) {
    run.send(k.bytes);
    ASSERT_TRUE(waitFirstName(k.firstName)) << "after ESC" << (k.bytes + 1) << "\n" << t.dump();
  }

  // Ctrl-Right and Ctrl-Left move the cursor a column (of 8 rows) and back.
  auto cursorIn = [](const VirtualTerminal& v, int column) {
    int col = kNameCol + 1 + 16 * column;
    return v.background(kFirstNameRow, col) == 3 || v.reverse(kFirstNameRow, col);
  };
  const char* rights[] = {"\x1b[1;5C", "\x1b[5C", "\x1bO5C", "\x1bOc"};
  const char* lefts[] = {"\x1b[1;5D", "\x1b[5D", "\x1bO5D", "\x1bOd"};
  for (int i = 0; i < 4; ++i) {
    run.send(rights[i]);
    ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& v) { return cursorIn(v, 1) && !cursorIn(v, 0); }))
        << "Ctrl-Right as ESC" << (rights[i] + 1) << "\n"
        << t.dump();
    run.send(lefts[i]);
    ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& v) { return cursorIn(v, 0) && !cursorIn(v, 1); }))
        << "Ctrl-Left as ESC" << (lefts[i] + 1);
  }

  // F1 shows help, F2 and F3 their prompts; a key or ESC goes back.
  struct Fn {
    const char* bytes;
    const char* shows;
    const char* back;
  };
  const Fn fns[] = {
      {"\x1bOP", "Press any key to continue", "x"},
      {"\x1b[11~", "Press any key to continue", "x"},
      {"\x1b[[A", "Press any key to continue", "x"},
      {"\x1bOQ", "Move CURSOR to Upper Left corner", "\x1b"},
      {"\x1b[12~", "Move CURSOR to Upper Left corner", "\x1b"},
      {"\x1b[[B", "Move CURSOR to Upper Left corner", "\x1b"},
      {"\x1bOR", "Move CURSOR to Lower Right corner", "\x1b"},
      {"\x1b[13~", "Move CURSOR to Lower Right corner", "\x1b"},
      {"\x1b[[C", "Move CURSOR to Lower Right corner", "\x1b"},
  };
  for (const Fn& f : fns) {
    run.send(f.bytes);
    ASSERT_TRUE(run.waitForText(f.shows)) << "ESC" << (f.bytes + 1) << "\n" << t.dump();
    run.send(f.back);
    ASSERT_TRUE(run.waitFor([&](const VirtualTerminal& v) {
      return !v.contains(f.shows) && v.rowText(kPathRow).find("\\*.*") != std::string::npos;
    })) << t.dump();
  }
  run.send("\x1b");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(result(), "\r\n");
  expectHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Terminals, QuorvaneTerminals,
                         ::testing::Values(TermCase{"Xterm", {"TERM=xterm-256color"}, true},
                                           TermCase{"Tmux", {"TERM=tmux-256color"}, true},
                                           TermCase{"Screen", {"TERM=screen"}, true},
                                           TermCase{"Linux", {"TERM=linux"}, true},
                                           TermCase{"XtermNotUtf8", {"TERM=xterm-256color", "LANG=C"}, true},
                                           TermCase{"TmuxNotUtf8", {"TERM=tmux-256color", "LANG=C"}, true},
                                           TermCase{"LinuxNotUtf8", {"TERM=linux", "LANG=C"}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct Modes {
  bool bold, reverse;
};

void expectModes(const VirtualTerminal& t, int row, int col, Modes m, const char* what) {
  EXPECT_EQ(t.bold(row, col), m.bold) << what;
  EXPECT_EQ(t.reverse(row, col), m.reverse) << what;
  EXPECT_FALSE(t.dim(row, col) || t.underline(row, col)) << what;
  EXPECT_EQ(t.foreground(row, col), -1) << what;
  EXPECT_EQ(t.background(row, col), -1) << what;
}

class QuorvaneMonochrome : public SelectorTerminal, public ::testing::WithParamInterface<TermCase> {};

// The frame, cursor and entry field reverse, the path line and the entry
// prompt bold, names plain: all that the colours told apart stays apart.
TEST_P(QuorvaneMonochrome, KeepsEveryDistinction) {
  start({"*.*"}, GetParam().env);
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  run.settle();  // the rest of the first frame, drawn after the header
  const VirtualTerminal& t = run.screen();
  expectModes(t, kFrameTop, kFrameLeft, {false, true}, "frame");
  expectModes(t, kFrameBottom, kFrameLeft, {false, true}, "F1=HELP");
  expectModes(t, kFrameTop + 1, kNameCol, {false, false}, "Directory of:");
  expectModes(t, kPathRow, kNameCol, {true, false}, "path line");
  expectModes(t, kFirstNameRow, kNameCol + 1, {false, true}, "selection cursor");
  expectModes(t, kFirstNameRow + 1, kNameCol + 1, {false, false}, "another name");
  run.send("\t");
  ASSERT_TRUE(run.waitForText("Enter filename or path")) << t.dump();
  int promptRow = t.findRow("Enter filename or path");
  expectModes(t, promptRow, kNameCol, {true, false}, "entry prompt");
  expectModes(t, promptRow + 1, kNameCol, {false, true}, "entry field");
  run.send("\x1b");
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& v) { return !v.contains("Enter filename or path"); }));
  run.send("\x1b");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  expectHandedBack();
}

// The documentation's prompt in dark grey is dim, or underlined where the
// terminal has no dim; the page's text is plain.
TEST_P(QuorvaneMonochrome, DocumentationPromptIsDim) {
  start({"/h"}, GetParam().env);
  ASSERT_TRUE(run.waitForText("Press any key to continue")) << run.screen().dump();
  const VirtualTerminal& t = run.screen();
  int col = int(t.rowText(24).find("Press"));
  EXPECT_EQ(t.dim(24, col), GetParam().dim);
  EXPECT_EQ(t.underline(24, col), !GetParam().dim);
  EXPECT_FALSE(t.bold(24, col) || t.reverse(24, col));
  expectModes(t, 0, 0, {false, false}, "page text");
  for (int page = 0; page < 5 && !run.exited(); ++page) {
    run.send("x");
    run.settle(30, 300);
  }
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, QuorvaneMonochrome,
    ::testing::Values(TermCase{"NoColor", {"NO_COLOR=1"}, true}, TermCase{"Vt100", {"TERM=vt100"}, false},
                      TermCase{"ScreenNoColorNotUtf8", {"TERM=screen", "NO_COLOR=1", "LANG=C"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
