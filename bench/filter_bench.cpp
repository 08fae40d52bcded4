// quorvane --filter over a directory of 200,000 names: the list built and the
// first page drawn (every entry read, sorted and stored), and the work of one
// filter key: the first character (every name tried), a second one (only the
// first one's matches tried again), and Backspace back to one character
// (every name again). Beside them the floor of reading and sorting the names.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "console/memory_console.h"
#include "selector/filter_list.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

constexpr std::size_t kNames = 200000;

MemoryConsole g_console;

void listFiltered(const std::string& dir) {
  SelectorState& s = selectorState();
  resetSelectorState(s);
  std::string pattern = dir + "/*.*";
  char* argv[] = {const_cast<char*>("quorvane"), pattern.data(), nullptr};
  parseCommandLine(s, 2, argv);
  s.filterMode = true;
  setupWindow(s);
  buildList(s);
}

// What a filter key does once the filter holds `filter`.
void filterTo(const char* filter, bool narrowed) {
  SelectorState& s = selectorState();
  copyText(s.filter, sizeof s.filter, filter);
  s.filterLength = int(std::strlen(filter));
  applyFilter(s, narrowed);
  drawListHeader(s);
  pageRedraw(s);
}

void firstFrame(benchmark::State& state, const std::string& dir) {
  setConsoleBackend(&g_console);
  int entries = 0;
  for (auto _ : state) {
    listFiltered(dir);
    entries = entryCount(selectorState());
  }
  state.counters["entries"] = entries;
}

// From the filter `from` to `to`; the view's size after it is counted.
void filterKey(benchmark::State& state, const std::string& dir, const char* from, const char* to,
               bool narrowed) {
  setConsoleBackend(&g_console);
  listFiltered(dir);
  int shown = 0;
  for (auto _ : state) {
    state.PauseTiming();
    filterTo(from, false);
    state.ResumeTiming();
    filterTo(to, narrowed);
    shown = entryCount(selectorState());
  }
  state.counters["entries"] = shown;
}

void floorRun(benchmark::State& state, const std::string& dir) {
  std::vector<std::string> names;
  for (auto _ : state) {
    names.clear();
    DIR* d = opendir(dir.c_str());
    if (!d) {
      state.SkipWithError(("cannot read " + dir).c_str());
      return;
    }
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(d);
    std::sort(names.begin(), names.end());
    benchmark::DoNotOptimize(names.data());
  }
  state.counters["entries"] = double(names.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::string fx = benchreport::fixturesOption(argc, argv);
  if (fx.empty()) return 1;
  static std::string dir = fx + "/dir" + std::to_string(kNames);
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 && !fixtures::makeDirectory(dir, kNames, 16)) {
    std::perror(dir.c_str());
    return 1;
  }
  benchreport::registerMicros("first frame", firstFrame, dir);
  benchreport::registerMicros("first key (e)", filterKey, dir, "", "e", true);
  benchreport::registerMicros("second key (er)", filterKey, dir, "e", "er", true);
  benchreport::registerMicros("third key (er1)", filterKey, dir, "er", "er1", true);
  benchreport::registerMicros("Backspace (er to e)", filterKey, dir, "er", "e", false);
  benchreport::registerMicros("floor: readdir + sort", floorRun, dir);
  benchreport::RepetitionLog log;
  if (!benchreport::runBenchmarks(argc, argv, log)) return 2;

  std::printf("| --filter, %zu names | entries | µs |\n|---|--:|--:|\n", kNames);
  for (const char* name : {"first frame", "first key (e)", "second key (er)", "third key (er1)",
                           "Backspace (er to e)", "floor: readdir + sort"})
    std::printf("| %s | %s | %s |\n", name, benchreport::fmt(log.medianCounter(name, "entries"), 0).c_str(),
                benchreport::fmt(log.medianTime(name), 0).c_str());
  return 0;
}
