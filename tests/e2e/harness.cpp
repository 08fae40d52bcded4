// The pseudo-terminal runner and the libvterm screen behind it.
#include "harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/codepage.h"

namespace e2e {

namespace {

// Milliseconds on the monotonic clock, so the deadlines built on it do not move when the system
// time is set.
long nowMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return long(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void appendUtf8(std::string& out, char32_t u) {
  char buf[4];
  out.append(buf, size_t(encodeUtf8(u, buf)));
}

// ANSI colour numbers and PC ones swap bits 0 and 2 both ways.
int ansiToPc(int a) { return (((a & 1) << 2) | (a & 2) | ((a & 4) >> 2)) + (a & 8); }

// Repeats after partial writes and after an interrupting signal. On another error the rest is
// dropped without a report, so callers learn of it only from what the program fails to do.
void writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= size_t(w);
  }
}

// SGR parameters with faint (2) as strike-through (9), and normal intensity
// (22) ending both; colour arguments of 38 and 48 are left alone.
std::string faintAsStrike(std::string_view params) {
  // Splitting an empty string gives one empty parameter, so a bare ESC[m comes out unchanged.
  std::vector<std::string> in;
  size_t from = 0;
  for (;;) {
    size_t semi = params.find(';', from);
    in.emplace_back(params.substr(from, semi == std::string_view::npos ? semi : semi - from));
    if (semi == std::string_view::npos) break;
    from = semi + 1;
  }
  std::string out;
  auto add = [&](const std::string& p) { out += (out.empty() ? "" : ";") + p; };
  for (size_t i = 0; i < in.size(); ++i) {
    if ((in[i] == "38" || in[i] == "48") && i + 1 < in.size()) {
      // Counts the parameters that belong to the colour: 5 is followed by an index, 2 by red,
      // green and blue. In 38;5;2 the last 2 is therefore a colour number and is copied, while 0;2
      // becomes 0;9.
      size_t args = in[i + 1] == "5" ? 2 : in[i + 1] == "2" ? 4 : 1;
      size_t last = std::min(in.size() - 1, i + args);
      for (size_t k = i; k <= last; ++k) add(in[k]);
      i = last;
    } else if (in[i] == "2") {
      add("9");
    } else if (in[i] == "22") {
      add("22;29");
    } else {
      add(in[i]);
    }
  }
  return out;
}

// Rewrites the SGR sequences of bytes; a sequence cut off at the end is kept
// in held for the next feed.
std::string carryFaint(std::string_view bytes, std::string& held) {
  // Output can be cut anywhere by a read, so ESC[2 may come in one feed and m in the next. The
  // caller must put held in front of the next bytes, or the sequence is lost.
  std::string out;
  size_t i = 0;
  while (i < bytes.size()) {
    size_t esc = bytes.find('\x1b', i);
    if (esc == std::string_view::npos) {
      out.append(bytes.substr(i));
      break;
    }
    out.append(bytes.substr(i, esc - i));
    if (esc + 1 >= bytes.size()) {
      held.assign(bytes.substr(esc));
      break;
    }
    // Not a CSI sequence: only the ESC is copied and the scan goes on at the next byte, which may
    // itself be an ESC.
    if (bytes[esc + 1] != '[') {
      out += '\x1b';
      i = esc + 1;
      continue;
    }
    // Parameter and intermediate bytes lie in 0x20 to 0x3F; the first byte outside that range ends
    // the sequence and names its function.
    size_t j = esc + 2;
    while (j < bytes.size() && uint8_t(bytes[j]) >= 0x20 && uint8_t(bytes[j]) <= 0x3F) ++j;
    if (j >= bytes.size()) {
      // An unfinished sequence of 64 bytes or more is passed on as it stands, which keeps held
      // from growing without limit.
      if (bytes.size() - esc < 64) {
        held.assign(bytes.substr(esc));
        break;
      }
      out.append(bytes.substr(esc));
      break;
    }
    std::string_view params = bytes.substr(esc + 2, j - esc - 2);
    // Only plain numeric SGR is rewritten. A private form such as ESC[>4;2m also ends in m, but
    // its 2 does not mean faint.
    if (bytes[j] == 'm' && params.find_first_not_of("0123456789;") == std::string_view::npos)
      out += "\x1b[" + faintAsStrike(params) + "m";
    else
      out.append(bytes.substr(esc, j + 1 - esc));
    i = j + 1;
  }
  return out;
}

}  // namespace

