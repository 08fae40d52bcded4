// The text view (--text, --tabs, --ansi) on the memory console: characters
// and their widths, stand-ins in the reverse attribute, tabs, overstrike and
// colour sequences, columns for the offset, the End key and the status
// figure, the one-line scrolls, the hex view as bytes, the search by
// characters; and every screen as before without the options.
#include <cstdlib>

#include "console/codepage.h"
#include "console/keydecode.h"
#include "console/text_screen.h"
#include "viewer/text_rows.h"
#include "viewer_fixture.h"

namespace {

std::string shown(int row, int from = 0, int count = 80) { return shownText(row, from, count); }

// The width of the text cell at (row, col), or -1 for a byte cell.
int widthAt(int row, int col) {
  const TextCell* t = textCellAt(row, col);
  return t ? t->width : -1;
}

// The text cell at (row, col); a byte cell reads as one of style 0xFF.
TextCell textAt(int row, int col) {
  const TextCell* t = textCellAt(row, col);
  TextCell none;
  none.style = 0xFF;
  return t ? *t : none;
}

struct TextViewTest : Utf8ViewerTest {};

const std::string kSample =
    "caf\xC3\xA9\t\xE6\x97\xA5\xE6\x9C\xAC\r\n"
    "a\x01z \xFF \xC2\x85\n"
    "N\x08NA\x08"
    "AM\x08ME\x08"
    "E _\x08x\n";

TEST_F(TextViewTest, CharactersInsteadOfGlyphs) {
  writeFile("f", kSample);
  view({"--text", "f"});
  EXPECT_EQ(shown(1), "café    日本");
  EXPECT_EQ(shown(2), "a^Az <FF> <U+0085>");
  EXPECT_EQ(shown(3), "NAME x");
  // No line-feed mark, no carriage return: the row ends with the text.
  EXPECT_EQ(cellChar(1, 12), ' ');
  EXPECT_EQ(widthAt(1, 8), 2);
  EXPECT_EQ(widthAt(1, 9), 0);
  // Stand-ins in the reverse attribute, the text in the row's.
  EXPECT_EQ(cellAttr(2, 0), 7);
  EXPECT_EQ(cellAttr(2, 1), 112);
  EXPECT_EQ(cellAttr(2, 2), 112);
  EXPECT_EQ(cellAttr(2, 5), 112);
  EXPECT_EQ(cellAttr(1, 3), 15);  // the current line
  EXPECT_EQ(textAt(3, 0).style, kStyleBold);
  EXPECT_EQ(textAt(3, 5).style, kStyleUnderline);
}

// Without --text every byte is one cell, as ever.
TEST_F(TextViewTest, WithoutTheOptionBytesAreCells) {
  writeFile("f", kSample);
  view({"f"});
  EXPECT_EQ(rowText(1, 0, 14), std::string("caf\xC3\xA9\t\xE6\x97\xA5\xE6\x9C\xAC\r\n"));
  for (int c = 0; c < 80; ++c) EXPECT_EQ(textCellAt(1, c), nullptr);
}

// The text view tells the console its frames hold text cells before the
// memory for drawing is set aside, so that it covers them; the default view
// leaves it as it was.
TEST_F(TextViewTest, TextCellsExpectedBeforeTheDrawingReserve) {
  struct {
    std::vector<std::string> options;
    bool expected;
  } cases[] = {
      {{"--text"}, true}, {{"--ansi"}, true}, {{"-L", "--text"}, true}, {{}, false}, {{"-L"}, false},
  };
  for (const auto& c : cases) {
    again();
    writeFile("f", kSample);
    std::vector<std::string> args = c.options;
    args.push_back("f");
    view(args);
    EXPECT_EQ(mem.textCellsExpected, c.expected) << (c.options.empty() ? "" : c.options.back());
  }
}

// A one-line scroll lays out only the line that comes into the window: the
// rows already shown, the current line's new attribute and its marks come
// from the layouts kept. The screen is as the window laid out afresh shows it.
TEST_F(TextViewTest, OneLineScrollsLayOutOnlyTheNewLine) {
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + " caf\xC3\xA9 \xE6\x97\xA5\n";
  writeFile("f", text);
  std::string downs;
  for (int i = 0; i < 200; ++i) downs += rawkey::kDown;
  long before = textRowCounts().laidOut;
  view({"--text", "f"}, {downs});
  const long laidOut = textRowCounts().laidOut - before;
  EXPECT_EQ(st().topLine, 200);
  // The first window's rows, and one line a Down, with room for a few laid
  // out again (rows whose kept layouts gave way to others'); without the
  // store each Down lays out three.
  EXPECT_LE(laidOut, 200 * 5 / 4 + st().textRows);
  std::vector<std::string> rows;
  for (int r = 1; r <= st().textRows; ++r) rows.push_back(shown(r));
  EXPECT_EQ(rows.front(), "line 200 caf\xC3\xA9 \xE6\x97\xA5");
  again();
  writeFile("f", text);
  view({"--text", "f"}, {"201G"});
  ASSERT_EQ(st().topLine, 200);
  for (int r = 1; r <= st().textRows; ++r) EXPECT_EQ(shown(r), rows[size_t(r - 1)]) << r;
}

TEST_F(TextViewTest, TabStops) {
  writeFile("f", "a\tb\n");
  view({"--text", "--tabs=4", "f"});
  EXPECT_EQ(shown(1), "a   b");
  // Without --text the stops change nothing.
  again();
  view({"--tabs=4", "f"});
  EXPECT_EQ(rowText(1, 0, 4), "a\tb\n");
  again();
  view({"--text", "f"});
  EXPECT_EQ(shown(1), "a       b");
}

TEST_F(TextViewTest, BadTabStopIsAnUnknownFlag) {
  writeFile("f", "a\tb\n");
  view({"--tabs=33", "--text", "f"});
  EXPECT_EQ(std::string(heldOutput(HeldStream::stdErr)), "--tabs=33 -- Unknown Flag\n");
  EXPECT_EQ(shown(1), "a       b");
}

TEST_F(TextViewTest, ColourSequences) {
  writeFile("f", "\x1b[31mred\x1b[0m plain \x1b[2Jx\n\x1b[1mbold\n");
  view({"--ansi", "f"});
  EXPECT_EQ(shown(1), "red plain ^[[2Jx");
  EXPECT_EQ(textAt(1, 0).fg, kColourIndexed | 1);
  EXPECT_EQ(textCellAt(1, 4), nullptr);  // plain ASCII stays a byte cell
  EXPECT_EQ(cellAttr(1, 10), 112);       // ESC as ^[ in reverse
  EXPECT_EQ(textAt(2, 0).style, kStyleBold);
  // Each line starts plain.
  writeFile("g", "\x1b[31mred\nnext\n");
  again();
  view({"--ansi", "g"});
  EXPECT_EQ(textCellAt(2, 0), nullptr);
}

TEST_F(TextViewTest, KavoVariableAndIndexMode) {
  writeFile("f", kSample);
  setenv("KAVO", "-L --text", 1);
  view({"f"});
  unsetenv("KAVO");
  EXPECT_TRUE(st().indexMode);
  EXPECT_EQ(shown(1), "café    日本");
}

// Offsets count columns: a wide character cut at the left edge is a blank.
TEST_F(TextViewTest, ColumnsNotBytes) {
  std::string line;
  for (int i = 0; i < 50; ++i) line += "\xE6\x97\xA5";  // 100 columns
  writeFile("f", line + "\nx\n");
  view({"--text", "f"}, {rawkey::kRight});
  EXPECT_EQ(st().hOffset, 1);
  EXPECT_EQ(shown(1).substr(0, 4), " \xE6\x97\xA5");
  EXPECT_EQ(textCellAt(1, 0), nullptr);
  EXPECT_EQ(widthAt(1, 77), 2);   // the line's columns 79 and 80
  EXPECT_EQ(widthAt(1, 79), -1);  // 81 and 82: cut by the edge
  EXPECT_EQ(cellChar(1, 79), ' ');
  EXPECT_EQ(rowText(0, 64, 16), "R1      , C2    ");
  again();
  view({"--text", "f"}, {rawkey::kEnd});
  EXPECT_EQ(st().hOffset, 20);  // 100 columns less the window's 80
  EXPECT_EQ(widthAt(1, 78), 2);
  again();
  view({"--text", "f"}, {rawkey::kTab});
  EXPECT_EQ(shown(1).substr(0, 3), "\xE6\x97\xA5");  // column 10 begins a character
}

// A wide character at the window's right edge shows as a blank there.
TEST_F(TextViewTest, WideCutAtTheRightEdge) {
  writeFile("f", std::string(79, 'a') + "\xE6\x97\xA5\n");
  view({"--text", "f"});
  EXPECT_EQ(textCellAt(1, 79), nullptr);
  EXPECT_EQ(cellChar(1, 79), ' ');
}

// The one-line scrolls keep the text cells of the rows they move.
TEST_F(TextViewTest, ScrollsKeepTextCells) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += "\xC3\xA9 line " + std::to_string(i) + "\n";
  writeFile("f", text);
  view({"--text", "f"}, {rawkey::kDown, rawkey::kDown, rawkey::kUp});
  EXPECT_EQ(st().topLine, 1);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(shown(r), "é line " + std::to_string(r)) << r;
  EXPECT_EQ(cellAttr(1, 0), 15);
  EXPECT_EQ(cellAttr(2, 0), 7);
  EXPECT_EQ(textAt(1, 0).attr, 15);
  EXPECT_EQ(textAt(2, 0).attr, 7);
}

