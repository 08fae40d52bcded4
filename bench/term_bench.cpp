// Runs full-screen programs in a pseudo-terminal (80x25 unless a scenario names
// another size) and measures what reaches
// the terminal: the first frame, a burst of keys, paced keys, and peak memory.
// Every round runs every subject once, so ratios to a peer come from one round.
//
// A frame is done when the output has been quiet for --quiet ms (30 by default);
// the time reported is that of the frame's last byte, so the quiet wait itself
// is not counted. Scenario lines (from the file given with --scenarios):
//
//   name | kind | peer | setup keys | frame text | command and arguments
//
// kind: viewer (first frame, 2000 Down at once, 100 Down and 100 PgDn 10 ms
// apart, peak RSS), selector (first frame, 100 Down 10 ms apart from the start
// of the list, then, after 500 Downs in all, 100 more 10 ms apart: the steady
// state; peak RSS), hits:KEY (after the setup keys, which start a search, 100
// presses of KEY 10 ms apart, each going on to the next match; bytes per key
// beside their floor), start (first frame and peak RSS only) or once (a program
// that writes and exits: first frame only; the first such subject is the
// floor that the "over the floor" column takes off every first frame). peer:
// the name of the subject the ratios are taken against, or "-". setup keys:
// keys sent after the first frame, each followed by a wait for quiet (Down,
// PgDn, F3, Esc, or a literal character), or "-". frame text: bytes that must
// have appeared before the first frame counts as done (waited for 3 s at
// most), or "-"; "prompt=>key" sends the key as soon as the prompt shows and
// counts the frame after it (a program that stops at a prompt on its way to
// the first screen). CPU is the program's own time on the CPU when its first
// frame is done (schedstat). A subject whose program does not exist is listed
// as n/a. An optional seventh field holds screen checks, phase=text separated
// by blanks (phases: first, setup, burst, down, steady, pgdn, hits): the emulated
// screen (libvterm) must show the text after that phase, or the table says
// the phase failed its check. An optional eighth field (the seventh then "-"
// when there are no checks) gives the terminal's size as COLSxROWS.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using TimePoint = Clock::time_point;

double msBetween(TimePoint a, TimePoint b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The paced Down keys of the steady state start after this many Downs.
constexpr int kSteadyAfter = 500;

struct Options {
  int runs = 5;
  int quietMs = 30;
  int burstKeys = 2000;
  int pacedKeys = 100;
  int paceMs = 10;
  std::string scenarios;
  std::string cwd = ".";
  std::string dumpDir;  // when set, the first round's output of every phase lands here
};

struct Subject {
  std::string name, kind, peer, frameText;
  std::string answer;  // sent once frameText has shown, when given
  std::string repeat;  // hits: the key that goes on to the next match
  std::vector<std::string> setup, argv;
  std::map<std::string, std::string> checks;  // phase -> text the screen must show after it
  int rows = 25, cols = 80;                   // the terminal's size
  bool available = false;
};

// Where the bytes go: each byte of the output falls in one class.
enum ByteClass { kText, kCursor, kColour, kScroll, kErase, kModes, kOther, kClasses };
const char* const kClassNames[kClasses] = {"glyphs", "cursor moves", "colours (SGR)", "scrolls and regions",
                                           "erases", "modes",        "other"};

// One run of one subject. NaN marks what was not measured.
struct Sample {
  double firstMs = NAN, firstBytes = NAN;
  double burstMs = NAN, burstPerKey = NAN;
  double overFloorMs = NAN;  // first frame less the floor's in the same round
  double firstCpuMs = NAN;   // the program's CPU time when its first frame is done
  double downPerKey = NAN, downLatencyMs = NAN;
  double steadyPerKey = NAN, steadyLatencyMs = NAN;  // paced Down after 500 Downs
  double pgdnPerKey = NAN, pgdnLatencyMs = NAN;
  double hitPerKey = NAN, hitLatencyMs = NAN, hitFloor = NAN;  // hits: the paced repeat key
  double downFloor = NAN, pgdnFloor = NAN;                     // the floor of the paced keys, where known
  double rssMb = NAN;
  double downParts[kClasses] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN};    // per paced Down key
  double steadyParts[kClasses] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN};  // the same, in the steady state
  std::vector<std::string> failed;                                     // phases whose screen check failed
};

