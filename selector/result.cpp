// What quorvane hands back. The result file's form: the console path of the
// last pass's choice, upper-cased, with CR LF, replacing the file whole. The
// host form (--print, --output=FILE): the chosen file's real host path, with
// the host's exact bytes and case, noted as a pass ends and handed on at the
// end instead of the result file. The listed directory is the host directory
// its console path resolves to (as the listing itself reads it), a listed
// name keeps its exact bytes, and a typed path resolves as far as it exists,
// the rest kept as typed.
#include "selector/result.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/backend.h"
#include "console/dosfs.h"
#include "console/replace_file.h"
#include "console/vio.h"
#include "selector/marks.h"
#include "selector/text.h"

namespace {

constexpr const char* kDefaultResultFile = "MURAVELT.$$$";

// The cancel result may be written by a signal handler: its form and target
// are worked out when it is armed.
volatile sig_atomic_t g_cancelArmed = 0;
ResultForm g_cancelForm = ResultForm::resultFile;
ReplaceTarget g_cancelTarget;

// --- The result file.

// Replaces the file `name` with exactly these bytes, through a fresh file
// renamed over it (never through a link or FIFO at the name); 0, or the errno
// of the step that failed.
int replaceWholeFile(const char* name, const void* bytes, size_t length) {
  ReplaceTarget target;
  if (!prepareReplace(target, name)) return ENAMETOOLONG;
  return replaceFile(target, bytes, length);
}

// The result line: the result and a line end, written whole.
int writeResultFile(const SelectorState& s) {
  char line[kPathStore + 2];
  size_t len = std::strlen(s.result);
  std::memcpy(line, s.result, len);
  std::memcpy(line + len, "\r\n", 2);
  return replaceWholeFile(resultFileNameOf(s), line, len + 2);
}

void reportResultFileFailure(const SelectorState& s, int err) {
  addExitMessage("MURAVELT: cannot write the result file %s: %s\n", resultFileNameOf(s), std::strerror(err));
}

void upperCaseResult(char* result) {
  char upper[kPathStore];
  copyText(upper, sizeof upper, result);
  upperCaseAscii(upper);
  if (std::strcmp(upper, result) == 0) return;
  if (sameEntryIgnoringCase(upper, result)) {
    copyText(result, kPathStore, upper);
    return;
  }
  // Upper case would name another entry than the one chosen (report.txt
  // beside REPORT.TXT): the path keeps the host's own spelling.
  spellAsHost(result);
}

// --- The host form.

void storeHostPath(SelectorState& s, const std::string& host) {
  s.hostResultFits = !host.empty() && host[0] == '/' && host.size() < sizeof s.hostResult;
  copyText(s.hostResult, sizeof s.hostResult, s.hostResultFits ? host.c_str() : "");
}

// The host path of a console path, "." and ".." taken away first as the
// console result does.
std::string hostOfConsolePath(const char* path) {
  char full[kPathStore];
  if (!fullPath(path, full, sizeof full)) return {};
  return hostPath(full);
}

bool writesThrough(mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }

// Whether no one but this user and root can put a name in path's directory
// (/dev, /proc/self/fd): a link there is the system's, not a planted one.
bool directoryOnlyOursOrRoot(const char* path) {
  char dir[ReplaceTarget::kMax];
  const char* slash = std::strrchr(path, '/');
  size_t n = slash ? size_t(slash - path) : 0;
  if (n == 0) {
    dir[0] = slash ? '/' : '.';
    n = 1;
  } else {
    std::memcpy(dir, path, n);
  }
  dir[n] = 0;
  struct stat st;
  return stat(dir, &st) == 0 && (st.st_uid == 0 || st.st_uid == geteuid()) &&
         (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// FILE as the caller named it: a device or a FIFO there (/dev/null, a
// process substitution) is the caller's choice and written through, never
// replaced by a file; so is a device or FIFO that a link names from a
// directory no one else can write into (/dev/stdout, /dev/fd/3). Anything
// else is replaced whole: every link to a file, and every link planted in a
// shared directory. Async-signal-safe.
int writeOutputFile(const ReplaceTarget& t, const char* data, size_t length) {
  if (!t.valid) return ENAMETOOLONG;
  struct stat st;
  if (lstat(t.path, &st) != 0) return replaceFile(t, data, length);
  bool through = writesThrough(st.st_mode);
  // A link to a file is replaced wherever it stands: only a device or a FIFO
  // is ever written through one.
  if (S_ISLNK(st.st_mode) && directoryOnlyOursOrRoot(t.path) && stat(t.path, &st) == 0)
    through = writesThrough(st.st_mode);
  if (!through) return replaceFile(t, data, length);
  if (length == 0) return 0;  // nothing to hand on: not even opened
  // Not waited on: a FIFO that no one reads is a result not handed on.
  int fd = open(t.path, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno;
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int err = writeWhole(fd, data, length);
  if (close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  return err;
}

// 0, or the errno of the first write to standard output that failed.
int writeStandardOutput(const char* bytes, size_t length) {
  consoleBackend().writeStdout(bytes, length);
  return consoleBackend().stdoutError();
}

// The host paths handed on, each ended by a line feed (a NUL with
// --print0): the pass's choice, or with --multi every file marked. False when
// one of them cannot be told.
bool hostPathsOf(const SelectorState& s, std::string& out) {
  const char end = s.nulEnded ? '\0' : '\n';
  if (!s.handMarks) {
    if (!s.hostResultFits) return false;
    out = std::string(s.hostResult) + end;
    return true;
  }
  for (const MarkedFile* m : markedFiles()) {
    if (m->host.empty()) return false;
    out += m->host;
    out += end;
  }
  return true;
}

[[noreturn]] void handOnHostResult(SelectorState& s, bool listed) {
  // Nothing listed (a path too long for its store) is a failure, not ESC.
  int code = !listed ? 2 : s.result[0] ? 0 : 1;
  // What is handed on: bytes that may hold NULs.
  std::string line;
  char message[kPathStore + 4096] = "";
  if (code == 0 && !hostPathsOf(s, line)) {
    std::snprintf(message, sizeof message, "quorvane: the chosen file's host path cannot be told\n");
    code = 2;
    line.clear();
  }
  writeScreen(s.saved);
  VioSetCurPos(screenLastRow(), 0);
  bool toFile = (code != 2 || !listed) && s.form == ResultForm::output;
  bool toStdout = code == 0 && s.form == ResultForm::print;
  if (toStdout && consoleBackend().stdoutIsScreen()) {
    // Printed on the shell's screen once the terminal is given back; there
    // a NUL would show as nothing, so each path takes a line of its own.
    std::string shown = line;
    for (char& c : shown)
      if (c == 0) c = '\n';
    holdOutput(HeldStream::stdOut, shown.c_str());
    toStdout = false;
  }
  if (toFile || toStdout) {
    // The reader may use the terminal as soon as the line comes (a loop
    // that views each file, /dev/stdout into a pipe): the terminal is given
    // back first.
    consoleBackend().handBack();
    // A closed pipe is a result not written, not a signal ending.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigprocmask(SIG_BLOCK, &pipe, nullptr);
  }
  if (toFile) {
    int err = writeOutputFile(s.output, line.data(), line.size());
    if (err != 0) {
      std::snprintf(message, sizeof message, "quorvane: cannot write the result to %s: %s\n", s.output.path,
                    std::strerror(err));
      code = 2;
    }
  }
  disarmCancelResult();
  if (int err = toStdout ? writeStandardOutput(line.data(), line.size()) : 0; err != 0) {
    std::snprintf(message, sizeof message, "quorvane: cannot write the result to standard output: %s\n",
                  std::strerror(err));
    code = 2;
  }
  if (message[0]) holdOutput(HeldStream::stdErr, message);
  exitProgram(code);
}

}  // namespace

std::string hostPathOfListedEntry(const SelectorState& s, const char* name) {
  // The name is joined as it is: a host name may hold a backslash.
  std::string host = hostOfConsolePath(s.dirPart);
  if (host.empty()) return host;
  if (host.back() != '/') host += '/';
  host += name;
  return host[0] == '/' && host.size() < kPathStore ? host : std::string();
}

void takeChosenEntry(SelectorState& s, const char* name) {
  if (s.form != ResultForm::resultFile) storeHostPath(s, hostPathOfListedEntry(s, name));
  upperCaseResult(s.result);
}

void takeMarkedFiles(SelectorState& s) {
  std::vector<const MarkedFile*> marked = markedFiles();
  copyText(s.result, sizeof s.result, marked.front()->console.c_str());
  copyText(s.candidate, sizeof s.candidate, s.result);
  s.handMarks = true;
  upperCaseResult(s.result);
}

void takeTypedPath(SelectorState& s) {
  if (s.form != ResultForm::resultFile) storeHostPath(s, hostOfConsolePath(s.result));
  upperCaseResult(s.result);
}

const char* resultFileNameOf(const SelectorState& s) {
  return s.resultFileName[0] ? s.resultFileName : kDefaultResultFile;
}

void armCancelResult(const SelectorState& s) {
  g_cancelArmed = 0;
  g_cancelForm = s.form;
  bool ready = false;
  if (s.form == ResultForm::resultFile) {
    ready = prepareReplace(g_cancelTarget, resultFileNameOf(s));
  } else {
    g_cancelTarget = s.output;  // not valid for --print: nothing to write
    ready = true;
  }
  g_cancelArmed = ready ? 1 : 0;
}

void disarmCancelResult() { g_cancelArmed = 0; }

void writeCancelResultSignalSafe() {
  if (!g_cancelArmed) return;
  g_cancelArmed = 0;
  if (g_cancelForm == ResultForm::resultFile)
    replaceFile(g_cancelTarget, "\r\n", 2);
  else if (g_cancelTarget.valid)
    writeOutputFile(g_cancelTarget, "", 0);
}

void handOnResult(SelectorState& s, bool listed) {
  if (s.form != ResultForm::resultFile) handOnHostResult(s, listed);
  int err = writeResultFile(s);
  disarmCancelResult();
  writeScreen(s.saved);
  VioSetCurPos(screenLastRow(), 0);
  if (err != 0) reportResultFileFailure(s, err);
  bool outputLost = reportStandardOutputFailure();
  exitProgram(listed && err == 0 && !outputLost ? 0 : 1);
}

int quorvaneWithoutTerminal(const LongOptions& o, int argc, char** argv, const char* why) {
  if (o.form != ResultForm::resultFile) {
    std::fprintf(stderr, "quorvane: no terminal to show the selector on (%s)\n", why);
    if (o.form == ResultForm::output) {
      int err = writeOutputFile(o.output, "", 0);
      if (err != 0)
        std::fprintf(stderr, "quorvane: cannot write the result to %s: %s\n", o.output.path,
                     std::strerror(err));
    }
    return 2;
  }
  std::fprintf(stderr, "MURAVELT: no terminal to show the selector on (%s)\n", why);
  argc -= o.taken;
  argv += o.taken;
  if (argc == 2 && isDocumentationSwitch(argv[1])) return 1;
  SelectorState& s = selectorState();
  resetSelectorState(s);
  parseCommandLine(s, argc, argv);
  if (!refuseLongResultFileName(argc, argv)) {
    s.result[0] = 0;
    int err = writeResultFile(s);
    if (err != 0) reportResultFileFailure(s, err);
  }
  writeHeldOutput(true);  // no terminal to wait for: at once
  return 1;
}

bool reportStandardOutputFailure() {
  int err = consoleBackend().stdoutError();
  if (err == 0) return false;
  addExitMessage("MURAVELT: cannot write to standard output: %s\n", std::strerror(err));
  return true;
}

void addExitMessage(const char* format, ...) {
  char message[2 * kPathStore + 256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  holdOutput(HeldStream::stdErr, message);
}
