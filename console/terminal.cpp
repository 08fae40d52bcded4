// The terminal back end: takes over the controlling terminal (/dev/tty, so
// standard output may be redirected), draws the video buffer when the program
// is about to wait for a key, and reads key bytes through the key decoder.
// What the terminal can do comes from terminfo; the drawing is the renderer's.
#include "console/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/clock.h"
#include "console/keydecode.h"
#include "console/std_streams.h"
#include "console/terminal_caps.h"
#include "console/terminal_output.h"
#include "console/terminal_signals.h"
#include "console/vio.h"

namespace {

constexpr int kProgressIntervalMs = 100;

struct TerminalConsole : ConsoleBackend {
  TerminalOptions options;
  int escapeDelayMs = kDefaultEscapeDelayMs;  // how long a lone ESC waits for the rest of a sequence
  TerminalHandback handback;
  ScreenRenderer renderer;
  KeyDecoder decoder;
  std::string frame;
  bool stdoutTerminal = false;
  int stdoutErrno = 0;  // the first failed write of standard output
  long lastByteMs = 0;
  long lastDrawMs = -1000000;
  uint32_t drawnGeneration = 0;
  bool drawnOnce = false;
  bool fitScreen = false;     // the screen takes the terminal's size
  bool resizeUnseen = false;  // a new size the program's hook has not run for
  bool handedBack = false;

  int readKeyByte() override;
  bool keyWaiting() override;
  bool awaitKey(int timeoutMs) override;
  bool awaitKeyOrInput(int fd, int timeoutMs) override;
  void show() override { draw(); }
  void flushKeys() override;
  void progress() override;
  bool stdoutIsScreen() override { return stdoutTerminal; }
  void writeStdout(const char* text, size_t length) override {
    // What was closed stays closed: /dev/null only holds its place.
    if (standardStreamClosed(STDOUT_FILENO)) {
      if (stdoutErrno == 0) stdoutErrno = EBADF;
      return;
    }
    if (std::fwrite(text, 1, length, stdout) != length && stdoutErrno == 0) stdoutErrno = errno ? errno : EIO;
  }
  int stdoutError() override {
    if (std::fflush(stdout) != 0 && stdoutErrno == 0) stdoutErrno = errno ? errno : EIO;
    if (stdoutErrno == 0 && std::ferror(stdout)) stdoutErrno = EIO;
    return stdoutErrno;
  }
  bool reserveDrawing() override;
  void expectTextCells() override;
  bool drawingReserved = false;  // reserveDrawing has set memory aside
  void fitScreenToTerminal() override;
  void handBack() override;
  [[noreturn]] void exitProcess(int code) override;
  void markUncodedCharacters(bool on) override { decoder.markUncoded = on; }
  void markGlyphCharacters(bool on) override { decoder.markGlyphs = on; }
  char32_t uncodedCharacter() override { return decoder.uncoded; }

