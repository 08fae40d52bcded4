// The selection window on the screen: its geometry from the four window
// values, the frame with title and "F1=HELP", the header rows, the grid of
// names filled column by column with its page markers, and the cursor.
#include <cstring>

#include "console/codepage.h"
#include "console/helpers.h"
#include "console/text_decode.h"
#include "console/text_screen.h"
#include "console/vio.h"
#include "selector/filter_list.h"
#include "selector/selector_state.h"

namespace {

constexpr uint8_t kHorizontal = 196;

void fillBlanks(int row, int col, int count, uint8_t attr) {
  if (count <= 0) return;
  uint8_t cell[2] = {' ', attr};
  VioWrtNCell(cell, count, row, col);
}

// Writes host text as text cells, at most `most` columns; the columns written.
// The columns `marked` tells of (when not null) take markAttr.
int writeHostText(const char* text, int most, int row, int col, uint8_t attr, const bool* marked = nullptr,
                  uint8_t markAttr = 0) {
  TextCell cells[kMostScreenCols];
  // The layout below writes into a fixed array, so a caller's larger limit is cut to its length
  // first.
  if (most > kMostScreenCols) most = kMostScreenCols;
  int n = layoutTextLine(reinterpret_cast<const uint8_t*>(text), std::strlen(text), false, hostTextOptions(),
                         0, cells, most);
  // marked is indexed by column from the start of this text, so it must hold at least n flags.
  for (int j = 0; j < n; ++j) {
    cells[j].attr = marked && marked[j] ? markAttr : attr;
    cells[j].style &= uint8_t(~kStyleStandIn);
  }
  VioWrtTextCells(cells, n, row, col);
  return n;
}

long hostColumns(const char* text) {
  return textLineColumns(reinterpret_cast<const uint8_t*>(text), std::strlen(text), false, hostTextOptions());
}

}  // namespace

// An entry's cell: its code page text, or under --text its host text.
void writeEntryName(const SelectorState& s, const ListEntry& e, int row, int col, uint8_t attr,
                    const bool* marked, uint8_t markAttr) {
  if (s.textNames) {
    writeHostText(e.shownHost, kShownText - 1, row, col, attr, marked, markAttr);
    return;
  }
  VioWrtCharStrAtt(e.shown, int(std::strlen(e.shown)), row, col, attr);
}

namespace {

void writeEntry(const SelectorState& s, int index, uint8_t attr) {
  // index counts through the whole list, while entryPosition wants the place on the page, hence
  // the subtraction of firstShown.
  int row, col;
  entryPosition(s, index - s.firstShown, row, col);
  VioSetCurPos(row, col);
  writeEntryCell(s, index, row, col, attr);
}

// The cleared window, its frame, the title (cut to fit already) and "F1=HELP".
void drawFrame(const SelectorState& s) {
  const SelectorWindow& w = s.win;
  for (int row = w.top; row <= w.bottom; ++row) fillBlanks(row, w.left, w.right - w.left + 1, s.normal);
  drawBoxFrame(w.top, w.left, w.bottom, w.right, s.reverse, kSingleFrame);
  int len = int(std::strlen(s.title));
  // Centres the title between the side frames: with width 20 and a title of 5 it starts (20 - 5 -
  // 1) / 2 = 7 columns past left + 1.
  if (len > 0) VioWrtCharStrAtt(s.title, len, w.top, w.left + 1 + (w.width - len - 1) / 2, s.reverse);
  VioWrtCharStrAtt("F1=HELP", 7, w.bottom, w.left, s.reverse);
}

}  // namespace

void setupWindow(SelectorState& s) {
  // Fitted again here because the geometry below relies on it: width comes out as exactly
  // kNameColumns * cols, so columns equals cols.
  fitWindowValues(s.urc, s.ulc, s.rows, s.cols);
  SelectorWindow& w = s.win;
  w.top = s.urc;
  w.left = s.ulc;
  w.bottom = int16_t(s.urc + s.rows);
  w.right = int16_t(s.ulc + kNameColumns * s.cols + 1);
  w.width = int16_t(w.right - w.left - 1);
  w.firstRow = int16_t(w.top + 1);
  w.firstCol = int16_t(w.left + 1);
  w.columns = int16_t(w.width / kNameColumns);
  // Of the rows + 1 screen lines, two are frame and three are header. With rows at 12 that leaves
  // 8 grid rows, top + 4 to top + 11.
  w.gridRows = int16_t(w.bottom - w.top - 4);
}

int pageSize(const SelectorState& s) { return s.win.gridRows * s.win.columns; }

void frameWindow(SelectorState& s) {
  const SelectorWindow& w = s.win;
  s.clearAttr = s.normal;
  // The cut is made in s.title itself, so a later, wider window does not get the lost end back
  // from it; askedTitle holds the text as it was asked for.
  if (int(std::strlen(s.title)) > w.width) s.title[w.width - 1] = 0;
  drawFrame(s);
  int length = 6;
  // Keeps the six characters of the top edge just left of the corner, title text included if it
  // reaches there. This has to follow drawFrame and precede drawPage, which puts " PgUp " over
  // them and writes them back on the first page.
  VioReadCharStr(s.markerSave, &length, w.top, w.right - 6);
  VioSetCurPos(w.firstRow, w.firstCol);
}

