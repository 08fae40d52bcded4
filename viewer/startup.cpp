// The viewer's main flow from the command line to the first paint, and every
// way out: the failure messages with their key, the earlier screen given
// back, the cursor hidden, the exit code.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/dosfs.h"
#include "viewer/chunk_reader.h"
#include "viewer/system_calls.h"
#include "viewer/viewer_state.h"

namespace {

ViewerState g_state;

constexpr char kKeyHelp[] =
    "\x18\x1A\x19\x1B PgUp PgDn Home End, ^Home-Top, ^End-Bot, F1-Help, F3-Hex, F5-Mark, ESC-Quit";
static_assert(sizeof kKeyHelp - 1 == 80);

void insufficientMemory(const ViewerState& s, const char* prompt, int exitCode) {
  noteViewerFailure(std::strerror(ENOMEM));
  MessageLine lines[] = {{"Insufficient Memory", s.topRow, s.leftCol, s.messageAttr},
                         {prompt, s.topRow + 2, s.leftCol, s.messageAttr}};
  failAndQuit(s, lines, 2, exitCode);
}

void cannotOpen(const ViewerState& s) {
  noteViewerFailure(errno ? std::strerror(errno) : "Not a regular file");
  char shown[kMostScreenCols + 1];
  size_t n = std::strlen(s.fileName);
  if (n > size_t(s.textCols)) n = size_t(s.textCols);
  std::memcpy(shown, s.fileName, n);
  shown[n] = '\0';
  MessageLine lines[] = {{"Unable to open input file:", s.topRow, s.leftCol, s.messageAttr},
                         {shown, s.topRow + 1, s.leftCol, s.messageAttr},
                         {"Any key continues ...", s.topRow + 3, s.leftCol, s.messageAttr}};
  failAndQuit(s, lines, 3, 4);
}

// The name read the console's way first (a drive, "\" as a separator, names
// ignoring case); when that names no file it may still be a host name that
// reading cannot express, such as "x:y.txt" or "a\b", so it is tried as it is.
int openNamedFile(const char* name) {
  std::string path = hostPath(name);
  errno = ENOENT;
  int fd = path.empty() ? -1 : openInputFile(path.c_str());
  if (fd < 0 && path != name) fd = openInputFile(name);
  return fd;
}

bool openNamedWide(ViewerState& s, const char* name, bool standardInput) {
  if (standardInput) return openWideInput(s, name, true);
  std::string path = hostPath(name);
  if (!path.empty() && openWideInput(s, path.c_str(), false)) return true;
  return path != name && openWideInput(s, name, false);
}

// -L without a file name reads standard input when it is not the terminal,
// or when "-" stands for it.
bool readsStandardInput(const ViewerState& s, int argc, char** argv, int fileArg) {
  if (!s.wideMode || fileArg < argc) return false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-") == 0) return true;
  return !isatty(STDIN_FILENO);
}

void setUpWindow(ViewerState& s) {
  s.askedTop = s.topRow;
  s.askedLeft = s.leftCol;
  s.askedBottom = s.bottomRow;
  s.askedRight = s.rightCol;
  s.framed =
      s.topRow != 1 || s.leftCol != 0 || s.bottomRow < fullTextBottomRow() || s.rightCol < screenLastCol();
  if (s.framed) {
    s.clearAttr = uint8_t(s.normalAttr);
    uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
    VioScrollUp(s.topRow - 1, s.leftCol, s.bottomRow + 1, s.rightCol, 99, blank);
    drawBoxFrame(int16_t(s.topRow - 1), s.leftCol, int16_t(s.bottomRow + 1), s.rightCol, 15, kDoubleFrame);
    ++s.topRow;
    ++s.leftCol;
    --s.bottomRow;
    --s.rightCol;
  } else {
    clearScreenViewer(s.clearAttr);
  }
  s.textRows = int16_t(s.bottomRow - s.topRow + 1);
  s.pageLines = s.textRows;
  s.lastTextRow = s.bottomRow;
  s.textCols = int16_t(s.rightCol - s.leftCol + 1);
}

// A window narrower than the text shows its end; a wider one all of it, then blanks.
void writeKeyHelpLine(const ViewerState& s) {
  int cut = int(sizeof kKeyHelp - 1) - s.textCols;
  if (cut < 0) cut = 0;
  VioWrtCharStrAtt(s.keyHelpText + cut, s.textCols, s.bottomRow + 1, s.leftCol, uint8_t(s.reverseAttr));
}

void setBaseName(ViewerState& s) {
  const char* base = s.fileName;
  for (const char* p = s.fileName; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  size_t n = std::strlen(base);
  if (n > kStatusBytes - 1) n = kStatusBytes - 1;
  std::memcpy(s.statusText, base, n);
  std::memcpy(s.statusName, s.statusText, kStatusBytes);
}

}  // namespace

ViewerState& viewerState() { return g_state; }

void refitWindow(ViewerState& s) {
  if (s.framed) {
    // The window as asked where it still fits; else brought inside as the
    // options bring -W values inside the screen.
    int top = s.askedTop < fullTextBottomRow() - 5 ? s.askedTop : fullTextBottomRow() - 5;
    int left = s.askedLeft < screenLastCol() - 34 ? s.askedLeft : screenLastCol() - 34;
    int bottom = s.askedBottom < fullTextBottomRow() ? s.askedBottom : fullTextBottomRow();
    int right = s.askedRight < screenLastCol() ? s.askedRight : screenLastCol();
    if (bottom - top < 5) bottom = top + 5;
    if (right - left < 33) right = left + 33;
    s.topRow = int16_t(top);
    s.leftCol = int16_t(left);
    s.bottomRow = int16_t(bottom);
    s.rightCol = int16_t(right);
  } else {
    s.topRow = 1;
    s.leftCol = 0;
    s.bottomRow = int16_t(fullTextBottomRow());
    s.rightCol = int16_t(screenLastCol());
  }
  int16_t askedTop = s.askedTop, askedLeft = s.askedLeft, askedBottom = s.askedBottom,
          askedRight = s.askedRight;
  bool framed = s.framed;
  writeScreen(s.savedScreen);
  setUpWindow(s);
  // What was asked stays asked: a screen that grows again gives it back.
  s.askedTop = askedTop;
  s.askedLeft = askedLeft;
  s.askedBottom = askedBottom;
  s.askedRight = askedRight;
  s.framed = framed;
  if (s.hexMode) {
    s.pageLines = int16_t(s.textRows / 4);
    s.lastTextRow = int16_t(s.topRow + 4 * s.pageLines - 1);
  }
  std::memset(s.statusText, ' ', kStatusBytes - 1);
  s.statusText[kStatusBytes - 1] = '\0';
  if (s.fileName) setBaseName(s);
  writeKeyHelpLine(s);
}

void resetViewerState() {
  if (g_state.inputFd >= 0) closeInputFile(g_state.inputFd);
  closeWideInput(g_state);
  closeChunkReader(g_state.table.reader);
  releaseViewerMemory();
  g_state = ViewerState{};
}

// A fixed store: the failure may be that memory ran out.
void noteViewerFailure(const char* reason) {
  char line[4096];
  size_t n = 0;
  auto put = [&](const char* text, bool controls) {
    for (const char* p = text; *p && n < sizeof line - 2; ++p)
      line[n++] = controls && (uint8_t(*p) < 32 || *p == 127) ? '?' : *p;
  };
  put("kavo: ", false);
  if (g_state.fileName) {
    // A name's control bytes would act on the terminal the log is read on.
    put(g_state.fileName, true);
    put(": ", false);
  }
  put(reason, false);
  line[n++] = '\n';
  line[n] = 0;
  holdOutput(HeldStream::stdErr, line);
}

void quitViewer(const ViewerState& s, int exitCode) {
  CursorType hidden = s.cursorShape;
  hidden.attr = -1;
  VioSetCurType(&hidden);
  exitProgram(exitCode);
}

void failAndQuit(const ViewerState& s, const MessageLine* lines, int count, int exitCode) {
  for (int i = 0; i < count; ++i)
    VioWrtCharStrAtt(lines[i].text, int(std::strlen(lines[i].text)), lines[i].row, lines[i].col,
                     lines[i].attr);
  waitForKey();
  if (s.screenSaved) writeScreen(s.savedScreen);
  quitViewer(s, exitCode);
}

int kavoMain(int argc, char** argv) {
  resetViewerState();
  takeInfoOptions(argc, argv);
  ViewerState& s = g_state;
  std::memset(s.statusText, ' ', kStatusBytes - 1);
  s.statusText[kStatusBytes - 1] = '\0';
  std::memset(s.keyHelpText, ' ', kStatusBytes - 1);
  std::memcpy(s.keyHelpText, kKeyHelp, sizeof kKeyHelp - 1);

  parseEnvironmentOptions(s, std::getenv("KAVO"));
  int fileArg = parseOptions(s, argc, argv);
  const bool standardInput = readsStandardInput(s, argc, argv, fileArg);
  // From here a resize is noted, and the key loop fits the window to it.
  installResizeHook(s);

  VioGetCurType(&s.cursorShape);
  CursorType shown = s.cursorShape;
  shown.attr = 0;
  VioSetCurType(&shown);
  s.cursorShape = shown;

  // A screen that follows the terminal may grow: its copies have room for the largest.
  const int copyBytes = s.fitScreen ? kMostScreenBytes : screenBytes();
  for (ScreenCopy* copy : {&s.savedScreen, &s.workScreen, &s.markScreen}) {
    copy->bytes = static_cast<uint8_t*>(viewerAllocate(size_t(copyBytes)));
    copy->capacity = copyBytes;
  }
  if (!s.savedScreen.bytes || !s.workScreen.bytes || !s.markScreen.bytes)
    insufficientMemory(s, "Any key continues...", 4);
  readScreen(s.savedScreen);
  readScreen(s.workScreen);
  readScreen(s.markScreen);
  s.screenSaved = true;

  setUpWindow(s);

  // A record length outside what a record can be is refused like a missing name.
  bool badRecordLength = s.recordLength < 0 || s.recordLength > 4096;
  if ((argc < 2 && !standardInput) || (argc >= 2 && argv[1][0] == '?') ||
      (fileArg >= argc && !standardInput) || badRecordLength) {
    showUsageScreen(s);
    writeScreen(s.savedScreen);
    quitViewer(s, 2);
  }
  s.fileName = standardInput ? "-" : argv[fileArg];

  s.lineBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  s.hexBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  // Drawing's memory is set aside first: the load may take all there is.
  if (!s.lineBuffer || !s.hexBuffer || !reserveDrawingMemory())
    insufficientMemory(s, "Any key continues...", 4);

  if (s.wideMode) {
    if (!openNamedWide(s, s.fileName, standardInput)) cannotOpen(s);
  } else {
    s.inputFd = openNamedFile(s.fileName);
    if (s.inputFd < 0) cannotOpen(s);
    loadFile(s);
  }

  setBaseName(s);
  refreshStatusLine(s, StatusForm::startUp, 1, 1);
  writeKeyHelpLine(s);

  s.topLine = 0;
  s.endLine = knownLines(s) < s.pageLines ? knownLines(s) : s.pageLines;
  repaintWindow(s, s.topLine, s.endLine);
  runKeyLoop(s);
}
