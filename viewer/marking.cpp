// Field marking: F5 stretches a highlight over a field of the current line,
// and Enter writes the field's first column and length (or its comma-separated
// field number) to the field file for the sort program.
#include "viewer/marking.h"

#include <utf8proc.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "console/replace_file.h"
#include "viewer/bounds.h"
#include "viewer/display.h"
#include "viewer/help.h"
#include "viewer/line_access.h"
#include "viewer/resize.h"
#include "viewer/screen_keys.h"
#include "viewer/search_keys.h"
#include "viewer/viewer_state.h"

const char* const kFieldFileName = "kavo$$$$.$$$";

namespace {

struct Marking;
// The marking in progress, for a resize to draw it again.
Marking* g_active = nullptr;

struct Marking {
  int fieldStart = 0;
  int fieldLength = 1;
  int halfWidth = 0;
  uint8_t markAttr = 0;
  int row = 0;  // the screen row of the current line's characters
  int64_t currentLine = 0;
  int64_t endLine = 0;
  bool created = false;  // the empty field file was made when marking began
  ~Marking() {
    if (g_active == this) g_active = nullptr;
  }
};

// The field file is always replaced whole, through a fresh file renamed over
// the name: whatever the name held (a link, a FIFO) is never opened.
// 0, or the errno of the step that failed.
int replaceFieldFile(const char* bytes, size_t length) {
  static ReplaceTarget target;
  if (!target.valid && !prepareReplace(target, kFieldFileName)) return ENAMETOOLONG;
  return replaceFile(target, bytes, length);
}

int clampMost(long v) { return v > kMostHOffset ? kMostHOffset : int(v); }

int lastColumn(const Marking& m) { return m.fieldStart + m.fieldLength - 1; }

// The characters of bytes [from, to) of a line as sort -k counts them: in
// a UTF-8 locale a character's bytes are one, a byte that begins none is
// one; otherwise each byte is one.
int sourceCharacters(const uint8_t* bytes, size_t from, size_t to, bool utf8) {
  if (!utf8) return int(to - from);
  int n = 0;
  for (size_t i = from; i < to; ++n) {
    utf8proc_int32_t c;
    utf8proc_ssize_t len = utf8proc_iterate(bytes + i, utf8proc_ssize_t(to - i), &c);
    i += len > 0 ? size_t(len) : 1;
  }
  return n;
}

// The text view's cells of a line, as marking moves over them: what one
// byte or character of the line shows (a tab's blanks, a stand-in's cells,
// a wide character's two columns, a letter struck over) is one. Calls
// f(first column, column past it, characters, characters before) for each
// until f is false: the characters are those of the cell's bytes as sort -k
// counts them in a UTF-8 locale (a combining mark is one more, an overstruck
// a BS a three), and those before are the bytes shown as nothing since the
// cell before (colour sequences). *rest gets the characters after the last
// cell.
template <class F>
void forEachCharacter(const ViewerState& s, int64_t line, F f, int* rest = nullptr) {
  LineView v = lineView(s, line);
  if (rest) *rest = 0;
  if (!v.data) return;
  TextLineReader r;
  textLineStart(r, v.data, size_t(v.length), v.lineFeed, s.textOptions);
  const bool utf8 = s.textOptions.utf8;
  TextCell g;
  size_t source = 0, groupSource = 0, groupEnd = 0;
  long start = 0, end = 0;
  int lead = 0;
  bool open = false;
  for (;;) {
    long col = r.column;
    bool more = textLineNext(r, g, &source);
    if (open && (!more || source != groupSource)) {
      if (!f(start, end, sourceCharacters(v.data, groupSource, groupEnd, utf8), lead)) return;
      open = false;
    }
    if (!more) break;
    if (!open) {
      open = true;
      lead = sourceCharacters(v.data, groupEnd, source, utf8);
      groupSource = source;
      groupEnd = source;
      start = col;
    }
    if (r.pos > groupEnd) groupEnd = r.pos;
    end = col + g.width;
  }
  if (rest) *rest = sourceCharacters(v.data, groupEnd, size_t(v.length), utf8);
}

// The field's end (the column past it) moved over k characters, on
// (k > 0) or back (to the field's start at most); past the line's end each
// column is a character.
long movedFieldEnd(const ViewerState& s, const Marking& m, long k) {
  const long end = long(m.fieldStart) + m.fieldLength;
  long lineEnd = 0;
  forEachCharacter(s, m.currentLine, [&](long, long to, int, int) {
    lineEnd = to;
    return true;
  });
  if (k > 0) {
    long want = -1, left = k;
    forEachCharacter(s, m.currentLine, [&](long, long to, int, int) {
      if (to > end && --left == 0) want = to;
      return left > 0;
    });
    return want >= 0 ? want : (lineEnd > end ? lineEnd : end) + left;
  }
  k = -k;
  // Past the line's end the ends are the columns after it.
  long firstVirtual = (lineEnd > m.fieldStart ? lineEnd : long(m.fieldStart)) + 1;
  long virtualEnds = end - firstVirtual > 0 ? end - firstVirtual : 0;
  if (k <= virtualEnds) return end - k;
  k -= virtualEnds;
  // Then the ends of the line's characters after the field's start.
  long realEnds = 0;
  forEachCharacter(s, m.currentLine, [&](long, long to, int, int) {
    if (to > m.fieldStart && to < end) ++realEnds;
    return to < end;
  });
  long index = realEnds - k, want = m.fieldStart;
  if (index < 0) return want;
  forEachCharacter(s, m.currentLine, [&](long, long to, int, int) {
    if (to > m.fieldStart && to < end && index-- == 0) {
      want = to;
      return false;
    }
    return to < end;
  });
  return want;
}

// The first character's columns at the field's start: the length of a
// field of one character.
int firstCharacterLength(const ViewerState& s, const Marking& m) {
  long length = 1;
  forEachCharacter(s, m.currentLine, [&](long from, long to, int, int) {
    if (to <= m.fieldStart) return true;
    length = to - (from > m.fieldStart ? from : m.fieldStart);
    return false;
  });
  return int(length);
}

// The field as characters: those before it and those in it.
void fieldCharacters(const ViewerState& s, const Marking& m, int* before, int* inside) {
  long end = long(m.fieldStart) + m.fieldLength;
  long lineEnd = 0;
  bool begun = false;
  int rest = 0;
  *before = *inside = 0;
  forEachCharacter(
      s, m.currentLine,
      [&](long from, long to, int chars, int lead) {
        lineEnd = to;
        if (to <= m.fieldStart) {
          *before += lead + chars;
        } else if (from < end) {
          // What shows as nothing before the field's first cell is not in it.
          *(begun ? inside : before) += lead;
          *inside += chars;
          begun = true;
        }
        return true;
      },
      &rest);
  // Past the line's end, each column.
  if (m.fieldStart >= lineEnd) *before += rest;
  if (m.fieldStart > lineEnd) *before += int(m.fieldStart - lineEnd);
  long from = m.fieldStart > lineEnd ? m.fieldStart : lineEnd;
  if (end > from) *inside += int(end - from);
}

// Puts the marks on the marking row: the field's visible cells in markAttr,
// every other cell of the text area in brightAttr; the cursor goes on the
// field's last character when it is in the window.
void drawMarks(ViewerState& s, const Marking& m) {
  uint8_t cells[kMostScreenCols * 2];
  const int left = textLeft(s), width = textWidth(s);
  int length = width * 2;
  VioReadCellStr(cells, &length, m.row, left);
  int last = lastColumn(m);
  for (int j = 0; j < width; ++j) {
    int k = s.hOffset + j;
    cells[2 * j + 1] = (k >= m.fieldStart && k <= last) ? m.markAttr : uint8_t(s.brightAttr);
  }
  // The matches of a search keep their marks beside the field.
  markMatches(s, cells, lineView(s, m.currentLine), m.fieldStart - s.hOffset, last - s.hOffset);
  VioWrtCellStr(cells, length, m.row, left);
  paintTextRow(s, m.row, m.currentLine);
  int window = last - s.hOffset;
  if (window >= 0 && window < width) VioSetCurPos(m.row, left + window);
}

void shiftView(ViewerState& s, Marking& m, long to) {
  if (to < 0) to = 0;
  s.hOffset = int16_t(clampMost(to));
  repaintWindow(s, m.currentLine, m.endLine);
}

void lengthen(ViewerState& s, Marking& m, long k) {
  if (showsTextCells(s)) k = movedFieldEnd(s, m, k) - (long(m.fieldStart) + m.fieldLength);
  m.fieldLength = clampMost(m.fieldLength + k);
  if (lastColumn(m) - s.hOffset >= textWidth(s))
    shiftView(s, m, long(m.fieldStart) + m.fieldLength - m.halfWidth);
  drawMarks(s, m);
}

void backToStart(ViewerState& s, Marking& m) {
  m.fieldLength = showsTextCells(s) ? firstCharacterLength(s, m) : 1;
  shiftView(s, m, m.fieldStart);
  drawMarks(s, m);
}

void shorten(ViewerState& s, Marking& m, long k) {
  if (showsTextCells(s)) {
    long end = movedFieldEnd(s, m, -k);
    if (end <= m.fieldStart) return backToStart(s, m);
    k = long(m.fieldStart) + m.fieldLength - end;
  }
  if (k >= m.fieldLength) return backToStart(s, m);
  m.fieldLength -= int(k);
  if (lastColumn(m) < s.hOffset) shiftView(s, m, long(m.fieldStart) + m.fieldLength - m.halfWidth);
  drawMarks(s, m);
}

void toLineEnd(ViewerState& s, Marking& m) {
  if (m.currentLine >= knownLines(s)) return;
  int n = lineEndLength(s, m.currentLine);
  if (showsTextCells(s)) {
    LineView v = lineView(s, m.currentLine);
    n = clampMost(textLineColumns(v.data, size_t(v.length), v.lineFeed, s.textOptions));
  }
  if (n <= m.fieldStart) return;  // the line ends before the field: leave the field alone
  m.fieldLength = clampMost(n - m.fieldStart);
  if (n > s.hOffset + textWidth(s)) shiftView(s, m, long(n) - (textWidth(s) - m.halfWidth));
  drawMarks(s, m);
}

// The comma-separated field the field begins in: 1 + the commas of the line
// up to and including its first column.
int fieldNumber(const ViewerState& s, const Marking& m) {
  LineView v = lineView(s, m.currentLine);
  int bytes = v.length + (v.lineFeed ? 1 : 0);
  int upTo = m.fieldStart + 1 < bytes ? m.fieldStart + 1 : bytes;
  if (showsTextCells(s)) {
    // Up to the byte the field's first column shows.
    TextLineReader r;
    textLineStart(r, v.data, size_t(v.length), v.lineFeed, s.textOptions);
    TextCell g;
    size_t source = 0;
    upTo = bytes;
    while (r.column <= m.fieldStart && textLineNext(r, g, &source))
      if (r.column > m.fieldStart) upTo = int(source) + 1;
  }
  int commas = 0;
  for (int i = 0; i < upTo; ++i)
    if (v.data[i] == ',') ++commas;
  return 1 + commas;
}

// Writes the field file; false when it could not be created or written
// (s.fieldFileError then says why).
bool save(ViewerState& s, const Marking& m) {
  if (!m.created) return false;
  int first, second;
  if (s.commaDelimited) {
    first = second = fieldNumber(s, m);
  } else if (showsTextCells(s)) {
    // Characters, not columns, as sort -k counts them.
    int before = 0, inside = 0;
    fieldCharacters(s, m, &before, &inside);
    first = before + 1;
    second = inside;
  } else {
    first = m.fieldStart + 1;
    second = m.fieldLength;
  }
  // The file is a text file of the console's kind: each line ends CR LF.
  char text[32];
  int n = std::snprintf(text, sizeof text, "%d\r\n%d\r\n", first, second);
  s.fieldFileError = replaceFieldFile(text, size_t(n));
  return s.fieldFileError == 0;
}

void cannotSave(ViewerState& s) {
  char text[kMostScreenCols + 1];
  std::snprintf(text, sizeof text, "%-*s", kMostScreenCols, "Unable to write field file kavo$$$$.$$$");
  VioWrtCharStrAtt(text, s.textCols, s.bottomRow + 1, s.leftCol, uint8_t(s.reverseAttr));
  waitForKey();
}

void writeLegend(const ViewerState& s) {
  char legend[kMostScreenCols + 1];
  std::snprintf(legend, sizeof legend, "%-*s", kMostScreenCols, "MARK F1-Help,ENTER-Save,ESC-Quit");
  VioWrtCharStrAtt(legend, s.textCols, s.bottomRow + 1, s.leftCol, uint8_t(s.reverseAttr));
}

// What hangs on the window's width and place.
void placeMarking(const ViewerState& s, Marking& m) {
  m.halfWidth = textWidth(s) / 2;
  m.row = s.hexMode ? s.topRow + 1 : s.topRow;
}

// Marking's keys: one row a key, with its letter (matched in either case),
// the work it does given the repeat count, and what it does in a word. The
// work answers whether marking goes on.
struct MarkBinding {
  int16_t key;  // a key code (keys.h)
  char alias;   // an upper-case letter, or 0: none
  bool (*action)(ViewerState& s, Marking& m, long k);
  const char* help;
};

constexpr MarkBinding kMarkKeys[] = {
    {keycode::kRight, 'R', [](ViewerState& s, Marking& m, long k) { return lengthen(s, m, k), true; },
     "mark one more"},
    {keycode::kTab, 0, [](ViewerState& s, Marking& m, long k) { return lengthen(s, m, 10 * k), true; },
     "mark ten more"},
    {keycode::kLeft, 'L', [](ViewerState& s, Marking& m, long k) { return shorten(s, m, k), true; },
     "unmark one"},
    {keycode::kShiftTab, 0, [](ViewerState& s, Marking& m, long k) { return shorten(s, m, 10 * k), true; },
     "unmark ten"},
    {keycode::kHome, 'S', [](ViewerState& s, Marking& m, long) { return backToStart(s, m), true; },
     "the field's first character alone"},
    {keycode::kEnd, 'E', [](ViewerState& s, Marking& m, long) { return toLineEnd(s, m), true; },
     "mark to the line's end"},
    {keycode::kF1, 0,
     [](ViewerState& s, Marking&, long) {
       readScreen(s.workScreen);
       showMarkHelp(s);
       writeScreen(s.workScreen);
       paintTextRows(s, s.topRow, s.textRows);
       return true;
     },
     "help"},
    {keycode::kEnter, 0,
     [](ViewerState& s, Marking& m, long) {
       if (!save(s, m)) cannotSave(s);
       return false;
     },
     "save the field and end"},
    {keycode::kEsc, 'Q', [](ViewerState&, Marking&, long) { return false; }, "end without saving"},
    {keycode::kF10, 0, [](ViewerState&, Marking&, long) { return false; }, "end without saving"},
};

// The row for `key`; keys without one do nothing.
const MarkBinding* markBindingOf(int16_t key) {
  if (key >= 'a' && key <= 'z') key = int16_t(key - 'a' + 'A');
  for (const MarkBinding& b : kMarkKeys)
    if (b.key == key || (b.alias != 0 && b.alias == key)) return &b;
  return nullptr;
}

}  // namespace

