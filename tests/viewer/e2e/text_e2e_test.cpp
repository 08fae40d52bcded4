// kavo --text and --ansi on a pseudo-terminal read through libvterm: wide
// characters in two columns and marks on their letters, stand-ins in
// reverse, colours in 256 colours and under NO_COLOR, the horizontal shift
// over wide characters, and the same file as glyphs without the options.
#include <gtest/gtest.h>

#include <string>

#include "viewer_run.h"

namespace {

namespace keys = e2e::keys;

struct TextRun : e2e::ViewerRun {
  TextRun() : ViewerRun("kavo_text_e2e") {}
};

const std::string kFile =
    "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E e\xCC\x81t\xC3\xA9\tx\r\n"
    "a\x01z \xFF \xE2\x80\xAE\n"
    "\x1b[31mred\x1b[0m \x1b[38;5;208morange\x1b[0m \x1b[38;2;0;0;255mblue\x1b[0m "
    "\x1b[1mbold\x1b[0m\x1b]0;title\x07\n";

TEST_F(TextRun, WideCharactersMarksAndStandIns) {
  scratch.write("t.txt", kFile);
  start({"--text", "t.txt"});
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(1), "日本語 et\xC3\xA9      x") << t.dump();  // rowText reads no marks
  for (int c : {0, 2, 4}) EXPECT_EQ(t.cellWidth(1, c), 2) << c;
  EXPECT_EQ(t.cellWidth(1, 1), 0);
  EXPECT_EQ(t.cellChars(1, 7), U"e\u0301");
  EXPECT_EQ(t.rowText(2), "a^Az <FF> <U+202E>");
  EXPECT_EQ(t.background(2, 0), 0);
  // The stand-ins in the reverse attribute: black on light grey.
  for (int c : {1, 2, 5, 6, 7, 8}) {
    EXPECT_EQ(t.background(2, c), 7) << c;
    EXPECT_EQ(t.foreground(2, c), 0) << c;
  }
  // Without --ansi the sequences are text.
  EXPECT_EQ(t.rowText(3).substr(0, 10), "^[[31mred^");
  // Right by one: the first wide character is cut, a blank in its place.
  run.send(keys::kRight);
  ASSERT_TRUE(run.waitFor(
      [](const e2e::VirtualTerminal& s) { return s.rowText(0).find("C2") != std::string::npos; }));
  EXPECT_EQ(t.rowText(1), " 本語 et\xC3\xA9      x") << t.dump();
  EXPECT_EQ(t.cellWidth(1, 1), 2);
  quit();
}

TEST_F(TextRun, WithoutTextEveryByteIsAGlyph) {
  scratch.write("t.txt", kFile);
  start({"t.txt"});
  // The bytes of 日 as code page 437 glyphs, one cell each.
  EXPECT_EQ(run.screen().rowText(1).substr(0, 6), "µùÑ") << run.screen().dump();
  EXPECT_EQ(run.screen().cellWidth(1, 0), 1);
  quit();
}

TEST_F(TextRun, ColoursIn256AndUnderNoColor) {
  scratch.write("t.txt", kFile);
  start({"--ansi", "t.txt"});
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(3), "red orange blue bold^[]0;title^G") << t.dump();
  EXPECT_EQ(t.rawColour(3, 0, true), 1);    // red
  EXPECT_EQ(t.rawColour(3, 4, true), 208);  // the 256-colour index
  EXPECT_EQ(t.rawColour(3, 11, true), 21);  // direct blue, nearest of 256
  EXPECT_TRUE(t.bold(3, 16));
  EXPECT_EQ(t.rawColour(3, 3, true), 7);  // the window's own colours between
  EXPECT_EQ(t.background(3, 20), 7);      // the OSC's ESC in reverse
  quit();
}

TEST_F(TextRun, NoColorKeepsTheStyles) {
  scratch.write("t.txt", kFile);
  start({"--ansi", "t.txt"}, {"NO_COLOR=1"});
  const e2e::VirtualTerminal& t = run.screen();
  EXPECT_EQ(t.rowText(3), "red orange blue bold^[]0;title^G") << t.dump();
  EXPECT_EQ(t.rawColour(3, 0, true), -1);
  EXPECT_EQ(t.rawColour(3, 4, true), -1);
  EXPECT_TRUE(t.bold(3, 16));
  quit();
}

