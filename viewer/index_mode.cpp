// The index mode (-L) between the keys and the line index: opening the input
// (a file, a stream, standard input), finding lines as far as a move needs
// with its progress and ESC, the work done while no key is waiting, and the
// index as the search's line source.
#include "viewer/index_mode.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "viewer/bounds.h"
#include "viewer/display.h"
#include "viewer/line_access.h"
#include "viewer/line_index.h"
#include "viewer/long_work.h"
#include "viewer/pager.h"
#include "viewer/startup.h"
#include "viewer/system_calls.h"
#include "viewer/viewer_state.h"

namespace {

constexpr int64_t kStepBytes = int64_t(8) << 20;  // a few milliseconds of scanning
constexpr int64_t kIdleStepBytes = int64_t(2) << 20;
constexpr int kStreamWaitMs = 50;
constexpr int64_t kFirstFrameBytes = int64_t(4) << 20;
constexpr int kFirstFrameWaitMs = 100;

// A long operation shows the line it has reached and hears ESC; another key
// typed meanwhile is kept for the key loop.
struct LongWork {
  ProgressWatch watch;
  explicit LongWork(ViewerState& s) : watch{s, monotonicMilliseconds()} {}
  bool keepGoing(int64_t line) {
    if (!progressDue(watch)) return true;
    char text[kScreenCols + 1];
    int n = std::snprintf(text, sizeof text, "Reading... line %lld (ESC stops)", (long long)line);
    return showProgress(watch, text, n < 0 ? 0 : n);
  }
};

// The index as the search reads it: the lines whose ends are known. Once a
// search has read them all, its next run reads on past them and the index
// finds the lines in that run's bytes, a whole run at a time.
LineIndex& indexOf(const void* context) { return *static_cast<const ViewerState*>(context)->index; }

int64_t sourceLineCount(const void* context) {
  LineIndex& x = indexOf(context);
  int64_t before = indexEndedLines(x);
  if (!indexRunAtFrontier(x)) return before;
  while (indexEndedLines(x) == before && !indexComplete(x)) {
    int64_t scannedBefore = x.scanned, endBefore = x.dataEnd;
    indexReadOn(x, kStreamWaitMs);
    if (x.scanned == scannedBefore && x.dataEnd == endBefore) break;  // a stream with nothing new
  }
  return indexEndedLines(x);
}

LineRun sourceRunOf(const void* context, int64_t line) { return indexRunOf(indexOf(context), line); }

const uint8_t* sourceLineStart(const void* context, int64_t line) {
  return indexRunLineStart(indexOf(context), line);
}

// A stream's copy cannot be kept (TMPDIR names no directory, or one that
// cannot be written): said as such, with the directory and the reason, and
// ended as a file that cannot be opened.
[[noreturn]] void cannotMakeSpool(const ViewerState& s, int err) {
  const char* dir = spoolDirectory();
  char line[4096];
  std::snprintf(line, sizeof line, "cannot make a spool in %s: %s", dir, std::strerror(err));
  noteViewerMessage(line);
  char shown[kMostScreenCols + 1];
  size_t n = std::strlen(dir);
  if (n > size_t(s.textCols)) n = size_t(s.textCols);
  for (size_t i = 0; i < n; ++i) shown[i] = uint8_t(dir[i]) < 32 || dir[i] == 127 ? '?' : dir[i];
  shown[n] = '\0';
  MessageLine lines[] = {{"Unable to make a spool file in:", s.topRow, s.leftCol, s.messageAttr},
                         {shown, s.topRow + 1, s.leftCol, s.messageAttr},
                         {"Any key continues ...", s.topRow + 3, s.leftCol, s.messageAttr}};
  failAndQuit(s, lines, 3, 4);
}

}  // namespace

bool openIndexInput(ViewerState& s, const char* name, bool standardInput) {
  // The input as the pager's fit test left it: a stream's bytes read so far are its.
  if (LineIndex* pending = takePendingIndex()) {
    s.index = pending;
    return true;
  }
  bool stream = true;
  int fd;
  if (standardInput) {
    fd = dup(STDIN_FILENO);
    if (fd >= 0) stream = isStreamInput(fd);
  } else {
    fd = openAnyInput(name, &stream);
  }
  if (fd < 0) return false;
  int spoolError = 0;
  s.index = openLineIndex(fd, stream, s.recordLength, &spoolError);
  if (!s.index && spoolError) cannotMakeSpool(s, spoolError);
  if (!s.index) {
    insufficientMemory(s, "Any key continues ...", 5);
  }
  // The first frame: a window of lines, or what a stream has sent by then.
  LineIndex& x = *s.index;
  int64_t started = monotonicMilliseconds();
  int64_t want = s.pageLines + 1;
  int64_t scannedFrom = x.scanned;
  while (indexLineCount(x) < want && !indexComplete(x)) {
    if (x.regular && x.scanned - scannedFrom >= kFirstFrameBytes) break;
    if (!x.regular &&
        (monotonicMilliseconds() - started >= kFirstFrameWaitMs || indexPartialBytes(x) > kViewBytes))
      break;
    indexStep(x, want, kFirstFrameBytes, kStreamWaitMs);
  }
  return true;
}

