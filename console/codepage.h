// Code page 437: the glyph of every character byte, for the terminal back end
// and for tests that read a terminal's screen; and the way back for typed
// UTF-8 characters.
#pragma once
#include <cstdint>

// The Unicode code point shown for byte b (0 shows as a blank).
char32_t cp437ToUnicode(uint8_t b);
// The byte whose glyph is code point u, or -1 when code page 437 has none.
// Printable ASCII maps to itself.
int unicodeToCp437(char32_t u);
// Appends the UTF-8 form of u to out (at most 4 bytes); returns the length.
int encodeUtf8(char32_t u, char* out);
// The host's (UTF-8) form of code-page text, as typed characters arrive:
// bytes 128-255 become the UTF-8 of their glyphs, the others stay as they
// are. Returns the length, or -1 when it does not fit in outSize bytes with
// its terminator.
int codePageToUtf8(const char* text, char* out, int outSize);
