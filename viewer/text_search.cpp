// Patterns of characters for the text view: a pattern beyond ASCII is
// matched character by character, each by any of its forms in UTF-8, so
// that with case ignored "café" finds "CAFÉ". ASCII patterns keep the byte
// scan (search.cpp), which case folding of ASCII letters cannot mislead in
// UTF-8 text: no byte of a multi-byte character is ASCII.
#include "viewer/text_search.h"

#include <utf8proc.h>

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Decodes one character from at most n bytes and returns its length, or 0 with cp untouched when
// the bytes are not valid UTF-8. The caller gives n of at least 1. For E2 82 AC the lead byte
// leaves 2, and the two following bytes make it 0x82 and then 0x20AC.
int utf8Scalar(const uint8_t* p, int n, char32_t& cp) {
  uint8_t b = p[0];
  int len = b < 0x80                 ? 1
            : b >= 0xC2 && b <= 0xDF ? 2
            : b >= 0xE0 && b <= 0xEF ? 3
            : b >= 0xF0 && b <= 0xF4 ? 4
                                     : 0;
  if (len == 0 || len > n) return 0;
  char32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = c << 6 | (p[i] & 0x3F);
  }
  // Refuses overlong forms, values past U+10FFFF and surrogates, which have the right bit layout
  // but are not characters.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  cp = c;
  return len;
}