// Sorts terminal output into classes: printable bytes (UTF-8 glyphs and REP),
// cursor motion (CUP, VPA, CHA, relative moves, CR, BS, LF, save/restore),
// SGR, scroll regions and scrolls (DECSTBM, SU/SD, IL/DL, RI, IND), erases
// (EL, ED, ECH, DCH, ICH), private modes, and the rest (charset selection, ...).
void classify(const std::string& out, double parts[kClasses]) {
  for (int c = 0; c < kClasses; ++c) parts[c] = 0;
  std::size_t i = 0, n = out.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c != 0x1b) {
      parts[c >= 0x20 && c != 0x7f                               ? kText
            : (c == '\r' || c == '\b' || c == '\n' || c == '\t') ? kCursor
                                                                 : kOther] += 1;
      ++i;
      continue;
    }
    std::size_t start = i++;
    int cls = kOther;
    if (i < n && out[i] == '[') {
      ++i;
      bool priv = i < n && out[i] == '?';
      while (i < n &&
             (static_cast<unsigned char>(out[i]) < 0x40 || static_cast<unsigned char>(out[i]) > 0x7e))
        ++i;
      char f = i < n ? out[i++] : 0;
      if (priv)
        cls = kModes;
      else if (std::strchr("HfdGABCDEF`asu", f))
        cls = kCursor;
      else if (f == 'm')
        cls = kColour;
      else if (f == 'b')
        cls = kText;  // REP: the last glyph repeated
      else if (std::strchr("rSTLM", f))
        cls = kScroll;
      else if (std::strchr("KJXP@", f))
        cls = kErase;
    } else if (i < n) {
      char f = out[i++];
      if (f == '(' || f == ')') {
        if (i < n) ++i;
      } else if (f == 'M' || f == 'D') {
        cls = kScroll;
      } else if (f == '7' || f == '8') {
        cls = kCursor;
      }
    }
    parts[cls] += double(i - start);
  }
}

// The pseudo-terminal's master side and what has come out of it.
struct Session {
  int fd = -1;
  pid_t pid = -1;
  bool appCursor = false;  // DECCKM: the program asked for application cursor keys
  bool eof = false;
  bool reaped = false;
  uint64_t bytes = 0;
  TimePoint lastByte{};
  std::string tail;     // last bytes seen, for sequences split across reads
  std::string capture;  // everything, when capturing
  bool capturing = false;
  VTerm* vt = nullptr;  // with --dump: the screen as a terminal would show it
  struct rusage usage {};
};

bool executable(const std::string& prog) {
  if (prog.find('/') != std::string::npos) return access(prog.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string d;
  while (std::getline(dirs, d, ':'))
    if (!d.empty() && access((d + "/" + prog).c_str(), X_OK) == 0) return true;
  return false;
}

// Key sequences as xterm sends them; arrows follow the cursor-key mode the
// program set, as a real terminal's do.
std::string keyBytes(const std::string& key, bool appCursor) {
  if (key == "Down") return appCursor ? "\x1bOB" : "\x1b[B";
  if (key == "Up") return appCursor ? "\x1bOA" : "\x1b[A";
  if (key == "PgDn") return "\x1b[6~";
  if (key == "PgUp") return "\x1b[5~";
  if (key == "F3") return "\x1bOR";
  if (key == "Esc") return "\x1b";
  if (key == "Enter") return "\r";
  return key;
}

void absorb(Session& s, const char* data, std::size_t n, TimePoint now) {
  s.bytes += n;
  s.lastByte = now;
  if (s.vt) vterm_input_write(s.vt, data, n);
  if (s.capturing) s.capture.append(data, n);
  s.tail.append(data, n);
  // The last mode change in the stream wins.
  std::size_t on = s.tail.rfind("\x1b[?1h"), off = s.tail.rfind("\x1b[?1l");
  if (on != std::string::npos && (off == std::string::npos || on > off)) s.appCursor = true;
  if (off != std::string::npos && (on == std::string::npos || off > on)) s.appCursor = false;
  if (s.tail.size() > 64) s.tail.erase(0, s.tail.size() - 8);
}

// Reads what is there, waiting at most until `until` (or, with `anyData`, until
// something has come). Returns false once the other side has closed.
bool pumpUntil(Session& s, TimePoint until, bool anyData = false) {
  char buf[65536];
  for (;;) {
    if (s.eof) return false;
    TimePoint now = Clock::now();
    auto left = std::max<Clock::duration>(until - now, Clock::duration::zero());
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    struct timespec ts {
      static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)
    };
    struct pollfd p {
      s.fd, POLLIN, 0
    };
    int r = ppoll(&p, 1, &ts, nullptr);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return true;
    ssize_t got = read(s.fd, buf, sizeof buf);
    if (got > 0) {
      absorb(s, buf, static_cast<std::size_t>(got), Clock::now());
      if (anyData) return true;
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      s.eof = true;  // EIO: the last holder of the slave side has gone
      return false;
    }
    if (Clock::now() >= until) return true;
  }
}

// Waits until nothing has come for `quiet` since the later of `from` and the
// last byte, or until `limit`. Returns the moment output last moved.
TimePoint waitQuiet(Session& s, TimePoint from, std::chrono::milliseconds quiet, TimePoint limit) {
  for (;;) {
    TimePoint ref = std::max(from, s.lastByte);
    TimePoint now = Clock::now();
    if (now - ref >= quiet || now >= limit) return ref;
    if (!pumpUntil(s, std::min(ref + quiet, limit))) return std::max(from, s.lastByte);
  }
}

