// The 80x25 video buffer and the Vio services that read and write it.
// This is plain data with bounds-checked operations and no I/O: the back ends
// (terminal, memory) show it; everything above the layer draws through it.
#pragma once
#include <cstdint>

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;
constexpr int kScreenBytes = kScreenCells * 2;

// The screen's edges as the programs place things by them: windows, prompts
// and the cursor left on the last row. Functions rather than constants, so
// that callers need no change when the size is known only at run time.
inline int screenLastRow() { return kScreenRows - 1; }
inline int screenLastCol() { return kScreenCols - 1; }

// A copy of the whole screen: 25 rows of 80 (character, attribute) pairs.
struct ScreenImage {
  uint8_t bytes[kScreenBytes];
};

// The cursor shape as the console keeps it; attr 0 shows it, -1 hides it.
struct CursorType {
  uint16_t start = 6;
  uint16_t end = 7;
  uint16_t width = 1;
  int16_t attr = 0;
};

// A scroll the programs asked for since the back end last drew; the terminal
// back end turns full-width ones into terminal scrolls instead of repaints.
struct ScrollOp {
  int16_t top, left, bottom, right;
  int16_t lines;  // rows moved; at least the height means "blanked"
  bool up;
};

struct VideoBuffer {
  uint8_t cells[kScreenBytes];
  int16_t cursorRow = 0;
  int16_t cursorCol = 0;
  CursorType cursor;
  static constexpr int kMaxScrolls = 16;
  ScrollOp scrolls[kMaxScrolls];
  int scrollCount = 0;
  bool scrollOverflow = false;  // more scrolls than logged: redraw by diff alone
  uint32_t generation = 0;      // bumped by every change, so a back end can skip idle draws
};

// The one screen of the process.
VideoBuffer& video();
// Blank screen (blanks in attribute 7), cursor at (0,0), shown, nothing logged.
void resetVideo();
// Cell access for back ends and tests; out-of-range positions read as 0.
uint8_t cellChar(int row, int col);
uint8_t cellAttr(int row, int col);

// Services. Positions and counts are unsigned 16-bit, as the console takes
// them: a negative int arrives as its 16-bit form (-1 is 65535). A start
// outside the screen writes nothing and returns a non-zero code; writes and
// reads run on across row ends and stop at the end of the screen.
constexpr int kVioErrorRow = 358;
constexpr int kVioErrorCol = 359;

int VioWrtCharStrAtt(const void* text, int length, int row, int col, uint8_t attr);
int VioWrtCellStr(const void* cells, int lengthBytes, int row, int col);
int VioReadCellStr(void* buffer, int* lengthBytes, int row, int col);
int VioReadCharStr(void* buffer, int* length, int row, int col);
// Bottom or right at or past the screen's edge (99, 65535) reach the edge; a
// line count of at least the rectangle's height blanks it. fillCell is
// (character, attribute).
int VioScrollUp(int top, int left, int bottom, int right, int lines, const uint8_t fillCell[2]);
int VioScrollDn(int top, int left, int bottom, int right, int lines, const uint8_t fillCell[2]);
int VioSetCurPos(int row, int col);
int VioGetCurPos(int* row, int* col);
int VioGetCurType(CursorType* type);
int VioSetCurType(const CursorType* type);
int VioWrtNCell(const uint8_t cell[2], int count, int row, int col);
int VioWrtNChar(uint8_t ch, int count, int row, int col);

// Whole-screen copies, the form every save and restore takes.
inline void readScreen(ScreenImage& image) {
  int length = kScreenBytes;
  VioReadCellStr(image.bytes, &length, 0, 0);
}
inline void writeScreen(const ScreenImage& image) { VioWrtCellStr(image.bytes, kScreenBytes, 0, 0); }
