// Drawing and key services above vio.h and the keyboard that both programs
// use: the box frame and the wait for any key. The key codes are keys.h's.
#pragma once
#include <cstdint>

#include "console/keys.h"

// Top-left, horizontal, top-right, vertical, bottom-left, bottom-right.
struct BoxFrame {
  uint8_t chars[6];
};
inline constexpr BoxFrame kDoubleFrame{{201, 205, 187, 186, 200, 188}};
inline constexpr BoxFrame kSingleFrame{{218, 196, 191, 179, 192, 217}};

// Draws the outline only; the inside and the cursor are left alone. A box
// line is at most one column wider than the screen (81 on 80 columns).
void drawBoxFrame(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr,
                  const BoxFrame& set);

// Every wait for any key: one whole key, discarded (an extended key's prefix
// and its scan code both).
void waitForKey();
// A wait until a key comes, the key left for its reader: a message shown
// until the next key, which then does its own work.
void awaitAnyKey();