void drawListHeader(SelectorState& s) {
  const SelectorWindow& w = s.win;
  fillBlanks(w.firstRow, w.firstCol, w.width, s.normal);
  fillBlanks(w.firstRow + 1, w.firstCol, w.width, s.normal);
  if (s.filterMode && s.filterLength > 0) {
    // The filter on the row of "Directory of:", its end in sight.
    VioWrtCharStrAtt("Filter: ", 8, w.firstRow, w.firstCol, s.normal);
    int room = w.width - 8;
    if (textFilter(s)) {
      // By columns: the characters that fit, from a character's start.
      int from = 0;
      // Drops characters from the front until the rest fits. After each step the inner loop passes
      // over UTF-8 continuation bytes (0x80 to 0xBF), so a two-byte letter is dropped whole and
      // never split.
      while (from < s.filterLength && hostColumns(s.filter + from) > room) {
        ++from;
        while ((uint8_t(s.filter[from]) & 0xC0) == 0x80) ++from;
      }
      if (room > 0) writeHostText(s.filter + from, room, w.firstRow, w.firstCol + 8, s.highlight);
    } else {
      // One byte is one column here, so the start is plain arithmetic: with 26 characters and room
      // for 20, from is 6 and the last 20 show.
      int from = s.filterLength > room ? s.filterLength - room : 0;
      if (room > 0)
        VioWrtCharStrAtt(s.filter + from, s.filterLength - from, w.firstRow, w.firstCol + 8, s.highlight);
    }
  } else {
    VioWrtCharStrAtt("Directory of:  ", 15, w.firstRow, w.firstCol, s.normal);
  }
  if (s.textNames) {
    writeHostText(s.pathLine, w.width, w.firstRow + 1, w.firstCol, s.highlight);
  } else {
    char shown[kPathStore];
    // A path wider than the window loses its end, unlike the filter above, which loses its
    // beginning.
    int len = toCodePage(s.pathLine, shown, sizeof shown);
    if (len > w.width) len = w.width;
    VioWrtCharStrAtt(shown, len, w.firstRow + 1, w.firstCol, s.highlight);
  }
  VioWrtNChar(kHorizontal, w.width, w.firstRow + 2, w.firstCol);
}

void entryPosition(const SelectorState& s, int offset, int& row, int& col) {
  // Names run down a column before the next one begins. With 8 grid rows, offset 19 lands in row
  // 19 % 8 = 3 of column 19 / 8 = 2, both counted from 0.
  row = s.win.firstRow + 3 + offset % s.win.gridRows;
  col = s.win.firstCol + kNameColumns * (offset / s.win.gridRows);
}

void drawPage(SelectorState& s, int first) {
  const SelectorWindow& w = s.win;
  const int n = entryCount(s);
  if (first > 0)
    VioWrtCharStrAtt(" PgUp ", 6, w.top, w.right - 6, s.reverse);
  else
    VioWrtCharStrAtt(s.markerSave, 6, w.top, w.right - 6, s.reverse);
  // Blanks the grid inside the side frames, so names from a fuller page don't remain below or
  // beside a shorter one.
  for (int row = w.firstRow + 3; row <= w.bottom - 1; ++row)
    fillBlanks(row, w.firstCol, w.right - w.firstCol, s.normal);
  const int size = pageSize(s);
  int i = first;
  for (; i < n && i - first < size; ++i) {
    int row, col;
    entryPosition(s, i - first, row, col);
    writeEntryCell(s, i, row, col, s.normal);
  }
  if (n == 0 && s.filterMode) {
    int row, col;
    entryPosition(s, 0, row, col);
    VioWrtCharStrAtt("Nothing matches", 15, row, col, s.normal);
  }
  // The loop stopped either at the end of the list or at a full page; i below n means entries
  // remain for a next page.
  if (i < n) {
    VioWrtCharStrAtt(" PgDn ", 6, w.bottom, w.right - 6, s.reverse);
  } else {
    uint8_t line[6];
    std::memset(line, kHorizontal, sizeof line);
    VioWrtCharStrAtt(line, 6, w.bottom, w.right - 6, s.reverse);
  }
  // The page's first entry is drawn a second time, in reverse, as the cursor bar's starting place.
  if (n > 0) {
    int row, col;
    entryPosition(s, 0, row, col);
    writeEntryCell(s, first, row, col, s.reverse);
  }
}

void cursorRepaint(SelectorState& s) {
  // With no entries, previous and cursorIndex name nothing that could be drawn.
  if (entryCount(s) == 0) return;  // a filter that matches nothing
  // The old entry is restored before the new one is highlighted: when both are the same index, as
  // after pageRedraw, the reverse attribute must be written last. The screen cursor also ends on
  // the current entry this way.
  writeEntry(s, s.previous, s.normal);
  writeEntry(s, s.cursorIndex, s.reverse);
}

void pageRedraw(SelectorState& s) {
  drawPage(s, s.firstShown);
  // Both indexes move to the page's first entry before the repaint; a stale previous would be
  // drawn at a position reckoned from the new firstShown, outside its place in the grid.
  s.cursorIndex = s.firstShown;
  s.previous = s.firstShown;
  cursorRepaint(s);
}
