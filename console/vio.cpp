// Vio services on the video buffer. Every write is clipped to the buffer, so
// no argument can reach memory outside it.
#include "console/vio.h"

#include <algorithm>
#include <cstring>

namespace {

VideoBuffer g_video;

// This runs during static initialization, after g_video above it in the same file, so the screen
// is already blank in attribute 7 when main starts.
bool g_init = [] {
  resetVideo();
  return true;
}();

// A change of any kind, cells or cursor, moves the generation on, so comparing two values tells
// whether something was written in between. Calls that fail, or that return early with nothing to
// do, leave it alone.
void touched() { ++g_video.generation; }

// Byte writes to cells [first, first + n) make them byte cells.
void clearText(int first, int n) {
  // While anyText is false every number is already 0, so screens made of byte cells alone skip
  // this. The flag and textExtent stay as they are, since text cells may remain elsewhere.
  if (g_video.anyText && n > 0) std::memset(g_video.text + first, 0, sizeof(uint32_t) * size_t(n));
}
void clearAllText() {
  // No position at or past textExtent holds a number, so clearing up to it is enough. Code that
  // puts a number further on must raise textExtent first, or the number would outlive this call.
  if (g_video.anyText) std::memset(g_video.text, 0, sizeof(uint32_t) * size_t(g_video.textExtent));
  g_video.anyText = false;
  g_video.textExtent = 0;
}

// Lays out `from` (fromRows of fromCols cells) in `to` at the size now: the
// common part row by row, the rest blanks in attribute 7. The two may be one.
void relayout(uint8_t* to, const uint8_t* from, int fromRows, int fromCols) {
  const int rows = screenRows(), cols = screenCols();
  const int keepCols = std::min(cols, fromCols);
  auto blank = [](uint8_t* p, int n) {
    for (int i = 0; i < n; ++i) {
      p[2 * i] = ' ';
      p[2 * i + 1] = 7;
    }
  };
  // Rows move apart when the screen widens, together when it narrows: copy in
  // the order that reads each row before it is written over.
  auto place = [&](int row) {
    // Widening from 80 to 100 columns moves row 1 from byte 160 to byte 200, ending at 400, over
    // old row 2, which began at 320. Going from the last row up, row 2 has already been moved by
    // then.
    uint8_t* dst = to + row * cols * 2;
    if (row < fromRows) {
      std::memmove(dst, from + row * fromCols * 2, size_t(keepCols) * 2);
      blank(dst + keepCols * 2, cols - keepCols);
    } else {
      blank(dst, cols);
    }
  };
  if (cols > fromCols)
    for (int row = rows - 1; row >= 0; --row) place(row);
  else
    for (int row = 0; row < rows; ++row) place(row);
}

// Offset in bytes of (row, col), or -1 when the position is off the screen.
int startOffset(int row, int col, int* err) {
  // The cast folds negatives into large values: -1 becomes 65535 and fails the one comparison with
  // the screen size. By the same cast, 65536 counts as 0.
  unsigned r = uint16_t(row), c = uint16_t(col);
  if (r >= unsigned(screenRows())) {
    *err = kVioErrorRow;
    return -1;
  }
  if (c >= unsigned(screenCols())) {
    *err = kVioErrorCol;
    return -1;
  }
  *err = 0;
  return int(r * unsigned(screenCols()) + c) * 2;
}

// A far edge past the screen is pulled in, not refused. A bottom of -1 becomes 65535 and so means
// the last row.
int clampEdge(int v, int edge) {
  unsigned u = uint16_t(v);
  return u > unsigned(edge) ? edge : int(u);
}

void logScroll(int top, int left, int bottom, int right, int lines, bool up) {
  // Once the log is full, further scrolls are dropped and only the flag tells that the list is
  // incomplete; the cells themselves are still scrolled.
  if (g_video.scrollCount >= VideoBuffer::kMaxScrolls) {
    g_video.scrollOverflow = true;
    return;
  }
  g_video.scrolls[g_video.scrollCount++] =
      ScrollOp{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right), int16_t(lines), up};
}

