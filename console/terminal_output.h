// Drawing the video buffer on a terminal: the last drawn screen is kept and
// compared, so only changed cells go out, and scrolls (logged by the Vio
// services, or rows redrawn one line on) become terminal scrolls. Nothing
// here writes to the terminal: bytes are appended to a string, which the
// terminal back end writes. The renderer tries scrolls and prices frames on
// scratch renderers of its own, kept between frames for their memory.
#pragma once
#include <cstdint>
#include <string>

#include "console/vio.h"

// What the terminal can do, from terminfo. Cursor motion, colours, scroll
// regions and erasing are ANSI sequences, which every terminal we meet
// (xterm and its kin, tmux, screen, rxvt, the Linux console) understands.
struct TerminalCaps {
  int colours = 16;  // 16, 8 (bright foregrounds as bold), or 0 (monochrome)
  // Text cells' own colours beyond the 16: the 256-colour palette (terminfo
  // colors), direct colour (terminfo RGB or Tc); otherwise the nearest of
  // the colours there are.
  bool palette256 = false;
  bool directColour = false;
  // Frames may hold text cells (console/text_screen.h): the frame bound
  // makes room for their characters and colours.
  bool textCells = false;
  bool dim = true;   // SGR 2 shows (terminfo dim); without it monochrome dim is underlined
  bool utf8 = true;  // glyphs in UTF-8; otherwise line drawing and ASCII look-alikes
  // Without UTF-8: the terminal's line-drawing set (terminfo acsc, smacs,
  // rmacs); acsMap[vt100 character] is the character to send, 0 for none.
  char acsMap[128] = {};
  std::string acsEnter, acsLeave;
  bool backColourErase = true;  // erased cells take the current background
  bool scrollRegion = true;     // a settable scroll region
  bool scrollLines = true;      // SU and SD (terminfo indn, rin): the region scrolled by n lines at once
  bool eraseChars = true;       // ECH
  bool repeatChar = true;       // REP: the last glyph repeated n times
  std::string cursorShow = "\x1b[?25h";
  std::string cursorHide = "\x1b[?25l";
};

struct ScreenRenderer {
  TerminalCaps caps;
  int termRows = kScreenRows;
  int termCols = kScreenCols;
  // Each cell as last drawn (character | attribute << 8), or kUnknown.
  static constexpr uint32_t kUnknown = 0xFFFFFFFF;
  // Rows of kMostScreenCols, whatever the screen's width.
  uint32_t shown[kMostScreenCells];
  int pen = -1;                           // the terminal's current colours and modes; -1 unknown
  int cursorRow = -1, cursorCol = -1;     // the terminal's cursor; -1 unknown
  int cursorVisible = -1;                 // -1 unknown
  int regionTop = -1, regionBottom = -1;  // the scroll region; -1 unknown
  bool clearFirst = true;                 // the next draw clears the terminal first
  bool acsOn = false;                     // the line-drawing set is selected
  // The terminal's pen when it is a text cell's (pen is then kTextPen).
  char textSgr[64] = {};
  int textSgrLength = 0;
  uint32_t textEpoch = 0;     // of the text cell numbers in shown
  bool anyTextShown = false;  // a text cell has been drawn since the reset
  static constexpr int kTextPen = -2;
};

// Forgets what the terminal shows (at start, after a resize or a suspend):
// the next draw clears it and paints everything.
void rendererReset(ScreenRenderer& r, int termRows, int termCols);
// Brings the terminal in line with the video buffer and consumes its scroll log.
void renderScreen(ScreenRenderer& r, VideoBuffer& v, std::string& out);
// The most bytes one renderScreen and placeCursor can append: a string with
// that capacity draws any frame without asking for memory.
size_t frameBytesBound(const TerminalCaps& caps, int rows = kScreenRows, int cols = kScreenCols);
// Sets aside the memory a frame of that size takes: the frame's own bytes
// and what pricing its scrolls needs; throws std::bad_alloc when it cannot.
void reserveRendering(std::string& frame, const TerminalCaps& caps, int rows, int cols);
// Moves the terminal's cursor to the video buffer's cursor, shown or not.
void placeCursor(ScreenRenderer& r, const VideoBuffer& v, std::string& out);
// The pen of an attribute, as the renderer compares them (for tests): the
// foreground 0-15 and background 0-15 << 4 as ANSI colours, and the modes.
constexpr int kPenBold = 1 << 8, kPenReverse = 1 << 9, kPenUnderline = 1 << 10, kPenDim = 1 << 11;
int penForAttr(const TerminalCaps& caps, uint8_t attr);
// PC colour c as an ANSI colour number.
inline int ansiColour(int c) { return (((c & 1) << 2) | (c & 2) | ((c & 4) >> 2)) + (c & 8); }
// The SGR sequence that sets the terminal's pen for a text cell that has
// colours or styles of its own: its attribute's pen, its styles, and its
// colours as the terminal can show them (direct, else the nearest of the
// 256, 16 or 8; none on a monochrome terminal or under NO_COLOR).
std::string textCellSgr(const TerminalCaps& caps, const struct TextCell& cell);
// The nearest of the first `count` (8, 16 or 256) indexed colours to 0xRRGGBB.
int nearestIndexedColour(uint32_t rgb, int count);
// The ASCII look-alike shown for byte b when the terminal has no UTF-8.
char asciiLookalike(uint8_t b);
// The VT100 line-drawing character for byte b (as in terminfo's acsc), or 0.
char acsCharacter(uint8_t b);
