// The text decoder. Widths come from text_width.h, the one table the
// renderer uses too, so a row laid out here stands where the renderer puts it.
#include "console/text_decode.h"

#include <algorithm>

#include "console/text_width.h"

namespace {

// A UTF-8 sequence at p, within n bytes: its length and scalar, or 0 for a
// byte that begins no valid sequence (a continuation byte, an overlong form,
// a surrogate, a lead byte whose continuation bytes are missing).
int utf8At(const uint8_t* p, size_t n, char32_t& cp) {
  uint8_t b = p[0];
  if (b < 0x80) {
    cp = b;
    return 1;
  }
  int len;
  char32_t c;
  if (b >= 0xC2 && b <= 0xDF)
    len = 2, c = b & 0x1F;
  else if (b >= 0xE0 && b <= 0xEF)
    len = 3, c = b & 0x0F;
  else if (b >= 0xF0 && b <= 0xF4)
    len = 4, c = b & 0x07;
  else
    return 0;
  if (n < size_t(len)) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (p[i] & 0x3F);
  }
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))) return 0;
  if (c >= 0xD800 && c <= 0xDFFF) return 0;
  cp = c;
  return len;
}

// C1 controls and the bidirectional embedding, override and isolate
// controls: shown by their numbers, so a line cannot reorder what follows it.
bool shownByNumber(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

const char kHex[] = "0123456789ABCDEF";

void setStandIn(TextLineReader& r, const char* text, int length, size_t source) {
  std::copy(text, text + length, r.pending);
  r.pendingLength = length;
  r.pendingAt = 0;
  r.pendingSource = source;
  r.pendingStandIn = true;
}

void standInByte(TextLineReader& r, uint8_t b, size_t source) {
  char t[4] = {'<', kHex[b >> 4], kHex[b & 15], '>'};
  setStandIn(r, t, 4, source);
}

void standInNumber(TextLineReader& r, char32_t cp, size_t source) {
  char t[8] = {'<',           'U', '+', kHex[(cp >> 12) & 15], kHex[(cp >> 8) & 15], kHex[(cp >> 4) & 15],
               kHex[cp & 15], '>'};
  setStandIn(r, t, 8, source);
}

// A character that can stand in a cell after a backspace: printable ASCII,
// or in UTF-8 a character of width 1 or 2. Its length, or 0.
int overstrikeAt(const uint8_t* bytes, size_t length, const TextOptions& options, size_t pos, char32_t& cp,
                 int& width) {
  if (pos >= length) return 0;
  uint8_t b = bytes[pos];
  if (b >= 0x20 && b < 0x7F) {
    cp = b;
    width = 1;
    return 1;
  }
  if (b < 0x80 || !options.utf8) return 0;
  int len = utf8At(bytes + pos, length - pos, cp);
  if (len == 0 || shownByNumber(cp)) return 0;
  width = charWidth(cp);
  return width >= 1 ? len : 0;
}

// The character a cell shows after the overstrikes that follow its first
// one at `pos` (cp, of `len` bytes, at `at`), as nroff means them: c BS c
// is bold, _ BS c and c BS _ underlined; another character struck over
// takes the cell. Returns the position past them; *style gets the styles.
size_t overstrikeRun(const uint8_t* bytes, size_t length, const TextOptions& options, size_t pos,
                     char32_t& cp, int& width, size_t& at, int& len, uint8_t& style) {
  char32_t over;
  int overWidth;
  while (pos + 1 < length && bytes[pos] == 0x08) {
    int n = overstrikeAt(bytes, length, options, pos + 1, over, overWidth);
    if (n == 0) break;
    if (over == cp) {
      style |= kStyleBold;
    } else if (cp == U'_') {
      cp = over;
      width = overWidth;
      at = pos + 1;
      len = n;
      style |= kStyleUnderline;
    } else if (over == U'_') {
      style |= kStyleUnderline;
    } else {
      cp = over;
      width = overWidth;
      at = pos + 1;
      len = n;
    }
    pos += 1 + size_t(n);
  }
  return pos;
}

bool givePending(TextLineReader& r, TextCell& glyph, size_t* source) {
  glyph = TextCell{};
  glyph.ch = char32_t(uint8_t(r.pending[r.pendingAt++]));
  if (r.pendingStandIn) {
    glyph.style = kStyleStandIn;
  } else {
    glyph.fg = r.pen.fg;
    glyph.bg = r.pen.bg;
    glyph.style = r.pen.style;
  }
  if (r.pendingAt >= r.pendingLength) r.pendingLength = r.pendingAt = 0;
  if (source) *source = r.pendingSource;
  ++r.column;
  return true;
}

}  // namespace