int scroll(int top, int left, int bottom, int right, int lines, const uint8_t fill[2], bool up) {
  unsigned t = uint16_t(top), l = uint16_t(left);
  if (t >= unsigned(screenRows())) return kVioErrorRow;
  if (l >= unsigned(screenCols())) return kVioErrorCol;
  int b = clampEdge(bottom, screenRows() - 1), r = clampEdge(right, screenCols() - 1);
  if (int(t) > b || int(l) > r) return 0;
  unsigned n = uint16_t(lines);
  if (n == 0) return 0;
  int height = b - int(t) + 1;
  // Scrolling rows 5 to 10 up by 2 gives height 6 and moved 2: rows 7 to 10 go to 5 to 8, and
  // firstBlank is 10 - 2 + 1 = 9, so rows 9 and 10 are filled. With lines at or over the height
  // nothing is moved and the whole rectangle is filled.
  int moved = n >= unsigned(height) ? height : int(n);
  int width = r - int(l) + 1;
  uint8_t* cells = g_video.cells;
  const int stride = screenCols();
  auto rowPtr = [&](int row) { return cells + (row * stride + int(l)) * 2; };
  auto textRow = [&](int row) { return g_video.text + row * stride + int(l); };
  const bool text = g_video.anyText;
  // A scroll down can carry numbers below the old extent, so it is raised to the end of the
  // rectangle's last row before they move.
  if (text) g_video.textExtent = std::max(g_video.textExtent, (b + 1) * stride);
  if (moved < height) {
    if (up) {
      for (int row = int(t); row + moved <= b; ++row) {
        std::memmove(rowPtr(row), rowPtr(row + moved), size_t(width) * 2);
        // The numbers travel with their byte cells; otherwise a text cell would stay behind over
        // another row's bytes.
        if (text) std::memmove(textRow(row), textRow(row + moved), sizeof(uint32_t) * size_t(width));
      }
    } else {
      // Bottom row first, so that each row is read before it is overwritten.
      for (int row = b; row - moved >= int(t); --row) {
        std::memmove(rowPtr(row), rowPtr(row - moved), size_t(width) * 2);
        if (text) std::memmove(textRow(row), textRow(row - moved), sizeof(uint32_t) * size_t(width));
      }
    }
  }
  int firstBlank = up ? b - moved + 1 : int(t);
  for (int row = firstBlank; row < firstBlank + moved; ++row) {
    uint8_t* p = rowPtr(row);
    for (int i = 0; i < width; ++i) {
      p[2 * i] = fill[0];
      p[2 * i + 1] = fill[1];
    }
    if (text) std::fill_n(textRow(row), width, 0u);
  }
  // The clipped rectangle and the capped count are logged, not the caller's arguments.
  logScroll(int(t), int(l), b, r, moved, up);
  touched();
  return 0;
}

}  // namespace

VideoBuffer& video() { return g_video; }

int screenRows() { return g_video.rows; }
int screenCols() { return g_video.cols; }

void setScreenSize(int rows, int cols) {
  rows = std::clamp(rows, kLeastScreenRows, kMostScreenRows);
  cols = std::clamp(cols, kLeastScreenCols, kMostScreenCols);
  if (rows == g_video.rows && cols == g_video.cols) return;
  int oldRows = g_video.rows, oldCols = g_video.cols;
  g_video.rows = int16_t(rows);
  g_video.cols = int16_t(cols);
  // The new size has to be stored before this call, because relayout takes its target size from
  // g_video and the old one from its arguments.
  relayout(g_video.cells, g_video.cells, oldRows, oldCols);
  clearAllText();  // the cells keep their byte forms
  if (g_video.cursorRow >= rows) g_video.cursorRow = int16_t(rows - 1);
  if (g_video.cursorCol >= cols) g_video.cursorCol = int16_t(cols - 1);
  // Logged scrolls were of the old rows.
  g_video.scrollCount = 0;
  g_video.scrollOverflow = true;
  g_video.scrollsSure = false;
  touched();
}

namespace {

// Reads the screen into a store of `capacity` bytes; the bytes it took.
int readCells(uint8_t* bytes, int capacity, int16_t& rows, int16_t& cols) {
  // Only whole rows are taken: a 4000-byte store holds 20 rows of a 100-column screen, and rows
  // reports 20.
  int fit = std::min(int(g_video.rows), capacity / (g_video.cols * 2));
  rows = int16_t(fit);
  cols = g_video.cols;
  int n = fit * g_video.cols * 2;
  std::memcpy(bytes, g_video.cells, size_t(n));
  return n;
}

void writeCells(const uint8_t* bytes, int capacity, int rows, int cols) {
  // The stored size is not relied on: at least one column keeps the division below from dividing
  // by zero, and the rows are cut to what the store can hold.
  cols = std::clamp(cols, 1, kMostScreenCols);
  rows = std::clamp(rows, 0, capacity / (cols * 2));
  // A stored screen has byte cells only, so the numbers of the screen it replaces must go.
  clearAllText();
  if (rows == g_video.rows && cols == g_video.cols)
    std::memcpy(g_video.cells, bytes, size_t(screenBytes()));
  else
    relayout(g_video.cells, bytes, rows, cols);
  touched();
}

}  // namespace

void readScreen(ScreenImage& image) {
  // Taken before readCells overwrites the image's size. If the image held a larger screen, the
  // bytes left over from it are zeroed below.
  int had = std::clamp(int(image.rows) * int(image.cols) * 2, 0, kMostScreenBytes);
  int n = readCells(image.bytes, kMostScreenBytes, image.rows, image.cols);
  if (had > n) std::memset(image.bytes + n, 0, size_t(had - n));
}

void writeScreen(const ScreenImage& image) {
  writeCells(image.bytes, kMostScreenBytes, image.rows, image.cols);
}

void readScreen(ScreenCopy& copy) {
  // A copy without a store is left untouched, its rows and cols included.
  if (copy.bytes) readCells(copy.bytes, copy.capacity, copy.rows, copy.cols);
}

void writeScreen(const ScreenCopy& copy) {
  if (copy.bytes) writeCells(copy.bytes, copy.capacity, copy.rows, copy.cols);
}

