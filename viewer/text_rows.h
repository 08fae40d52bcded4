// The text view's row layouts, kept: a move that shows lines already shown
// (a one-line scroll, the current line's new attribute, the search's marks
// over a row just drawn) takes their layout again instead of decoding the
// line once more. Only lines laid out anew cost their decoding.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/text_decode.h"

// As layoutTextLine with sources, for `width` cells from column `skip`: the
// same cells and sources, from the store when the same bytes were laid out
// with the same options, skip and width.
void layoutTextRow(const uint8_t* bytes, size_t length, bool lineFeed, const TextOptions& options, int skip,
                   TextCell* cells, int width, size_t* sources);
// The layouts laid out and those taken from the store since the start (for
// tests and benchmarks).
struct TextRowCounts {
  long laidOut = 0, kept = 0;
};
TextRowCounts textRowCounts();