// libvterm takes plain function pointers, so these are static and get the terminal back from user,
// the this pointer registered by the constructor. Returning 1 tells libvterm that the event was
// handled.
struct VirtualTerminalCallbacks {
  static int moveCursor(VTermPos pos, VTermPos, int visible, void* user) {
    auto* t = static_cast<VirtualTerminal*>(user);
    t->cursorRow_ = pos.row;
    t->cursorCol_ = pos.col;
    (void)visible;
    return 1;
  }
  static int setTermProp(VTermProp prop, VTermValue* val, void* user) {
    auto* t = static_cast<VirtualTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = val->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) t->altScreen_ = val->boolean;
    return 1;
  }
  // Answers to the program's queries are only gathered here; PtyRun::readOnce collects them after
  // each feed and writes them to the program.
  static void output(const char* s, size_t len, void* user) {
    static_cast<VirtualTerminal*>(user)->replies_.append(s, len);
  }
};

namespace {
// The entries are positional, in the order of libvterm's struct. The null ones are events not
// needed here, since cells are read from the screen on demand.
const VTermScreenCallbacks kScreenCallbacks = {nullptr,
                                               nullptr,
                                               VirtualTerminalCallbacks::moveCursor,
                                               VirtualTerminalCallbacks::setTermProp,
                                               nullptr,
                                               nullptr,
                                               nullptr,
                                               nullptr};
}

VirtualTerminal::VirtualTerminal(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, VirtualTerminalCallbacks::output, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  // Without this libvterm has no second buffer, and a full-screen program's switch to the
  // alternate screen would not take effect.
  vterm_screen_enable_altscreen(screen_, 1);
  // libvterm wants the screen reset before its first use, and by now the callbacks are in place to
  // hear of the initial state.
  vterm_screen_reset(screen_, 1);
}

VirtualTerminal::~VirtualTerminal() { vterm_free(vt_); }

void VirtualTerminal::feed(const char* bytes, size_t length) {
  std::string data = heldBack_;
  // carryFaint sets its second argument only when a sequence is cut off, so old bytes left here
  // would be fed again next time.
  heldBack_.clear();
  data.append(bytes, length);
  std::string rewritten = carryFaint(data, heldBack_);
  vterm_input_write(vt_, rewritten.data(), rewritten.size());
  vterm_screen_flush_damage(screen_);
}

void VirtualTerminal::resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  vterm_screen_flush_damage(screen_);
}

// Empty cells and places off the screen read as a space. The right half of a wide character comes
// back as char32_t(-1), which callers have to expect.
char32_t VirtualTerminal::cellChar(int row, int col) const {
  VTermScreenCell cell;
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return ' ';
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return ' ';
  return cell.chars[0] ? char32_t(cell.chars[0]) : U' ';
}

// Trailing blanks are cut: keep is the length in bytes after the last character that is not a
// space. Wide characters make the byte or character offset differ from the column.
std::string VirtualTerminal::rowText(int row) const {
  std::string out;
  size_t keep = 0;
  for (int c = 0; c < cols_; ++c) {
    char32_t u = cellChar(row, c);
    if (u == char32_t(-1)) continue;  // the right half of a wide character
    appendUtf8(out, u);
    if (u != U' ') keep = out.size();
  }
  out.resize(keep);
  return out;
}

std::string VirtualTerminal::dump() const {
  std::string out;
  for (int r = 0; r < rows_; ++r) out += rowText(r) + "\n";
  return out;
}

// One byte for each column and no trimming, so the index in the string is the column. A character
// that code page 437 lacks shows as a question mark.
std::string VirtualTerminal::rowCp437(int row) const {
  std::string out;
  for (int c = 0; c < cols_; ++c) {
    int b = unicodeToCp437(cellChar(row, c));
    out += char(b < 0 ? '?' : b);
  }
  return out;
}

