// The keys by name. An extended key reaches a program as two raw bytes, a
// prefix (0 for the function keys and Shift-Tab, 224 for the grey keys) and
// its scan code; NamedKey holds the scan codes, and everything that spells a
// key is built from it: the key decoder's table of terminal sequences, the
// programs' key codes and keymaps, the memory console's test scripts.
// A new key is one name here, then a row in the decoder's table for what the
// terminals send, and a row in the keymap that gives it work.
#pragma once
#include <cstdint>

enum class NamedKey : uint8_t {
  shiftTab = 15,
  f1 = 59,
  f2 = 60,
  f3 = 61,
  f4 = 62,
  f5 = 63,
  f6 = 64,
  f7 = 65,
  f8 = 66,
  f9 = 67,
  f10 = 68,
  home = 71,
  up = 72,
  pgUp = 73,
  left = 75,
  right = 77,
  end = 79,
  down = 80,
  pgDn = 81,
  insert = 82,
  del = 83,
  ctrlLeft = 115,
  ctrlRight = 116,
  ctrlEnd = 117,
  ctrlPgDn = 118,
  ctrlHome = 119,
  ctrlPgUp = 132,
};

constexpr uint8_t kFunctionPrefix = 0, kGreyPrefix = 224;

constexpr uint8_t scanOf(NamedKey k) { return uint8_t(k); }
// The prefix the console sends before the key's scan code.
constexpr uint8_t prefixOf(NamedKey k) {
  return k == NamedKey::shiftTab || (k >= NamedKey::f1 && k <= NamedKey::f10) ? kFunctionPrefix : kGreyPrefix;
}

// The key codes the programs read: a character's code 0-255, or an extended
// key's. The viewer's code for an extended key is 128 + its scan code, the
// selector's the scan code with bit 7 set: the same below scan code 128.
constexpr int16_t viewerKeyCode(NamedKey k) { return int16_t(128 + scanOf(k)); }
constexpr int16_t selectorKeyCode(NamedKey k) { return int16_t(scanOf(k) | 128); }

// The codes both programs test, by name.
namespace keycode {
constexpr int16_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
constexpr int16_t kShiftTab = viewerKeyCode(NamedKey::shiftTab), kF1 = viewerKeyCode(NamedKey::f1),
                  kF2 = viewerKeyCode(NamedKey::f2), kF3 = viewerKeyCode(NamedKey::f3),
                  kF5 = viewerKeyCode(NamedKey::f5), kF7 = viewerKeyCode(NamedKey::f7),
                  kF10 = viewerKeyCode(NamedKey::f10);
constexpr int16_t kHome = viewerKeyCode(NamedKey::home), kUp = viewerKeyCode(NamedKey::up),
                  kPgUp = viewerKeyCode(NamedKey::pgUp), kLeft = viewerKeyCode(NamedKey::left),
                  kRight = viewerKeyCode(NamedKey::right), kEnd = viewerKeyCode(NamedKey::end);
constexpr int16_t kDown = viewerKeyCode(NamedKey::down), kPgDn = viewerKeyCode(NamedKey::pgDn),
                  kCtrlLeft = viewerKeyCode(NamedKey::ctrlLeft),
                  kCtrlRight = viewerKeyCode(NamedKey::ctrlRight),
                  kCtrlEnd = viewerKeyCode(NamedKey::ctrlEnd);
constexpr int16_t kCtrlPgDn = viewerKeyCode(NamedKey::ctrlPgDn),
                  kCtrlHome = viewerKeyCode(NamedKey::ctrlHome);
constexpr int16_t kCtrlPgUpViewer = viewerKeyCode(NamedKey::ctrlPgUp),
                  kCtrlPgUpSelector = selectorKeyCode(NamedKey::ctrlPgUp);
}  // namespace keycode
