// Vio services on the video buffer. Every write is clipped to the buffer, so
// no argument can reach memory outside it.
#include "console/vio.h"

#include <algorithm>
#include <cstring>

namespace {

VideoBuffer g_video;

bool g_init = [] {
  resetVideo();
  return true;
}();

void touched() { ++g_video.generation; }

// Offset in bytes of (row, col), or -1 when the position is off the screen.
int startOffset(int row, int col, int* err) {
  unsigned r = uint16_t(row), c = uint16_t(col);
  if (r >= unsigned(kScreenRows)) {
    *err = kVioErrorRow;
    return -1;
  }
  if (c >= unsigned(kScreenCols)) {
    *err = kVioErrorCol;
    return -1;
  }
  *err = 0;
  return int(r * kScreenCols + c) * 2;
}

int clampEdge(int v, int edge) {
  unsigned u = uint16_t(v);
  return u > unsigned(edge) ? edge : int(u);
}

void logScroll(int top, int left, int bottom, int right, int lines, bool up) {
  if (g_video.scrollCount >= VideoBuffer::kMaxScrolls) {
    g_video.scrollOverflow = true;
    return;
  }
  g_video.scrolls[g_video.scrollCount++] =
      ScrollOp{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right), int16_t(lines), up};
}

int scroll(int top, int left, int bottom, int right, int lines, const uint8_t fill[2], bool up) {
  unsigned t = uint16_t(top), l = uint16_t(left);
  if (t >= unsigned(kScreenRows)) return kVioErrorRow;
  if (l >= unsigned(kScreenCols)) return kVioErrorCol;
  int b = clampEdge(bottom, kScreenRows - 1), r = clampEdge(right, kScreenCols - 1);
  if (int(t) > b || int(l) > r) return 0;
  unsigned n = uint16_t(lines);
  if (n == 0) return 0;
  int height = b - int(t) + 1;
  int moved = n >= unsigned(height) ? height : int(n);
  int width = r - int(l) + 1;
  uint8_t* cells = g_video.cells;
  auto rowPtr = [&](int row) { return cells + (row * kScreenCols + int(l)) * 2; };
  if (moved < height) {
    if (up) {
      for (int row = int(t); row + moved <= b; ++row)
        std::memmove(rowPtr(row), rowPtr(row + moved), size_t(width) * 2);
    } else {
      for (int row = b; row - moved >= int(t); --row)
        std::memmove(rowPtr(row), rowPtr(row - moved), size_t(width) * 2);
    }
  }
  int firstBlank = up ? b - moved + 1 : int(t);
  for (int row = firstBlank; row < firstBlank + moved; ++row) {
    uint8_t* p = rowPtr(row);
    for (int i = 0; i < width; ++i) {
      p[2 * i] = fill[0];
      p[2 * i + 1] = fill[1];
    }
  }
  logScroll(int(t), int(l), b, r, moved, up);
  touched();
  return 0;
}

}  // namespace

VideoBuffer& video() { return g_video; }

void resetVideo() {
  for (int i = 0; i < kScreenCells; ++i) {
    g_video.cells[2 * i] = ' ';
    g_video.cells[2 * i + 1] = 7;
  }
  g_video.cursorRow = 0;
  g_video.cursorCol = 0;
  g_video.cursor = CursorType{};
  g_video.scrollCount = 0;
  g_video.scrollOverflow = false;
  touched();
}

uint8_t cellChar(int row, int col) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return 0;
  return g_video.cells[(row * kScreenCols + col) * 2];
}

uint8_t cellAttr(int row, int col) {
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) return 0;
  return g_video.cells[(row * kScreenCols + col) * 2 + 1];
}

int VioWrtCharStrAtt(const void* text, int length, int row, int col, uint8_t attr) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  int n = std::min<int>(uint16_t(length), (kScreenBytes - off) / 2);
  const uint8_t* src = static_cast<const uint8_t*>(text);
  uint8_t* dst = g_video.cells + off;
  for (int i = 0; i < n; ++i) {
    dst[2 * i] = src[i];
    dst[2 * i + 1] = attr;
  }
  touched();
  return 0;
}

int VioWrtCellStr(const void* cells, int lengthBytes, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  int n = std::min<int>(uint16_t(lengthBytes) & ~1, kScreenBytes - off);
  std::memmove(g_video.cells + off, cells, size_t(n));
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
  int n = std::min<int>(uint16_t(*lengthBytes), kScreenBytes - off);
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
  int n = std::min<int>(uint16_t(*length), (kScreenBytes - off) / 2);
  uint8_t* dst = static_cast<uint8_t*>(buffer);
  for (int i = 0; i < n; ++i) dst[i] = g_video.cells[off + 2 * i];
  *length = n;
  return 0;
}

int VioScrollUp(int top, int left, int bottom, int right, int lines, const uint8_t fillCell[2]) {
  return scroll(top, left, bottom, right, lines, fillCell, true);
}

int VioScrollDn(int top, int left, int bottom, int right, int lines, const uint8_t fillCell[2]) {
  return scroll(top, left, bottom, right, lines, fillCell, false);
}

int VioSetCurPos(int row, int col) {
  int err;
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
  int n = std::min<int>(uint16_t(count), (kScreenBytes - off) / 2);
  uint8_t* dst = g_video.cells + off;
  for (int i = 0; i < n; ++i) {
    dst[2 * i] = cell[0];
    dst[2 * i + 1] = cell[1];
  }
  touched();
  return 0;
}

int VioWrtNChar(uint8_t ch, int count, int row, int col) {
  int err;
  int off = startOffset(row, col, &err);
  if (off < 0) return err;
  int n = std::min<int>(uint16_t(count), (kScreenBytes - off) / 2);
  uint8_t* dst = g_video.cells + off;
  for (int i = 0; i < n; ++i) dst[2 * i] = ch;
  touched();
  return 0;
}
