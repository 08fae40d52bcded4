// Bytes of a line to text cells, as tables: every stand-in, wide characters
// at both edges of the window, combining marks, tabs at and off their stops,
// overstrike, line ends, the locale that is not UTF-8.
#include "console/text_decode.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/codepage.h"

namespace {

// A row of cells as two texts: its characters (with their marks; the right
// half of a wide character adds none) and one letter a cell: '.' text, 'r' a
// stand-in, 'b' bold, 'u' underlined, 'B' both, 'w' a wide character's left
// half, '-' its right half. Blank cells at the end are left out of both.
struct Row {
  std::string text, kinds;
};

Row layout(const std::string& line, int skip = 0, int width = 40, TextOptions options = {},
           bool lineFeed = true) {
  std::vector<TextCell> cells(static_cast<size_t>(width));
  layoutTextLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), lineFeed, options, skip,
                 cells.data(), width);
  Row row;
  size_t keepText = 0, keepKinds = 0;
  for (const TextCell& c : cells) {
    char buf[4];
    if (c.ch) row.text.append(buf, size_t(encodeUtf8(c.ch, buf)));
    for (char32_t m : c.marks)
      if (m) row.text.append(buf, size_t(encodeUtf8(m, buf)));
    char kind = '.';
    bool bold = c.style & kStyleBold, under = c.style & kStyleUnderline;
    if (c.style & kStyleStandIn)
      kind = 'r';
    else if (c.width == 2)
      kind = 'w';
    else if (c.width == 0)
      kind = '-';
    else if (bold && under)
      kind = 'B';
    else if (bold)
      kind = 'b';
    else if (under)
      kind = 'u';
    row.kinds += kind;
    if (!(c == TextCell{})) keepText = row.text.size(), keepKinds = row.kinds.size();
  }
  row.text.resize(keepText);
  row.kinds.resize(keepKinds);
  return row;
}

struct Case {
  const char* name;
  std::string line;
  std::string text, kinds;
  int skip = 0, width = 40;
};

TEST(TextDecode, BytesToCells) {
  const Case cases[] = {
      {"ascii", "hello", "hello", "....."},
      {"two-byte", "caf\xC3\xA9", "caf\xC3\xA9", "...."},
      {"wide", "\xE6\x97\xA5\xE6\x9C\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "w-w-"},
      {"combining mark joins its letter", "e\xCC\x81x", "e\xCC\x81x", ".."},
      {"mark at the start on a blank", "\xCC\x81x", " \xCC\x81x", ".."},
      {"control in caret form", "a\x01z", "a^Az", ".rr."},
      {"escape", "\x1b[1m", "^[[1m", "rr..."},
      {"delete", "\x7f", "^?", "rr"},
      {"backspace alone", "\x08", "^H", "rr"},
      {"stray continuation byte", "a\x80z", "a<80>z", ".rrrr."},
      {"overlong form", "\xC0\xAF", "<C0><AF>", "rrrrrrrr"},
      {"lead byte cut short", "\xE2\x82z", "<E2><82>z", "rrrrrrrr."},
      {"surrogate", "\xED\xA0\x80", "<ED><A0><80>", "rrrrrrrrrrrr"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "<F4><90><80><80>", std::string(16, 'r')},
      {"never a lead byte", "\xFF", "<FF>", "rrrr"},
      {"C1 control", "\xC2\x85", "<U+0085>", "rrrrrrrr"},
      {"bidi override", "a\xE2\x80\xAEz", "a<U+202E>z", ".rrrrrrrr."},
      {"bidi isolate", "\xE2\x81\xA6", "<U+2066>", "rrrrrrrr"},
      {"tab from column 0", "\tx", "        x", "........."},
      {"tab off its stop", "ab\tx", "ab      x", "........."},
      {"tab at a stop", "abcdefgh\tx", "abcdefgh        x", std::string(17, '.')},
      {"carriage return before the line feed", "ab\r", "ab", ".."},
      {"carriage return inside", "a\rb", "a^Mb", ".rr."},
      {"bold by overstrike",
       "a\x08"
       "ab",
       "ab", "b."},
      {"underline by overstrike",
       "_\x08"
       "ab",
       "ab", "u."},
      {"underline, letter first", "a\x08_", "a", "u"},
      {"bold underlined",
       "_\x08"
       "a\x08"
       "a",
       "a", "B"},
      {"overstruck wide", "\xE6\x97\xA5\x08\xE6\x97\xA5", "\xE6\x97\xA5", "w-"},
      {"other character struck over",
       "a\x08"
       "b",
       "b", "."},
      {"wide cut at the left edge", "\xE6\x97\xA5z", " z", "..", 1},
      {"wide cut at the right edge", "ab\xE6\x97\xA5", "ab", "..", 0, 3},
      {"wide whole at the right edge", "a\xE6\x97\xA5", "a\xE6\x97\xA5", ".w-", 0, 3},
      {"skip past the end", "abc", "", "", 5},
      {"stand-in cut at the left edge", "\x01z", "Az", "r.", 1},
  };
  for (const Case& c : cases) {
    Row r = layout(c.line, c.skip, c.width);
    EXPECT_EQ(r.text, c.text) << c.name;
    EXPECT_EQ(r.kinds, c.kinds) << c.name;
  }
}

TEST(TextDecode, BoldCellIsTheCharacter) {
  TextCell cells[4];
  std::string line = "_\x08x";
  layoutTextLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), true, {}, 0, cells, 4);
  EXPECT_EQ(cells[0].ch, U'x');
  EXPECT_EQ(cells[0].style, kStyleUnderline);
}

