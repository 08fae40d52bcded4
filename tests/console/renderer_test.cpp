// The renderer by effect: frames drawn into a libvterm terminal must show
// exactly what the video buffer holds, whatever happened between the frames
// (writes, scrolls of every kind, cursor changes), for several terminal sizes
// and colour depths; and a one-line scroll must cost a scroll, not a repaint.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "console/codepage.h"
#include "console/terminal_output.h"
#include "console/vio.h"
#include "harness.h"

namespace {

using e2e::VirtualTerminal;

struct Frame {
  ScreenRenderer renderer;
  VirtualTerminal term;
  size_t bytes = 0;
  Frame(int rows, int cols, const TerminalCaps& caps) : term(rows, cols) {
    renderer.caps = caps;
    rendererReset(renderer, rows, cols);
  }
  size_t draw() {
    std::string out;
    renderScreen(renderer, video(), out);
    term.feed(out);
    bytes += out.size();
    return out.size();
  }
};

// Every visible cell shows the buffer's glyph in the buffer's colours.
void expectShowsBuffer(const Frame& f, const char* when) {
  const VirtualTerminal& t = f.term;
  const TerminalCaps& caps = f.renderer.caps;
  int rows = std::min(screenRows(), t.rows()), cols = std::min(screenCols(), t.cols());
  int faults = 0;
  for (int r = 0; r < rows && faults < 5; ++r)
    for (int c = 0; c < cols && faults < 5; ++c) {
      uint8_t ch = cellChar(r, c), attr = cellAttr(r, c);
      char32_t want = ch == 0 ? U' ' : cp437ToUnicode(ch);
      int fg = attr & 15, bg = attr >> 4;
      bool bold = false;
      if (caps.colours == 8) {
        bold = fg & 8;
        fg &= 7;
        bg &= 7;
      }
      bool ok;
      if (caps.colours == 0) {
        // Monochrome: the terminal's own colours, the attribute as modes.
        int pen = penForAttr(caps, attr);
        ok = t.cellChar(r, c) == want && t.background(r, c) == -1 && t.foreground(r, c) == -1 &&
             t.bold(r, c) == bool(pen & kPenBold) && t.reverse(r, c) == bool(pen & kPenReverse) &&
             t.underline(r, c) == bool(pen & kPenUnderline) && t.dim(r, c) == bool(pen & kPenDim);
      } else {
        ok = t.cellChar(r, c) == want && t.background(r, c) == bg && t.bold(r, c) == bold;
        // A blank's foreground cannot be seen.
        if (want != U' ') ok = ok && t.foreground(r, c) == fg;
      }
      if (!ok) {
        ++faults;
        ADD_FAILURE() << when << ": cell (" << r << "," << c << ") byte " << int(ch) << " attr " << int(attr)
                      << " shows U+" << std::hex << uint32_t(t.cellChar(r, c)) << std::dec << " fg "
                      << t.foreground(r, c) << " bg " << t.background(r, c) << " bold " << t.bold(r, c);
      }
    }
  // Outside the screen the terminal stays blank in its own colours.
  for (int r = 0; r < t.rows(); ++r)
    for (int c = (r < screenRows() ? screenCols() : 0); c < t.cols(); ++c)
      if (t.cellChar(r, c) != U' ' || t.background(r, c) != -1) {
        ADD_FAILURE() << when << ": outside cell (" << r << "," << c << ") touched";
        return;
      }
  const VideoBuffer& v = video();
  bool visible = v.cursor.attr != -1 && v.cursorRow < rows && v.cursorCol < cols;
  EXPECT_EQ(t.cursorVisible(), visible) << when;
  if (visible) {
    EXPECT_EQ(t.cursorRow(), v.cursorRow) << when;
    EXPECT_EQ(t.cursorCol(), v.cursorCol) << when;
  }
}

// One random change of the kind the programs make.
// Drawn on the screen's size: on 80x25 the numbers of the console's screen.
void randomChange(std::mt19937& rng) {
  const int lastRow = screenLastRow(), lastCol = screenLastCol();
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  uint8_t fill[2] = {uint8_t(pick(0, 3) == 0 ? 0 : ' '), uint8_t(pick(0, 255))};
  switch (pick(0, 10)) {
    case 0:
    case 1: {  // a run of text, any bytes
      std::string s(size_t(pick(1, 120)), ' ');
      for (char& ch : s) ch = char(pick(0, 3) == 0 ? pick(0, 255) : pick('a', 'z'));
      VioWrtCharStrAtt(s.data(), int(s.size()), pick(0, lastRow), pick(0, lastCol), uint8_t(pick(0, 255)));
      break;
    }
    case 2: {  // a full-width scroll of a text area
      int top = pick(0, lastRow - 1), bottom = pick(top + 1, lastRow);
      if (pick(0, 1))
        VioScrollUp(top, 0, bottom, lastCol, pick(1, 3), fill);
      else
        VioScrollDn(top, 0, bottom, lastCol, pick(1, 3), fill);
      break;
    }
    case 3: {  // a window's scroll, not full width
      int top = pick(0, lastRow - 4), left = pick(0, lastCol - 19);
      VioScrollUp(top, left, top + pick(1, 4), left + pick(1, 19), 1, fill);
      break;
    }
    case 4:  // the whole screen blanked
      VioScrollUp(0, 0, 99, 99, 99, fill);
      break;
    case 5: {  // a row re-attributed
      int r = pick(0, lastRow);
      uint8_t attr = uint8_t(pick(0, 255));
      for (int c = 0; c <= lastCol; ++c) {
        uint8_t cell[2] = {cellChar(r, c), attr};
        VioWrtCellStr(cell, 2, r, c);
      }
      break;
    }
    case 6: {  // a repeated cell
      uint8_t cell[2] = {uint8_t(pick(0, 255)), uint8_t(pick(0, 255))};
      VioWrtNCell(cell, pick(1, 200), pick(0, lastRow), pick(0, lastCol));
      break;
    }
    case 7:
      VioSetCurPos(pick(0, lastRow), pick(0, lastCol));
      break;
    case 8: {
      CursorType t;
      VioGetCurType(&t);
      t.attr = t.attr == -1 ? 0 : -1;
      VioSetCurType(&t);
      break;
    }
    case 9: {  // rows redrawn one line on, as a list moved by one entry: no scroll logged
      int top = pick(0, lastRow - 4), bottom = pick(top + 2, lastRow);
      bool up = pick(0, 1);
      uint8_t row[kMostScreenCols * 2];
      for (int i = 0; i < bottom - top; ++i) {
        int to = up ? top + i : bottom - i, from = up ? to + 1 : to - 1;
        int len = (lastCol + 1) * 2;
        VioReadCellStr(row, &len, from, 0);
        if (pick(0, 3) == 0) row[2 * pick(0, lastCol) + 1] = uint8_t(pick(0, 255));  // nearly the same
        VioWrtCellStr(row, len, to, 0);
      }
      break;
    }
    default: {  // many scrolls at once, past the log's size
      for (int i = pick(1, 20); i > 0; --i) VioScrollUp(2, 0, lastRow - 2, lastCol, 1, fill);
      break;
    }
  }
}

struct SizeCase {
  int rows, cols, colours;
  bool bce;
};

class RendererMatchesBuffer : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RendererMatchesBuffer, AfterEveryFrameOfRandomChanges) {
  const SizeCase& sc = GetParam();
  TerminalCaps caps;
  caps.colours = sc.colours;
  caps.backColourErase = sc.bce;
  std::mt19937 rng(12345u + unsigned(sc.rows * 1000 + sc.cols + sc.colours));
  resetVideo();
  Frame f(sc.rows, sc.cols, caps);
  f.draw();
  expectShowsBuffer(f, "first frame");
  for (int frame = 0; frame < 300 && !HasFailure(); ++frame) {
    int changes = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < changes; ++i) randomChange(rng);
    EXPECT_LE(f.draw(), frameBytesBound(caps));
    expectShowsBuffer(f, ("frame " + std::to_string(frame)).c_str());
  }
  // Nothing changed: nothing goes out.
  EXPECT_EQ(f.draw(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RendererMatchesBuffer,
                         ::testing::Values(SizeCase{25, 80, 16, true}, SizeCase{24, 80, 16, true},
                                           SizeCase{40, 120, 16, true}, SizeCase{20, 60, 16, true},
                                           SizeCase{25, 80, 8, true}, SizeCase{25, 80, 16, false},
                                           SizeCase{25, 80, 0, true}),
                         [](const auto& info) {
                           const SizeCase& s = info.param;
                           return std::to_string(s.cols) + "x" + std::to_string(s.rows) + "_" +
                                  std::to_string(s.colours) + (s.bce ? "" : "_nobce");
                         });

// The drawing memory set aside holds any frame: the dearest frames we can
// make (a pen and a line-drawing switch at every cell, every other cell
// changed so the cursor moves each time) stay within the bound, on the
// console's screen and on a screen of a large terminal's size.
TEST(Renderer, DearestFramesStayWithinTheirBound) {
  TerminalCaps utf8, lineDrawing, mono;
  lineDrawing.utf8 = false;
  lineDrawing.acsEnter = "\x1b(0";
  lineDrawing.acsLeave = "\x1b(B";
  for (char c : std::string("lkmjqxtuvwn")) lineDrawing.acsMap[uint8_t(c)] = c;
  mono.colours = 0;
  struct Size {
    int rows, cols;
  };
  for (Size size : {Size{25, 80}, Size{60, 200}}) {
    for (const TerminalCaps& caps : {utf8, lineDrawing, mono}) {
      resetVideo();
      setScreenSize(size.rows, size.cols);
      Frame f(size.rows, size.cols, caps);
      for (int pass = 0; pass < 4; ++pass) {
        for (int r = 0; r < size.rows; ++r)
          for (int c = (pass & 1); c < size.cols; c += 1 + (pass & 1)) {
            // Box glyphs and letters by turns; attributes whose modes go on and off.
            uint8_t cell[2] = {uint8_t((r + c + pass) % 2 ? 0xC9 : 'a' + c % 26),
                               uint8_t(((r * size.cols + c) * 37 + pass * 11) % 256)};
            VioWrtCellStr(cell, 2, r, c);
          }
        size_t n = f.draw();
        EXPECT_GT(n, size_t(size.rows * size.cols));
        EXPECT_LE(n, frameBytesBound(caps, size.rows, size.cols))
            << size.cols << "x" << size.rows << " pass " << pass;
      }
    }
  }
  resetVideo();
}

// A screen of the terminal's size, and one larger or smaller than the
// terminal after a resize: what the terminal can show matches, and the rest of
// it stays the terminal's own.
struct FitCase {
  int screenRows, screenCols, termRows, termCols;
};

class RendererOnScreenSizes : public ::testing::TestWithParam<FitCase> {};

TEST_P(RendererOnScreenSizes, AfterEveryFrameOfRandomChanges) {
  const FitCase& fc = GetParam();
  std::mt19937 rng(777u + unsigned(fc.screenRows * 1000 + fc.screenCols));
  resetVideo();
  setScreenSize(fc.screenRows, fc.screenCols);
  ASSERT_EQ(screenRows(), fc.screenRows);
  ASSERT_EQ(screenCols(), fc.screenCols);
  Frame f(fc.termRows, fc.termCols, TerminalCaps{});
  f.draw();
  expectShowsBuffer(f, "first frame");
  for (int frame = 0; frame < 200 && !HasFailure(); ++frame) {
    int changes = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < changes; ++i) randomChange(rng);
    f.draw();
    expectShowsBuffer(f, ("frame " + std::to_string(frame)).c_str());
  }
  EXPECT_EQ(f.draw(), 0u);
  resetVideo();
}

INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnScreenSizes,
                         ::testing::Values(FitCase{24, 80, 24, 80}, FitCase{43, 132, 43, 132},
                                           FitCase{60, 200, 60, 200}, FitCase{60, 200, 43, 132},
                                           FitCase{24, 80, 43, 132}, FitCase{20, 60, 12, 40}),
                         [](const auto& info) {
                           const FitCase& c = info.param;
                           return std::to_string(c.screenCols) + "x" + std::to_string(c.screenRows) + "_on_" +
                                  std::to_string(c.termCols) + "x" + std::to_string(c.termRows);
                         });

// The screen takes the terminal's new size: after the back end's reset the
// next frame shows the new screen whole.
TEST(Renderer, NewScreenSizeIsDrawnWholeAfterTheReset) {
  resetVideo();
  Frame f(25, 80, TerminalCaps{});
  VioWrtCharStrAtt("top left", 8, 0, 0, 0x1E);
  f.draw();
  f.term.resize(60, 200);
  setScreenSize(60, 200);
  rendererReset(f.renderer, 60, 200);
  VioWrtCharStrAtt("far corner", 10, 59, 190, 0x4F);
  f.draw();
  expectShowsBuffer(f, "after the resize");
  EXPECT_EQ(f.term.rowText(0), "top left");
  EXPECT_EQ(f.term.rowText(59).substr(190), "far corner");
  resetVideo();
}

