// Reads the whole input file into memory chunks and indexes its lines (or
// fixed-length records) in the line table; turns unused table space into text
// space when memory runs short. Also the viewer's allocator and line access.
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "console/console.h"
#include "viewer/viewer_state.h"

namespace {

struct Allocator {
  long long limit = -1;  // bytes that may be held at once; negative: no limit
  long long held = 0;
  std::vector<void*> blocks;
  // The table and the file's chunks come from one mapping, its pages made at
  // once: a page fault apiece costs more than reading the page's bytes does.
  // It serves the load only, and stays mapped for the next run in the
  // process (as malloc keeps its heap) until trimViewerMemory.
  uint8_t* arena = nullptr;
  size_t arenaSize = 0, arenaUsed = 0;
  bool arenaOpen = false;
};
// Never destroyed: the blocks stay reachable until the process has ended,
// exit handlers included.
Allocator& g_alloc = *new Allocator;

const uint8_t kBytesMarker[] = "<File-Truncated-Bytes>\n";
const uint8_t kLinesMarker[] = "<File-Truncated-Lines>\n";

constexpr int64_t kBytesPerLineGuess = 16;
constexpr int kLeastCapacity = 512, kGreatestCapacity = 16320;
constexpr int kReservedEntries = 3;
constexpr int64_t kGreatestChunk = 65320;
constexpr int64_t kChunkStep = 2048, kLastShrink = 4096;
constexpr int64_t kLeastBorrowed = 1023;
constexpr int kProgressEvery = 100;
constexpr size_t kPage = 4096;
constexpr size_t kArenaMost = size_t(16) << 20;    // address space mapped for one file
constexpr size_t kPopulateMost = size_t(4) << 20;  // of it made up front
constexpr int64_t kArenaSlackPerChunk = 1024;

struct LoadState {
  int64_t fileSize = 0;
  int64_t remaining = 0;
  int64_t carry = 0;
  int64_t chunkTotal = 0;
  int64_t requested = 0;
  uint8_t* tableBytes = nullptr;  // the table's memory, lineCapacity * 4 bytes of it in use as entries
};

void writeProgress() {
  ViewerState& s = viewerState();
  char* text = reinterpret_cast<char*>(s.lineBuffer);
  int n = std::snprintf(text, kLineBufferBytes, "Line %7d", int(s.table.lineCount));
  if (n > kLineBufferBytes - 1) n = kLineBufferBytes - 1;
  VioWrtCharStrAtt(text, n, s.bottomRow - 1, s.leftCol + 1, uint8_t(s.normalAttr));
  consoleBackend().progress();
}

void writeText(const char* text, int row, int col, int16_t attr) {
  VioWrtCharStrAtt(text, int(std::strlen(text)), row, col, uint8_t(attr));
}

void addMarker(uint32_t markerChunk) {
  LineTable& t = viewerState().table;
  t.lines[t.lineCount] = makeLinePtr(markerChunk, 0);
  ++t.lineCount;
}

void tableFullEnding() {
  ViewerState& s = viewerState();
  writeProgress();
  addMarker(kLinesMarkerChunk);
  writeText("Too many lines.", s.bottomRow - 2, s.leftCol + 1, s.brightAttr);
  writeText("Partial File Displayed.", s.bottomRow - 1, s.leftCol + 1, s.brightAttr);
  writeText("Any key continues ...", s.bottomRow, s.leftCol + 1, s.brightAttr);
  waitForKey();
}

void tooManyBytesEnding() {
  ViewerState& s = viewerState();
  writeText("Too many bytes.", s.bottomRow - 2, s.leftCol + 1, s.brightAttr);
  writeText("Partial File Displayed.", s.bottomRow - 1, s.leftCol + 1, s.brightAttr);
  writeText("Any key continues ...", s.topRow + 2, s.leftCol, s.messageAttr);
  waitForKey();
  addMarker(kBytesMarkerChunk);
}

[[noreturn]] void loadFailure(const char* first, int exitCode) {
  ViewerState& s = viewerState();
  noteViewerFailure(exitCode != 12 ? std::strerror(ENOMEM)
                    : errno        ? std::strerror(errno)
                                   : "The file ended early");
  MessageLine lines[] = {{first, s.topRow, s.leftCol, s.messageAttr},
                         {"Any key continues ...", s.topRow + 2, s.leftCol, s.messageAttr}};
  failAndQuit(lines, 2, exitCode);
}

// Bits set in `m`, without the instruction baseline x86-64 lacks (std::popcount
// becomes a library call there).
int bitCount(uint64_t m) {
  m = m - ((m >> 1) & 0x5555555555555555u);
  m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
  m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return int((m * 0x0101010101010101u) >> 56);
}

// The line feeds among the 64 bytes at `at` (fewer where the data ends
// first), one bit each. Lines are found a block at a time: a memchr call or
// a branch per line costs more than the line's bytes do when lines are short.
uint64_t lineFeedMask(const uint8_t* at, const uint8_t* end) {
  uint64_t m = 0;
#if defined(__SSE2__)
  if (end - at >= 64) {
    const __m128i lf = _mm_set1_epi8('\n');
    for (int i = 0; i < 4; ++i) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * i));
      m |= uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * i);
    }
    return m;
  }
