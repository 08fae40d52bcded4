// Searching the text view's lines as they show: a line that holds overstrike
// (c BS c, _ BS c) or, under --ansi, colour sequences is searched in the
// characters it shows, and a match is given back as the bytes of the line
// it covers. Other lines keep the byte scan: a backspace or an ESC in the
// line is what decides.
#pragma once
#include <cstdint>

#include "console/text_decode.h"

// The first byte in [from, to) that can make a line show other than its
// bytes: a backspace, or under ansi an ESC; nullptr when none.
const uint8_t* findShownMark(const uint8_t* from, const uint8_t* to, bool ansi);

// A line's shown text (console/text_decode.h's textShownBytes), in a store
// kept between calls: the next call overwrites it.
struct ShownText {
  const uint8_t* bytes = nullptr;
  int64_t length = 0;
  const uint32_t* from = nullptr;  // each shown byte's cell, as an offset in the line
  int64_t sourceLength = 0;
};
ShownText shownText(const uint8_t* data, int64_t length, const TextOptions& options);
// A line's bytes without the carriage return that ends them (CR LF): the text
// view does not show it, so a regular expression's $ matches before it. The
// last line's CR, with no line feed after it, is taken the same way.
inline int64_t lengthAsShown(const uint8_t* data, int64_t length) {
  return length > 0 && data[length - 1] == '\r' ? length - 1 : length;
}

// The first shown byte of a cell at or after line offset `source`.
int64_t shownIndexOf(const ShownText& t, int64_t source);
// The line offset a match that ends before shown byte `end` ends at: the
// start of the next cell (the line's end past the last).
int64_t shownSourceEnd(const ShownText& t, int64_t end);