TEST(Renderer, RedrawAfterResetPaintsEverythingAgain) {
  resetVideo();
  const char text[] = "resize me";
  VioWrtCharStrAtt(text, 9, 24, 0, 0x4F);
  Frame f(25, 80, TerminalCaps{});
  f.draw();
  f.term.resize(20, 80);
  f.term.resize(25, 80);  // the bottom rows are gone from the terminal
  rendererReset(f.renderer, 25, 80);
  f.draw();
  expectShowsBuffer(f, "after reset");
}

// A viewer-like screen: a status line, a text area of rows 1-23, a key line.
void viewerScreen() {
  resetVideo();
  for (int r = 1; r <= 23; ++r) {
    char line[81];
    std::snprintf(line, sizeof line,
                  "%05d  Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod", r);
    VioWrtCharStrAtt(line, 80, r, 0, 0x07);
  }
  VioWrtNCell((const uint8_t[]){' ', 0x70}, 80, 0, 0);
  VioWrtCharStrAtt("notes.txt", 9, 0, 1, 0x70);
  VioWrtNCell((const uint8_t[]){' ', 0x30}, 80, 24, 0);
  VioWrtCharStrAtt("F1 Help  F10 Quit", 17, 24, 1, 0x30);
  CursorType t{};
  t.attr = -1;
  VioSetCurType(&t);
}

