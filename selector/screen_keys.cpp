// The selector's key reader and whole-screen clear.
#include "selector/screen_keys.h"

#include "console/backend.h"
#include "console/keys.h"
#include "console/vio.h"

int16_t readKeyCode() {
  int c = readRawKey();
  if (c == kFunctionPrefix || c == kGreyPrefix) return int16_t(readRawKey() | 128);
  return int16_t(c);
}

void clearScreenSelector(uint8_t clearAttr) {
  uint8_t blank[2] = {' ', clearAttr};
  VioScrollDn(0, 0, 65535, 65535, 65535, blank);
}