TEST_F(TextRun, KavoAsPagerOnAPipe) {
  scratch.write("t.txt", kFile);
  std::vector<std::string> argv{"/bin/sh", "-c", "cat t.txt | " + e2e::buildPath("kavo")};
  ASSERT_TRUE(run.start(argv, here({"KAVO=-L --ansi"})));
  ASSERT_TRUE(run.waitFor([](const e2e::VirtualTerminal& s) {
    return s.rowText(3).rfind("red orange", 0) == 0;
  })) << run.screen().dump();
  EXPECT_EQ(run.screen().rawColour(3, 0, true), 1);
  quit();
}

// Characters whose code-page glyph is a control byte's, typed in UTF-8 at
// the search prompt: shown there as typed and never a key (U+266A is byte
// 13's glyph, Enter's); searched for as the byte they show as without
// --text, as the character itself with it.
const std::string kSmiley = "\xE2\x98\xBA", kNote = "\xE2\x99\xAA";

struct GlyphSearchRun : TextRun {
  void searchAndFind(const std::vector<std::string>& args, const std::string& found) {
    scratch.write("t.txt", "top\nfiller\nraw a\x01z\ntyped x" + kSmiley + "z\n");
    start(args);
    auto row = [&](int r, const std::string& text) {
      return run.waitFor([&](const e2e::VirtualTerminal& t) { return t.rowText(r) == text; });
    };
    run.send("/" + kSmiley);
    ASSERT_TRUE(row(0, "/" + kSmiley)) << run.screen().dump();
    run.send(kNote);
    ASSERT_TRUE(row(0, "/" + kSmiley + kNote)) << run.screen().dump();
    run.send(keys::kBackspace);
    ASSERT_TRUE(row(0, "/" + kSmiley)) << run.screen().dump();
    run.send("z" + keys::kEnter);
    ASSERT_TRUE(row(1, found)) << run.screen().dump();
    quit();
  }
};

// The line feed shows as its glyph too.
TEST_F(GlyphSearchRun, AsTheByteTheyShowAs) { searchAndFind({"t.txt"}, "raw a" + kSmiley + "z\xE2\x97\x99"); }

TEST_F(GlyphSearchRun, UnderTextAsTyped) { searchAndFind({"--text", "t.txt"}, "typed x" + kSmiley + "z"); }

// Scrolls and pages over wide and accented characters: every row the
// terminal shows is its line, whole, after each move.
TEST_F(TextRun, ScrollsShowEveryRowWhole) {
  std::string text;
  auto lineOf = [](int i) {
    return std::to_string(i) + (i % 2 ? " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E \xE6\x9D\xB1\xE4\xBA\xAC"
                                      : " caf\xC3\xA9 \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0");
  };
  for (int i = 1; i <= 200; ++i) text += lineOf(i) + "\n";
  scratch.write("t.txt", text);
  start({"--text", "t.txt"});
  int top = 1;
  auto check = [&](const char* when) {
    std::string status = "R" + std::to_string(top) + " ";
    ASSERT_TRUE(run.waitFor([&](const e2e::VirtualTerminal& t) {
      return t.rowText(0).find(status) != std::string::npos;
    })) << when
        << "\n"
        << run.screen().dump();
    run.settle();
    for (int r = 1; r <= 23; ++r)
      EXPECT_EQ(run.screen().rowText(r), lineOf(top + r - 1)) << when << " row " << r;
  };
  check("start");
  for (int i = 0; i < 12; ++i) {
    run.send(keys::kDown);
    ++top;
    check("down");
  }
  for (int i = 0; i < 4; ++i) {
    run.send(keys::kUp);
    --top;
    check("up");
  }
  run.send(keys::kPgDn);
  top += 22;  // a page is the window less one line
  check("page down");
  quit();
}

}  // namespace
