// The selector's key reader and whole-screen clear, over the console's
// keyboard and video services.
#pragma once
#include <cstdint>

// The selector's key code: a character's code, or the scan code with bit 7
// set for an extended key (selectorKeyCode).
int16_t readKeyCode();
// The selector's whole-screen clear: a scroll-down of 65535 lines to
// (65535, 65535).
void clearScreenSelector(uint8_t clearAttr);
