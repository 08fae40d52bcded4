// The table of text cells in use: open addressing on a hash of the cell, so
// that the same cell always has the same number and the renderer can compare
// numbers as it compares byte cells. When it fills, it is made anew from the
// cells the screen holds, which are at most a screen's worth.
#include "console/text_screen.h"

#include <algorithm>
#include <cstring>

#include "console/codepage.h"
#include "console/vio.h"

namespace {

constexpr uint32_t kSlots = kTextCellTableSize * 2;  // a power of two, at most half full

TextCell g_cells[kTextCellTableSize + 1];  // by number; 0 names none
uint32_t g_slots[kSlots];                  // numbers, 0 for a free slot
uint32_t g_used = 0;
uint32_t g_epoch = 0;

uint32_t hashCell(const TextCell& c) {
  uint32_t h = 2166136261u;
  auto mix = [&](uint32_t v) {
    h ^= v;
    h *= 16777619u;
  };
  mix(c.ch);
  for (char32_t m : c.marks) mix(m);
  mix(c.fg);
  mix(c.bg);
  mix(uint32_t(c.attr) | uint32_t(c.width) << 8 | uint32_t(c.style) << 16);
  return h ^ (h >> 15);
}

uint32_t lookUp(const TextCell& c, bool* full) {
  uint32_t slot = hashCell(c) & (kSlots - 1);
  for (;; slot = (slot + 1) & (kSlots - 1)) {
    uint32_t n = g_slots[slot];
    if (n == 0) break;
    if (g_cells[n] == c) return n;
  }
  if (g_used >= kTextCellTableSize) {
    *full = true;
    return 0;
  }
  uint32_t n = ++g_used;
  g_cells[n] = c;
  g_slots[slot] = n;
  return n;
}

// Makes the table anew from the cells the screen holds.
void renew() {
  static TextCell live[kMostScreenCells];
  VideoBuffer& v = video();
  const int cells = v.rows * v.cols;
  int kept = 0;
  for (int i = 0; i < cells; ++i)
    if (v.text[i]) live[kept++] = g_cells[v.text[i]];
  std::memset(g_slots, 0, sizeof g_slots);
  g_used = 0;
  ++g_epoch;
  bool full = false;
  kept = 0;
  for (int i = 0; i < cells; ++i)
    if (v.text[i]) v.text[i] = lookUp(live[kept++], &full);
}

uint32_t numberOf(const TextCell& c) {
  bool full = false;
  uint32_t n = lookUp(c, &full);
  if (!full) return n;
  renew();
  return lookUp(c, &full);
}

}  // namespace

uint8_t textCellByte(const TextCell& c) {
  if (c.width == 0) return ' ';
  if (c.ch >= 0x20 && c.ch < 0x7F) return uint8_t(c.ch);
  // The code page's glyphs by code point, made at the first use: a search of
  // the code page for every character would cost more than the rest of a row.
  static uint8_t byCodePoint[0x10000];
  static bool made = false;
  if (!made) {
    for (int b = 255; b >= 1; --b) {
      char32_t u = cp437ToUnicode(uint8_t(b));
      if (u < 0x10000 && unicodeToCp437(u) == b) byCodePoint[u] = uint8_t(b);
    }
    made = true;
  }
  uint8_t b = c.ch < 0x10000 ? byCodePoint[c.ch] : 0;
  return b ? b : uint8_t('?');
}

int VioWrtTextCells(const TextCell* cells, int count, int row, int col) {
  VideoBuffer& v = video();
  unsigned r = uint16_t(row), c = uint16_t(col);
  if (r >= unsigned(v.rows)) return kVioErrorRow;
  if (c >= unsigned(v.cols)) return kVioErrorCol;
  int at = int(r) * v.cols + int(c);
  int n = std::min<int>(uint16_t(count), v.rows * v.cols - at);
  for (int i = 0; i < n; ++i) {
    const TextCell& t = cells[i];
    uint8_t* pair = v.cells + 2 * (at + i);
    // Plain ASCII is told before the cell is copied: most of most rows.
    if (textCellIsPlain(t)) {
      pair[0] = uint8_t(t.ch);
      pair[1] = t.attr;
      v.text[at + i] = 0;
      continue;
    }
    TextCell kept = t;
    kept.style &= kStylesShown;
    v.anyText = true;
    v.textExtent = std::max(v.textExtent, at + i + 1);
    v.text[at + i] = 0;  // not kept over a renewal of the table
    v.text[at + i] = numberOf(kept);
    pair[0] = textCellByte(kept);
    pair[1] = kept.attr;
  }
  ++v.generation;
  return 0;
}

const TextCell* textCellAt(int row, int col) {
  const VideoBuffer& v = video();
  if (!v.anyText || row < 0 || row >= v.rows || col < 0 || col >= v.cols) return nullptr;
  uint32_t n = v.text[row * v.cols + col];
  return n ? &g_cells[n] : nullptr;
}

const TextCell& textCellByNumber(uint32_t number) {
  return g_cells[number <= kTextCellTableSize ? number : 0];
}

uint32_t textCellEpoch() { return g_epoch; }
