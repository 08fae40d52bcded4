// The viewer's loader on the generated files, beside the floor for the same
// bytes: read() in chunks of the loader's size and a memchr line count. The
// summary gives MB/s and loader/floor, repetition by repetition. Both read the
// same bytes: where the loader stops at a full table, the floor stops there too.
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "console/memory_console.h"
#include "viewer/line_access.h"
#include "viewer/loader.h"
#include "viewer/viewer_state.h"

namespace {

constexpr std::size_t kChunk = 65320;  // the loader's greatest chunk

struct Input {
  const char* label;
  std::string file;
  int16_t recordLength;
  // The loader stops reading once its table is full; the floor then stops at
  // the end of the chunk where it has counted as many lines. 0: the whole file.
  long lineLimit;
  long long bytes = -1;  // what both read, set by measureInput
};

// The floor's pass: reads the file in chunks of the loader's size and counts
// line feeds, stopping after the chunk that reaches `lineLimit`. Returns the
// bytes read, or -1 when the file cannot be opened.
long long readAndCount(const Input& in, std::vector<char>& buf, long& lines) {
  int fd = open(in.file.c_str(), O_RDONLY);
  if (fd < 0) return -1;
  long long total = 0;
  lines = 0;
  ssize_t n;
  while ((in.lineLimit == 0 || lines < in.lineLimit) && (n = read(fd, buf.data(), buf.size())) > 0) {
    total += n;
    const char* p = buf.data();
    const char* end = p + n;
    while (const void* lf = std::memchr(p, '\n', std::size_t(end - p))) {
      ++lines;
      p = static_cast<const char*>(lf) + 1;
    }
  }
  close(fd);
  return total;
}

void measureInput(Input& in) {
  std::vector<char> buf(kChunk - 1);
  long lines;
  in.bytes = readAndCount(in, buf, lines);
}

// With `coldHeap` the memory of the last load goes back to the system between
// loads, so every load pays for its page faults as the program's single load does.
void loaderRun(benchmark::State& state, const Input& in, bool coldHeap) {
  if (in.bytes < 0) {
    state.SkipWithError(("cannot read " + in.file).c_str());
    return;
  }
  MemoryConsole console;
  setConsoleBackend(&console);
  setViewerMemoryBudget(-1);
  int16_t lines = 0;
  for (auto _ : state) {
    // A space typed ahead answers the key wait of "Too many lines.".
    console.batches.assign(1, " ");
    console.typedAhead = true;
    console.batchIndex = -1;
    console.bytePos = 0;
    if (coldHeap) {
      state.PauseTiming();
      resetViewerState();
      trimViewerMemory();
      malloc_trim(0);
      state.ResumeTiming();
    }
    resetViewerState();
    ViewerState& s = viewerState();
    s.recordLength = in.recordLength;
    s.lineBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
    s.inputFd = open(in.file.c_str(), O_RDONLY);
    loadFile(s);
    lines = s.table.lineCount;
    benchmark::DoNotOptimize(lines);
  }
  resetViewerState();
  state.SetBytesProcessed(state.iterations() * in.bytes);
  state.counters["lines"] = lines;
}

void floorRun(benchmark::State& state, const Input& in) {
  if (in.bytes < 0) {
    state.SkipWithError(("cannot read " + in.file).c_str());
    return;
  }
  std::vector<char> buf(kChunk - 1);  // a chunk's data: its last byte holds the zero
  long lines = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(readAndCount(in, buf, lines));
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * in.bytes);
  state.counters["lines"] = double(lines);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = benchreport::fixturesOption(argc, argv);
  if (dir.empty()) return 1;
  static std::vector<Input> inputs = {
      {"1 MB mixed text (16,000 lines)", dir + "/text.txt", 0, 0},
      {"160,000 B of 8-byte lines (table full at 9,997)", dir + "/short8.txt", 0, 9997},
      {"80,000 B as -F80 records", dir + "/rec80.txt", 80, 0},
  };
  for (auto& in : inputs) {
    measureInput(in);
    benchreport::registerMicros("loader: " + std::string(in.label), loaderRun, in, false);
    benchreport::registerMicros("loader, cold heap: " + std::string(in.label), loaderRun, in, true);
    benchreport::registerMicros("floor: " + std::string(in.label), floorRun, in);
  }
  benchreport::RepetitionLog log;
  if (!benchreport::runBenchmarks(argc, argv, log)) return 2;

  std::printf(
      "| input | bytes read | loader MB/s | floor MB/s (read + memchr) | loader/floor | loader µs | cold "
      "heap: MB/s | "
      "cold/floor |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const auto& in : inputs) {
    std::string a = "loader: " + std::string(in.label), b = "floor: " + std::string(in.label);
    std::string c = "loader, cold heap: " + std::string(in.label);
    const char* rate = "bytes_per_second";
    std::printf("| %s | %lld | %s | %s | %s | %s | %s | %s |\n", in.label, in.bytes,
                benchreport::fmt(log.medianCounter(a, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianCounter(b, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianRatio(a, b, rate), 2).c_str(),
                benchreport::fmt(log.medianTime(a), 0).c_str(),
                benchreport::fmt(log.medianCounter(c, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianRatio(c, b, rate), 2).c_str());
  }
  return 0;
}
