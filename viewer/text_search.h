// Search patterns of characters, for the text view (--text): typed in UTF-8,
// case ignored (when the pattern holds no capital) beyond ASCII too.
#pragma once
#include <cstdint>

#include "viewer/search.h"

// The pattern for text typed in UTF-8: an ASCII one is makePattern's (the
// fast byte scan); any other is matched by characters.
SearchPattern makeTextPattern(const uint8_t* typed, int length);
// The first match of a pattern of characters in hay[0, n), or -1.
int64_t findCharacters(const uint8_t* hay, int64_t n, const SearchPattern& p);
// The bytes the match at `at` takes (a form of another case may be longer
// or shorter than the pattern), or -1 when none is there.
int64_t characterMatchLength(const uint8_t* at, int64_t n, const SearchPattern& p);
// The most bytes a match can take (a pattern of bytes: its length).
int64_t longestMatchLength(const SearchPattern& p);