// Gives a PC colour from 0 to 15, or -1 for the default colour and for one outside the sixteen.
// ANSI red, 1, becomes 4, and its bright form, 9, becomes 12. An RGB colour counts only if it
// equals a palette entry exactly.
int VirtualTerminal::colourOf(int row, int col, bool fg) const {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return -1;
  const VTermColor& c = fg ? cell.fg : cell.bg;
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx < 16 ? ansiToPc(c.indexed.idx) : -1;
  VTermState* state = vterm_obtain_state(vt_);
  for (int i = 0; i < 16; ++i) {
    VTermColor p;
    vterm_state_get_palette_color(state, i, &p);
    if (p.rgb.red == c.rgb.red && p.rgb.green == c.rgb.green && p.rgb.blue == c.rgb.blue) return ansiToPc(i);
  }
  return -1;
}

// As shown: reverse video shows the cell's colours the other way round.
int VirtualTerminal::foreground(int row, int col) const { return colourOf(row, col, !reverse(row, col)); }
int VirtualTerminal::background(int row, int col) const { return colourOf(row, col, reverse(row, col)); }

bool VirtualTerminal::bold(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) && cell.attrs.bold;
}

bool VirtualTerminal::reverse(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) && cell.attrs.reverse;
}

bool VirtualTerminal::underline(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) && cell.attrs.underline;
}

// Faint reaches libvterm as strike-through because feed rewrites it, so that is the attribute to
// read.
bool VirtualTerminal::dim(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) && cell.attrs.strike;
}

bool VirtualTerminal::italic(int row, int col) const {
  VTermScreenCell cell;
  return vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell) && cell.attrs.italic;
}

// The base character with its combining marks, where cellChar gives the base alone. Blank cells
// and right halves give an empty string.
std::u32string VirtualTerminal::cellChars(int row, int col) const {
  VTermScreenCell cell;
  std::u32string out;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return out;
  // libvterm's right half of a wide character holds (uint32_t)-1.
  if (cell.chars[0] == uint32_t(-1)) return out;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) out += char32_t(cell.chars[i]);
  return out;
}

int VirtualTerminal::cellWidth(int row, int col) const {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return 1;
  return cell.chars[0] == uint32_t(-1) ? 0 : cell.width;
}

// Three ranges that cannot meet: -1 for the default, the palette index as it is, and RGB with bit
// 24 set. Black given as RGB is 0x1000000 and so differs from index 0.
long VirtualTerminal::rawColour(int row, int col, bool fg) const {
  VTermScreenCell cell;
  if (!vterm_screen_get_cell(screen_, VTermPos{row, col}, &cell)) return -1;
  const VTermColor& c = fg ? cell.fg : cell.bg;
  if (fg ? VTERM_COLOR_IS_DEFAULT_FG(&c) : VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return 0x1000000L | long(c.rgb.red) << 16 | long(c.rgb.green) << 8 | long(c.rgb.blue);
}

int VirtualTerminal::findRow(std::string_view utf8) const {
  for (int r = 0; r < rows_; ++r)
    if (rowText(r).find(utf8) != std::string::npos) return r;
  return -1;
}

// The swap leaves replies_ empty, so no answer is sent twice.
std::string VirtualTerminal::takeReplies() {
  std::string r;
  r.swap(replies_);
  return r;
}

// A program still running is killed and then waited for, so a test that fails midway leaves
// neither a process nor a zombie.
PtyRun::~PtyRun() {
  if (pid_ > 0 && !done_) {
    kill(pid_, SIGKILL);
    reap(true);
  }
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  delete term_;
}

// Works once per object. True means only that the fork succeeded: a failed set-up shows later as
// exit code 126 and a failed execve as 127. argv[0] must be a path, since execve does not search
// PATH.
bool PtyRun::start(const std::vector<std::string>& argv, const RunOptions& options) {
  if (argv.empty() || pid_ > 0) return false;
  struct winsize ws {};
  ws.ws_row = uint16_t(options.rows);
  ws.ws_col = uint16_t(options.cols);
  char name[256];
  // The parent keeps the slave side open until the destructor, so the terminal and its modes
  // outlive the program and can still be examined.
  if (openpty(&master_, &slave_, name, nullptr, &ws) != 0) return false;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  slaveName_ = name;
  term_ = new VirtualTerminal(options.rows, options.cols);
  sttyAtStart_ = stty();

  std::vector<std::string> env;
  // The environment is built anew from these two variables and the fixed ones below, so the
  // results do not hang on the caller's settings.
  for (const char* var : {"PATH", "HOME"})
    if (const char* v = std::getenv(var)) env.push_back(std::string(var) + "=" + v);
  env.push_back("TERM=xterm-256color");
  env.push_back("LANG=C.UTF-8");
  // NAME=value replaces an earlier entry, and a bare NAME removes it. The equals sign is part of
  // the comparison, so HOME does not match HOMEDIR.
  for (const std::string& e : options.env) {
    std::string key = e.substr(0, e.find('='));
    std::erase_if(env, [&](const std::string& x) { return x.compare(0, key.size() + 1, key + "=") == 0; });
    if (e.find('=') != std::string::npos) env.push_back(e);
  }
  std::vector<char*> cargv, cenv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
  cenv.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) return false;
  if (pid_ == 0) {
    // Only a session leader without a terminal can take one as its controlling terminal, so this
    // comes before the open.
    setsid();
    int fd = open(name, O_RDWR);  // the first terminal a session leader opens is its own
    if (fd < 0) _exit(126);
    ioctl(fd, TIOCSCTTY, 0);
    dup2(fd, 0);
    dup2(fd, 1);
    dup2(fd, 2);
    if (fd > 2) close(fd);
    // Only the three standard streams, as from a shell: a descriptor the
    // test runner left open would shift every one the program opens.
    close_range(3, ~0u, 0);
    // Ignored signals and the blocked mask survive execve, so both are put back to the defaults
    // here. The :: picks the C function over PtyRun's own signal.
    for (int sig = 1; sig < NSIG; ++sig) ::signal(sig, SIG_DFL);
    struct rlimit noCore {
      0, 0
    };  // SIGQUIT and crash tests leave no core files
    setrlimit(RLIMIT_CORE, &noCore);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (!options.workdir.empty() && chdir(options.workdir.c_str()) != 0) _exit(126);
    execve(cargv[0], cargv.data(), cenv.data());
    _exit(127);
  }
  return true;
}

