#include "console/helpers.h"

#include "console/backend.h"
#include "console/vio.h"

void drawBoxFrame(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr,
                  const BoxFrame& set) {
  uint8_t line[kMostScreenCols + 2];
  // At most one column more than the screen has, as the console's 82-byte store gave on 80.
  const int most = screenCols();
  auto boxLine = [&](uint8_t first, uint8_t last) {
    int n = 0;
    line[n++] = first;
    for (int i = 0; i < right - left - 1 && n < most; ++i) line[n++] = set.chars[1];
    line[n++] = last;
    return n;
  };
  int n = boxLine(set.chars[0], set.chars[2]);
  VioWrtCharStrAtt(line, n, top, left, attr);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    VioWrtCharStrAtt(&set.chars[3], 1, row, left, attr);
    VioWrtCharStrAtt(&set.chars[3], 1, row, right, attr);
  }
  n = boxLine(set.chars[4], set.chars[5]);
  VioWrtCharStrAtt(line, n, bottom, left, attr);
}

void clearScreenViewer(uint8_t clearAttr) {
  uint8_t blank[2] = {' ', clearAttr};
  // 99 reaches every edge of the console's screen; a wider or taller one is
  // cleared to its own.
  auto atLeast99 = [](int v) { return v > 99 ? v : 99; };
  VioScrollUp(0, 0, atLeast99(screenLastRow()), atLeast99(screenLastCol()), atLeast99(screenRows()), blank);
}

void clearScreenSelector(uint8_t clearAttr) {
  uint8_t blank[2] = {' ', clearAttr};
  VioScrollDn(0, 0, 65535, 65535, 65535, blank);
}

void waitForKey() {
  int c = readRawKey();
  if (c == 0 || c == 224) readRawKey();
}

int16_t readViewerKey() {
  int c = readRawKey();
  if (c == 0 || c == 224) return int16_t(128 + readRawKey());
  return int16_t(c);
}

int16_t readKeyCode() {
  int c = readRawKey();
  if (c == 0 || c == 224) return int16_t(readRawKey() | 128);
  return int16_t(c);
}
