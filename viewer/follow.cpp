// Following: the end of the input kept in view while it grows. Between looks
// the viewer sleeps in the key wait, woken by the keys, by inotify for a
// regular file's changes or by the stream's data, and else once a second to
// ask whether the name now names another file.
#include "viewer/follow.h"

#include <limits.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "console/backend.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/vio.h"
#include "viewer/display.h"
#include "viewer/index_mode.h"
#include "viewer/key_loop.h"
#include "viewer/line_access.h"
#include "viewer/line_index.h"
#include "viewer/long_work.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

constexpr int kIdleWakeMs = 1000;
constexpr int64_t kCatchUpBytes = int64_t(8) << 20;
// Up to this many new lines move a full window on as Down does, a scroll
// that draws only the rows coming in; more are a repaint.
constexpr int64_t kMostScrolledLines = 4;
const char kFollowing[] = "Following the input; any key stops";

// A regular file's changes, while following.
struct Watch {
  int fd = -1;
  ~Watch() {
    if (fd >= 0) close(fd);
  }
};

void watchFile(Watch& w, const char* path) {
  if (w.fd >= 0) close(w.fd);
  w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (w.fd < 0) return;  // the one-second look is left
  if (inotify_add_watch(w.fd, path, IN_MODIFY | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
    close(w.fd);
    w.fd = -1;
  }
}

// The events the watch has, read out; 0 after a wake without any (the
// one-second look, a key that was not one yet).
uint32_t drain(const Watch& w) {
  alignas(inotify_event) char buf[4096];
  uint32_t events = 0;
  for (ssize_t n; w.fd >= 0 && (n = read(w.fd, buf, sizeof buf)) > 0;) {
    for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
      events |= e->mask;
      at += ssize_t(sizeof(inotify_event) + e->len);
    }
    // A read with room for another whole event left nothing behind.
    if (size_t(n) + sizeof(inotify_event) + NAME_MAX + 1 <= sizeof buf) break;
  }
  return events;
}

// Whether the name now names another file than the one read.
bool renamed(const ViewerState& s) {
  struct stat named, open;
  if (stat(s.followPath.c_str(), &named) != 0 || fstat(s.index->fd, &open) != 0) return false;
  return named.st_ino != open.st_ino || named.st_dev != open.st_dev;
}

int64_t sizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

// The index made afresh on the name: the new file, or the cut one from its start.
void reopen(ViewerState& s) {
  LineIndex* old = s.index;
  s.index = nullptr;
  if (!openIndexInput(s, s.followPath.c_str(), false)) {
    s.index = old;
    return;
  }
  closeLineIndex(old);
}

// Every line there is now, found without waiting; false when nothing changed.
bool catchUp(ViewerState& s) {
  LineIndex& x = *s.index;
  const int64_t endBefore = x.dataEnd, linesBefore = indexLineCount(x);
  const bool cutBefore = x.cut;
  indexRecheckSize(x);
  while (!indexComplete(x) && !keyIsWaiting()) {
    int64_t scanned = x.scanned, end = x.dataEnd;
    indexStep(x, INT64_MAX, kCatchUpBytes, 0);
    if (x.scanned == scanned && x.dataEnd == end) break;
  }
  return x.dataEnd != endBefore || indexLineCount(x) != linesBefore || x.cut != cutBefore;
}

// The data as the window last showed it.
struct Shown {
  int64_t lines = -1, endedLines = -1;
  bool cut = false;
};

Shown shownOf(const ViewerState& s) {
  Shown w;
  if (!s.index) return w;
  w.lines = indexLineCount(*s.index);
  w.endedLines = indexEndedLines(*s.index);
  w.cut = s.index->cut;
  return w;
}

// The end in view. Lines that only came after a full window's last one,
// itself whole, scroll it on (folded lines are --wrap's to lay out); a cut,
// another file or a line that grew repaints it (`before.lines` -1: a repaint).
void showEnd(ViewerState& s, const Shown& before) {
  const int64_t added = knownLines(s) - before.lines;
  const bool wholeWindowAtEnd = !s.hexMode && !wrapping(s) && s.hOffset == 0 && before.lines >= s.pageLines &&
                                s.endLine == before.lines && s.topLine == before.lines - s.pageLines;
  if (wholeWindowAtEnd && !before.cut && !s.index->cut && before.endedLines == before.lines && added > 0 &&
      added <= kMostScrolledLines) {
    const int logged = video().scrollCount;
    for (int64_t i = 0; i < added; ++i) downOneLine(s);
    // The window moved on by a scroll a line, the new lines drawn below
    // (not repainted, as a widened line-number gutter is): those scrolls
    // pay, and pricing them was most of the frame's time.
    if (video().scrollCount == logged + added) video().scrollsSure = true;
  } else {
    alignBottom(s, false);
  }
  uint8_t attr = uint8_t((s.brightAttr & 0x0F) | (s.reverseAttr & 0xF0));
  writeStatus(s, kFollowing, int(sizeof kFollowing - 1), attr);
}

}  // namespace

void showFollowedEnd(ViewerState& s) { showEnd(s, Shown{}); }

void followInput(ViewerState& s) {
  if (!s.index) return;
  Watch watch;
  const bool named = s.index->regular && !s.followPath.empty();
  if (named) watchFile(watch, s.followPath.c_str());
  int64_t cutSize = -1;                        // the file's size when it was seen cut
  int64_t lookedMs = monotonicMilliseconds();  // when the name was last looked at
  catchUp(s);
  showEnd(s, Shown{});
  for (;;) {
    LineIndex& x = *s.index;
    int waitFd = x.regular ? watch.fd : x.streamFd;
    // A resize in the wait lays the window out anew with the end in view.
    s.keyWait = KeyWait::follow;
    const bool key = consoleBackend().awaitKeyOrInput(waitFd, kIdleWakeMs);
    s.keyWait = KeyWait::other;
    if (key) break;
    const uint32_t events = drain(watch);
    Shown before = shownOf(s);
    bool changed = false;
    // What the name names is asked again once a second, and at once when
    // the file was moved, unlinked or replaced (its links change); a line
    // written, the common wake, is read without that.
    const int64_t now = monotonicMilliseconds();
    const bool look = named && (watch.fd < 0 || now - lookedMs >= kIdleWakeMs ||
                                (events & (IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0 ||
                                (events & IN_MODIFY) == 0);
    if (look) lookedMs = now;
    if (look && renamed(s)) {
      reopen(s);
      watchFile(watch, s.followPath.c_str());
      cutSize = -1;
      changed = true;
    } else if (named && x.cut && cutSize >= 0 && sizeOf(x.fd) > cutSize) {
      // Written again after the cut: followed on from the file's new start.
      reopen(s);
      cutSize = -1;
      changed = true;
    }
    if (changed) before = Shown{};
    if (catchUp(s) || changed) showEnd(s, before);
    if (s.index->cut && cutSize < 0) cutSize = sizeOf(s.index->fd);
  }
  nextViewerKey(s);  // the key that ended following does nothing else
  s.keyLoop.statusHeld = false;
}