// False means nothing was read: time ran out, the terminal ended or the read failed. Callers drain
// waiting output by calling with 0 until it is false.
bool PtyRun::readOnce(int timeoutMs) {
  struct pollfd pfd {
    master_, POLLIN, 0
  };
  if (poll(&pfd, 1, timeoutMs) <= 0) return false;
  char buf[8192];
  ssize_t n = read(master_, buf, sizeof buf);
  if (n <= 0) return false;
  bytes_ += size_t(n);
  if (record) recorded.append(buf, size_t(n));
  term_->feed(buf, size_t(n));
  std::string replies = term_->takeReplies();
  // The answers go in as if typed; a program that asks for the cursor position would otherwise
  // wait for them.
  if (!replies.empty()) writeAll(master_, replies.data(), replies.size());
  return true;
}

void PtyRun::reap(bool block, int flags) {
  if (pid_ <= 0 || done_) return;
  int status;
  pid_t r = waitpid(pid_, &status, (block ? 0 : WNOHANG) | flags);
  // A stop reported through WUNTRACED is not an end. Once done_ is set the pid is neither waited
  // for nor signalled again, as the system may reuse it.
  if (r == pid_ && (WIFEXITED(status) || WIFSIGNALED(status))) {
    done_ = true;
    status_ = status;
  }
}

void PtyRun::send(std::string_view bytes) { writeAll(master_, bytes.data(), bytes.size()); }

void PtyRun::sendPaced(std::string_view bytes, int pauseMs) {
  for (char c : bytes) {
    send(std::string_view(&c, 1));
    pump(pauseMs);
  }
}

void PtyRun::pump(int ms) {
  long end = nowMs() + ms;
  for (long left = ms; left > 0; left = end - nowMs()) readOnce(int(left));
}

// The condition is tried before the deadline is checked, so even a timeout of 0 gives it one look.
// Waiting in slices of at most 20 ms lets the loop notice a program that has ended.
bool PtyRun::waitFor(const std::function<bool(const VirtualTerminal&)>& pred, int timeoutMs) {
  long end = nowMs() + timeoutMs;
  for (;;) {
    while (readOnce(0)) {
    }
    if (pred(*term_)) return true;
    long left = end - nowMs();
    if (left <= 0) return false;
    reap(false);
    if (done_) {
      // Output written just before the exit may still be in the terminal, so it is read before the
      // last look.
      while (readOnce(10)) {
      }
      return pred(*term_);
    }
    readOnce(int(left < 20 ? left : 20));
  }
}

