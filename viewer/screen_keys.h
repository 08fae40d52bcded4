// The viewer's key reader and whole-screen clear, over the console's
// keyboard and video services.
#pragma once
#include <cstdint>

// The viewer's key code: a character's code, or 128 + scan code for an
// extended key (viewerKeyCode).
int16_t readViewerKey();
// The viewer's whole-screen clear: a scroll-up of 99 lines to (99, 99), or
// to the edges of a screen larger than that.
void clearScreenViewer(uint8_t clearAttr);