#endif
  int n = end - at < 64 ? int(end - at) : 64;
  for (int i = 0; i < n; ++i) m |= uint64_t(at[i] == '\n') << i;
  return m;
}

// Indexes one chunk's data. Returns true when the table filled up (the
// table-full ending has then been shown); otherwise *carry is the length of
// the unfinished line or record at the data's end.
bool indexChunk(uint32_t chunk, bool lastChunk, int64_t* carry) {
  ViewerState& s = viewerState();
  LineTable& t = s.table;
  const TextChunk& c = t.chunks[chunk];
  const uint8_t* base = c.data;
  const uint8_t* end = base + c.length;
  int count = t.lineCount;
  const int limit = t.lineLimit;
  *carry = 0;
  if (s.recordLength == 0) {
    t.lines[count] = makeLinePtr(chunk, 0);
    const uint8_t* p = base;
    int countdown = kProgressEvery;
    for (const uint8_t* block = base; block < end; block += 64) {
      uint64_t m = lineFeedMask(block, end);
      if (m == 0) continue;
      const uint32_t next = makeLinePtr(chunk, uint32_t(block - base) + 1);
      if (count + 64 < limit && countdown > 64) {
        // Neither the table's end nor a progress figure can fall in this
        // block: its lines go in without a test each. The first four stores
        // are made whether or not the block has that many lines; those past
        // its last line land in free entries the next lines overwrite.
        const int n = bitCount(m);
        LinePtr* out = t.lines + count + 1;
        p = block + (63 - std::countl_zero(m)) + 1;
        for (int i = 0; i < 4; ++i) {
          out[i] = next + uint32_t(std::countr_zero(m));
          m &= m - 1;
        }
        for (int i = 4; m != 0; ++i) {
          out[i] = next + uint32_t(std::countr_zero(m));
          m &= m - 1;
        }
        count += n;
        countdown -= n;
        continue;
      }
      for (; m != 0; m &= m - 1) {
        if (count >= limit) {
          t.lineCount = int16_t(count);
          tableFullEnding();
          return true;
        }
        p = block + std::countr_zero(m) + 1;
        t.lines[count + 1] = next + uint32_t(std::countr_zero(m));
        ++count;
        if (--countdown == 0) {
          countdown = kProgressEvery;
          t.lineCount = int16_t(count);
          writeProgress();
        }
      }
    }
    *carry = end - p;
  } else {
    const int64_t length = c.length;
    const int64_t L = s.recordLength;
    for (int64_t off = 0; off < length; off += L) {
      if (count >= limit) {
        t.lineCount = int16_t(count);
        tableFullEnding();
        return true;
      }
      t.lines[count] = makeLinePtr(chunk, uint32_t(off));
      if (off + L > length && !lastChunk) {
        *carry = length - off;  // the record goes on in the next chunk
        break;
      }
      ++count;
    }
  }
  t.lineCount = int16_t(count);
  writeProgress();
  return false;
}

// Text space from the entries the file has not needed yet, shared between
// further lines and their text as the file has shown so far.
uint8_t* borrowFromTable(LoadState& ld, int64_t* size) {
  LineTable& t = viewerState().table;
  int64_t k = t.lineCount, T = ld.chunkTotal, cap = t.lineCapacity;
  int64_t q = 4 * (cap - k - 4) * (k + 4) / (4 * (k + 4) + T);
  if (q <= 0) return nullptr;
  int64_t bytes = (cap - k - q - 4) * 4;
  if (bytes <= kLeastBorrowed) return nullptr;
  if (bytes > ld.requested) bytes = ld.requested;
  uint8_t* chunk = ld.tableBytes + cap * 4 - bytes;
  t.lineCapacity = int16_t(k + q + 4);
  t.lineLimit = int16_t(t.lineCapacity - kReservedEntries);
  *size = bytes;
  return chunk;
}

