// Long work between keys: the progress it shows on the status line once it
// runs long, and ESC heard meanwhile, with any other key kept for the key loop.
#include "viewer/long_work.h"

#include "console/clock.h"
#include "console/console.h"
#include "viewer/display.h"
#include "viewer/screen_keys.h"
#include "viewer/viewer_state.h"

bool progressDue(ProgressWatch& w) {
  if (!w.slow && monotonicMilliseconds() - w.started < w.s.search.slowMilliseconds) return false;
  w.slow = true;
  return true;
}

bool showProgress(ProgressWatch& w, const char* text, int length) {
  writeStatus(w.s, text, length, uint8_t(w.s.reverseAttr));
  consoleBackend().progress();
  return !escapeTypedDuringWork(w.s);
}

int16_t nextViewerKey(ViewerState& s) {
  if (s.keyLoop.heldKey >= 0) {
    int16_t key = s.keyLoop.heldKey;
    s.keyLoop.heldKey = -1;
    return key;
  }
  return readViewerKey();
}

bool viewerKeyWaiting(ViewerState& s) { return s.keyLoop.heldKey >= 0 || keyIsWaiting(); }

bool escapeTypedDuringWork(ViewerState& s) {
  // An ESC kept from before the work began waits for it no less.
  if (s.keyLoop.heldKey == keycode::kEsc) {
    s.keyLoop.heldKey = -1;
    return true;
  }
  if (s.keyLoop.heldKey >= 0 || !keyIsWaiting()) return false;
  int16_t key = readViewerKey();
  if (key == keycode::kEsc) return true;
  s.keyLoop.heldKey = key;
  return false;
}
