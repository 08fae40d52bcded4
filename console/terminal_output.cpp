// The incremental renderer. A frame: logged scrolls that pay off become
// terminal scrolls inside a scroll region (a window's too, when the rest of
// its rows stands still), and so do rows redrawn some lines on (by one line
// up to the window's height less one), each scroll priced by the bytes the
// whole frame would send with it and without; then each
// changed cell is drawn, with the fewest cursor moves and colour changes we
// can manage, a run of one cell repeated by the terminal, and a blank row end
// erased rather than written.
#include "console/terminal_output.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "console/codepage.h"
#include "console/text_screen.h"
#include "console/text_width.h"

namespace {

constexpr int kBold = kPenBold, kReverse = kPenReverse;
constexpr int kModes = kPenBold | kPenReverse | kPenUnderline | kPenDim;

void appendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = char('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

// The shortest of the moves every ANSI terminal has: CUP, or a move in the
// column (VPA, CUU/CUD where no scroll region margin stops them, a line feed
// where it does not scroll) and one in the row (CR, CUF/CUB or CHA).
void moveCursor(ScreenRenderer& r, std::string& out, int row, int col) {
  if (r.cursorRow == row && r.cursorCol == col) return;
  auto sequence = [](std::string& to, int n, char final) {
    to += "\x1b[";
    if (n != 1) appendNumber(to, n);
    to += final;
  };
  std::string best = "\x1b[";
  if (row > 0 || col > 0) appendNumber(best, row + 1);
  if (col > 0) {
    best += ';';
    appendNumber(best, col + 1);
  }
  best += 'H';
  if (r.cursorRow >= 0 && r.cursorCol >= 0) {
    std::string vertical;
    if (row != r.cursorRow) {
      sequence(vertical, row + 1, 'd');
      // A relative move stops at a margin of the scroll region it starts in.
      bool known = r.regionTop >= 0 && r.regionBottom >= 0;
      bool stopped = row < r.cursorRow ? r.cursorRow >= r.regionTop && row < r.regionTop
                                       : r.cursorRow <= r.regionBottom && row > r.regionBottom;
      std::string relative;
      int n = row < r.cursorRow ? r.cursorRow - row : row - r.cursorRow;
      if (known && !stopped) sequence(relative, n, row < r.cursorRow ? 'A' : 'B');
      if (!relative.empty() && relative.size() < vertical.size()) vertical = relative;
      // A line feed is one line down where it does not scroll (terminfo's
      // cud1 on xterm and its kin); raw output sends it as it is.
      if (known && row == r.cursorRow + 1 && r.cursorRow != r.regionBottom && row < r.termRows)
        vertical.assign(1, '\n');
    }
    std::string horizontal;
    if (col != r.cursorCol) {
      int n = col > r.cursorCol ? col - r.cursorCol : r.cursorCol - col;
      std::string relative, absolute;
      sequence(relative, n, col > r.cursorCol ? 'C' : 'D');
      sequence(absolute, col + 1, 'G');
      horizontal = col == 0 ? "\r" : relative.size() <= absolute.size() ? relative : absolute;
    }
    if (vertical.size() + horizontal.size() < best.size()) best = vertical + horizontal;
  }
  out += best;
  r.cursorRow = row;
  r.cursorCol = col;
}

// The colours a cell written now shows. With 16 colours the terminal may be
// in reverse video (kReverse in r.pen, its colours the other way round):
// switching between two pens that are each other swapped (a list and its
// bar, text and a status line) is then SGR 7 or 27, not two colours.
int visiblePen(const ScreenRenderer& r) {
  if (r.pen < 0 || !(r.pen & kReverse) || r.caps.colours < 16) return r.pen;
  return ((r.pen & 15) << 4) | ((r.pen >> 4) & 15);
}

void appendColour(std::string& parts, int n, bool background) {
  if (!parts.empty()) parts += ';';
  appendNumber(parts, (n < 8 ? 30 : 90 - 8) + n + (background ? 10 : 0));
}

// Sets the colours of a 16-colour pen by the shorter of the plain and the
// reversed form; `plain` asks for the plain form (erases and scrolls fill in
// what the terminal takes for the background, which differs between
// terminals under reverse video).
void setColours(ScreenRenderer& r, std::string& out, int pen, bool plain) {
  bool known = r.pen >= 0, reversed = known && (r.pen & kReverse);
  if (known && visiblePen(r) == pen && !(plain && reversed)) return;
  int fg = pen & 15, bg = (pen >> 4) & 15;
  auto form = [&](bool reverse, int termFg, int termBg) {
    std::string parts;
    if (!known) {
      parts = reverse ? "0;7" : "0";
      appendColour(parts, termFg, false);
      appendColour(parts, termBg, true);
      return parts;
    }
    if (reversed != reverse) parts = reverse ? "7" : "27";
    if ((r.pen & 15) != termFg) appendColour(parts, termFg, false);
    if (((r.pen >> 4) & 15) != termBg) appendColour(parts, termBg, true);
    return parts;
  };
  std::string direct = form(false, fg, bg);
  std::string swapped = plain ? std::string() : form(true, bg, fg);
  bool swap = !plain && swapped.size() < direct.size();
  out += "\x1b[";
  out += swap ? swapped : direct;
  out += 'm';
  r.pen = swap ? (bg | fg << 4 | kReverse) : pen;
}

void setPen(ScreenRenderer& r, std::string& out, int pen, bool plain = false) {
  if (r.caps.colours >= 16 && !(pen & kModes)) return setColours(r, out, pen, plain);
  if (r.pen == pen) return;
  int old = r.pen;
  bool mono = r.caps.colours == 0;
  // At most "0;1;2;4;7;97;107": built in place, drawing asks for no memory.
  std::string::size_type start = out.size();
  out += "\x1b[";
  auto add = [&](int n) {
    if (out.size() > start + 2) out += ';';
    appendNumber(out, n);
  };
  // A mode is turned off by starting again from the plain pen.
  bool reset = old < 0 || (old & kModes & ~pen) != 0;
  if (reset) {
    add(0);
    old = 0;
  }
  if ((pen & kBold) && !(old & kBold)) add(1);
  if ((pen & kPenDim) && !(old & kPenDim)) add(2);
  if ((pen & kPenUnderline) && !(old & kPenUnderline)) add(4);
  if ((pen & kReverse) && !(old & kReverse)) add(7);
  if (!mono) {
    int fg = pen & 15, bg = (pen >> 4) & 15;
    if (reset || fg != (old & 15)) add(fg < 8 ? 30 + fg : 90 + fg - 8);
    if (reset || bg != ((old >> 4) & 15)) add(bg < 8 ? 40 + bg : 100 + bg - 8);
  }
  out += 'm';
  r.pen = pen;
}

void selectAcs(ScreenRenderer& r, std::string& out, bool on) {
  if (r.acsOn == on) return;
  out += on ? r.caps.acsEnter : r.caps.acsLeave;
  r.acsOn = on;
}

void appendGlyph(ScreenRenderer& r, std::string& out, uint8_t b) {
  if (!r.caps.utf8) {
    char acs = acsCharacter(b);
    char sent = acs && !r.caps.acsEnter.empty() ? r.caps.acsMap[uint8_t(acs) & 127] : 0;
    selectAcs(r, out, sent != 0);
    out += sent ? sent : asciiLookalike(b);
    return;
  }
  char buf[4];
  int n = encodeUtf8(cp437ToUnicode(b), buf);
  out.append(buf, size_t(n));
}

// The stride of what the renderer knows of the terminal.
constexpr int kShownStride = kMostScreenCols;

// What the renderer keeps of a text cell: its number in the table of text
// cells, marked as drawn whole or, for half of a wide character whose other
// half is not beside it, as a blank.
constexpr uint32_t kTextValue = 0x80000000u, kOrphanValue = 0x40000000u, kTextNumber = 0x00FFFFFFu;

bool isText(uint32_t cell) {
  return cell != ScreenRenderer::kUnknown && (cell & (kTextValue | kOrphanValue));
}
const TextCell& textOf(uint32_t cell) { return textCellByNumber(cell & kTextNumber); }
// Half of a wide character drawn whole.
bool isWideLead(uint32_t cell) { return isText(cell) && (cell & kTextValue) && textOf(cell).width == 2; }
bool isWideTail(uint32_t cell) { return isText(cell) && (cell & kTextValue) && textOf(cell).width == 0; }

// Out of line, so that cellValue (on every cell of every frame tried) stays
// small enough to be inlined.
[[gnu::noinline]] uint32_t textValue(const VideoBuffer& v, int i, int col, uint32_t n) {
  const TextCell& t = textCellByNumber(n);
  bool whole = true;
  if (t.width == 2)
    whole = col + 1 < v.cols && v.text[i + 1] && textCellByNumber(v.text[i + 1]).width == 0;
  else if (t.width == 0)
    whole = col > 0 && v.text[i - 1] && textCellByNumber(v.text[i - 1]).width == 2;
  return (whole ? kTextValue : kOrphanValue) | n;
}

uint32_t cellValue(const VideoBuffer& v, int row, int col) {
  int i = row * v.cols + col;
  if (v.anyText && v.text[i]) return textValue(v, i, col, v.text[i]);
  return uint32_t(v.cells[2 * i]) | uint32_t(v.cells[2 * i + 1]) << 8;
}

bool isBlank(uint32_t cell) {
  uint8_t ch = uint8_t(cell);
  return cell < 0x10000 && (ch == ' ' || ch == 0);
}

// True when a terminal showing cell `shown` shows `want` already. With 16
// colours the pen holds nothing but the colours, and a blank's foreground
// does not show: blanks on one background look alike. (With 8 colours bold
// stands for the bright half, and monochrome pens are modes: there every
// cell is compared whole.)
bool looksSame(const ScreenRenderer& r, uint32_t shown, uint32_t want) {
  if (shown == want) return true;
  return r.caps.colours >= 16 && isBlank(shown) && isBlank(want) && ((shown ^ want) & 0xF000) == 0 &&
         shown != ScreenRenderer::kUnknown;
}

// Rows of [top, bottom] that would show right if the terminal scrolled them by
// `shift` (positive: content moves up), set against those that show right now.
int rowsRight(const ScreenRenderer& r, const VideoBuffer& v, int top, int bottom, int shift, int cols) {
  int right = 0;
  for (int row = top; row <= bottom; ++row) {
    int from = row + shift;
    if (from < top || from > bottom) continue;
    bool same = true;
    for (int c = 0; c < cols && same; ++c)
      same = looksSame(r, r.shown[from * kShownStride + c], cellValue(v, row, c));
    right += same;
  }
  return right;
}

// True when every column of rows [top, bottom] outside [left, right] shows the
// same cell in all of them (blanks, a frame's sides): a terminal scroll of
// those rows then leaves the columns as they were.
bool sidesStill(const ScreenRenderer& r, int top, int bottom, int left, int right, int cols) {
  for (int c = 0; c < cols; ++c) {
    if (c >= left && c <= right) continue;
    uint32_t first = r.shown[top * kShownStride + c];
    if (first == ScreenRenderer::kUnknown) return false;
    for (int row = top + 1; row <= bottom; ++row)
      if (r.shown[row * kShownStride + c] != first) return false;
  }
  return true;
}

// The blank cell a terminal with background colour erase leaves behind in
// the pen: a space in the attribute of that pen, or kUnknown when the pen
// names no attribute (default colours, reverse, monochrome).
uint32_t erasedCell(const ScreenRenderer& r) {
  if (!r.caps.backColourErase || r.pen < 0 || (r.pen & kReverse) || r.caps.colours < 8)
    return ScreenRenderer::kUnknown;
  int fg = ansiColour(r.pen & 15), bg = ansiColour((r.pen >> 4) & 15);
  if (r.caps.colours < 16) {
    if (r.pen & (8 | 8 << 4)) return ScreenRenderer::kUnknown;
    fg |= (r.pen & kBold) ? 8 : 0;
  } else if (r.pen & kBold) {
    return ScreenRenderer::kUnknown;
  }
  return uint32_t(' ') | uint32_t(fg | bg << 4) << 8;
}

// The pen whose erase leaves most of `row` (of the frame to come) right: that
// of the attribute most of its blanks have, or -1 when it has none.
int fillPen(const ScreenRenderer& r, const VideoBuffer& v, int row, int cols) {
  int count[256] = {};
  int best = -1;
  for (int c = 0; c < cols; ++c) {
    uint32_t cell = cellValue(v, row, c);
    if (cell > 0xFFFF || uint8_t(cell) != ' ') continue;
    int a = int(cell >> 8);
    ++count[a];
    if (best < 0 || count[a] > count[best]) best = a;
  }
  return best < 0 ? -1 : penForAttr(r.caps, uint8_t(best));
}

// Scrolls rows [top, bottom] of the terminal by n lines and moves what the
// renderer knows of them along; the rows scrolled in are blank in the pen's
// background where the terminal erases so, else unknown.
void terminalScroll(ScreenRenderer& r, const VideoBuffer& v, int top, int bottom, int n, bool up, int cols,
                    std::string& out) {
  // The scroll clears the terminal's whole row width in the current
  // background: right of the screen that must stay the terminal's own.
  if (r.termCols > v.cols && r.pen != -1) {
    out += "\x1b[0m";
    r.pen = -1;
  } else if (r.termCols <= v.cols && r.caps.backColourErase) {
    // Scroll in the colours the row coming in is mostly blank in: those
    // blanks are then right already.
    int pen = fillPen(r, v, up ? bottom : top, cols);
    if (pen >= 0) setPen(r, out, pen, true);
  }
  // The region stays set until another scroll needs another one (the
  // hand-back resets it), so a run of scrolls in one text area pays once.
  if (r.regionTop != top || r.regionBottom != bottom) {
    out += "\x1b[";
    appendNumber(out, top + 1);
    out += ';';
    appendNumber(out, bottom + 1);
    out += 'r';
    r.regionTop = top;
    r.regionBottom = bottom;
    r.cursorRow = r.cursorCol = -1;  // a new scroll region homes the cursor
  }
  // A line feed at the bottom margin (a reverse one at the top) scrolls and
  // keeps the column: a cursor already on that row stays where it is. SU and
  // SD scroll the region by n lines wherever the cursor is, and leave it
  // there: the shorter of the two goes out.
  int edge = up ? bottom : top;
  std::string move;
  const int row = r.cursorRow, col = r.cursorCol;
  if (r.cursorRow != edge || r.cursorCol < 0) moveCursor(r, move, edge, 0);
  size_t feeds = move.size() + size_t(n) * (up ? 1 : 2);
  size_t counted = n == 1 ? 3 : 3 + size_t(n >= 10) + size_t(n >= 100) + 1;
  if (r.caps.scrollLines && counted < feeds) {
    r.cursorRow = row;
    r.cursorCol = col;
    out += "\x1b[";
    if (n != 1) appendNumber(out, n);
    out += up ? 'S' : 'T';
  } else {
    out += move;
    for (int i = 0; i < n; ++i) out += up ? "\n" : "\x1bM";
  }
  uint32_t* s = r.shown;
  const uint32_t blank = erasedCell(r);
  if (up) {
    for (int row = top; row + n <= bottom; ++row)
      std::memcpy(s + row * kShownStride, s + (row + n) * kShownStride, sizeof(uint32_t) * size_t(cols));
    for (int row = bottom - n + 1; row <= bottom; ++row) std::fill_n(s + row * kShownStride, cols, blank);
  } else {
    for (int row = bottom; row - n >= top; --row)
      std::memcpy(s + row * kShownStride, s + (row - n) * kShownStride, sizeof(uint32_t) * size_t(cols));
    for (int row = top; row < top + n; ++row) std::fill_n(s + row * kShownStride, cols, blank);
  }
}

void applyScroll(ScreenRenderer& r, const VideoBuffer& v, const ScrollOp& op, int visRows, int visCols,
                 std::string& out) {
  int top = op.top, bottom = std::min<int>(op.bottom, visRows - 1);
  if (top >= bottom || top < 0) return;
  // A window's scroll: a terminal scroll of its rows when the rest of the rows stands still.
  if ((op.left != 0 || op.right < visCols - 1) && !sidesStill(r, top, bottom, op.left, op.right, visCols))
    return;
  int n = op.lines;
  if (n <= 0 || n > bottom - top) return;
  int shift = op.up ? n : -n;
  if (rowsRight(r, v, top, bottom, shift, visCols) <= rowsRight(r, v, top, bottom, 0, visCols) + 1) return;
  terminalScroll(r, v, top, bottom, n, op.up, visCols, out);
}

// Cost in bytes of rewriting cells [from, to) of a row in `pen`, or -1 when
// one of them is not known to show already what it should, in that pen.
int rewriteCost(const ScreenRenderer& r, const VideoBuffer& v, int row, int from, int to, int pen) {
  int cost = 0;
  for (int c = from; c < to; ++c) {
    uint32_t cell = cellValue(v, row, c);
    if (isText(cell) || !looksSame(r, r.shown[row * kShownStride + c], cell)) return -1;
    if (penForAttr(r.caps, uint8_t(cell >> 8)) != pen) return -1;
    uint32_t u = r.caps.utf8 ? cp437ToUnicode(uint8_t(cell)) : 'x';
    cost += u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
  }
  return cost;
}

// The RGB of indexed colour n as xterm's palette has it.
uint32_t indexedRgb(int n) {
  static constexpr uint32_t kSixteen[16] = {0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD,
                                            0x00CDCD, 0xE5E5E5, 0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00,
                                            0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (n < 16) return kSixteen[n];
  if (n >= 232) {
    uint32_t g = uint32_t(8 + 10 * (n - 232));
    return g << 16 | g << 8 | g;
  }
  static constexpr uint32_t kLevels[6] = {0, 95, 135, 175, 215, 255};
  n -= 16;
  return kLevels[n / 36] << 16 | kLevels[n / 6 % 6] << 8 | kLevels[n % 6];
}

// A bounded store for one SGR sequence: drawing asks for no memory.
struct SgrText {
  char text[sizeof ScreenRenderer::textSgr];
  int length = 0;
  void add(const char* s) {
    while (*s && length < int(sizeof text)) text[length++] = *s++;
  }
  void number(int n) {
    char buf[12];
    int len = 0;
    do {
      buf[len++] = char('0' + n % 10);
      n /= 10;
    } while (n > 0);
    while (len > 0 && length < int(sizeof text)) text[length++] = buf[--len];
  }
  void param(int n) {
    add(";");
    number(n);
  }
};

// An ANSI colour 0-15 as SGR parameters.
void addAnsiColour(SgrText& t, int n, bool background) {
  t.param((n < 8 ? 30 + n : 90 + n - 8) + (background ? 10 : 0));
}

void addTextColour(SgrText& t, const TerminalCaps& caps, uint32_t colour, bool background) {
  uint32_t kind = colour & kColourKind;
  int index = -1;
  uint32_t rgb = colour & 0xFFFFFF;
  if (kind == kColourIndexed) {
    index = int(colour & 0xFF);
    rgb = indexedRgb(index);
  }
  if (kind == kColourDirect && caps.directColour) {
    t.param(background ? 48 : 38);
    t.param(2);
    t.param(int(rgb >> 16));
    t.param(int((rgb >> 8) & 0xFF));
    t.param(int(rgb & 0xFF));
    return;
  }
  if (index >= 16 || (index < 0 && (caps.palette256 || caps.directColour))) {
    if (caps.palette256 || caps.directColour) {
      t.param(background ? 48 : 38);
      t.param(5);
      t.param(index >= 0 ? index : nearestIndexedColour(rgb, 256));
      return;
    }
    index = -1;
  }
  if (index < 0) index = nearestIndexedColour(rgb, caps.colours >= 16 ? 16 : 8);
  addAnsiColour(t, caps.colours >= 16 ? index : index & 7, background);
}

SgrText textSgrOf(const TerminalCaps& caps, const TextCell& cell) {
  SgrText t;
  t.add("\x1b[0");
  int base = penForAttr(caps, cell.attr);
  bool colour = caps.colours != 0;
  bool reverse = bool(base & kPenReverse) != bool(cell.style & kStyleReverse);
  if ((base & kPenBold) || (cell.style & kStyleBold)) t.param(1);
  if ((base & kPenDim) || (cell.style & kStyleDim)) t.param(2);
  if (cell.style & kStyleItalic) t.param(3);
  if ((base & kPenUnderline) || (cell.style & kStyleUnderline)) t.param(4);
  if (reverse) t.param(7);
  if (colour) {
    if (cell.fg == kColourDefault)
      addAnsiColour(t, base & 15, false);
    else
      addTextColour(t, caps, cell.fg, false);
    if (cell.bg == kColourDefault)
      addAnsiColour(t, (base >> 4) & 15, true);
    else
      addTextColour(t, caps, cell.bg, true);
  }
  t.add("m");
  return t;
}

void setTextPen(ScreenRenderer& r, std::string& out, const TextCell& cell) {
  // In the attribute's own colours with no style, the cell takes the pen
  // of byte cells: text and the ASCII beside it need no change between.
  if (cell.fg == kColourDefault && cell.bg == kColourDefault && !(cell.style & kStylesShown))
    return setPen(r, out, penForAttr(r.caps, cell.attr));
  SgrText t = textSgrOf(r.caps, cell);
  if (r.pen == ScreenRenderer::kTextPen && t.length == r.textSgrLength &&
      std::memcmp(t.text, r.textSgr, size_t(t.length)) == 0)
    return;
  out.append(t.text, size_t(t.length));
  std::memcpy(r.textSgr, t.text, size_t(t.length));
  r.textSgrLength = t.length;
  r.pen = ScreenRenderer::kTextPen;
}

// Whether the terminal may give the character another width than ours:
// emoji and characters newer than the terminal's tables, the ambiguous
// ones. After those the cursor is placed anew. Latin, Greek, Cyrillic and
// the other alphabets, and the CJK blocks, every terminal counts alike.
bool widthUncertain(const TextCell& t) {
  char32_t c = t.ch;
  if (c < 0x1100) return false;
  if ((c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
      (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
      (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6))
    return false;
  return true;
}

// Draws the text cell at column c (both halves of a wide character); the
// last column drawn.
int drawTextCell(ScreenRenderer& r, const VideoBuffer& v, int row, int c, uint32_t want, int visCols,
                 std::string& out) {
  uint32_t* shown = r.shown + row * kShownStride;
  const TextCell& t = textOf(want);
  // A wide character at the visible edge has its right half cut off.
  if (isWideLead(want) && c + 1 >= visCols) want = (want & ~kTextValue) | kOrphanValue;
  if (isWideTail(want)) {
    // Never drawn alone: its left half is drawn with it.
    drawTextCell(r, v, row, c - 1, cellValue(v, row, c - 1), visCols, out);
    return c;
  }
  // A short gap of byte cells that are right already is written over in the
  // current pen rather than stepped across, as for byte cells.
  if (r.cursorRow == row && r.cursorCol >= 0 && r.cursorCol < c) {
    int n = c - r.cursorCol, step = n == 1 ? 3 : n < 10 ? 4 : 5;
    int gap = rewriteCost(r, v, row, r.cursorCol, c, visiblePen(r));
    if (gap >= 0 && gap < step) {
      for (int k = r.cursorCol; k < c; ++k) {
        shown[k] = cellValue(v, row, k);
        appendGlyph(r, out, uint8_t(shown[k]));
      }
      r.cursorCol = c;
    }
  }
  moveCursor(r, out, row, c);
  setTextPen(r, out, t);
  r.anyTextShown = true;
  int width = 1;
  if (want & kOrphanValue) {
    out += ' ';
  } else if (!r.caps.utf8) {
    // No characters beyond ASCII to be had: a look-alike per column.
    width = t.width == 2 ? 2 : 1;
    out.append(size_t(width), t.ch >= 0x20 && t.ch < 0x7F ? char(t.ch) : '?');
  } else {
    char buf[4];
    out.append(buf, size_t(encodeUtf8(t.ch, buf)));
    for (char32_t m : t.marks) {
      if (m == 0) break;
      out.append(buf, size_t(encodeUtf8(m, buf)));
    }
    width = t.width == 2 ? 2 : 1;
  }
  shown[c] = want;
  if (width == 2) shown[c + 1] = cellValue(v, row, c + 1);
  int next = c + width;
  bool placed = next < r.termCols && !(r.caps.utf8 && widthUncertain(t));
  r.cursorCol = placed ? next : -1;
  if (!placed) r.cursorRow = -1;
  return next - 1;
}

// Before a row with text cells is drawn: a terminal writing over one half
// of a wide character blanks the other, which must then be drawn again.
void forgetBrokenHalves(ScreenRenderer& r, const VideoBuffer& v, int row, int visCols) {
  uint32_t* shown = r.shown + row * kShownStride;
  for (int c = 0; c < visCols; ++c) {
    uint32_t was = shown[c], want = cellValue(v, row, c);
    if (was == want) continue;
    if (isWideLead(was) && c + 1 < kShownStride) shown[c + 1] = ScreenRenderer::kUnknown;
    if ((isWideTail(was) || isWideTail(want)) && c > 0) shown[c - 1] = ScreenRenderer::kUnknown;
  }
}

// Whether a row of byte cells shows right already, cell for cell: most rows
// of a frame do, and each frame tried draws every row.
bool rowShownAlready(const ScreenRenderer& r, const VideoBuffer& v, int row, int visCols) {
  const uint32_t* shown = r.shown + row * kShownStride;
  const uint8_t* cells = v.cells + 2 * row * v.cols;
  uint32_t differ = 0;
  for (int c = 0; c < visCols; ++c)
    differ |= shown[c] ^ (uint32_t(cells[2 * c]) | uint32_t(cells[2 * c + 1]) << 8);
  return differ == 0;
}

void drawRow(ScreenRenderer& r, const VideoBuffer& v, int row, int visCols, std::string& out) {
  uint32_t* shown = r.shown + row * kShownStride;
  if (!v.anyText && !r.anyTextShown && rowShownAlready(r, v, row, visCols)) return;
  if (v.anyText || r.anyTextShown) forgetBrokenHalves(r, v, row, visCols);
  // Where the row's blank tail in one attribute begins; looked for only
  // when a cell is to be drawn: most rows of a frame are right already.
  int tail = -1;
  auto blankTail = [&] {
    if (tail < 0) {
      tail = visCols;
      const uint32_t last = cellValue(v, row, visCols - 1) >> 8;
      while (tail > 0 && isBlank(cellValue(v, row, tail - 1)) && (cellValue(v, row, tail - 1) >> 8) == last)
        --tail;
    }
    return tail;
  };
  bool canErase = r.caps.backColourErase && r.caps.colours != 0 &&
                  (visCols == r.termCols || (r.caps.eraseChars && visCols == v.cols));
  for (int c = 0; c < visCols; ++c) {
    uint32_t want = cellValue(v, row, c);
    if (isText(want) && c + 1 >= visCols && isWideLead(want)) want = (want & ~kTextValue) | kOrphanValue;
    if (looksSame(r, shown[c], want)) continue;
    if (isText(want)) {
      c = drawTextCell(r, v, row, c, want, visCols, out);
      continue;
    }
    if (canErase && visCols - c > 3 && c >= blankTail()) {
      moveCursor(r, out, row, c);
      setPen(r, out, penForAttr(r.caps, uint8_t(want >> 8)), true);
      if (visCols == r.termCols) {
        out += "\x1b[K";
      } else {
        out += "\x1b[";
        appendNumber(out, visCols - c);
        out += 'X';
      }
      for (int k = c; k < visCols; ++k) shown[k] = cellValue(v, row, k);
      return;
    }
    int wantPen = penForAttr(r.caps, uint8_t(want >> 8));
    if (r.cursorRow == row && r.cursorCol >= 0 && r.cursorCol < c) {
      // A short gap of cells that are right already is written over rather
      // than stepped across: in the current pen, or in the next cell's when
      // that is the gap's (the colour change is due anyway).
      int n = c - r.cursorCol, step = n == 1 ? 3 : n < 10 ? 4 : 5;
      int gap = rewriteCost(r, v, row, r.cursorCol, c, visiblePen(r));
      if (gap < 0 && (gap = rewriteCost(r, v, row, r.cursorCol, c, wantPen)) >= 0 && gap < step)
        setPen(r, out, wantPen);
      if (gap >= 0 && gap < step) {
        for (int k = r.cursorCol; k < c; ++k) {
          shown[k] = cellValue(v, row, k);
          appendGlyph(r, out, uint8_t(shown[k]));
        }
        r.cursorCol = c;
      }
    }
    moveCursor(r, out, row, c);
    setPen(r, out, wantPen);
    appendGlyph(r, out, uint8_t(want));
    shown[c] = want;
    // A run of the same cell (a frame's edge, a rule): the glyph once, then the
    // terminal repeats it. A blank tail is left to the erase above.
    if (r.caps.repeatChar) {
      int limit = canErase && visCols - blankTail() > 3 ? tail : visCols;
      int end = c + 1;
      while (end < limit && cellValue(v, row, end) == want) ++end;
      // libvterm takes a repeat that stops one short of the last column as if
      // it had filled it, and wraps the next glyph: that column is written.
      if (end == r.termCols - 1) --end;
      int n = end - c - 1;
      char32_t u = r.caps.utf8 ? cp437ToUnicode(uint8_t(want)) : 'x';
      int glyphBytes = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
      if (n * glyphBytes > 3 + (n >= 10) + (n >= 100)) {
        out += "\x1b[";
        appendNumber(out, n);
        out += 'b';
        std::fill(shown + c + 1, shown + end, want);
        c = end - 1;
      }
    }
    // At the terminal's last column the cursor waits to wrap: place it anew.
    r.cursorCol = c + 1 < r.termCols ? c + 1 : -1;
    if (r.cursorCol < 0) r.cursorRow = -1;
  }
}

// Renderers to try parts of a frame on: one for a scroll, one for pricing
// the rows after it. A whole copy would take the store of every cell of the
// largest screen (320 KB) several times a frame; a trial needs only the
// rows the terminal shows.
ScreenRenderer g_scrollTrial, g_priceTrial;
// The cells of the frame to come, rows of its width, read once for the
// search for shifted rows.
uint32_t g_wantCells[kMostScreenCells];
std::string g_priceBytes;  // what a priced frame would send, kept for its capacity (see reserveRendering)

// Makes `to` the state of `from` for the first `rows` rows of cells.
void copyState(ScreenRenderer& to, const ScreenRenderer& from, int rows) {
  to.caps = from.caps;
  to.termRows = from.termRows;
  to.termCols = from.termCols;
  // Only the columns the terminal shows are ever read: a row of 80 is a
  // fifth of the stride, and a trial is made several times a frame.
  const int cols = std::min(from.termCols, kShownStride);
  for (int row = 0; row < rows; ++row)
    std::memcpy(to.shown + row * kShownStride, from.shown + row * kShownStride,
                sizeof(uint32_t) * size_t(cols));
  to.pen = from.pen;
  to.cursorRow = from.cursorRow;
  to.cursorCol = from.cursorCol;
  to.cursorVisible = from.cursorVisible;
  to.regionTop = from.regionTop;
  to.regionBottom = from.regionBottom;
  to.clearFirst = from.clearFirst;
  to.acsOn = from.acsOn;
}

// The bytes the rest of a frame would send from the state `r`: every row
// brought in line by the cell diff, and the cursor placed. A price past
// `limit` only has to lose: the count stops soon after it, still above it,
// so a frame set against a cheap one costs a row or two, not a whole draw.
size_t priceRows(const ScreenRenderer& r, const VideoBuffer& v, int visRows, int visCols,
                 size_t limit = SIZE_MAX) {
  ScreenRenderer& trial = g_priceTrial;
  copyState(trial, r, visRows);
  std::string& out = g_priceBytes;
  out.clear();
  for (int row = 0; row < visRows; ++row) {
    drawRow(trial, v, row, visCols, out);
    if (out.size() > limit) return out.size();
  }
  selectAcs(trial, out, false);
  if (v.cursor.attr != -1 && v.cursorRow < visRows && v.cursorCol < visCols)
    moveCursor(trial, out, v.cursorRow, v.cursorCol);
  return out.size();
}

// The logged scrolls as terminal scrolls, where they pay: what they send and
// what the cell diff then has left is set against the cell diff alone.
void applyLoggedScrolls(ScreenRenderer& r, const VideoBuffer& v, int visRows, int visCols, std::string& out) {
  if (v.scrollCount == 0) return;
  ScreenRenderer& trial = g_scrollTrial;
  copyState(trial, r, visRows);
  std::string moves;
  for (int i = 0; i < v.scrollCount && i < VideoBuffer::kMaxScrolls; ++i)
    applyScroll(trial, v, v.scrolls[i], visRows, visCols, moves);
  if (moves.empty()) return;
  const size_t scrolled = moves.size() + priceRows(trial, v, visRows, visCols);
  if (scrolled >= priceRows(r, v, visRows, visCols, scrolled)) return;
  copyState(r, trial, visRows);
  out += moves;
}

// A row's key: equal for rows that look alike cell by cell (with 16 colours a
// blank keeps only its background), 0 for a row the renderer does not know.
// Keys only nominate shifts; every candidate is checked and priced cell by cell.
uint64_t rowKey(const ScreenRenderer& r, const uint32_t* cells, int cols) {
  uint64_t h = 1469598103934665603u;
  for (int c = 0; c < cols; ++c) {
    uint32_t cell = cells[c];
    if (cell == ScreenRenderer::kUnknown) return 0;
    if (r.caps.colours >= 16 && isBlank(cell)) cell = ' ' | (cell & 0xF000);
    h = (h ^ cell) * 1099511628211u;
  }
  return h | 1;
}

// A window whose text moved by some rows (a line or a list entry on, a
// search hit or a counted move further, half a page) logs no scroll. The
// shifts are nominated by rows of the frame to come that the terminal shows
// whole elsewhere: one line either way always, and the shifts most such rows
// vote for. For each, runs of rows that the terminal would show nearly right
// if it moved them by that shift are the candidates; the few that save most
// cells are each priced in bytes (the scroll, then the cell diff of the whole
// frame), and the cheapest is taken when it beats the cell diff alone.
// Counting cells would misjudge names that differ in a digit or two:
// rewriting those costs a cursor move per cell, not one byte.
void findShift(ScreenRenderer& r, const VideoBuffer& v, int visRows, int visCols, std::string& out) {
  const int slack = visCols / 4;
  struct Candidate {
    int gain, top, bottom, lines;
    bool up;
  };
  constexpr int kPriced = 4;
  Candidate best[kPriced + 1];  // the candidates, then the best in the region already set
  int candidates = 0;
  int still[kMostScreenRows];
  // Keys of whole rows, and of their middle halves: a framed window's rows
  // can match in the middle while the screen around the frame differs.
  uint64_t shownKey[2][kMostScreenRows], wantKey[2][kMostScreenRows];
  const int middle = visCols / 4, middleCols = visCols - 2 * middle;
  int rowsToDraw = 0;
  for (int row = 0; row < visRows; ++row) {
    still[row] = 0;
    uint32_t* want = g_wantCells + row * visCols;
    for (int c = 0; c < visCols; ++c) {
      want[c] = cellValue(v, row, c);
      still[row] += !looksSame(r, r.shown[row * kShownStride + c], want[c]);
    }
    rowsToDraw += still[row] != 0;
  }
  // A shift only pays where it saves cells still to draw.
  if (rowsToDraw == 0) return;
  for (int row = 0; row < visRows; ++row) {
    // Only the rows still to be drawn vote, by the rows the terminal shows.
    if (still[row] != 0) {
      wantKey[0][row] = rowKey(r, g_wantCells + row * visCols, visCols);
      wantKey[1][row] = rowKey(r, g_wantCells + row * visCols + middle, middleCols);
    }
    shownKey[0][row] = rowKey(r, r.shown + row * kShownStride, visCols);
    shownKey[1][row] = rowKey(r, r.shown + row * kShownStride + middle, middleCols);
  }
  // Votes of the rows still to be drawn, by shift (from - row, offset by
  // visRows): a row moves by the shifts that bring one like it to it. A row
  // like many others (a blank one) says little: its vote is shared out.
  constexpr int kCommon = 12, kVote = 27720;  // the least multiple of 1 to 12
  int votes[2 * kMostScreenRows] = {};
  for (int row = 0; row < visRows; ++row) {
    if (still[row] == 0) continue;
    int like[kCommon + 1], count = 0;
    for (int from = 0; from < visRows && count <= kCommon; ++from)
      if (from != row && (shownKey[0][from] == wantKey[0][row] || shownKey[1][from] == wantKey[1][row]))
        like[count++] = from;
    if (count <= kCommon)
      for (int i = 0; i < count; ++i) votes[like[i] - row + visRows] += kVote / count;
  }
  constexpr int kShifts = 4;
  int shifts[kShifts + 2] = {1, -1};
  int shiftCount = 2;
  for (int pick = 0; pick < kShifts; ++pick) {
    int top = 0;
    for (int i = 1; i < 2 * visRows; ++i) {
      int shift = i - visRows;
      bool taken = false;
      for (int j = 0; j < shiftCount; ++j) taken = taken || shifts[j] == shift;
      if (!taken && votes[i] > 0 && (top == 0 || votes[i] > votes[top])) top = i;
    }
    if (top == 0) break;
    shifts[shiftCount++] = top - visRows;
  }
  for (int k = 0; k < shiftCount; ++k) {
    const int shift = shifts[k];
    int first = -1, saved = 0;
    for (int row = 0; row <= visRows; ++row) {
      int from = row + shift, moved = visCols + 1;
      if (row < visRows && from >= 0 && from < visRows) {
        moved = 0;
        const uint32_t* want = g_wantCells + row * visCols;
        for (int c = 0; c < visCols && moved <= slack; ++c)
          moved += !looksSame(r, r.shown[from * kShownStride + c], want[c]);
      }
      if (moved <= slack) {
        if (first < 0) first = row, saved = 0;
        saved += still[row] - moved;
        continue;
      }
      if (first >= 0 && row - first >= 2 && saved > 0) {
        // Up: rows first..row-1 take the rows `shift` below them, and the
        // rows after them come in; down: they take the rows above, and the
        // rows before them come in.
        Candidate c{saved, shift > 0 ? first : first + shift, shift > 0 ? row - 1 + shift : row - 1,
                    shift > 0 ? shift : -shift, shift > 0};
        if (c.bottom < visRows && c.top >= 0) {
          // Kept in order of cells saved; a new one takes a free place or the last.
          bool room = candidates < kPriced;
          int at = room ? candidates++ : kPriced - 1;
          if (room || c.gain > best[at].gain) {
            best[at] = c;
            for (; at > 0 && best[at].gain > best[at - 1].gain; --at) std::swap(best[at], best[at - 1]);
          }
        }
      }
      first = -1;
    }
  }
  if (candidates == 0) return;
  // Each pricing draws the whole frame once more: candidates that save far
  // fewer cells than the best are left out. The best is also tried in the
  // scroll region already set, when that holds it: the rows it moves besides
  // are redrawn, but the region's sequence is saved (a search hit's run may
  // start a row lower or higher from one frame to the next).
  while (candidates > 1 && best[candidates - 1].gain * 4 < best[0].gain) --candidates;
  int regionCandidates = candidates;
  Candidate inRegion = best[0];
  if (r.regionTop >= 0 && r.regionTop <= inRegion.top && r.regionBottom >= inRegion.bottom &&
      (r.regionTop != inRegion.top || r.regionBottom != inRegion.bottom) &&
      inRegion.lines <= r.regionBottom - r.regionTop && r.regionBottom < visRows) {
    inRegion.top = r.regionTop;
    inRegion.bottom = r.regionBottom;
    best[regionCandidates++] = inRegion;
  }
  // The first of the cheapest candidates, then the cell diff alone against
  // it: each is priced only as far as it could still win.
  size_t cheapest = SIZE_MAX;
  int chosen = -1;
  for (int i = 0; i < regionCandidates; ++i) {
    ScreenRenderer& trial = g_scrollTrial;
    copyState(trial, r, visRows);
    std::string moves;
    terminalScroll(trial, v, best[i].top, best[i].bottom, best[i].lines, best[i].up, visCols, moves);
    if (moves.size() >= cheapest) continue;
    size_t price = moves.size() + priceRows(trial, v, visRows, visCols, cheapest - 1 - moves.size());
    if (price < cheapest) cheapest = price, chosen = i;
  }
  if (chosen >= 0 && priceRows(r, v, visRows, visCols, cheapest) > cheapest) {
    const Candidate& c = best[chosen];
    terminalScroll(r, v, c.top, c.bottom, c.lines, c.up, visCols, out);
  }
}

}  // namespace

int penForAttr(const TerminalCaps& caps, uint8_t attr) {
  int fg = attr & 15, bg = attr >> 4;
  if (caps.colours >= 16) return ansiColour(fg) | ansiColour(bg) << 4;
  if (caps.colours >= 8) return ansiColour(fg & 7) | ansiColour(bg & 7) << 4 | ((fg & 8) ? kBold : 0);
  // Monochrome, much as a monochrome adapter shows attributes: a lit
  // background is reverse video, the intensity bit bold, blue underlined.
  // Dark grey (the intensity bit on a black foreground) is dim, not bold (or
  // underlined where the terminal has no dim). So the current line (15),
  // the status lines (112), marked cells (127), the selection cursor (48),
  // the path line (11) and a dim prompt (8) all stay apart; what only a
  // colour told apart (7 and 3) looks the same.
  int pen = (bg & 7) != 0 ? kReverse : 0;
  if (fg == 8)
    pen |= caps.dim ? kPenDim : kPenUnderline;
  else if (fg & 8)
    pen |= kBold;
  if ((fg & 7) == 1 && !(pen & kReverse)) pen |= kPenUnderline;
  return pen;
}

std::string textCellSgr(const TerminalCaps& caps, const TextCell& cell) {
  SgrText t = textSgrOf(caps, cell);
  return std::string(t.text, size_t(t.length));
}

int nearestIndexedColour(uint32_t rgb, int count) {
  int best = 0;
  long bestDistance = -1;
  int r = int(rgb >> 16), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
  for (int n = 0; n < count; ++n) {
    uint32_t c = indexedRgb(n);
    long dr = r - int(c >> 16), dg = g - int((c >> 8) & 0xFF), db = b - int(c & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = n;
  }
  return best;
}

char acsCharacter(uint8_t b) {
  char32_t u = cp437ToUnicode(b);
  if (u >= 0x2500 && u <= 0x256C) {
    // The single-line shape of a box character, from the arms it has.
    struct Arms {
      char32_t from, to;
      char acs;
    };
    static constexpr Arms kShapes[] = {
        {0x2500, 0x2500, 'q'}, {0x2502, 0x2502, 'x'}, {0x250C, 0x250C, 'l'}, {0x2510, 0x2510, 'k'},
        {0x2514, 0x2514, 'm'}, {0x2518, 0x2518, 'j'}, {0x251C, 0x251C, 't'}, {0x2524, 0x2524, 'u'},
        {0x252C, 0x252C, 'w'}, {0x2534, 0x2534, 'v'}, {0x253C, 0x253C, 'n'}, {0x2550, 0x2550, 'q'},
        {0x2551, 0x2551, 'x'}, {0x2552, 0x2554, 'l'}, {0x2555, 0x2557, 'k'}, {0x2558, 0x255A, 'm'},
        {0x255B, 0x255D, 'j'}, {0x255E, 0x2560, 't'}, {0x2561, 0x2563, 'u'}, {0x2564, 0x2566, 'w'},
        {0x2567, 0x2569, 'v'}, {0x256A, 0x256C, 'n'},
    };
    for (const Arms& a : kShapes)
      if (u >= a.from && u <= a.to) return a.acs;
    return 0;
  }
  switch (u) {
    case 0x2591:
    case 0x2592:
    case 0x2593:
      return 'a';  // shades: the checker board
    case 0x2666:
      return '`';  // diamond
    case 0x00B0:
      return 'f';  // degree
    case 0x00B1:
      return 'g';  // plus-minus
    case 0x2264:
      return 'y';
    case 0x2265:
      return 'z';
    case 0x03C0:
      return '{';  // pi
    case 0x00A3:
      return '}';  // pound
    case 0x00B7:
    case 0x2219:
      return '~';  // bullet
    default:
      return 0;
  }
}

char asciiLookalike(uint8_t b) {
  char32_t u = cp437ToUnicode(b);
  if (u < 0x7F) return char(u);
  if (u == 0x2500 || u == 0x2550) return '-';
  if (u == 0x2502 || u == 0x2551) return '|';
  if (u >= 0x2500 && u <= 0x257F) return '+';
  if (u >= 0x2580 && u <= 0x259F) return '#';
  if (u == 0x2191 || u == 0x25B2) return '^';
  if (u == 0x2193 || u == 0x25BC) return 'v';
  if (u == 0x2192 || u == 0x25BA) return '>';
  if (u == 0x2190 || u == 0x25C4) return '<';
  if (u == 0x00A0) return ' ';
  if (u == 0x2022 || u == 0x2219 || u == 0x00B7) return '.';
  return '?';
}

size_t frameBytesBound(const TerminalCaps& caps, int rows, int cols) {
  // Per cell: up to three cells rewritten before it, a cursor move, a pen,
  // the line-drawing set selected and left, the glyph, a repeat or an erase.
  size_t acs = caps.acsEnter.size() + caps.acsLeave.size();
  size_t perCell = 3 * (3 + acs) + 8 + 19 + acs + 3 + 6;
  // A text cell: its character and marks, and an SGR sequence of its own.
  if (caps.textCells) perCell += 4 * (1 + kTextMarks) + sizeof ScreenRenderer::textSgr;
  // Per scroll: the pen reset and set, the region, a cursor move, a line each.
  size_t perScroll = 4 + 19 + 9 + 8 + 2 * size_t(rows);
  return size_t(rows) * size_t(cols) * perCell + (VideoBuffer::kMaxScrolls + 1) * perScroll +
         caps.cursorShow.size() + caps.cursorHide.size() + acs + 64;
}

void reserveRendering(std::string& frame, const TerminalCaps& caps, int rows, int cols) {
  size_t bound = frameBytesBound(caps, rows, cols);
  frame.reserve(bound);
  g_priceBytes.reserve(bound);
}

void placeCursor(ScreenRenderer& r, const VideoBuffer& v, std::string& out) {
  int row = std::min<int>(v.cursorRow, std::min<int>(v.rows, r.termRows) - 1);
  int col = std::min<int>(v.cursorCol, std::min<int>(v.cols, r.termCols) - 1);
  moveCursor(r, out, row, col);
}

void rendererReset(ScreenRenderer& r, int termRows, int termCols) {
  r.termRows = termRows > 0 ? termRows : kScreenRows;
  r.termCols = termCols > 0 ? termCols : kScreenCols;
  // Only the cells a terminal of this size shows are ever read.
  const int rows = std::min(r.termRows, kMostScreenRows), cols = std::min(r.termCols, kMostScreenCols);
  for (int row = 0; row < rows; ++row)
    std::fill_n(r.shown + row * kShownStride, cols, ScreenRenderer::kUnknown);
  r.pen = -1;
  r.cursorRow = r.cursorCol = -1;
  r.cursorVisible = -1;
  r.regionTop = r.regionBottom = -1;
  r.acsOn = false;
  r.clearFirst = true;
  r.anyTextShown = false;
  r.textEpoch = textCellEpoch();
}

void renderScreen(ScreenRenderer& r, VideoBuffer& v, std::string& out) {
  int visRows = std::min<int>(v.rows, r.termRows), visCols = std::min<int>(v.cols, r.termCols);
  if (r.textEpoch != textCellEpoch()) {
    // The table of text cells was made anew: its old numbers name nothing.
    r.textEpoch = textCellEpoch();
    for (int row = 0; row < std::min(r.termRows, kMostScreenRows); ++row)
      for (int c = 0; c < std::min(r.termCols, kMostScreenCols); ++c)
        if (isText(r.shown[row * kShownStride + c]))
          r.shown[row * kShownStride + c] = ScreenRenderer::kUnknown;
  }
  bool cleared = r.clearFirst;
  const bool sure = v.scrollsSure && !v.scrollOverflow && v.scrollCount > 0 && r.caps.scrollRegion;
  if (r.clearFirst) {
    // The terminal's own colours outside the screen.
    out += "\x1b[0m\x1b[r\x1b[2J";  // the whole screen scrolls again; home
    r.regionTop = 0;
    r.regionBottom = r.termRows - 1;
    r.pen = 0;
    if (r.caps.colours != 0) r.pen = -1;  // default colours are no PC colour
    r.cursorRow = r.cursorCol = 0;
    r.clearFirst = false;
  } else if (sure) {
    // applyScroll still leaves out a scroll that would not bring rows right.
    for (int i = 0; i < v.scrollCount && i < VideoBuffer::kMaxScrolls; ++i)
      applyScroll(r, v, v.scrolls[i], visRows, visCols, out);
  } else if (!v.scrollOverflow && r.caps.scrollRegion) {
    applyLoggedScrolls(r, v, visRows, visCols, out);
  }
  if (!cleared && r.caps.scrollRegion && !sure) findShift(r, v, visRows, visCols, out);
  v.scrollCount = 0;
  v.scrollOverflow = false;
  v.scrollsSure = false;
  for (int row = 0; row < visRows; ++row) drawRow(r, v, row, visCols, out);
  selectAcs(r, out, false);
  bool visible = v.cursor.attr != -1 && v.cursorRow < visRows && v.cursorCol < visCols;
  if (visible) moveCursor(r, out, v.cursorRow, v.cursorCol);
  if (int(visible) != r.cursorVisible) {
    out += visible ? r.caps.cursorShow : r.caps.cursorHide;
    r.cursorVisible = visible;
  }
}
