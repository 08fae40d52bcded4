#include "viewer/line_index.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "viewer/bounds.h"
#include "viewer/line_scan.h"
#include "viewer/system_calls.h"
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// A spool nobody else can open: a file without a name where the system
// offers one, else a fresh name removed at once. -1 with errno set when
// neither can be made.
int openSpool() {
  const char* dir = spoolDirectory();
#ifdef O_TMPFILE
  int fd = open(dir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string name = std::string(dir) + "/kavo-spool-XXXXXX";
  fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) unlink(name.c_str());
  return fd;
}

// Reads up to `want` bytes at `offset`; the bytes read, 0 at the end. A read
// that fails counts as the data's end, as a file cut short does.
int64_t readAt(LineIndex& x, uint8_t* into, int64_t want, int64_t offset) {
  int64_t got = readFullyAt(x.fd, into, want, offset);
  if (got < 0) return 0;
  x.bytesRead += got;
  return got;
}

// The last kept start at or before `line`.
IndexMark markAtOrBefore(const LineIndex& x, int64_t line) { return markAtOrBeforeLine(x.marks, line); }

// Drops the blocks whose span reaches past `offset`: a block read short at
// the data's end is read again once there is more.
void invalidateFrom(LineIndex& x, int64_t offset) {
  for (int i = 0; i < x.cache.count; ++i) {
    CachedBlock& b = x.cache.blocks[i];
    if (b.key >= 0 && b.key + kCacheBlockBytes > offset) b.key = -1;
  }
  if (x.runOffset + x.runLength >= offset) x.runCount = 0;
  ++x.generation;
}

// The data ends at `end`, before where it was known to: what lies past it
// is dropped and a marker line stands where it was.
void cutAt(LineIndex& x, int64_t end) {
  if (end >= x.dataEnd) return;
  x.cut = true;
  x.dataEnded = true;
  x.dataEnd = end;
  invalidateFrom(x, end);
  x.memoLine = -1;
  if (x.scanned <= end) return;
  // Lines found past the end are found again up to it.
  dropMarksAfter(x.marks, end);
  IndexMark last = lastMark(x.marks);
  x.complete = last.line;
  x.nextStart = x.scanned = last.offset;
}

// The cache block holding `offset` (< dataEnd), read when it is not there.
const CachedBlock* blockAt(LineIndex& x, int64_t offset) {
  int64_t start = offset - offset % kCacheBlockBytes;
  if (CachedBlock* b = findCachedBlock(x.cache, start)) return b;
  CachedBlock& b = takeOldestBlock(x.cache);
  if (!b.data) b.data = static_cast<uint8_t*>(std::malloc(size_t(kCacheBlockBytes)));
  if (!b.data) return nullptr;
  int64_t want = lesser(kCacheBlockBytes, x.dataEnd - start);
  int64_t got = readAt(x, b.data, want, start);
  if (got < want) {
    cutAt(x, start + got);  // the file shrank under us
    if (got <= offset - start) return nullptr;
  }
  keepCachedBlock(x.cache, b, start, got);
  return &b;
}

// The bytes from `offset` to the end of the block holding it; nullptr past the data.
const uint8_t* bytesAt(LineIndex& x, int64_t offset, int64_t* available) {
  if (offset >= x.dataEnd) return nullptr;
  const CachedBlock* b = blockAt(x, offset);
  if (!b) return nullptr;
  *available = b->key + b->length - offset;
  return b->data + (offset - b->key);
}

// Writes `n` bytes at `offset` of the spool; the bytes written, fewer when a
// write failed (errno then says why).
int64_t writeAt(LineIndex& x, const uint8_t* data, int64_t n, int64_t offset) {
  ++x.spoolWrites;
  int64_t written = 0;
  while (written < n) {
    ssize_t w = pwrite(x.fd, data + written, size_t(n - written), offset + written);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      break;
    }
    written += w;
  }
  return written;
}

