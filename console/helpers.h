// The small routines both programs carry: the box frame, the whole-screen
// clear, and the key readers with the decoding of extended keys.
#pragma once
#include <cstdint>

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

// The viewer's whole-screen clear: a scroll-up of 99 lines to (99, 99), or
// to the edges of a screen larger than that.
void clearScreenViewer(uint8_t clearAttr);
// The selector's: a scroll-down of 65535 lines to (65535, 65535).
void clearScreenSelector(uint8_t clearAttr);

// Every wait for any key: one whole key, discarded (an extended key's prefix
// and its scan code both).
void waitForKey();

// The viewer's KeyCode: 128 + scan code for an extended key.
int16_t readViewerKey();
// The selector's KeyCode: scan code with bit 7 set for an extended key.
int16_t readKeyCode();

// The KeyCode values the programs test.
namespace keycode {
constexpr int16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
constexpr int16_t kShiftTab = 143, kF1 = 187, kF2 = 188, kF3 = 189, kF5 = 191, kF10 = 196;
constexpr int16_t kHome = 199, kUp = 200, kPgUp = 201, kLeft = 203, kRight = 205, kEnd = 207;
constexpr int16_t kDown = 208, kPgDn = 209, kCtrlLeft = 243, kCtrlRight = 244, kCtrlEnd = 245;
constexpr int16_t kCtrlPgDn = 246, kCtrlHome = 247;
constexpr int16_t kCtrlPgUpViewer = 260, kCtrlPgUpSelector = 132;
}  // namespace keycode
