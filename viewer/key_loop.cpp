// The viewer's key loop: the status line between keys, the index mode's idle
// work, repeat counts, and each key handed to its work: the vertical and
// horizontal moves and the hex switch here, help, marking, the searches and
// the go-to keys in their own files. A move by one line scrolls the screen
// and draws the one line that comes into view; every other move repaints.
#include "viewer/key_loop.h"

#include "console/console.h"
#include "viewer/bounds.h"
#include "viewer/display.h"
#include "viewer/file_list.h"
#include "viewer/follow.h"
#include "viewer/goto.h"
#include "viewer/help.h"
#include "viewer/index_mode.h"
#include "viewer/line_access.h"
#include "viewer/long_work.h"
#include "viewer/marking.h"
#include "viewer/resize.h"
#include "viewer/search_keys.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"
#include "viewer/wrap_moves.h"

namespace {

void setEndLine(ViewerState& s) { s.endLine = lesser(knownLines(s), s.topLine + s.pageLines); }

void repaint(ViewerState& s) { repaintWindow(s, s.topLine, s.endLine); }

// Writes whole screen rows of workScreen.
void writeRows(ViewerState& s, int firstRow, int count) {
  const int cols = s.workScreen.cols;
  VioWrtCellStr(s.workScreen.bytes + firstRow * cols * 2, count * cols * 2, firstRow, 0);
  paintTextRows(s, firstRow, count);
}

// Gives the text-area cells of a screen row a new attribute, keeping their
// characters; the row is read from the screen first, so nothing stale from
// an earlier operation comes back.
void reattributeRow(ViewerState& s, int row, uint8_t attr, int64_t line) {
  uint8_t* cells = s.workScreen.bytes + row * s.workScreen.cols * 2;
  int length = s.workScreen.cols * 2;
  VioReadCellStr(cells, &length, row, 0);
  for (int j = 0; j < textWidth(s); ++j) cells[(textLeft(s) + j) * 2 + 1] = attr;
  markMatches(s, cells + textLeft(s) * 2, lineView(s, line));
  VioWrtCellStr(cells, length, row, 0);
  paintTextRow(s, row, line);
}

int groupRows(const ViewerState& s) { return s.hexMode ? 4 : 1; }
int charRow(const ViewerState& s) { return s.hexMode ? s.topRow + 1 : s.topRow; }

// Whether the window's new last line needs another gutter width (--number):
// the window is then drawn afresh instead of scrolled.
bool gutterChanges(const ViewerState& s) { return gutterWidthFor(s, s.endLine) != s.gutterCols; }

// The last page. ^End in -L mode first finds every line (a file's new ones
// too); stopped by ESC, the last page of the lines found so far.
}  // namespace

void alignBottom(ViewerState& s, bool findAll) {
  if (findAll) reachEnd(s);
  if (wrapping(s)) return foldedBottom(s);
  s.topLine = greater(0, knownLines(s) - s.pageLines);
  s.endLine = knownLines(s);
  s.hOffset = 0;
  repaint(s);
}