  bool takeSize();
  bool takeSignals();
  void draw(bool waiting = false);
  void writeFrame();
  bool readAvailable(int timeoutMs);
  int alsoWaitFd = -1;  // awaitKeyOrInput's other input
  void readWaiting();
  void expireEscape();
  int escapeWait(int timeoutMs);
};

TerminalConsole* g_console = nullptr;

// True when the screen took a new size from the terminal's.
bool TerminalConsole::takeSize() {
  struct winsize ws {};
  int rows = kScreenRows, cols = kScreenCols;
  if (ioctl(handback.fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  rendererReset(renderer, rows, cols);
  if (!fitScreen) return false;
  int oldRows = screenRows(), oldCols = screenCols();
  setScreenSize(rows, cols);
  // A larger screen's frames need more of the memory set aside; without it
  // a frame is drawn from a cleared screen, or lost, as when none was set aside.
  if (screenRows() * screenCols() > oldRows * oldCols) reserveDrawing();
  return screenRows() != oldRows || screenCols() != oldCols;
}

// A resize or a return from Ctrl-Z: everything is drawn anew. True when the
// screen's size changed.
bool TerminalConsole::takeSignals() {
  if (!g_terminalResized && !g_terminalResumed) return false;
  g_terminalResized = 0;
  g_terminalResumed = 0;
  drawnOnce = false;
  return takeSize();
}

void TerminalConsole::fitScreenToTerminal() {
  fitScreen = true;
  takeSize();
  drawnOnce = false;
}

// Only a wait for a key runs the program's resize hook: elsewhere (progress
// during a load) the program is between two states, and sees the new size
// at its next wait.
void TerminalConsole::draw(bool waiting) {
  // Continued in the background: the screen is drawn when fg takes the terminal again.
  if (!terminalTaken()) return;
  if (takeSignals() || (waiting && resizeUnseen)) {
    resizeUnseen = !waiting;
    if (waiting) runScreenResizeHook();
  }
  VideoBuffer& v = video();
  if (drawnOnce && v.generation == drawnGeneration) return;
  frame.clear();
  try {
    renderScreen(renderer, v, frame);
  } catch (const std::bad_alloc&) {
    // A scroll being tried may still ask for a little memory; a frame drawn
    // from a cleared screen tries none and goes into the memory set aside,
    // so it is tried once before the frame is given up.
    rendererReset(renderer, renderer.termRows, renderer.termCols);
    frame.clear();
    try {
      renderScreen(renderer, v, frame);
    } catch (const std::bad_alloc&) {
      rendererReset(renderer, renderer.termRows, renderer.termCols);
      return;
    }
  }
  drawnGeneration = v.generation;
  drawnOnce = true;
  lastDrawMs = monotonicMilliseconds();
  writeFrame();
}

// Writes the frame with signals deliverable: a terminal that stops reading
// must not keep a signal from ending the program (the hand-back then ends
// the sequence the frame was cut off in). After a suspend the rest of the
// frame is dropped: everything is drawn anew.
void TerminalConsole::writeFrame() {
  if (!terminalTaken()) return;  // the shell's screen, not ours
  const char* p = frame.data();
  size_t n = frame.size();
  g_terminalWriting = 1;
  while (n > 0 && !g_terminalResumed) {
    ssize_t w = write(handback.fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      break;
    }
    p += w;
    n -= size_t(w);
  }
  g_terminalWriting = 0;
}

// Reads what the terminal has within timeoutMs (-1: wait) into the decoder;
// false when nothing came. Nothing is read while the decoder's queue might not
// hold a whole read: keys typed ahead wait in the terminal's own buffer, and
// none is dropped.
bool TerminalConsole::readAvailable(int timeoutMs) {
  uint8_t buf[256];
  // A read gives at most one raw key byte per byte, plus what completes the held bytes.
  if (KeyDecoder::kQueueSize - decoder.queueLength < int(sizeof buf + sizeof decoder.pending)) return false;
  // The wake pipe (or a place holder it skips when there is none), then the
  // input a caller waits on beside the keys.
  struct pollfd pfd[3] = {{handback.fd, POLLIN, 0}, {terminalWakeFd(), POLLIN, 0}, {alsoWaitFd, POLLIN, 0}};
  int ready = poll(pfd, alsoWaitFd >= 0 ? 3 : 2, timeoutMs);
  if (ready <= 0) return false;  // a timeout, or a signal to look at
  if (pfd[1].revents) drainTerminalWake();
  if (!pfd[0].revents) return false;  // a resize, a return or the other input to look at
  ssize_t n = read(handback.fd, buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) terminateBySignal(SIGHUP);  // the terminal went away
  keyDecoderFeed(decoder, buf, size_t(n));
  lastByteMs = monotonicMilliseconds();
  return true;
}

void TerminalConsole::expireEscape() {
  if (keyDecoderHolding(decoder) && monotonicMilliseconds() - lastByteMs >= escapeDelayMs)
    keyDecoderTimeout(decoder);
}

// Takes in what has arrived without waiting; a bounded number of reads, so
// a flood of input cannot hold the program here.
void TerminalConsole::readWaiting() {
  for (int i = 0; i < 16 && readAvailable(0); ++i) {
  }
}

// A wait of timeoutMs (-1: for ever) cut short where a lone ESC held by the
// decoder becomes the ESC key: the key is not kept waiting for the rest.
int TerminalConsole::escapeWait(int timeoutMs) {
  if (!keyDecoderHolding(decoder)) return timeoutMs;
  long left = escapeDelayMs - (monotonicMilliseconds() - lastByteMs);
  int escape = left > 0 ? int(left) : 0;
  return timeoutMs < 0 || escape < timeoutMs ? escape : timeoutMs;
}

int TerminalConsole::readKeyByte() {
  for (;;) {
    if (keyDecoderHasKey(decoder)) return keyDecoderPop(decoder);
    readWaiting();
    expireEscape();
    if (keyDecoderHasKey(decoder)) continue;
    draw(true);
    readAvailable(escapeWait(-1));
  }
}

bool TerminalConsole::keyWaiting() {
  if (keyDecoderHasKey(decoder)) return true;
  readWaiting();
  expireEscape();
  return keyDecoderHasKey(decoder);
}

bool TerminalConsole::awaitKey(int timeoutMs) {
  if (keyWaiting()) return true;
  draw();
  if (timeoutMs > 0) readAvailable(escapeWait(timeoutMs));
  return keyWaiting();
}

bool TerminalConsole::awaitKeyOrInput(int fd, int timeoutMs) {
  if (keyWaiting()) return true;
  // A wait for a key, with no work between: a resize runs the program's hook.
  draw(true);
  alsoWaitFd = fd;
  if (timeoutMs > 0) readAvailable(escapeWait(timeoutMs));
  alsoWaitFd = -1;
  return keyWaiting();
}

void TerminalConsole::flushKeys() {
  // Cleared before every read, so the queue's size does not limit what goes.
  for (int i = 0; i < 16; ++i) {
    keyDecoderClear(decoder);
    if (!readAvailable(0)) break;
  }
  keyDecoderClear(decoder);
}

bool TerminalConsole::reserveDrawing() {
  try {
    reserveRendering(frame, renderer.caps, screenRows(), screenCols());
  } catch (const std::bad_alloc&) {
    return false;
  }
  drawingReserved = true;
  return true;
}

void TerminalConsole::expectTextCells() {
  renderer.caps.textCells = true;
  // What was set aside for byte cells is made large enough for text cells.
  if (drawingReserved) reserveDrawing();
}

void TerminalConsole::progress() {
  if (monotonicMilliseconds() - lastDrawMs >= kProgressIntervalMs) draw();
}

void TerminalConsole::handBack() {
  if (handedBack) return;
  handedBack = true;
  // On the normal screen what was drawn last stays: show it all, with the
  // cursor where the program left it, for the shell to carry on from.
  if (!options.alternateScreen) {
    draw();
    frame.clear();
    placeCursor(renderer, video(), frame);
    writeFrame();
  }
  sigset_t old;
  blockTerminalSignals(&old);
  handBackTerminalForGood();
  restoreSignalMask(&old);
}

void TerminalConsole::exitProcess(int code) {
  handBack();
  sigset_t old;
  blockTerminalSignals(&old);
  writeHeldOutput(false);
  std::exit(code);
}

void appendTo(char* store, int* length, const std::string& s) {
  for (char c : s)
    if (*length < 255) store[(*length)++] = c;
}

void handBackAtExit() {
  sigset_t old;
  blockTerminalSignals(&old);
  handBackTerminalForGood();
}

}  // namespace

ConsoleBackend* openTerminalConsole(const TerminalOptions& options, std::string* error) {
  if (g_console) return g_console;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // ENXIO is the usual case, a process outside any terminal's session;
    // anything else (no descriptor left, no such device) is its own reason.
    if (error)
      *error = errno == ENXIO ? std::string("no controlling terminal")
                              : std::string("cannot open the terminal /dev/tty: ") + std::strerror(errno);
    return nullptr;
  }
  auto* t = new TerminalConsole;
  t->options = options;
  t->escapeDelayMs = escapeDelayFrom(std::getenv("ESCDELAY"));
  // The progress clock starts now: work that ends within one interval (most
  // loads) sends nothing before its first frame.
  t->lastDrawMs = monotonicMilliseconds();
  TerminalHandback& h = t->handback;
  h.fd = fd;
  if (tcgetattr(fd, &h.saved) != 0) {
    if (error) *error = std::string("cannot use the terminal: ") + std::strerror(errno);
    close(fd);
    delete t;
    return nullptr;
  }
  h.raw = h.saved;
  h.raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  h.raw.c_oflag &= ~tcflag_t(OPOST);
  // ISIG stays: Ctrl-C, Ctrl-\ and Ctrl-Z arrive as signals.
  h.raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
  // An interrupt character must not make the terminal throw away what we
  // wrote and it has not shown yet: a frame, or the hand-back itself.
  h.raw.c_lflag |= NOFLSH;
  h.raw.c_cflag = (h.raw.c_cflag & ~tcflag_t(CSIZE | PARENB)) | CS8;
  h.raw.c_cc[VMIN] = 1;
  h.raw.c_cc[VTIME] = 0;

  TerminalStrings strings;
  std::string why;
  if (!loadTerminalCaps(fd, options.alternateScreen, &t->renderer.caps, &strings, &why)) {
    if (error) *error = why;
    close(fd);
    delete t;
    return nullptr;
  }
  appendTo(h.enter, &h.enterLength, strings.enter);
  appendTo(h.leave, &h.leaveLength, strings.leave);

  // Standard output is the screen when it is our controlling terminal (the
  // device numbers cannot tell: /dev/tty has one of its own).
  t->stdoutTerminal = isatty(STDOUT_FILENO) && tcgetsid(STDOUT_FILENO) == getsid(0);

  sigset_t old;
  blockTerminalSignals(&old);
  installTerminalSignals(&h);
  std::atexit(handBackAtExit);
  tcsetattr(fd, TCSADRAIN, &h.raw);
  if (h.enterLength > 0) {
    ssize_t w = write(fd, h.enter, size_t(h.enterLength));
    (void)w;
  }
  restoreSignalMask(&old);
  t->takeSize();
  g_console = t;
  return t;
}

void setTerminationHook(void (*hook)()) { setTerminalTerminationHook(hook); }