// The screen under the marks is made again at the new size, as the view
// showed it when marking began (the field's start as the offset), and kept
// for the end; then the marks go on it at the offset marking has now.
void redrawMarking(ViewerState& s) {
  if (!g_active) return;
  Marking& m = *g_active;
  int offset = s.hOffset;
  refitWindow(s);
  s.topLine = m.currentLine;
  int64_t known = knownLines(s);
  s.endLine = known < s.topLine + s.pageLines ? known : s.topLine + s.pageLines;
  m.endLine = s.endLine;
  s.hOffset = int16_t(m.fieldStart);
  repaintWindow(s, m.currentLine, m.endLine);
  refreshStatusLine(s, StatusForm::loop, m.currentLine + 1, m.fieldStart + 1);
  readScreen(s.markScreen);
  placeMarking(s, m);
  writeLegend(s);
  s.hOffset = int16_t(offset);
  if (offset != m.fieldStart) repaintWindow(s, m.currentLine, m.endLine);
  drawMarks(s, m);
  refreshStatusLine(s, StatusForm::loop, m.currentLine + 1, m.fieldStart + m.fieldLength);
}

void markField(ViewerState& s, int64_t currentLine, int64_t endLine) {
  Marking m;
  m.currentLine = currentLine;
  m.endLine = endLine;
  readScreen(s.markScreen);
  placeMarking(s, m);
  m.markAttr = uint8_t((s.brightAttr & 0x0F) | (s.reverseAttr & 0xF0));

  writeLegend(s);

  m.fieldStart = s.hOffset;
  m.fieldLength = showsTextCells(s) ? firstCharacterLength(s, m) : 1;
  drawMarks(s, m);
  // Created now, before the user decides: leaving without saving leaves it empty.
  s.fieldFileError = replaceFieldFile("", 0);
  m.created = s.fieldFileError == 0;
  g_active = &m;

  for (bool marking = true; marking;) {
    int count = 0;
    int16_t key;
    for (;;) {
      s.keyWait = KeyWait::marking;
      takePendingResize(s);
      if (!keyIsWaiting())
        refreshStatusLine(s, StatusForm::loop, currentLine + 1, m.fieldStart + m.fieldLength);
      key = readViewerKey();
      s.keyWait = KeyWait::other;
      if (key < '0' || key > '9') break;
      count = clampMost(long(count) * 10 + (key - '0'));
    }
    long k = count == 0 ? 1 : count;
    if (const MarkBinding* b = markBindingOf(key)) marking = b->action(s, m, k);
  }
  g_active = nullptr;
  writeScreen(s.markScreen);
  s.hOffset = int16_t(m.fieldStart);
  paintTextRows(s, s.topRow, s.textRows);
}
