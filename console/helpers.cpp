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

void waitForKey() {
  int c = readRawKey();
  if (c == kFunctionPrefix || c == kGreyPrefix) readRawKey();
}

void awaitAnyKey() {
  // The wait wakes now and then only to draw what a resize asks for.
  constexpr int kWakeMs = 1000;
  while (!consoleBackend().awaitKey(kWakeMs)) {
  }
}
