// End-to-end test harness: runs a program under a pseudo-terminal of a given
// size, feeds everything it writes into a libvterm terminal, and lets a test
// type keys, wait for the screen, read glyphs, colours, modes (bold, reverse,
// underline, dim) and the cursor, send signals and resizes, and compare the
// terminal modes before and after.
// Every wait is bounded; the child is killed when the run ends.
//
//   e2e::PtyRun run;                                  // link e2e_harness
//   ASSERT_TRUE(run.start({e2e::buildPath("kavo"), "notes.txt"}, {.workdir = dir}));
//   ASSERT_TRUE(run.waitForText("notes.txt"));
//   run.send(e2e::keys::kPgDn);
//   EXPECT_EQ(run.screen().foreground(0, 0), 15);
//   run.send(e2e::keys::kEsc);
//   ASSERT_TRUE(run.waitExit());
//   EXPECT_EQ(run.stty(), run.sttyAtStart());        // the terminal came back
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace e2e {

// A libvterm screen with what the tests read from it.
class VirtualTerminal {
 public:
  VirtualTerminal(int rows, int cols);
  ~VirtualTerminal();
  VirtualTerminal(const VirtualTerminal&) = delete;
  VirtualTerminal& operator=(const VirtualTerminal&) = delete;

  void feed(const char* bytes, size_t length);
  void feed(std::string_view bytes) { feed(bytes.data(), bytes.size()); }
  void resize(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // The cell's character (a blank cell reads as ' ').
  char32_t cellChar(int row, int col) const;
  // A row as UTF-8 text, trailing blanks dropped.
  std::string rowText(int row) const;
  // The whole screen, one line per row, for failure messages.
  std::string dump() const;
  // A row as code page 437 bytes, one per cell ('?' where there is none).
  std::string rowCp437(int row) const;
  // Colours as shown (a reversed cell's swapped), as PC colour numbers 0-15,
  // or -1 for the terminal's default.
  int foreground(int row, int col) const;
  int background(int row, int col) const;
  bool bold(int row, int col) const;
  bool reverse(int row, int col) const;
  bool underline(int row, int col) const;
  // Faint (SGR 2). libvterm 0.1 drops it, so feed() carries it as
  // strike-through (SGR 9), which the programs never send.
  bool dim(int row, int col) const;
  bool italic(int row, int col) const;
  // The cell's characters (a character and its combining marks), its width
  // (2 for a wide character, whose right half reads as width 0 and no
  // characters), and its colours as indexed or direct colours: 0-255, or
  // 0x1000000 | 0xRRGGBB, or -1 for the terminal's default.
  std::u32string cellChars(int row, int col) const;
  int cellWidth(int row, int col) const;
  long rawColour(int row, int col, bool fg) const;
  // The row holding text, or -1.
  int findRow(std::string_view utf8) const;
  bool contains(std::string_view utf8) const { return findRow(utf8) >= 0; }

  int cursorRow() const { return cursorRow_; }
  int cursorCol() const { return cursorCol_; }
  bool cursorVisible() const { return cursorVisible_; }
  bool altScreen() const { return altScreen_; }
  // Answers the terminal sends back (to queries), taken and cleared.
  std::string takeReplies();

 private:
  int colourOf(int row, int col, bool fg) const;
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
  std::string heldBack_;  // an escape sequence cut off at the end of a feed
  int cursorRow_ = 0, cursorCol_ = 0;
  bool cursorVisible_ = true, altScreen_ = false;
  std::string replies_;
  friend struct VirtualTerminalCallbacks;
};

struct RunOptions {
  int rows = 25;
  int cols = 80;
  // "NAME=value" sets or replaces, "NAME" removes; applied over a small base
  // environment (PATH, HOME, TERM=xterm-256color, LANG=C.UTF-8).
  std::vector<std::string> env;
  std::string workdir;  // empty: the test's own
};

// A program of the build: buildPath("kavo") is build/kavo.
#ifdef KQ_BUILD_DIR
inline std::string buildPath(const std::string& name) { return std::string(KQ_BUILD_DIR) + "/" + name; }
#endif

// One program running under a pseudo-terminal.
class PtyRun {
 public:
  PtyRun() = default;
  ~PtyRun();
  PtyRun(const PtyRun&) = delete;
  PtyRun& operator=(const PtyRun&) = delete;

  // Starts argv[0] (a path) with the arguments; false when it cannot.
  bool start(const std::vector<std::string>& argv, const RunOptions& options = {});

  void send(std::string_view bytes);
  // Sends the bytes one at a time with a pause after each.
  void sendPaced(std::string_view bytes, int pauseMs);
  // Reads output for about ms milliseconds.
  void pump(int ms);
  // Reads output until pred holds, the child ends, or the time is up.
  bool waitFor(const std::function<bool(const VirtualTerminal&)>& pred, int timeoutMs = 2000);
  bool waitForText(std::string_view utf8, int timeoutMs = 2000);
  // Reads output until nothing more comes for quietMs (at most timeoutMs).
  void settle(int quietMs = 50, int timeoutMs = 1000);

  const VirtualTerminal& screen() const { return *term_; }
  VirtualTerminal& screen() { return *term_; }
  std::string rowText(int row) const { return term_->rowText(row); }
  std::string rowCp437(int row) const { return term_->rowCp437(row); }

  // Bytes the child has written so far; resettable for measuring one key.
  size_t bytesWritten() const { return bytes_; }
  void resetByteCount() { bytes_ = 0; }
  // Everything the child wrote, when recording is on.
  bool record = false;
  std::string recorded;

  pid_t pid() const { return pid_; }
  void signal(int sig);
  // Sets the window size (the kernel sends SIGWINCH) and resizes the screen.
  void resize(int rows, int cols);
  // Waits for the child to end; false on timeout.
  bool waitExit(int timeoutMs = 2000);
  // Waits for the child to end without reading what it writes, as a terminal
  // that has stopped reading; false on timeout.
  bool waitExitUnread(int timeoutMs = 2000);
  // Waits until the child has stopped (Ctrl-Z); false on timeout.
  bool waitStopped(int timeoutMs = 2000);
  bool exited() const { return done_; }
  int exitCode() const;    // -1 unless it exited normally
  int termSignal() const;  // 0 unless a signal ended it

  // The pseudo-terminal's modes: as `stty -g` prints them, and as termios.
  std::string stty() const;
  struct termios modes() const;
  // The modes when the run started, before the child ran.
  const std::string& sttyAtStart() const { return sttyAtStart_; }

 private:
  bool readOnce(int timeoutMs);
  void reap(bool block, int flags = 0);
  int master_ = -1, slave_ = -1;
  std::string slaveName_;
  pid_t pid_ = -1;
  bool done_ = false;
  int status_ = 0;
  size_t bytes_ = 0;
  VirtualTerminal* term_ = nullptr;
  std::string sttyAtStart_;
};

// A run without any controlling terminal (a new session, standard streams
// not terminals): its exit status and what it wrote to stderr.
struct DetachedResult {
  bool finished = false;
  int exitCode = -1;
  int termSignal = 0;
  std::string output;  // stdout and stderr together
};
DetachedResult runWithoutTerminal(const std::vector<std::string>& argv, int timeoutMs = 2000);

// Byte strings of the keys as an xterm sends them.
namespace keys {
inline const std::string kUp = "\x1b[A", kDown = "\x1b[B", kRight = "\x1b[C", kLeft = "\x1b[D";
inline const std::string kHome = "\x1b[H", kEnd = "\x1b[F", kPgUp = "\x1b[5~", kPgDn = "\x1b[6~";
inline const std::string kCtrlHome = "\x1b[1;5H", kCtrlEnd = "\x1b[1;5F";
inline const std::string kCtrlLeft = "\x1b[1;5D", kCtrlRight = "\x1b[1;5C";
inline const std::string kCtrlPgUp = "\x1b[5;5~", kCtrlPgDn = "\x1b[6;5~";
inline const std::string kF1 = "\x1bOP", kF2 = "\x1bOQ", kF3 = "\x1bOR", kF5 = "\x1b[15~", kF10 = "\x1b[21~";
inline const std::string kShiftTab = "\x1b[Z", kEsc = "\x1b", kEnter = "\r", kTab = "\t", kBackspace = "\x7f";
}  // namespace keys

}  // namespace e2e
