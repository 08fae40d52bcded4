// The selector's list building (search, entries, sort, first page) for the
// directories of the scaling table (100 to 50,000 files), beside a floor for
// the same directory: readdir of every name and a sort of the names.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "console/memory_console.h"
#include "selector/selector_state.h"

namespace {

struct Input {
  const char* label;
  std::string dir;
};

void listingRun(benchmark::State& state, const Input& in) {
  MemoryConsole console;
  setConsoleBackend(&console);
  std::string pattern = in.dir + "/*.*";
  int entries = 0;
  for (auto _ : state) {
    // A space typed ahead answers the key wait of the too-many warning.
    console.batches.assign(1, " ");
    console.typedAhead = true;
    console.batchIndex = -1;
    console.bytePos = 0;
    SelectorState& s = selectorState();
    resetSelectorState(s);
    char* argv[] = {const_cast<char*>("quorvane"), pattern.data(), nullptr};
    parseCommandLine(s, 2, argv);
    setupWindow(s);
    buildList(s);
    entries = s.list.count;
    benchmark::DoNotOptimize(entries);
  }
  state.SetItemsProcessed(state.iterations() * entries);
  state.counters["entries"] = entries;
}

void floorRun(benchmark::State& state, const Input& in) {
  std::vector<std::string> names;
  for (auto _ : state) {
    names.clear();
    DIR* d = opendir(in.dir.c_str());
    if (!d) {
      state.SkipWithError(("cannot read " + in.dir).c_str());
      return;
    }
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(names.size()));
  state.counters["entries"] = double(names.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = benchreport::fixturesOption(argc, argv);
  if (dir.empty()) return 1;
  // The scaling table; once the list is full, the rest of a directory is not read.
  static std::vector<std::string> labels;
  static std::vector<Input> inputs;
  for (std::size_t n : fixtures::kDirectorySizes) labels.push_back(std::to_string(n) + " files");
  for (std::size_t i = 0; i < labels.size(); ++i)
    inputs.push_back({labels[i].c_str(), dir + "/dir" + std::to_string(fixtures::kDirectorySizes[i])});
  for (const auto& in : inputs) {
    benchreport::registerMicros("listing: " + std::string(in.label), listingRun, in);
    benchreport::registerMicros("floor: " + std::string(in.label), floorRun, in);
  }
  benchreport::RepetitionLog log;
  if (!benchreport::runBenchmarks(argc, argv, log)) return 2;

  std::printf(
      "| directory | entries listed | listing µs | floor µs (readdir + sort) | listing/floor time |\n");
  std::printf("|---|--:|--:|--:|--:|\n");
  for (const auto& in : inputs) {
    std::string a = "listing: " + std::string(in.label), b = "floor: " + std::string(in.label);
    std::printf("| %s | %s | %s | %s | %s |\n", in.label,
                benchreport::fmt(log.medianCounter(a, "entries"), 0).c_str(),
                benchreport::fmt(log.medianTime(a), 0).c_str(),
                benchreport::fmt(log.medianTime(b), 0).c_str(),
                benchreport::fmt(log.medianTimeRatio(a, b), 2).c_str());
  }
  return 0;
}