TEST(Renderer, OneLineScrollCostsAScrollAndANewLine) {
  viewerScreen();
  Frame f(25, 80, TerminalCaps{});
  f.draw();
  size_t plain = 0, busy = 0;
  const uint8_t blank[2] = {' ', 0x07};
  for (int i = 0; i < 20; ++i) {
    char line[81];
    std::snprintf(line, sizeof line,
                  "%05d  Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod", 24 + i);
    VioScrollUp(1, 0, 23, 79, 1, blank);
    VioWrtCharStrAtt(line, 80, 23, 0, 0x07);
    char status[16];
    std::snprintf(status, sizeof status, "Line %5d", 2 + i);
    VioWrtCharStrAtt(status, 10, 0, 60, 0x70);
    if (i % 2 == 0) {
      plain += f.draw();
    } else {
      // Two rows change attribute as well (a highlight moves on).
      for (int c = 0; c < 80; ++c) {
        uint8_t a[2] = {cellChar(10, c), 0x07}, b[2] = {cellChar(11, c), 0x1F};
        VioWrtCellStr(a, 2, 10, c);
        VioWrtCellStr(b, 2, 11, c);
      }
      busy += f.draw();
    }
    expectShowsBuffer(f, "scroll");
  }
  std::printf(
      "one-line scroll with a status change: %zu bytes; with two re-attributed rows as well: %zu bytes\n",
      plain / 10, busy / 10);
  // A repaint of the 23 text rows would be about 2000 bytes.
  EXPECT_LT(plain / 10, 160u);
}