int encode(char32_t c, uint8_t* out) {
  if (c < 0x80) {
    out[0] = uint8_t(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = uint8_t(0xC0 | (c >> 6));
    out[1] = uint8_t(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = uint8_t(0xE0 | (c >> 12));
    out[1] = uint8_t(0x80 | ((c >> 6) & 0x3F));
    out[2] = uint8_t(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = uint8_t(0xF0 | (c >> 18));
  out[1] = uint8_t(0x80 | ((c >> 12) & 0x3F));
  out[2] = uint8_t(0x80 | ((c >> 6) & 0x3F));
  out[3] = uint8_t(0x80 | (c & 0x3F));
  return 4;
}

// Titlecase letters count as capitals too, so they also make a search heed case.
bool isCapital(char32_t c) {
  utf8proc_category_t k = utf8proc_category(utf8proc_int32_t(c));
  return k == UTF8PROC_CATEGORY_LU || k == UTF8PROC_CATEGORY_LT;
}

// Adds a form unless it is there already, since case mappings often give the same character back.
// For "é" the upper and title forms are both C3 89 and the lower one is the typed C3 A9, so two
// forms remain. Forms past kPatternForms are dropped.
void addForm(CharacterForms& f, char32_t c) {
  uint8_t bytes[4];
  int n = encode(c, bytes);
  for (int i = 0; i < f.count; ++i)
    if (f.lengths[i] == n && std::memcmp(f.bytes[i], bytes, size_t(n)) == 0) return;
  if (f.count >= kPatternForms) return;
  std::memcpy(f.bytes[f.count], bytes, size_t(n));
  f.lengths[f.count++] = uint8_t(n);
}

// Records the pair in a bitmap of all 65536 byte pairs, the first byte in the low half of the key.
// C3 A9 gives key 0xA9C3, which is bit 3 of word 679.
void addPair(SearchPattern& p, uint8_t a, uint8_t b) {
  unsigned key = unsigned(a) | unsigned(b) << 8;
  if (p.pairs[key >> 6] & (uint64_t(1) << (key & 63))) return;
  p.pairs[key >> 6] |= uint64_t(1) << (key & 63);
  // The list holds the first 16 pairs, but pairCount goes on counting, so it must be checked
  // before the list is taken as complete.
  if (p.pairCount < 16) {
    p.pairList[p.pairCount][0] = a;
    p.pairList[p.pairCount][1] = b;
  }
  ++p.pairCount;
}

// Whether the characters from k on match at hay[0, n); the bytes they took.
int64_t matchFrom(const uint8_t* hay, int64_t n, const SearchPattern& p, int k) {
  // No going back to another form is needed: no UTF-8 character's bytes begin another's, so at
  // most one form of a character fits at a place.
  int64_t at = 0;
  for (; k < p.characterCount; ++k) {
    const CharacterForms& f = p.forms[k];
    int i = 0;
    for (; i < f.count; ++i)
      if (at + f.lengths[i] <= n && std::memcmp(hay + at, f.bytes[i], f.lengths[i]) == 0) break;
    if (i == f.count) return -1;
    at += f.lengths[i];
  }
  return at;
}

}  // namespace

// Builds the pattern from the typed bytes, cut at kPatternBytes. One capital anywhere makes the
// whole pattern heed case; without one, each character gets its case forms.
SearchPattern makeTextPattern(const uint8_t* typed, int length) {
  if (length > kPatternBytes) length = kPatternBytes;
  bool ascii = true;
  for (int i = 0; i < length; ++i) ascii = ascii && typed[i] < 0x80;
  if (ascii) return makePattern(typed, length, false);
  SearchPattern p;
  p.characters = true;
  std::memcpy(p.bytes, typed, size_t(length));
  char32_t chars[kPatternBytes];
  int lengths[kPatternBytes];
  int n = 0;
  bool capital = false;
  for (int i = 0; i < length;) {
    char32_t c;
    int len = utf8Scalar(typed + i, length - i, c);
    if (len == 0) {
      // A byte that is no character matches itself.
      c = 0x110000 + typed[i];
      // Values from 0x110000 up lie past the last character, so the stored byte cannot be mistaken
      // for one and is recovered below by subtraction.
      len = 1;
    } else if (isCapital(c)) {
      capital = true;
    }
    chars[n] = c;
    lengths[n++] = len;
    i += len;
  }
  p.ignoreCase = !capital;
  p.length = 0;
  for (int k = 0; k < n; ++k) {
    CharacterForms& f = p.forms[k];
    if (chars[k] >= 0x110000) {
      f.bytes[0][0] = uint8_t(chars[k] - 0x110000);
      f.lengths[0] = 1;
      f.count = 1;
    } else {
      addForm(f, chars[k]);
      if (p.ignoreCase) {
        utf8proc_int32_t c = utf8proc_int32_t(chars[k]);
        addForm(f, char32_t(utf8proc_toupper(c)));
        addForm(f, char32_t(utf8proc_totitle(c)));
        addForm(f, char32_t(utf8proc_tolower(c)));
      }
    }
    // The pattern's length is the fewest bytes a match can take, as forms may differ in size: "ı"
    // takes two bytes, its capital "I" one.
    int shortest = f.lengths[0];
    for (int i = 1; i < f.count; ++i)
      if (f.lengths[i] < shortest) shortest = f.lengths[i];
    p.length += shortest;
    (void)lengths;
  }
  p.characterCount = n;
  // The first two bytes of every form the match can begin with, for the scan.
  const CharacterForms& first = p.forms[0];
  for (int i = 0; i < first.count; ++i) {
    if (first.lengths[i] >= 2) {
      addPair(p, first.bytes[i][0], first.bytes[i][1]);
    } else if (n > 1) {
      // A one-byte first form is followed by the second character, so its pairs take the first
      // byte of each of that character's forms.
      const CharacterForms& second = p.forms[1];
      for (int j = 0; j < second.count; ++j) addPair(p, first.bytes[i][0], second.bytes[j][0]);
    } else {
      // The whole match can be one byte here, which no pair can stand for, so the search has to
      // try every place.
      p.singleByte = true;
    }
  }
  return p;
}

// Returns the offset of the first match in hay[0, n), or -1; an empty pattern matches at 0. Pairs
// only pick the candidates, and matchFrom settles each one.
int64_t findCharacters(const uint8_t* hay, int64_t n, const SearchPattern& p) {
  if (p.characterCount == 0) return 0;
  if (p.singleByte) {
    for (int64_t i = 0; i < n; ++i)
      if (matchFrom(hay + i, n - i, p, 0) >= 0) return i;
    return -1;
  }
  int64_t i = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: where the two bytes there are one of the
  // pairs a match can begin with.
  if (p.pairCount <= 4) {
    __m128i first[4], second[4];
    const int pairs = p.pairCount;
    for (int k = 0; k < pairs; ++k) {
      first[k] = _mm_set1_epi8(char(p.pairList[k][0]));
      second[k] = _mm_set1_epi8(char(p.pairList[k][1]));
    }
    // The second load reads hay[i + 1] to hay[i + 16], so 17 bytes must remain.
    for (; i + 17 <= n; i += 16) {
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(hay + i + 1));
      __m128i hit = _mm_setzero_si128();
      for (int k = 0; k < pairs; ++k)
        hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(a, first[k]), _mm_cmpeq_epi8(b, second[k])));
      // Candidates are taken from the lowest bit up, which keeps the first match in the text the
      // one returned.
      for (unsigned mask = unsigned(_mm_movemask_epi8(hit)); mask; mask &= mask - 1) {
        int64_t at = i + __builtin_ctz(mask);
        if (matchFrom(hay + at, n - at, p, 0) >= 0) return at;
      }
    }
  }
#endif
  // Takes the places the blocks left over, or all of them. The last byte alone is not tried,
  // because without singleByte a match takes at least two bytes.
  for (; i + 1 < n; ++i) {
    unsigned key = unsigned(hay[i]) | unsigned(hay[i + 1]) << 8;
    if (!(p.pairs[key >> 6] & (uint64_t(1) << (key & 63)))) continue;
    if (matchFrom(hay + i, n - i, p, 0) >= 0) return i;
  }
  return -1;
}

// For a byte pattern only the room is checked, not the bytes, so `at` has to be a place where a
// match was already found.
int64_t characterMatchLength(const uint8_t* at, int64_t n, const SearchPattern& p) {
  return p.characters ? matchFrom(at, n, p, 0) : (p.length <= n ? p.length : -1);
}

// The upper bound that goes with p.length's lower one: for "ı" with case ignored this gives 2,
// where p.length is 1.
int64_t longestMatchLength(const SearchPattern& p) {
  if (!p.characters) return p.length;
  int64_t n = 0;
  for (int k = 0; k < p.characterCount; ++k) {
    int longest = 0;
    for (int i = 0; i < p.forms[k].count; ++i)
      if (p.forms[k].lengths[i] > longest) longest = p.forms[k].lengths[i];
    n += longest;
  }
  return n;
}
