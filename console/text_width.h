// Display widths of Unicode characters: the one table the text layout and the
// terminal renderer share, so both agree on where every character stands
// whatever the terminal would guess. Taken from utf8proc (see text_width.cpp).
#pragma once

// Columns that scalar cp takes: 2 for East Asian wide and fullwidth characters
// and emoji presentation, 0 for combining marks, joiners and other characters
// drawn with the one before them, 1 otherwise; -1 for a control character
// (C0, DEL, C1), a surrogate or a value past U+10FFFF, which are never sent
// to a terminal as characters.
int charWidth(char32_t cp);
// The Unicode version the table follows, as "15.0.0".
const char* unicodeVersion();