// Scrolls marked sure (a followed file's new lines) go out unpriced and no
// other shift is looked for: the terminal must still show the buffer after
// every frame, whatever else changed beside the scrolls, on each kind of
// terminal; and the frame a followed line makes sends what the priced one
// does.
TEST(Renderer, SureScrollsShowWhatTheBufferHolds) {
  struct Kind {
    const char* label;
    bool scrollRegion, scrollLines, bce;
    int colours;
  };
  const Kind kinds[] = {
      {"regions and SU/SD", true, true, true, 16},  {"regions, line feeds only", true, false, true, 16},
      {"no scroll region", false, false, true, 16}, {"8 colours, no erase in colour", true, true, false, 8},
      {"monochrome", true, false, true, 0},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.label);
    TerminalCaps caps;
    caps.scrollRegion = k.scrollRegion;
    caps.scrollLines = k.scrollLines;
    caps.backColourErase = k.bce;
    caps.colours = k.colours;
    std::mt19937 rng(777u + unsigned(k.colours) + (k.scrollLines ? 1u : 0u));
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    viewerScreen();
    Frame f(25, 80, caps);
    f.draw();
    for (int frame = 0; frame < 300 && !HasFailure(); ++frame) {
      // A window of rows moved on by 1-4 lines, by one scroll or a scroll a
      // line; some frames a window narrower than the screen, or moved back.
      const bool narrow = pick(0, 4) == 0, up = pick(0, 5) != 0;
      const int top = pick(1, 8), bottom = pick(top + 2, 23), lines = pick(1, 4);
      const int left = narrow ? pick(0, 30) : 0, right = narrow ? pick(left + 5, 79) : 79;
      const uint8_t blank[2] = {' ', uint8_t(pick(0, 3) == 0 ? pick(0, 255) : 0x07)};
      const int calls = pick(0, 1) ? 1 : lines;
      for (int i = 0; i < calls; ++i) {
        const int n = calls == 1 ? lines : 1;
        if (up)
          VioScrollUp(top, left, bottom, right, n, blank);
        else
          VioScrollDn(top, left, bottom, right, n, blank);
      }
      // The rows scrolled in get text, the status line its figures, and now
      // and then anything else changes too (a highlight, a run of text).
      for (int i = 0; i < lines && i <= bottom - top; ++i) {
        char line[81];
        std::snprintf(line, sizeof line, "%05d  new text %d %s", frame * 10 + i, pick(0, 99999),
                      pick(0, 1) ? "dolor sit amet, consectetur adipiscing" : "");
        const int row = up ? bottom - i : top + i;
        VioWrtCharStrAtt(line, right - left + 1, row, left, 0x07);
      }
      char status[16];
      std::snprintf(status, sizeof status, "Line %5d", frame);
      VioWrtCharStrAtt(status, 10, 0, 60, 0x70);
      if (pick(0, 3) == 0) randomChange(rng);
      video().scrollsSure = true;
      EXPECT_LE(f.draw(), frameBytesBound(caps));
      EXPECT_FALSE(video().scrollsSure);
      expectShowsBuffer(f, ("frame " + std::to_string(frame)).c_str());
    }
  }
  // A followed line: a one-line scroll of the text rows, the new line at the
  // bottom and the status line's figures, with and without the mark.
  viewerScreen();
  Frame sure(25, 80, TerminalCaps{}), priced(25, 80, TerminalCaps{});
  sure.draw();
  priced.draw();
  const uint8_t blank[2] = {' ', 0x07};
  for (int i = 0; i < 10; ++i) {
    char line[81];
    std::snprintf(line, sizeof line, "MARK%dX a line of the log", i);
    VioScrollUp(1, 0, 23, 79, 1, blank);
    VioWrtCharStrAtt(line, 80, 23, 0, 0x07);
    char status[16];
    std::snprintf(status, sizeof status, "Line %5d", 100 + i);
    VioWrtCharStrAtt(status, 10, 0, 60, 0x70);
    VideoBuffer* copy = new VideoBuffer(video());
    std::string pricedOut;
    renderScreen(priced.renderer, *copy, pricedOut);
    priced.term.feed(pricedOut);
    delete copy;
    video().scrollsSure = true;
    std::string sureOut;
    renderScreen(sure.renderer, video(), sureOut);
    sure.term.feed(sureOut);
    EXPECT_EQ(sureOut, pricedOut) << "line " << i;
    expectShowsBuffer(sure, "followed line");
  }
  resetVideo();
}

// A framed window as the viewer's -W draws it: blanks around a double frame.
// Its one-line scroll has still sides, so it is a terminal scroll too.
TEST(Renderer, FramedWindowScrollIsATerminalScroll) {
  resetVideo();
  const uint8_t blank[2] = {' ', 0x07};
  const uint8_t side[2] = {0xBA, 0x0F};
  for (int r = 3; r <= 20; ++r) {
    VioWrtNCell(side, 1, r, 5);
    VioWrtNCell(side, 1, r, 65);
  }
  for (int r = 4; r <= 19; ++r) {
    char line[64];
    std::snprintf(line, sizeof line, "%05d  Lorem ipsum dolor sit amet, consectetur adipiscing", r);
    VioWrtCharStrAtt(line, 59, r, 6, 0x07);
  }
  Frame f(25, 80, TerminalCaps{});
  f.draw();
  size_t perScroll = 0;
  for (int i = 0; i < 10; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%05d  Lorem ipsum dolor sit amet, consectetur adipiscing", 20 + i);
    VioScrollUp(4, 6, 19, 64, 1, blank);
    VioWrtCharStrAtt(line, 59, 19, 6, 0x07);
    perScroll += f.draw();
    expectShowsBuffer(f, "window scroll");
  }
  // A repaint of the window's 16 rows would be about 1000 bytes.
  EXPECT_LT(perScroll / 10, 120u);
}