// Writes a stream's bytes at `offset` of the spool. Of a text line only the
// bytes a view can show are kept, and its line feed: the rest is left a
// hole, so a stream of one endless line (a device of zeros) takes no room.
// The kept bytes of consecutive lines lie back to back and go in one write;
// a write of its own begins only after a hole. Returns how many of the bytes
// the spool holds as it should: fewer than `n` when a write failed.
int64_t spoolWrite(LineIndex& x, const uint8_t* buf, int64_t n, int64_t offset) {
  if (x.recordLength > 0) return writeAt(x, buf, n, offset);
  const uint8_t* end = buf + n;
  const uint8_t* kept = buf;  // the kept bytes not yet written begin here
  const uint8_t* p = buf;     // the bytes from here on are yet to be looked at
  while (p < end) {
    // Bytes within a view's reach of the line's start are kept. The last
    // line feed among them ends a line that fits, and every line before it.
    int64_t reach = x.spoolLineStart + kViewBytes - (offset + (p - buf));
    if (reach > 0) {
      const uint8_t* stop = reach < end - p ? p + reach : end;
      const void* lf = memrchr(p, '\n', size_t(stop - p));
      if (lf) {
        p = static_cast<const uint8_t*>(lf) + 1;
        x.spoolLineStart = offset + (p - buf);
      } else {
        p = stop;
      }
      continue;
    }
    // The line is longer than a view keeps: the kept bytes so far go, then
    // a hole to its line feed, which is kept.
    if (p > kept) {
      int64_t w = writeAt(x, kept, p - kept, offset + (kept - buf));
      if (w < p - kept) return kept - buf + w;
    }
    const void* lf = std::memchr(p, '\n', size_t(end - p));
    if (!lf) {
      kept = p = end;
      break;
    }
    kept = static_cast<const uint8_t*>(lf);
    p = kept + 1;
    x.spoolLineStart = offset + (p - buf);
  }
  if (p > kept) {
    int64_t w = writeAt(x, kept, p - kept, offset + (kept - buf));
    if (w < p - kept) return kept - buf + w;
  }
  // A hole at the end still counts as the spool's bytes.
  struct stat st;
  if (fstat(x.fd, &st) == 0 && st.st_size < offset + n && ftruncate(x.fd, offset + n) != 0)
    return st.st_size - offset;
  return n;
}

// The spool took only `stored` of the `n` bytes just read: the stream is cut
// after the last whole line (or record) the spool holds, and a marker line
// follows it. `lineStart` is where the line being spooled began before them.
void spoolFailed(LineIndex& x, int64_t stored, int64_t lineStart, int why) {
  x.spoolError = why ? why : EIO;
  close(x.streamFd);
  x.streamFd = -1;
  int64_t end;
  if (x.recordLength > 0) {
    end = x.dataEnd + stored - (x.dataEnd + stored) % x.recordLength;
  } else {
    const void* lf = stored > 0 ? memrchr(x.scanBuffer, '\n', size_t(stored)) : nullptr;
    end = lf ? x.dataEnd + (static_cast<const uint8_t*>(lf) - x.scanBuffer) + 1 : lineStart;
  }
  if (end < x.dataEnd) return cutAt(x, end);
  invalidateFrom(x, x.dataEnd);
  x.dataEnd = end;
  x.dataEnded = true;
  x.cut = true;
}

// Copies a stream's waiting data into the spool, at most `most` bytes,
// waiting at most `waitMs` for the first.
void pump(LineIndex& x, int64_t most, int waitMs) {
  if (x.streamFd < 0) return;
  pollfd p{x.streamFd, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0) return;
  int64_t copied = 0;
  while (copied < most) {
    ssize_t n = read(x.streamFd, x.scanBuffer, size_t(lesser(kScanBytes, most - copied)));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // The end, or a read error: the data stops here.
    if (n <= 0) {
      close(x.streamFd);
      x.streamFd = -1;
      x.dataEnded = true;
      return;
    }
    ++x.streamReads;
    int64_t lineStart = x.spoolLineStart;
    int64_t stored = spoolWrite(x, x.scanBuffer, n, x.dataEnd);
    if (stored < n) return spoolFailed(x, stored, lineStart, errno);
    // The last block may have been read short of the new bytes.
    invalidateFrom(x, x.dataEnd);
    x.dataEnd += n;
    copied += n;
    pollfd q{x.streamFd, POLLIN, 0};
    if (poll(&q, 1, 0) <= 0) return;
  }
}

constexpr int64_t kCountBlock = 4080;