// Writes all of `bytes`, reading output meanwhile so that neither side stalls.
// Returns the moment the last byte went in.
TimePoint writeAll(Session& s, const std::string& bytes) {
  std::size_t done = 0;
  char buf[65536];
  while (done < bytes.size() && !s.eof) {
    struct pollfd p {
      s.fd, POLLIN | POLLOUT, 0
    };
    if (poll(&p, 1, 1000) < 0 && errno != EINTR) break;
    if (p.revents & POLLIN) {
      ssize_t got = read(s.fd, buf, sizeof buf);
      if (got > 0)
        absorb(s, buf, static_cast<std::size_t>(got), Clock::now());
      else if (got == 0 || (errno != EINTR && errno != EAGAIN))
        s.eof = true;
    }
    if (p.revents & POLLOUT) {
      ssize_t put = write(s.fd, bytes.data() + done, bytes.size() - done);
      if (put > 0) done += static_cast<std::size_t>(put);
    }
    if (p.revents & (POLLERR | POLLHUP) && !(p.revents & POLLIN)) s.eof = true;
  }
  return Clock::now();
}

bool startSession(Session& s, const Subject& subj, const Options& opt) {
  struct winsize ws {};
  ws.ws_row = static_cast<unsigned short>(subj.rows);
  ws.ws_col = static_cast<unsigned short>(subj.cols);
  std::vector<char*> argv;
  for (const auto& a : subj.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = forkpty(&s.fd, nullptr, nullptr, &ws);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(opt.cwd.c_str()) != 0) _exit(126);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("HOME", opt.cwd.c_str(), 1);
    setenv("XDG_CONFIG_HOME", opt.cwd.c_str(), 1);
    for (const char* v : {"LC_ALL", "LC_CTYPE", "LESS", "LESSOPEN", "LESSCLOSE", "COLUMNS", "LINES", "TITLE"})
      unsetenv(v);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  s.pid = pid;
  fcntl(s.fd, F_SETFL, fcntl(s.fd, F_GETFL) | O_NONBLOCK);
  return true;
}

// Peak resident set of the running program, from its own memory map's high-water
// mark: wait4's figure would also hold the forked copy of this process before exec.
double peakRssMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return NAN;
}

// The program's time on the CPU so far (user and system), from the scheduler's
// figure for its main thread.
double cpuMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = NAN;
  if (!(in >> ns)) return NAN;
  return ns / 1e6;
}

void endSession(Session& s) {
  if (!s.reaped && s.pid > 0) {
    kill(s.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 60; ++i) {
      pid_t r = wait4(s.pid, &status, WNOHANG, &s.usage);
      if (r == s.pid) {
        s.reaped = true;
        break;
      }
      pumpUntil(s, Clock::now() + std::chrono::milliseconds(5));
    }
    if (!s.reaped) {
      kill(s.pid, SIGKILL);
      wait4(s.pid, &status, 0, &s.usage);
      s.reaped = true;
    }
  }
  if (s.fd >= 0) close(s.fd);
  s.fd = -1;
}

double median(std::vector<double> v) {
  v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Printable form of terminal output: ESC as \e, other controls in hex.
std::string escaped(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    if (c == 0x1b)
      out += "\\e";
    else if (c == '\\')
      out += "\\\\";
    else if (c < 0x20 || c == 0x7f) {
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else
      out += static_cast<char>(c);
  }
  return out;
}

void dump(const Options& opt, const Subject& subj, const std::string& phase, const std::string& text) {
  if (opt.dumpDir.empty()) return;
  std::string name = subj.name;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  std::ofstream(opt.dumpDir + "/" + name + "." + phase + ".txt") << text;
}

// The emulated screen's rows, for checking that a phase ended where it should.
std::string screenText(Session& s) {
  std::string out;
  if (!s.vt) return out;
  VTermScreen* scr = vterm_obtain_screen(s.vt);
  int rows = 0, cols = 0;
  vterm_get_size(s.vt, &rows, &cols);
  std::vector<char> row(static_cast<std::size_t>(cols) * 4 + 1);
  for (int r = 0; r < rows; ++r) {
    VTermRect rect{r, r + 1, 0, cols};
    std::size_t n = vterm_screen_get_text(scr, row.data(), row.size() - 1, rect);
    out.append(row.data(), n);
    out += '\n';
  }
  return out;
}

// After a phase, the screen must show the subject's text for it, if it has one:
// a program that drops keys must not pass for a fast one.
void check(Session& s, const Subject& subj, const std::string& phase, Sample& out) {
  auto it = subj.checks.find(phase);
  if (it == subj.checks.end()) return;
  if (screenText(s).find(it->second) == std::string::npos)
    out.failed.push_back(phase + " (no \"" + it->second + "\")");
}

// One cell of the emulated screen as it looks: a blank's foreground does not show.
struct Look {
  uint32_t ch = ' ';
  VTermColor fg{}, bg{};
  bool bold = false, underline = false, reverse = false;
};

bool alike(const Look& a, const Look& b) {
  if (a.ch != b.ch || a.reverse != b.reverse || !vterm_color_is_equal(&a.bg, &b.bg)) return false;
  if (a.ch == ' ') return a.underline == b.underline;
  return a.bold == b.bold && a.underline == b.underline && vterm_color_is_equal(&a.fg, &b.fg);
}

bool samePen(const Look& a, const Look& b) {
  return a.bold == b.bold && a.underline == b.underline && a.reverse == b.reverse &&
         vterm_color_is_equal(&a.fg, &b.fg) && vterm_color_is_equal(&a.bg, &b.bg);
}

std::vector<Look> snapshot(Session& s, int rows, int cols) {
  std::vector<Look> out(static_cast<std::size_t>(rows) * cols);
  VTermScreen* scr = vterm_obtain_screen(s.vt);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(scr, VTermPos{r, c}, &cell);
      Look& l = out[static_cast<std::size_t>(r) * cols + c];
      l.ch = cell.chars[0] ? cell.chars[0] : ' ';
      l.fg = cell.fg;
      l.bg = cell.bg;
      l.bold = cell.attrs.bold;
      l.underline = cell.attrs.underline != 0;
      l.reverse = cell.attrs.reverse;
    }
  return out;
}

