// Giving the terminal back and taking it again from signal handlers: the
// termination signals, Ctrl-Z and its return, and resizes. Everything the
// handlers touch is prepared beforehand in fixed stores, and they use only
// async-signal-safe calls.
#pragma once
#include <termios.h>

#include <csignal>

struct TerminalHandback {
  int fd = -1;
  struct termios saved;  // the modes we found
  struct termios raw;    // the modes we run in
  char enter[256];       // taking the screen: alternate screen on
  int enterLength = 0;
  char leave[256];  // giving it back: colours reset, cursor shown, alternate screen off
  int leaveLength = 0;
};

// Set by the handlers, taken by the back end before it next draws.
extern volatile sig_atomic_t g_terminalResized;
extern volatile sig_atomic_t g_terminalResumed;
// Set by the back end while a frame goes out, which a signal may now cut
// short: the hand-back then first ends the sequence it was cut off in.
extern volatile sig_atomic_t g_terminalWriting;

// Readable after a resize or a return from Ctrl-Z, so a wait for a key can
// watch it and never miss one that lands just before the wait; drain it with
// drainTerminalWake.
int terminalWakeFd();
void drainTerminalWake();
// The record the handlers use; installs them. The record must live forever.
void installTerminalSignals(TerminalHandback* handback);
void setTerminalTerminationHook(void (*hook)());
// Gives the terminal back, once; safe in a signal handler. A terminal that
// does not read holds it for half a second at most.
void handBackTerminal();
// The same, when the program ends: it also sees that an interrupt character
// typed meanwhile does not make the terminal drop the hand-back.
void handBackTerminalForGood();
// Takes the terminal again after handBackTerminal (after a suspend).
void retakeTerminal();
// False while the terminal is given back (stopped, or continued in the
// background): nothing may be drawn on the shell's screen then.
bool terminalTaken();
// Ends the process as the signal does after the hook ran and the terminal was
// given back (also used when the terminal goes away under us).
[[noreturn]] void terminateBySignal(int sig);
// Blocks the signals whose handlers write to the terminal (while it is taken
// and given back).
void blockTerminalSignals(sigset_t* old);
void restoreSignalMask(const sigset_t* old);
