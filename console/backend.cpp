// Back-end selection and the keyboard services that forward to it.
#include "console/backend.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/replace_file.h"

namespace {
ConsoleBackend* g_backend = nullptr;
void (*g_resizeHook)() = nullptr;

// A few messages and one result line; a signal handler writes them, so they
// live in fixed stores rather than on the heap.
struct HeldStore {
  char text[8192];
  // Leaves out the terminating zero, so it stays at or below 8191.
  size_t length;
};
// Static storage starts zeroed, so both stores read as empty text before anything is held.
HeldStore g_held[2];

HeldStore& storeOf(HeldStream stream) { return g_held[stream == HeldStream::stdOut ? 0 : 1]; }

}  // namespace

void holdOutput(HeldStream stream, const char* text) {
  HeldStore& h = storeOf(stream);
  // One byte is kept back for the terminating zero. With 8000 bytes held, a text of 300 keeps its
  // first 191; a full store has room 0 and takes nothing more.
  size_t n = std::strlen(text), room = sizeof h.text - 1 - h.length;
  if (n > room) n = room;
  std::memcpy(h.text + h.length, text, n);
  h.length += n;
  h.text[h.length] = 0;
}

const char* heldOutput(HeldStream stream) { return storeOf(stream).text; }

void clearHeldOutput() {
  for (HeldStore& h : g_held) {
    h.length = 0;
    h.text[0] = 0;
  }
}

void writeHeldOutput(bool errorsOnly) {
  HeldStore& out = storeOf(HeldStream::stdOut);
  HeldStore& err = storeOf(HeldStream::stdErr);
  if (!errorsOnly) writeWhole(STDOUT_FILENO, out.text, out.length);
  writeWhole(STDERR_FILENO, err.text, err.length);
  // Emptying both stores keeps a second call from writing the same text again.
  out.length = err.length = 0;
  out.text[0] = err.text[0] = 0;
}

void setConsoleBackend(ConsoleBackend* backend) { g_backend = backend; }

void setScreenResizeHook(void (*hook)()) { g_resizeHook = hook; }

void fitScreenToTerminal() {
  // Having no back end is allowed here, whereas the services that go through consoleBackend()
  // abort without one.
  if (g_backend) g_backend->fitScreenToTerminal();
}

void runScreenResizeHook() {
  if (g_resizeHook) g_resizeHook();
}

ConsoleBackend& consoleBackend() {
  if (!g_backend) {
    // Written directly, since holdOutput would only store the text and the abort would lose it.
    std::fputs("console: no back end installed\n", stderr);
    std::abort();
  }
  return *g_backend;
}

void exitProgram(int code) {
  std::fflush(stdout);
  consoleBackend().exitProcess(code);
  std::abort();  // a back end that returns from exitProcess is broken
}

void exitWithInfoText(const char* program, const char* text) {
  ConsoleBackend& backend = consoleBackend();
  backend.writeStdout(text, std::strlen(text));
  // exitProgram does not return, so the exit with 0 below is reached only when stdoutError() gave
  // 0.
  if (int err = backend.stdoutError(); err != 0) {
    char message[128];
    std::snprintf(message, sizeof message, "%s: standard output: %s\n", program, std::strerror(err));
    holdOutput(HeldStream::stdErr, message);
    exitProgram(1);
  }
  exitProgram(0);
}

bool reserveDrawingMemory() { return consoleBackend().reserveDrawing(); }
void expectTextCells() { consoleBackend().expectTextCells(); }

// The mask keeps the result in 0-255 even if a back end returns a sign-extended byte: -32 becomes
// 224.
int readRawKey() { return consoleBackend().readKeyByte() & 0xFF; }
void markUncodedCharacters(bool on) { consoleBackend().markUncodedCharacters(on); }
void markGlyphCharacters(bool on) { consoleBackend().markGlyphCharacters(on); }
char32_t uncodedCharacter() { return consoleBackend().uncodedCharacter(); }
bool keyIsWaiting() { return consoleBackend().keyWaiting(); }
void showScreenNow() { consoleBackend().show(); }
void KbdFlushBuffer() { consoleBackend().flushKeys(); }
