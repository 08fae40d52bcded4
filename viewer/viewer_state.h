// The viewer's one state record. Everything the viewer knows between two keys
// lives in ViewerState; kavoMain starts each run afresh. Each file's functions
// are declared in the header beside it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/numbers.h"
#include "console/text_decode.h"
#include "console/vio.h"
#include "viewer/arena.h"
#include "viewer/key_loop.h"
#include "viewer/line_table.h"
#include "viewer/search.h"
#include "viewer/wrap.h"

struct LineIndex;

constexpr int kLineBufferBytes = 513;
// The status and key-help texts: as wide as the widest window.
constexpr int kStatusBytes = kMostScreenCols + 1;

// Where the viewer waits for a key: the waits a resize redraws at once.
enum class KeyWait : uint8_t { other, view, marking, follow };

// The text area's last row on the whole screen: the key-help line takes the
// screen's last row.
inline int fullTextBottomRow() { return screenLastRow() - 1; }

// Where a file of several (-L a b c) was left.
struct FilePlace {
  int64_t topLine = 0;
  int16_t hOffset = 0;
  int64_t hiddenRows = 0;  // --wrap: the top line's rows above the window
};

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

  // -L, the index mode: the file is read as it is viewed, through the line
  // index, and holds any number of lines of any length.
  bool indexMode = false;
  bool environmentWindow = false, environmentColours = false;  // -W, -C came from KAVO

  // --text: the text view shows characters (UTF-8 in a UTF-8 locale, wide
  // ones in two columns, tabs expanded, overstrike) and hOffset counts
  // display columns; --tabs=N sets the stops, --ansi applies colour
  // sequences. The hex view stays a byte view.
  bool textView = false;
  TextOptions textOptions;
  // --keys=less: the key loop reads the less keymap (letters as typed).
  bool lessKeys = false;
  // --wrap: lines longer than the window fold onto the rows below.
  WrapState wrap;
  // --quit-if-one-screen: an input that fits in the window is written to
  // standard output instead of shown.
  bool quitIfOneScreen = false;
  // --number: a gutter before the text holds each line's number. Its width
  // (0 without the option) is set for each frame the window is drawn in; the
  // text area is the window's columns right of it.
  bool numberLines = false;
  int16_t gutterCols = 0;

  LineTable table;
  // Several files in the index mode: argv's names, the one open, and the
  // place each was left at. fileCount 0: one file.
  char** fileNames = nullptr;
  int fileCount = 0, currentFile = 0;
  std::vector<FilePlace> places;
  LineIndex* index = nullptr;      // the index mode's lines
  std::string followPath;          // the named file the index reads: F looks for it anew
  bool spoolFailureShown = false;  // the status line has said why a stream was cut
  SearchState search;
  KeyLoopState keyLoop;
  int inputFd = -1;  // the open input file while loading
  // The errno of the last marking's field file when it could not be made or
  // written: said on standard error at the end, which then exits with 1.
  int fieldFileError = 0;
};

// The text area's first screen column and its width: the window's, less the
// line-number gutter's (display.h).
inline int textLeft(const ViewerState& s) { return s.leftCol + s.gutterCols; }
inline int textWidth(const ViewerState& s) { return s.textCols - s.gutterCols; }

// The one record, for the program's entry point and the tests; the viewer's
// own functions are handed it.
ViewerState& viewerState();
// Starts a run afresh: every field to its start value, memory of an earlier
// run in this process given back, an input file left open closed.
void resetViewerState();
