// Finding text in the file's lines: the pattern as a search holds it, the
// byte scan that runs over many lines at once, and the line source it reads.
// Nothing here draws; search_keys.h's prompt, moves and highlight build on it.
#pragma once
#include <cstdint>

#include "console/text_decode.h"

struct ViewerState;
struct LineView;
struct CompiledRegex;

constexpr int kPatternBytes = 80;  // a pattern is at most the window's width less one

// A character of a pattern matched by characters: its forms in UTF-8.
constexpr int kPatternForms = 4;
struct CharacterForms {
  uint8_t bytes[kPatternForms][4] = {};
  uint8_t lengths[kPatternForms] = {};
  uint8_t count = 0;
};

// What a search looks for. With ignoreCase, `bytes` hold the folded (lower
// case) form and a byte of the text matches when it folds to the same.
struct SearchPattern {
  uint8_t bytes[kPatternBytes] = {};
  int length = 0;
  bool ignoreCase = false;
  uint8_t probeA = 0, probeB = 0;  // the places the scan tests first (probeA <= probeB; equal: one)
  // The text view's patterns beyond ASCII (viewer/text_search.h): matched
  // by characters, each by any of its forms; `length` is then the fewest
  // bytes a match takes, and `pairs` the first two bytes a match can have.
  bool characters = false;
  bool singleByte = false;  // a match's first character can be one byte long
  int characterCount = 0;
  CharacterForms forms[kPatternBytes];
  uint64_t pairs[1024] = {};
  uint8_t pairList[16][2] = {};  // the same pairs as a list, for the vector scan
  int pairCount = 0;
  // A regular expression (viewer/regex_search.h), owned by SearchState;
  // the fields above then go unused.
  const CompiledRegex* regex = nullptr;
  // The text view's lines of text: one that holds overstrike (or, with
  // shownOptions.ansi, colour sequences) is searched as it shows
  // (viewer/shown_search.h), a match then given as the bytes it covers.
  bool shown = false;
  TextOptions shownOptions;
};

// The pattern a user typed. Case is ignored when it holds no capital letter
// (ASCII or an accented one of the code page). With hexView, a text made
// only of hex digit pairs (blanks allowed between them) is read as bytes.
SearchPattern makePattern(const uint8_t* typed, int length, bool hexView);

// The byte b folds to (its lower-case form; itself when it has none).
// Test hook: the scan reads the fold table itself.
uint8_t foldByte(uint8_t b);

// Offset of the first match of `p` in hay[0, n), or -1.
int64_t findPattern(const uint8_t* hay, int64_t n, const SearchPattern& p);

// Consecutive lines whose bytes lie back to back in memory, from the first
// byte of line `first` to the end of line `first` + `count` - 1 (its line feed
// included). A marker line comes as a run of its own, never searched.
struct LineRun {
  const uint8_t* data = nullptr;
  int64_t bytes = 0;
  int64_t first = 0;
  int64_t count = 0;  // 0: no such line
  bool marker = false;
};

// Where a search reads lines. The loaded table serves every line at once; a
// source over a file read as it goes may know fewer lines than will come, so
// a search asks for the count again after each run.
struct LineSource {
  const void* context = nullptr;
  int64_t (*lineCount)(const void* context) = nullptr;
  // The run that holds `line` (it may begin before it).
  LineRun (*runOf)(const void* context, int64_t line) = nullptr;
  // The first byte of `line`, which lies in the run that holds it.
  const uint8_t* (*lineStart)(const void* context, int64_t line) = nullptr;
  int16_t recordLength = 0;  // 0: lines end at line feeds
};

// The loaded line table as a line source.
LineSource tableLineSource(const ViewerState& s);

// Asked between pieces of a scan with the line reached; false stops it. A
// piece is a megabyte: a few hundred microseconds, so ESC is heard at once.
struct ScanWatch {
  void* context = nullptr;
  bool (*keepGoing)(void* context, int64_t line) = nullptr;
  int64_t pieceBytes = int64_t(1) << 20;
};

struct SearchHit {
  int64_t line = -1;   // -1: not found (or stopped)
  int64_t column = 0;  // the first match's first byte in that line
  bool stopped = false;
  // With fewer than k lines found (or stopped): the last line found and its
  // match, as k searches of one each would have left it; -1 when none.
  int64_t lastLine = -1, lastColumn = 0;
  int64_t matchLength = -1;  // a regular expression's match; -1: the pattern's length
  int64_t lastMatchLength = -1;
  bool tooComplex = false;  // stopped: a regular expression hit PCRE2's limits
};

// The k-th line holding a match, going forward from line `from` (included)
// or backward from it (included), without wrapping.
SearchHit scanLines(const LineSource& src, const SearchPattern& p, int64_t from, bool backward, int64_t k,
                    const ScanWatch& watch = {});

// The first match in one line's bytes, at or after `from`; -1 when none.
int64_t findInLine(const uint8_t* data, int64_t length, const SearchPattern& p, int64_t from = 0);
// The same, with the bytes the match covers: a regular expression's, a
// pattern of characters', one found as the line shows.
// With shownAs, a line that holds overstrike (or colour sequences) is
// searched as it shows; the match is given as the bytes of the line it covers.
int64_t findMatchInLine(const uint8_t* data, int64_t length, const SearchPattern& p, int64_t from,
                        int64_t* matchLength, const TextOptions* shownAs = nullptr);

// What the key loop keeps for searching between keys.
struct SearchState {
  SearchPattern pattern;  // the last pattern searched for
  bool havePattern = false;
  bool backward = false;           // the last search's direction
  bool highlight = false;          // the pattern's matches are drawn in the reverse attribute
  bool regexDefault = false;       // --regex: the prompt takes regular expressions (^R switches)
  CompiledRegex* regex = nullptr;  // the pattern's, when it is one
  // Long work (a search, lines found far ahead) that runs longer shows its
  // progress and stops on ESC. A test hook sets it to 0.
  int slowMilliseconds = 100;
};
