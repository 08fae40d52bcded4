// Signal handling for the terminal back end. SIGINT, SIGTERM, SIGHUP,
// SIGQUIT (and the rarer signals that end a process) run the termination hook, give the terminal back and end
// the process by the same signal (so its parent sees 128 + the signal's number); crashes give the terminal
// back before the default action; SIGTSTP gives it back before stopping, and SIGCONT takes it again.
#include "console/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "console/backend.h"

volatile sig_atomic_t g_terminalResized = 0;
volatile sig_atomic_t g_terminalResumed = 0;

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

void writeAll(int fd, const char* p, int n) {
  while (n > 0) {
    ssize_t w = write(fd, p, size_t(n));
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= int(w);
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

void onStop(int) {
  int saved = errno;
  handBackTerminal();
  restoreDefaultAndRaise(SIGTSTP);  // stops here until SIGCONT
  // An orphaned process group (a session leader started without a job
  // control shell) is not stopped: then we simply go on.
  if (g_given) {
    retakeTerminal();
    g_terminalResumed = 1;
    wake();
  }
  struct sigaction sa {};
  sa.sa_handler = onStop;
  sigfillset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  errno = saved;
}

void onContinue(int) {
  int saved = errno;
  retakeTerminal();
  g_terminalResumed = 1;
  wake();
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
  writeAll(g_handback->fd, g_handback->leave, g_handback->leaveLength);
  tcsetattr(g_handback->fd, TCSADRAIN, &g_handback->saved);
}

void retakeTerminal() {
  if (!g_handback || !g_given) return;
  g_given = 0;
  tcsetattr(g_handback->fd, TCSADRAIN, &g_handback->raw);
  writeAll(g_handback->fd, g_handback->enter, g_handback->enterLength);
}

void terminateBySignal(int sig) {
  sigset_t all;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, nullptr);
  if (!g_hookRan) {
    g_hookRan = 1;
    if (g_hook) g_hook();
  }
  handBackTerminal();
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
