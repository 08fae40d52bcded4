// The video buffer and the Vio services that read and write it: 80x25 unless
// the program asks for the terminal's size.
// This is plain data with bounds-checked operations and no I/O: the back ends
// (terminal, memory) show it; everything above the layer draws through it.
#pragma once
#include <cstdint>

// The console's own screen, the one the programs have unless they ask for
// the terminal's size.
constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;
constexpr int kScreenCells = kScreenRows * kScreenCols;
constexpr int kScreenBytes = kScreenCells * 2;
// A screen of the terminal's size stays within these: the least is what the
// programs' screens need, the most what the stores hold.
constexpr int kLeastScreenRows = 20, kLeastScreenCols = 60;
constexpr int kMostScreenRows = 200, kMostScreenCols = 400;
constexpr int kMostScreenCells = kMostScreenRows * kMostScreenCols;
constexpr int kMostScreenBytes = kMostScreenCells * 2;

// The screen's size now, and its edges as the programs place things by them:
// windows, prompts and the cursor left on the last row.
int screenRows();
int screenCols();
inline int screenLastRow() { return screenRows() - 1; }
inline int screenLastCol() { return screenCols() - 1; }
inline int screenBytes() { return screenRows() * screenCols() * 2; }

// Gives the screen a new size, each side brought within the least and the
// most: what the old one showed stays at the top left, cells new to it are
// blanks in attribute 7, the cursor is brought inside, and the next draw is
// a whole one. resetVideo gives back 80x25.
void setScreenSize(int rows, int cols);

// A copy of the whole screen: rows of cols (character, attribute) pairs, row
// after row, of the size the screen had when it was read; the bytes past
// them stay zero, so two copies compare whole.
struct ScreenImage {
  uint8_t bytes[kMostScreenBytes] = {};
  int16_t rows = 0, cols = 0;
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
  uint8_t cells[kMostScreenBytes];  // rows of cols pairs, row after row
  // By cell: the number of the text cell there (console/text_screen.h), 0
  // for a byte cell. Only looked at once a text cell has been written.
  uint32_t text[kMostScreenCells];
  bool anyText = false;
  int textExtent = 0;  // text[] past this is all 0
  int16_t rows = kScreenRows, cols = kScreenCols;
  int16_t cursorRow = 0;
  int16_t cursorCol = 0;
  CursorType cursor;
  static constexpr int kMaxScrolls = 16;
  ScrollOp scrolls[kMaxScrolls];
  int scrollCount = 0;
  bool scrollOverflow = false;  // more scrolls than logged: redraw by diff alone
  // Set by a caller whose window moved on by the logged scrolls and nothing
  // else but a row or two (a followed file's new lines): they go out unpriced
  // and no other shift is looked for, a frame's trials being most of its
  // time on a cold cache. Cleared with the log.
  bool scrollsSure = false;
  uint32_t generation = 0;  // bumped by every change, so a back end can skip idle draws
};

// The one screen of the process.
VideoBuffer& video();
// Blank screen (blanks in attribute 7), cursor at (0,0), shown, nothing logged.
void resetVideo();
// Cell access for back ends and tests; out-of-range positions read as 0.
// cellChar is a test hook: the back ends read the buffer whole.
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

// A copy of the screen in a store of the caller's, of `capacity` bytes: the
// console's 4000 for a screen that keeps its size, kMostScreenBytes for one
// that follows the terminal. Rows past the store are not kept.
struct ScreenCopy {
  uint8_t* bytes = nullptr;
  int capacity = 0;
  int16_t rows = 0, cols = 0;
};

// Whole-screen copies, the form every save and restore takes. A copy read
// before a resize goes back at the top left, the rest of the screen blank.
void readScreen(ScreenImage& image);
void writeScreen(const ScreenImage& image);
void readScreen(ScreenCopy& copy);
void writeScreen(const ScreenCopy& copy);