void closeIndexInput(ViewerState& s) {
  closeLineIndex(s.index);
  s.index = nullptr;
}

namespace {

// Finds lines until `count` are known; `wait`: a stream's data is waited for.
bool reach(ViewerState& s, int64_t count, bool wait) {
  if (!s.index) return true;
  LineIndex& x = *s.index;
  LongWork work(s);
  while (indexLineCount(x) < count && !indexComplete(x)) {
    int64_t scannedBefore = x.scanned, endBefore = x.dataEnd;
    indexStep(x, count, kStepBytes, wait ? kStreamWaitMs : 0);
    if (!wait && x.scanned == scannedBefore && x.dataEnd == endBefore) break;  // nothing more yet
    if (!work.keepGoing(indexLineCount(x))) return false;
  }
  return true;
}

}  // namespace

bool reachLines(ViewerState& s, int64_t count) { return reach(s, count, true); }

void reachAvailable(ViewerState& s, int64_t count) { reach(s, count, false); }

bool reachEnd(ViewerState& s) {
  if (!s.index) return true;
  LineIndex& x = *s.index;
  indexRecheckSize(x);
  LongWork work(s);
  while (!indexComplete(x)) {
    indexStep(x, INT64_MAX, kStepBytes, kStreamWaitMs);
    if (!work.keepGoing(indexLineCount(x))) return false;
  }
  return true;
}

void workWhileIdle(ViewerState& s) {
  if (!s.index) return;
  LineIndex& x = *s.index;
  // What the window shows reaches the terminal before any idle work: the
  // first frame comes at once however much the work finds after it. Each
  // step's drawing is then the wait's own.
  if (keyIsWaiting()) return;
  showScreenNow();
  for (;;) {
    if (consoleBackend().awaitKey(0)) return;
    bool windowShort = s.endLine < s.topLine + s.pageLines;
    int64_t endBefore = x.dataEnd;
    if (indexComplete(x)) return;
    if (x.regular) {
      indexStep(x, INT64_MAX, kIdleStepBytes, 0);
    } else if (windowShort && indexPartialBytes(x) <= kViewBytes) {
      // A stream is read on while its lines can show; past that only as the
      // moves ask. With nothing come, a short wait for a key.
      indexStep(x, s.topLine + s.pageLines + 1, kIdleStepBytes, 0);
      if (x.dataEnd == endBefore && !indexComplete(x) && consoleBackend().awaitKey(kStreamWaitMs)) return;
    } else {
      return;
    }
    int64_t known = indexLineCount(x);
    if (windowShort && known > s.endLine) {
      s.endLine = lesser(known, s.topLine + s.pageLines);
      repaintWindow(s, s.topLine, s.endLine);
    } else if (x.dataEnd != endBefore && x.complete < s.endLine) {
      repaintWindow(s, s.topLine, s.endLine);  // the last line shown grew
    }
  }
}

void noticeShrink(ViewerState& s) {
  if (!s.index || !s.index->regular) return;
  bool wasCut = s.index->cut;
  indexCheckShrink(*s.index);
  if (wasCut || !s.index->cut) return;
  // The window keeps its place where lines are left, else shows the last page.
  int64_t known = indexLineCount(*s.index);
  if (s.topLine >= known) s.topLine = known > s.pageLines ? known - s.pageLines : 0;
  s.endLine = lesser(known, s.topLine + s.pageLines);
  repaintWindow(s, s.topLine, s.endLine);
}

LineSource indexLineSource(const ViewerState& s) {
  LineSource src;
  src.context = &s;
  src.lineCount = sourceLineCount;
  src.runOf = sourceRunOf;
  src.lineStart = sourceLineStart;
  src.recordLength = s.recordLength;
  return src;
}

namespace {

std::string spoolFailureText(const LineIndex& x) {
  return std::string("Cannot spool the input: ") + std::strerror(x.spoolError);
}

}  // namespace

void noticeSpoolFailure(ViewerState& s) {
  if (!s.index || !s.index->spoolError || s.spoolFailureShown) return;
  s.spoolFailureShown = true;
  std::string text = spoolFailureText(*s.index);
  // The bright foreground on the status line's background, as "Pattern not found" has.
  writeStatus(s, text.c_str(), int(text.size()), uint8_t((s.brightAttr & 0x0F) | (s.reverseAttr & 0xF0)));
  s.keyLoop.statusHeld = true;
}

int indexQuitStatus(ViewerState& s) {
  if (!s.index || !s.index->spoolError) return 0;
  std::string reason = spoolFailureText(*s.index);
  reason[0] = 'c';
  noteViewerFailure(reason.c_str());
  return 12;
}
