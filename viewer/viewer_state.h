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
// The status and key-help texts: as wide as the widest window.
constexpr int kStatusBytes = kMostScreenCols + 1;

// Where the viewer waits for a key: the two waits a resize redraws at once.
enum class KeyWait : uint8_t { other, view, marking };

// The text area's last row on the whole screen: the key-help line takes the
// screen's last row.
inline int fullTextBottomRow() { return screenLastRow() - 1; }

struct ViewerState {
  // Window geometry: the text area; status line above, key-help line below.
  int16_t topRow = 1, leftCol = 0, bottomRow = int16_t(fullTextBottomRow()),
          rightCol = int16_t(screenLastCol());
  // The window as the options left it, before the frame: what a new screen
  // size is fitted from. windowAsked: -W was given.
  int16_t askedTop = 0, askedLeft = 0, askedBottom = 0, askedRight = 0;
  bool windowAsked = false;
  bool framed = false;     // the window is not the whole screen
  bool fitScreen = false;  // --fit: the screen is the terminal's size
  bool resizePending = false;
  KeyWait keyWait = KeyWait::other;
  int16_t textRows = 0, textCols = 0;
  int16_t pageLines = 0, lastTextRow = int16_t(fullTextBottomRow());
  int16_t normalAttr = 7, brightAttr = 15, reverseAttr = 112;
  uint8_t messageAttr = 15;
  uint8_t clearAttr = 7;
  int16_t recordLength = 0;
  uint8_t commaDelimited = 0;
  const char* fileName = nullptr;

  ScreenCopy savedScreen;
  ScreenCopy workScreen;
  ScreenCopy markScreen;
  bool screenSaved = false;  // savedScreen holds the earlier screen
  uint8_t* lineBuffer = nullptr;
  uint8_t* hexBuffer = nullptr;
  char statusText[kStatusBytes] = {};
  char statusName[kStatusBytes] = {};  // the status line without its figures
  char keyHelpText[kStatusBytes] = {};
  char rulerText[kMostScreenCols + 1] = {};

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
// A long option other than --help and --version ("--fit"), from the command
// line or elsewhere; false when it is none the viewer knows.
bool applyLongOption(ViewerState& s, const char* option);
// The --help or --version text the options ask for, or null; takeInfoOptions
// writes it and ends the program.
const char* viewerInfoText(int argc, char** argv);
void takeInfoOptions(int argc, char** argv);
const char* viewerUsageText();
// Holds "kavo: NAME: reason" for standard error after the hand-back.
void noteViewerFailure(const char* reason);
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

// A new screen size (--fit): the window fitted to it, then everything drawn
// anew; a wait the resize came in redraws at once, the others when the view
// or marking next waits.
void installResizeHook(ViewerState& s);
void takePendingResize(ViewerState& s);
// The window laid out for the screen's size now and drawn without the text:
// the earlier screen, frame, status and key-help lines.
void refitWindow(ViewerState& s);
// Marking's part of a resize while it waits.
void redrawMarking(ViewerState& s);

// Keys, help and marking.
[[noreturn]] void runKeyLoop(ViewerState& s);
// The last page (^End), with hOffset 0; findAll false: of the lines found so far.
void alignBottom(ViewerState& s, bool findAll = true);
// The first page (^Home), with hOffset 0; nothing when it is shown already.
void toTop(ViewerState& s);
// Makes `line` the current line; the window below it may run past the end.
void showFrom(ViewerState& s, int64_t line);
void showUsageScreen(const ViewerState& s);
void showMarkHelp(const ViewerState& s);
void markField(ViewerState& s, int64_t currentLine, int64_t endLine);

extern const char* const kFieldFileName;