// The hex view stays a byte view.
TEST_F(TextViewTest, HexViewIsBytes) {
  writeFile("f", "\xC3\xA9\n");
  view({"--text", "f"}, {rawkey::kF3});
  EXPECT_EQ(rowText(2, 0, 3), "\xC3\xA9\n");
  EXPECT_EQ(rowText(3, 0, 3), "CA0");
  EXPECT_EQ(textCellAt(2, 0), nullptr);
  again();
  view({"--text", "f"}, {rawkey::kF3 + rawkey::kF3});
  EXPECT_EQ(shown(1), "é");
}

// The help screen comes and goes; the text rows come back as text.
TEST_F(TextViewTest, HelpAndBack) {
  writeFile("f", "\xC3\xA9t\xC3\xA9\n");
  view({"--text", "f"}, {rawkey::kF1, " "});
  EXPECT_EQ(shown(1), "été");
}

// Typed characters are UTF-8 in the text view; case is ignored beyond ASCII
// when the pattern has no capital.
TEST_F(TextViewTest, SearchByCharacters) {
  struct {
    std::string typed;
    int line;  // the line found, or -1
  } cases[] = {
      {"caf\x82", 2},     // café finds CAFÉ (typed é arrives as its code page byte)
      {"CAF\x90", 2},     // CAFÉ finds only CAFÉ
      {"caf\x82 2", -1},  // café 2: none
      {"\x90t\x82", 3},   // Été
  };
  for (const auto& c : cases) {
    writeFile("f", "top\nnothing\nCAF\xC3\x89\n\xC3\x89t\xC3\xA9 ici\n");
    again();
    view({"--text", "f"}, {"/" + c.typed + "\r"});
    EXPECT_EQ(st().topLine, c.line < 0 ? 0 : c.line) << c.typed;
  }
  // The match's cells are marked, in columns.
  writeFile("f", "top\n\xE6\x97\xA5 caf\xC3\xA9 x\n");
  again();
  view({"--text", "f"}, {"/caf\x82\r"});
  EXPECT_EQ(st().topLine, 1);
  EXPECT_EQ(cellAttr(1, 2), 15);
  for (int c = 3; c < 7; ++c) EXPECT_EQ(cellAttr(1, c), 112) << c;
  EXPECT_EQ(cellAttr(1, 7), 15);
}