// Scans `got` bytes at `buf`, the data from `scanned` on, for line feeds,
// keeping a start every kMarkEveryLines lines or kMarkEveryBytes bytes; stops
// once `wantComplete` lines are complete. Blocks in which no kept start and
// no stop can fall are only counted; the others are walked line feed by line
// feed.
void scanPiece(LineIndex& x, const uint8_t* buf, int64_t got, int64_t wantComplete) {
  const uint8_t* end = buf + got;
  const int64_t base = x.scanned;
  int64_t complete = x.complete, nextStart = x.nextStart;
  IndexMark last = lastMark(x.marks);
  bool stopped = false;
  // The line feeds among the 64 bytes at p (fewer where `to` comes first),
  // one by one: each completes a line, and a start is kept where it is due.
  auto walk = [&](const uint8_t* p, const uint8_t* to) {
    for (uint64_t m = lineFeedMask(p, to); m != 0; m &= m - 1) {
      ++complete;
      nextStart = base + (p - buf) + std::countr_zero(m) + 1;
      if (complete - last.line >= kMarkEveryLines || nextStart - last.offset >= kMarkEveryBytes) {
        last = IndexMark{complete, nextStart};
        pushMark(x.marks, last);
      }
      if (complete >= wantComplete) {
        stopped = true;
        return;
      }
    }
  };
  const uint8_t* block = buf;
  for (; end - block >= kCountBlock && !stopped; block += kCountBlock) {
    const int64_t blockAt = base + (block - buf);
    int64_t c = countLineFeeds(block, block + kCountBlock);
    if (c == 0) continue;
    if (complete + c < last.line + kMarkEveryLines && blockAt + kCountBlock - last.offset < kMarkEveryBytes &&
        complete + c < wantComplete) {
      complete += c;
      const void* lf = memrchr(block, '\n', size_t(kCountBlock));
      nextStart = blockAt + (static_cast<const uint8_t*>(lf) - block) + 1;
      continue;
    }
    // A kept start or the stop falls in this block.
    for (const uint8_t* p = block; p < block + kCountBlock && !stopped; p += 64) walk(p, block + kCountBlock);
  }
  for (; block < end && !stopped; block += 64) walk(block, end);
  x.complete = complete;
  x.nextStart = nextStart;
  x.scanned = stopped ? nextStart : base + got;
}

// Scans [scanned, limit) of the data, read a piece at a time, until
// `wantComplete` lines are complete.
void scanTo(LineIndex& x, int64_t limit, int64_t wantComplete) {
  for (bool firstRead = true; x.scanned < limit && x.complete < wantComplete; firstRead = false) {
    // A few lines wanted are read for in a small piece first: the first frame waits for it.
    int64_t guess = firstRead && wantComplete - x.complete < kScanBytes / 256
                        ? (wantComplete - x.complete) * 256
                        : kScanBytes;
    int64_t n =
        lesser(lesser(kScanBytes, limit - x.scanned), guess < 16 * kCountBlock ? 16 * kCountBlock : guess);
    int64_t got = readAt(x, x.scanBuffer, n, x.scanned);
    if (got < n) {
      cutAt(x, x.scanned + got);
      limit = x.dataEnd;
      if (got <= 0) return;
    }
    scanPiece(x, x.scanBuffer, got, wantComplete);
  }
}

// Where data went missing, the marker of bytes left out.
LineView markerView(const LineIndex& x) { return markerLineView(kBytesMarker, x.recordLength); }

// The lines of the data seen so far: the line being scanned counts once a
// byte of it is seen.
int64_t dataLines(const LineIndex& x) {
  if (x.recordLength > 0) {
    int64_t n = x.dataEnd / x.recordLength;
    return n + (x.dataEnd % x.recordLength ? 1 : 0);
  }
  return x.complete + (x.nextStart < x.scanned ? 1 : 0);
}

// The marker stands after the last line, once every byte is scanned.
bool scannedAll(const LineIndex& x) { return x.recordLength > 0 || x.scanned == x.dataEnd; }

}  // namespace

const char* spoolDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