// The bytes that bring a terminal row showing `have` (null: a row a scroll
// brought in, blank in the colours its blanks want) to `want`: each run of
// changed cells a 4-byte move and its glyphs (a blank row end a 3-byte erase),
// a gap of up to 4 right cells written over where that is shorter, and 5
// bytes for each change of colours between the cells written.
double rowCost(const Look* want, const Look* have, int cols) {
  auto wrong = [&](int c) { return have ? !alike(want[c], have[c]) : want[c].ch != ' '; };
  auto glyph = [&](int c) { return want[c].ch < 0x80 ? 1 : want[c].ch < 0x800 ? 2 : 3; };
  int tail = cols;  // where a blank end in one look begins
  while (tail > 0 && want[tail - 1].ch == ' ' && alike(want[tail - 1], want[cols - 1])) --tail;
  double cost = 0;
  int last = -1;  // the last cell written
  for (int c = 0; c < cols; ++c) {
    if (!wrong(c)) continue;
    if (c >= tail && cols - c > 3) {
      cost += (last < 0 || c - last > 1 ? 4 : 0) + 3;
      if (last >= 0 && !samePen(want[last], want[c])) cost += 5;
      break;
    }
    if (last >= 0 && c - last > 1) {
      int gap = 0;
      for (int g = last + 1; g < c; ++g) gap += glyph(g);
      cost += std::min(gap, 4);
    } else if (last < 0) {
      cost += 4;
    }
    if (last >= 0 && !samePen(want[last], want[c])) cost += 5;
    cost += glyph(c);
    last = c;
  }
  return cost;
}

// The fewest bytes, by rowCost, that take the terminal from `before` to
// `after`: the rows drawn where they are, or one scroll of some rows by some
// lines first (CSI n S or T, the region taken as set already).
double floorBytes(const std::vector<Look>& before, const std::vector<Look>& after, int rows, int cols) {
  std::vector<double> moved(static_cast<std::size_t>(rows) * rows), fresh(rows);
  auto at = [&](const std::vector<Look>& v, int r) { return v.data() + static_cast<std::size_t>(r) * cols; };
  for (int r = 0; r < rows; ++r) {
    fresh[r] = rowCost(at(after, r), nullptr, cols);
    for (int from = 0; from < rows; ++from)
      moved[r * rows + from] = rowCost(at(after, r), at(before, from), cols);
  }
  double best = 0;
  for (int r = 0; r < rows; ++r) best += moved[r * rows + r];
  for (int top = 0; top < rows; ++top)
    for (int bottom = top + 1; bottom < rows; ++bottom)
      for (int n = 1; n <= bottom - top; ++n)
        for (int up : {1, -1}) {
          double cost = n == 1 ? 3 : n < 10 ? 4 : 5;
          for (int r = 0; r < rows; ++r) {
            int from = r + up * n;
            if (r < top || r > bottom)
              cost += moved[r * rows + r];
            else
              cost += from >= top && from <= bottom ? moved[r * rows + from] : fresh[r];
          }
          best = std::min(best, cost);
        }
  return best;
}

// 100 keys `pace` apart; bytes per key and the median time from a key to the
// last byte written before the next key. With `floor`, and the emulated
// screen, also the mean of floorBytes over the keys.
void pacedKeys(Session& s, const Options& opt, const std::string& key, double& perKey, double& latency,
               std::string* trace, const Subject* subj = nullptr, double* floor = nullptr) {
  if (!s.vt) floor = nullptr;
  double floorSum = 0;
  std::vector<Look> seen;
  if (floor) seen = snapshot(s, subj->rows, subj->cols);
  uint64_t before = s.bytes;
  std::vector<double> lat;
  auto pace = std::chrono::milliseconds(opt.paceMs);
  for (int i = 0; i < opt.pacedKeys && !s.eof; ++i) {
    std::size_t mark = s.capture.size();
    uint64_t b0 = s.bytes;
    TimePoint sent = writeAll(s, keyBytes(key, s.appCursor));
    if (i + 1 < opt.pacedKeys)
      pumpUntil(s, sent + pace);
    else
      waitQuiet(s, sent, std::chrono::milliseconds(opt.quietMs), sent + std::chrono::seconds(5));
    if (s.bytes > b0) lat.push_back(msBetween(sent, s.lastByte));
    if (trace) *trace += std::to_string(s.bytes - b0) + "\t" + escaped(s.capture.substr(mark)) + "\n";
    if (floor) {
      std::vector<Look> now = snapshot(s, subj->rows, subj->cols);
      floorSum += floorBytes(seen, now, subj->rows, subj->cols);
      seen.swap(now);
    }
  }
  perKey = double(s.bytes - before) / opt.pacedKeys;
  latency = median(lat);
  if (floor) *floor = floorSum / opt.pacedKeys;
}

