// The go-to keys of the key loop: G to a line by its number, % to a share of
// the file. Both take the repeat count as typed, without the 16-bit wrap the
// other keys keep.
#include "viewer/search.h"
#include "viewer/viewer_state.h"

namespace {

int64_t lesser(int64_t a, int64_t b) { return a < b ? a : b; }

// The line becomes the current line; the window below it may run past the end.
void showFrom(ViewerState& s, int64_t line) {
  reachAvailable(s, line + s.pageLines);
  s.topLine = line;
  s.endLine = lesser(knownLines(s), line + s.pageLines);
  repaintWindow(s, s.topLine, s.endLine);
}

// As ^End; `findAll` false: the last page of the lines found so far.
void showLastPage(ViewerState& s, bool findAll = true) {
  if (findAll) reachEnd(s);
  int64_t top = knownLines(s) - s.pageLines;
  s.topLine = top < 0 ? 0 : top;
  s.endLine = knownLines(s);
  s.hOffset = 0;
  repaintWindow(s, s.topLine, s.endLine);
}

// As ^Home.
void showFirstPage(ViewerState& s) {
  if (s.topLine == 0) return;
  s.topLine = 0;
  s.hOffset = 0;
  s.endLine = lesser(knownLines(s), s.pageLines);
  repaintWindow(s, s.topLine, s.endLine);
}

}  // namespace

void goToLine(ViewerState& s) {
  if (!s.search.countTyped) return showLastPage(s);
  int64_t number = s.search.wideCount < 1 ? 1 : s.search.wideCount;  // there is no line 0: the first
  if (!reachLines(s, number)) return showLastPage(s, false);
  if (number > knownLines(s)) return showLastPage(s, false);
  showFrom(s, number - 1);
}

void goToPercent(ViewerState& s) {
  if (!s.search.countTyped) return showFirstPage(s);
  if (!reachEnd(s)) return showLastPage(s, false);
  const int64_t count = knownLines(s);
  int64_t share = lesser(s.search.wideCount, 100);
  int64_t line = share * count / 100;
  if (line >= count) line = count - 1;
  showFrom(s, line < 0 ? 0 : line);
}
