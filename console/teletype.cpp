/*
 * Text becomes cell writes at a row and column kept in locals, loaded from the cursor first and
 * stored back after the last character; the output calls pick this path or the back end's stream
 * on each call.
 */
#include "console/teletype.h"

#include <cstring>

#include "console/backend.h"
#include "console/vio.h"

namespace {

// Scrolls the whole screen up one row; the new bottom row keeps the attribute
// its first cell had, as a console does.
void scrollScreenUp() {
  uint8_t fill[2] = {' ', cellAttr(screenLastRow(), 0)};
  VioScrollUp(0, 0, screenLastRow(), screenLastCol(), 1, fill);
}

void newLine(int& row, int& col) {
  col = 0;
  // A row past the bottom is pulled back to the last one before the scroll.
  if (row >= screenLastRow()) {
    row = screenLastRow();
    scrollScreenUp();
  } else {
    ++row;
  }
}

}  // namespace

void teletypeWrite(const char* text, size_t length) {
  int row, col;
  VioGetCurPos(&row, &col);
  for (size_t i = 0; i < length; ++i) {
    uint8_t c = uint8_t(text[i]);
    switch (c) {
      case '\n':
        newLine(row, col);
        break;
      case '\r':
        col = 0;
        break;
      case '\t': {
        int stop = (col / 8 + 1) * 8;
        // With 100 columns, a tab at column 97 would stop at 104; cut to 100, it fills 3 cells.
        if (stop > screenCols()) stop = screenCols();
        VioWrtNChar(' ', stop - col, row, col);
        col = stop;
        if (col >= screenCols()) newLine(row, col);
        break;
      }
      default:
        VioWrtNChar(c, 1, row, col);
        // Wraps as soon as the last column is filled, so a '\n' after a full-width line leaves a
        // blank row.
        if (++col >= screenCols()) newLine(row, col);
        break;
    }
  }
  VioSetCurPos(row, col);
}

void writeOutputText(const char* text, size_t length) {
  ConsoleBackend& backend = consoleBackend();
  if (backend.stdoutIsScreen())
    teletypeWrite(text, length);
  else
    backend.writeStdout(text, length);
}

void writeOutputLine(const char* text) {
  writeOutputText(text, std::strlen(text));
  writeOutputText("\n", 1);
}
