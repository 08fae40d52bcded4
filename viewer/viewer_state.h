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
  char keyHelpText[kStatusBytes] = {};
  char rulerText[kScreenCols + 1] = {};

  CursorType cursorShape;

  bool hexMode = false;
  int16_t topLine = 0, endLine = 0, hOffset = 0, repeatCount = 0;

  LineTable table;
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
// The --help or --version text the options ask for, or null; takeInfoOptions
// writes it and ends the program.
const char* viewerInfoText(int argc, char** argv);
void takeInfoOptions(int argc, char** argv);
const char* viewerUsageText();
// Holds "kavo: NAME: reason" for standard error after the hand-back.
void noteViewerFailure(const char* reason);
[[noreturn]] void failAndQuit(const ViewerState& s, const MessageLine* lines, int count, int exitCode);
[[noreturn]] void quitViewer(const ViewerState& s, int exitCode);

// Loading.
void loadFile(ViewerState& s);

// Line access.
LineView lineView(const ViewerState& s, int index);
// The line's length as the End keys count it: its characters with the line
// feed, or the record's bytes, stopping at a zero byte.
int lineEndLength(const ViewerState& s, int index);

// Display.
void repaintWindow(ViewerState& s, int first, int end);
void drawLineGroup(ViewerState& s, int screenRow, int line, uint8_t charAttr);  // line < 0: none
void buildRuler(ViewerState& s, int firstColumn, int width);
enum class StatusForm { startUp, loop };
void refreshStatusLine(ViewerState& s, StatusForm form, int lineFigure, int columnFigure);

// Keys, help and marking.
[[noreturn]] void runKeyLoop(ViewerState& s);
void showUsageScreen(const ViewerState& s);
void showMarkHelp(const ViewerState& s);
void markField(ViewerState& s, int currentLine, int endLine);

extern const char* const kFieldFileName;
