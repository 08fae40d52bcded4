// Following the terminal's size (--fit): when the screen takes a new size the
// window is fitted to it and drawn anew with the same top line (following,
// with the input's end in view). The view, marking and following redraw at
// once; a resize that comes in any other wait (help, a prompt, a message) is
// taken when one of them next waits.
#include "viewer/resize.h"

#include <cstring>

#include "console/console.h"
#include "viewer/bounds.h"
#include "viewer/display.h"
#include "viewer/follow.h"
#include "viewer/line_access.h"
#include "viewer/marking.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

void onScreenResize() {
  ViewerState& s = viewerState();
  s.resizePending = true;
  if (s.keyWait != KeyWait::other) takePendingResize(s);
}

}  // namespace

void installResizeHook(ViewerState& s) { setScreenResizeHook(s.fitScreen ? onScreenResize : nullptr); }

void refitWindow(ViewerState& s) {
  if (s.framed) {
    // The window as asked where it still fits; else brought inside as the
    // options bring -W values inside the screen.
    const int mostTop = fullTextBottomRow() - kLeastRowSpan, mostLeft = screenLastCol() - kLeastColSpan - 1;
    int top = s.askedTop < mostTop ? s.askedTop : mostTop;
    int left = s.askedLeft < mostLeft ? s.askedLeft : mostLeft;
    int bottom = s.askedBottom < fullTextBottomRow() ? s.askedBottom : fullTextBottomRow();
    int right = s.askedRight < screenLastCol() ? s.askedRight : screenLastCol();
    if (bottom - top < kLeastRowSpan) bottom = top + kLeastRowSpan;
    if (right - left < kLeastColSpan) right = left + kLeastColSpan;
    s.topRow = int16_t(top);
    s.leftCol = int16_t(left);
    s.bottomRow = int16_t(bottom);
    s.rightCol = int16_t(right);
  } else {
    s.topRow = 1;
    s.leftCol = 0;
    s.bottomRow = int16_t(fullTextBottomRow());
    s.rightCol = int16_t(screenLastCol());
  }
  int16_t askedTop = s.askedTop, askedLeft = s.askedLeft, askedBottom = s.askedBottom,
          askedRight = s.askedRight;
  bool framed = s.framed;
  writeScreen(s.savedScreen);
  setUpWindow(s);
  // What was asked stays asked: a screen that grows again gives it back.
  s.askedTop = askedTop;
  s.askedLeft = askedLeft;
  s.askedBottom = askedBottom;
  s.askedRight = askedRight;
  s.framed = framed;
  if (s.hexMode) {
    s.pageLines = int16_t(s.textRows / 4);
    s.lastTextRow = int16_t(s.topRow + 4 * s.pageLines - 1);
  }
  std::memset(s.statusText, ' ', kStatusBytes - 1);
  s.statusText[kStatusBytes - 1] = '\0';
  if (s.fileName) setBaseName(s);
  writeKeyHelpLine(s);
}

void takePendingResize(ViewerState& s) {
  if (!s.resizePending) return;
  s.resizePending = false;
  if (s.keyWait == KeyWait::marking) {
    redrawMarking(s);
    return;
  }
  // A tall line's later rows at the top (^End, a late match): the row that
  // holds the same text at the new width stays the top row, not the row
  // with the same number; in the hex view too, for the folded window it
  // goes back to (the rows laid out last are still that window's).
  int64_t topByte = -1;
  if (s.wrap.on && !s.wrap.held && hiddenRows(s, s.topLine) > 0 && s.wrap.rows[0].line == s.topLine) {
    const TextLineReader& at = s.wrap.starts[0];
    topByte = !s.textView ? s.wrap.rows[0].skip : int64_t(at.pendingLength > 0 ? at.pendingSource : at.pos);
  }
  refitWindow(s);
  if (topByte >= 0) setHiddenRows(s, s.topLine, foldedRowOfByte(s, lineView(s, s.topLine), topByte));
  if (s.keyWait == KeyWait::follow) {
    showFollowedEnd(s);
    return;
  }
  // -L: the taller window shows what has been found; the key loop's idle work finds more.
  int64_t known = knownLines(s);
  s.endLine = known < s.topLine + s.pageLines ? known : s.topLine + s.pageLines;
  repaintWindow(s, s.topLine, s.endLine);
  refreshStatusLine(s, StatusForm::loop, s.topLine + 1, viewColumnFigure(s));
}
