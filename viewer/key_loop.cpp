// The viewer's key loop: repeat counts, vertical and horizontal moves, the hex
// switch, help, field marking and quitting. A move by one line scrolls the
// screen and draws the one line that comes into view; every other move repaints.
#include "console/console.h"
#include "viewer/viewer_state.h"

namespace {

constexpr int kMostOffset = 32767;

int lesser(int a, int b) { return a < b ? a : b; }
int greater(int a, int b) { return a > b ? a : b; }

void setEndLine() {
  ViewerState& s = viewerState();
  s.endLine = int16_t(lesser(s.table.lineCount, s.topLine + s.pageLines));
}

void repaint() {
  ViewerState& s = viewerState();
  repaintWindow(s.topLine, s.endLine);
}

// Writes whole screen rows of workScreen.
void writeRows(int firstRow, int count) {
  ViewerState& s = viewerState();
  VioWrtCellStr(s.workScreen->bytes + firstRow * kScreenCols * 2, count * kScreenCols * 2, firstRow, 0);
}

// Gives the text-area cells of a screen row a new attribute, keeping their
// characters; the row is read from the screen first, so nothing stale from
// an earlier operation comes back.
void reattributeRow(int row, uint8_t attr, int line) {
  ViewerState& s = viewerState();
  uint8_t* cells = s.workScreen->bytes + row * kScreenCols * 2;
  int length = kScreenCols * 2;
  VioReadCellStr(cells, &length, row, 0);
  for (int j = 0; j < s.textCols; ++j) cells[(s.leftCol + j) * 2 + 1] = attr;
  markMatches(s, cells + s.leftCol * 2, lineView(line));
  writeRows(row, 1);
}

int groupRows() { return viewerState().hexMode ? 4 : 1; }
int charRow() {
  const ViewerState& s = viewerState();
  return s.hexMode ? s.topRow + 1 : s.topRow;
}

void alignBottom() {
  ViewerState& s = viewerState();
  s.topLine = int16_t(greater(0, s.table.lineCount - s.pageLines));
  s.endLine = s.table.lineCount;
  s.hOffset = 0;
  repaint();
}

void endCheck() {
  ViewerState& s = viewerState();
  if (s.endLine < s.table.lineCount)
    repaint();
  else
    alignBottom();
}

void scrollDownOne() {
  ViewerState& s = viewerState();
  const int count = s.table.lineCount;
  if (s.topLine + 1 >= count) return;
  ++s.topLine;
  int e = s.endLine;
  if (e < count) s.endLine = int16_t(e + 1);
  s.clearAttr = uint8_t(s.normalAttr);
  uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
  VioScrollUp(s.topRow, s.leftCol, s.lastTextRow, s.rightCol, groupRows(), blank);
  readScreen(*s.workScreen);
  int first = s.lastTextRow - groupRows() + 1;
  if (e < count) {
    // The ruler is made for the current offset: marking may have repainted with another.
    if (s.hexMode) buildRuler(s.hOffset + 1, s.textCols);
    drawLineGroup(first, e, uint8_t(s.normalAttr));
  }
  writeRows(first, groupRows());
  reattributeRow(charRow(), uint8_t(s.brightAttr), s.topLine);
}

void scrollUpOne() {
  ViewerState& s = viewerState();
  if (s.topLine == 0) return;
  --s.topLine;
  if (s.endLine < s.table.lineCount)
    s.endLine = int16_t(greater(0, s.endLine - 1));
  else
    setEndLine();
  reattributeRow(charRow(), uint8_t(s.normalAttr), s.topLine + 1);
  uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
  VioScrollDn(s.topRow, s.leftCol, s.lastTextRow, s.rightCol, groupRows(), blank);
  readScreen(*s.workScreen);
  if (s.hexMode) buildRuler(s.hOffset + 1, s.textCols);
  drawLineGroup(s.topRow, s.topLine, uint8_t(s.brightAttr));
  writeRows(s.topRow, groupRows());
  s.clearAttr = uint8_t(s.normalAttr);
}

void downLines(int k) {
  ViewerState& s = viewerState();
  if (k == 1) return scrollDownOne();
  if (s.endLine == s.table.lineCount) return;
  s.topLine = int16_t(lesser(s.table.lineCount, s.topLine + k));
  setEndLine();
  endCheck();
}

void upLines(int k) {
  ViewerState& s = viewerState();
  if (k == 1) return scrollUpOne();
  if (s.topLine == 0) return;
  s.topLine = int16_t(greater(0, s.topLine - k));
  setEndLine();
  endCheck();
}

void downPages(int k) {
  ViewerState& s = viewerState();
  const int count = s.table.lineCount;
  if (s.endLine == count) return;
  for (int i = 0; i < k && s.endLine < count; ++i) {
    s.topLine = int16_t(greater(0, s.endLine - 1));
    setEndLine();
  }
  endCheck();
}

void upPages(int k) {
  ViewerState& s = viewerState();
  for (int i = 0; i < k && s.topLine > 0; ++i) s.topLine = int16_t(greater(0, s.topLine - (s.pageLines - 1)));
  setEndLine();
  repaint();
}

void toTop() {
  ViewerState& s = viewerState();
  if (s.topLine == 0) return;
  s.topLine = 0;
  s.hOffset = 0;
  setEndLine();
  repaint();
}

// Moves hOffset to `to`, kept within 0 to 32767; repaints when it changed.
void shiftTo(long to, bool repaintAlways = false) {
  ViewerState& s = viewerState();
  if (to < 0) to = 0;
  if (to > kMostOffset) to = kMostOffset;
  bool changed = to != s.hOffset;
  s.hOffset = int16_t(to);
  if (changed || repaintAlways) repaint();
}

void toLineEnd() {
  ViewerState& s = viewerState();
  if (s.table.lineCount == 0) return;
  int n = lineEndLength(s.topLine);
  if (n - s.textCols > s.hOffset) shiftTo(n - s.textCols);
}

void toggleHex() {
  ViewerState& s = viewerState();
  s.hexMode = !s.hexMode;
  if (s.hexMode) {
    s.pageLines = int16_t(s.textRows / 4);
    s.lastTextRow = int16_t(s.topRow + 4 * s.pageLines - 1);
    buildRuler(s.hOffset + 1, s.textCols);
  } else {
    s.pageLines = s.textRows;
    s.lastTextRow = s.bottomRow;
  }
  setEndLine();
  repaint();
}

void help() {
  ViewerState& s = viewerState();
  readScreen(*s.workScreen);
  showUsageScreen();
  writeScreen(*s.workScreen);
}

[[noreturn]] void quit() {
  ViewerState& s = viewerState();
  writeScreen(*s.savedScreen);
  VioSetCurPos(24, 0);
  quitViewer(0);
}

void dispatch(int16_t key, int k) {
  ViewerState& s = viewerState();
  if (key >= 'a' && key <= 'z') key = int16_t(key - 'a' + 'A');
  switch (key) {
    case keycode::kDown:
    case '+':
      return downLines(k);
    case keycode::kUp:
    case '-':
      return upLines(k);
    case keycode::kPgDn:
    case 'D':
      return downPages(k);
    case keycode::kPgUp:
    case 'U':
      return upPages(k);
    case keycode::kCtrlEnd:
    case 'B':
      return alignBottom();
    case keycode::kCtrlHome:
    case 'T':
      return toTop();
    case keycode::kRight:
    case 'R':
      return shiftTo(long(s.hOffset) + k);
    case keycode::kLeft:
    case 'L':
      if (s.hOffset == 0) return;
      return shiftTo(long(s.hOffset) - k);
    case keycode::kTab:
      return shiftTo(long(s.hOffset) + 10L * k);
    case keycode::kShiftTab:
      return shiftTo(long(s.hOffset) - 10L * k, true);
    case keycode::kEnd:
    case 'E':
      return toLineEnd();
    case keycode::kHome:
    case 'S':
      if (s.hOffset == 0) return;
      return shiftTo(0);
    case keycode::kF3:
    case 'H':
      return toggleHex();
    case keycode::kF5:
    case 'M':
      return markField(s.topLine, s.endLine);
    case keycode::kF1:
      return help();
    case '/':
    case kF7Key:
      return searchWithPrompt(s, false, k);
    case '?':
      return searchWithPrompt(s, true, k);
    case 'N':
      return searchAgain(s, k);
    case 'G':
      return goToLine(s);
    case '%':
      return goToPercent(s);
    case keycode::kEsc:
    case 'Q':
    case keycode::kF10:
      quit();
    default:
      return;
  }
}

}  // namespace

void runKeyLoop() {
  ViewerState& s = viewerState();
  for (;;) {
    s.repeatCount = 0;
    s.search.wideCount = 0;
    s.search.countTyped = false;
    int16_t key;
    for (;;) {
      if (!viewerKeyWaiting(s) && !s.search.statusHeld)
        refreshStatusLine(StatusForm::loop, s.topLine + 1, s.hOffset + 1);
      key = nextViewerKey(s);
      s.search.statusHeld = false;
      if (key < '0' || key > '9') break;
      s.repeatCount = int16_t(uint16_t(s.repeatCount * 10 + (key - '0')));
      // G and % take the count whole; it stops growing where no file has as many lines.
      if (s.search.wideCount < (int64_t(1) << 40)) s.search.wideCount = s.search.wideCount * 10 + (key - '0');
      s.search.countTyped = true;
    }
    int k = s.repeatCount <= 0 ? 1 : s.repeatCount;
    dispatch(key, k);
  }
}
