// The selector as a whole: the command line and TITLE, the loop of passes
// that walks into directories and drives, and the result file written at the
// end. A pass itself lives in navigation.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/codepage.h"
#include "console/numbers.h"
#include "console/vio.h"
#include "selector/selector_state.h"

namespace {

SelectorState g_state;
// Outside the state, which is cleared whole at every start: only the part a
// screen's size takes is ever touched.
uint8_t g_savedCells[kMostScreenBytes];

// The cancel result may be written by a signal handler: its name is kept
// ready, and armed only between the command line and the real result.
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
// loop lists next.
void trimDirectoryEnding(char* result) {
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
    appendText(result, kPathStore, "\\*.*");
  } else if (endsWith(result, "\\.")) {
    result[len - 2] = 0;
  } else if (endsWith(result, "\\")) {
    result[len - 1] = 0;
  }
}

// Writes the result line; false with errno set when the file cannot be made.
bool writeResultFile(const SelectorState& s) {
  FILE* f = std::fopen(resultFileNameOf(s), "wb");
  if (!f) return false;
  size_t len = std::strlen(s.result);
  bool ok = std::fwrite(s.result, 1, len, f) == len && std::fwrite("\r\n", 1, 2, f) == 2;
  int savedErrno = errno;
  if (std::fclose(f) != 0)
    ok = false;
  else if (!ok)
    errno = savedErrno;
  return ok;
}

// The message about a result file that could not be written; printed once
// the terminal is given back (main prints it at exit).
char g_exitMessage[kPathStore + 128];

void reportResultFileFailure(const SelectorState& s) {
  std::snprintf(g_exitMessage, sizeof g_exitMessage, "MURAVELT: cannot write the result file %s: %s\n",
                resultFileNameOf(s), std::strerror(errno));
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
  g_exitMessage[0] = 0;
}

const char* pendingExitMessage() { return g_exitMessage; }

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
    s.wildCard = false;
    if (s.result[0] == '<' && s.result[1] == '-') {
      char drive[3] = {s.result[2], ':', 0};
      copyText(s.result, sizeof s.result, drive);
      s.outcome = 17;
    }
    if ((s.outcome & kOutcomeDirectory) && s.result[0]) trimDirectoryEnding(s.result);
    copyText(s.pattern, sizeof s.pattern, s.result);
    if (hasWildCard(s.pattern))
      s.wildCard = true;
    else
      appendText(s.pattern, sizeof s.pattern, "\\*.*");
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
    exitProgram(0);
  }
  // The documentation pages keep the console's screen.
  if (s.fitScreen) fitScreenToTerminal();
  installSelectorResizeHook(s);
  parseCommandLine(s, argc, argv);
  g_cancelArmed = 1;
  readScreen(s.saved);

  runListingLoop(s);
  if (s.form != ResultForm::resultFile) handOnHostResult(s);

  upperCaseAscii(s.result);
  bool written = writeResultFile(s);
  g_cancelArmed = 0;
  writeScreen(s.saved);
  VioSetCurPos(screenLastRow(), 0);
  if (!written) {
    reportResultFileFailure(s);
    exitProgram(1);
  }
  exitProgram(0);
}

void writeCancelResultSignalSafe() {
  if (!g_cancelArmed) return;
  g_cancelArmed = 0;
  int fd = open(resultFileNameOf(g_state), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (fd < 0) return;
  ssize_t ignored = write(fd, "\r\n", 2);
  (void)ignored;
  close(fd);
}

int quorvaneWithoutTerminal(int argc, char** argv, const char* why) {
  std::fprintf(stderr, "MURAVELT: no terminal to show the selector on (%s)\n", why);
  if (argc == 2 && isDocumentationSwitch(argv[1])) return 1;
  SelectorState& s = g_state;
  resetSelectorState(s);
  parseCommandLine(s, argc, argv);
  s.result[0] = 0;
  if (!writeResultFile(s)) {
    reportResultFileFailure(s);
    std::fputs(g_exitMessage, stderr);
  }
  return 1;
}

// Bounded text helpers.
void copyText(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t n = std::strlen(src);
  if (n > size - 1) n = size - 1;
  std::memmove(dst, src, n);
  dst[n] = 0;
}

void appendText(char* dst, size_t size, const char* src) {
  size_t have = std::strlen(dst);
  if (have >= size) return;
  copyText(dst + have, size - have, src);
}

bool endsWith(const char* text, const char* tail) {
  size_t a = std::strlen(text), b = std::strlen(tail);
  return a >= b && std::memcmp(text + a - b, tail, b) == 0;
}

bool hasWildCard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

void upperCaseAscii(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}