LineIndex* openLineIndex(int fd, bool stream, int recordLength, int* spoolError) {
  if (spoolError) *spoolError = 0;
  auto* x = new LineIndex;
  x->cache.count = kCacheBlocks;
  x->recordLength = recordLength;
  x->scanBuffer = static_cast<uint8_t*>(std::malloc(size_t(kScanBytes)));
  for (ViewSlot& v : x->views) v.data = static_cast<uint8_t*>(std::malloc(size_t(kViewBytes) + 1));
  bool ok = x->scanBuffer != nullptr;
  for (ViewSlot& v : x->views) ok = ok && v.data;
  if (ok && stream) {
    x->fd = openSpool();
    ok = x->fd >= 0;
    if (!ok && spoolError) *spoolError = errno ? errno : EIO;
    x->streamFd = fd;
    if (ok) {
      int flags = fcntl(fd, F_GETFL);
      if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    }
  } else {
    x->fd = fd;
    struct stat st;
    x->regular = true;
    x->dataEnd = fstat(fd, &st) == 0 ? st.st_size : 0;
    x->dataEnded = true;
  }
  pushMark(x->marks, IndexMark{0, 0});
  if (!ok) {
    if (stream) close(fd);
    closeLineIndex(x);
    return nullptr;
  }
  return x;
}

void closeLineIndex(LineIndex* x) {
  if (!x) return;
  if (x->fd >= 0) close(x->fd);
  if (x->streamFd >= 0) close(x->streamFd);
  for (CachedBlock& b : x->cache.blocks) std::free(b.data);
  for (ViewSlot& v : x->views) std::free(v.data);
  std::free(x->scanBuffer);
  std::free(x->runBuffer);
  freeMarks(x->marks);
  delete x;
}

int64_t indexLineCount(const LineIndex& x) {
  int64_t n = dataLines(x);
  if (x.cut && scannedAll(x)) ++n;
  return n;
}

bool indexComplete(const LineIndex& x) { return x.dataEnded && scannedAll(x); }

int64_t indexEndedLines(const LineIndex& x) {
  if (x.recordLength > 0) return indexComplete(x) ? indexLineCount(x) : x.dataEnd / x.recordLength;
  if (indexComplete(x)) return indexLineCount(x);
  return x.complete;
}

void indexStep(LineIndex& x, int64_t wantLines, int64_t mostBytes, int waitMs) {
  if (indexLineCount(x) >= wantLines) return;
  if (x.recordLength > 0) {
    // Every record wanted (^End) must not overflow the bytes they take.
    int64_t want =
        wantLines < INT64_MAX / x.recordLength - 1 ? (wantLines + 1) * x.recordLength - x.dataEnd : mostBytes;
    if (!x.dataEnded) pump(x, lesser(mostBytes, want), waitMs);
    return;
  }
  if (x.scanned == x.dataEnd && !x.dataEnded) {
    // A few lines wanted are copied for in a small piece: the first frame waits for it.
    int64_t missing = wantLines - indexLineCount(x);
    int64_t guess = missing < mostBytes / 256 ? missing * 256 : mostBytes;
    pump(x, lesser(mostBytes, guess < 16 * kCountBlock ? 16 * kCountBlock : guess), waitMs);
  }
  // The line wanted last may be one without a line feed at the data's end.
  scanTo(x, lesser(x.dataEnd, x.scanned + mostBytes), wantLines);
}

void indexRecheckSize(LineIndex& x) {
  if (!x.regular || x.cut) return;
  struct stat st;
  if (fstat(x.fd, &st) != 0) return;
  if (st.st_size < x.dataEnd) {
    cutAt(x, st.st_size);
  } else if (st.st_size > x.dataEnd) {
    invalidateFrom(x, x.dataEnd);
    x.dataEnd = st.st_size;
  }
}

void indexCheckShrink(LineIndex& x) {
  if (!x.regular || x.cut) return;
  struct stat st;
  if (fstat(x.fd, &st) == 0 && st.st_size < x.dataEnd) cutAt(x, st.st_size);
}

int64_t indexLineStart(LineIndex& x, int64_t line) {
  if (x.recordLength > 0) return line * x.recordLength;
  if (line <= 0) return 0;
  if (line == x.complete) return x.nextStart;
  IndexMark kept = markAtOrBefore(x, line);
  int64_t at = kept.line, offset = kept.offset;
  if (x.memoLine > at && x.memoLine <= line) at = x.memoLine, offset = x.memoOffset;
  while (at < line) {
    int64_t available = 0;
    const uint8_t* p = bytesAt(x, offset, &available);
    if (!p) break;  // data gone under us: the line starts where it ends
    const uint8_t* end = p + available;
    const uint8_t* q = p;
    // Blocks whose line feeds all come before the line are only counted.
    while (end - q >= kCountBlock) {
      int64_t c = countLineFeeds(q, q + kCountBlock);
      if (at + c >= line) break;
      at += c;
      q += kCountBlock;
    }
    // Then a line feed at a time, to the one that ends the line before.
    const uint8_t* next = end;
    for (; q < end && at < line; q += 64)
      for (uint64_t m = lineFeedMask(q, end); m != 0; m &= m - 1)
        if (++at == line) {
          next = q + std::countr_zero(m) + 1;
          break;
        }
    offset += next - p;
  }
  x.memoLine = line;
  x.memoOffset = offset;
  return offset;
}