namespace {

void endCheck(ViewerState& s) {
  if (s.endLine < knownLines(s))
    repaint(s);
  else
    alignBottom(s, false);
}

void scrollDownOne(ViewerState& s) {
  reachLines(s, greater(s.endLine, s.topLine + 1) + 1);
  const int64_t count = knownLines(s);
  if (s.topLine + 1 >= count) return;
  ++s.topLine;
  int64_t e = s.endLine;
  if (e < count) s.endLine = e + 1;
  if (gutterChanges(s)) return repaint(s);
  s.clearAttr = uint8_t(s.normalAttr);
  uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
  VioScrollUp(s.topRow, s.leftCol, s.lastTextRow, s.rightCol, groupRows(s), blank);
  readScreen(s.workScreen);
  int first = s.lastTextRow - groupRows(s) + 1;
  if (e < count) {
    // The ruler is made for the current offset: marking may have repainted with another.
    if (s.hexMode) buildRuler(s, s.hOffset + 1, textWidth(s));
    drawLineGroup(s, first, e, uint8_t(s.normalAttr));
  }
  writeRows(s, first, groupRows(s));
  reattributeRow(s, charRow(s), uint8_t(s.brightAttr), s.topLine);
}

void scrollUpOne(ViewerState& s) {
  if (s.topLine == 0) return;
  --s.topLine;
  if (s.endLine < knownLines(s))
    s.endLine = greater(0, s.endLine - 1);
  else
    setEndLine(s);
  if (gutterChanges(s)) return repaint(s);
  reattributeRow(s, charRow(s), uint8_t(s.normalAttr), s.topLine + 1);
  uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
  VioScrollDn(s.topRow, s.leftCol, s.lastTextRow, s.rightCol, groupRows(s), blank);
  readScreen(s.workScreen);
  if (s.hexMode) buildRuler(s, s.hOffset + 1, textWidth(s));
  drawLineGroup(s, s.topRow, s.topLine, uint8_t(s.brightAttr));
  writeRows(s, s.topRow, groupRows(s));
  s.clearAttr = uint8_t(s.normalAttr);
}

void downLines(ViewerState& s, int64_t k) {
  if (wrapping(s)) return foldedDown(s, k);
  if (k == 1) return scrollDownOne(s);
  // The lines the move needs are waited for; those that fill the window below it only if there.
  reachLines(s, greater(s.endLine + 1, s.topLine + k));
  reachAvailable(s, s.topLine + k + s.pageLines);
  if (s.endLine == knownLines(s)) return;
  s.topLine = lesser(knownLines(s), s.topLine + k);
  setEndLine(s);
  endCheck(s);
}

void upLines(ViewerState& s, int64_t k) {
  if (wrapping(s)) return foldedUp(s, k);
  if (k == 1) return scrollUpOne(s);
  if (s.topLine == 0) return;
  s.topLine = greater(0, s.topLine - k);
  setEndLine(s);
  endCheck(s);
}

void downPages(ViewerState& s, int64_t k) {
  if (wrapping(s)) return foldedPageDown(s, k);
  reachLines(s, s.endLine + 1);
  reachAvailable(s, s.topLine + k * greater(1, s.pageLines - 1) + s.pageLines + 1);
  const int64_t count = knownLines(s);
  if (s.endLine == count) return;
  for (int64_t i = 0; i < k && s.endLine < count; ++i) {
    s.topLine = greater(0, s.endLine - 1);
    setEndLine(s);
  }
  endCheck(s);
}

void upPages(ViewerState& s, int64_t k) {
  if (wrapping(s)) return foldedPageUp(s, k);
  for (int64_t i = 0; i < k && s.topLine > 0; ++i) s.topLine = greater(0, s.topLine - (s.pageLines - 1));
  setEndLine(s);
  repaint(s);
}

}  // namespace

void downOneLine(ViewerState& s) { scrollDownOne(s); }

void showFrom(ViewerState& s, int64_t line, int64_t hiddenRows) {
  if (wrapping(s)) return showFoldedFrom(s, line, hiddenRows);
  reachAvailable(s, line + s.pageLines);
  s.topLine = line;
  s.endLine = lesser(knownLines(s), line + s.pageLines);
  repaintWindow(s, s.topLine, s.endLine);
}

void toTop(ViewerState& s) {
  if (s.topLine == 0 && hiddenRows(s, 0) == 0) return;
  s.topLine = 0;
  setHiddenRows(s, 0, 0);
  s.hOffset = 0;
  setEndLine(s);
  repaint(s);
}

