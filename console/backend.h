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
  // As awaitKey, and returns early (false) when `fd` has data to read or an
  // event to look at: a followed file or stream and the keys at once. A wait
  // for a key as readKeyByte's: a new screen size runs the resize hook first.
  virtual bool awaitKeyOrInput(int fd, int timeoutMs) {
    (void)fd;
    return awaitKey(timeoutMs);
  }
  // Shows the screen now, as a wait for a key would, without waiting.
  virtual void show() {}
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
  // 0 while everything written to standard output has gone out (what is held
  // is sent first); else the errno of the first write that failed.
  virtual int stdoutError() { return 0; }
  // Sets aside the memory drawing a screen takes, so that a program that
  // later runs out of memory can still show its messages; false when even
  // that much is not to be had.
  virtual bool reserveDrawing() { return true; }
  // Frames may hold text cells from now on (a text view): the memory set
  // aside for drawing, already and after a resize, covers their characters
  // and colours too.
  virtual void expectTextCells() {}
  // From now on the screen takes the terminal's size, and follows it when
  // it changes (each side within the least and the most vio.h names). The
  // memory back end leaves the size to the test (setScreenSize).
  virtual void fitScreenToTerminal() {}
  // Gives the terminal back ahead of the exit, for output that a reader acts
  // on at once (a pipe to a program that uses the terminal next); the screen
  // stays as last drawn and exitProcess hands back nothing more.
  virtual void handBack() {}
  // Hands the terminal back and ends the process; never returns. The memory
  // back end throws ProgramExit instead, for the test to catch.
  [[noreturn]] virtual void exitProcess(int code) = 0;
  // While on, a typed character that has no code-page byte, or whose byte
  // would read as a key (a control-range glyph, alpha), comes as the
  // extended key 0, kUncodedCharacterScan instead of being dropped (for a
  // prompt that must say so); uncodedCharacter() is the last one.
  virtual void markUncodedCharacters(bool on) { (void)on; }
  // The same for those of them that have a code-page byte alone (a prompt
  // of code-page bytes, which takes a control-range glyph as its byte).
  virtual void markGlyphCharacters(bool on) { (void)on; }
  virtual char32_t uncodedCharacter() { return 0; }
};

// Installs the back end that the services below use. Not owned.
void setConsoleBackend(ConsoleBackend* backend);
ConsoleBackend& consoleBackend();

// Every way out of either program: flushes output, gives the terminal back,
// ends with the exit code.
[[noreturn]] void exitProgram(int code);
// Ends a run that --help or --version asked for: the text to standard output
// through the back end, then 0; or 1, with "program: standard output: reason"
// held for standard error, when it could not all be written.
[[noreturn]] void exitWithInfoText(const char* program, const char* text);

// Output held while the terminal is taken: written to standard error (and,
// for a program's printed result, standard output) once the terminal is given
// back, in the order held, so nothing is drawn over or cleared with the
// screen. The stores are fixed; text past their end is dropped.
enum class HeldStream { stdOut, stdErr };
void holdOutput(HeldStream stream, const char* text);
// What is held for the stream (the memory back end keeps it for tests).
const char* heldOutput(HeldStream stream);
// Test hook: the memory console starts each run with nothing held.
void clearHeldOutput();
// Writes what is held, standard output first, and empties the stores; with
// errorsOnly, standard output's is dropped instead (a signal ending).
// Async-signal-safe.
void writeHeldOutput(bool errorsOnly);
// Before work that may take all the memory there is (loading a file).
bool reserveDrawingMemory();
// The installed back end's expectTextCells: before reserveDrawingMemory, so
// that what is set aside covers the text view's frames.
void expectTextCells();

// What a program does when the screen takes a new size while it runs: the
// back end calls it inside a wait for a key, after the size changed and
// before it draws. No hook: the screen's content stays at the top left.
void setScreenResizeHook(void (*hook)());
// The installed back end's fitScreenToTerminal; nothing without one.
void fitScreenToTerminal();
void runScreenResizeHook();

// Keyboard services.
int readRawKey();       // one character code 0-255; an extended key gives 0 or 224, then its scan code
bool keyIsWaiting();    // the key-waiting test; never blocks
void showScreenNow();   // the screen drawn on the terminal now, before work that keeps it from a wait
void KbdFlushBuffer();  // keys typed ahead are gone
// The back end's markUncodedCharacters, markGlyphCharacters and uncodedCharacter.
void markUncodedCharacters(bool on);
void markGlyphCharacters(bool on);
char32_t uncodedCharacter();