// The selector's columns of entries moved on by one: every row is redrawn
// one line up, with no scroll logged, and the cursor bar stays on the last row.
TEST(Renderer, ListMovedByOneLineIsATerminalScroll) {
  // Names as a directory has them: no two alike in most of their letters.
  auto name = [](int n, char* out) {
    unsigned h = unsigned(n) * 2654435761u;
    int len = 3 + int(h % 6);
    std::snprintf(out, 17, " %-15s", "");
    for (int i = 0; i < len; ++i, h = h * 1103515245u + 12345u) out[1 + i] = char('a' + (h >> 16) % 26);
    std::memcpy(out + 1 + len, ".dat", 4);
  };
  auto grid = [&](int first) {
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 4; ++c) {
        char text[17];
        name(first + c * 8 + r, text);
        bool cursor = r == 7 && c == 3;
        VioWrtCharStrAtt(text, 16, 16 + r, 13 + 16 * c, cursor ? 0x30 : 0x03);
      }
  };
  resetVideo();
  const uint8_t side[2] = {0xB3, 0x30};
  for (int r = 12; r <= 24; ++r) {
    VioWrtNCell(side, 1, r, 12);
    VioWrtNCell(side, 1, r, 77);
  }
  grid(0);
  Frame f(25, 80, TerminalCaps{});
  f.draw();
  size_t perMove = 0;
  for (int i = 1; i <= 10; ++i) {
    grid(i);
    perMove += f.draw();
    expectShowsBuffer(f, "list moved");
  }
  // Redrawing the eight rows is about 450 bytes; a scroll and the new row, 150.
  EXPECT_LT(perMove / 10, 250u);
}

// The same move on names that differ only in their digits, as numbered files
// do: a row left in place is then nearly right as well, but each digit put
// right costs a cursor move, so the scroll is still the cheaper frame. On
// every shape of names the renderer sends no more than the cell diff alone.
TEST(Renderer, ListMovedByOneLineCostsNoMoreThanTheCellDiff) {
  struct Shape {
    const char* label;
    void (*name)(int n, char* out);
    size_t bound;  // bytes per move, where a scroll pays
  } shapes[] = {
      {"numbered", [](int n, char* out) { std::snprintf(out, 17, " %08d.TXT   ", n); }, 200},
      {"numbered by hundreds", [](int n, char* out) { std::snprintf(out, 17, " %06d00.TXT   ", n); }, 200},
      {"all alike", [](int, char* out) { std::snprintf(out, 17, " %-15s", "same.dat"); }, 0},
      {"lettered",
       [](int n, char* out) {
         std::snprintf(out, 17, " %-15s", "");
         for (int i = 0; i < 6; ++i, n /= 26) out[6 - i] = char('a' + n % 26);
       },
       200},
  };
  for (const Shape& shape : shapes) {
    auto grid = [&](int first) {
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 4; ++c) {
          char text[18];
          shape.name(first + c * 8 + r, text);
          bool cursor = r == 7 && c == 3;
          VioWrtCharStrAtt(text, 16, 16 + r, 13 + 16 * c, cursor ? 0x30 : 0x03);
        }
    };
    size_t moves[2] = {};
    for (bool scrolls : {true, false}) {
      resetVideo();
      const uint8_t side[2] = {0xB3, 0x30};
      for (int r = 12; r <= 24; ++r) {
        VioWrtNCell(side, 1, r, 12);
        VioWrtNCell(side, 1, r, 77);
      }
      grid(990);
      TerminalCaps caps;
      caps.scrollRegion = scrolls;
      Frame f(25, 80, caps);
      f.draw();
      for (int i = 1; i <= 20; ++i) {
        grid(990 + i);
        moves[!scrolls] += f.draw();
        expectShowsBuffer(f, shape.label);
      }
    }
    std::printf("list moved by one entry, names %s: %zu bytes a move (the cell diff alone: %zu)\n",
                shape.label, moves[0] / 20, moves[1] / 20);
    EXPECT_LE(moves[0], moves[1]) << shape.label;
    if (shape.bound) {
      EXPECT_LT(moves[0] / 20, shape.bound) << shape.label;
    }
  }
}

// A cell changed away from the cursor: the move there and back is the
// shortest an ANSI terminal has (CR, a relative move, CHA, VPA or CUP).
TEST(Renderer, CursorTakesTheShortestMove) {
  struct Case {
    int row, col;      // the cell changed; the cursor stays at 5,40
    int regionBottom;  // of the scroll region left set, from row 0
    const char* expected;
  } cases[] = {
      {5, 38, 24, "\x1b[2DX\x1b[C"},         // back two, on one
      {5, 0, 24, "\rX\x1b[39C"},             // the row's start
      {5, 5, 24, "\x1b[6GX\x1b[34C"},        // a column is shorter than the distance
      {12, 40, 24, "\x1b[7BX\x1b[6;41H"},    // down in the same column
      {6, 40, 24, "\nX\x1b[A\x1b[D"},        // one down by a line feed, back up and left
      {6, 40, 5, "\x1b[7dX\x1b[A\x1b[D"},    // on the margin a line feed scrolls and CUD stops
      {20, 3, 24, "\x1b[21;4HX\x1b[6;41H"},  // elsewhere
  };
  for (const Case& c : cases) {
    resetVideo();
    VioScrollUp(0, 0, 24, 79, 25, (const uint8_t[]){' ', 0x07});
    VioSetCurPos(5, 40);
    Frame f(25, 80, TerminalCaps{});
    f.draw();
    // The region a scroll of rows 0 to regionBottom left (which homes the cursor).
    f.term.feed("\x1b[1;" + std::to_string(c.regionBottom + 1) + "r\x1b[6;41H");
    f.renderer.regionTop = 0;
    f.renderer.regionBottom = c.regionBottom;
    VioWrtCharStrAtt("X", 1, c.row, c.col, 0x07);
    std::string out;
    renderScreen(f.renderer, video(), out);
    f.term.feed(out);
    EXPECT_EQ(out, c.expected) << c.row << "," << c.col << " region to " << c.regionBottom;
    expectShowsBuffer(f, "moved");
  }
}

