// The viewer's key reader and whole-screen clear.
#include "viewer/screen_keys.h"

#include "console/backend.h"
#include "console/keys.h"
#include "console/vio.h"

int16_t readViewerKey() {
  int c = readRawKey();
  if (c == kFunctionPrefix || c == kGreyPrefix) return int16_t(128 + readRawKey());
  return int16_t(c);
}

void clearScreenViewer(uint8_t clearAttr) {
  uint8_t blank[2] = {' ', clearAttr};
  // 99 reaches every edge of the console's screen; a wider or taller one is
  // cleared to its own.
  auto atLeast99 = [](int v) { return v > 99 ? v : 99; };
  VioScrollUp(0, 0, atLeast99(screenLastRow()), atLeast99(screenLastCol()), atLeast99(screenRows()), blank);
}
