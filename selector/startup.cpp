// The selector as a whole: the command line and TITLE, and the loop of
// passes that walks into directories and drives. A pass itself lives in
// navigation.cpp; what the run hands back, in result.cpp.

#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/codepage.h"
#include "console/dosfs.h"
#include "console/numbers.h"
#include "console/vio.h"
#include "selector/marks.h"
#include "selector/result.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

SelectorState g_state;
// Outside the state, which is cleared whole at every start: only the part a
// screen's size takes is ever touched.
uint8_t g_savedCells[kMostScreenBytes];

constexpr const char* kResultFileFirstChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0987654321$_";

void takeNumber(const char* arg, int16_t& field) {
  int16_t v = readNumber(arg);
  if (v >= 1) field = v;
}

void takeAttribute(const char* arg, uint8_t& field) {
  int16_t v = readNumber(arg);
  if (v >= 1) field = uint8_t(v & 0xFF);
}

bool acceptsResultFileName(const char* arg) {
  char c = arg[0];
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c != 0 && std::strchr(kResultFileFirstChars, c) != nullptr;
}

// Host text for the screen: the title in code page 437, at most 83 characters.
void setTitle(SelectorState& s, const char* text) {
  char converted[kPathStore * 2];
  toCodePage(text, converted, sizeof converted);
  copyText(s.title, sizeof s.title, converted);
}

void slashesToBackslashes(char* text) {
  for (char* p = text; *p; ++p)
    if (*p == '/') *p = '\\';
}

// After a directory is chosen, how the result ends decides what the listing
// loop lists next. `size` is the store's size.
void trimDirectoryEnding(char* result, size_t size) {
  size_t len = std::strlen(result);
  if (endsWith(result, "\\..")) {
    // Go to the parent: from the character before "\..", left to the nearest
    // "\" or ":", cut there.
    size_t i = len - 3;
    while (i > 0) {
      --i;
      if (result[i] == '\\' || result[i] == ':') break;
    }
    result[i] = 0;
    appendText(result, size, "\\*.*");
  } else if (endsWith(result, "\\.")) {
    result[len - 2] = 0;
  } else if (endsWith(result, "\\")) {
    result[len - 1] = 0;
  }
}

// What the listing loop makes of a pass's result, into stores of `size`
// bytes: a drive entry as its drive, a directory without its last "\", and
// the pattern listed next (the result, with "\*.*" unless it has wild cards).
void followResult(char* result, uint8_t& outcome, char* pattern, size_t size, bool& wild) {
  if (result[0] == '<' && result[1] == '-') {
    char drive[3] = {result[2], ':', 0};
    copyText(result, size, drive);
    outcome = 17;
  }
  if ((outcome & kOutcomeDirectory) && result[0]) trimDirectoryEnding(result, size);
  copyText(pattern, size, result);
  wild = hasWildCard(pattern);
  if (!wild) appendText(pattern, size, "\\*.*");
}

// A text from the command line that does not fit its store would name another
// place or file: the run is refused.
bool tooLongForAStore(const char* arg) { return std::strlen(arg) > size_t(kPathStore - 1); }

}  // namespace

SelectorState& selectorState() { return g_state; }

void resetSelectorState(SelectorState& s) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  clearMarks();
  s.saved.bytes = g_savedCells;
  s.saved.capacity = kMostScreenBytes;
  s.urc = 12;
  s.ulc = 12;
  s.rows = 12;
  s.cols = 4;
  s.normal = 3;
  s.reverse = 48;
  s.highlight = 11;
  s.outcome = kOutcomeDirectory;
  s.clearAttr = 7;
  disarmCancelResult();
}

const char* pendingExitMessage() { return heldOutput(HeldStream::stdErr); }

bool nextPatternFits(const char* result, uint8_t outcome) {
  // Worked on in stores larger than the program's, to see what would not fit.
  char kept[2 * kPathStore], pattern[2 * kPathStore];
  copyText(kept, sizeof kept, result);
  bool wild = false;
  followResult(kept, outcome, pattern, sizeof pattern, wild);
  return !tooLongForAStore(pattern) && patternFits(pattern);
}

int nextPatternError(const char* result, uint8_t outcome) {
  char kept[2 * kPathStore], pattern[2 * kPathStore];
  copyText(kept, sizeof kept, result);
  bool wild = false;
  followResult(kept, outcome, pattern, sizeof pattern, wild);
  return searchDirectoryError(pattern);
}

bool refuseLongResultFileName(int argc, char** argv) {
  if (argc <= 9 || !acceptsResultFileName(argv[9]) || !tooLongForAStore(argv[9])) return false;
  addExitMessage("MURAVELT: the result file's name is longer than %d characters\n", kPathStore - 1);
  return true;
}

bool isDocumentationSwitch(const char* arg) {
  return (arg[0] == '/' || arg[0] == '-') && (arg[1] == 'h' || arg[1] == 'H');
}

