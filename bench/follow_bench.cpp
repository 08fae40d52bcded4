// Following a growing file: kavo -L's F beside tail -f. Each round appends a
// line with a fresh mark and times it from the write to the mark's arrival
// on the pseudo-terminal; then both sit idle and the CPU they took is read
// from the scheduler. It measures and prints; it never passes or fails.
//   follow_bench KAVO [ROUNDS] [IDLE_SECONDS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs two followers in turn on one growing log and compares their delay and CPU use. main writes
// the log and calls measure for each program; measure starts it on its own pseudo-terminal,
// appends marks, and waits for them through readUntil, which gathers the output in `seen`. CPU
// figures are differences between two cpuMs readings, so both must be taken before stop reaps the
// process.
struct Child {
  int fd = -1;
  pid_t pid = -1;
  std::string seen;
};

// `args` is taken by value because argv points into its strings, which must last until the child
// has called execvp.
Child start(std::vector<std::string> args) {
  Child c;
  struct winsize ws {};
  ws.ws_row = 25;
  ws.ws_col = 80;
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("KAVO");
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit leaves the stdio buffers copied from the parent
    // unflushed.
    _exit(127);
  }
  // Without O_NONBLOCK the draining loop in readUntil would block once the output ran dry, and its
  // deadline would never be checked.
  fcntl(c.fd, F_SETFL, fcntl(c.fd, F_GETFL) | O_NONBLOCK);
  return c;
}

// Reads until `mark` has come or `ms` passed; true when it came.
bool readUntil(Child& c, const std::string& mark, int ms) {
  auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    // The whole of `seen` is searched, so a mark split between two reads is still found.
    if (c.seen.find(mark) != std::string::npos) return true;
    struct pollfd p = {c.fd, POLLIN, 0};
    poll(&p, 1, 5);
    char buf[4096];
    ssize_t n;
    while ((n = read(c.fd, buf, sizeof buf)) > 0) c.seen.append(buf, size_t(n));
  }
  // Catches a mark that came with the last read before the deadline.
  return c.seen.find(mark) != std::string::npos;
}

// The first field of schedstat is the time spent on the CPU in nanoseconds. If it can't be read,
// ns stays -1 and the result is a tiny negative number.
double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = -1;
  in >> ns;
  return ns / 1e6;
}

void stop(Child& c) {
  kill(c.pid, SIGTERM);
  waitpid(c.pid, nullptr, 0);
  close(c.fd);
}

struct Figures {
  // -1 stands for not measured, for instance when no mark was seen.
  double medianMs = -1, worstMs = -1, lineCpuMs = -1, idleCpuMs = -1;
};

Figures measure(const char* name, std::vector<std::string> args, const std::string& file, bool sendF,
                int rounds, int idleSeconds) {
  Child c = start(std::move(args));
  // Lets start-up finish before CPU is counted; a timeout just moves on. tail opens with the last
  // ten lines, none holding L5, so it gets the full 3 s.
  readUntil(c, "L5", 3000);
  if (sendF) {
    (void)!write(c.fd, "F", 1);
    readUntil(c, "Following", 3000);
  }
  std::vector<double> ms;
  const double cpuBefore = cpuMs(c.pid);
  for (int i = 0; i < rounds; ++i) {
    // The closing X keeps MARK1 from matching inside MARK10.
    std::string mark = "MARK" + std::to_string(i) + "X";
    // The second program's log already holds the first one's marks under the same names, so old
    // output must be dropped.
    c.seen.clear();
    usleep(100000);
    auto t0 = Clock::now();
    {
      // The inner scope closes the stream, which flushes the line before the wait begins.
      std::ofstream f(file, std::ios::app);
      f << mark << "\n";
    }
    if (readUntil(c, mark, 5000))
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }
  Figures f;
  if (rounds > 0) f.lineCpuMs = (cpuMs(c.pid) - cpuBefore) / rounds;
  std::sort(ms.begin(), ms.end());
  // With 20 samples this takes index 10, the upper of the two middle ones.
  if (!ms.empty()) f.medianMs = ms[ms.size() / 2], f.worstMs = ms.back();
  double before = cpuMs(c.pid);
  // Waiting for text that isn't in the log makes each call last its full second, while output is
  // still drained.
  for (int s = 0; s < idleSeconds; ++s) readUntil(c, "\x01never", 1000);
  f.idleCpuMs = cpuMs(c.pid) - before;
  stop(c);
  std::printf(
      "%-10s latency median %.2f ms, worst %.2f ms (%zu of %d seen); CPU a line %.3f ms; CPU idle %d s: %.2f "
      "ms\n",
      name, f.medianMs, f.worstMs, ms.size(), rounds, f.lineCpuMs, idleSeconds, f.idleCpuMs);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: follow_bench KAVO [ROUNDS] [IDLE_SECONDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::atoi(argv[2]) : 20;
  int idle = argc > 3 ? std::atoi(argv[3]) : 60;
  char dir[] = "/tmp/follow_benchXXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string file = std::string(dir) + "/log";
  {
    std::ofstream f(file);
    for (int i = 1; i <= 100; ++i) f << "L" << i << " a line of the log\n";
  }
  Figures k = measure("kavo -L F", {argv[1], "-L", file}, file, true, rounds, idle);
  Figures t = measure("tail -f", {"tail", "-f", file}, file, false, rounds, idle);
  // Below 1 means kavo showed the marks sooner: 2 ms against 4 ms prints 0.50.
  if (k.medianMs > 0 && t.medianMs > 0) std::printf("latency kavo / tail: %.2f\n", k.medianMs / t.medianMs);
  // The log goes first, as rmdir removes only an empty folder.
  unlink(file.c_str());
  rmdir(dir);
  return 0;
}
