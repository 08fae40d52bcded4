// Back-end selection and the keyboard services that forward to it.
#include "console/backend.h"

#include <cstdio>
#include <cstdlib>

namespace {
ConsoleBackend* g_backend = nullptr;
}

void setConsoleBackend(ConsoleBackend* backend) { g_backend = backend; }

ConsoleBackend& consoleBackend() {
  if (!g_backend) {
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

bool reserveDrawingMemory() { return consoleBackend().reserveDrawing(); }

int readRawKey() { return consoleBackend().readKeyByte() & 0xFF; }
bool keyIsWaiting() { return consoleBackend().keyWaiting(); }
void KbdFlushBuffer() { consoleBackend().flushKeys(); }
