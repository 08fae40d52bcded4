/*
 * Plays a script of key batches to a program and turns its exit into an exception. Reads and timed
 * waits meet in nextBatch, which moves on only once the active batch is used up; polls and flushes
 * never advance past it. batchIndex and bytePos are the shared position.
 */
#include "console/memory_console.h"

#include "console/vio.h"

namespace {
bool inBatch(const MemoryConsole& m) {
  return m.batchIndex >= 0 && size_t(m.batchIndex) < m.batches.size() &&
         m.bytePos < m.batches[size_t(m.batchIndex)].size();
}
}  // namespace

int MemoryConsole::readKeyByte() {
  if (typedAhead && batchIndex < 0) batchIndex = 0;
  nextBatch();
  return uint8_t(batches[size_t(batchIndex)][bytePos++]);
}

bool MemoryConsole::awaitKey(int timeoutMs) {
  if (keyWaiting()) return true;
  if (timeoutMs <= 0) return false;
  nextBatch();
  return true;
}

bool MemoryConsole::awaitKeyOrInput(int, int timeoutMs) {
  if (keyWaiting()) return true;
  // News from the input returns false, as no key came; a poll never asks the hook.
  if (onInputWait && timeoutMs > 0 && onInputWait(*this)) return false;
  return awaitKey(timeoutMs);
}

void MemoryConsole::nextBatch() {
  if (!inBatch(*this)) {
    // The program waits with nothing typed: the moment a terminal is drawn.
    ++waits;
    // Runs before the index moves, so a batch the hook appends can still be the next one.
    if (onWait) onWait(*this);
    do {
      ++batchIndex;
      bytePos = 0;
    } while (size_t(batchIndex) < batches.size() && batches[size_t(batchIndex)].empty());
    if (size_t(batchIndex) >= batches.size()) {
      // Keeps repeated waits from pushing the index further past the end.
      batchIndex = long(batches.size());
      throw KeysExhausted{};
    }
  }
}

bool MemoryConsole::keyWaiting() {
  if (typedAhead && batchIndex < 0) batchIndex = 0;
  return inBatch(*this);
}

void MemoryConsole::flushKeys() {
  if (typedAhead && batchIndex < 0) batchIndex = 0;
  // Later batches stay, being not yet typed.
  if (inBatch(*this)) bytePos = batches[size_t(batchIndex)].size();
}

void MemoryConsole::exitProcess(int code) {
  exited = true;
  exitCode = code;
  throw ProgramExit{code};
}

void MemoryConsole::resizeScreen(int rows, int cols) {
  int oldRows = screenRows(), oldCols = screenCols();
  setScreenSize(rows, cols);
  if (screenRows() != oldRows || screenCols() != oldCols) runScreenResizeHook();
}
