// Long work between keys (a search, lines found far ahead): its progress on
// the status line, and ESC heard while it runs, another key kept
// for the key loop.
#pragma once
#include <cstdint>

struct ViewerState;

// Long work shows how far it got once it has run for slowMilliseconds, and
// hears ESC.
struct ProgressWatch {
  ViewerState& s;
  int64_t started;  // monotonicMilliseconds() when the work began
  bool slow = false;
};
// Whether the work has run long enough to show its progress.
bool progressDue(ProgressWatch& w);
// Shows the progress text on the status line; false when ESC stops the work.
bool showProgress(ProgressWatch& w, const char* text, int length);
// Listens for ESC during long work: true when it was typed; another key is
// kept for the key loop, which reads it next.
bool escapeTypedDuringWork(ViewerState& s);

// The next key: one read while long work listened for ESC comes first.
int16_t nextViewerKey(ViewerState& s);
bool viewerKeyWaiting(ViewerState& s);
