// The selector's state: the program-wide stores, the window, the entry list
// and the pass state, all in one static record, and the operations of the
// selector's files that read and write it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "console/replace_file.h"
#include "console/vio.h"

constexpr int kPathStore = 260;  // every path text: 259 characters and the terminator
constexpr int kTitleStore = 84;  // 83 characters and the terminator
constexpr int kMaxEntries = 2048;
constexpr int kEntryText = 260;   // kind mark, "./", a host name of up to 255 bytes, terminator
constexpr int kShownText = 16;    // what a 16-column cell shows: 15 characters and the terminator
constexpr int kNameColumns = 16;  // screen columns per name column
// --text: what a cell shows in the host's characters, 15 columns of them.
constexpr int kShownTextBytes = 15 * 20 + 1;
constexpr int kFilterStore = 128;  // a typed filter: 127 characters and the terminator

// What an entry is; kept beside the text so that a host name that looks like
// a drive entry or the path-entry item is still taken as a file.
// Here stands for the directory listed (--directory).
enum class EntryKind : uint8_t { KeyItIn, Here, Drive, Parent, Directory, File };

struct ListEntry {
  char text[kEntryText];   // while building: kind mark then the text; after sorting the mark is a blank
  char shown[kShownText];  // the cell's text in code page 437, cut to fit
  char shownHost[kShownTextBytes];  // --text: in the host's characters, cut to 15 columns
  EntryKind kind;
};

struct EntryList {
  ListEntry entries[kMaxEntries];
  int count;
};

// Recomputed from urc, ulc, rows and cols at the start of every pass and
// after every move or resize.
struct SelectorWindow {
  int16_t top, left, bottom, right, width, firstRow, firstCol, columns, gridRows;
};

// Where the result goes: the result file of old callers (the console path,
// upper-cased, CR LF), or the host path on standard output or in a named file.
enum class ResultForm : uint8_t { resultFile, print, output };

// The long options, from QUORVANE_OPTS and then the arguments before the
// pattern, as read before anything else.
struct LongOptions {
  ResultForm form = ResultForm::resultFile;
  ReplaceTarget output{};
  bool help = false, version = false;
  bool fit = false;                            // --fit
  bool text = false;                           // --text
  bool all = false, directory = false;         // --all, --directory
  bool filter = false, multi = false;          // --filter, --multi
  bool nulEnded = false;                       // --print0
  int taken = 0;                               // arguments used up after the program name
  char error[ReplaceTarget::kMax + 128] = "";  // why the options cannot be taken; empty when they can
};

// The outcome bit that asks for the result to be listed next.
constexpr uint8_t kOutcomeDirectory = 16;

struct SelectorState {
  // Program-wide stores.
  char pattern[kPathStore];
  char result[kPathStore];
  char resultFileName[kPathStore];
  char title[kTitleStore];
  int16_t urc, ulc, rows, cols;
  // The window as asked (the arguments, F2, F3) and its title, before a
  // terminal smaller than it made it fit: a resize fits these again.
  int16_t askedUrc, askedUlc, askedRows, askedCols;
  char askedTitle[kTitleStore];
  uint8_t normal, reverse, highlight;
  uint8_t outcome;
  bool wildCard;
  uint8_t clearAttr;  // the selector's whole-screen clear attribute
  ScreenCopy saved;   // the screen under the window, in a store of the largest screen's size

  // The host form of the result (--print, --output=FILE).
  ResultForm form;
  ReplaceTarget output;         // FILE, prepared when the options are read
  char hostResult[kPathStore];  // the host path of what the last pass ended with
  bool hostResultFits;

  // The pass.
  SelectorWindow win;
  EntryList list;
  char dirPart[kPathStore];
  char filePart[kPathStore];
  char pathLine[kPathStore];
  char startName[kEntryText];
  int firstShown, cursorIndex, previous;
  uint8_t markerSave[6];
  char candidate[kPathStore];
  bool passEnded;
  bool listRedrawn;  // classifySelection showed a warning and drew the list afresh

  // --all: names beginning with "." are listed too; --directory: only
  // directories, and " ." to choose the one listed.
  bool listHidden;
  bool directoriesOnly;

  // --filter: typed characters narrow the list, which then holds every entry
  // of the directory in the filter list's own store (filter_list.h), not in
  // `list`.
  bool filterMode;
  char filter[kFilterStore];
  int filterLength;

  // --multi: Insert and ^T mark files (marks.h), and Enter on a file hands on
  // every one marked. --print0: each host path ends with a NUL, not a line
  // feed, and a name holding a line end can be chosen.
  bool multiSelect;
  bool nulEnded;
  bool handMarks;  // the pass ended on the marked files: every one is handed on

  // --fit: the screen is the terminal's size, and a new size while the list
  // waits for a key brings the window inside it at once (else at that wait).
  bool fitScreen;
  bool resizePending;
  // --text: names and the listed path in the host's characters (UTF-8 in a
  // UTF-8 locale) with their widths.
  bool textNames;
  bool atListWait;
};

// The one state record of the program.
SelectorState& selectorState();
// Puts every store back to its state before the command line is read.
void resetSelectorState(SelectorState& s);