Sample runOnce(const Subject& subj, const Options& opt, bool first) {
  Sample out;
  Session s;
  s.capturing = first && !opt.dumpDir.empty();
  // The paced keys' floor is worked out from the emulated screen.
  if (s.capturing || !subj.checks.empty() || subj.kind == "viewer" || subj.kind == "hits") {
    s.vt = vterm_new(subj.rows, subj.cols);
    vterm_set_utf8(s.vt, 1);
    vterm_screen_reset(vterm_obtain_screen(s.vt), 1);
  }
  auto quiet = std::chrono::milliseconds(opt.quietMs);
  // The frame text is looked for in everything from the first byte on.
  bool wasCapturing = s.capturing;
  if (!subj.frameText.empty()) s.capturing = true;
  TimePoint t0 = Clock::now();
  if (!startSession(s, subj, opt)) return out;
  // First frame: wait for the first byte (and the frame text), then for quiet.
  while (s.bytes == 0 && !s.eof && Clock::now() - t0 < std::chrono::seconds(10))
    pumpUntil(s, Clock::now() + std::chrono::milliseconds(100), true);
  TimePoint from = t0;
  if (!subj.frameText.empty()) {
    TimePoint limit = t0 + std::chrono::seconds(3);
    while (s.capture.find(subj.frameText) == std::string::npos && !s.eof && Clock::now() < limit)
      pumpUntil(s, limit, true);
    if (!wasCapturing) s.capture.clear();
    s.capturing = wasCapturing;
    // The program answers the key: the frame is done once that has come and gone quiet.
    if (!subj.answer.empty()) from = writeAll(s, keyBytes(subj.answer, s.appCursor));
  }
  TimePoint frameEnd = waitQuiet(s, from, quiet, t0 + std::chrono::seconds(10));
  check(s, subj, "first", out);
  out.firstMs = msBetween(t0, frameEnd);
  out.firstBytes = double(s.bytes);
  if (!s.eof) out.firstCpuMs = cpuMs(s.pid);
  if (s.capturing) dump(opt, subj, "first", escaped(s.capture) + "\n\n" + screenText(s));
  if (subj.kind == "once") {
    endSession(s);
    if (s.vt) vterm_free(s.vt);
    out.rssMb = s.usage.ru_maxrss / 1024.0;  // includes this process's forked copy; a ceiling
    return out;
  }
  if (subj.kind == "start") {
    if (!s.eof) out.rssMb = peakRssMb(s.pid);
    endSession(s);
    if (s.vt) vterm_free(s.vt);
    return out;
  }
  for (const auto& key : subj.setup) {
    TimePoint sent = writeAll(s, keyBytes(key, s.appCursor));
    waitQuiet(s, sent, quiet, sent + std::chrono::seconds(5));
  }
  if (!subj.setup.empty()) check(s, subj, "setup", out);
  if (subj.kind == "hits") {
    std::string trace;
    pacedKeys(s, opt, subj.repeat, out.hitPerKey, out.hitLatencyMs, s.capturing ? &trace : nullptr, &subj,
              &out.hitFloor);
    if (s.capturing) dump(opt, subj, "hits", trace + "\n" + screenText(s));
    check(s, subj, "hits", out);
    if (!s.eof) out.rssMb = peakRssMb(s.pid);
    endSession(s);
    if (s.vt) vterm_free(s.vt);
    return out;
  }
  if (subj.kind == "viewer") {
    std::string keys;
    for (int i = 0; i < opt.burstKeys; ++i) keys += keyBytes("Down", s.appCursor);
    uint64_t before = s.bytes;
    std::size_t mark = s.capture.size();
    TimePoint start = Clock::now();
    TimePoint lastKey = writeAll(s, keys);
    TimePoint end = waitQuiet(s, lastKey, quiet, lastKey + std::chrono::seconds(10));
    out.burstMs = msBetween(start, end);
    out.burstPerKey = double(s.bytes - before) / opt.burstKeys;
    if (s.capturing) dump(opt, subj, "burst", escaped(s.capture.substr(mark)) + "\n\n" + screenText(s));
    check(s, subj, "burst", out);
  }
  std::string trace;
  s.capturing = true;  // the paced Down keys are sorted into classes
  std::size_t downMark = s.capture.size();
  pacedKeys(s, opt, "Down", out.downPerKey, out.downLatencyMs, wasCapturing ? &trace : nullptr, &subj,
            &out.downFloor);
  classify(s.capture.substr(downMark), out.downParts);
  for (double& part : out.downParts) part /= opt.pacedKeys;
  s.capturing = wasCapturing;
  if (!wasCapturing) s.capture.clear();
  if (s.capturing) dump(opt, subj, "down", trace + "\n" + screenText(s));
  check(s, subj, "down", out);
  if (subj.kind == "selector") {
    // On to 500 Downs in all, where every key of a page's last column moves
    // the columns on; then the same paced keys again.
    int more = kSteadyAfter - opt.pacedKeys;
    if (more > 0) {
      std::string keys;
      for (int i = 0; i < more; ++i) keys += keyBytes("Down", s.appCursor);
      TimePoint lastKey = writeAll(s, keys);
      waitQuiet(s, lastKey, quiet, lastKey + std::chrono::seconds(10));
    }
    trace.clear();
    s.capturing = true;
    std::size_t mark = s.capture.size();
    pacedKeys(s, opt, "Down", out.steadyPerKey, out.steadyLatencyMs, wasCapturing ? &trace : nullptr);
    classify(s.capture.substr(mark), out.steadyParts);
    for (double& part : out.steadyParts) part /= opt.pacedKeys;
    s.capturing = wasCapturing;
    if (!wasCapturing) s.capture.clear();
    if (s.capturing) dump(opt, subj, "steady", trace + "\n" + screenText(s));
    check(s, subj, "steady", out);
  }
  if (subj.kind == "viewer") {
    trace.clear();
    pacedKeys(s, opt, "PgDn", out.pgdnPerKey, out.pgdnLatencyMs, s.capturing ? &trace : nullptr, &subj,
              &out.pgdnFloor);
    if (s.capturing) dump(opt, subj, "pgdn", trace + "\n" + screenText(s));
    check(s, subj, "pgdn", out);
  }
  if (!s.eof) out.rssMb = peakRssMb(s.pid);
  endSession(s);
  if (s.vt) vterm_free(s.vt);
  return out;
}

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

