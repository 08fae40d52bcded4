// What the viewer shows: the window's frame, the text rows inside it, the hex
// view's ruler and digit rows, the status line and the key-help line. Rows
// are composed in workScreen and reach the screen in whole-screen or
// whole-row writes.
#include "viewer/display.h"

#include <cstdio>
#include <cstring>

#include "console/codepage.h"
#include "console/console.h"
#include "console/text_screen.h"
#include "viewer/line_access.h"
#include "viewer/screen_keys.h"
#include "viewer/search_keys.h"
#include "viewer/text_rows.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

constexpr char kKeyHelp[] =
    "\x18\x1A\x19\x1B PgUp PgDn Home End, ^Home-Top, ^End-Bot, F1-Help, F3-Hex, F5-Mark, ESC-Quit";
static_assert(sizeof kKeyHelp - 1 == 80);
// The same for --keys=less, naming the keymap at its end, which a narrow window keeps.
constexpr char kLessKeyHelp[] =
    "\x18\x19 j k Space b d u, g-Top, G-Bot, /?nN, F-Follow, h-Help, F3-Hex, q-Quit  (less)";
static_assert(sizeof kLessKeyHelp == sizeof kKeyHelp);

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr int kGutterDigits = 7;

uint8_t* cellAt(ViewerState& s, int row, int col) {
  return s.workScreen.bytes + (row * s.workScreen.cols + col) * 2;
}

// What one row is drawn from: n characters, and whether a line feed follows them.
struct RowSource {
  const uint8_t* data = nullptr;
  int n = 0;
  bool lineFeed = false;
};

// Fills the text area's cells of one row from `src`, leaving out its first `skip`
// characters; the line feed that ends a text line shows as its own glyph.
void drawFileLine(const ViewerState& s, uint8_t* cells, const RowSource& src, int skip, uint8_t attr,
                  bool lineFeedMark) {
  const int cols = textWidth(s);
  int j = 0;
  if (src.n >= skip) {
    for (; j < cols && skip + j < src.n; ++j) cells[2 * j] = src.data[skip + j];
    if (lineFeedMark && src.lineFeed && j < cols) cells[2 * j++] = '\n';
  }
  for (; j < cols; ++j) cells[2 * j] = ' ';
  for (j = 0; j < cols; ++j) cells[2 * j + 1] = attr;
}

// The high or low digits of the bytes a row shows, from byte `skip` on, in
// hexBuffer. In text mode the line's line feed counts as a byte.
RowSource buildHexDigits(ViewerState& s, const LineView& line, bool high, int skip) {
  RowSource src;
  int bytes = line.length + (line.lineFeed ? 1 : 0);
  src.data = s.hexBuffer;
  if (bytes < skip) {
    src.n = -1;  // shorter than the skip: a blank row
    return src;
  }
  int n = bytes - skip;
  if (n > textWidth(s)) n = textWidth(s);
  for (int j = 0; j < n; ++j) {
    uint8_t b = line.data[skip + j];
    s.hexBuffer[j] = uint8_t(kHexDigits[high ? b >> 4 : b & 15]);
  }
  src.n = n;
  return src;
}

RowSource textSource(const LineView& line) { return RowSource{line.data, line.length, line.lineFeed}; }

// A row without a line: its gutter blank too.
void blankRow(ViewerState& s, int row, uint8_t attr) {
  drawGutter(s, row, -1);
  drawFileLine(s, cellAt(s, row, textLeft(s)), RowSource{}, 0, attr, false);
}

// One text row as --text lays it out, and where each of its cells comes from.
TextCell g_textCells[kMostScreenCols];
size_t g_textSources[kMostScreenCols];

// The row's first `shown` cells from display column `skip`, blanks after
// them to the text's width; shown < 0: all of them.
// The reader where the folded row being drawn begins: its stretch is laid
// out from there (for its cells and its matches), not from the line's start.
const TextLineReader* g_rowStart = nullptr;

