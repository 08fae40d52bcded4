// The filter of the list: which names hold a typed filter's characters in
// order, how well each does (letters side by side, and at the start of a name
// or a word, count more), which letters matched, and the names in rank order.
// Pure: texts in, numbers out. Names and filters are code-page bytes, as the
// window shows them and as keys type them; under --text they may also be
// characters the code page lacks, as units (see kUncodedUnit).
#pragma once
#include <cstdint>
#include <vector>

constexpr int kFilterMost = 127;      // characters a filter holds
constexpr int kFilterNameMost = 255;  // bytes of a name that take part in a match

// A filter split at blanks into words, each of which a name must match. Case
// is ignored unless the filter holds an upper-case letter.
struct FilterWords {
  uint8_t chars[kFilterMost];  // the words' characters, folded when case is ignored
  uint8_t start[kFilterMost];
  uint8_t length[kFilterMost];
  int count;
  bool exactCase;
  // The same characters as units; `uncoded`: one of them has no code-page
  // byte, so that no name of code-page bytes can match.
  uint32_t units[kFilterMost];
  bool uncoded;
};

// A character as the filter compares it under --text: its code-page byte
// where it has one (so a name of such characters matches as its code-page
// form does), else kUncodedUnit + its code point. A byte that is not UTF-8 is
// a unit of its own, as the code-page form keeps it.
constexpr uint32_t kUncodedUnit = 0x100;

// `filter` is zero-ended; characters past kFilterMost are not taken.
void prepareFilter(FilterWords& words, const char* filter);
// The same for a UTF-8 filter (--text): characters past kFilterMost are not
// taken, and case folds letters beyond the code page too.
void prepareFilterText(FilterWords& words, const char* filter);
// The units of zero-ended host text, at most `most` of them; *uncoded tells
// whether one has no code-page byte. A control byte (shown as ^A) is the unit
// of its code point, not of the glyph its byte has in the code page (U+263A
// for byte 1): a typed glyph finds only itself. With starts, starts[k] is the
// offset of unit k's first byte, and starts[count] the offset after the last.
// Returns the count.
int filterUnitsOf(const char* text, uint32_t* units, int most, bool* uncoded, int* starts = nullptr);
// Whether every word's characters appear in `name` in order. If so, *score
// is the sum of the words' best scores and, when `matched` is not null,
// matched[k] (for k < length) tells whether byte k is one the words matched.
// A filter without words matches every name with score 0.
bool matchFilter(const FilterWords& words, const uint8_t* name, int length, int* score, bool* matched);
// The same over a name's units, matched[k] telling of unit k.
bool matchFilterUnits(const FilterWords& words, const uint32_t* name, int length, int* score, bool* matched);
// The score of a word of wordLength letters matched at the given ascending
// byte positions of the name, by the rule matchFilter ranks with: the score
// of the positions its best match chose is the score it gave.
int alignmentScore(const uint8_t* name, int length, int wordLength, const int* positions);
// The case rule's folding: upper-case letters (ASCII and the code page's
// accented capitals) to their lower-case forms.
uint8_t foldFilterByte(uint8_t b);
bool isUpperFilterByte(uint8_t b);

// Puts items in rank order: higher score first, equal scores in the order
// they come (the listing's order when they come in it). scores[k] is the
// score of items[k]; both have the same size.
void rankByScore(std::vector<uint32_t>& items, std::vector<int>& scores);
