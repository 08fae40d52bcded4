// The viewer's one state record and the operations the viewer's files offer
// one another. Everything the viewer knows between two keys lives in
// ViewerState; kavoMain starts each run afresh.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/numbers.h"
#include "console/vio.h"
#include "viewer/arena.h"
#include "viewer/line_table.h"
#include "viewer/search.h"

struct LineIndex;

// The message lines of failAndQuit.
struct MessageLine {
  const char* text;
  int row, col;
  uint8_t attr;
};

constexpr int kLineBufferBytes = 513;
constexpr int kStatusBytes = 81;

// The text area's last row on the whole screen: the key-help line takes the
// screen's last row.
inline int fullTextBottomRow() { return screenLastRow() - 1; }

struct ViewerState {
  // Window geometry: the text area; status line above, key-help line below.
  int16_t topRow = 1, leftCol = 0, bottomRow = int16_t(fullTextBottomRow()),
          rightCol = int16_t(screenLastCol());
  int16_t textRows = 0, textCols = 0;
  int16_t pageLines = 0, lastTextRow = int16_t(fullTextBottomRow());
  int16_t normalAttr = 7, brightAttr = 15, reverseAttr = 112;
  uint8_t messageAttr = 15;
  uint8_t clearAttr = 7;
  int16_t recordLength = 0;
  uint8_t commaDelimited = 0;
  const char* fileName = nullptr;

  ScreenImage* savedScreen = nullptr;
  ScreenImage* workScreen = nullptr;
  ScreenImage* markScreen = nullptr;
  bool screenSaved = false;  // savedScreen holds the earlier screen
  uint8_t* lineBuffer = nullptr;
  uint8_t* hexBuffer = nullptr;
  char statusText[kStatusBytes] = {};
  char statusName[kStatusBytes] = {};  // the status line without its figures
  char keyHelpText[kStatusBytes] = {};
  char rulerText[kScreenCols + 1] = {};

  CursorType cursorShape;

  bool hexMode = false;
  // Line numbers are wide: the default mode's table bounds them far below
  // 16 bits, the -L mode's index does not.
  int64_t topLine = 0, endLine = 0;
  int16_t hOffset = 0, repeatCount = 0;

  // -L: the file is read as it is viewed, through the line index, and holds
  // any number of lines of any length.
  bool wideMode = false;
  bool environmentWindow = false, environmentColours = false;  // -W, -C came from KAVO

  LineTable table;
  LineIndex* index = nullptr;  // -L mode's lines
  SearchState search;
  int inputFd = -1;  // the open input file while loading
};

// The one record, for the program's entry point and the tests; the viewer's
// own functions are handed it.
ViewerState& viewerState();
// Starts a run afresh: every field to its start value, memory of an earlier
// run in this process given back, an input file left open closed.
void resetViewerState();

// Start-up and every way out.
int kavoMain(int argc, char** argv);
int parseOptions(ViewerState& s, int argc, char** argv);
// Options from the environment's KAVO, split at blanks, before the command line's.
void parseEnvironmentOptions(ViewerState& s, const char* value);
[[noreturn]] void failAndQuit(const ViewerState& s, const MessageLine* lines, int count, int exitCode);
[[noreturn]] void quitViewer(const ViewerState& s, int exitCode);

// Loading.
void loadFile(ViewerState& s);

// -L mode's input: the named file or standard input opened through the line
// index, its first window of lines found; false when it cannot be opened.
bool openWideInput(ViewerState& s, const char* name, bool standardInput);
void closeWideInput(ViewerState& s);
LineSource indexLineSource(const ViewerState& s);

// Line access.
LineView lineView(const ViewerState& s, int64_t index);
// The line's length as the End keys count it: its characters with the line
// feed, or the record's bytes, stopping at a zero byte.
int lineEndLength(const ViewerState& s, int64_t index);
// The lines known so far: all of them in the default mode; in -L mode those
// the index has found, which grow as the moves ask for more.
int64_t knownLines(const ViewerState& s);
// -L mode: finds lines until `count` are known or the data ends. A long
// search shows its progress on the status line and stops on ESC (false).
bool reachLines(ViewerState& s, int64_t count);
// -L mode: finds lines until `count` are known, of the data there is now:
// a stream is not waited for (the window fills as far as lines have come).
void reachAvailable(ViewerState& s, int64_t count);
// -L mode: finds every line, the file's new ones too; false when ESC stopped it.
bool reachEnd(ViewerState& s);
// -L mode: work done while no key is waiting (lines found ahead, a stream's
// new data shown); returns when a key is waiting or nothing is left to do.
void workWhileIdle(ViewerState& s);
// -L mode, before each key's work: a file cut short shows a marker where its
// bytes went, never old bytes as its own.
void noticeShrink(ViewerState& s);

// Display.
void repaintWindow(ViewerState& s, int64_t first, int64_t end);
void drawLineGroup(ViewerState& s, int screenRow, int64_t line, uint8_t charAttr);  // line < 0: none
void buildRuler(ViewerState& s, int firstColumn, int width);
enum class StatusForm { startUp, loop };
void refreshStatusLine(ViewerState& s, StatusForm form, int64_t lineFigure, int columnFigure);

// Keys, help and marking.
[[noreturn]] void runKeyLoop(ViewerState& s);
void showUsageScreen(const ViewerState& s);
void showMarkHelp(const ViewerState& s);
void markField(ViewerState& s, int64_t currentLine, int64_t endLine);

extern const char* const kFieldFileName;