void textLineStart(TextLineReader& r, const uint8_t* bytes, size_t length, bool lineFeed,
                   const TextOptions& options) {
  r = TextLineReader{};
  r.bytes = bytes;
  r.length = length;
  r.lineFeed = lineFeed;
  r.options = options;
  r.options.tabStop = std::clamp(options.tabStop, kLeastTabStop, kMostTabStop);
}

bool textLineNext(TextLineReader& r, TextCell& glyph, size_t* source) {
  if (r.pendingLength > 0) return givePending(r, glyph, source);
  for (;;) {
    if (r.pos >= r.length) return false;
    size_t start = r.pos;
    uint8_t b = r.bytes[start];
    if (b == '\t') {
      ++r.pos;
      int n = r.options.tabStop - r.column % r.options.tabStop;
      std::fill_n(r.pending, n, ' ');
      // Up to 32 blanks: given in turns of the store's size.
      r.pendingLength = std::min<int>(n, int(sizeof r.pending));
      r.pendingAt = 0;
      r.pendingSource = start;
      r.pendingStandIn = false;
      if (n > r.pendingLength) {
        // The rest of a long stop: the tab is read again at its next column.
        --r.pos;
      }
      return givePending(r, glyph, source);
    }
    if (b == '\r' && start + 1 == r.length && r.lineFeed) {
      ++r.pos;
      return false;
    }
    if (b == 0x1B && r.options.ansi) {
      size_t n = sgrLength(r.bytes + start, r.length - start);
      if (n > 0) {
        applySgr(r.pen, r.bytes + start, n);
        r.pos += n;
        continue;
      }
    }
    if (b < 0x20 || b == 0x7F) {
      char t[2] = {'^', char(b ^ 0x40)};
      setStandIn(r, t, 2, start);
      ++r.pos;
      return givePending(r, glyph, source);
    }
    char32_t cp = b;
    int len = 1, width = 1;
    if (b >= 0x80) {
      len = r.options.utf8 ? utf8At(r.bytes + start, r.length - start, cp) : 0;
      if (len == 0) {
        standInByte(r, b, start);
        ++r.pos;
        return givePending(r, glyph, source);
      }
      if (shownByNumber(cp)) {
        standInNumber(r, cp, start);
        r.pos += size_t(len);
        return givePending(r, glyph, source);
      }
      width = charWidth(cp);
    }
    r.pos += size_t(len);
    glyph = TextCell{};
    glyph.fg = r.pen.fg;
    glyph.bg = r.pen.bg;
    uint8_t style = r.pen.style;
    int marks = 0;
    if (width == 0) {
      // A mark with nothing before it in the line: drawn on a blank.
      glyph.ch = U' ';
      glyph.marks[marks++] = cp;
      width = 1;
    } else {
      size_t at = start;
      r.pos = overstrikeRun(r.bytes, r.length, r.options, r.pos, cp, width, at, len, style);
      glyph.ch = cp;
    }
    // The marks that follow join the glyph; past the store they are dropped.
    while (r.options.utf8 && r.pos < r.length && r.bytes[r.pos] >= 0x80) {
      char32_t m;
      int n = utf8At(r.bytes + r.pos, r.length - r.pos, m);
      if (n == 0 || shownByNumber(m) || charWidth(m) != 0) break;
      if (marks < kTextMarks) glyph.marks[marks++] = m;
      r.pos += size_t(n);
    }
    glyph.width = uint8_t(width);
    glyph.style = style;
    if (source) *source = start;
    r.column += width;
    return true;
  }
}