namespace {

// Moves hOffset to `to`, kept within 0 to kMostHOffset; repaints when it changed.
void shiftTo(ViewerState& s, long to, bool repaintAlways = false) {
  if (wrapping(s)) return;  // every line shows from its start
  if (to < 0) to = 0;
  if (to > kMostHOffset) to = kMostHOffset;
  bool changed = to != s.hOffset;
  s.hOffset = int16_t(to);
  if (changed || repaintAlways) repaint(s);
}

void toLineEnd(ViewerState& s) {
  if (knownLines(s) == 0 || wrapping(s)) return;
  int n = lineEndLength(s, s.topLine);
  if (showsTextCells(s)) {
    // The columns the line shows; no line-feed mark stands after them.
    LineView v = lineView(s, s.topLine);
    long columns = textLineColumns(v.data, size_t(v.length), v.lineFeed, s.textOptions);
    n = int(columns > kMostHOffset + long(textWidth(s)) ? kMostHOffset + long(textWidth(s)) : columns);
  }
  if (n - textWidth(s) > s.hOffset) shiftTo(s, n - textWidth(s));
}

void toggleHex(ViewerState& s) {
  // The rows of the top line left above the folded window stay for its
  // return: the hex view does not fold, and a move in it drops them.
  s.hexMode = !s.hexMode;
  if (s.hexMode) {
    s.pageLines = int16_t(s.textRows / 4);
    s.lastTextRow = int16_t(s.topRow + 4 * s.pageLines - 1);
    buildRuler(s, s.hOffset + 1, textWidth(s));
  } else {
    s.pageLines = s.textRows;
    s.lastTextRow = s.bottomRow;
    reachAvailable(s, s.topLine + s.pageLines);
  }
  setEndLine(s);
  repaint(s);
}

void help(ViewerState& s) {
  readScreen(s.workScreen);
  showUsageScreen(s);
  writeScreen(s.workScreen);
  paintTextRows(s, s.topRow, s.textRows);
}

// Marking stretches a field along one row: while lines fold it works on the
// unfolded line from its first column, and the folded window comes back after.
void mark(ViewerState& s) {
  if (!wrapping(s)) return markField(s, s.topLine, s.endLine);
  int16_t offset = s.hOffset;
  s.wrap.held = true;
  s.hOffset = 0;
  repaint(s);
  markField(s, s.topLine, s.endLine);
  s.wrap.held = false;
  s.hOffset = offset;
  repaint(s);
}

[[noreturn]] void quit(ViewerState& s) {
  writeScreen(s.savedScreen);
  VioSetCurPos(screenLastRow(), 0);
  quitViewer(s, indexQuitStatus(s));
}

// N pressed once (`key`, either case in the default keymap), and again as often as it was typed ahead right
// behind: the presses are one search, so that a flood of them (a held key, a paste) costs one scan instead of
// a frozen screen with an ESC queued behind it. The first other key is kept for the key loop.
int64_t pressesOf(ViewerState& s, int16_t key) {
  const bool fold = !s.lessKeys;
  if (fold && key >= 'a' && key <= 'z') key = int16_t(key - 'a' + 'A');
  int64_t presses = 1;
  while (viewerKeyWaiting(s)) {
    int16_t next = nextViewerKey(s);
    int16_t folded = fold && next >= 'a' && next <= 'z' ? int16_t(next - 'a' + 'A') : next;
    if (folded != key) {
      s.keyLoop.heldKey = next;
      break;
    }
    ++presses;
  }
  return presses;
}

// The view's keys: one row a key, with its letter (matched in either case)
// or character alias, the work it does given the repeat count, and what it
// does in a word. Another keymap is another table of the same rows.
struct KeyBinding {
  int16_t key;  // a key code (keys.h), or 0: the alias alone
  char alias;   // an upper-case letter or a character, or 0: none
  void (*action)(ViewerState& s, int64_t k);
  const char* help;
};

constexpr KeyBinding kViewKeys[] = {
    {keycode::kDown, '+', [](ViewerState& s, int64_t k) { downLines(s, k); }, "down a line"},
    {keycode::kUp, '-', [](ViewerState& s, int64_t k) { upLines(s, k); }, "up a line"},
    {keycode::kPgDn, 'D', [](ViewerState& s, int64_t k) { downPages(s, k); }, "down a page"},
    {keycode::kPgUp, 'U', [](ViewerState& s, int64_t k) { upPages(s, k); }, "up a page"},
    {keycode::kCtrlEnd, 'B', [](ViewerState& s, int64_t) { alignBottom(s); }, "the last page"},
    {keycode::kCtrlHome, 'T', [](ViewerState& s, int64_t) { toTop(s); }, "the first page"},
    {keycode::kRight, 'R', [](ViewerState& s, int64_t k) { shiftTo(s, long(s.hOffset) + k); },
     "right a column"},
    {keycode::kLeft, 'L',
     [](ViewerState& s, int64_t k) {
       if (s.hOffset != 0) shiftTo(s, long(s.hOffset) - k);
     },
     "left a column"},
    {keycode::kTab, 0, [](ViewerState& s, int64_t k) { shiftTo(s, long(s.hOffset) + 10L * k); },
     "right ten columns"},
    {keycode::kShiftTab, 0, [](ViewerState& s, int64_t k) { shiftTo(s, long(s.hOffset) - 10L * k, true); },
     "left ten columns"},
    {keycode::kEnd, 'E', [](ViewerState& s, int64_t) { toLineEnd(s); }, "the line's end"},
    {keycode::kHome, 'S',
     [](ViewerState& s, int64_t) {
       if (s.hOffset != 0) shiftTo(s, 0);
     },
     "the line's start"},
    {keycode::kF3, 'H', [](ViewerState& s, int64_t) { toggleHex(s); }, "hex view on or off"},
    {keycode::kF5, 'M', [](ViewerState& s, int64_t) { mark(s); }, "mark a field"},
    {keycode::kF1, 0, [](ViewerState& s, int64_t) { help(s); }, "help"},
    {keycode::kF7, '/', [](ViewerState& s, int64_t k) { searchWithPrompt(s, false, k); }, "search forward"},
    {0, '?', [](ViewerState& s, int64_t k) { searchWithPrompt(s, true, k); }, "search backward"},
    {0, 'N',
     [](ViewerState& s, int64_t k) { searchAgain(s, k, s.keyLoop.countTyped ? 1 : pressesOf(s, 'N')); },
     "search again"},
    {0, 'G', [](ViewerState& s, int64_t) { goToLine(s); }, "the line counted, else the end"},
    {0, '%', [](ViewerState& s, int64_t) { goToPercent(s); }, "the share counted of the file"},
    {0, ']', [](ViewerState& s, int64_t k) { stepFile(s, int(k > 1000 ? 1000 : k)); }, "the next file (-L)"},
    {0, '[', [](ViewerState& s, int64_t k) { stepFile(s, -int(k > 1000 ? 1000 : k)); },
     "the previous file (-L)"},
    {keycode::kEsc, 'Q', [](ViewerState& s, int64_t) { quit(s); }, "quit"},
    {keycode::kF10, 0, [](ViewerState& s, int64_t) { quit(s); }, "quit"},
    {0, 'F', [](ViewerState& s, int64_t) { followInput(s); }, "follow the input as it grows"},
};

// The less keymap: letters as typed, several keys a move; the function keys,
// arrows, Home, End, ^Home, ^End, Tab and Shift-Tab as in the default one.
constexpr char ctrl(char letter) { return char(letter - 'A' + 1); }

// Half the window's lines, rounded down, and never none.
int64_t halfWindow(const ViewerState& s) { return greater(1, s.pageLines / 2); }

// While lines fold, half the window's rows: the lines whose rows fit in them.
void halfDown(ViewerState& s, int64_t k) {
  if (wrapping(s)) return foldedHalfDown(s, k);
  downLines(s, k * halfWindow(s));
}

void halfUp(ViewerState& s, int64_t k) {
  if (wrapping(s)) return foldedHalfUp(s, k);
  upLines(s, k * halfWindow(s));
}

// g and <: the first line, or the line counted.
void lessFirst(ViewerState& s) {
  if (s.keyLoop.countTyped) return goToLine(s);
  toTop(s);
}

// Z waits for its second Z to quit; another key is the loop's next.
void lessZ(ViewerState& s) {
  int16_t next = nextViewerKey(s);
  if (next == 'Z') quit(s);
  s.keyLoop.heldKey = next;
}

// : waits for n (the next file) or p (the previous one); another key is
// the loop's next.
void lessColon(ViewerState& s, int64_t k) {
  int16_t next = nextViewerKey(s);
  int steps = int(k > 1000 ? 1000 : k);
  if (next == 'n')
    stepFile(s, steps);
  else if (next == 'p')
    stepFile(s, -steps);
  else
    s.keyLoop.heldKey = next;
}

void lessAgain(ViewerState& s, int64_t k, int16_t key, bool reverse) {
  searchAgain(s, k, s.keyLoop.countTyped ? 1 : pressesOf(s, key), reverse);
}

constexpr KeyBinding kLessKeys[] = {
    {keycode::kDown, 'j', [](ViewerState& s, int64_t k) { downLines(s, k); }, "down a line"},
    {keycode::kEnter, 'e', [](ViewerState& s, int64_t k) { downLines(s, k); }, "down a line"},
    {ctrl('N'), ctrl('E'), [](ViewerState& s, int64_t k) { downLines(s, k); }, "down a line"},
    {keycode::kUp, 'k', [](ViewerState& s, int64_t k) { upLines(s, k); }, "up a line"},
    {ctrl('P'), 'y', [](ViewerState& s, int64_t k) { upLines(s, k); }, "up a line"},
    {ctrl('Y'), 0, [](ViewerState& s, int64_t k) { upLines(s, k); }, "up a line"},
    {keycode::kPgDn, ' ', [](ViewerState& s, int64_t k) { downPages(s, k); }, "down a page"},
    {ctrl('F'), 'f', [](ViewerState& s, int64_t k) { downPages(s, k); }, "down a page"},
    {ctrl('V'), 0, [](ViewerState& s, int64_t k) { downPages(s, k); }, "down a page"},
    {keycode::kPgUp, 'b', [](ViewerState& s, int64_t k) { upPages(s, k); }, "up a page"},
    {ctrl('B'), 0, [](ViewerState& s, int64_t k) { upPages(s, k); }, "up a page"},
    {ctrl('D'), 'd', [](ViewerState& s, int64_t k) { halfDown(s, k); }, "down half a window"},
    {ctrl('U'), 'u', [](ViewerState& s, int64_t k) { halfUp(s, k); }, "up half a window"},
    {keycode::kCtrlEnd, 0, [](ViewerState& s, int64_t) { alignBottom(s); }, "the last page"},
    {keycode::kCtrlHome, 0, [](ViewerState& s, int64_t) { toTop(s); }, "the first page"},
    {0, 'g', [](ViewerState& s, int64_t) { lessFirst(s); }, "the first line, or the line counted"},
    {0, '<', [](ViewerState& s, int64_t) { lessFirst(s); }, "the first line, or the line counted"},
    {0, 'G', [](ViewerState& s, int64_t) { goToLine(s); }, "the last page, or the line counted"},
    {0, '>', [](ViewerState& s, int64_t) { goToLine(s); }, "the last page, or the line counted"},
    {0, 'p', [](ViewerState& s, int64_t) { goToPercent(s); }, "the share counted of the file"},
    {0, '%', [](ViewerState& s, int64_t) { goToPercent(s); }, "the share counted of the file"},
    {keycode::kRight, 0, [](ViewerState& s, int64_t k) { shiftTo(s, long(s.hOffset) + k); },
     "right a column"},
    {keycode::kLeft, 0,
     [](ViewerState& s, int64_t k) {
       if (s.hOffset != 0) shiftTo(s, long(s.hOffset) - k);
     },
     "left a column"},
    {keycode::kTab, 0, [](ViewerState& s, int64_t k) { shiftTo(s, long(s.hOffset) + 10L * k); },
     "right ten columns"},
    {keycode::kShiftTab, 0, [](ViewerState& s, int64_t k) { shiftTo(s, long(s.hOffset) - 10L * k, true); },
     "left ten columns"},
    {keycode::kEnd, 0, [](ViewerState& s, int64_t) { toLineEnd(s); }, "the line's end"},
    {keycode::kHome, 0,
     [](ViewerState& s, int64_t) {
       if (s.hOffset != 0) shiftTo(s, 0);
     },
     "the line's start"},
    {keycode::kF3, 0, [](ViewerState& s, int64_t) { toggleHex(s); }, "hex view on or off"},
    {keycode::kF5, 0, [](ViewerState& s, int64_t) { mark(s); }, "mark a field"},
    {keycode::kF1, 'h', [](ViewerState& s, int64_t) { help(s); }, "help"},
    {0, 'H', [](ViewerState& s, int64_t) { help(s); }, "help"},
    {keycode::kF7, '/', [](ViewerState& s, int64_t k) { searchWithPrompt(s, false, k); }, "search forward"},
    {0, '?', [](ViewerState& s, int64_t k) { searchWithPrompt(s, true, k); }, "search backward"},
    {0, 'n', [](ViewerState& s, int64_t k) { lessAgain(s, k, 'n', false); }, "search again"},
    {0, 'N', [](ViewerState& s, int64_t k) { lessAgain(s, k, 'N', true); }, "search again the other way"},
    {0, 'r', [](ViewerState& s, int64_t) { repaint(s); }, "repaint"},
    {ctrl('L'), ctrl('R'), [](ViewerState& s, int64_t) { repaint(s); }, "repaint"},
    {keycode::kEsc, 'q', [](ViewerState& s, int64_t) { quit(s); }, "quit"},
    {keycode::kF10, 'Q', [](ViewerState& s, int64_t) { quit(s); }, "quit"},
    {0, 'Z', [](ViewerState& s, int64_t) { lessZ(s); }, "quit, as ZZ"},
    {0, 'F', [](ViewerState& s, int64_t) { followInput(s); }, "follow the input as it grows"},
    {0, ':', [](ViewerState& s, int64_t k) { lessColon(s, k); }, "the next (:n) or previous (:p) file (-L)"},
    {0, ']', [](ViewerState& s, int64_t k) { stepFile(s, int(k > 1000 ? 1000 : k)); }, "the next file (-L)"},
    {0, '[', [](ViewerState& s, int64_t k) { stepFile(s, -int(k > 1000 ? 1000 : k)); },
     "the previous file (-L)"},
};

// The row for `key` in `keymap`; keys without one do nothing. fold: a
// letter matches its alias in either case.
template <size_t N>
const KeyBinding* bindingOf(const KeyBinding (&keymap)[N], int16_t key, bool fold) {
  if (fold && key >= 'a' && key <= 'z') key = int16_t(key - 'a' + 'A');
  for (const KeyBinding& b : keymap)
    if ((b.key != 0 && b.key == key) || (b.alias != 0 && b.alias == key)) return &b;
  return nullptr;
}

void dispatch(ViewerState& s, int16_t key, int64_t k) {
  const KeyBinding* b = s.lessKeys ? bindingOf(kLessKeys, key, false) : bindingOf(kViewKeys, key, true);
  const int64_t top = s.topLine;
  const int file = s.currentFile;
  if (b) b->action(s, k);
  // The hex view's moves are by whole lines: the folded rows kept for the
  // line it left are not brought back by a return to it.
  if (s.hexMode && s.topLine != top && s.currentFile == file) setHiddenRows(s, -1, 0);
}

}  // namespace