std::string trim(const std::string& t) {
  std::size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
  return a == std::string::npos ? "" : t.substr(a, b - a + 1);
}

// Frame text and literal keys may hold \e, \r and \t.
std::string unescape(const std::string& t) {
  std::string out;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\\' && i + 1 < t.size()) {
      char c = t[++i];
      out += c == 'e' ? '\x1b' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    } else
      out += t[i];
  }
  return out;
}

bool readScenarios(const std::string& path, std::vector<Subject>& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (trim(line).empty() || trim(line)[0] == '#') continue;
    auto f = split(line, '|');
    if (f.size() < 6 || f.size() > 8) {
      std::fprintf(stderr, "term_bench: bad scenario line: %s\n", line.c_str());
      return false;
    }
    Subject s;
    s.name = trim(f[0]);
    s.kind = trim(f[1]);
    if (s.kind.rfind("hits:", 0) == 0) {
      s.repeat = unescape(s.kind.substr(5));
      s.kind = "hits";
    }
    s.peer = trim(f[2]) == "-" ? "" : trim(f[2]);
    if (trim(f[3]) != "-")
      for (const auto& k : split(trim(f[3]), ' '))
        if (!k.empty()) s.setup.push_back(unescape(k));
    s.frameText = trim(f[4]) == "-" ? "" : unescape(trim(f[4]));
    if (std::size_t arrow = s.frameText.find("=>"); arrow != std::string::npos) {
      s.answer = s.frameText.substr(arrow + 2);
      s.frameText.erase(arrow);
    }
    for (const auto& a : split(trim(f[5]), ' '))
      if (!a.empty()) s.argv.push_back(a);
    if (f.size() == 8 && std::sscanf(trim(f[7]).c_str(), "%dx%d", &s.cols, &s.rows) != 2) {
      std::fprintf(stderr, "term_bench: bad size %s\n", trim(f[7]).c_str());
      return false;
    }
    if (f.size() >= 7)
      for (const auto& c : split(trim(f[6]), ' ')) {
        std::size_t eq = c.find('=');
        if (eq != std::string::npos) s.checks[c.substr(0, eq)] = unescape(c.substr(eq + 1));
      }
    s.available = !s.argv.empty() && executable(s.argv[0]);
    if (s.kind != "viewer" && s.kind != "selector" && s.kind != "start" && s.kind != "once" &&
        !(s.kind == "hits" && !s.repeat.empty())) {
      std::fprintf(stderr, "term_bench: unknown kind %s\n", s.kind.c_str());
      return false;
    }
    out.push_back(s);
  }
  return true;
}