int layoutTextLine(const uint8_t* bytes, size_t length, bool lineFeed, const TextOptions& options, int skip,
                   TextCell* cells, int width, size_t* sources) {
  if (width <= 0) return 0;
  TextLineReader r;
  textLineStart(r, bytes, length, lineFeed, options);
  return layoutTextFrom(r, skip, cells, width, sources);
}

int layoutTextFrom(TextLineReader& r, int skip, TextCell* cells, int width, size_t* sources) {
  if (width <= 0) return 0;
  // Copied from a blank in memory: a blank made anew for each cell stalls
  // on its own stores, and costs more than the rest of the layout.
  static const TextCell kBlank{};
  const uint8_t* const bytes = r.bytes;
  const size_t length = r.length;
  TextCell g;
  size_t source = 0;
  int shown = 0;
  const long end = long(skip) + width;
  for (;;) {
    long col = r.column;
    if (col >= end) break;
    const size_t at = r.pos;
    if (r.pendingLength == 0 && at < length && bytes[at] >= 0x20 && bytes[at] < 0x7F &&
        (at + 1 >= length || (bytes[at + 1] != 0x08 && (bytes[at + 1] < 0x80 || !r.options.utf8)))) {
      // Printable ASCII with no overstrike or mark after it, as textLineNext
      // gives it, without its other cases: most of most lines.
      TextCell& c = cells[col - skip >= 0 ? col - skip : 0];
      ++r.pos;
      ++r.column;
      if (col < skip) continue;
      c = kBlank;
      c.ch = bytes[at];
      c.fg = r.pen.fg;
      c.bg = r.pen.bg;
      c.style = r.pen.style;
      if (sources) sources[col - skip] = at;
      shown = int(col - skip + 1);
      continue;
    }
    if (!textLineNext(r, g, &source)) break;
    long w = g.width;
    if (col + w <= skip) continue;
    // A wide character cut by an edge: a blank in its visible half.
    if (col < skip || col + w > end) {
      long at = col < skip ? skip : col;
      TextCell blank = g;
      blank.ch = U' ';
      std::fill_n(blank.marks, kTextMarks, char32_t(0));
      blank.width = 1;
      cells[at - skip] = blank;
      if (sources) sources[at - skip] = source;
      shown = int(at - skip + 1);
      continue;
    }
    int i = int(col - skip);
    cells[i] = g;
    if (sources) sources[i] = source;
    if (w == 2) {
      TextCell half = g;
      half.ch = 0;
      std::fill_n(half.marks, kTextMarks, char32_t(0));
      half.width = 0;
      cells[i + 1] = half;
      if (sources) sources[i + 1] = source;
    }
    shown = i + int(w);
  }
  // Every cell before `shown` was written; blanks past the line's end.
  std::fill_n(cells + shown, width - shown, kBlank);
  if (sources) std::fill_n(sources + shown, width - shown, length);
  return shown;
}

long textLineColumns(const uint8_t* bytes, size_t length, bool lineFeed, const TextOptions& options) {
  TextLineReader r;
  textLineStart(r, bytes, length, lineFeed, options);
  TextCell g;
  while (textLineNext(r, g)) {
  }
  return r.column;
}

size_t textShownBytes(const uint8_t* bytes, size_t length, const TextOptions& options, uint8_t* out,
                      uint32_t* from) {
  size_t n = 0;
  for (size_t i = 0; i < length;) {
    const uint8_t b = bytes[i];
    if (b == 0x1B && options.ansi) {
      size_t k = sgrLength(bytes + i, length - i);
      if (k > 0) {
        i += k;
        continue;
      }
    }
    // Only a character a cell can show is struck over; any other byte (a
    // control, a tab, a byte that is no UTF-8, a mark) stays as it is.
    char32_t cp;
    int width = 0;
    int len = overstrikeAt(bytes, length, options, i, cp, width);
    if (len == 0) {
      out[n] = b;
      from[n++] = uint32_t(i);
      ++i;
      continue;
    }
    size_t at = i;
    uint8_t style = 0;
    size_t next = overstrikeRun(bytes, length, options, i + size_t(len), cp, width, at, len, style);
    for (int k = 0; k < len; ++k) {
      out[n] = bytes[at + size_t(k)];
      from[n++] = uint32_t(i);
    }
    i = next;
  }
  return n;
}
