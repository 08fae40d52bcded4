// The text decoder on arbitrary lines, with arbitrary options and window
// offsets: glyphs are 0 to 2 columns wide and never control characters,
// the layout fills exactly the cells it is given, its columns agree with
// the walk's, the sources stay inside the line, and a layout resumed from a
// reader on the line is the same as one from the line's start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/text_decode.h"
#include "console/text_width.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TextOptions o;
  o.tabStop = data[0] % 40;
  o.utf8 = data[1] & 1;
  o.ansi = data[1] & 2;
  bool lineFeed = data[1] & 4;
  int skip = data[2] % 64;
  const uint8_t* line = data + 3;
  size_t length = size - 3;
  TextLineReader r;
  textLineStart(r, line, length, lineFeed, o);
  TextCell g;
  size_t source = 0;
  long columns = 0;
  while (textLineNext(r, g, &source)) {
    if (g.width < 1 || g.width > 2 || source >= length) std::abort();
    if (g.ch < 0x20 || (g.ch >= 0x7F && g.ch < 0xA0) || charWidth(g.ch) < 0) std::abort();
    if (g.width != (charWidth(g.ch) == 2 ? 2 : 1)) std::abort();
    columns += g.width;
  }
  if (columns != r.column || columns != textLineColumns(line, length, lineFeed, o)) std::abort();
  constexpr int kWidth = 50;
  TextCell cells[kWidth + 1];
  size_t sources[kWidth + 1];
  cells[kWidth].ch = 0x12345;
  sources[kWidth] = 999;
  int shown = layoutTextLine(line, length, lineFeed, o, skip, cells, kWidth, sources);
  if (cells[kWidth].ch != 0x12345 || sources[kWidth] != 999) std::abort();
  long want = columns - skip < 0 ? 0 : columns - skip > kWidth ? kWidth : columns - skip;
  if (shown != want) std::abort();
  // Laid out from a reader already on the line (a folded row's start), the
  // same cells: the last reader before the glyph that reaches the skip.
  TextLineReader at;
  textLineStart(at, line, length, lineFeed, o);
  for (TextLineReader next = at; next.column < skip && textLineNext(next, g);)
    if (next.column <= skip) at = next;
  TextCell resumed[kWidth];
  size_t resumedSources[kWidth];
  if (layoutTextFrom(at, skip, resumed, kWidth, resumedSources) != shown) std::abort();
  for (int i = 0; i < kWidth; ++i)
    if (!(resumed[i] == cells[i]) || resumedSources[i] != sources[i]) std::abort();
  for (int i = 0; i < kWidth; ++i) {
    if (sources[i] > length) std::abort();
    // A right half only after its left half.
    if (cells[i].width == 0 && (i == 0 || cells[i - 1].width != 2)) std::abort();
    if (cells[i].width == 2 && (i + 1 >= kWidth || cells[i + 1].width != 0)) std::abort();
  }
  return 0;
}
