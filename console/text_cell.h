// The console's second kind of cell, beside the (character byte, attribute)
// pair: a Unicode character with its combining marks, its width, and the
// styles and colours of text that carries its own (colour sequences,
// overstrike). The text views draw with these; every other screen is made of
// byte cells alone.
#pragma once
#include <cstdint>

// A colour of a text cell: the attribute's own (the window's colours), one of
// the 256 indexed colours (0-15 the terminal's palette in ANSI order), or a
// direct 24-bit colour.
constexpr uint32_t kColourDefault = 0;
constexpr uint32_t kColourIndexed = 1u << 24;  // | index 0-255
constexpr uint32_t kColourDirect = 2u << 24;   // | 0xRRGGBB
constexpr uint32_t kColourKind = 0xFFu << 24;

constexpr uint8_t kStyleBold = 1, kStyleDim = 2, kStyleItalic = 4, kStyleUnderline = 8, kStyleReverse = 16;
// Set by the text decoder on the cells of a stand-in (a caret form, <XX>,
// <U+XXXX>): the viewer gives them its reverse attribute. The console
// ignores it.
constexpr uint8_t kStyleStandIn = 128;
constexpr uint8_t kStylesShown = kStyleBold | kStyleDim | kStyleItalic | kStyleUnderline | kStyleReverse;

// Combining marks a cell keeps; more are dropped.
constexpr int kTextMarks = 4;

struct TextCell {
  char32_t ch = U' ';               // 0 in the right half of a wide character
  char32_t marks[kTextMarks] = {};  // drawn with ch; the first 0 ends them
  uint32_t fg = kColourDefault;     // kColourDefault: the attribute's
  uint32_t bg = kColourDefault;
  uint8_t attr = 7;   // the PC attribute the default colours come from
  uint8_t width = 1;  // 2: a wide character's left half; 0: its right half
  uint8_t style = 0;  // kStyle* bits
  bool operator==(const TextCell&) const = default;
};

// True when the cell shows just as the byte cell (ch, attr) would: printable
// ASCII in the attribute's colours with no style. Such cells are kept as
// byte cells, so ASCII text costs what it costs in byte cells.
inline bool textCellIsPlain(const TextCell& c) {
  return c.ch >= 0x20 && c.ch < 0x7F && c.width == 1 && c.marks[0] == 0 && c.fg == kColourDefault &&
         c.bg == kColourDefault && (c.style & kStylesShown) == 0;
}