TEST(TextDecode, TabStops) {
  struct {
    int stop;
    std::string line, text;
  } cases[] = {
      {4, "a\tb", "a   b"},
      {1, "a\tb", "a b"},
      {32, "\tb", std::string(32, ' ') + "b"},
      {32, "abc\tb", "abc" + std::string(29, ' ') + "b"},
      {0, "a\tb", "a b"} /* brought to 1 */,
  };
  for (const auto& c : cases) {
    TextOptions o;
    o.tabStop = c.stop;
    EXPECT_EQ(layout(c.line, 0, 60, o).text, c.text) << c.stop;
  }
}

TEST(TextDecode, CarriageReturnShownWithoutLineFeed) {
  EXPECT_EQ(layout("ab\r", 0, 10, {}, false).text, "ab^M");
}

// In a locale that is not UTF-8 only printable ASCII is text.
TEST(TextDecode, NotUtf8Locale) {
  TextOptions o;
  o.utf8 = false;
  Row r = layout("caf\xC3\xA9\t!", 0, 40, o);
  EXPECT_EQ(r.text, "caf<C3><A9>     !");
  EXPECT_EQ(r.kinds, "...rrrrrrrr......");
}

TEST(TextDecode, ColumnsOfALine) {
  struct {
    std::string line;
    long columns;
  } cases[] = {
      {"", 0},      {"abc", 3},       {"\xE6\x97\xA5x", 3}, {"\t", 8},
      {"a\x01", 3}, {"e\xCC\x81", 1}, {"\xC0", 4},          {"x\r", 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(textLineColumns(reinterpret_cast<const uint8_t*>(c.line.data()), c.line.size(), true, {}),
              c.columns)
        << c.line;
}

// Where each cell comes from, for search highlights and marking.
TEST(TextDecode, Sources) {
  std::string line = "a\xE6\x97\xA5\tb";
  TextCell cells[12];
  size_t sources[12];
  layoutTextLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), true, {}, 0, cells, 12, sources);
  size_t want[12] = {0, 1, 1, 4, 4, 4, 4, 4, 5, 6, 6, 6};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(sources[i], want[i]) << i;
}

// More marks than a cell keeps are dropped, never spilled.
TEST(TextDecode, ManyMarks) {
  std::string line = "a";
  for (int i = 0; i < 20; ++i) line += "\xCC\x81";
  line += "b";
  Row r = layout(line);
  EXPECT_EQ(r.kinds, "..");
}

// The layout is the walk's glyphs put in their columns: whatever ways the
// layout takes to ASCII, its cells and sources are those of textLineNext,
// a wide character cut by an edge a blank, cells past the end blanks. On
// lines mostly of ASCII with every kind of byte that ends a plain run among
// it (overstrike, marks, tabs, controls, colour sequences, CR, bytes that are
// not UTF-8, wide characters), at every skip and under every option.
void walkLayout(const std::string& line, bool lineFeed, const TextOptions& o, int skip, TextCell* cells,
                int width, size_t* sources) {
  std::fill_n(cells, width, TextCell{});
  std::fill_n(sources, width, line.size());
  TextLineReader r;
  textLineStart(r, reinterpret_cast<const uint8_t*>(line.data()), line.size(), lineFeed, o);
  TextCell g;
  size_t source = 0;
  const long end = long(skip) + width;
  for (long col = r.column; col < end && textLineNext(r, g, &source); col = r.column) {
    if (col + g.width <= skip) continue;
    if (col < skip || col + g.width > end) {
      TextCell blank = g;
      blank.ch = U' ';
      std::fill_n(blank.marks, kTextMarks, char32_t(0));
      blank.width = 1;
      long at = col < skip ? skip : col;
      cells[at - skip] = blank;
      sources[at - skip] = source;
      continue;
    }
    cells[col - skip] = g;
    sources[col - skip] = source;
    if (g.width == 2) {
      TextCell half = g;
      half.ch = 0;
      std::fill_n(half.marks, kTextMarks, char32_t(0));
      half.width = 0;
      cells[col - skip + 1] = half;
      sources[col - skip + 1] = source;
    }
  }
}

TEST(TextDecode, LayoutIsTheWalksGlyphs) {
  const std::vector<std::string> pieces = {
      "a",    "Z",  " ",    "~",          "\b",      "_\b",  "\xCC\x81",     "\t",       "\x01",
      "\x7F", "\r", "\x1b", "\x1b[1;31m", "\x1b[0m", "\xFF", "\xE6\x97\xA5", "\xC3\xA9", "\xC2\x85"};
  std::mt19937 rng(2323);
  constexpr int kWidth = 24;
  for (int n = 0; n < 4000; ++n) {
    std::string line;
    for (int k = int(rng() % 40); k > 0; --k)
      line += rng() % 3 ? std::string(1, char('a' + rng() % 26)) : pieces[rng() % pieces.size()];
    TextOptions o;
    o.utf8 = rng() % 4 != 0;
    o.ansi = rng() % 2;
    o.tabStop = 1 + int(rng() % 9);
    const bool lineFeed = rng() % 2;
    const int skip = int(rng() % 12);
    TextCell got[kWidth], want[kWidth];
    size_t gotSources[kWidth], wantSources[kWidth];
    layoutTextLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), lineFeed, o, skip, got, kWidth,
                   gotSources);
    walkLayout(line, lineFeed, o, skip, want, kWidth, wantSources);
    for (int i = 0; i < kWidth; ++i) {
      ASSERT_TRUE(got[i] == want[i]) << "line " << n << " cell " << i;
      ASSERT_EQ(gotSources[i], wantSources[i]) << "line " << n << " cell " << i;
    }
  }
}

}  // namespace