std::string fmt(double v, int decimals) {
  if (std::isnan(v)) return "n/a";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

using Metric = double Sample::*;

void printTables(const Options& opt, const std::vector<Subject>& subjects,
                 const std::vector<std::vector<Sample>>& samples) {
  auto med = [&](std::size_t i, Metric m) {
    std::vector<double> v;
    for (const auto& s : samples[i]) v.push_back(s.*m);
    return median(v);
  };
  auto ratio = [&](std::size_t i, std::size_t j, Metric m) {
    std::vector<double> v;
    for (std::size_t r = 0; r < samples[i].size(); ++r) v.push_back(samples[i][r].*m / samples[j][r].*m);
    return median(v);
  };
  std::map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < subjects.size(); ++i) index[subjects[i].name] = i;

  std::printf(
      "Medians of %d rounds; 80x25 unless the name says otherwise, TERM=xterm-256color, LANG=C.UTF-8; frame "
      "done after %d ms quiet.\n\n",
      opt.runs, opt.quietMs);
  std::printf(
      "| program | first frame ms | over the floor ms | CPU at first frame ms | first frame bytes | %d Down "
      "ms | "
      "bytes/key | Down 10 ms apart: bytes/key | ms/key | the same after %d Downs: bytes/key | PgDn 10 ms "
      "apart: "
      "bytes/key | ms/key | peak RSS MB |\n",
      opt.burstKeys, kSteadyAfter);
  std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    if (subjects[i].kind == "hits") continue;  // a table of their own, below
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                subjects[i].name.c_str(), fmt(med(i, &Sample::firstMs), 1).c_str(),
                fmt(med(i, &Sample::overFloorMs), 2).c_str(), fmt(med(i, &Sample::firstCpuMs), 2).c_str(),
                fmt(med(i, &Sample::firstBytes), 0).c_str(), fmt(med(i, &Sample::burstMs), 1).c_str(),
                fmt(med(i, &Sample::burstPerKey), 1).c_str(), fmt(med(i, &Sample::downPerKey), 1).c_str(),
                fmt(med(i, &Sample::downLatencyMs), 2).c_str(), fmt(med(i, &Sample::steadyPerKey), 1).c_str(),
                fmt(med(i, &Sample::pgdnPerKey), 1).c_str(), fmt(med(i, &Sample::pgdnLatencyMs), 2).c_str(),
                fmt(med(i, &Sample::rssMb), 2).c_str());
  }
  bool anyFailed = false;
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    std::map<std::string, int> count;
    for (const auto& smp : samples[i])
      for (const auto& f : smp.failed) ++count[f];
    for (const auto& [what, n] : count) {
      if (!anyFailed)
        std::printf(
            "\nScreen checks that failed (the figures of these phases do not measure the work asked "
            "for):\n\n");
      anyFailed = true;
      std::printf("- %s: after %s, in %d of %zu rounds\n", subjects[i].name.c_str(), what.c_str(), n,
                  samples[i].size());
    }
  }
  for (const auto& subj : subjects)
    if (subj.kind == "once") {
      std::printf(
          "\nPeak RSS of a program that ends by itself (%s) is wait4's figure, which also counts the forked "
          "copy of the benchmark before exec: a ceiling.\n",
          subj.name.c_str());
      break;
    }
  auto classTable = [&](const char* title, double(Sample::*parts)[kClasses], bool selectorsOnly) {
    std::printf("\n%s, in bytes per key:\n\n| program |", title);
    for (const char* name : kClassNames) std::printf(" %s |", name);
    std::printf("\n|---|");
    for (int c = 0; c < kClasses; ++c) std::printf("--:|");
    std::printf("\n");
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      const std::string& kind = subjects[i].kind;
      if (kind == "once" || kind == "start" || kind == "hits" || (selectorsOnly && kind != "selector"))
        continue;
      std::printf("| %s |", subjects[i].name.c_str());
      for (int c = 0; c < kClasses; ++c) {
        std::vector<double> v;
        for (const auto& smp : samples[i]) v.push_back((smp.*parts)[c]);
        std::printf(" %s |", fmt(median(v), 1).c_str());
      }
      std::printf("\n");
    }
  };
  classTable("Where the bytes of one Down key (10 ms apart, from the start) go", &Sample::downParts, false);
  classTable("The same after 500 Downs (the steady state)", &Sample::steadyParts, true);
  auto own = [&](std::size_t i, Metric m, Metric floor) {
    std::vector<double> v;
    for (const auto& smp : samples[i]) v.push_back(smp.*m / smp.*floor);
    return median(v);
  };
  bool anyViewer = false, anyHits = false;
  for (const auto& subj : subjects) {
    anyViewer = anyViewer || subj.kind == "viewer";
    anyHits = anyHits || subj.kind == "hits";
  }
  if (anyViewer) {
    std::printf(
        "\nPaced keys against their floor (the fewest bytes, by a simple count, that take the emulated "
        "screen from each frame to the next; see bench/term_bench.cpp):\n\n"
        "| program | Down bytes/key | floor | bytes/floor | PgDn bytes/key | floor | bytes/floor |\n"
        "|---|--:|--:|--:|--:|--:|--:|\n");
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      if (subjects[i].kind != "viewer") continue;
      std::printf("| %s | %s | %s | %s | %s | %s | %s |\n", subjects[i].name.c_str(),
                  fmt(med(i, &Sample::downPerKey), 1).c_str(), fmt(med(i, &Sample::downFloor), 1).c_str(),
                  fmt(own(i, &Sample::downPerKey, &Sample::downFloor), 2).c_str(),
                  fmt(med(i, &Sample::pgdnPerKey), 1).c_str(), fmt(med(i, &Sample::pgdnFloor), 1).c_str(),
                  fmt(own(i, &Sample::pgdnPerKey, &Sample::pgdnFloor), 2).c_str());
    }
  }
  if (anyHits) {
    std::printf(
        "\nSearch hits: after the first search, %d presses of the repeat key %d ms apart, each finding the "
        "match the given lines on:\n\n"
        "| program | bytes/hit | floor | bytes/floor | ms/hit | bytes / the peer's |\n"
        "|---|--:|--:|--:|--:|--:|\n",
        opt.pacedKeys, opt.paceMs);
    for (std::size_t i = 0; i < subjects.size(); ++i) {
      if (subjects[i].kind != "hits") continue;
      std::string peer = "";
      if (!subjects[i].peer.empty() && index.count(subjects[i].peer))
        peer = fmt(ratio(i, index[subjects[i].peer], &Sample::hitPerKey), 2);
      std::printf("| %s | %s | %s | %s | %s | %s |\n", subjects[i].name.c_str(),
                  fmt(med(i, &Sample::hitPerKey), 1).c_str(), fmt(med(i, &Sample::hitFloor), 1).c_str(),
                  fmt(own(i, &Sample::hitPerKey, &Sample::hitFloor), 2).c_str(),
                  fmt(med(i, &Sample::hitLatencyMs), 2).c_str(), peer.c_str());
    }
  }
  bool anyPeer = false;
  for (const auto& s : subjects)
    anyPeer = anyPeer || (!s.peer.empty() && index.count(s.peer) && s.kind != "hits");
  if (!anyPeer) return;
  std::printf("\nRatios to the peer, each the median of the per-round ratios:\n\n");
  std::printf(
      "| program / peer | first frame time | first frame over the floor | CPU at first frame | first frame "
      "bytes | "
      "%d Down time | Down bytes/key | the same after %d Downs | PgDn bytes/key | peak RSS |\n",
      opt.burstKeys, kSteadyAfter);
  std::printf("|---|--:|--:|--:|--:|--:|--:|--:|--:|--:|\n");
  for (std::size_t i = 0; i < subjects.size(); ++i) {
    if (subjects[i].peer.empty() || !index.count(subjects[i].peer) || subjects[i].kind == "hits") continue;
    std::size_t j = index[subjects[i].peer];
    std::printf(
        "| %s / %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", subjects[i].name.c_str(),
        subjects[j].name.c_str(), fmt(ratio(i, j, &Sample::firstMs), 2).c_str(),
        fmt(ratio(i, j, &Sample::overFloorMs), 2).c_str(), fmt(ratio(i, j, &Sample::firstCpuMs), 2).c_str(),
        fmt(ratio(i, j, &Sample::firstBytes), 2).c_str(), fmt(ratio(i, j, &Sample::burstMs), 2).c_str(),
        fmt(ratio(i, j, &Sample::downPerKey), 2).c_str(), fmt(ratio(i, j, &Sample::steadyPerKey), 2).c_str(),
        fmt(ratio(i, j, &Sample::pgdnPerKey), 2).c_str(), fmt(ratio(i, j, &Sample::rssMb), 2).c_str());
  }
}