int layOutTextRow(const ViewerState& s, const LineView& v, long skip, int shown) {
  int cols = textWidth(s) < kMostScreenCols ? textWidth(s) : kMostScreenCols;
  if (shown < 0 || shown > cols) shown = cols;
  if (g_rowStart && g_rowStart->column == skip) {
    TextLineReader r = *g_rowStart;
    r.bytes = v.data;  // the same line, perhaps read into another view since
    layoutTextFrom(r, int(skip), g_textCells, shown, g_textSources);
  } else {
    // From the layouts kept, when the same line was laid out so before.
    layoutTextRow(v.data, size_t(v.length), v.lineFeed, s.textOptions, int(skip), g_textCells, shown,
                  g_textSources);
  }
  for (int j = shown; j < cols; ++j) {
    g_textCells[j] = TextCell{};
    g_textSources[j] = size_t(v.length);
  }
  return cols;
}

int layOutTextRow(const ViewerState& s, const LineView& v) { return layOutTextRow(s, v, s.hOffset, -1); }

// The byte cells of a text row as laid out in g_textCells: each text cell's
// code page form, in the row's attribute, stand-ins in the reverse one.
void putTextRowBytes(ViewerState& s, uint8_t* cells, int cols, uint8_t attr) {
  for (int j = 0; j < cols; ++j) {
    const TextCell& t = g_textCells[j];
    cells[2 * j] = textCellByte(t);
    cells[2 * j + 1] = (t.style & kStyleStandIn) ? uint8_t(s.reverseAttr) : attr;
  }
}

// A text row from hOffset, its matches in the reverse attribute.
void drawTextRow(ViewerState& s, uint8_t* cells, const LineView& v, uint8_t attr) {
  putTextRowBytes(s, cells, layOutTextRow(s, v), attr);
  markMatches(s, cells, v);
}

// One row of a folded line, its matches in the reverse attribute; the
// line's number beside its first row, a blank gutter beside the others.
void drawFoldedRow(ViewerState& s, int row, const FoldedRow& f, uint8_t attr) {
  uint8_t* cells = cellAt(s, row, textLeft(s));
  LineView v = lineView(s, f.line);
  if (!v.data) return blankRow(s, row, attr);
  drawGutter(s, row, f.skip == 0 ? f.line : -1);
  if (s.textView) {
    g_rowStart = &s.wrap.starts[row - s.topRow];
    putTextRowBytes(s, cells, layOutTextRow(s, v, f.skip, f.cells), attr);
  } else {
    RowSource src = textSource(v);
    // The row's own cells: the rest of the line is the next rows'.
    if (src.n > f.skip + f.cells) src.n = f.skip + f.cells, src.lineFeed = false;
    drawFileLine(s, cells, src, f.skip, attr, s.recordLength == 0);
  }
  markMatchesIn(s, cells, v, f.skip, f.cells);
  g_rowStart = nullptr;
}

// The text cells of a folded row, in the attributes its byte cells have now.
void paintFoldedTextRow(ViewerState& s, int row, const FoldedRow& f) {
  LineView v = lineView(s, f.line);
  if (!v.data) return;
  g_rowStart = &s.wrap.starts[row - s.topRow];
  int cols = layOutTextRow(s, v, f.skip, f.cells);
  g_rowStart = nullptr;
  for (int j = 0; j < cols; ++j) {
    TextCell& t = g_textCells[j];
    t.attr = (t.style & kStyleStandIn) ? uint8_t(s.reverseAttr) : cellAttr(row, textLeft(s) + j);
  }
  VioWrtTextCells(g_textCells, cols, row, textLeft(s));
}

