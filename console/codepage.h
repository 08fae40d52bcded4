// Code page 437 and UTF-8, every conversion between them in one place: the
// glyph of every character byte, for the terminal back end and for tests that
// read a terminal's screen; the way back for typed characters and for names
// the host spells in UTF-8.
#pragma once
#include <cstdint>

// The Unicode code point shown for byte b (0 shows as a blank).
char32_t cp437ToUnicode(uint8_t b);
// The byte whose glyph is code point u, or -1 when code page 437 has none.
// Printable ASCII maps to itself.
int unicodeToCp437(char32_t u);
// Appends the UTF-8 form of u to out (at most 4 bytes); returns the length.
int encodeUtf8(char32_t u, char* out);
// The bytes of the UTF-8 sequence that `lead` begins (2 to 4), or 0 when no
// valid sequence begins with it.
int utf8SequenceLength(uint8_t lead);
// The length of a valid UTF-8 sequence starting at p and its code point, or
// 0 when p does not start one (overlong forms and surrogates included). Reads
// no further than the first byte that is not a continuation byte, so a
// zero-ended text is never read past its end.
int decodeUtf8(const unsigned char* p, char32_t& cp);
// The display form of host bytes: UTF-8 sequences as their code page 437
// glyph ('?' where there is none), other bytes as they are. Writes at most
// outSize - 1 bytes and the zero after them; returns the bytes written.
int toCodePage(const char* text, char* out, int outSize);
// The host's (UTF-8) form of code-page text, as typed characters arrive:
// bytes 128-255 become the UTF-8 of their glyphs, the others stay as they
// are. Returns the length, or -1 when it does not fit in outSize bytes with
// its terminator.
int codePageToUtf8(const char* text, char* out, int outSize);
