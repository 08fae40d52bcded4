// The loader and indexer alone on arbitrary bytes, with an arbitrary record
// length and memory budget: every line lies inside its chunk, no chunk lies
// inside the table's entries or another chunk, and lineCount never passes
// lineCapacity, however the load ends.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/memory_console.h"
#include "console/vio.h"
#include "viewer/chunk_reader.h"
#include "viewer/line_access.h"
#include "viewer/loader.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

void checkTable() {
  const LineTable& t = viewerState().table;
  check(t.lineCount >= 0 && t.lineCount <= t.lineCapacity);
  check(t.lineLimit <= t.lineCapacity);
  const uint8_t* entries = reinterpret_cast<const uint8_t*>(t.lines);
  const uint8_t* entriesEnd = entries + size_t(t.lineCapacity) * 4;
  std::vector<std::pair<const uint8_t*, const uint8_t*>> spans;
  for (size_t c = kFirstDataChunk; c < t.chunks.size(); ++c) {
    if (!t.chunks[c].data) continue;  // read again from the file when shown: no memory of its own
    const uint8_t* begin = t.chunks[c].data;
    const uint8_t* end = begin + t.chunks[c].length + 1;  // the zero byte after the data
    check(end <= entries || begin >= entriesEnd);
    spans.emplace_back(begin, end);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); ++i) check(spans[i - 1].second <= spans[i].first);
  for (int i = 0; i < t.lineCount; ++i) {
    LinePtr e = t.lines[i];
    uint32_t chunk = e >> 16, off = e & 0xFFFF;
    check(chunk < t.chunks.size());
    const TextChunk& c = t.chunks[chunk];
    check(off <= c.length);
    LineView v = lineView(viewerState(), i);
    const uint8_t* data = chunkBytes(t, chunk);
    check(v.data == data + off);
    check(v.length >= 0 && v.data + v.length + (v.lineFeed ? 1 : 0) <= data + c.length);
    int n = lineEndLength(viewerState(), i);
    check(n >= 0 && v.data + n <= data + c.length);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Header: record length (two bytes), budget, repeat count; the file's bytes
  // are the rest, repeated, so that inputs reach past a chunk's 65320 bytes.
  int recordLength = ((data[0] << 8) | data[1]) % 4097;
  long long budget = data[2] == 0 ? -1 : 2000 + (long long)data[2] * 700;
  int repeats = 1 + data[3] % 64;
  std::string piece(reinterpret_cast<const char*>(data + 4), size - 4);
  std::string file;
  for (int i = 0; i < repeats; ++i) file += piece;

  int fd = memfd_create("fuzz_loader", 0);
  if (fd < 0) return 0;
  if (write(fd, file.data(), file.size()) != ssize_t(file.size()) || lseek(fd, 0, SEEK_SET) != 0) {
    close(fd);
    return 0;
  }

  resetVideo();
  MemoryConsole mem;
  mem.keys("kkkk");
  setConsoleBackend(&mem);
  resetViewerState();
  ViewerState& s = viewerState();
  setViewerMemoryBudget(budget < 0 ? -1 : budget + 2 * kLineBufferBytes);
  s.lineBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  s.hexBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  s.recordLength = int16_t(recordLength);
  s.inputFd = fd;
  try {
    loadFile(s);
  } catch (const ProgramExit&) {
  } catch (const KeysExhausted&) {
  }
  checkTable();
  resetViewerState();
  setViewerMemoryBudget(-1);
  return 0;
}