// startup.cpp
bool isDocumentationSwitch(const char* arg);
void parseCommandLine(SelectorState& s, int argc, char** argv);
// Brings the four window values inside the screen.
void fitWindowValues(int16_t& urc, int16_t& ulc, int16_t& rows, int16_t& cols);
// Runs the passes on the parsed state until one ends the program.
void runListingLoop(SelectorState& s);
// The whole program on options main has read and answered (wrong ones,
// --help, --version); every way out goes through exitProgram.
int quorvaneMain(const LongOptions& options, int argc, char** argv);
// The same from the command line alone, answering those options through the
// console: for running the program in-process.
int quorvaneMain(int argc, char** argv);
// A message for standard error once the terminal is given back; empty when
// there is none.
const char* pendingExitMessage();
// True, with the message held, when the result file's argument is too long
// for its store (it would name another file): the run is refused.
bool refuseLongResultFileName(int argc, char** argv);
// Whether the listing loop could list what a pass ending with this result and
// outcome asks for next: false when its pattern would not fit the stores.
bool nextPatternFits(const char* result, uint8_t outcome);
// Why the directory the listing loop would list next cannot be read, or 0.
int nextPatternError(const char* result, uint8_t outcome);

// options.cpp
// False when they are wrong (o.error says why).
bool readLongOptions(LongOptions& o, int argc, char** argv);
// The --help text, one screen.
const char* selectorUsageText();
// For the program before it takes the terminal: --help, --version and wrong
// options end here; the exit code, or -1 to go on.
int answerInfoOptions(const LongOptions& o);
// In-process, through the console: wrong options, --help and --version end
// the program here as answerInfoOptions ends them before the terminal.
void takeInfoOptions(const LongOptions& o);

// listing.cpp
// The search attribute for the pass's entries: directories, and hidden
// names under --all.
uint16_t listingAttribute(const SelectorState& s);
// Fills the directory and file parts (kPathStore bytes each); false when
// either would not fit, the parts then being of no use.
bool splitPattern(const char* pattern, char* dirPart, char* filePart);
// Whether a pass can list the pattern: its parts and the path line built from
// them fit their stores.
bool patternFits(const char* pattern);
// Why a pattern that is listed from the working directory cannot be (ENOENT:
// the directory was removed), or 0; one too deep is patternFits's to tell.
int workingPlaceError(const char* pattern);
// Builds the pass's list and shows the first page.
void buildList(SelectorState& s);
// Tells in the window, until a key, that a directory cannot be read and why
// (err), then draws the frame and header afresh.
void showUnreadableWarning(SelectorState& s, int err);
// Enter or a mark on a name holding a line end without --print0: why
// nothing is chosen or marked.
void showLineEndWarning(SelectorState& s);
// The cell text for an entry: prefix then the name, cut in the middle with
// '~' to at most 15 characters.
void makeShown(ListEntry& e, const char* prefix, const char* name);
// How a display form of len bytes fits `room` cells: whole (head = len, tail
// = 0), or its first head bytes, '~', and its last tail bytes.
void cellCut(const char* display, int len, int room, int& head, int& tail);
// --text: which byte of `name` each of the 15 columns of its host form
// (shownHost, after `prefix`) shows, -1 for the prefix, '~' and the blanks.
void hostCellSources(const char* prefix, const char* name, int* sources);
// --text: entries made from now on keep their host form too (shownHost).
void setNamesAsText(bool on);
// The characters of the locale's own: the text options names are read with.
struct TextOptions hostTextOptions();

// window.cpp
void setupWindow(SelectorState& s);
// Draws the window afresh: cleared, framed, with its title and "F1=HELP".
// Besides the screen it changes three things: the window's colour becomes the
// one a cleared screen takes, the title is cut to the window's width for good,
// and the frame cells the page markers will cover are kept in markerSave.
void frameWindow(SelectorState& s);
void drawListHeader(SelectorState& s);
// An entry's cell text at (row, col): its code page text, or under --text its
// host text, where the columns `marked` tells of (when not null) take
// markAttr instead.
void writeEntryName(const SelectorState& s, const ListEntry& e, int row, int col, uint8_t attr,
                    const bool* marked = nullptr, uint8_t markAttr = 0);
void drawPage(SelectorState& s, int first);
void entryPosition(const SelectorState& s, int offset, int& row, int& col);
int pageSize(const SelectorState& s);
void pageRedraw(SelectorState& s);
void cursorRepaint(SelectorState& s);

// navigation.cpp
// One pass: list the pattern store, run the key loop, fill the result store.
void runSelector(SelectorState& s);
void classifySelection(SelectorState& s);
// The first file entry (directory entry under --directory) whose name begins
// with the character (letters in either case), or -1.
int findLeadChar(const SelectorState& s, uint8_t ch);

// path_entry.cpp
void pathEntry(SelectorState& s);

// Following the terminal's size: the hook for --fit, and the redraw a
// resize that came in another wait leaves for the list's next one.
void installSelectorResizeHook(SelectorState& s);
void takePendingResize(SelectorState& s);

// move_resize.cpp
void moveWindow(SelectorState& s);
void resizeWindow(SelectorState& s);

// help.cpp
void showHelp(SelectorState& s);
void showDocumentation(SelectorState& s);
void waitPrompt();
// The lines of the documentation pages, for the pages and their tests.
int documentationPageCount();
int documentationPageLines(int page, const char* const** lines);
