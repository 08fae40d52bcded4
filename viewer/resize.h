// Following the terminal's size (--fit).
#pragma once

struct ViewerState;

// A new screen size: the window fitted to it, then everything drawn anew; a
// wait the resize came in redraws at once, the others when the view or
// marking next waits.
void installResizeHook(ViewerState& s);
void takePendingResize(ViewerState& s);
// The window laid out for the screen's size now and drawn without the text:
// the earlier screen, frame, status and key-help lines.
void refitWindow(ViewerState& s);
