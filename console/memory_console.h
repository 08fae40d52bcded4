// The memory back end: keys from a script of raw bytes, standard output caught
// in a string, and the process exit turned into an exception the test catches.
// Tests read the screen itself through vio.h.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/keys.h"

// Thrown by exitProcess: the program ended with this code.
struct ProgramExit {
  int code;
};
// Thrown when the program asks for a key after the script has run out.
struct KeysExhausted {};

struct MemoryConsole : ConsoleBackend {
  // Key batches: the bytes of one batch count as typed ahead together. A batch
  // becomes active only when the program waits with nothing waiting; onWait
  // runs just before (the moment the terminal would be drawn). With
  // typedAhead the first batch is active from the start.
  std::vector<std::string> batches;
  bool typedAhead = false;
  long batchIndex = -1;
  size_t bytePos = 0;
  std::function<void(MemoryConsole&)> onWait;
  int waits = 0;  // times the program waited for a key with none waiting

  bool stdoutScreen = true;  // false: help lines go to stdoutText
  std::string stdoutText;
  int stdoutErrno = 0;                // what stdoutError reports: a test's failing stream
  bool handedBack = false;            // handBack was called
  bool stdoutBeforeHandBack = false;  // standard output was written while the terminal was held

  bool exited = false;
  int exitCode = -1;

  // A fresh console holds no output from an earlier run (heldOutput).
  MemoryConsole() { clearHeldOutput(); }
  explicit MemoryConsole(std::string keys) : MemoryConsole() { batches.push_back(std::move(keys)); }
  // Adds one batch of raw key bytes.
  MemoryConsole& keys(std::string bytes) {
    batches.push_back(std::move(bytes));
    return *this;
  }

  // A resize as the terminal back end makes it under fitScreenToTerminal: the
  // screen's new size, then the program's hook (call it from onWait).
  void resizeScreen(int rows, int cols);

  int readKeyByte() override;
  bool keyWaiting() override;
  // A poll (0 ms) sees only what is typed; a wait is the moment the program
  // waits with nothing typed, as readKeyByte's: the next batch comes.
  bool awaitKey(int timeoutMs) override;
  // A wait beside another input: onInputWait, when set, stands for that
  // input (a test's file appended to); true from it means the input has news
  // and no key is read. Without it, a wait as awaitKey's.
  bool awaitKeyOrInput(int fd, int timeoutMs) override;
  std::function<bool(MemoryConsole&)> onInputWait;
  void flushKeys() override;
  bool stdoutIsScreen() override { return stdoutScreen; }
  void writeStdout(const char* text, size_t length) override {
    stdoutText.append(text, length);
    if (!handedBack) stdoutBeforeHandBack = true;
  }
  void handBack() override { handedBack = true; }
  int stdoutError() override { return stdoutErrno; }
  [[noreturn]] void exitProcess(int code) override;
  // A script's key 0, kUncodedCharacterScan stands for this character.
  char32_t uncoded = 0;
  bool markingUncoded = false;  // what the program last asked for
  void markUncodedCharacters(bool on) override { markingUncoded = on; }
  bool markingGlyphs = false;
  void markGlyphCharacters(bool on) override { markingGlyphs = on; }
  bool textCellsExpected = false;  // the program said its frames hold text cells
  void expectTextCells() override { textCellsExpected = true; }
  char32_t uncodedCharacter() override { return uncoded; }

 private:
  void nextBatch();  // with nothing typed: the wait, and the next batch
};

// Raw key bytes for the named keys, for building scripts.
namespace rawkey {
inline std::string ext(int scan, int prefix = 224) { return std::string{char(prefix), char(scan)}; }
inline std::string of(NamedKey k) { return ext(scanOf(k), prefixOf(k)); }
inline const std::string kUp = of(NamedKey::up), kDown = of(NamedKey::down), kLeft = of(NamedKey::left),
                         kRight = of(NamedKey::right);
inline const std::string kHome = of(NamedKey::home), kEnd = of(NamedKey::end), kPgUp = of(NamedKey::pgUp),
                         kPgDn = of(NamedKey::pgDn);
inline const std::string kCtrlHome = of(NamedKey::ctrlHome), kCtrlEnd = of(NamedKey::ctrlEnd),
                         kCtrlPgUp = of(NamedKey::ctrlPgUp), kCtrlPgDn = of(NamedKey::ctrlPgDn);
inline const std::string kCtrlLeft = of(NamedKey::ctrlLeft), kCtrlRight = of(NamedKey::ctrlRight);
inline const std::string kF1 = of(NamedKey::f1), kF2 = of(NamedKey::f2), kF3 = of(NamedKey::f3),
                         kF5 = of(NamedKey::f5), kF7 = of(NamedKey::f7), kF10 = of(NamedKey::f10);
inline const std::string kShiftTab = of(NamedKey::shiftTab);
inline const std::string kEsc = "\x1b", kEnter = "\r", kTab = "\t", kBackspace = "\b";
}  // namespace rawkey
