// A line's bytes as text: characters of the locale (UTF-8) with their
// widths and combining marks, tabs to their stops, overstrike as bold and
// underline, and colour sequences applied when asked. Nothing a line holds
// reaches the terminal raw: controls, bytes that are not UTF-8, C1 and the
// bidirectional controls become stand-ins (^A, <XX>, <U+XXXX>) marked
// kStyleStandIn.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/sgr.h"
#include "console/text_cell.h"

struct TextOptions {
  int tabStop = 8;    // 1 to 32
  bool utf8 = true;   // the locale's characters are UTF-8; else printable ASCII alone is text
  bool ansi = false;  // SGR sequences are applied, not shown
};
constexpr int kLeastTabStop = 1, kMostTabStop = 32;

// Walks one line glyph by glyph. A glyph is one cell's worth of what the line
// shows: a character with its marks (width 1 or 2), one character of a
// stand-in, or one blank of a tab (width 1).
struct TextLineReader {
  const uint8_t* bytes = nullptr;
  size_t length = 0;  // the line's bytes, without its line feed
  size_t pos = 0;     // the next byte to read
  bool lineFeed = false;
  TextOptions options;
  SgrPen pen;       // the colour sequences' pen so far
  long column = 0;  // where the next glyph stands
  // A stand-in or a tab's blanks still to give, and the byte they came from.
  char pending[12] = {};
  int pendingLength = 0, pendingAt = 0;
  size_t pendingSource = 0;
  bool pendingStandIn = false;
};

// Starts on a line: `length` bytes before its line feed; `lineFeed` says
// whether one ended it (a carriage return just before it is then not shown).
void textLineStart(TextLineReader& r, const uint8_t* bytes, size_t length, bool lineFeed,
                   const TextOptions& options);
// The next glyph (its ch, marks, width, style, fg and bg; attr is left at
// its default), and the offset of the first byte it shows; false at the end.
bool textLineNext(TextLineReader& r, TextCell& glyph, size_t* source = nullptr);

// Fills `width` cells with the line as it shows from display column `skip`
// on: a wide character takes two cells (the second of width 0); one cut by
// either edge shows as a blank in its visible half; cells past the line's end
// are blanks. With sources, sources[i] is the offset of the byte cell i shows
// (the line's length for cells past the end). Returns the columns the line
// shows in this stretch.
int layoutTextLine(const uint8_t* bytes, size_t length, bool lineFeed, const TextOptions& options, int skip,
                   TextCell* cells, int width, size_t* sources = nullptr);
// The same from a reader already on the line, at or before column `skip`
// (a folded row's start), so that the line is not walked from its start;
// the reader is left after the stretch.
int layoutTextFrom(TextLineReader& r, int skip, TextCell* cells, int width, size_t* sources = nullptr);
// The display columns of the whole line.
long textLineColumns(const uint8_t* bytes, size_t length, bool lineFeed, const TextOptions& options);

// The text a line shows, for a search to find it as it is seen: a cell
// struck over (c BS c, _ BS c) as the one character it shows, colour
// sequences left out under options.ansi, every other byte as it is. Writes
// at most `length` bytes to `out`; from[i] is the offset of the first byte
// of the cell out[i] belongs to. Returns the bytes written.
size_t textShownBytes(const uint8_t* bytes, size_t length, const TextOptions& options, uint8_t* out,
                      uint32_t* from);
