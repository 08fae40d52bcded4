// The viewer's search over the loaded 1 MB text, for a pattern it does not
// hold (every line scanned), beside memmem and memchr over the very same
// bytes: the runs of lines the search reads, one call per run. The summary
// gives MB/s and search/floor, repetition by repetition.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "console/memory_console.h"
#include "viewer/loader.h"
#include "viewer/search.h"
#include "viewer/viewer_state.h"

namespace {

struct Span {
  const uint8_t* data;
  int64_t bytes;
};

struct Loaded {
  std::vector<Span> spans;  // the runs of lines, as the search reads them
  long long bytes = 0;
  bool ok = false;
};

Loaded& loaded() {
  static Loaded l;
  return l;
}

// Loads the file once into the viewer's table and keeps it for every benchmark.
bool load(const std::string& file) {
  static MemoryConsole console;
  setConsoleBackend(&console);
  setViewerMemoryBudget(-1);
  console.batches.assign(1, " ");  // answers the key wait of a full table
  console.typedAhead = true;
  resetViewerState();
  ViewerState& s = viewerState();
  s.lineBuffer = static_cast<uint8_t*>(viewerAllocate(kLineBufferBytes));
  s.inputFd = open(file.c_str(), O_RDONLY);
  if (s.inputFd < 0) return false;
  loadFile(s);
  LineSource src = tableLineSource(s);
  Loaded& l = loaded();
  for (int64_t line = 0; line < src.lineCount(src.context);) {
    LineRun run = src.runOf(src.context, line);
    if (!run.marker) {
      l.spans.push_back(Span{run.data, run.bytes});
      l.bytes += run.bytes;
    }
    line = run.first + run.count;
  }
  l.ok = true;
  return true;
}

struct Case {
  const char* label;
  const char* pattern;
};

SearchPattern patternOf(const Case& c) {
  return makePattern(reinterpret_cast<const uint8_t*>(c.pattern), int(std::strlen(c.pattern)), false);
}

// shown: as the text view (--text) searches, looking for lines that show
// other than their bytes (overstrike) first; this text holds none.
void scan(benchmark::State& state, const Case& c, bool shown) {
  if (!loaded().ok) return state.SkipWithError("no file loaded");
  SearchPattern p = patternOf(c);
  p.shown = shown;
  LineSource src = tableLineSource(viewerState());
  SearchHit hit;
  for (auto _ : state) {
    hit = scanLines(src, p, 0, false, 1);
    benchmark::DoNotOptimize(hit);
  }
  if (hit.line >= 0) return state.SkipWithError("the pattern is in the file");
  state.SetBytesProcessed(state.iterations() * loaded().bytes);
}
void searchRun(benchmark::State& state, const Case& c) { scan(state, c, false); }
void textViewRun(benchmark::State& state, const Case& c) { scan(state, c, true); }

void memmemRun(benchmark::State& state, const Case& c) {
  if (!loaded().ok) return state.SkipWithError("no file loaded");
  size_t m = std::strlen(c.pattern);
  const void* hit = nullptr;
  for (auto _ : state) {
    for (const Span& sp : loaded().spans) {
      hit = memmem(sp.data, size_t(sp.bytes), c.pattern, m);
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetBytesProcessed(state.iterations() * loaded().bytes);
}

void memchrRun(benchmark::State& state) {
  if (!loaded().ok) return state.SkipWithError("no file loaded");
  const void* hit = nullptr;
  for (auto _ : state) {
    for (const Span& sp : loaded().spans) {
      hit = std::memchr(sp.data, 0x01, size_t(sp.bytes));  // a byte the text does not hold
      benchmark::DoNotOptimize(hit);
    }
  }
  state.SetBytesProcessed(state.iterations() * loaded().bytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = benchreport::fixturesOption(argc, argv);
  if (dir.empty()) return 1;
  if (!load(dir + "/text.txt")) {
    std::fprintf(stderr, "%s/text.txt: cannot be read\n", dir.c_str());
    return 1;
  }
  static const std::vector<Case> cases = {
      {"exact case (\"Quorvane\")", "Quorvane"},
      {"ignored case (\"quorvane\")", "quorvane"},
      {"ignored case, a rare letter (\"the zest\")", "the zest"},
      {"ignored case, frequent letters only (\"rotten tea\")", "rotten tea"},
      {"exact case, frequent letters only (\"rotten Tea\")", "rotten Tea"},
      {"one byte (DEL, 127)", "\x7f"},
  };
  for (const Case& c : cases) {
    benchreport::registerMicros("search: " + std::string(c.label), searchRun, c);
    benchreport::registerMicros("memmem: " + std::string(c.label), memmemRun, c);
    benchreport::registerMicros("text view: " + std::string(c.label), textViewRun, c);
  }
  benchreport::registerMicros("memchr", memchrRun);
  benchreport::RepetitionLog log;
  if (!benchreport::runBenchmarks(argc, argv, log)) return 2;

  const char* rate = "bytes_per_second";
  std::printf("1 MB mixed text, %lld bytes in %zu runs of lines; memchr of an absent byte: %s MB/s\n\n",
              loaded().bytes, loaded().spans.size(),
              benchreport::fmt(log.medianCounter("memchr", rate) / 1e6, 0).c_str());
  std::printf(
      "| pattern (not in the file) | search MB/s | memmem MB/s | search/memmem | search/memchr | text view "
      "MB/s "
      "| text view/search |\n");
  std::printf("|---|--:|--:|--:|--:|--:|--:|\n");
  for (const Case& c : cases) {
    std::string a = "search: " + std::string(c.label), b = "memmem: " + std::string(c.label);
    std::string t = "text view: " + std::string(c.label);
    std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", c.label,
                benchreport::fmt(log.medianCounter(a, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianCounter(b, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianRatio(a, b, rate), 2).c_str(),
                benchreport::fmt(log.medianRatio(a, "memchr", rate), 2).c_str(),
                benchreport::fmt(log.medianCounter(t, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianRatio(t, a, rate), 2).c_str());
  }
  return 0;
}