void resetVideo() {
  // Numbers are cleared by position up to textExtent, whatever size the screen had before.
  clearAllText();
  g_video.rows = kScreenRows;
  g_video.cols = kScreenCols;
  for (int i = 0; i < kScreenCells; ++i) {
    g_video.cells[2 * i] = ' ';
    g_video.cells[2 * i + 1] = 7;
  }
  g_video.cursorRow = 0;
  g_video.cursorCol = 0;
  g_video.cursor = CursorType{};
  g_video.scrollCount = 0;
  g_video.scrollOverflow = false;
  g_video.scrollsSure = false;
  touched();
}

uint8_t cellChar(int row, int col) {
  // Positions here are compared as signed and do not wrap to 16 bits as in the Vio calls. Off the
  // screen the result is 0, which a cell may hold too.
  if (row < 0 || row >= screenRows() || col < 0 || col >= screenCols()) return 0;
  return g_video.cells[(row * screenCols() + col) * 2];
}

uint8_t cellAttr(int row, int col) {
  if (row < 0 || row >= screenRows() || col < 0 || col >= screenCols()) return 0;
  return g_video.cells[(row * screenCols() + col) * 2 + 1];
}

int VioWrtCharStrAtt(const void* text, int length, int row, int col, uint8_t attr) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  // The count wraps to 16 bits, then is cut at the screen's end, not the row's. On a 25 by 80
  // screen, row 24, column 75 is offset 3990 of 4000, which leaves room for 5 cells.
  int n = std::min<int>(uint16_t(length), (screenBytes() - off) / 2);
  const uint8_t* src = static_cast<const uint8_t*>(text);
  uint8_t* dst = g_video.cells + off;
  for (int i = 0; i < n; ++i) {
    dst[2 * i] = src[i];
    dst[2 * i + 1] = attr;
  }
  clearText(off / 2, n);
  touched();
  return 0;
}

int VioWrtCellStr(const void* cells, int lengthBytes, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  // An odd length loses its last byte, so a character is never written without its attribute.
  int n = std::min<int>(uint16_t(lengthBytes) & ~1, screenBytes() - off);
  // memmove, since the source may itself lie in the video buffer.
  std::memmove(g_video.cells + off, cells, size_t(n));
  clearText(off / 2, n / 2);
  touched();
  return 0;
}

int VioReadCellStr(void* buffer, int* lengthBytes, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) {
    *lengthBytes = 0;
    return err;
  }
  // lengthBytes is the buffer's size on entry and the bytes read on return. Unlike the write, an
  // odd size is kept, and the last byte is then a character without its attribute.
  int n = std::min<int>(uint16_t(*lengthBytes), screenBytes() - off);
  std::memcpy(buffer, g_video.cells + off, size_t(n));
  *lengthBytes = n;
  return 0;
}

int VioReadCharStr(void* buffer, int* length, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) {
    *length = 0;
    return err;
  }
  int n = std::min<int>(uint16_t(*length), (screenBytes() - off) / 2);
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  for (int i = 0; i < n; ++i) dst[i] = g_video.cells[off + 2 * i];
  *length = n;
  return 0;
}

// A count of -1 wraps to 65535 and so fills the whole rectangle; a count of 0 changes nothing.
int VioScrollUp(int top, int left, int bottom, int right, int lines, const uint8_t fillCell[2]) {
  return scroll(top, left, bottom, right, lines, fillCell, true);
}

int VioScrollDn(int top, int left, int bottom, int right, int lines, const uint8_t fillCell[2]) {
  return scroll(top, left, bottom, right, lines, fillCell, false);
}

int VioSetCurPos(int row, int col) {
  int err;
  // The offset is not needed, only its range check; a position off the screen leaves the cursor
  // where it was.
  if (startOffset(row, col, &err) < 0) return err;
  g_video.cursorRow = int16_t(uint16_t(row));
  g_video.cursorCol = int16_t(uint16_t(col));
  touched();
  return 0;
}

int VioGetCurPos(int* row, int* col) {
  *row = g_video.cursorRow;
  *col = g_video.cursorCol;
  return 0;
}

int VioGetCurType(CursorType* type) {
  *type = g_video.cursor;
  return 0;
}

int VioSetCurType(const CursorType* type) {
  g_video.cursor = *type;
  touched();
  return 0;
}

int VioWrtNCell(const uint8_t cell[2], int count, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  int n = std::min<int>(uint16_t(count), (screenBytes() - off) / 2);
  uint8_t* dst = g_video.cells + off;
  for (int i = 0; i < n; ++i) {
    dst[2 * i] = cell[0];
    dst[2 * i + 1] = cell[1];
  }
  clearText(off / 2, n);
  touched();
  return 0;
}

int VioWrtNChar(uint8_t ch, int count, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  int n = std::min<int>(uint16_t(count), (screenBytes() - off) / 2);
  uint8_t* dst = g_video.cells + off;
  // Attributes stay as they were. Where a text cell stood, that is the attribute of its byte form;
  // its own colours and styles go with its number below.
  for (int i = 0; i < n; ++i) dst[2 * i] = ch;
  clearText(off / 2, n);
  touched();
  return 0;
}
