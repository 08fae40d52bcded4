// The index mode (-L) between the keys and the line index: opening the input,
// finding lines as far as a move needs with its progress and ESC, the work
// done while no key is waiting, and the index as the search's line source.
#pragma once
#include <cstdint>

#include "viewer/search.h"

struct ViewerState;

// The named file or standard input opened through the line index, its first
// window of lines found; false when it cannot be opened.
bool openIndexInput(ViewerState& s, const char* name, bool standardInput);
void closeIndexInput(ViewerState& s);
LineSource indexLineSource(const ViewerState& s);

// Finds lines until `count` are known or the data ends. A long search shows
// its progress on the status line and stops on ESC (false). The default
// mode knows every line: these return at once.
bool reachLines(ViewerState& s, int64_t count);
// Finds lines until `count` are known, of the data there is now: a stream is
// not waited for (the window fills as far as lines have come).
void reachAvailable(ViewerState& s, int64_t count);
// Finds every line, the file's new ones too; false when ESC stopped it.
bool reachEnd(ViewerState& s);
// Work done while no key is waiting (lines found ahead, a stream's new data
// shown); returns when a key is waiting or nothing is left to do.
void workWhileIdle(ViewerState& s);
// Before each key's work: a file cut short shows a marker where its bytes
// went, never old bytes as its own.
void noticeShrink(ViewerState& s);
// A stream cut short where its spool could not be written: the status line
// says why, once, until the next key.
void noticeSpoolFailure(ViewerState& s);
// The exit status of a quit: 12, with its reason held for standard error,
// when a stream was cut short; 0 otherwise.
int indexQuitStatus(ViewerState& s);