bool PtyRun::waitForText(std::string_view utf8, int timeoutMs) {
  return waitFor([&](const VirtualTerminal& t) { return t.contains(utf8); }, timeoutMs);
}

// Returns once quietMs pass without output, or at the timeout, and does not say which. A program
// slow to begin its answer also looks quiet.
void PtyRun::settle(int quietMs, int timeoutMs) {
  long end = nowMs() + timeoutMs;
  while (nowMs() < end && readOnce(quietMs)) {
  }
}

void PtyRun::signal(int sig) {
  if (pid_ > 0 && !done_) kill(pid_, sig);
}

void PtyRun::resize(int rows, int cols) {
  struct winsize ws {};
  ws.ws_row = uint16_t(rows);
  ws.ws_col = uint16_t(cols);
  // The screen changes size first: the ioctl makes the kernel send SIGWINCH, and the redraw that
  // follows should land on the new size.
  term_->resize(rows, cols);
  ioctl(master_, TIOCSWINSZ, &ws);
}

// Output is read all the while, since a program blocked on a full terminal buffer would never
// reach its exit.
bool PtyRun::waitExit(int timeoutMs) {
  long end = nowMs() + timeoutMs;
  for (;;) {
    while (readOnce(0)) {
    }
    reap(false);
    if (done_) {
      while (readOnce(5)) {
      }
      return true;
    }
    if (nowMs() >= end) return false;
    readOnce(10);
  }
}

// Reads nothing, so the output stays in the terminal. A program that writes more than the buffer
// holds stays blocked until the timeout.
bool PtyRun::waitExitUnread(int timeoutMs) {
  long end = nowMs() + timeoutMs;
  for (;;) {
    reap(false);
    if (done_) return true;
    if (nowMs() >= end) return false;
    usleep(5000);
  }
}

bool PtyRun::waitStopped(int timeoutMs) {
  long end = nowMs() + timeoutMs;
  while (nowMs() < end) {
    while (readOnce(0)) {
    }
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG | WUNTRACED);
    if (r == pid_) {
      if (WIFSTOPPED(status)) return true;
      // The program ended instead of stopping. waitpid reports that only once, so the status is
      // kept here for exitCode and termSignal.
      done_ = true;
      status_ = status;
      return false;
    }
    readOnce(10);
  }
  return false;
}

int PtyRun::exitCode() const { return done_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
int PtyRun::termSignal() const { return done_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

std::string PtyRun::stty() const {
  if (slaveName_.empty()) return "";
  // The -g form is a single string, easy to compare with the one taken at the start. An error
  // message lands in it too and shows up as a difference.
  std::string cmd = "stty -g -F " + slaveName_ + " 2>&1";
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

struct termios PtyRun::modes() const {
  struct termios t {};
  // On Linux the master side reports the modes of the slave, which are the ones the program sets.
  tcgetattr(master_, &t);
  return t;
}

// Gathers standard output and error together, then the exit status, under one deadline for both.
// Unlike PtyRun::start, the program inherits the caller's environment.
DetachedResult runWithoutTerminal(const std::vector<std::string>& argv, int timeoutMs) {
  DetachedResult result;
  int pipefd[2];
  if (argv.empty() || pipe2(pipefd, O_CLOEXEC) != 0) return result;
  std::vector<char*> cargv;
  for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
  cargv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // a new session has no controlling terminal
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(pipefd[1], 1);
    dup2(pipefd[1], 2);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  // While the parent held its own write end, the read below would never see the end of the output.
  close(pipefd[1]);
  long end = nowMs() + timeoutMs;
  for (;;) {
    long left = end - nowMs();
    if (left <= 0) break;
    struct pollfd pfd {
      pipefd[0], POLLIN, 0
    };
    if (poll(&pfd, 1, int(left)) <= 0) break;
    char buf[1024];
    ssize_t n = read(pipefd[0], buf, sizeof buf);
    if (n <= 0) break;
    result.output.append(buf, size_t(n));
  }
  close(pipefd[0]);
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      result.finished = true;
      break;
    }
    if (nowMs() >= end) {
      // Past the deadline the program is killed and reaped, and finished stays false, so its
      // status is not passed off as a result.
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    usleep(2000);
  }
  if (result.finished) {
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
  }
  return result;
}

}  // namespace e2e