LineView indexLineView(LineIndex& x, int64_t line) {
  if (line < 0 || line >= indexLineCount(x)) return LineView{};
  if (x.cut && line == dataLines(x)) return markerView(x);
  for (ViewSlot& v : x.views)
    if (v.line == line && v.generation == x.generation) return v.view;
  ViewSlot& slot = x.views[x.nextView];
  x.nextView = (x.nextView + 1) % kViewSlots;
  slot.line = -1;
  int64_t start = indexLineStart(x, line);
  int64_t most = x.recordLength > 0 ? x.recordLength : kViewBytes;
  int length = 0;
  bool lineFeed = false;
  while (length < most) {
    int64_t available = 0;
    const uint8_t* p = bytesAt(x, start + length, &available);
    if (!p) break;
    int64_t n = lesser(available, most - length);
    if (x.recordLength == 0) {
      const void* lf = std::memchr(p, '\n', size_t(n));
      if (lf) {
        n = static_cast<const uint8_t*>(lf) - p;
        lineFeed = true;
      }
    }
    // The line feed is kept after the line's bytes: the hex view shows it.
    std::memcpy(slot.data + length, p, size_t(n + (lineFeed ? 1 : 0)));
    length += int(n);
    if (lineFeed) break;
  }
  slot.view = LineView{slot.data, length, lineFeed, false};
  slot.line = line;
  slot.generation = x.generation;
  return slot.view;
}

int indexEndLength(LineIndex& x, int64_t line, int most) {
  if (line < 0 || line >= indexLineCount(x)) return 0;
  if (x.cut && line == dataLines(x)) {
    LineView v = markerView(x);
    return v.length + (v.lineFeed ? 1 : 0);
  }
  int64_t start = indexLineStart(x, line);
  if (x.recordLength > 0 && most > x.recordLength) most = x.recordLength;
  int length = 0;
  while (length < most) {
    int64_t available = 0;
    const uint8_t* p = bytesAt(x, start + length, &available);
    if (!p) break;
    int n = int(lesser(available, most - length));
    for (int i = 0; i < n; ++i) {
      if (p[i] == 0) return length + i;
      if (p[i] == '\n' && x.recordLength == 0) return length + i + 1;
    }
    length += n;
  }
  return length;
}

namespace {

LineRun heldRun(const LineIndex& x) {
  return LineRun{x.runBuffer, x.runLength, x.runFirst, x.runCount, false};
}

// A run of text lines from kept start `mark`, holding line `line`. It reads
// kRunBytes whatever the index knows: what lies past the lines found is
// scanned from the run's own bytes, so a search at the index's frontier
// reads each byte once. The run ends at a kept start where one lies in it
// past `line`, so that the next run begins where this one ended.
LineRun textRun(LineIndex& x, IndexMark mark, int64_t line) {
  const int64_t first = mark.line, start = mark.offset;
  int64_t want = lesser(kRunBytes, x.dataEnd - start);
  int64_t got = readAt(x, x.runBuffer, want, start);
  if (got < want) cutAt(x, start + got);
  if (x.scanned < start + got)
    scanPiece(x, x.runBuffer + (x.scanned - start), start + got - x.scanned, INT64_MAX);
  const bool ended = indexComplete(x);
  const int64_t end = ended ? x.dataEnd : x.nextStart;  // the bytes of the lines whose ends are known
  int64_t bytes, count;
  if (start + got >= end) {
    bytes = end - start;
    count = (ended ? dataLines(x) : x.complete) - first;
    // The next run starts where this one ends.
    if (!ended && lastMark(x.marks).offset < x.nextStart)
      pushMark(x.marks, IndexMark{x.complete, x.nextStart});
  } else {
    IndexMark at = markAtOrBeforeOffset(x.marks, start + got);
    bytes = at.offset - start;
    count = at.line - first;
  }
  if (first + count <= line) {
    // No kept start past the line: whole lines to the last line feed, or
    // the part of one line that is all the run holds.
    const void* lf = memrchr(x.runBuffer, '\n', size_t(got));
    bytes = lf ? static_cast<const uint8_t*>(lf) - x.runBuffer + 1 : 0;
    count = countLineFeeds(x.runBuffer, x.runBuffer + bytes);
    if (first + count <= line) {
      bytes = got;
      ++count;
    }
  }
  x.runOffset = start;
  x.runLength = bytes;
  x.runFirst = first;
  x.runCount = count;
  return heldRun(x);
}

}  // namespace

