// The vertical moves over folded lines. Each one counts the rows of the
// lines near the window only, and each count stops once it passes the
// window's height, so a long line costs no more than the rows it shows.
#include "viewer/wrap_moves.h"

#include "viewer/bounds.h"
#include "viewer/display.h"
#include "viewer/index_mode.h"
#include "viewer/line_access.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

int64_t windowRows(const ViewerState& s) { return s.textRows; }

// Moves the window to `line` with `hidden` rows of it above, and repaints.
void showAt(ViewerState& s, int64_t line, int64_t hidden) {
  s.topLine = line;
  setHiddenRows(s, line, hidden);
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  repaintWindow(s, s.topLine, s.endLine);
}

// Whether the rows from `line` (its first `hidden` left out) to the last
// line known all fit in `rows`.
bool fitsToTheEnd(const ViewerState& s, int64_t line, int64_t hidden, int64_t rows) {
  const int64_t count = knownLines(s);
  int64_t used = 0;
  for (int64_t l = line; l < count; ++l) {
    used += foldedRows(s, l, rows - used + (l == line ? hidden : 0) + 1) - (l == line ? hidden : 0);
    if (used > rows) return false;
  }
  return true;
}

bool endInView(const ViewerState& s) {
  return fitsToTheEnd(s, s.topLine, hiddenRows(s, s.topLine), windowRows(s));
}

// The lines from `line` on whose rows all fit in `rows`.
int64_t linesFitting(const ViewerState& s, int64_t line, int64_t hidden, int64_t rows) {
  const int64_t count = knownLines(s);
  int64_t used = 0, lines = 0;
  for (int64_t l = line; l < count; ++l, ++lines) {
    used += foldedRows(s, l, rows - used + (l == line ? hidden : 0) + 1) - (l == line ? hidden : 0);
    if (used > rows) break;
  }
  return lines;
}

// The lines just above `line` whose rows fit in `rows` beside `used` rows.
int64_t linesFittingAbove(const ViewerState& s, int64_t line, int64_t used, int64_t rows) {
  int64_t l = line;
  while (l > 0) {
    used += foldedRows(s, l - 1, rows - used + 1);
    if (used > rows) break;
    --l;
  }
  return line - l;
}

// After a counted move: the last page once the end is in view.
void endCheck(ViewerState& s) {
  if (endInView(s))
    foldedBottom(s);
  else
    repaintWindow(s, s.topLine, s.endLine);
}

// The lines a move needs are waited for; those that fill the window below
// it only if they are there.
void reachFor(ViewerState& s, int64_t line) {
  reachLines(s, line + 1);
  reachAvailable(s, line + windowRows(s) + 1);
}

// To `line` by a counted move: nothing when the end is in view already.
void countedDownTo(ViewerState& s, int64_t line, int64_t hidden = 0) {
  reachFor(s, line);
  if (endInView(s)) return;
  s.topLine = lesser(knownLines(s), line);
  setHiddenRows(s, s.topLine, s.topLine == line ? hidden : 0);
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  endCheck(s);
}

// Where the window begins: a line, and its rows left above the window.
struct Place {
  int64_t line, hidden;
};

// Whether the line is taller than the window: its rows are paged through.
bool taller(const ViewerState& s, int64_t line) {
  return foldedRows(s, line, windowRows(s) + 1) > windowRows(s);
}

// A step of `span` rows on, `keep` of them left in view: the lines whose
// rows fit in the span, or the next rows of a first line whose rows run on
// past the window.
Place stepForward(const ViewerState& s, Place p, int64_t span, int64_t keep) {
  const int64_t rows = windowRows(s);
  if (foldedRows(s, p.line, p.hidden + rows + 1) - p.hidden > rows) return {p.line, p.hidden + span - keep};
  int64_t fit = linesFitting(s, p.line, p.hidden, span);
  return {p.line + greater(1, fit - keep), 0};
}

