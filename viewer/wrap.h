// --wrap: a line longer than the window folds onto the rows below. The glyph
// display folds its cells (a byte each, the line feed's glyph one more); the
// text view folds display columns, and a wide character that does not fit at
// a row's end begins the next row. The hex view is never folded. This file
// lays the rows out; wrap_moves.cpp moves the window over them.
#pragma once
#include <cstdint>

#include "console/text_decode.h"
#include "console/vio.h"

struct ViewerState;
struct LineView;

// One row of a folded line: where it starts in the line (a byte in the glyph
// display, a display column in the text view) and the cells it fills.
struct FoldedRow {
  int64_t line = -1;  // -1: a row with no line
  int skip = 0;
  int cells = 0;
};

// What the viewer keeps of the folded window: the rows of the first line
// left above it (the last page of a line taller than the window, a match on
// a late row), for the line they were set for, and what each row shows.
struct WrapState {
  bool on = false;    // --wrap
  bool held = false;  // marking works on the unfolded line meanwhile
  int64_t skipLine = -1, skipRows = 0;
  FoldedRow rows[kMostScreenRows];
  // In the text view, the reader where each row begins: a row is laid out
  // from there, not from its line's start.
  TextLineReader starts[kMostScreenRows];
};

// Whether the text rows are folded now: --wrap, outside the hex view.
bool wrapping(const ViewerState& s);
// The cells a folded row holds.
int foldWidth(const ViewerState& s);
// The rows `line` takes, counted no further than `most` (at least 1).
int64_t foldedRows(const ViewerState& s, int64_t line, int64_t most);
// The same for a line read elsewhere, folded at `width`.
int64_t foldedRowsOf(const ViewerState& s, const LineView& v, int width, int64_t most);
// Rows `from` on of the line, at most `count`, into `out` (their skip and
// cells; line is left as it was), and in the text view the reader where
// each begins into `starts` when it is given; returns how many there are.
int foldLine(const ViewerState& s, const LineView& v, int64_t from, int count, FoldedRow* out,
             TextLineReader* starts = nullptr);
// The row of the line that shows its byte `at`.
int64_t foldedRowOfByte(const ViewerState& s, const LineView& v, int64_t at);

// The rows of `first` above the window when it is the window's first line.
int64_t hiddenRows(const ViewerState& s, int64_t first);
void setHiddenRows(ViewerState& s, int64_t line, int64_t rows);
// Fills the state's rows from line `first` (its hidden rows left out) up to
// line `end`; the rows after the last line get none.
void layOutFoldedWindow(ViewerState& s, int64_t first, int64_t end);

// The column figure of the status line: 1 while folding, which shows every
// line from its start; hOffset + 1 otherwise.
int viewColumnFigure(const ViewerState& s);
