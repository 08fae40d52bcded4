// kavo -L's line index on big files beside `wc -l` on the same warm file, in
// one run: the time to find the first window of lines (the first frame's
// share of the work), the time to count every line (what ^End does before it
// paints), and the peak RSS of a process that has done each. Then a search
// for a pattern the file does not hold: on a finished index, and started
// 0.1 s after the file was opened (the index still going, as a user's first
// search nearly always is), beside `grep -F` on the same file. And the file
// through a pipe to its end (what ^End does on `cat file | kavo -L -`),
// beside `cat file | tee spool | wc -l` with its spool on the same disk. Each measure
// runs in a fresh child, the rounds interleaved; the figures are medians.
//
//   index_bench [--runs n] file...
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/index_mode.h"
#include "viewer/line_index.h"
#include "viewer/search.h"
#include "viewer/system_calls.h"
#include "viewer/viewer_state.h"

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

// Patterns the files do not hold, as typed at kavo's prompt and as grep -F
// takes them: exact case (a capital letter in it), case ignored (none), and
// hex bytes (typed in the hex view), which grep looks for as their text;
// and exact case in the text view (--text), which looks at each line's
// backspaces too.
struct SearchCase {
  const char* label;
  const char* typed;
  bool hex;
  const char* grepFlag;
  const char* grepPattern;
  bool textView = false;
};
const SearchCase kSearches[] = {
    {"exact case", "Zq-absent-pattern", false, "-F", "Zq-absent-pattern"},
    {"case ignored", "zq-absent-pattern", false, "-iF", "zq-absent-pattern"},
    {"hex bytes", "5a 71 2d 61 62 73", true, "-F", "Zq-abs"},
    {"exact case, text view", "Zq-absent-pattern", false, "-F", "Zq-absent-pattern", true}};

// A search from the first line for a pattern the file does not hold, the
// index first left to run for `indexMs` (-1: to its end, untimed); the time
// is the search's own, the index's work during it included.
Measure searchRun(const std::string& file, int indexMs, const SearchCase& c = kSearches[0]) {
  return inChild([&] {
    Measure m;
    bool stream = false;
    int fd = openAnyInput(file.c_str(), &stream);
    if (fd < 0) return m;
    LineIndex* x = openLineIndex(fd, stream, 0);
    if (!x) return m;
    auto opened = Clock::now();
    // As the viewer does while no key waits: a couple of megabytes a step.
    while (!indexComplete(*x) && (indexMs < 0 || Clock::now() - opened < std::chrono::milliseconds(indexMs)))
      indexStep(*x, INT64_MAX, int64_t(2) << 20, 0);
    ViewerState& s = viewerState();
    s.index = x;
    SearchPattern p =
        makePattern(reinterpret_cast<const uint8_t*>(c.typed), int(std::strlen(c.typed)), c.hex);
    p.shown = c.textView;
    auto t0 = Clock::now();
    SearchHit hit = scanLines(indexLineSource(s), p, 0, false, 1);
    m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    m.lines = hit.line;
    return m;
  });
}

// The file through a pipe from cat, spooled and counted to its end.
Measure pipeRun(const std::string& file) {
  return inChild([&] {
    Measure m;
    auto t0 = Clock::now();
    std::string command = "exec cat '" + file + "'";
    FILE* cat = popen(command.c_str(), "r");
    if (!cat) return m;
    LineIndex* x = openLineIndex(dup(fileno(cat)), true, 0);
    if (!x) return m;
    while (!indexComplete(*x)) indexStep(*x, INT64_MAX, int64_t(8) << 20, 50);
    m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    m.lines = indexLineCount(*x);
    closeLineIndex(x);
    pclose(cat);
    return m;
  });
}

// A peer's time and peak RSS on the file, its output thrown away.
Measure peerRun(std::vector<const char*> argv) {
  Measure m;
  auto t0 = Clock::now();
  pid_t pid;
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) return m;
  int status;
  rusage u{};
  wait4(pid, &status, 0, &u);
  m.ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  m.rssMb = double(u.ru_maxrss) / 1024.0;
  posix_spawn_file_actions_destroy(&actions);
  return m;
}

Measure wcRun(const std::string& file) { return peerRun({"wc", "-l", file.c_str()}); }
Measure grepRun(const std::string& file, const SearchCase& c) {
  return peerRun({"grep", c.grepFlag, c.grepPattern, file.c_str()});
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
  std::printf(
      "\n| file | search | index done ms | GB/s | started at 0.1 s ms | at 0.1 s / done | LC_ALL=C grep ms | "
      "done / grep |\n|---|---|--:|--:|--:|--:|--:|--:|\n");
  setenv("LC_ALL", "C", 1);
  for (const std::string& f : files) {
    struct stat st {};
    stat(f.c_str(), &st);
    const char* base = std::strrchr(f.c_str(), '/');
    for (const SearchCase& c : kSearches) {
      // The search before the index is done only for the first pattern: the scan is the same.
      bool early = &c == &kSearches[0];
      std::vector<double> done, before, earlyRatio, grep, grepRatio;
      for (int r = 0; r < runs; ++r) {
        Measure a = searchRun(f, -1, c);
        Measure b = early ? searchRun(f, 100, c) : Measure{};
        Measure g = grepRun(f, c);
        done.push_back(a.ms);
        before.push_back(b.ms);
        earlyRatio.push_back(a.ms > 0 ? b.ms / a.ms : 0);
        grep.push_back(g.ms);
        grepRatio.push_back(g.ms > 0 ? a.ms / g.ms : 0);
      }
      double ms = median(done);
      std::printf("| %s | %s (grep %s) | %.1f | %.2f | ", base ? base + 1 : f.c_str(), c.label, c.grepFlag,
                  ms, ms > 0 ? double(st.st_size) / ms / 1e6 : 0);
      if (early)
        std::printf("%.1f | %.2f |", median(before), median(earlyRatio));
      else
        std::printf("- | - |");
      std::printf(" %.1f | %.2f |\n", median(grep), median(grepRatio));
    }
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string spool = std::string(tmp && *tmp ? tmp : "/tmp") + "/index_bench-spool";
  std::printf(
      "\n| file | pipe to its end ms | RSS MB | cat \\| tee spool \\| wc -l ms | pipe / tee |\n"
      "|---|--:|--:|--:|--:|\n");
  for (const std::string& f : files) {
    std::vector<double> own, rss, tee, ratio;
    std::string command = "cat '" + f + "' | tee '" + spool + "' | wc -l";
    for (int r = 0; r < runs; ++r) {
      Measure a = pipeRun(f);
      Measure b = peerRun({"sh", "-c", command.c_str()});
      unlink(spool.c_str());
      own.push_back(a.ms);
      rss.push_back(a.rssMb);
      tee.push_back(b.ms);
      ratio.push_back(b.ms > 0 ? a.ms / b.ms : 0);
    }
    const char* base = std::strrchr(f.c_str(), '/');
    std::printf("| %s | %.1f | %.2f | %.1f | %.2f |\n", base ? base + 1 : f.c_str(), median(own), median(rss),
                median(tee), median(ratio));
  }
  return 0;
}
