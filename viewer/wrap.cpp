// The rows of folded lines: how many a line takes, where each begins, and
// which of them the window shows. Only the lines a move or a repaint asks
// for are laid out, and a row count stops once it passes what is asked.
#include "viewer/wrap.h"

#include "console/text_decode.h"
#include "viewer/bounds.h"
#include "viewer/line_access.h"
#include "viewer/viewer_state.h"

namespace {

// The glyph display's cells of a line: its bytes, and the line feed's glyph.
int64_t glyphCells(const ViewerState& s, const LineView& v) {
  return v.length + (v.lineFeed && s.recordLength == 0 ? 1 : 0);
}

// Walks the text view's glyphs row by row: onRow(row, first column, cells,
// the reader where the row begins) for each, until it returns false or the
// line ends; onGlyph(row, the byte it shows) for each glyph, likewise. The
// column a wide character leaves blank at a row's end counts as the row's:
// the columns go on as the rows show them, and a tab after it stops where
// it does on the screen.
template <typename OnRow, typename OnGlyph>
void foldText(const ViewerState& s, const LineView& v, int width, OnRow&& onRow, OnGlyph&& onGlyph) {
  TextLineReader r;
  textLineStart(r, v.data, size_t(v.length), v.lineFeed, s.textOptions);
  TextLineReader rowStart = r, before;
  TextCell g;
  size_t source = 0;
  long start = 0;
  int64_t row = 0;
  for (;;) {
    long col = r.column;
    // Only a glyph in the row's last two columns can begin the next row.
    const bool nearTheEnd = col + 2 > start + width;
    if (nearTheEnd) before = r;
    if (!textLineNext(r, g, &source)) break;
    // A glyph that would cross the row's end begins the next row.
    if (col + g.width > start + width) {
      if (!onRow(row, start, int(col - start), rowStart)) return;
      ++row;
      const long gap = g.width <= width ? start + width - col : 0;
      r.column += gap;
      before.column += gap;
      start = col + gap;
      rowStart = before;
    }
    if (!onGlyph(row, source)) return;
  }
  onRow(row, start, int(r.column - start), rowStart);
}

template <typename OnRow>
void foldText(const ViewerState& s, const LineView& v, int width, OnRow&& onRow) {
  foldText(s, v, width, onRow, [](int64_t, size_t) { return true; });
}

}  // namespace

bool wrapping(const ViewerState& s) { return s.wrap.on && !s.wrap.held && !s.hexMode; }

// The window's width less the line numbers' gutter (--number).
int foldWidth(const ViewerState& s) { return textWidth(s) < 1 ? 1 : textWidth(s); }

int64_t foldedRows(const ViewerState& s, int64_t line, int64_t most) {
  return foldedRowsOf(s, lineView(s, line), foldWidth(s), most);
}

int64_t foldedRowsOf(const ViewerState& s, const LineView& v, int width, int64_t most) {
  if (!v.data) return 1;
  if (width < 1) width = 1;
  if (!s.textView) {
    int64_t rows = (glyphCells(s, v) + width - 1) / width;
    return greater(1, rows);
  }
  int64_t rows = 0;
  foldText(s, v, width, [&](int64_t row, long, int, const TextLineReader&) {
    rows = row + 1;
    return rows <= most;
  });
  return rows;
}

int foldLine(const ViewerState& s, const LineView& v, int64_t from, int count, FoldedRow* out,
             TextLineReader* starts) {
  if (count <= 0 || !v.data) return 0;
  const int width = foldWidth(s);
  int n = 0;
  if (!s.textView) {
    const int64_t cells = glyphCells(s, v);
    const int64_t rows = greater(1, (cells + width - 1) / width);
    for (int64_t row = from; row < rows && n < count; ++row, ++n) {
      out[n].skip = int(row * width);
      out[n].cells = int(lesser(width, cells - row * width));
    }
    return n;
  }
  foldText(s, v, width, [&](int64_t row, long start, int cells, const TextLineReader& at) {
    if (row >= from) {
      out[n].skip = int(start);
      out[n].cells = cells;
      if (starts) starts[n] = at;
      ++n;
    }
    return n < count;
  });
  return n;
}

int64_t foldedRowOfByte(const ViewerState& s, const LineView& v, int64_t at) {
  if (!v.data || at <= 0) return 0;
  const int width = foldWidth(s);
  if (!s.textView) return at / width;
  // The row of the first glyph the byte or a later one shows; past the
  // line's glyphs, its last row.
  int64_t found = -1, last = 0;
  foldText(
      s, v, width,
      [&](int64_t row, long, int, const TextLineReader&) {
        last = row;
        return true;
      },
      [&](int64_t row, size_t source) {
        if (source < size_t(at)) return true;
        found = row;
        return false;
      });
  return found >= 0 ? found : last;
}

int64_t hiddenRows(const ViewerState& s, int64_t first) {
  return s.wrap.skipLine == first ? s.wrap.skipRows : 0;
}

void setHiddenRows(ViewerState& s, int64_t line, int64_t rows) {
  s.wrap.skipLine = rows > 0 ? line : -1;
  s.wrap.skipRows = rows > 0 ? rows : 0;
}

void layOutFoldedWindow(ViewerState& s, int64_t first, int64_t end) {
  int rowsLeft = s.textRows < kMostScreenRows ? s.textRows : kMostScreenRows;
  FoldedRow* out = s.wrap.rows;
  int filled = 0;
  int64_t from = hiddenRows(s, first);
  for (int64_t line = first; line < end && filled < rowsLeft; ++line, from = 0) {
    LineView v = lineView(s, line);
    if (!v.data) break;
    TextLineReader* starts = s.textView ? s.wrap.starts + filled : nullptr;
    int n = foldLine(s, v, from, rowsLeft - filled, out + filled, starts);
    // Hidden rows past a line's end (the window has narrowed): its last row.
    if (n == 0 && from > 0) n = foldLine(s, v, foldedRows(s, line, INT64_MAX) - 1, 1, out + filled, starts);
    for (int i = 0; i < n; ++i) out[filled + i].line = line;
    filled += n;
  }
  for (int i = filled; i < kMostScreenRows; ++i) out[i] = FoldedRow{};
}

int viewColumnFigure(const ViewerState& s) { return wrapping(s) ? 1 : s.hOffset + 1; }