// A character the code page has no byte for (日, typed or pasted) is one
// the text view's lines hold: it goes into the pattern, shown on the prompt
// as a block, and Backspace takes it away whole. The byte views refuse it
// as before, since their pattern is bytes of the code page.
TEST_F(TextViewTest, SearchForACharacterTheCodePageLacks) {
  const std::string kUncoded = std::string(1, '\0') + char(kUncodedCharacterScan);
  struct {
    const char* name;
    std::vector<std::string> options;
    std::string keys;
    int line;  // the line found
  } cases[] = {
      {"alone", {"--text"}, "/" + kUncoded + "\r", 2},
      {"between code page letters", {"--text"}, "/x" + kUncoded + "y\r", 3},
      {"taken away by Backspace", {"--text"}, "/x" + kUncoded + "\by\r", 4},
      {"in a regular expression (^R)", {"--text"}, "/\x12x" + kUncoded + "+y\r", 3},
      {"refused without --text", {}, "/" + kUncoded + "\r\r", 0},
  };
  for (const auto& c : cases) {
    again();
    writeFile("f", "top\nnothing\n\xE6\x97\xA5 here\nx\xE6\x97\xA5y\nxy\n");
    mem.uncoded = U'\u65E5';
    std::vector<std::string> args = c.options;
    args.push_back("f");
    view(args, {c.keys});
    EXPECT_EQ(st().topLine, c.line) << c.name;
  }
  // The prompt shows the character as a block while it is typed.
  again();
  writeFile("f", "top\n");
  mem.uncoded = U'\u65E5';
  view({"--text", "f"}, {"/x" + kUncoded});
  EXPECT_EQ(cellChar(0, 1), 'x');
  EXPECT_EQ(cellChar(0, 2), 0xFE);
}

