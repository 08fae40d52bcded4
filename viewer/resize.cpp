// Following the terminal's size (--fit): when the screen takes a new size the
// window is fitted to it and drawn anew with the same top line. The view and
// marking redraw at once; a resize that comes in any other wait (help, a
// prompt, a message) is taken when one of them next waits.
#include "console/console.h"
#include "viewer/viewer_state.h"

namespace {

void onScreenResize() {
  ViewerState& s = viewerState();
  s.resizePending = true;
  if (s.keyWait != KeyWait::other) takePendingResize(s);
}

}  // namespace

void installResizeHook(ViewerState& s) { setScreenResizeHook(s.fitScreen ? onScreenResize : nullptr); }

void takePendingResize(ViewerState& s) {
  if (!s.resizePending) return;
  s.resizePending = false;
  if (s.keyWait == KeyWait::marking) {
    redrawMarking(s);
    return;
  }
  refitWindow(s);
  // -L: the taller window shows what has been found; the key loop's idle work finds more.
  int64_t known = knownLines(s);
  s.endLine = known < s.topLine + s.pageLines ? known : s.topLine + s.pageLines;
  repaintWindow(s, s.topLine, s.endLine);
  refreshStatusLine(s, StatusForm::loop, s.topLine + 1, s.hOffset + 1);
}
