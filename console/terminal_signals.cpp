// Signal handling for the terminal back end. SIGINT, SIGTERM, SIGHUP,
// SIGQUIT (and the rarer signals that end a process) run the termination hook, give the terminal back and end
// the process by the same signal (so its parent sees 128 + the signal's number); crashes give the terminal
// back before the default action; SIGTSTP gives it back before stopping, and SIGCONT takes it again.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "console/backend.h"
#include "console/clock.h"

volatile sig_atomic_t g_terminalResized = 0;
volatile sig_atomic_t g_terminalResumed = 0;
volatile sig_atomic_t g_terminalWriting = 0;

namespace {

TerminalHandback* g_handback = nullptr;
void (*volatile g_hook)() = nullptr;
volatile sig_atomic_t g_given = 1;  // 1 while the terminal is not ours
volatile sig_atomic_t g_hookRan = 0;
int g_wake[2] = {-1, -1};

void wake() {
  if (g_wake[1] >= 0) {
    ssize_t w = write(g_wake[1], "", 1);  // a full pipe already wakes
    (void)w;
  }
}

// The signals a user sends to end a program, and the others whose default
// action would end it with the terminal still taken (a closed pipe on
// standard output, timers, limits).
constexpr int kTerminators[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE,
                                SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ};
constexpr int kCrashes[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// How long a hand-back waits for a terminal that has stopped reading.
constexpr int kHandBackWriteMs = 500;
// After the terminal's own modes are back: how long the hand-back watches
// for a character that makes the terminal discard its output.
constexpr int kFlushWatchMs = 50;
constexpr int kKeyboardSignals[] = {SIGINT, SIGQUIT, SIGTSTP};

// Writes all of it unless the terminal takes nothing until `deadline`: a
// terminal that does not read must not hold a way out. True when all went.
bool writeAll(int fd, const char* p, int n, long deadline) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  while (n > 0) {
    ssize_t w = write(fd, p, size_t(n));
    if (w > 0) {
      p += w;
      n -= int(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    long left = deadline - monotonicMilliseconds();
    if (w < 0 && errno == EAGAIN && left > 0) {
      struct pollfd pfd = {fd, POLLOUT, 0};
      poll(&pfd, 1, int(left));
      continue;
    }
    break;
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
  return n == 0;
}

// Sends the hand-back sequence; while a frame was going out, a CAN first
// ends any escape sequence it was cut off in.
bool writeLeave(long deadline) {
  const TerminalHandback& h = *g_handback;
  bool whole = true;
  if (g_terminalWriting) whole = writeAll(h.fd, "\x18", 1, deadline);
  return writeAll(h.fd, h.leave, h.leaveLength, deadline) && whole;
}

// Forgets keyboard signals already pending (all are blocked here), so that
// one showing up afterwards was typed afterwards.
void forgetKeyboardSignals() {
  for (int sig : kKeyboardSignals) {
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(sig, &ignore, &old);
    sigaction(sig, &old, nullptr);
  }
}

bool keyboardSignalWithin(int ms) {
  long deadline = monotonicMilliseconds() + ms;
  for (;;) {
    sigset_t pending;
    sigpending(&pending);
    for (int sig : kKeyboardSignals)
      if (sigismember(&pending, sig) == 1) return true;
    if (monotonicMilliseconds() >= deadline) return false;
    struct timespec pause = {0, 1000000};
    nanosleep(&pause, nullptr);
  }
}

void restoreDefaultAndRaise(int sig) {
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
}

void onTerminate(int sig) { terminateBySignal(sig); }

void onCrash(int sig) {
  int saved = errno;
  handBackTerminal();
  errno = saved;
  restoreDefaultAndRaise(sig);
}

// Whether the terminal's foreground is our process group (or cannot be told).
bool inForeground() {
  pid_t foreground = tcgetpgrp(g_handback->fd);
  return foreground < 0 || foreground == getpgrp();
}

// Going on after a stop, or after a SIGCONT. Continued in the background
// (kill -CONT while the shell has the terminal) the terminal stays the
// shell's: the next read stops the program (SIGTTIN) until fg continues it
// again. In the foreground our modes are set even when the terminal was
// never given back, as whatever had it meanwhile (a shell's line editor, a
// shell's fg) may have set its own, which would hold keys back until a line
// end; and everything is drawn anew.
void resume() {
  if (!g_handback || !inForeground()) return;
  if (g_given)
    retakeTerminal();
  else
    tcsetattr(g_handback->fd, TCSADRAIN, &g_handback->raw);
  g_terminalResumed = 1;
  wake();
}

void onStop(int) {
  int saved = errno;
  handBackTerminal();
  restoreDefaultAndRaise(SIGTSTP);  // stops here until SIGCONT
  // An orphaned process group (a session leader started without a job
  // control shell) is not stopped: then we simply go on.
  resume();
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigfillset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  errno = saved;
}

void onContinue(int) {
  int saved = errno;
  resume();
  errno = saved;
}

void onResize(int) {
  int saved = errno;
  g_terminalResized = 1;
  wake();
  errno = saved;
}

void install(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);  // one handler at a time
  sigaction(sig, &sa, nullptr);
}

}  // namespace

int terminalWakeFd() { return g_wake[0]; }

void drainTerminalWake() {
  char buf[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buf, sizeof buf) > 0) {
  }
}

void installTerminalSignals(TerminalHandback* handback) {
  g_handback = handback;
  if (g_wake[0] < 0 && pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) g_wake[0] = g_wake[1] = -1;
  g_given = 0;
  for (int sig : kTerminators) install(sig, onTerminate);
  // Crash handlers only where nobody (a sanitizer, a debugger) has one.
  for (int sig : kCrashes) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_DFL) install(sig, onCrash);
  }
  install(SIGTSTP, onStop);
  install(SIGCONT, onContinue);
  install(SIGWINCH, onResize);
}