// A character whose code-page glyph is a control byte's (U+263A for byte 1,
// U+266A for byte 13, Enter's; U+2190 for byte 27, ESC's) or alpha (byte
// 224, the grey keys' prefix) comes from the key decoder as the character
// itself, never as that key. The byte views search for its byte, as they
// show the file's byte so; the text view for the character typed (its
// UTF-8), not for the control byte it shows as ^A.
TEST_F(TextViewTest, SearchForAControlGlyphTyped) {
  const std::string kUncoded = std::string(1, '\0') + char(kUncodedCharacterScan);
  const std::string file =
      "top\n"
      "raw a\x01z\n"                // byte 1: ☺ as a glyph, ^A as text
      "typed x\xE2\x98\xBAy\n"      // ☺ in UTF-8
      "raw \x0D ret\n"              // byte 13: ♪ as a glyph
      "typed \xE2\x99\xAA note\n"   // ♪ in UTF-8
      "raw \xE0 alpha\n"            // byte 224: α as a glyph
      "typed \xCE\xB1 alpha\n"      // α in UTF-8
      "raw \x1B esc\n"              // byte 27: ← as a glyph
      "typed \xE2\x86\x90 left\n";  // ← in UTF-8
  struct {
    const char* name;
    std::vector<std::string> options;
    char32_t typed;
    std::string keys;
    int line;  // the line found
  } cases[] = {
      {"smiley as byte 1", {}, U'\u263A', "/" + kUncoded + "\r", 1},
      {"smiley as typed", {"--text"}, U'\u263A', "/" + kUncoded + "\r", 2},
      {"note as byte 13, not Enter", {}, U'\u266A', "/" + kUncoded + " ret\r", 3},
      {"note as typed", {"--text"}, U'\u266A', "/" + kUncoded + " note\r", 4},
      {"alpha as byte 224", {}, U'\u03B1', "/" + kUncoded + " al\r", 5},
      {"alpha as typed", {"--text"}, U'\u03B1', "/" + kUncoded + " al\r", 6},
      {"left arrow as byte 27, not ESC", {}, U'\u2190', "/" + kUncoded + " esc\r", 7},
      {"left arrow as typed", {"--text"}, U'\u2190', "/" + kUncoded + " left\r", 8},
      {"in a regular expression", {}, U'\u263A', "/\x12" + kUncoded + "z\r", 1},
      {"in a regular expression as typed", {"--text"}, U'\u263A', "/\x12" + kUncoded + "y\r", 2},
      {"Backspace takes it back", {}, U'\u263A', "/al" + kUncoded + "\bpha\r", 5},
  };
  for (const auto& c : cases) {
    again();
    writeFile("f", file);
    mem.uncoded = c.typed;
    std::vector<std::string> args = c.options;
    args.push_back("f");
    view(args, {c.keys});
    EXPECT_EQ(st().topLine, c.line) << c.name;
  }
  // The prompt shows the glyph's byte in either view, and stays open.
  for (const char* option : {"", "--text"}) {
    again();
    writeFile("f", file);
    mem.uncoded = U'\u266A';
    std::vector<std::string> args;
    if (*option) args.push_back(option);
    args.push_back("f");
    view(args, {"/a" + kUncoded});
    EXPECT_EQ(cellChar(0, 0), '/') << option;
    EXPECT_EQ(cellChar(0, 1), 'a') << option;
    EXPECT_EQ(cellChar(0, 2), 13) << option;
    EXPECT_EQ(st().topLine, 0) << option;
  }
}