int usage() {
  std::fprintf(
      stderr,
      "usage: term_bench --scenarios FILE [--runs N] [--quiet MS] [--burst KEYS] [--cwd DIR] [--dump DIR]\n"
      "  FILE lines: name | kind | peer | setup keys | frame text | command args\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--scenarios")
      opt.scenarios = value();
    else if (a == "--runs")
      opt.runs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--quiet")
      opt.quietMs = std::max(1, std::atoi(value().c_str()));
    else if (a == "--cwd")
      opt.cwd = value();
    else if (a == "--burst")
      opt.burstKeys = std::max(1, std::atoi(value().c_str()));
    else if (a == "--dump")
      opt.dumpDir = value();
    else
      return usage();
  }
  if (opt.scenarios.empty()) return usage();
  // HOME is set to it too, and must not depend on where the child stands.
  if (char* abs = realpath(opt.cwd.c_str(), nullptr)) {
    opt.cwd = abs;
    std::free(abs);
  }
  std::vector<Subject> subjects;
  if (!readScenarios(opt.scenarios, subjects)) {
    std::fprintf(stderr, "term_bench: cannot read %s\n", opt.scenarios.c_str());
    return 1;
  }
  if (!opt.dumpDir.empty()) mkdir(opt.dumpDir.c_str(), 0755);
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::vector<Sample>> samples(subjects.size());
  for (int r = 0; r < opt.runs; ++r) {
    std::fprintf(stderr, "round %d/%d\n", r + 1, opt.runs);
    for (std::size_t i = 0; i < subjects.size(); ++i)
      samples[i].push_back(subjects[i].available ? runOnce(subjects[i], opt, r == 0) : Sample{});
  }
  // The floor: the first program that only writes and exits, in the same round.
  for (std::size_t f = 0; f < subjects.size(); ++f) {
    if (subjects[f].kind != "once") continue;
    for (auto& per : samples)
      for (std::size_t r = 0; r < per.size(); ++r)
        per[r].overFloorMs = per[r].firstMs - samples[f][r].firstMs;
    break;
  }
  printTables(opt, subjects, samples);
  return 0;
}