// A step of `span` rows back, `keep` rows of the old first line (all of
// them when it fits) left in view: the earlier rows of a first line taller
// than the window, else the lines above that fit; a line above that does
// not fit shows its last rows when it is taller than the window, else all
// of them from its start.
Place stepBack(const ViewerState& s, Place p, int64_t span, int64_t keep) {
  const int64_t rows = windowRows(s);
  if (p.hidden > 0 && taller(s, p.line)) return {p.line, greater(0, p.hidden - (span - keep))};
  if (p.line == 0) return {0, 0};
  int64_t kept = 0;
  if (keep > 0) {
    int64_t own = foldedRows(s, p.line, rows + 1);
    kept = own >= rows ? keep : own;
  }
  int64_t up = linesFittingAbove(s, p.line, kept, span);
  if (up > 0) return {p.line - up, 0};
  const int64_t above = p.line - 1;
  if (!taller(s, above)) return {above, 0};
  return {above, greater(0, foldedRows(s, above, INT64_MAX) - (span - kept))};
}

}  // namespace

void showFoldedFrom(ViewerState& s, int64_t line, int64_t hidden) {
  reachAvailable(s, line + windowRows(s) + 1);
  showAt(s, line, hidden);
}

void foldedBottom(ViewerState& s) {
  const int64_t count = knownLines(s), rows = windowRows(s);
  int64_t used = 0, top = 0, hidden = 0;
  for (int64_t l = count - 1; l >= 0; --l) {
    int64_t r = foldedRows(s, l, rows - used + 1);
    if (used + r >= rows) {
      // The line the window's first row falls in: its exact rows.
      if (used + r > rows) r = foldedRows(s, l, INT64_MAX);
      top = l;
      hidden = used + r - rows;
      break;
    }
    used += r;
  }
  s.topLine = top;
  setHiddenRows(s, top, hidden);
  s.endLine = count;
  s.hOffset = 0;
  repaintWindow(s, s.topLine, s.endLine);
}

void foldedDown(ViewerState& s, int64_t k) {
  if (k > 1) return countedDownTo(s, s.topLine + k);
  reachFor(s, s.topLine + 1);
  if (s.topLine + 1 >= knownLines(s)) return;
  showAt(s, s.topLine + 1, 0);
}

void foldedUp(ViewerState& s, int64_t k) {
  if (s.topLine == 0 && hiddenRows(s, 0) == 0) return;
  s.topLine = greater(0, s.topLine - k);
  setHiddenRows(s, s.topLine, 0);
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  if (k == 1)
    repaintWindow(s, s.topLine, s.endLine);
  else
    endCheck(s);
}

void foldedPageDown(ViewerState& s, int64_t k) {
  reachFor(s, s.topLine + windowRows(s));
  if (endInView(s)) return;
  Place p{s.topLine, hiddenRows(s, s.topLine)};
  for (int64_t i = 0; i < k && !endInView(s); ++i) {
    p = stepForward(s, p, windowRows(s), 1);
    s.topLine = lesser(knownLines(s), p.line);
    setHiddenRows(s, s.topLine, p.hidden);
    reachFor(s, s.topLine + windowRows(s));
  }
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  endCheck(s);
}

void foldedPageUp(ViewerState& s, int64_t k) {
  Place p{s.topLine, hiddenRows(s, s.topLine)};
  for (int64_t i = 0; i < k && (p.line > 0 || p.hidden > 0); ++i) p = stepBack(s, p, windowRows(s), 1);
  showAt(s, p.line, p.hidden);
}

void foldedHalfDown(ViewerState& s, int64_t k) {
  const int64_t half = greater(1, windowRows(s) / 2);
  Place p{s.topLine, hiddenRows(s, s.topLine)};
  for (int64_t i = 0; i < k && p.line < knownLines(s); ++i) {
    reachFor(s, p.line + half);
    p = stepForward(s, p, half, 0);
  }
  countedDownTo(s, p.line, p.hidden);
}

void foldedHalfUp(ViewerState& s, int64_t k) {
  if (s.topLine == 0 && hiddenRows(s, 0) == 0) return;
  const int64_t half = greater(1, windowRows(s) / 2);
  Place p{s.topLine, hiddenRows(s, s.topLine)};
  for (int64_t i = 0; i < k && (p.line > 0 || p.hidden > 0); ++i) p = stepBack(s, p, half, 0);
  s.topLine = p.line;
  setHiddenRows(s, p.line, p.hidden);
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  endCheck(s);
}
