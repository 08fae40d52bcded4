// Google Benchmark glue shared by the in-process benchmarks: the fixtures folder
// option, and a reporter that keeps every repetition so the summary gives
// medians, and ratios taken repetition by repetition within one run.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench/fixtures.h"

namespace benchreport {

struct RepetitionLog : benchmark::ConsoleReporter {
  std::map<std::string, std::vector<Run>> runs;  // by registered name, in repetition order

  RepetitionLog() : ConsoleReporter(OO_Tabular) {
    SetOutputStream(&std::cerr);
    SetErrorStream(&std::cerr);
  }
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const auto& r : reports)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) runs[r.run_name.function_name].push_back(r);
  }

  static double median(std::vector<double> v) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  static double counter(const Run& r, const char* name) {
    auto it = r.counters.find(name);
    return it == r.counters.end() ? NAN : it->second.value;
  }
  double medianCounter(const std::string& name, const char* c) const {
    std::vector<double> v;
    if (auto it = runs.find(name); it != runs.end())
      for (const auto& r : it->second) v.push_back(counter(r, c));
    return median(v);
  }
  // Real time per iteration in the benchmark's own unit.
  double medianTime(const std::string& name) const {
    std::vector<double> v;
    if (auto it = runs.find(name); it != runs.end())
      for (const auto& r : it->second) v.push_back(r.GetAdjustedRealTime());
    return median(v);
  }
  // Median over repetitions of a's time divided by b's, repetition i with repetition i.
  double medianTimeRatio(const std::string& a, const std::string& b) const {
    auto ia = runs.find(a), ib = runs.find(b);
    if (ia == runs.end() || ib == runs.end()) return NAN;
    std::vector<double> v;
    for (std::size_t i = 0; i < ia->second.size() && i < ib->second.size(); ++i)
      v.push_back(ia->second[i].GetAdjustedRealTime() / ib->second[i].GetAdjustedRealTime());
    return median(v);
  }
  // Median over repetitions of a's counter divided by b's, repetition i with repetition i.
  double medianRatio(const std::string& a, const std::string& b, const char* c) const {
    auto ia = runs.find(a), ib = runs.find(b);
    if (ia == runs.end() || ib == runs.end()) return NAN;
    std::vector<double> v;
    for (std::size_t i = 0; i < ia->second.size() && i < ib->second.size(); ++i)
      v.push_back(counter(ia->second[i], c) / counter(ib->second[i], c));
    return median(v);
  }
};

inline std::string fmt(double v, int decimals) {
  if (std::isnan(v)) return "n/a";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

// Takes --fixtures=DIR off the command line and makes sure the inputs are
// there; without it they are written to a fresh folder under /tmp. Returns
// the folder, or an empty text when it cannot be written.
inline std::string fixturesOption(int& argc, char** argv) {
  std::string dir;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fixtures=", 11) == 0)
      dir = argv[i] + 11;
    else
      argv[out++] = argv[i];
  }
  argc = out;
  if (dir.empty()) {
    char tmpl[] = "/tmp/kq-fixtures-XXXXXX";
    if (!mkdtemp(tmpl)) return "";
    dir = tmpl;
  }
  if (!fixtures::writeFixtures(dir)) {
    std::cerr << dir << ": cannot write the fixtures: " << std::strerror(errno) << "\n";
    return "";
  }
  return dir;
}

// Registers a benchmark measured in wall-clock microseconds, as all of ours are.
template <class Fn, class... Args>
void registerMicros(const std::string& name, Fn fn, Args&&... args) {
  benchmark::RegisterBenchmark(name.c_str(), fn, std::forward<Args>(args)...)
      ->UseRealTime()
      ->Unit(benchmark::kMicrosecond);
}

// Runs what was registered into the log; false when the arguments are wrong.
inline bool runBenchmarks(int& argc, char** argv, RepetitionLog& log) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return false;
  benchmark::RunSpecifiedBenchmarks(&log);
  benchmark::Shutdown();
  return true;
}

}  // namespace benchreport
