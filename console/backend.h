// The one interface between the layer and what shows the screen and supplies
// keys: the terminal back end for the programs, the memory back end for tests.
// The keyboard services and the process exit of both programs go through it.
#pragma once
#include <cstddef>

struct ConsoleBackend {
  virtual ~ConsoleBackend() = default;
  // Waits for and returns the next raw key byte, 0-255. The terminal back end
  // draws the screen first when no key is waiting.
  virtual int readKeyByte() = 0;
  // True when a key byte can be read without waiting.
  virtual bool keyWaiting() = 0;
  // Shows the screen as a wait for a key would, then waits at most
  // `timeoutMs` for one; true when a key byte can be read. For work done
  // between keys.
  virtual bool awaitKey(int timeoutMs) {
    (void)timeoutMs;
    return keyWaiting();
  }
  // Drops every key typed ahead.
  virtual void flushKeys() = 0;
  // Called during long operations (loading) so progress can be seen; the
  // terminal back end draws at most every 100 ms.
  virtual void progress() {}
  // Whether standard output is the screen (help lines then go through it like
  // a teletype) or a stream of its own.
  virtual bool stdoutIsScreen() = 0;
  // Help-line output when stdoutIsScreen() is false.
  virtual void writeStdout(const char* text, size_t length) = 0;
  // Hands the terminal back and ends the process; never returns. The memory
  // back end throws ProgramExit instead, for the test to catch.
  [[noreturn]] virtual void exitProcess(int code) = 0;
};

// Installs the back end that the services below use. Not owned.
void setConsoleBackend(ConsoleBackend* backend);
ConsoleBackend& consoleBackend();

// Every way out of either program: flushes output, gives the terminal back,
// ends with the exit code.
[[noreturn]] void exitProgram(int code);

// Keyboard services.
int readRawKey();       // one character code 0-255; an extended key gives 0 or 224, then its scan code
bool keyIsWaiting();    // the key-waiting test; never blocks
void KbdFlushBuffer();  // keys typed ahead are gone
