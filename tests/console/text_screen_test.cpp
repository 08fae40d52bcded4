// Text cells on the video buffer and through the renderer: what the buffer
// keeps, what byte writes and scrolls do to them, and, read back through a
// libvterm terminal, wide characters drawn whole or as a blank where their
// other half is gone, whatever was written over them between frames.
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "console/codepage.h"
#include "console/terminal_output.h"
#include "console/vio.h"
#include "harness.h"

namespace {

TextCell cell(char32_t ch, uint8_t width = 1, uint32_t fg = kColourDefault, uint8_t attr = 7) {
  TextCell c;
  c.ch = ch;
  c.width = width;
  c.fg = fg;
  c.attr = attr;
  return c;
}

// A wide character's two cells.
void wide(TextCell* to, char32_t ch, uint32_t fg = kColourDefault) {
  to[0] = cell(ch, 2, fg);
  to[1] = cell(0, 0, fg);
}

TEST(TextScreen, KeepsCellsAndTheirByteForms) {
  resetVideo();
  TextCell row[5] = {cell(U'a'), cell(0xE9), cell(0x416)};
  wide(row + 3, 0x65E5);
  ASSERT_EQ(VioWrtTextCells(row, 5, 2, 10), 0);
  EXPECT_EQ(textCellAt(2, 10), nullptr);  // plain ASCII is a byte cell
  EXPECT_EQ(cellChar(2, 10), 'a');
  ASSERT_NE(textCellAt(2, 11), nullptr);
  EXPECT_EQ(textCellAt(2, 11)->ch, char32_t(0xE9));
  EXPECT_EQ(cellChar(2, 11), 0x82);  // é in code page 437
  EXPECT_EQ(cellChar(2, 12), '?');   // Ж has none
  EXPECT_EQ(textCellAt(2, 13)->width, 2);
  EXPECT_EQ(textCellAt(2, 14)->width, 0);
  EXPECT_EQ(cellChar(2, 14), ' ');
  EXPECT_EQ(VioWrtTextCells(row, 1, 25, 0), kVioErrorRow);
  EXPECT_EQ(VioWrtTextCells(row, 1, 0, 80), kVioErrorCol);
  // Written past the screen's end: cut there.
  EXPECT_EQ(VioWrtTextCells(row, 5, 24, 78), 0);
  EXPECT_EQ(textCellAt(24, 79)->ch, char32_t(0xE9));
}

TEST(TextScreen, ByteWritesAndScrolls) {
  resetVideo();
  TextCell row[2] = {cell(0xE9), cell(0xE8)};
  VioWrtTextCells(row, 2, 3, 0);
  VioWrtCharStrAtt("x", 1, 3, 1, 7);
  EXPECT_NE(textCellAt(3, 0), nullptr);
  EXPECT_EQ(textCellAt(3, 1), nullptr);
  const uint8_t fill[2] = {' ', 7};
  VioScrollUp(0, 0, 24, 79, 2, fill);
  EXPECT_EQ(textCellAt(1, 0)->ch, char32_t(0xE9));
  EXPECT_EQ(textCellAt(3, 0), nullptr);
  VioScrollDn(0, 0, 24, 79, 1, fill);
  EXPECT_EQ(textCellAt(2, 0)->ch, char32_t(0xE9));
  ScreenImage image;
  readScreen(image);
  writeScreen(image);  // a saved screen is byte cells
  EXPECT_EQ(textCellAt(2, 0), nullptr);
  EXPECT_EQ(cellChar(2, 0), 0x82);
}

// More distinct cells than the table holds: the screen keeps what it shows.
TEST(TextScreen, TableMadeAnew) {
  resetVideo();
  TextCell row[3] = {cell(0x416), cell(0x417), cell(0x418)};
  VioWrtTextCells(row, 3, 0, 0);
  uint32_t epoch = textCellEpoch();
  for (uint32_t i = 0; i < kTextCellTableSize + 10; ++i) {
    TextCell c = cell(0x4E00 + i % 20000, 1, kColourDirect | i);
    VioWrtTextCells(&c, 1, 5, 5);
  }
  EXPECT_NE(textCellEpoch(), epoch);
  EXPECT_EQ(textCellAt(0, 1)->ch, char32_t(0x417));
  EXPECT_EQ(textCellAt(5, 5)->fg, kColourDirect | (kTextCellTableSize + 9));
}

struct Frame {
  ScreenRenderer renderer;
  e2e::VirtualTerminal term;
  Frame(int rows, int cols, const TerminalCaps& caps) : term(rows, cols) {
    renderer.caps = caps;
    rendererReset(renderer, rows, cols);
  }
  void draw() {
    std::string out;
    renderScreen(renderer, video(), out);
    term.feed(out);
  }
};

// Every cell as the buffer holds it: a text cell whole (both halves of a
// wide one side by side, and inside the terminal) with its characters and
// colour, a half alone as a blank, a byte cell as its glyph.
void expectShows(const Frame& f, const char* when) {
  const e2e::VirtualTerminal& t = f.term;
  int faults = 0;
  for (int r = 0; r < t.rows() && faults < 5; ++r)
    for (int c = 0; c < t.cols() && faults < 5; ++c) {
      const TextCell* tc = textCellAt(r, c);
      std::u32string want;
      int width = 1;
      long fg = -2;
      if (!tc) {
        want = cp437ToUnicode(cellChar(r, c));
        if (want == U"\0") want = U" ";
      } else {
        bool whole = true;
        if (tc->width == 2) {
          const TextCell* right = textCellAt(r, c + 1);
          whole = c + 1 < t.cols() && right && right->width == 0;
        } else if (tc->width == 0) {
          const TextCell* left = textCellAt(r, c - 1);
          whole = left && left->width == 2;
        }
        if (!whole) {
          want = U" ";
        } else if (tc->width == 0) {
          want = U"";
          width = 0;
        } else {
          want = tc->ch;
          for (char32_t m : tc->marks)
            if (m) want += m;
          width = tc->width;
          if ((tc->fg & kColourKind) == kColourIndexed) fg = long(tc->fg & 0xFF);
        }
      }
      std::u32string got = t.cellChars(r, c);
      if (got.empty() && width != 0) got = U" ";
      bool ok = got == want && t.cellWidth(r, c) == width && (fg == -2 || t.rawColour(r, c, true) == fg);
      if (!ok) {
        ++faults;
        ADD_FAILURE() << when << ": cell (" << r << "," << c << ") shows U+" << std::hex
                      << uint32_t(got.empty() ? 0 : got[0]) << " width " << t.cellWidth(r, c) << ", want U+"
                      << uint32_t(want.empty() ? 0 : want[0]) << " width " << width;
      }
    }
}

TerminalCaps direct() {
  TerminalCaps c;
  c.palette256 = c.directColour = c.textCells = true;
  return c;
}

TEST(TextRenderer, WideCharactersAtEveryEdge) {
  resetVideo();
  Frame f(25, 80, direct());
  TextCell row[8];
  wide(row, 0x65E5, kColourIndexed | 196);
  wide(row + 2, 0x672C);
  row[4] = cell(U'e');
  row[4].marks[0] = 0x301;
  row[5] = cell(0xE9, 1, kColourIndexed | 2);
  wide(row + 6, 0x8A9E);
  VioWrtTextCells(row, 8, 0, 0);
  VioWrtTextCells(row, 8, 1, 74);  // the last wide one at the screen's right edge
  VioWrtTextCells(row, 8, 2, 75);  // runs on: its last half at the next row's start
  f.draw();
  expectShows(f, "first frame");
  EXPECT_EQ(f.term.rowText(0), "日本eé語");  // the mark is read with cellChars
  // A byte written over either half leaves the other a blank.
  VioWrtCharStrAtt("x", 1, 0, 1, 7);
  VioWrtCharStrAtt("y", 1, 0, 6, 7);
  f.draw();
  expectShows(f, "halves written over");
  EXPECT_EQ(f.term.rowText(0), " x本eéy");
  // And written whole again.
  VioWrtTextCells(row, 8, 0, 0);
  f.draw();
  expectShows(f, "whole again");
}

// A terminal narrower than the screen cuts a wide character at its edge.
TEST(TextRenderer, TerminalEdge) {
  resetVideo();
  Frame f(25, 79, direct());
  TextCell row[2];
  wide(row, 0x65E5);
  VioWrtTextCells(row, 2, 3, 78);
  f.draw();
  expectShows(f, "cut by the terminal");
}

TEST(TextRenderer, RandomWritesAndScrolls) {
  std::mt19937 rng(23);
  for (int caps = 0; caps < 2; ++caps) {
    resetVideo();
    TerminalCaps c = direct();
    if (caps == 1) c.repeatChar = c.eraseChars = false;
    Frame f(25, 80, c);
    for (int step = 0; step < 300; ++step) {
      int row = int(rng() % 25), col = int(rng() % 80), kind = int(rng() % 6);
      TextCell cells[12];
      int n = 0;
      for (int i = 0; i < 5; ++i) {
        int pick = int(rng() % 4);
        if (pick == 0) {
          wide(cells + n, 0x4E00 + rng() % 50, rng() % 2 ? kColourDefault : kColourIndexed | (rng() % 256));
          n += 2;
        } else if (pick == 1) {
          cells[n++] =
              cell(0x430 + rng() % 30, 1, rng() % 2 ? kColourDefault : kColourIndexed | (rng() % 16));
        } else {
          cells[n++] = cell(U'a' + rng() % 3);
        }
      }
      const uint8_t fill[2] = {' ', uint8_t(rng() % 2 ? 7 : 0x17)};
      if (kind < 3)
        VioWrtTextCells(cells, n, row, col);
      else if (kind == 3)
        VioWrtCharStrAtt("zz", 2, row, col, uint8_t(rng() % 256));
      else if (kind == 4)
        VioScrollUp(1, 0, 23, 79, 1, fill);
      else
        VioScrollDn(1, 0, 23, 79, 1, fill);
      if (rng() % 4 == 0) {
        f.draw();
        expectShows(f, ("step " + std::to_string(step)).c_str());
        if (HasFailure()) return;
      }
    }
    f.draw();
    expectShows(f, "last");
  }
}

// The memory set aside for drawing holds any frame of text cells once the
// console is told to expect them (caps.textCells), and only then: the dearest
// frames we can make (at every cell a character of four UTF-8 bytes with four
// marks of four, direct colours and every style, so a pen of its own; every
// other cell changed so the cursor moves each time) stay within the bound
// with text cells, and go past the bound of byte cells.
TEST(TextRenderer, DearestTextFramesStayWithinTheirBound) {
  TerminalCaps text = direct(), bytes = direct();
  bytes.textCells = false;
  struct Size {
    int rows, cols;
  };
  for (Size size : {Size{25, 80}, Size{60, 200}}) {
    resetVideo();
    setScreenSize(size.rows, size.cols);
    ScreenRenderer r;
    r.caps = text;
    rendererReset(r, size.rows, size.cols);
    uint32_t k = 0;
    for (int pass = 0; pass < 4; ++pass) {
      for (int row = 0; row < size.rows; ++row)
        for (int col = (pass & 1); col < size.cols; col += 1 + (pass & 1)) {
          TextCell c;
          c.ch = 0x10000 + k % 0x70;  // Linear B: narrow, four bytes
          for (int m = 0; m < kTextMarks; ++m) c.marks[m] = 0x1D167 + char32_t(m % 3);
          c.fg = kColourDirect | (0x800000 + k);
          c.bg = kColourDirect | (0x7FFFFF - k);
          c.style = uint8_t(((k + uint32_t(pass)) % 2 ? kStylesShown : kStyleBold | kStyleItalic));
          c.attr = uint8_t(k % 256);
          ++k;
          VioWrtTextCells(&c, 1, row, col);
        }
      std::string out;
      renderScreen(r, video(), out);
      EXPECT_LE(out.size(), frameBytesBound(text, size.rows, size.cols))
          << size.cols << "x" << size.rows << " pass " << pass;
      if (pass == 0) {
        EXPECT_GT(out.size(), frameBytesBound(bytes, size.rows, size.cols)) << size.cols << "x" << size.rows;
      }
    }
  }
  resetVideo();
}

}  // namespace