void runKeyLoop(ViewerState& s) {
  for (;;) {
    s.repeatCount = 0;
    s.keyLoop.wideCount = 0;
    s.keyLoop.countTyped = false;
    int16_t key;
    for (;;) {
      takePendingResize(s);
      noticeSpoolFailure(s);
      if (!viewerKeyWaiting(s) && !s.keyLoop.statusHeld)
        refreshStatusLine(s, StatusForm::loop, s.topLine + 1, viewColumnFigure(s));
      if (s.keyLoop.heldKey < 0) workWhileIdle(s);
      noticeSpoolFailure(s);
      s.keyWait = KeyWait::view;
      key = nextViewerKey(s);
      s.keyWait = KeyWait::other;
      s.keyLoop.statusHeld = false;
      if (key < '0' || key > '9') break;
      s.repeatCount = int16_t(uint16_t(s.repeatCount * 10 + (key - '0')));
      // G and % take the count whole; it stops growing where no file has as many lines.
      if (s.keyLoop.wideCount < (int64_t(1) << 40))
        s.keyLoop.wideCount = s.keyLoop.wideCount * 10 + (key - '0');
      s.keyLoop.countTyped = true;
    }
    int64_t k = s.repeatCount <= 0 ? 1 : s.repeatCount;
    // -L mode's counts are wide; the default mode's keep their 16-bit wrap.
    if (s.indexMode) {
      k = s.keyLoop.wideCount <= 0 ? 1 : s.keyLoop.wideCount;
      noticeShrink(s);
    }
    dispatch(s, key, k);
  }
}