// The folded window: each row's stretch of its line, all rows of the
// current line in the bright attribute.
void repaintFolded(ViewerState& s, int64_t first, int64_t end) {
  setGutter(s, end);
  layOutFoldedWindow(s, first, end);
  readScreen(s.workScreen);
  for (int i = 0; i < s.textRows && i < kMostScreenRows; ++i) {
    const FoldedRow& f = s.wrap.rows[i];
    bool current = i == 0 || (f.line >= 0 && f.line == first);
    uint8_t attr = uint8_t(current ? s.brightAttr : s.normalAttr);
    if (f.line < 0)
      blankRow(s, s.topRow + i, attr);
    else
      drawFoldedRow(s, s.topRow + i, f, attr);
  }
  writeScreen(s.workScreen);
  paintTextRows(s, s.topRow, s.textRows);
}

}  // namespace

bool showsTextCells(const ViewerState& s) { return s.textView && !s.hexMode; }

int textColumnSource(ViewerState& s, const LineView& v, size_t* sources) {
  return textColumnSource(s, v, s.hOffset, -1, sources);
}

int textColumnSource(ViewerState& s, const LineView& v, long skip, int shown, size_t* sources) {
  int cols = layOutTextRow(s, v, skip, shown);
  std::memcpy(sources, g_textSources, sizeof(size_t) * size_t(cols));
  return cols;
}

void paintTextRow(ViewerState& s, int row, int64_t line) {
  if (!showsTextCells(s) || row < s.topRow || row > s.bottomRow || line < 0) return;
  if (wrapping(s)) {
    const FoldedRow& f = s.wrap.rows[row - s.topRow];
    if (f.line == line) paintFoldedTextRow(s, row, f);
    return;
  }
  LineView v = lineView(s, line);
  if (!v.data) return;
  int cols = layOutTextRow(s, v);
  // The attributes the row's byte cells have now: the current line's, a
  // match's, a marked field's (read as one row, not cell by cell).
  static uint8_t shownCells[2 * kMostScreenCols];
  int length = 2 * cols;
  VioReadCellStr(shownCells, &length, row, textLeft(s));
  for (int j = 0; j < cols; ++j) {
    TextCell& t = g_textCells[j];
    t.attr = (t.style & kStyleStandIn) ? uint8_t(s.reverseAttr)
             : 2 * j + 1 < length      ? shownCells[2 * j + 1]
                                       : 0;
  }
  VioWrtTextCells(g_textCells, cols, row, textLeft(s));
}

void paintTextRows(ViewerState& s, int firstRow, int count) {
  if (!showsTextCells(s)) return;
  if (wrapping(s)) {
    for (int row = firstRow; row < firstRow + count; ++row)
      if (row >= s.topRow && row <= s.bottomRow && s.wrap.rows[row - s.topRow].line >= 0)
        paintFoldedTextRow(s, row, s.wrap.rows[row - s.topRow]);
    return;
  }
  for (int row = firstRow; row < firstRow + count; ++row) {
    int64_t line = s.topLine + (row - s.topRow);
    if (row >= s.topRow && row <= s.bottomRow && line < s.endLine) paintTextRow(s, row, line);
  }
}

void setUpWindow(ViewerState& s) {
  s.askedTop = s.topRow;
  s.askedLeft = s.leftCol;
  s.askedBottom = s.bottomRow;
  s.askedRight = s.rightCol;
  s.framed =
      s.topRow != 1 || s.leftCol != 0 || s.bottomRow < fullTextBottomRow() || s.rightCol < screenLastCol();
  if (s.framed) {
    s.clearAttr = uint8_t(s.normalAttr);
    uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
    VioScrollUp(s.topRow - 1, s.leftCol, s.bottomRow + 1, s.rightCol, 99, blank);
    drawBoxFrame(int16_t(s.topRow - 1), s.leftCol, int16_t(s.bottomRow + 1), s.rightCol, 15, kDoubleFrame);
    ++s.topRow;
    ++s.leftCol;
    --s.bottomRow;
    --s.rightCol;
  } else {
    clearScreenViewer(s.clearAttr);
  }
  s.textRows = int16_t(s.bottomRow - s.topRow + 1);
  s.pageLines = s.textRows;
  s.lastTextRow = s.bottomRow;
  s.textCols = int16_t(s.rightCol - s.leftCol + 1);
}

