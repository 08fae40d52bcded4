// The viewer's key loop and the moves other keys' work ends with.
#pragma once
#include <cstdint>

struct ViewerState;

// What the key loop keeps between keys, beside the view itself.
struct KeyLoopState {
  int16_t heldKey = -1;     // a key read while long work listened for ESC
  bool statusHeld = false;  // the status line holds a message until the next key
  int64_t wideCount = 0;    // the repeat count as typed, without the 16-bit wrap
  bool countTyped = false;  // digits came before the key
};

[[noreturn]] void runKeyLoop(ViewerState& s);
// The last page (^End), with hOffset 0; findAll false: of the lines found so far.
void alignBottom(ViewerState& s, bool findAll = true);
// The first page (^Home), with hOffset 0; nothing when it is shown already.
void toTop(ViewerState& s);
// Down: the window one line on, by a scroll of the text rows that draws only
// the row coming in.
void downOneLine(ViewerState& s);
// Makes `line` the current line; the window below it may run past the end.
// hiddenRows: while lines fold, its rows left above the window.
void showFrom(ViewerState& s, int64_t line, int64_t hiddenRows = 0);
