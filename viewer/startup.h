// The viewer's main flow from the command line to the key loop, and every way
// out: the failure messages with their key, the earlier screen given back,
// the cursor hidden, the exit code.
#pragma once
#include <cstdint>

struct ViewerState;

// The whole program once main has scanned the options for --help and
// --version (viewerInfoText): infoText is what the scan found, written
// through the console and the end of the run; null for a run on the file.
int kavoMain(const char* infoText, int argc, char** argv);
// The same with the scan made here: for running the program in-process.
int kavoMain(int argc, char** argv);

// The message lines of failAndQuit.
struct MessageLine {
  const char* text;
  int row, col;
  uint8_t attr;
};

// The index mode's opening of a named file (the console's reading of the
// name first, then the name as it is) or of standard input.
bool openNamedIndex(ViewerState& s, const char* name, bool standardInput);

// Holds "kavo: NAME: reason" for standard error after the hand-back.
void noteViewerFailure(const char* reason);
// Holds "kavo: text" (its control characters as '?') the same way.
void noteViewerMessage(const char* text);
// Writes the lines, waits for a key, gives the earlier screen back and ends.
[[noreturn]] void failAndQuit(const ViewerState& s, const MessageLine* lines, int count, int exitCode);
[[noreturn]] void quitViewer(const ViewerState& s, int exitCode);
// Every ending for want of memory: "Insufficient Memory" and the prompt two
// rows below on the screen, the reason held for standard error, the key,
// the exit code.
[[noreturn]] void insufficientMemory(const ViewerState& s, const char* prompt, int exitCode);
