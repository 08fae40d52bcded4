// The viewer's main flow from the command line to the first paint, and every
// way out: the failure messages with their key, the earlier screen given
// back, the cursor hidden, the exit code.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "console/dosfs.h"
#include "viewer/viewer_state.h"

namespace {

ViewerState g_state;

constexpr char kKeyHelp[] =
    "\x18\x1A\x19\x1B PgUp PgDn Home End, ^Home-Top, ^End-Bot, F1-Help, F3-Hex, F5-Mark, ESC-Quit";
static_assert(sizeof kKeyHelp - 1 == 80);

void insufficientMemory(const char* prompt, int exitCode) {
  ViewerState& s = g_state;
  MessageLine lines[] = {{"Insufficient Memory", s.topRow, s.leftCol, s.messageAttr},
                         {prompt, s.topRow + 2, s.leftCol, s.messageAttr}};
  failAndQuit(lines, 2, exitCode);
}

// Opens the input file for reading as it is. A FIFO or a socket would wait
// for a writer or give bytes that cannot be sized beforehand, and a directory
// holds no bytes: all three count as files that cannot be opened.
int openInput(const char* name) {
  std::string path = hostPath(name);
  if (path.empty()) return -1;
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

void cannotOpen() {
  ViewerState& s = g_state;
  char shown[kScreenCols + 1];
  size_t n = std::strlen(s.fileName);
  if (n > size_t(s.textCols)) n = size_t(s.textCols);
  std::memcpy(shown, s.fileName, n);
  shown[n] = '\0';
  MessageLine lines[] = {{"Unable to open input file:", s.topRow, s.leftCol, s.messageAttr},
                         {shown, s.topRow + 1, s.leftCol, s.messageAttr},
                         {"Any key continues ...", s.topRow + 3, s.leftCol, s.messageAttr}};
  failAndQuit(lines, 3, 4);
}

void setUpWindow() {
  ViewerState& s = g_state;
  if (s.topRow != 1 || s.leftCol != 0 || s.bottomRow + 1 < 24 || s.rightCol < 79) {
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

void writeKeyHelpLine() {
  ViewerState& s = g_state;
  int cut = 80 - s.textCols;
  VioWrtCharStrAtt(s.keyHelpText + cut, s.textCols, s.bottomRow + 1, s.leftCol, uint8_t(s.reverseAttr));
}

void setBaseName() {
  ViewerState& s = g_state;
  const char* base = s.fileName;
  for (const char* p = s.fileName; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  size_t n = std::strlen(base);
  if (n > 80) n = 80;
  std::memcpy(g_state.statusText, base, n);
}

}  // namespace

ViewerState& viewerState() { return g_state; }

void resetViewerState() {
  if (g_state.inputFd >= 0) close(g_state.inputFd);
  releaseViewerMemory();
  g_state = ViewerState{};
}

void quitViewer(int exitCode) {
  CursorType hidden = g_state.cursorShape;
  hidden.attr = -1;
  VioSetCurType(&hidden);
  exitProgram(exitCode);
}

void failAndQuit(const MessageLine* lines, int count, int exitCode) {
  for (int i = 0; i < count; ++i)
    VioWrtCharStrAtt(lines[i].text, int(std::strlen(lines[i].text)), lines[i].row, lines[i].col,
                     lines[i].attr);
  waitForKey();
  if (g_state.screenSaved) writeScreen(*g_state.savedScreen);
  quitViewer(exitCode);
}

int kavoMain(int argc, char** argv) {
  resetViewerState();
  ViewerState& s = g_state;
  std::memset(s.statusText, ' ', 80);
  s.statusText[80] = '\0';
  std::memcpy(s.keyHelpText, kKeyHelp, sizeof kKeyHelp);

  int fileArg = parseOptions(argc, argv);

  VioGetCurType(&s.cursorShape);
  CursorType shown = s.cursorShape;
  shown.attr = 0;
  VioSetCurType(&shown);
  s.cursorShape = shown;

  s.savedScreen = static_cast<ScreenImage*>(viewerAllocate(sizeof(ScreenImage)));
  s.workScreen = static_cast<ScreenImage*>(viewerAllocate(sizeof(ScreenImage)));
  s.markScreen = static_cast<ScreenImage*>(viewerAllocate(sizeof(ScreenImage)));
  if (!s.savedScreen || !s.workScreen || !s.markScreen) insufficientMemory("Any key continues...", 4);
  readScreen(*s.savedScreen);
  readScreen(*s.workScreen);
  readScreen(*s.markScreen);
  s.screenSaved = true;

  setUpWindow();

  // A record length outside what a record can be is refused like a missing name.
  bool badRecordLength = s.recordLength < 0 || s.recordLength > 4096;
  if (argc < 2 || argv[1][0] == '?' || fileArg >= argc || badRecordLength) {
    showUsageScreen();
    writeScreen(*s.savedScreen);
    quitViewer(2);
  }
  s.fileName = argv[fileArg];

  s.lineBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  s.hexBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  // Drawing's memory is set aside first: the load may take all there is.
  if (!s.lineBuffer || !s.hexBuffer || !reserveDrawingMemory()) insufficientMemory("Any key continues...", 4);

  s.inputFd = openInput(s.fileName);
  if (s.inputFd < 0) cannotOpen();
  loadFile();

  setBaseName();
  refreshStatusLine(StatusForm::startUp, 1, 1);
  writeKeyHelpLine();

  s.topLine = 0;
  s.endLine = s.table.lineCount < s.pageLines ? s.table.lineCount : s.pageLines;
  repaintWindow(s.topLine, s.endLine);
  runKeyLoop();
}