// Reads exactly `want` bytes unless the file ends or fails first.
int64_t readFully(int fd, uint8_t* into, int64_t want) {
  int64_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, into + got, size_t(want - got));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = 0;  // ended early, no error
    if (n <= 0) break;
    got += n;
  }
  return got;
}

// The chunks' bytes for a file of `size`: its data, and a share of carried
// bytes and zeros for every chunk. A file that needs more takes the rest from malloc.
size_t arenaEstimate(int64_t size) {
  if (size > int64_t(kArenaMost)) return kArenaMost;
  int64_t chunks = size / (kGreatestChunk - 1) + 1;
  return size_t(size + chunks * kArenaSlackPerChunk);
}

int64_t tableEstimate(int64_t size, int recordLength) {
  int64_t estimate;
  if (recordLength == 0)
    estimate = size / kBytesPerLineGuess;
  else
    estimate = size / recordLength + (size % recordLength ? 1 : 0) + kReservedEntries;
  if (estimate > kGreatestCapacity) estimate = kGreatestCapacity;
  if (estimate < kLeastCapacity) estimate = kLeastCapacity;
  return estimate;
}

}  // namespace

void* viewerAllocate(size_t bytes) {
  if (g_alloc.limit >= 0 && (long long)bytes > g_alloc.limit - g_alloc.held) return nullptr;
  size_t rounded = (bytes + 15) & ~size_t(15);
  if (g_alloc.arenaOpen && rounded <= g_alloc.arenaSize - g_alloc.arenaUsed) {
    void* p = g_alloc.arena + g_alloc.arenaUsed;
    g_alloc.arenaUsed += rounded;
    g_alloc.held += (long long)bytes;
    return p;
  }
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  g_alloc.blocks.push_back(p);
  g_alloc.held += (long long)bytes;
  return p;
}

void setViewerMemoryBudget(long long bytes) { g_alloc.limit = bytes; }

long long viewerMemoryLeft() { return g_alloc.limit < 0 ? -1 : g_alloc.limit - g_alloc.held; }

void releaseViewerMemory() {
  for (void* p : g_alloc.blocks) std::free(p);
  g_alloc.blocks.clear();
  g_alloc.held = 0;
  g_alloc.arenaUsed = 0;
  g_alloc.arenaOpen = false;
}

void trimViewerMemory() {
  releaseViewerMemory();
  if (g_alloc.arena) munmap(g_alloc.arena, g_alloc.arenaSize);
  g_alloc.arena = nullptr;
  g_alloc.arenaSize = 0;
}

namespace {

// Maps the arena for a load that will ask for about `bytes`, within the budget.
void reserveArena(size_t bytes) {
  if (g_alloc.arenaUsed != 0) return;  // a second load in one run: malloc serves it
  if (g_alloc.limit >= 0 && (long long)bytes > g_alloc.limit - g_alloc.held)
    bytes = size_t(g_alloc.limit - g_alloc.held);
  if (bytes > kArenaMost) bytes = kArenaMost;
  bytes = (bytes + kPage - 1) & ~(kPage - 1);
  if (bytes == 0) return;
  g_alloc.arenaOpen = true;
  if (g_alloc.arena && g_alloc.arenaSize >= bytes) return;  // an earlier run's, its pages made
  if (g_alloc.arena) munmap(g_alloc.arena, g_alloc.arenaSize);
  g_alloc.arena = nullptr;
  g_alloc.arenaSize = 0;
  g_alloc.arenaOpen = false;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;  // the blocks come from malloc, as they would anyway
#ifdef MADV_POPULATE_WRITE
  // Kernels without it leave the pages to be made one fault at a time.
  madvise(p, bytes < kPopulateMost ? bytes : kPopulateMost, MADV_POPULATE_WRITE);
#endif
  g_alloc.arena = static_cast<uint8_t*>(p);
  g_alloc.arenaSize = bytes;
  g_alloc.arenaOpen = true;
}

}  // namespace

