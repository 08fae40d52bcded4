// Moving (F2) and resizing (F3) the window: the user steers the cursor to a
// new corner with the arrow keys and Tab, Enter takes it and repaints the
// window over the saved screen, ESC repaints it where it was.
#include <cstring>

#include "console/helpers.h"
#include "console/vio.h"
#include "selector/screen_keys.h"
#include "selector/selector_state.h"

namespace {

// The right-most column a move or a resize takes the window's right edge to.
int farRightCol() { return screenLastCol() - 2; }

// The three texts of a set have equal length, so writing one covers another completely.
struct CornerTexts {
  const char* blank;
  const char* move;
  const char* resize;
};

// The widest set that fits inside the window: texts of 60, 41 and 26 characters need a width of at
// least 63, 43 and 28. Width 62 therefore gets the 41-character set, and 27 the 16-character one.
const CornerTexts& textsFor(int width) {
  static const CornerTexts kWide{"                                                            ",
                                 "Move CURSOR to Upper Left corner of Window, Press RETURN    ",
                                 "Move CURSOR to Lower Right corner of Window, Press RETURN   "};
  static const CornerTexts kThree{"                                         ",
                                  "Move CURSOR to Upper Left, Press RETURN. ",
                                  "Move CURSOR to Lower Right, Press RETURN."};
  static const CornerTexts kTwo{"                          ", "Move CURSOR, Press RETURN.",
                                "Move CURSOR, Press RETURN."};
  static const CornerTexts kOne{"                ", "Move CURSOR     ", "Move CURSOR     "};
  if (width > 62) return kWide;
  if (width >= 43) return kThree;
  if (width >= 28) return kTwo;
  return kOne;
}

void writeText(const char* text, int row, int col, uint8_t attr) {
  VioWrtCharStrAtt(text, int(std::strlen(text)), row, col, attr);
}

// The prompt goes over the window's first two inner rows, the second blanked first. Width 27 is
// where textsFor falls to its shortest set, which has no room for "Press RETURN", so that part
// goes on the second row.
void showPrompt(const SelectorState& s, bool move) {
  const SelectorWindow& w = s.win;
  const CornerTexts& t = textsFor(w.width);
  writeText(t.blank, w.firstRow + 1, w.firstCol, s.highlight);
  writeText(move ? t.move : t.resize, w.firstRow, w.firstCol, s.highlight);
  if (w.width <= 27) writeText("Press RETURN    ", w.firstRow + 1, w.firstCol, s.highlight);
}

// setupWindow comes first because the drawing after it works from the new place and size. The
// saved screen then wipes out the old window before the frame is drawn over it.
void repaintAccepted(SelectorState& s) {
  setupWindow(s);
  writeScreen(s.saved);
  frameWindow(s);
  drawListHeader(s);
  pageRedraw(s);
}

// Place and size have not changed, so drawing the window again is enough to cover the prompt; the
// saved screen is not needed.
void repaintCancelled(SelectorState& s) {
  frameWindow(s);
  drawListHeader(s);
  pageRedraw(s);
}

}  // namespace

// Only the screen cursor moves in the loop; the state is written on Enter alone, which is why ESC
// has nothing to undo.
void moveWindow(SelectorState& s) {
  showPrompt(s, true);
  const SelectorWindow& w = s.win;
  int row = w.top, col = w.left;
  for (;;) {
    VioSetCurPos(row, col);
    switch (readKeyCode()) {
      case keycode::kUp:
        if (row != 0) --row;
        break;
      case keycode::kDown:
        // Keeps the bottom edge on the screen: with 10 rows and a last row of 24, the corner stops
        // at row 14.
        if (row + s.rows < screenLastRow()) ++row;
        break;
      case keycode::kLeft:
      case keycode::kCtrlLeft:
        if (col != 0) --col;
        break;
      case keycode::kRight:
      case keycode::kCtrlRight:
        if (col + w.width < farRightCol()) ++col;
        break;
      case keycode::kTab:
        // On to the next multiple of 8: column 5 goes to 8, and column 8 to 16.
        col += 8 - col % 8;
        if (col + w.width >= farRightCol()) col = farRightCol() - 1 - w.width;
        break;
      case keycode::kShiftTab:
        col -= 8 - col % 8;
        if (col < 0) col = 0;
        break;
      case keycode::kEnter:
        // The asked values are set too, because takePendingResize starts again from them; without
        // that, the next screen resize would put the window back where it had been.
        s.urc = s.askedUrc = int16_t(row);
        s.ulc = s.askedUlc = int16_t(col);
        repaintAccepted(s);
        return;
      case keycode::kEsc:
        repaintCancelled(s);
        return;
      default:
        break;
    }
  }
}

void resizeWindow(SelectorState& s) {
  showPrompt(s, false);
  const SelectorWindow& w = s.win;
  int row = w.bottom, col = w.right;
  for (;;) {
    VioSetCurPos(row, col);
    switch (readKeyCode()) {
      case keycode::kUp:
        // The bottom edge stays at least 8 rows below the top one.
        if (row > w.top + 8) --row;
        break;
      case keycode::kDown:
        if (row < screenLastRow()) ++row;
        break;
      case keycode::kLeft:
      case keycode::kCtrlLeft:
        // The right edge stays at least 16 columns from the left one, the width of one list
        // column.
        if (col > w.left + 16) --col;
        break;
      case keycode::kRight:
      case keycode::kCtrlRight:
        if (col < farRightCol()) ++col;
        break;
      case keycode::kTab:
        col += 16;
        if (col > farRightCol()) col = farRightCol();
        break;
      case keycode::kShiftTab:
        col -= 16;
        if (col <= w.left + 16) col = w.left + 16;
        break;
      case keycode::kEnter: {
        // Rows are counted as the distance between the edges, as moveWindow adds them to the top
        // row: top 2 and bottom 12 give 10.
        s.rows = int16_t(row - w.top);
        // Only whole list columns count: left 4 and right 40 are 36 apart, which gives 2, and the
        // 4 left over are dropped.
        int cols = (col - w.left) / 16;
        s.cols = int16_t(cols == 0 ? 1 : cols);
        s.askedRows = s.rows;
        s.askedCols = s.cols;
        repaintAccepted(s);
        return;
      }
      case keycode::kEsc:
        repaintCancelled(s);
        return;
      default:
        break;
    }
  }
}