// Marking in the text view moves by characters, and the field file counts
// them: a tab, a wide character, a stand-in are one character each.
TEST_F(TextViewTest, MarkingCountsCharacters) {
  const std::string line = "\xE6\x97\xA5\xE6\x9C\xAC caf\xC3\xA9\tx\x01y\n";
  struct {
    const char* name;
    std::vector<std::string> keys;
    std::string file;
  } cases[] = {
      {"one character: the first wide one", {rawkey::kF5, rawkey::kEnter}, "1\r\n1\r\n"},
      {"two wide characters", {rawkey::kF5, rawkey::kRight, rawkey::kEnter}, "1\r\n2\r\n"},
      {"to the accented letter", {rawkey::kF5, "6" + rawkey::kRight, rawkey::kEnter}, "1\r\n7\r\n"},
      {"and two back",
       {rawkey::kF5, "6" + rawkey::kRight, rawkey::kLeft + rawkey::kLeft, rawkey::kEnter},
       "1\r\n5\r\n"},
      {"the tab and what follows", {rawkey::kF5, "9" + rawkey::kRight, rawkey::kEnter}, "1\r\n10\r\n"},
      {"a stand-in is one", {rawkey::kF5, "10" + rawkey::kRight, rawkey::kEnter}, "1\r\n11\r\n"},
      {"from inside the tab", {rawkey::kTab, rawkey::kF5, rawkey::kEnter}, "8\r\n1\r\n"},
      {"past the line's end, columns", {rawkey::kF5, "15" + rawkey::kRight, rawkey::kEnter}, "1\r\n16\r\n"},
      {"End: the line without its line feed", {rawkey::kF5, rawkey::kEnd, rawkey::kEnter}, "1\r\n11\r\n"},
  };
  for (const auto& c : cases) {
    again();
    writeFile("f", line);
    view({"--text", "f"}, c.keys);
    EXPECT_EQ(readBytes(kFieldFileName), c.file) << c.name;
  }
  // -D: the comma-separated field of the character at the field's start.
  again();
  writeFile("f", "\xE6\x97\xA5,\xE6\x9C\xAC,c\n");
  view({"--text", "-D", "f"}, {"3" + rawkey::kRight, rawkey::kF5, rawkey::kEnter});
  EXPECT_EQ(readBytes(kFieldFileName), "2\r\n2\r\n");
  // Without --text the same keys count bytes.
  again();
  writeFile("f", line);
  view({"f"}, {rawkey::kF5, rawkey::kRight, rawkey::kEnter});
  EXPECT_EQ(readBytes(kFieldFileName), "1\r\n2\r\n");
}

// The field file counts the line's characters as sort -k does, whatever
// the cells show: an overstruck letter (a BS a) is three, a colour
// sequence under --ansi its own characters (before the field when it comes
// right before the field's first cell), a mark alone at the line's start one.
TEST_F(TextViewTest, MarkingCountsOverstrikeAndColourAsSortDoes) {
  const std::string overstruck = "x\bxy _\bz w\n";     // bold x, y, blank, underlined z
  const std::string coloured = "\x1b[1mab\x1b[m c\n";  // a and b bold, blank, c
  struct {
    const char* name;
    std::vector<std::string> options;
    std::string line;
    std::vector<std::string> keys;
    std::string file;
  } cases[] = {
      {"a bold letter is three", {"--text"}, overstruck, {rawkey::kF5, rawkey::kEnter}, "1\r\n3\r\n"},
      {"and the letter after it",
       {"--text"},
       overstruck,
       {rawkey::kF5, rawkey::kRight, rawkey::kEnter},
       "1\r\n4\r\n"},
      {"an underlined letter after them",
       {"--text"},
       overstruck,
       {"3" + rawkey::kRight, rawkey::kF5, rawkey::kEnter},
       "6\r\n3\r\n"},
      {"to the line's end",
       {"--text"},
       overstruck,
       {rawkey::kF5, rawkey::kEnd, rawkey::kEnter},
       "1\r\n10\r\n"},
      {"a colour sequence before the field",
       {"--ansi"},
       coloured,
       {rawkey::kF5, rawkey::kEnter},
       "5\r\n1\r\n"},
      {"one inside it",
       {"--ansi"},
       coloured,
       {rawkey::kF5, "2" + rawkey::kRight, rawkey::kEnter},
       "5\r\n6\r\n"},
      {"the blank after one",
       {"--ansi"},
       coloured,
       {"2" + rawkey::kRight, rawkey::kF5, rawkey::kEnter},
       "10\r\n1\r\n"},
      {"a mark alone", {"--text"}, "\xCC\x81x\n", {rawkey::kF5, rawkey::kEnter}, "1\r\n1\r\n"},
  };
  for (const auto& c : cases) {
    again();
    writeFile("f", c.line);
    std::vector<std::string> args = c.options;
    args.push_back("f");
    view(args, c.keys);
    EXPECT_EQ(readBytes(kFieldFileName), c.file) << c.name;
  }
}

}  // namespace
