// The selector as a whole: the command line and TITLE, the loop of passes
// that walks into directories and drives, and the result file written at the
// end. A pass itself lives in navigation.cpp.

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/codepage.h"
#include "console/dosfs.h"
#include "console/numbers.h"
#include "console/replace_file.h"
#include "console/vio.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

SelectorState g_state;
// Outside the state, which is cleared whole at every start: only the part a
// screen's size takes is ever touched.
uint8_t g_savedCells[kMostScreenBytes];

// The cancel result may be written by a signal handler: its names are
// worked out ahead, and it is armed only between the command line and the
// real result.
ReplaceTarget g_cancelTarget;
volatile sig_atomic_t g_cancelArmed = 0;

constexpr const char* kDefaultResultFile = "MURAVELT.$$$";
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

// Steps 3 to 5 of the listing loop on a pass's result, into stores of `size`
// bytes: the result as the loop keeps it, and the pattern listed next.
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

// A message for standard error, held with the console's other output until
// the terminal is given back (also after a signal).
[[gnu::format(printf, 1, 2)]] void addExitMessage(const char* format, ...) {
  char message[2 * kPathStore + 256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  holdOutput(HeldStream::stdErr, message);
}

// The result line: the result and a line end, written whole.
int writeResultFile(const SelectorState& s) {
  char line[kPathStore + 2];
  size_t len = std::strlen(s.result);
  std::memcpy(line, s.result, len);
  std::memcpy(line + len, "\r\n", 2);
  return replaceWholeFile(resultFileNameOf(s), line, len + 2);
}

void reportResultFileFailure(const SelectorState& s, int err) {
  addExitMessage("MURAVELT: cannot write the result file %s: %s\n", resultFileNameOf(s), std::strerror(err));
}

// A text from the command line that does not fit its store would name another
// place or file: the run is refused.
bool tooLongForAStore(const char* arg) { return std::strlen(arg) > size_t(kPathStore - 1); }

bool resultFileNameTooLong(int argc, char** argv) {
  return argc > 9 && acceptsResultFileName(argv[9]) && tooLongForAStore(argv[9]);
}

void reportResultFileNameTooLong() {
  addExitMessage("MURAVELT: the result file's name is longer than %d characters\n", kPathStore - 1);
}

// Standard output that lost what was written to it (a full disk): said, and
// the run ends with 1.
bool reportStandardOutputFailure() {
  int err = consoleBackend().stdoutError();
  if (err == 0) return false;
  addExitMessage("MURAVELT: cannot write to standard output: %s\n", std::strerror(err));
  return true;
}

}  // namespace

SelectorState& selectorState() { return g_state; }

void resetSelectorState(SelectorState& s) {
  std::memset(static_cast<void*>(&s), 0, sizeof s);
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
  g_cancelArmed = 0;
}

const char* pendingExitMessage() { return heldOutput(HeldStream::stdErr); }

int replaceWholeFile(const char* name, const void* bytes, size_t length) {
  ReplaceTarget target;
  if (!prepareReplace(target, name)) return ENAMETOOLONG;
  return replaceFile(target, bytes, length);
}

bool nextPatternFits(const char* result, uint8_t outcome) {
  // Worked on in stores larger than the program's, to see what would not fit.
  char kept[2 * kPathStore], pattern[2 * kPathStore];
  copyText(kept, sizeof kept, result);
  bool wild = false;
  followResult(kept, outcome, pattern, sizeof pattern, wild);
  return !tooLongForAStore(pattern) && patternFits(pattern);
}

void upperCaseResult(char* result) {
  char upper[kPathStore];
  copyText(upper, sizeof upper, result);
  upperCaseAscii(upper);
  if (std::strcmp(upper, result) == 0) return;
  if (sameEntryIgnoringCase(upper, result)) {
    copyText(result, kPathStore, upper);
    return;
  }
  // Upper case would name another entry than the one chosen (report.txt
  // beside REPORT.TXT): the path keeps the host's own spelling.
  spellAsHost(result);
}

const char* resultFileNameOf(const SelectorState& s) {
  return s.resultFileName[0] ? s.resultFileName : kDefaultResultFile;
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
  SelectorState& s = g_state;
  resetSelectorState(s);
  int taken = takeLongOptions(s, argc, argv);
  argc -= taken;
  argv += taken;
  VioSetCurPos(10, 12);
  if (argc == 2 && isDocumentationSwitch(argv[1])) {
    showDocumentation(s);
    exitProgram(reportStandardOutputFailure() ? 1 : 0);
  }
  // The documentation pages keep the console's screen.
  if (s.fitScreen) fitScreenToTerminal();
  installSelectorResizeHook(s);
  parseCommandLine(s, argc, argv);
  if (resultFileNameTooLong(argc, argv)) {
    reportResultFileNameTooLong();
    exitProgram(1);
  }
  g_cancelArmed = prepareReplace(g_cancelTarget, resultFileNameOf(s)) ? 1 : 0;
  readScreen(s.saved);

  // A pattern, or a working directory, that does not fit the stores would
  // list another place: nothing is listed and the cancel result is written.
  bool fits = !(argc > 1 && tooLongForAStore(argv[1])) && patternFits(s.pattern);
  if (fits) {
    runListingLoop(s);
  } else {
    s.result[0] = 0;
    addExitMessage("MURAVELT: the path to list is longer than %d characters\n", kPathStore - 1);
  }
  if (s.form != ResultForm::resultFile) handOnHostResult(s, fits);

  upperCaseResult(s.result);
  int err = writeResultFile(s);
  g_cancelArmed = 0;
  writeScreen(s.saved);
  VioSetCurPos(screenLastRow(), 0);
  if (err != 0) reportResultFileFailure(s, err);
  bool outputLost = reportStandardOutputFailure();
  exitProgram(fits && err == 0 && !outputLost ? 0 : 1);
}

void writeCancelResultSignalSafe() {
  if (!g_cancelArmed) return;
  g_cancelArmed = 0;
  replaceFile(g_cancelTarget, "\r\n", 2);
}

int quorvaneWithoutTerminal(int argc, char** argv, const char* why) {
  std::fprintf(stderr, "MURAVELT: no terminal to show the selector on (%s)\n", why);
  if (argc == 2 && isDocumentationSwitch(argv[1])) return 1;
  SelectorState& s = g_state;
  resetSelectorState(s);
  parseCommandLine(s, argc, argv);
  if (resultFileNameTooLong(argc, argv)) {
    reportResultFileNameTooLong();
  } else {
    s.result[0] = 0;
    int err = writeResultFile(s);
    if (err != 0) reportResultFileFailure(s, err);
  }
  writeHeldOutput(true);  // no terminal to wait for: at once
  return 1;
}