// A window narrower than the text shows its end; a wider one all of it, then blanks.
void writeKeyHelpLine(const ViewerState& s) {
  int cut = int(sizeof kKeyHelp - 1) - s.textCols;
  if (cut < 0) cut = 0;
  VioWrtCharStrAtt(s.keyHelpText + cut, s.textCols, s.bottomRow + 1, s.leftCol, uint8_t(s.reverseAttr));
}

void setBaseName(ViewerState& s) {
  const char* base = s.fileName;
  for (const char* p = s.fileName; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  size_t n = std::strlen(base);
  if (n > kStatusBytes - 1) n = kStatusBytes - 1;
  std::memcpy(s.statusText, base, n);
  if (s.fileCount > 1) {
    // Which of several files (-L a b c): "b.log (2/3)".
    char which[32];
    int w = std::snprintf(which, sizeof which, " (%d/%d)", s.currentFile + 1, s.fileCount);
    if (w > 0 && n + size_t(w) <= kStatusBytes - 1) std::memcpy(s.statusText + n, which, size_t(w));
  }
  std::memcpy(s.statusName, s.statusText, kStatusBytes);
}

void setKeyHelpText(ViewerState& s) {
  std::memset(s.keyHelpText, ' ', kStatusBytes - 1);
  std::memcpy(s.keyHelpText, s.lessKeys ? kLessKeyHelp : kKeyHelp, sizeof kKeyHelp - 1);
}

void buildRuler(ViewerState& s, int firstColumn, int width) {
  static const char kPattern[] = "....+....!";
  if (width > kMostScreenCols) width = kMostScreenCols;
  int start = (firstColumn - 1) % 10;
  if (start < 0) start += 10;
  for (int j = 0; j < width; ++j) s.rulerText[j] = kPattern[(start + j) % 10];
  s.rulerText[width < 0 ? 0 : width] = '\0';
}

void drawLineGroup(ViewerState& s, int screenRow, int64_t line, uint8_t charAttr) {
  const uint8_t normal = uint8_t(s.normalAttr);
  LineView v = line >= 0 ? lineView(s, line) : LineView{};
  bool have = v.data != nullptr;
  bool textMode = s.recordLength == 0;
  const int left = textLeft(s);
  if (!s.hexMode) {
    if (have) drawGutter(s, screenRow, line);
    if (have && s.textView) {
      drawTextRow(s, cellAt(s, screenRow, left), v, charAttr);
    } else if (have) {
      drawFileLine(s, cellAt(s, screenRow, left), textSource(v), s.hOffset, charAttr, textMode);
      markMatches(s, cellAt(s, screenRow, left), v);
    } else {
      blankRow(s, screenRow, charAttr);
    }
    return;
  }
  // The group's number stands beside its character row.
  RowSource ruler{reinterpret_cast<const uint8_t*>(s.rulerText), textWidth(s), false};
  if (!textMode && ruler.n > s.recordLength) ruler.n = s.recordLength;
  drawGutter(s, screenRow, -1);
  drawFileLine(s, cellAt(s, screenRow, left), ruler, 0, normal, false);
  if (!have) {
    blankRow(s, screenRow + 1, charAttr);
    blankRow(s, screenRow + 2, normal);
    blankRow(s, screenRow + 3, normal);
    return;
  }
  drawGutter(s, screenRow + 1, line);
  drawFileLine(s, cellAt(s, screenRow + 1, left), textSource(v), s.hOffset, charAttr, textMode);
  markMatches(s, cellAt(s, screenRow + 1, left), v);
  for (int k = 0; k < 2; ++k) {
    RowSource digits = buildHexDigits(s, v, k == 0, s.hOffset);
    drawGutter(s, screenRow + 2 + k, -1);
    if (digits.n < 0)
      blankRow(s, screenRow + 2 + k, normal);
    else
      drawFileLine(s, cellAt(s, screenRow + 2 + k, left), digits, 0, normal, false);
  }
}

int gutterWidthFor(const ViewerState& s, int64_t lastNumber) {
  if (!s.numberLines) return 0;
  int digits = 1;
  for (int64_t n = lastNumber; n >= 10; n /= 10) ++digits;
  // Seven places as less -N gives, and a blank. A line count's 19 digits at
  // most leave the narrowest window (32 columns) text to show.
  return (digits < kGutterDigits ? kGutterDigits : digits) + 1;
}

void setGutter(ViewerState& s, int64_t lastNumber) { s.gutterCols = int16_t(gutterWidthFor(s, lastNumber)); }

void drawGutter(ViewerState& s, int screenRow, int64_t line) {
  const int n = s.gutterCols;
  if (n <= 0) return;
  char number[24];
  int digits = line >= 0 ? std::snprintf(number, sizeof number, "%lld", (long long)(line + 1)) : 0;
  if (digits < 0 || digits > n - 1) digits = 0;  // a width made for the frame's numbers always holds them
  uint8_t* cells = cellAt(s, screenRow, s.leftCol);
  for (int j = 0; j < n; ++j) {
    int k = j - (n - 1 - digits);  // right-aligned before the gutter's last, blank column
    cells[2 * j] = uint8_t(k >= 0 && k < digits ? number[k] : ' ');
    cells[2 * j + 1] = uint8_t(s.normalAttr);
  }
}

void repaintWindow(ViewerState& s, int64_t first, int64_t end) {
  if (wrapping(s)) return repaintFolded(s, first, end);
  setGutter(s, end);
  if (s.hexMode) buildRuler(s, s.hOffset + 1, textWidth(s));
  readScreen(s.workScreen);
  int64_t line = first;
  for (int i = 0; i < s.textRows;) {
    int row = s.topRow + i;
    if (s.hexMode && i + 3 >= s.textRows) {
      blankRow(s, row, uint8_t(s.normalAttr));
      ++i;
      continue;
    }
    uint8_t attr = uint8_t(i == 0 ? s.brightAttr : s.normalAttr);
    drawLineGroup(s, row, line < end ? line : -1, attr);
    i += s.hexMode ? 4 : 1;
    ++line;
  }
  writeScreen(s.workScreen);
  paintTextRows(s, s.topRow, s.textRows);
}

void writeStatus(ViewerState& s, const char* text, int length, uint8_t attr) {
  char row[kMostScreenCols];
  int cols = s.textCols;
  if (cols > kMostScreenCols) cols = kMostScreenCols;
  if (cols <= 0) return;
  if (length > cols) length = cols;
  std::memset(row, ' ', size_t(cols));
  VioWrtCharStrAtt(row, cols, s.topRow - 1, s.leftCol, uint8_t(s.reverseAttr));
  VioWrtCharStrAtt(text, length, s.topRow - 1, s.leftCol, attr);
}

void refreshStatusLine(ViewerState& s, StatusForm form, int64_t lineFigure, int columnFigure) {
  if (s.textCols >= 32) {
    char figures[48];
    const char* format = form == StatusForm::startUp ? "R%7lld, C%5d" : "R%-7lld, C%-5d";
    int n = std::snprintf(figures, sizeof figures, format, (long long)lineFigure, columnFigure);
    int width = 16;
    if (s.indexMode) {
      // Wide figures take room from the name rather than lose digits.
      std::memcpy(s.statusText, s.statusName, size_t(s.textCols));
      if (n > width) width = n < s.textCols ? n : s.textCols;
    }
    std::memcpy(s.statusText + s.textCols - width, figures, size_t(width));
  }
  s.statusText[s.textCols] = '\0';
  VioWrtCharStrAtt(s.statusText, s.textCols, s.topRow - 1, s.leftCol, uint8_t(s.reverseAttr));
}
