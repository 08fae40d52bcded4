/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8 text, keeping no state
 * between calls. Two tables and the plain ASCII range give each byte its code point, and the way
 * back searches that same mapping. The whole-text functions chain these steps: toCodePage decodes
 * a sequence and then looks up its byte, while codePageToUtf8 looks up the code point and then
 * encodes it.
 */
#include "console/codepage.h"

namespace {

constexpr char32_t kLow[32] = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                               0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                               0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                               0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C,
    0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320,
    0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

}  // namespace

char32_t cp437ToUnicode(uint8_t b) {
  if (b < 32) return kLow[b];
  if (b == 127) return 0x2302;
  if (b < 128) return b;
  return kHigh[b - 128];
}

int unicodeToCp437(char32_t u) {
  if (u >= 32 && u < 127) return int(u);
  // Starts at 1 because byte 0 also shows as a blank, so 0 is never a result. A control code such
  // as U+000A gives -1, since bytes below 32 stand for glyphs here.
  for (int b = 1; b < 256; ++b)
    if (b != 32 && cp437ToUnicode(uint8_t(b)) == u) return b;
  return -1;
}

int encodeUtf8(char32_t u, char* out) {
  if (u < 0x80) {
    out[0] = char(u);
    return 1;
  }
  if (u < 0x800) {
    out[0] = char(0xC0 | (u >> 6));
    out[1] = char(0x80 | (u & 0x3F));
    return 2;
  }
  if (u < 0x10000) {
    out[0] = char(0xE0 | (u >> 12));
    out[1] = char(0x80 | ((u >> 6) & 0x3F));
    out[2] = char(0x80 | (u & 0x3F));
    return 3;
  }
  out[0] = char(0xF0 | (u >> 18));
  out[1] = char(0x80 | ((u >> 12) & 0x3F));
  out[2] = char(0x80 | ((u >> 6) & 0x3F));
  out[3] = char(0x80 | (u & 0x3F));
  return 4;
}

int utf8SequenceLength(uint8_t lead) {
  // C0 and C1 could begin only overlong forms, and F5 upwards only values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

int decodeUtf8(const unsigned char* p, char32_t& cp) {
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  static constexpr uint8_t kLeadBits[5] = {0, 0, 0x1F, 0x0F, 0x07};
  int len = utf8SequenceLength(p[0]);
  if (len == 0) return 0;
  cp = p[0] & kLeadBits[len];
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // The length alone does not rule out overlong forms: E0 80 AF gives 0x2F, below the 0x800 that
  // three bytes must reach.
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

int toCodePage(const char* text, char* out, int outSize) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  int n = 0;
  while (*p && n < outSize - 1) {
    char32_t cp;
    // ASCII and bytes that begin no valid sequence both get 0 and are copied singly, so decoding
    // resumes at the very next byte.
    int len = *p >= 0x80 ? decodeUtf8(p, cp) : 0;
    if (len == 0) {
      out[n++] = char(*p++);
      continue;
    }
    int glyph = unicodeToCp437(cp);
    out[n++] = glyph > 0 ? char(glyph) : '?';
    p += len;
  }
  if (outSize > 0) out[n] = 0;
  return n;
}

int codePageToUtf8(const char* text, char* out, int outSize) {
  int n = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    char bytes[4];
    int len = 1;
    bytes[0] = char(*p);
    if (*p >= 0x80) len = encodeUtf8(cp437ToUnicode(*p), bytes);
    // Tested before copying, so no sequence is cut in half. Byte 177 becomes E2 96 92 and needs
    // outSize 4; on -1 the output has no terminator.
    if (n + len > outSize - 1) return -1;
    for (int i = 0; i < len; ++i) out[n++] = bytes[i];
  }
  // Reached with no room only for an empty text, whose terminator would not fit.
  if (outSize <= 0) return -1;
  out[n] = 0;
  return n;
}
