// Reading a line, in either mode: what the display, the keys and marking see.
#pragma once
#include <cstdint>

#include "viewer/line_table.h"

struct ViewerState;

LineView lineView(const ViewerState& s, int64_t index);
// The line's length as the End keys count it: its characters with the line
// feed, or the record's bytes, stopping at a zero byte.
int lineEndLength(const ViewerState& s, int64_t index);
// The lines known so far: all of them in the default mode; in the index mode
// those the index has found, which grow as the moves ask for more.
int64_t knownLines(const ViewerState& s);