// With 16 colours a blank's foreground does not show: blanks written in
// another foreground on the same background are left alone, and those on
// another background are not.
TEST(Renderer, BlanksOnTheSameBackgroundLookAlike) {
  for (int colours : {16, 8, 0}) {
    resetVideo();
    VioScrollUp(0, 0, 24, 79, 25, (const uint8_t[]){' ', 0x17});
    TerminalCaps caps;
    caps.colours = colours;
    Frame f(25, 80, caps);
    f.draw();
    VioWrtNCell((const uint8_t[]){' ', 0x1E}, 30, 10, 0);  // yellow on the same blue
    size_t sameBackground = f.draw();
    expectShowsBuffer(f, "same background");
    EXPECT_EQ(sameBackground == 0, colours == 16) << colours;
    VioWrtNCell((const uint8_t[]){' ', 0x2E}, 30, 11, 0);  // on green
    EXPECT_GT(f.draw(), 0u) << colours;
    expectShowsBuffer(f, "other background");
  }
}

// A terminal that erases in the current background fills the row a scroll
// brings in with blanks of the pen it scrolled with: a row that should be
// blank in those colours is not written again, and one in other colours is.
TEST(Renderer, RowScrolledInIsKnownBlankInThePensColours) {
  resetVideo();
  const uint8_t blue[2] = {' ', 0x17};
  VioScrollUp(0, 0, 24, 79, 25, blue);
  for (int r = 1; r <= 23; ++r) {
    std::string text = "line " + std::to_string(r);
    VioWrtCharStrAtt(text.c_str(), int(text.size()), r, 0, 0x17);
  }
  Frame f(25, 80, TerminalCaps{});
  f.draw();
  VioScrollUp(1, 0, 23, 79, 1, blue);
  std::string out;
  renderScreen(f.renderer, video(), out);
  f.term.feed(out);
  expectShowsBuffer(f, "scrolled in blue");
  EXPECT_EQ(out.find("\x1b[K"), std::string::npos) << "the blank row was erased again";
  EXPECT_LE(out.size(), 16u);

  const uint8_t green[2] = {' ', 0x27};
  VioScrollUp(1, 0, 23, 79, 1, green);
  f.draw();
  expectShowsBuffer(f, "scrolled in green");
}

// A frame's edge goes out as one glyph and a repeat, where the terminal can.
TEST(Renderer, RunOfOneCellIsRepeatedByTheTerminal) {
  for (bool rep : {true, false}) {
    resetVideo();
    Frame f(25, 80, TerminalCaps{});
    f.renderer.caps.repeatChar = rep;
    f.draw();
    const uint8_t edge[2] = {0xCD, 0x1F};
    VioWrtNCell(edge, 64, 12, 8);
    VioWrtNCell(edge, 79, 13, 0);  // up to the column before the last
    VioWrtNCell(edge, 80, 14, 0);  // the whole row
    size_t bytes = f.draw();
    expectShowsBuffer(f, rep ? "with repeats" : "without repeats");
    if (rep)
      EXPECT_LT(bytes, 80u);
    else
      EXPECT_GT(bytes, 3u * (64 + 79 + 80));
  }
}

}  // namespace

