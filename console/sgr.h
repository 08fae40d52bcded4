// Colour sequences in text (SGR, ESC [ ... m, as programs write them for a
// terminal): recognised and applied to a pen, never passed on. The text
// decoder shows every other escape sequence as text.
#pragma once
#include <cstddef>
#include <cstdint>

// The colours and styles text is drawn in after the sequences so far: the
// kColour* forms and kStyle* bits of text_cell.h.
struct SgrPen {
  uint32_t fg = 0, bg = 0;  // kColourDefault
  uint8_t style = 0;
  bool operator==(const SgrPen&) const = default;
};

// The length of the SGR sequence that p begins (ESC, '[', parameters of
// digits, ';' and ':', then 'm'), or 0 when it begins none: another escape
// sequence, one with private or intermediate bytes, one cut off by the end,
// or one longer than kSgrMostBytes.
constexpr size_t kSgrMostBytes = 128;
size_t sgrLength(const uint8_t* p, size_t n);
// Applies the parameters of a sequence sgrLength accepted (the whole
// sequence, ESC to 'm'): reset, bold, dim, italic, underline, reverse and
// their offs; the 8 and 16 colours; 38/48 with 5;n (256 colours) or 2;r;g;b
// (direct), in the ';' and the ':' forms; 39 and 49. Others change nothing.
void applySgr(SgrPen& pen, const uint8_t* sequence, size_t length);