void parseCommandLine(SelectorState& s, int argc, char** argv) {
  s.title[0] = 0;
  s.resultFileName[0] = 0;
  if (argc <= 1) {
    copyText(s.pattern, sizeof s.pattern, "*.*");
    copyText(s.title, sizeof s.title, "MURAVELT /h for DOCUMENTATION");
  } else {
    if (argc > 2) takeNumber(argv[2], s.urc);
    if (argc > 3) takeNumber(argv[3], s.ulc);
    if (argc > 4) takeNumber(argv[4], s.rows);
    if (argc > 5) takeNumber(argv[5], s.cols);
    if (argc > 6) takeAttribute(argv[6], s.normal);
    if (argc > 7) takeAttribute(argv[7], s.reverse);
    if (argc > 8) takeAttribute(argv[8], s.highlight);
    if (argc > 9 && acceptsResultFileName(argv[9]))
      copyText(s.resultFileName, sizeof s.resultFileName, argv[9]);
    char words[kPathStore * 2] = "";
    for (int i = 10; i < argc; ++i) {
      appendText(words, sizeof words, argv[i]);
      appendText(words, sizeof words, " ");
    }
    setTitle(s, words);
    copyText(s.pattern, sizeof s.pattern, argv[1]);
    if (!s.title[0]) {
      const char* env = std::getenv("TITLE");
      if (env) setTitle(s, env);
    }
  }
  slashesToBackslashes(s.pattern);
  s.askedUrc = s.urc;
  s.askedUlc = s.ulc;
  s.askedRows = s.rows;
  s.askedCols = s.cols;
  copyText(s.askedTitle, sizeof s.askedTitle, s.title);
  fitWindowValues(s.urc, s.ulc, s.rows, s.cols);
}

void fitWindowValues(int16_t& urc, int16_t& ulc, int16_t& rows, int16_t& cols) {
  if (urc < 0) urc = 0;
  if (ulc < 0) ulc = 0;
  if (rows < 5) rows = 5;
  if (cols < 1) cols = 1;
  // Moved up or left first, then made smaller, until the frame fits the
  // screen (rows 0-24 and columns 0-79 on the console's).
  const int kLastRow = screenLastRow(), kLastCol = screenLastCol();
  if (urc + rows > kLastRow) urc = int16_t(rows > kLastRow ? 0 : kLastRow - rows);
  if (rows > kLastRow) rows = int16_t(kLastRow);
  auto right = [&] { return ulc + kNameColumns * cols + 1; };
  if (right() > kLastCol) {
    int moved = kLastCol - 1 - kNameColumns * cols;
    ulc = int16_t(moved < 0 ? 0 : moved);
  }
  while (right() > kLastCol && cols > 1) --cols;
}

void runListingLoop(SelectorState& s) {
  s.outcome = kOutcomeDirectory;
  copyText(s.result, sizeof s.result, "?");  // any non-empty marker
  while (((s.outcome & kOutcomeDirectory) && s.result[0]) || s.wildCard) {
    runSelector(s);
    followResult(s.result, s.outcome, s.pattern, sizeof s.pattern, s.wildCard);
  }
}

int quorvaneMain(int argc, char** argv) {
  LongOptions options;
  readLongOptions(options, argc, argv);
  return quorvaneMain(options, argc, argv);
}

int quorvaneMain(const LongOptions& options, int argc, char** argv) {
  SelectorState& s = g_state;
  resetSelectorState(s);
  takeInfoOptions(options);
  s.form = options.form;
  s.output = options.output;
  s.fitScreen = options.fit;
  s.listHidden = options.all;
  s.textNames = options.text;
  setNamesAsText(options.text);
  // Its names are drawn as text cells: a resize's new memory for drawing covers them.
  if (options.text) expectTextCells();
  s.directoriesOnly = options.directory;
  s.filterMode = options.filter;
  s.multiSelect = options.multi;
  s.nulEnded = options.nulEnded;
  argc -= options.taken;
  argv += options.taken;
  VioSetCurPos(10, 12);
  if (argc == 2 && isDocumentationSwitch(argv[1])) {
    showDocumentation(s);
    exitProgram(reportStandardOutputFailure() ? 1 : 0);
  }
  // The documentation pages keep the console's screen.
  if (s.fitScreen) fitScreenToTerminal();
  installSelectorResizeHook(s);
  parseCommandLine(s, argc, argv);
  if (refuseLongResultFileName(argc, argv)) exitProgram(1);
  armCancelResult(s);
  readScreen(s.saved);

  // A pattern, or a working directory, that does not fit the stores would
  // list another place: nothing is listed and the cancel result is handed on.
  // So does a working directory that is gone (removed while a shell was in
  // it): listing the root instead would be another place.
  bool fits = !(argc > 1 && tooLongForAStore(argv[1])) && patternFits(s.pattern);
  int gone = fits ? workingPlaceError(s.pattern) : 0;
  bool listed = fits && gone == 0;
  if (listed) {
    runListingLoop(s);
  } else {
    s.result[0] = 0;
    if (!fits) addExitMessage("MURAVELT: the path to list is longer than %d characters\n", kPathStore - 1);
    if (gone) addExitMessage("MURAVELT: cannot find the working directory: %s\n", std::strerror(gone));
  }
  handOnResult(s, listed);
}