namespace {

// Every byte 0-255 in every cell position of a row pattern.
void allBytesScreen() {
  resetVideo();
  for (int i = 0; i < kScreenCells; ++i) {
    uint8_t cell[2] = {uint8_t(i & 255), uint8_t((i * 7) & 255)};
    VioWrtCellStr(cell, 2, i / kScreenCols, i % kScreenCols);
  }
}

TEST(Renderer, EveryByteIsAGlyphAndNoneReachesTheTerminalRaw) {
  allBytesScreen();
  Frame f(25, 80, TerminalCaps{});
  std::string out;
  renderScreen(f.renderer, video(), out);
  f.term.feed(out);
  expectShowsBuffer(f, "all bytes");
  // Only ESC starts anything: no other control byte goes out.
  for (unsigned char ch : out) {
    EXPECT_TRUE(ch >= 0x20 || ch == 0x1B) << int(ch);
    EXPECT_NE(ch, 0x7F);
  }
}

TEST(Renderer, WithoutUtf8OnlyAsciiGoesOut) {
  allBytesScreen();
  TerminalCaps caps;
  caps.utf8 = false;
  Frame f(25, 80, caps);
  std::string out;
  renderScreen(f.renderer, video(), out);
  f.term.feed(out);
  for (unsigned char ch : out) ASSERT_TRUE(ch < 0x80 && (ch >= 0x20 || ch == 0x1B)) << int(ch);
  // Box corners and lines by look-alikes, letters as themselves.
  EXPECT_EQ(f.term.cellChar(201 / 80, 201 % 80), U'+');  // byte 201, the double corner
  EXPECT_EQ(f.term.cellChar(205 / 80, 205 % 80), U'-');
  EXPECT_EQ(f.term.cellChar(186 / 80, 186 % 80), U'|');
  EXPECT_EQ(f.term.cellChar(65 / 80, 65 % 80), U'A');
}

TEST(Renderer, WithoutUtf8BoxesUseTheLineDrawingSet) {
  allBytesScreen();
  TerminalCaps caps;
  caps.utf8 = false;
  caps.acsEnter = "\x1b(0";
  caps.acsLeave = "\x1b(B";
  for (char c : std::string("`afgjklmnqtuvwxyz{}~")) caps.acsMap[int(c)] = c;
  Frame f(25, 80, caps);
  std::string out;
  renderScreen(f.renderer, video(), out);
  f.term.feed(out);
  for (unsigned char ch : out) ASSERT_TRUE(ch < 0x80 && (ch >= 0x20 || ch == 0x1B)) << int(ch);
  auto at = [&](int b) { return f.term.cellChar(b / 80, b % 80); };
  EXPECT_EQ(at(201), U'\u250C');  // double corner as the single one
  EXPECT_EQ(at(205), U'\u2500');
  EXPECT_EQ(at(186), U'\u2502');
  EXPECT_EQ(at(197), U'\u253C');
  EXPECT_EQ(at(177), U'\u2592');
  EXPECT_EQ(at(219), U'#');
  // Between and after them, ordinary characters are themselves again.
  EXPECT_EQ(at(65), U'A');
  EXPECT_EQ(at(202), U'\u2534');
  EXPECT_EQ(at(256 + 'q'), U'q');
}

// Monochrome keeps apart every attribute the programs tell apart by colour.
struct MonoCase {
  uint8_t attr;
  const char* use;
  bool bold, reverse, underline, dim;
};

TEST(Renderer, MonochromeShowsAttributesAsModes) {
  const MonoCase cases[] = {
      {0x07, "normal text", false, false, false, false},
      {0x03, "selector text", false, false, false, false},
      {0x0F, "current line, prompt", true, false, false, false},
      {0x0B, "path line", true, false, false, false},
      {0x70, "status line", false, true, false, false},
      {0x30, "selection cursor", false, true, false, false},
      {0x7F, "marked cell", true, true, false, false},
      {0x08, "dim prompt", false, false, false, true},
      {0x01, "blue", false, false, true, false},
      {0x1F, "white on blue", true, true, false, false},
  };
  resetVideo();
  int row = 0;
  for (const MonoCase& c : cases) VioWrtCharStrAtt(c.use, int(std::strlen(c.use)), row++, 0, c.attr);
  TerminalCaps caps;
  caps.colours = 0;
  Frame f(25, 80, caps);
  f.draw();
  const VirtualTerminal& t = f.term;
  row = 0;
  for (const MonoCase& c : cases) {
    SCOPED_TRACE(c.use);
    EXPECT_EQ(t.rowText(row), c.use);
    EXPECT_EQ(t.bold(row, 1), c.bold);
    EXPECT_EQ(t.reverse(row, 1), c.reverse);
    EXPECT_EQ(t.underline(row, 1), c.underline);
    EXPECT_EQ(t.dim(row, 1), c.dim);
    EXPECT_EQ(t.foreground(row, 1), -1);
    EXPECT_EQ(t.background(row, 1), -1);
    ++row;
  }
  // A terminal without dim underlines it instead.
  caps.dim = false;
  EXPECT_EQ(penForAttr(caps, 0x08), kPenUnderline);
}

}  // namespace
