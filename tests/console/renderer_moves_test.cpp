// A window whose text moves by k rows without a logged scroll (a search hit, a
// counted move, half a page, a go-to near the current line): the frames the
// renderer sends, replayed into libvterm, must leave exactly the screen a
// full redraw of the same buffer on a fresh terminal gives, whatever the
// move, the window and what the terminal can scroll; and where rows stay on
// screen and the terminal can scroll a region, the move costs fewer bytes
// than the cell diff alone.
#include <gtest/gtest.h>

#include <string>

#include "console/terminal_output.h"
#include "console/vio.h"
#include "harness.h"

namespace {

using e2e::VirtualTerminal;

// A window of text as the viewer lays it out: rows [top, bottom], columns
// [left, right]; framed, with a double frame around it and other text
// outside, as -W draws it over the screen it was started on.
struct Window {
  const char* label;
  int screenRows, screenCols;  // the video buffer's size (--fit: the terminal's)
  int termRows, termCols;
  int top, left, bottom, right;
  bool framed;
  bool shellAround;  // the screen around the window holds text
};

// Text of the file's line n: words of varied lengths, some lines short,
// some empty, so rows alike elsewhere on the screen are common.
std::string lineText(int n) {
  if (n % 7 == 3) return "";
  static const char* const kWords[] = {"chunk",  "0x3F", "the",    "record", "{",     "int16_t", "i++",
                                       "screen", "a",    "memory", "//",     "value", "x1",      "down"};
  std::string s;
  unsigned h = unsigned(n) * 2654435761u + 17;
  int words = 1 + int(h % 23);
  for (int w = 0; w < words; ++w, h = h * 1103515245u + 12345u) {
    if (w) s += ' ';
    s += kWords[(h >> 16) % 14];
  }
  return std::to_string(n) + ": " + s;
}

// The whole screen with the window showing lines from `first` on: the first
// bright with its start marked, as a found line is; a status row with the
// line number; outside a framed window, the screen it was started on.
void drawScreen(const Window& w, int first) {
  const uint8_t shell[2] = {uint8_t(w.shellAround ? '.' : ' '), 0x07};
  VioWrtNCell(shell, w.screenRows * w.screenCols, 0, 0);
  for (int r = 0; r < w.screenRows && w.shellAround; r += 3) {
    std::string text = "$ shell line " + std::to_string(r);
    VioWrtCharStrAtt(text.data(), int(text.size()), r, 0, 0x07);
  }
  if (w.framed) {
    const uint8_t side[2] = {0xBA, 0x1F}, edge[2] = {0xCD, 0x1F};
    VioWrtNCell(edge, w.right - w.left + 3, w.top - 1, w.left - 1);
    VioWrtNCell(edge, w.right - w.left + 3, w.bottom + 1, w.left - 1);
    for (int r = w.top; r <= w.bottom; ++r) {
      VioWrtNCell(side, 1, r, w.left - 1);
      VioWrtNCell(side, 1, r, w.right + 1);
    }
  }
  const int width = w.right - w.left + 1;
  for (int r = w.top; r <= w.bottom; ++r) {
    std::string text = lineText(first + r - w.top);
    text.resize(size_t(width), ' ');
    VioWrtCharStrAtt(text.data(), width, r, w.left, r == w.top ? 0x1F : 0x17);
  }
  VioWrtNCell((const uint8_t[]){0xFE, 0x70}, 4, w.top, w.left);  // the match on the found line
  const int statusRow = w.framed ? w.top - 1 : 0;
  std::string status = " Line " + std::to_string(first + 1) + " ";
  VioWrtCharStrAtt(status.data(), int(status.size()), statusRow, w.left + 2, 0x70);
}

// The first cell (or the cursor) the two terminals show differently. With 16
// colours reverse video is one way to show a pair of colours, not a look.
std::string cellsDiffer(const VirtualTerminal& a, const VirtualTerminal& b, int colours) {
  for (int r = 0; r < a.rows(); ++r)
    for (int c = 0; c < a.cols(); ++c) {
      bool blank = a.cellChar(r, c) == U' ';
      if (a.cellChar(r, c) != b.cellChar(r, c) || a.background(r, c) != b.background(r, c) ||
          (!blank && a.foreground(r, c) != b.foreground(r, c)) || a.bold(r, c) != b.bold(r, c) ||
          (colours < 16 && a.reverse(r, c) != b.reverse(r, c)) || a.underline(r, c) != b.underline(r, c) ||
          a.dim(r, c) != b.dim(r, c))
        return "cell (" + std::to_string(r) + "," + std::to_string(c) + "): U+" +
               std::to_string(uint32_t(a.cellChar(r, c))) + " fg " + std::to_string(a.foreground(r, c)) +
               " bg " + std::to_string(a.background(r, c)) + (a.bold(r, c) ? " bold" : "") +
               (a.reverse(r, c) ? " reverse" : "") + (a.underline(r, c) ? " underline" : "") +
               (a.dim(r, c) ? " dim" : "") + "; redrawn U+" + std::to_string(uint32_t(b.cellChar(r, c))) +
               " fg " + std::to_string(b.foreground(r, c)) + " bg " + std::to_string(b.background(r, c)) +
               (b.bold(r, c) ? " bold" : "") + (b.reverse(r, c) ? " reverse" : "") +
               (b.underline(r, c) ? " underline" : "") + (b.dim(r, c) ? " dim" : "");
    }
  if (a.cursorVisible() != b.cursorVisible()) return "cursor shown";
  if (a.cursorVisible() && (a.cursorRow() != b.cursorRow() || a.cursorCol() != b.cursorCol()))
    return "cursor position";
  return "";
}

struct Terminal {
  const char* label;
  bool scrollRegion, scrollLines, bce;
  int colours;
};

class RendererKRowMoves : public ::testing::TestWithParam<Window> {};

TEST_P(RendererKRowMoves, ShowWhatAFullRedrawShows) {
  const Window& w = GetParam();
  const Terminal terminals[] = {
      {"regions and SU/SD", true, true, true, 16},  {"regions, line feeds only", true, false, true, 16},
      {"no scroll region", false, false, true, 16}, {"8 colours, no erase in colour", true, true, false, 8},
      {"monochrome", true, false, true, 0},
  };
  const int height = w.bottom - w.top + 1;
  const int ks[] = {1, 2, 3, 4, 5, 8, 11, 20, height / 2, height - 2, height - 1, height};
  for (const Terminal& t : terminals)
    for (int k : ks) {
      if (k < 1 || k > height) continue;
      for (bool down : {true, false}) {
        SCOPED_TRACE(std::string(w.label) + ", " + t.label + ", k=" + std::to_string(k) +
                     (down ? " down" : " up"));
        TerminalCaps caps;
        caps.scrollRegion = t.scrollRegion;
        caps.scrollLines = t.scrollLines;
        caps.backColourErase = t.bce;
        caps.colours = t.colours;
        resetVideo();
        setScreenSize(w.screenRows, w.screenCols);
        CursorType hidden{};
        hidden.attr = -1;
        VioSetCurType(&hidden);
        int first = 500;
        drawScreen(w, first);
        ScreenRenderer* renderer = new ScreenRenderer;
        renderer->caps = caps;
        rendererReset(*renderer, w.termRows, w.termCols);
        VirtualTerminal term(w.termRows, w.termCols);
        std::string out;
        renderScreen(*renderer, video(), out);
        term.feed(out);
        // On by k, on by k again (the region may be set already), then back.
        ScreenRenderer* diffOnly = new ScreenRenderer;
        for (int step : {1, 1, -1}) {
          first += (down ? k : -k) * step;
          drawScreen(w, first);
          *diffOnly = *renderer;
          diffOnly->caps.scrollRegion = false;
          std::string cellDiff;
          VideoBuffer& v = video();
          renderScreen(*diffOnly, v, cellDiff);
          out.clear();
          renderScreen(*renderer, v, out);
          term.feed(out);
          ScreenRenderer* fresh = new ScreenRenderer;
          fresh->caps = caps;
          rendererReset(*fresh, w.termRows, w.termCols);
          VirtualTerminal whole(w.termRows, w.termCols);
          std::string all;
          renderScreen(*fresh, v, all);
          whole.feed(all);
          delete fresh;
          std::string differ = cellsDiffer(term, whole, t.colours);
          EXPECT_EQ(differ, "") << "step " << step << "\nmoved:\n"
                                << term.dump() << "\nredrawn:\n"
                                << whole.dump();
          if (!differ.empty()) break;
          EXPECT_LE(out.size(), cellDiff.size()) << "step " << step;
          // Rows kept on screen pay for the scroll that keeps them, unless
          // the rows coming in must be drawn whole around the window too.
          if (t.scrollRegion && t.colours == 16 && height - k >= 5 && !w.shellAround) {
            EXPECT_LT(out.size(), cellDiff.size()) << "step " << step;
          }
        }
        delete diffOnly;
        delete renderer;
        if (HasFailure()) return;
      }
    }
  resetVideo();
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RendererKRowMoves,
    ::testing::Values(Window{"text view 80x25", 25, 80, 25, 80, 1, 0, 23, 79, false, false},
                      Window{"text view over a shell screen", 25, 80, 25, 80, 1, 0, 23, 79, false, true},
                      Window{"text view on 80x24", 25, 80, 24, 80, 1, 0, 23, 79, false, false},
                      Window{"framed -W2,5,18,60", 25, 80, 25, 80, 3, 6, 17, 59, true, false},
                      Window{"framed -W2,5,18,60 over a shell screen", 25, 80, 25, 80, 3, 6, 17, 59, true,
                             true},
                      Window{"framed at the screen's edges", 25, 80, 25, 80, 1, 1, 23, 78, true, false},
                      Window{"80x25 on a 132x43 terminal", 25, 80, 43, 132, 1, 0, 23, 79, false, false},
                      Window{"--fit 200x50", 50, 200, 50, 200, 1, 0, 48, 199, false, false},
                      Window{"--fit 132x43, framed", 43, 132, 43, 132, 4, 10, 38, 120, true, true}),
    [](const auto& info) {
      std::string name = info.param.label;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

}  // namespace
