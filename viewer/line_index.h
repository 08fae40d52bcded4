// The -L mode's lines: the file read through a cache of a few blocks, and
// the starts of its lines kept only every so many lines or bytes; the lines
// between two kept starts are found again by scanning. Memory stays bounded
// whatever the file's size. A stream (a pipe, a FIFO, a device, a file whose
// size the system does not know) is copied as it is read into a spool file
// of its own, which the index then reads as it would a growing file.
#pragma once
#include <cstdint>
#include <vector>

#include "console/vio.h"
#include "viewer/block_cache.h"
#include "viewer/bounds.h"
#include "viewer/index_marks.h"
#include "viewer/line_table.h"
#include "viewer/search.h"

constexpr int64_t kCacheBlockBytes = int64_t(64) << 10;
constexpr int kCacheBlocks = 32;
static_assert(kCacheBlocks <= kMostCachedBlocks);
constexpr int64_t kScanBytes = 255 * 4080;       // a whole number of counted blocks, about 1 MB
constexpr int64_t kRunBytes = int64_t(1) << 18;  // a search reads this much at a time: it stays in L2
constexpr int kMarkEveryLines = 1024;
constexpr int64_t kMarkEveryBytes = int64_t(64) << 10;
// The bytes of a line any view can show: the last column hOffset reaches,
// the widest window's width and a pattern's length past it.
constexpr int kViewBytes = kMostHOffset + kMostScreenCols + kPatternBytes + 1;
constexpr int kViewSlots = 4;

struct ViewSlot {
  int64_t line = -1;
  uint64_t generation = 0;
  LineView view;
  uint8_t* data = nullptr;  // kViewBytes and a line feed
};

struct LineIndex {
  int fd = -1;           // where the bytes are read: the file, or the spool
  int streamFd = -1;     // the stream still copied into the spool; -1: none, or it ended
  bool regular = false;  // a file of known size: it may grow or shrink while viewed
  int recordLength = 0;
  int64_t dataEnd = 0;         // the bytes there are to read
  bool dataEnded = false;      // no more will come (a regular file's end is asked again on ^End)
  int64_t spoolLineStart = 0;  // where the stream's line being spooled began

  MarkStore marks;                        // the kept starts, the first at line 0
  int64_t complete = 0;                   // lines found with their line feed
  int64_t nextStart = 0;                  // where the line after them starts
  int64_t scanned = 0;                    // bytes searched for line feeds so far
  bool cut = false;                       // data went missing: a marker line follows what is left
  int64_t memoLine = -1, memoOffset = 0;  // the last line start looked up

  BlockCache cache;         // kCacheBlocks blocks keyed by their first byte's offset
  uint64_t generation = 1;  // changes whenever bytes shown may have changed
  ViewSlot views[kViewSlots];
  int nextView = 0;
  uint8_t* scanBuffer = nullptr;
  uint8_t* runBuffer = nullptr;           // the search's run, kRunBytes and a pattern's length
  int64_t runOffset = -1, runLength = 0;  // the run held, its lines `runFirst` on
  int64_t runFirst = 0, runCount = 0;     // 0: none held
  int64_t bytesRead = 0;                  // read from the file or the spool so far
  int64_t streamReads = 0, spoolWrites = 0;
  int spoolError = 0;  // errno of the spool write that failed: the stream was cut there
};

// The directory a stream's spool is made in: $TMPDIR, else /tmp.
const char* spoolDirectory();
// Opens an index over `fd`, which the index then owns. `stream`: the data
// comes as it is read and is spooled. nullptr when memory or a spool file
// cannot be had; *spoolError (when given) is then the errno of making the
// spool, or 0 when memory was short.
LineIndex* openLineIndex(int fd, bool stream, int recordLength, int* spoolError = nullptr);
void closeLineIndex(LineIndex* x);

// The lines known: those found, a last one without its line feed, and the
// marker line where data went missing.
int64_t indexLineCount(const LineIndex& x);
// Every line of the data is known and no more data will come.
bool indexComplete(const LineIndex& x);
// The lines whose ends are known: the search reads only these.
int64_t indexEndedLines(const LineIndex& x);
// Finds lines until `wantLines` are known, scanning at most `mostBytes`; reads
// a stream only as far as it has data now, waiting at most `waitMs` for some.
void indexStep(LineIndex& x, int64_t wantLines, int64_t mostBytes, int waitMs);
// A regular file's size asked again: new lines after a growth, a marker
// where it shrank.
void indexRecheckSize(LineIndex& x);
// Only a shrink taken: what the window shows must not outlive the bytes.
void indexCheckShrink(LineIndex& x);
// Bytes in the spool or the file beyond the last complete line.
inline int64_t indexPartialBytes(const LineIndex& x) { return x.dataEnd - x.nextStart; }

// A line as the display shows it: at most kViewBytes of it, in one of a few
// slots that the next views reuse.
LineView indexLineView(LineIndex& x, int64_t line);
// The line's length as the End keys count it (its line feed included, up
// to a zero byte), at most `most`: past the view, as far as an offset and a
// field's length can reach.
int indexEndLength(LineIndex& x, int64_t line, int most);
// Where line `line` (< indexLineCount) starts in the data.
int64_t indexLineStart(LineIndex& x, int64_t line);

// The search's runs: whole lines from the kept start at or before `line`,
// read into runBuffer; the index finds lines as far as the run needs.
LineRun indexRunOf(LineIndex& x, int64_t line);
const uint8_t* indexRunLineStart(LineIndex& x, int64_t line);
// Whether the last run read reached the end of the lines found: a search
// that has read it needs more lines.
bool indexRunAtFrontier(const LineIndex& x);
// Finds more lines for a search: the next run past the lines found is read
// and scanned (a stream's data copied first, waiting at most `waitMs`).
void indexReadOn(LineIndex& x, int waitMs);
