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
void countedDownTo(ViewerState& s, int64_t line) {
  reachFor(s, line);
  if (endInView(s)) return;
  s.topLine = lesser(knownLines(s), line);
  setHiddenRows(s, s.topLine, 0);
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  endCheck(s);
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
  for (int64_t i = 0; i < k && !endInView(s); ++i) {
    // The page's last whole line becomes the first, as pages overlap by a line.
    int64_t fit = linesFitting(s, s.topLine, hiddenRows(s, s.topLine), windowRows(s));
    s.topLine = lesser(knownLines(s), s.topLine + greater(1, fit - 1));
    setHiddenRows(s, s.topLine, 0);
    reachFor(s, s.topLine + windowRows(s));
  }
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  endCheck(s);
}

void foldedPageUp(ViewerState& s, int64_t k) {
  for (int64_t i = 0; i < k && s.topLine > 0; ++i) {
    // The old first line becomes the page's last.
    int64_t own = foldedRows(s, s.topLine, windowRows(s) + 1);
    int64_t up = linesFittingAbove(s, s.topLine, own, windowRows(s));
    s.topLine = greater(0, s.topLine - greater(1, up));
  }
  showAt(s, s.topLine, 0);
}

void foldedHalfDown(ViewerState& s, int64_t k) {
  const int64_t half = greater(1, windowRows(s) / 2);
  int64_t line = s.topLine, hidden = hiddenRows(s, s.topLine);
  for (int64_t i = 0; i < k && line < knownLines(s); ++i) {
    reachFor(s, line + half);
    line += greater(1, linesFitting(s, line, hidden, half));
    hidden = 0;
  }
  countedDownTo(s, line);
}

void foldedHalfUp(ViewerState& s, int64_t k) {
  if (s.topLine == 0 && hiddenRows(s, 0) == 0) return;
  const int64_t half = greater(1, windowRows(s) / 2);
  int64_t line = s.topLine;
  for (int64_t i = 0; i < k && line > 0; ++i) line -= greater(1, linesFittingAbove(s, line, 0, half));
  s.topLine = line;
  setHiddenRows(s, line, 0);
  s.endLine = lesser(knownLines(s), s.topLine + s.pageLines);
  endCheck(s);
}
