// The viewer's main flow from the command line to the key loop, and every
// way out: the failure messages with their key, the earlier screen given
// back, the cursor hidden, the exit code.
#include "viewer/startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/dosfs.h"
#include "console/terminal_caps.h"
#include "viewer/display.h"
#include "viewer/file_list.h"
#include "viewer/help.h"
#include "viewer/index_mode.h"
#include "viewer/key_loop.h"
#include "viewer/line_access.h"
#include "viewer/loader.h"
#include "viewer/marking.h"
#include "viewer/options.h"
#include "viewer/resize.h"
#include "viewer/system_calls.h"
#include "viewer/viewer_state.h"

namespace {

// The screen's message, and the reason (errno's, unless given) on standard error.
void cannotOpen(const ViewerState& s, const char* reason = nullptr) {
  noteViewerFailure(reason ? reason : errno ? std::strerror(errno) : "Not a regular file");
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

}  // namespace

bool openNamedIndex(ViewerState& s, const char* name, bool standardInput) {
  if (standardInput) return openIndexInput(s, name, true);
  std::string path = hostPath(name);
  if (!path.empty() && openIndexInput(s, path.c_str(), false)) {
    s.followPath = path;
    return true;
  }
  if (path == name || !openIndexInput(s, name, false)) return false;
  s.followPath = name;
  return true;
}

namespace {

// -L without a file name reads standard input when it is not the terminal,
// or when "-" stands for it.
bool readsStandardInput(const ViewerState& s, int argc, char** argv, int fileArg) {
  if (!s.indexMode || fileArg < argc) return false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-") == 0) return true;
  return !isatty(STDIN_FILENO);
}

}  // namespace

// A fixed store: the failure may be that memory ran out.
void noteViewerFailure(const char* reason) {
  char line[4096];
  size_t n = 0;
  auto put = [&](const char* text, bool controls) {
    for (const char* p = text; *p && n < sizeof line - 2; ++p)
      line[n++] = controls && (uint8_t(*p) < 32 || *p == 127) ? '?' : *p;
  };
  put("kavo: ", false);
  if (viewerState().fileName) {
    // A name's control bytes would act on the terminal the log is read on.
    put(viewerState().fileName, true);
    put(": ", false);
  }
  put(reason, false);
  line[n++] = '\n';
  line[n] = 0;
  holdOutput(HeldStream::stdErr, line);
}

void noteViewerMessage(const char* text) {
  char line[4096];
  size_t n = 0;
  for (const char* p = "kavo: "; *p; ++p) line[n++] = *p;
  for (const char* p = text; *p && n < sizeof line - 2; ++p)
    line[n++] = uint8_t(*p) < 32 || *p == 127 ? '?' : *p;
  line[n++] = '\n';
  line[n] = 0;
  holdOutput(HeldStream::stdErr, line);
}

void quitViewer(const ViewerState& s, int exitCode) {
  // A field file the caller would read stale or empty is a failure, said
  // once the terminal is given back.
  if (s.fieldFileError != 0) {
    char line[256];
    std::snprintf(line, sizeof line, "cannot write the field file %s: %s", kFieldFileName,
                  std::strerror(s.fieldFileError));
    noteViewerMessage(line);
    if (exitCode == 0) exitCode = 1;
  }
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

void insufficientMemory(const ViewerState& s, const char* prompt, int exitCode) {
  noteViewerFailure(std::strerror(ENOMEM));
  MessageLine lines[] = {{"Insufficient Memory", s.topRow, s.leftCol, s.messageAttr},
                         {prompt, s.topRow + 2, s.leftCol, s.messageAttr}};
  failAndQuit(s, lines, 2, exitCode);
}

int kavoMain(int argc, char** argv) { return kavoMain(viewerInfoText(argc, argv), argc, argv); }

int kavoMain(const char* infoText, int argc, char** argv) {
  resetViewerState();
  takeInfoOptions(infoText);
  ViewerState& s = viewerState();
  std::memset(s.statusText, ' ', kStatusBytes - 1);
  s.statusText[kStatusBytes - 1] = '\0';

  parseEnvironmentOptions(s, std::getenv("KAVO"));
  int fileArg = parseOptions(s, argc, argv);
  setKeyHelpText(s);  // after the options: --keys chooses the text
  // Characters of the locale's own: UTF-8 only in a UTF-8 locale.
  s.textOptions.utf8 = localeIsUtf8();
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
    // A pipe without -L: the usage screen, and where the pipe's reading is.
    if (!s.indexMode && fileArg >= argc && !badRecordLength && standardInputIsPipe())
      holdOutput(HeldStream::stdErr, "kavo: standard input is read with -L (kavo -L)\n");
    showUsageScreen(s);
    writeScreen(s.savedScreen);
    quitViewer(s, 2);
  }
  s.fileName = standardInput ? "-" : argv[fileArg];

  s.lineBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  s.hexBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  // Drawing's memory is set aside first: the load may take all there is.
  // The text view's frames hold text cells, which take more of it.
  if (s.textView) expectTextCells();
  if (!s.lineBuffer || !s.hexBuffer || !reserveDrawingMemory())
    insufficientMemory(s, "Any key continues...", 4);

  if (s.indexMode) {
    // Standard input closed, a directory or the keys' terminal holds no file to view.
    if (const char* why = standardInput ? standardInputRefusal() : nullptr) cannotOpen(s, why);
    takeFileNames(s, argc, argv, fileArg);
    if (s.fileCount > 1 ? !openFirstFile(s) : !openNamedIndex(s, s.fileName, standardInput)) cannotOpen(s);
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
