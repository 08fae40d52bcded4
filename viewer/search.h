// Finding text in the file's lines: the pattern as a search holds it, the
// byte scan that runs over many lines at once, and the line source it reads.
// Nothing here draws; the prompt, the moves and the highlight build on it.
#pragma once
#include <cstdint>

struct ViewerState;
struct LineView;

constexpr int kPatternBytes = 80;  // a pattern is at most the window's width less one

// What a search looks for. With ignoreCase, `bytes` hold the folded (lower
// case) form and a byte of the text matches when it folds to the same.
struct SearchPattern {
  uint8_t bytes[kPatternBytes] = {};
  int length = 0;
  bool ignoreCase = false;
  uint8_t probeA = 0, probeB = 0;  // the places the scan tests first (probeA <= probeB; equal: one)
};

// The pattern a user typed. Case is ignored when it holds no capital letter
// (ASCII or an accented one of the code page). With hexView, a text made
// only of hex digit pairs (blanks allowed between them) is read as bytes.
SearchPattern makePattern(const uint8_t* typed, int length, bool hexView);

// The byte b folds to (its lower-case form; itself when it has none).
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
};

// The k-th line holding a match, going forward from line `from` (included)
// or backward from it (included), without wrapping.
SearchHit scanLines(const LineSource& src, const SearchPattern& p, int64_t from, bool backward, int64_t k,
                    const ScanWatch& watch = {});

// The first match in one line's bytes, at or after `from`; -1 when none.
int64_t findInLine(const uint8_t* data, int64_t length, const SearchPattern& p, int64_t from = 0);

// What the key loop keeps for searching and going to a line between keys.
struct SearchState {
  SearchPattern pattern;  // the last pattern searched for
  bool havePattern = false;
  bool backward = false;       // the last search's direction
  bool highlight = false;      // the pattern's matches are drawn in the reverse attribute
  bool statusHeld = false;     // the status line holds a message until the next key
  int16_t heldKey = -1;        // a key read while a long search listened for ESC
  int64_t wideCount = 0;       // the repeat count as typed, without the 16-bit wrap
  bool countTyped = false;     // digits came before the key
  int slowMilliseconds = 100;  // a longer search shows its progress and stops on ESC
};

// The key loop's search and go-to keys.
constexpr int16_t kF7Key = 128 + 65;
void searchWithPrompt(ViewerState& s, bool backward, int64_t k);  // '/', F7 and '?'
void searchAgain(ViewerState& s, int64_t k);                      // 'N'
void goToLine(ViewerState& s);                                    // 'G'
void goToPercent(ViewerState& s);                                 // '%'
// The next key: one read while a search listened for ESC comes first.
int16_t nextViewerKey(ViewerState& s);
bool viewerKeyWaiting(ViewerState& s);
// Writes `text` on the status line from the window's left edge, blanks after
// it, `attr` on the text and the status line's attribute on the blanks.
void writeStatus(ViewerState& s, const char* text, int length, uint8_t attr);
// Milliseconds of a clock that only goes forward.
int64_t nowMilliseconds();
// Long work (a search, lines found far ahead) shows how far it got once it
// has run for slowMilliseconds, and hears ESC.
struct ProgressWatch {
  ViewerState& s;
  int64_t started;
  bool slow = false;
};
// Whether the work has run long enough to show its progress.
bool progressDue(ProgressWatch& w);
// Shows the progress text on the status line; false when ESC stops the work.
bool showProgress(ProgressWatch& w, const char* text, int length);
// Listens for ESC during long work: true when it was typed; another key is
// kept for the key loop, which reads it next.
bool escapeTypedDuringWork(ViewerState& s);

// Gives the cells of the pattern's matches on one character row the reverse
// attribute. `cells` is the row's first text cell, showing byte hOffset of
// the line; window columns keepFrom to keepTo are left as they are.
void markMatches(ViewerState& s, uint8_t* cells, const LineView& line, int keepFrom = 0, int keepTo = -1);
