// The viewer's one state record, the line table the loader fills, and the
// operations the viewer's files offer one another. Everything the viewer knows
// between two keys lives in ViewerState; kavoMain starts each run afresh.
#pragma once
#include <cstdint>
#include <vector>

#include "console/numbers.h"
#include "console/vio.h"

// A line's place in memory as the console's far pointers hold it: the chunk's
// number in the high 16 bits, the offset inside the chunk in the low 16 bits.
// Four bytes an entry, so the table's size and the text space borrowed from
// it come out as the console's numbers.
using LinePtr = uint32_t;
inline LinePtr makeLinePtr(uint32_t chunk, uint32_t offset) { return (chunk << 16) | offset; }

// Chunks 0 and 1 are the two marker texts; file data starts at chunk 2.
constexpr uint32_t kBytesMarkerChunk = 0;
constexpr uint32_t kLinesMarkerChunk = 1;
constexpr uint32_t kFirstDataChunk = 2;
constexpr int kMarkerLength = 23;

struct TextChunk {
  const uint8_t* data;  // the chunk's first byte
  uint32_t length;      // bytes of data, not counting the zero byte after them
};

struct LineTable {
  LinePtr* lines = nullptr;  // lineCapacity entries
  int16_t lineCount = 0;
  int16_t lineCapacity = 0;
  int16_t lineLimit = 0;
  std::vector<TextChunk> chunks;  // indexed by a LinePtr's high half
};

// The message lines of failAndQuit.
struct MessageLine {
  const char* text;
  int row, col;
  uint8_t attr;
};

constexpr int kLineBufferBytes = 513;
constexpr int kStatusBytes = 81;

struct ViewerState {
  // Window geometry: the text area; status line above, key-help line below.
  int16_t topRow = 1, leftCol = 0, bottomRow = 23, rightCol = 79;
  int16_t textRows = 0, textCols = 0;
  int16_t pageLines = 0, lastTextRow = 23;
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
  int inputFd = -1;  // the open input file while loading
};

ViewerState& viewerState();
// Starts a run afresh: every field to its start value, memory of an earlier
// run in this process given back, an input file left open closed.
void resetViewerState();

// Memory for the viewer's buffers, table and chunks. A test can give it a
// budget in bytes; a request larger than what is left fails, as a console
// with that much free memory would.
void* viewerAllocate(size_t bytes);
void setViewerMemoryBudget(long long bytes);  // negative: no limit
long long viewerMemoryLeft();
// Gives back every block (in-process runs only; the program keeps its memory
// until it ends).
void releaseViewerMemory();
// Gives back, besides, the mapping the loads reuse (for a run that must pay
// for fresh pages, as the program's one load does).
void trimViewerMemory();

// A line as the display and the keys read it.
struct LineView {
  const uint8_t* data = nullptr;
  int length = 0;         // bytes shown as characters: before the line feed, or the record's
  bool lineFeed = false;  // text mode: the line ends with a line feed (not counted in length)
  bool marker = false;
};
LineView lineView(int index);
// The line's length as the End keys count it: its characters with the line
// feed, or the record's bytes, stopping at a zero byte.
int lineEndLength(int index);

// Start-up and every way out.
int kavoMain(int argc, char** argv);
int parseOptions(int argc, char** argv);
// The --help or --version text the options ask for, or null; takeInfoOptions
// writes it and ends the program.
const char* viewerInfoText(int argc, char** argv);
void takeInfoOptions(int argc, char** argv);
const char* viewerUsageText();
// Holds "kavo: NAME: reason" for standard error after the hand-back.
void noteViewerFailure(const char* reason);
[[noreturn]] void failAndQuit(const MessageLine* lines, int count, int exitCode);
[[noreturn]] void quitViewer(int exitCode);

// Loading.
void loadFile();

// Display.
void repaintWindow(int first, int end);
void drawLineGroup(int screenRow, int line, uint8_t charAttr);  // line < 0: none
void buildRuler(int firstColumn, int width);
enum class StatusForm { startUp, loop };
void refreshStatusLine(StatusForm form, int lineFigure, int columnFigure);

// Keys, help and marking.
[[noreturn]] void runKeyLoop();
void showUsageScreen();
void showMarkHelp();
void markField(int currentLine, int endLine);

extern const char* const kFieldFileName;