void loadFile() {
  ViewerState& s = viewerState();
  LineTable& t = s.table;
  LoadState ld;
  struct stat st;
  // Devices such as /dev/null report no size and show as empty files.
  if (fstat(s.inputFd, &st) == 0 && S_ISREG(st.st_mode)) ld.fileSize = st.st_size;

  t.chunks.clear();
  t.chunks.push_back(TextChunk{kBytesMarker, uint32_t(kMarkerLength)});
  t.chunks.push_back(TextChunk{kLinesMarker, uint32_t(kMarkerLength)});

  int64_t capacity = tableEstimate(ld.fileSize, s.recordLength);
  reserveArena(size_t(capacity) * 4 + arenaEstimate(ld.fileSize));
  ld.tableBytes = static_cast<uint8_t*>(viewerAllocate(size_t(capacity) * 4));
  if (!ld.tableBytes) {
    capacity /= 2;
    ld.tableBytes = static_cast<uint8_t*>(viewerAllocate(size_t(capacity) * 4));
    if (!ld.tableBytes) loadFailure("Insufficient Memory", 5);
  }
  t.lines = reinterpret_cast<LinePtr*>(ld.tableBytes);
  t.lineCapacity = int16_t(capacity);
  t.lineLimit = int16_t(capacity - kReservedEntries);
  t.lineCount = 0;

  ld.remaining = ld.fileSize;
  bool markerAdded = false;
  while (ld.remaining != 0 && t.lineCount < t.lineLimit) {
    ld.requested = ld.remaining + ld.carry + 1;
    if (ld.requested > kGreatestChunk) ld.requested = kGreatestChunk;
    // A line that already fills a whole chunk cannot be carried on.
    if (ld.carry + 2 > ld.requested || t.chunks.size() > 0xFFFF) {
      tooManyBytesEnding();
      markerAdded = true;
      break;
    }
    int64_t size = ld.requested;
    uint8_t* chunk = nullptr;
    for (;;) {
      chunk = static_cast<uint8_t*>(viewerAllocate(size_t(size)));
      if (chunk || size <= kLastShrink) break;
      size -= kChunkStep;
    }
    if (!chunk) {
      if (ld.remaining == ld.fileSize) loadFailure("Insufficient Memory", 5);
      chunk = borrowFromTable(ld, &size);
      if (!chunk) {
        tooManyBytesEnding();
        markerAdded = true;
        break;
      }
    }
    ld.chunkTotal += size;
    // Room for the carried bytes, one new byte and the zero: never read past the chunk.
    if (ld.carry + 2 > size) {
      tooManyBytesEnding();
      markerAdded = true;
      break;
    }
    if (ld.carry > 0) {
      const TextChunk& prev = t.chunks.back();
      std::memcpy(chunk, prev.data + prev.length - ld.carry, size_t(ld.carry));
    }
    int64_t want = size - ld.carry - 1;
    if (want > ld.remaining) want = ld.remaining;
    if (readFully(s.inputFd, chunk + ld.carry, want) != want) loadFailure("Error reading input file.", 12);
    chunk[ld.carry + want] = 0;
    uint32_t index = uint32_t(t.chunks.size());
    t.chunks.push_back(TextChunk{chunk, uint32_t(ld.carry + want)});
    bool last = ld.remaining - want == 0;
    int64_t carry = 0;
    bool full = indexChunk(index, last, &carry);
    ld.remaining -= want;
    ld.carry = carry;
    if (full) {
      markerAdded = true;
      break;
    }
  }
  if (!markerAdded) {
    if (t.lineCount >= t.lineLimit && ld.remaining > 0)
      tableFullEnding();
    else if (ld.remaining == 0 && ld.carry > 0)
      ++t.lineCount;  // the last line, without a line feed
  }
  g_alloc.arenaOpen = false;
  close(s.inputFd);
  s.inputFd = -1;
}

LineView lineView(int index) {
  const ViewerState& s = viewerState();
  const LineTable& t = s.table;
  LineView v;
  if (index < 0 || index >= t.lineCount) return v;
  LinePtr e = t.lines[index];
  uint32_t chunk = e >> 16, off = e & 0xFFFF;
  const TextChunk& c = t.chunks[chunk];
  v.data = c.data + off;
  int avail = int(c.length - off);
  if (chunk < kFirstDataChunk) {
    v.marker = true;
    if (s.recordLength == 0) {
      v.length = kMarkerLength - 1;
      v.lineFeed = true;
    } else {
      v.length = kMarkerLength;
    }
    return v;
  }
  if (s.recordLength == 0) {
    const void* lf = std::memchr(v.data, '\n', size_t(avail));
    if (lf) {
      v.length = int(static_cast<const uint8_t*>(lf) - v.data);
      v.lineFeed = true;
    } else {
      v.length = avail;
    }
  } else {
    v.length = avail < s.recordLength ? avail : s.recordLength;
  }
  return v;
}

int lineEndLength(int index) {
  LineView v = lineView(index);
  int n = v.length + (v.lineFeed ? 1 : 0);
  if (!v.data) return 0;
  const void* zero = std::memchr(v.data, 0, size_t(n));
  if (zero) n = int(static_cast<const uint8_t*>(zero) - v.data);
  return n;
}
