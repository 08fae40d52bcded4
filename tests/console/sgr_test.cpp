// Colour sequences: what each does to the pen, how the decoder applies them
// and shows every other escape, and the bytes a text cell's pen becomes on
// terminals of 8, 16, 256 and direct colours, and under NO_COLOR.
#include "console/sgr.h"

#include <gtest/gtest.h>

#include <string>

#include "console/terminal_output.h"
#include "console/text_decode.h"

namespace {

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Wraps the parameters as ESC [ ... m, checks that sgrLength takes the sequence to its last byte,
// and applies it to a copy of the pen, so the caller's starting pen stays as it was.
SgrPen penAfter(const std::string& params, SgrPen pen = {}) {
  std::string seq = "\x1b[" + params + "m";
  EXPECT_EQ(sgrLength(bytesOf(seq), seq.size()), seq.size()) << params;
  applySgr(pen, bytesOf(seq), seq.size());
  return pen;
}

// The kind is or-ed over the number, so palette entry 1 and the direct colour 0x000001 are
// different values when pens are compared.
constexpr uint32_t idx(int n) { return kColourIndexed | uint32_t(n); }
constexpr uint32_t rgb(uint32_t c) { return kColourDirect | c; }

TEST(Sgr, Parameters) {
  // A reset has to start from a pen with something set: from a plain pen, "0" would pass even if
  // applySgr did nothing.
  const SgrPen bold{0, 0, kStyleBold};
  struct {
    // Each row gives the parameters, the pen before and the pen after. Out-of-range numbers differ
    // by place: a direct component of 300 is held to 255, giving 0xFF0000, while palette index 999
    // or a missing index leaves the colour unchanged. With colons, the empty colour space field
    // may be there or not: 48:2::10:20:30 and 48:2:10:20:30 give the same background.
    const char* params;
    SgrPen from, want;
  } cases[] = {
      {"", bold, {}},
      {"0", bold, {}},
      {"1", {}, bold},
      {"2", {}, {0, 0, kStyleDim}},
      {"3", {}, {0, 0, kStyleItalic}},
      {"4", {}, {0, 0, kStyleUnderline}},
      {"7", {}, {0, 0, kStyleReverse}},
      {"1;2;22", {}, {}},
      {"3;23", {}, {}},
      {"4;24", {}, {}},
      {"7;27", {}, {}},
      {"4:3", {}, {0, 0, kStyleUnderline}},
      {"4;4:0", {}, {}},
      {"31", {}, {idx(1), 0, 0}},
      {"47", {}, {0, idx(7), 0}},
      {"92;104", {}, {idx(10), idx(12), 0}},
      {"31;39", {}, {}},
      {"41;49", {}, {}},
      {"38;5;196", {}, {idx(196), 0, 0}},
      {"48;5;17", {}, {0, idx(17), 0}},
      {"38:5:196", {}, {idx(196), 0, 0}},
      {"38;2;10;20;30", {}, {rgb(0x0A141E), 0, 0}},
      {"48:2::10:20:30", {}, {0, rgb(0x0A141E), 0}},
      {"48:2:10:20:30", {}, {0, rgb(0x0A141E), 0}},
      {"38;2;300;0;0", {}, {rgb(0xFF0000), 0, 0}},
      {"38;5;196;1", {}, {idx(196), 0, kStyleBold}},
      {"38;5;999", {}, {}},
      {"38;5", {}, {}},
      {"1;;4", {}, {0, 0, kStyleUnderline}},  // an empty parameter resets
      {"5;8;9;53", {}, {}},                   // blink, conceal, strike: not shown
      {"99999999999", bold, bold},
  };
  for (const auto& c : cases) {
    SgrPen got = penAfter(c.params, c.from);
    EXPECT_EQ(got.fg, c.want.fg) << c.params;
    EXPECT_EQ(got.bg, c.want.bg) << c.params;
    EXPECT_EQ(got.style, c.want.style) << c.params;
  }
}

TEST(Sgr, NotColourSequences) {
  // A length of 0 means "not a colour sequence". It is wanted for another final byte, a private ?
  // or a space before the m, an OSC, and sequences cut short. The last string is well formed and
  // ends in m, but its 200-digit parameter makes it too long to be taken.
  for (std::string s :
       std::initializer_list<std::string>{"\x1b[2J", "\x1b[?25m", "\x1b[1 m", "\x1b]0;title\x07", "\x1b[1",
                                          "\x1b[", "\x1b", "x", "\x1b[31;" + std::string(200, '1') + "m"})
    EXPECT_EQ(sgrLength(bytesOf(s), s.size()), 0u) << s;
}

// Decoded with --ansi: the sequences colour the cells after them and are not
// shown; every other escape is text with its ESC as ^[; each line starts plain.
TEST(Sgr, AppliedByTheDecoder) {
  TextOptions o;
  o.ansi = true;
  std::string line = "a\x1b[31mb\x1b[1;4mc\x1b[0md\x1b[2Je\x1b]0;t\x07";
  // The line fills 18 of these 20 cells: abcd in 0 to 3, ^[[2J in 4 to 8, e in 9, ^[]0;t in 10 to
  // 15 and ^G for the BEL in 16 and 17.
  TextCell cells[20];
  layoutTextLine(bytesOf(line), line.size(), true, o, 0, cells, 20);
  std::string text;
  for (const TextCell& c : cells) text += char(c.ch);
  EXPECT_EQ(text.substr(0, 16), "abcd^[[2Je^[]0;t");
  EXPECT_EQ(cells[0].fg, kColourDefault);
  EXPECT_EQ(cells[1].fg, idx(1));
  EXPECT_EQ(cells[2].fg, idx(1));
  EXPECT_EQ(cells[2].style, kStyleBold | kStyleUnderline);
  EXPECT_EQ(cells[3].fg, kColourDefault);
  EXPECT_EQ(cells[3].style, 0);
  // Only the two cells standing for the ESC are marked; the [2J after them is ordinary text, so
  // cell 6 has no style.
  EXPECT_EQ(cells[4].style, kStyleStandIn);
  EXPECT_EQ(cells[5].style, kStyleStandIn);
  EXPECT_EQ(cells[6].style, 0);
  EXPECT_EQ(cells[10].style, kStyleStandIn);  // the OSC's ESC
  EXPECT_EQ(cells[15].ch, U't');
  EXPECT_EQ(cells[16].ch, U'^');  // BEL
  // A new line: the colour of the last one is gone.
  std::string next = "x";
  layoutTextLine(bytesOf(next), next.size(), true, o, 0, cells, 2);
  EXPECT_EQ(cells[0].fg, kColourDefault);
  // Without --ansi the sequence is text.
  layoutTextLine(bytesOf(line), line.size(), true, {}, 0, cells, 20);
  EXPECT_EQ(cells[1].ch, U'^');
  EXPECT_EQ(cells[1].style, kStyleStandIn);
}

// A colour that runs on past the window's left edge still colours what shows.
TEST(Sgr, StateRunsPastTheLeftEdge) {
  TextOptions o;
  o.ansi = true;
  std::string line = "\x1b[32mabcdef";
  TextCell cells[3];
  // Skipping three columns drops a, b and c, but the sequence before them must still be read for d
  // to come out in colour 2.
  layoutTextLine(bytesOf(line), line.size(), true, o, 3, cells, 3);
  EXPECT_EQ(cells[0].ch, U'd');
  EXPECT_EQ(cells[0].fg, idx(2));
}

// The 256-colour palette and direct colour are flags beside the basic count, so a terminal with
// either still has 16 here; a count of 0 stands for monochrome and NO_COLOR.
TerminalCaps capsWith(int colours, bool p256, bool direct) {
  TerminalCaps c;
  c.colours = colours;
  c.palette256 = p256;
  c.directColour = direct;
  return c;
}

TEST(Sgr, TerminalBytes) {
  TextCell red;
  red.ch = U'x';
  red.fg = idx(1);
  TextCell orange = red;
  orange.fg = rgb(0xFF8700);
  TextCell c196 = red;
  c196.fg = idx(196);
  TextCell boldBlue = red;
  boldBlue.fg = idx(12);
  boldBlue.bg = rgb(0x000000);
  boldBlue.style = kStyleBold | kStyleItalic;
  const TerminalCaps eight = capsWith(8, false, false), sixteen = capsWith(16, false, false),
                     p256 = capsWith(16, true, false), direct = capsWith(16, true, true),
                     mono = capsWith(0, false, false);
  // The rows refer to the caps and cells above rather than copying them, so those must outlive the
  // table. Each expected string opens with 0, which clears the previous pen, then gives styles,
  // foreground and background. Colours fall to what the terminal has: 0xFF8700 is cube entry 16 +
  // 36*5 + 6*2 + 0 = 208 with 256 colours, and bright blue 12 becomes 94 with 16 but 34 with 8.
  // Without colours the styles remain.
  struct {
    const char* name;
    const TerminalCaps& caps;
    const TextCell& cell;
    const char* bytes;
  } cases[] = {
      {"red, 8", eight, red, "\x1b[0;31;40m"},
      {"red, 16", sixteen, red, "\x1b[0;31;40m"},
      {"red, direct", direct, red, "\x1b[0;31;40m"},
      {"orange, direct", direct, orange, "\x1b[0;38;2;255;135;0;40m"},
      {"orange, 256", p256, orange, "\x1b[0;38;5;208;40m"},
      {"orange, 16: dark yellow is nearest", sixteen, orange, "\x1b[0;33;40m"},
      {"orange, 8", eight, orange, "\x1b[0;33;40m"},
      {"196, 256", p256, c196, "\x1b[0;38;5;196;40m"},
      {"196, 16", sixteen, c196, "\x1b[0;91;40m"},
      {"bright blue on black, bold italic, 16", sixteen, boldBlue, "\x1b[0;1;3;94;40m"},
      {"bright blue, 8", eight, boldBlue, "\x1b[0;1;3;34;40m"},
      {"monochrome or NO_COLOR", mono, boldBlue, "\x1b[0;1;3m"},
      {"red, monochrome", mono, red, "\x1b[0m"},
  };
  for (const auto& c : cases) EXPECT_EQ(textCellSgr(c.caps, c.cell), c.bytes) << c.name;
}

TEST(Sgr, NearestColour) {
  EXPECT_EQ(nearestIndexedColour(0xFF0000, 16), 9);
  EXPECT_EQ(nearestIndexedColour(0x000000, 8), 0);
  // Grey 0x80 is 128 = 8 + 10*12, step 12 of the grey ramp that starts at 232, so 244.
  EXPECT_EQ(nearestIndexedColour(0x808080, 256), 244);
  // 5F, 87 and AF are cube levels 1, 2 and 3: 16 + 36 + 12 + 3 = 67.
  EXPECT_EQ(nearestIndexedColour(0x5F87AF, 256), 67);
}

}  // namespace