void setTerminalTerminationHook(void (*hook)()) { g_hook = hook; }

void handBackTerminal() {
  if (!g_handback || g_given) return;
  g_given = 1;
  // Our modes keep output when an interrupt character comes (NOFLSH): the
  // sequence is written under them.
  bool whole = writeLeave(monotonicMilliseconds() + kHandBackWriteMs);
  tcsetattr(g_handback->fd, whole ? TCSADRAIN : TCSANOW, &g_handback->saved);
}

void handBackTerminalForGood() {
  if (!g_handback || g_given) return;
  TerminalHandback& h = *g_handback;
  forgetKeyboardSignals();
  handBackTerminal();
  // Under the terminal's own modes an interrupt, quit or suspend character
  // makes the terminal throw away the output it has not yet shown (NOFLSH
  // off), and with it the hand-back when the terminal is slow to read. Such
  // a character typed just after shows as a pending signal: then the
  // sequence goes again, under modes that keep it.
  if (!(h.saved.c_lflag & ISIG) || (h.saved.c_lflag & NOFLSH)) return;
  struct termios keep = h.saved;
  keep.c_lflag |= NOFLSH;
  for (int round = 0; round < 4 && keyboardSignalWithin(kFlushWatchMs); ++round) {
    tcsetattr(h.fd, TCSANOW, &keep);
    forgetKeyboardSignals();
    bool whole = writeLeave(monotonicMilliseconds() + kHandBackWriteMs);
    tcsetattr(h.fd, whole ? TCSADRAIN : TCSANOW, &h.saved);
    if (!whole) return;
  }
}

bool terminalTaken() { return g_handback && !g_given; }

void retakeTerminal() {
  if (!g_handback || !g_given) return;
  g_given = 0;
  tcsetattr(g_handback->fd, TCSADRAIN, &g_handback->raw);
  writeAll(g_handback->fd, g_handback->enter, g_handback->enterLength,
           monotonicMilliseconds() + kHandBackWriteMs);
}

void terminateBySignal(int sig) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  if (!g_hookRan) {
    g_hookRan = 1;
    if (g_hook) g_hook();
  }
  handBackTerminalForGood();
  writeHeldOutput(true);  // the messages; a result is never printed after a signal
  restoreDefaultAndRaise(sig);
  _exit(128 + sig);
}

void blockTerminalSignals(sigset_t* old) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kTerminators) sigaddset(&set, sig);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  sigprocmask(SIG_BLOCK, &set, old);
}

void restoreSignalMask(const sigset_t* old) { sigprocmask(SIG_SETMASK, old, nullptr); }