LineRun indexRunOf(LineIndex& x, int64_t line) {
  LineRun run;
  int64_t count = indexLineCount(x);
  if (line < 0 || line >= count) return run;
  int64_t lines = dataLines(x);
  if (line >= lines) return LineRun{kBytesMarker, kMarkerLength, line, 1, true};
  if (!x.runBuffer) x.runBuffer = static_cast<uint8_t*>(std::malloc(size_t(kRunBytes) + 256));
  if (!x.runBuffer) return run;
  if (x.runCount > 0 && x.runFirst <= line && line < x.runFirst + x.runCount) return heldRun(x);
  if (x.recordLength == 0) return textRun(x, markAtOrBefore(x, line), line);
  int64_t perRun = kRunBytes / x.recordLength;
  int64_t first = line - line % perRun;
  int64_t start = first * x.recordLength;
  // The run stops at the end of the records whose ends are known, and at kRunBytes.
  int64_t end = indexComplete(x) ? x.dataEnd : x.dataEnd - x.dataEnd % x.recordLength;
  int64_t want = lesser(kRunBytes, end - start);
  int64_t got = readAt(x, x.runBuffer, want, start);
  if (got < want) {
    cutAt(x, start + got);
    want = got;
  }
  run.data = x.runBuffer;
  run.first = first;
  run.bytes = want;
  run.count = want / x.recordLength + (want % x.recordLength ? 1 : 0);
  x.runOffset = start;
  x.runLength = run.bytes;
  x.runFirst = first;
  x.runCount = run.count;
  return run;
}

const uint8_t* indexRunLineStart(LineIndex& x, int64_t line) {
  int64_t offset;
  if (x.recordLength > 0) {
    offset = line * x.recordLength - x.runOffset;
  } else {
    // From the kept start before the line, in the run's own bytes.
    IndexMark m = markAtOrBefore(x, line);
    int64_t at = m.line;
    offset = m.offset - x.runOffset;
    if (at < x.runFirst) at = x.runFirst, offset = 0;
    for (; at < line && offset < x.runLength; ++at) {
      const void* lf = std::memchr(x.runBuffer + offset, '\n', size_t(x.runLength - offset));
      offset = lf ? static_cast<const uint8_t*>(lf) - x.runBuffer + 1 : x.runLength;
    }
  }
  if (offset < 0) offset = 0;
  if (offset > x.runLength) offset = x.runLength;
  return x.runBuffer + offset;
}

bool indexRunAtFrontier(const LineIndex& x) {
  return x.runCount == 0 || x.runFirst + x.runCount >= indexEndedLines(x);
}

void indexReadOn(LineIndex& x, int waitMs) {
  if (indexComplete(x)) return;
  if (x.recordLength > 0) {
    indexStep(x, indexLineCount(x) + kRunBytes / x.recordLength, kRunBytes, waitMs);
    return;
  }
  if (x.scanned == x.dataEnd && !x.dataEnded) pump(x, kRunBytes, waitMs);
  if (!x.runBuffer) x.runBuffer = static_cast<uint8_t*>(std::malloc(size_t(kRunBytes) + 256));
  // The next run, read from the kept start before the frontier; where a
  // line is longer than a run, the rest of it is only scanned.
  IndexMark mark = markAtOrBefore(x, x.complete);
  if (x.runBuffer && mark.offset + kRunBytes > x.scanned && x.scanned < x.dataEnd) {
    textRun(x, mark, x.complete);
  } else {
    scanTo(x, lesser(x.dataEnd, x.scanned + kScanBytes), x.complete + 1);
  }
}
