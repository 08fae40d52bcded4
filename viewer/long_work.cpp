// Long work between keys: the monotonic clock it is timed by, the progress it
// shows on the status line once it runs long, and ESC heard meanwhile, with
// any other key kept for the key loop.
#include "viewer/long_work.h"

#include <time.h>

#include "console/console.h"
#include "viewer/display.h"
#include "viewer/screen_keys.h"
#include "viewer/viewer_state.h"

int64_t nowMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool progressDue(ProgressWatch& w) {
  if (!w.slow && nowMilliseconds() - w.started < w.s.search.slowMilliseconds) return false;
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
