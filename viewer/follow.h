// F: following the index mode's input as it grows.
#pragma once

struct ViewerState;

// Goes to the end and shows new lines as the file grows or the stream sends
// them, until a key, which ends following and is dropped. A file cut short
// shows what is left and the marker, then is followed from its new start; a
// file the name names anew (rotated) is followed in its new form. The
// default mode, which reads the file once, does nothing.
void followInput(ViewerState& s);
// The input's end shown again in a window laid out anew (a resize while following).
void showFollowedEnd(ViewerState& s);
