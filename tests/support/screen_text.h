// Reading the video buffer in tests: rows as text, attributes, whole dumps.
#pragma once
#include <string>

#include "console/codepage.h"
#include "console/text_screen.h"
#include "console/vio.h"

// Characters of row `row` from `col`, `count` cells (to the row's end by default).
inline std::string rowText(int row, int col = 0, int count = -1) {
  if (count < 0) count = screenCols() - col;
  std::string s;
  for (int c = col; c < col + count && c < screenCols(); ++c) s += char(cellChar(row, c));
  return s;
}

// A run of cells as the terminal shows it: text cells' characters (a wide one
// once, with its combining marks), byte cells' glyphs, blanks at the end dropped.
inline std::string shownText(int row, int from = 0, int count = -1) {
  if (count < 0) count = screenCols() - from;
  std::string out;
  char buf[4];
  for (int c = from; c < from + count && c < screenCols(); ++c) {
    const TextCell* t = textCellAt(row, c);
    if (t && t->width == 0) continue;
    char32_t u = t ? t->ch : cp437ToUnicode(cellChar(row, c));
    if (u == 0) u = U' ';
    out.append(buf, size_t(encodeUtf8(u, buf)));
    if (t)
      for (char32_t m : t->marks)
        if (m) out.append(buf, size_t(encodeUtf8(m, buf)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// Attributes of a run of cells, one byte each.
inline std::string rowAttrs(int row, int col = 0, int count = -1) {
  if (count < 0) count = screenCols() - col;
  std::string s;
  for (int c = col; c < col + count && c < screenCols(); ++c) s += char(cellAttr(row, c));
  return s;
}

// True when every cell of the run has attribute `attr`.
inline bool allAttr(int row, int col, int count, uint8_t attr) {
  for (int c = col; c < col + count; ++c)
    if (cellAttr(row, c) != attr) return false;
  return true;
}

// Row text with trailing blanks dropped.
inline std::string rowTrimmed(int row) {
  std::string s = rowText(row);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The whole screen as its rows of text, blanks at the ends dropped.
inline std::string screenDump() {
  std::string s;
  for (int r = 0; r < screenRows(); ++r) s += rowTrimmed(r) + "\n";
  return s;
}

// Fills the screen with a recognisable pattern: the "earlier screen" that a
// program must give back.
inline void fillPattern() {
  for (int r = 0; r < screenRows(); ++r)
    for (int c = 0; c < screenCols(); ++c) {
      uint8_t cell[2] = {uint8_t('A' + (r + c) % 26), uint8_t(0x10 + r % 7)};
      VioWrtCellStr(cell, 2, r, c);
    }
}
