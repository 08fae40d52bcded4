// kavo -L's line index on big files beside `wc -l` on the same warm file, in
// one run: the time to find the first window of lines (the first frame's
// share of the work), the time to count every line (what ^End does before it
// paints), and the peak RSS of a process that has done each. Each measure
// runs in a fresh child, the rounds interleaved; the figures are medians.
//
//   index_bench [--runs n] file...
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/line_index.h"
#include "viewer/system_calls.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Measure {
  double ms = 0, rssMb = 0;
  long long lines = 0;
};

// Runs `work` in a child; its time as the child reports it and its peak RSS.
template <typename Work>
Measure inChild(Work work) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    Measure m = work();
    ssize_t w = write(pipeFd[1], &m, sizeof m);
    (void)w;
    _exit(0);
  }
  close(pipeFd[1]);
  Measure m;
  ssize_t r = read(pipeFd[0], &m, sizeof m);
  (void)r;
  close(pipeFd[0]);
  int status;
  rusage u{};
  wait4(pid, &status, 0, &u);
  m.rssMb = double(u.ru_maxrss) / 1024.0;
  return m;
}

Measure indexRun(const std::string& file, int64_t lines) {
  return inChild([&] {
    Measure m;
    auto t0 = Clock::now();
    bool stream = false;
    int fd = openAnyInput(file.c_str(), &stream);
    if (fd < 0) return m;
    LineIndex* x = openLineIndex(fd, stream, 0);
    if (!x) return m;
    while (indexLineCount(*x) < lines && !indexComplete(*x)) indexStep(*x, lines, int64_t(8) << 20, 50);
    // What the window shows: its lines' views.
    for (int64_t i = 0; i < 24 && i < indexLineCount(*x); ++i) indexLineView(*x, i);
    m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    m.lines = indexLineCount(*x);
    return m;
  });
}

Measure wcRun(const std::string& file) {
  Measure m;
  auto t0 = Clock::now();
  pid_t pid;
  const char* argv[] = {"wc", "-l", file.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, "wc", &actions, nullptr, const_cast<char**>(argv), environ) != 0) return m;
  int status;
  rusage u{};
  wait4(pid, &status, 0, &u);
  m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  m.rssMb = double(u.ru_maxrss) / 1024.0;
  posix_spawn_file_actions_destroy(&actions);
  return m;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
      runs = std::atoi(argv[++i]);
    else
      files.push_back(argv[i]);
  }
  std::printf(
      "| file | first window ms | RSS MB | count all ms | lines | RSS MB | wc -l ms | count / wc -l |\n"
      "|---|--:|--:|--:|--:|--:|--:|--:|\n");
  for (const std::string& f : files) {
    wcRun(f);  // warm the page cache
    std::vector<double> first, firstRss, all, allRss, wc, ratio;
    long long lines = 0;
    for (int r = 0; r < runs; ++r) {
      Measure a = indexRun(f, 25);
      Measure b = indexRun(f, INT64_MAX);
      Measure c = wcRun(f);
      first.push_back(a.ms);
      firstRss.push_back(a.rssMb);
      all.push_back(b.ms);
      allRss.push_back(b.rssMb);
      wc.push_back(c.ms);
      ratio.push_back(c.ms > 0 ? b.ms / c.ms : 0);
      lines = b.lines;
    }
    const char* base = std::strrchr(f.c_str(), '/');
    std::printf("| %s | %.2f | %.2f | %.1f | %lld | %.2f | %.1f | %.2f |\n", base ? base + 1 : f.c_str(),
                median(first), median(firstRss), median(all), lines, median(allRss), median(wc),
                median(ratio));
  }
  return 0;
}
