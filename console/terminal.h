// The terminal back end: draws the video buffer on the controlling terminal
// through the incremental renderer, with what terminfo says the terminal can
// do, and decodes the terminal's key sequences into raw key bytes.
#pragma once
#include <string>

#include "console/backend.h"

struct TerminalOptions {
  // The alternate screen for the programs' windows; the normal screen for the
  // selector's documentation pages, which stay after the program ends.
  bool alternateScreen = true;
};

// Opens /dev/tty and takes it over, or returns nullptr with *error set when
// there is no controlling terminal. The back end lives until the process ends
// and gives the terminal back on every way out, signals included.
ConsoleBackend* openTerminalConsole(const TerminalOptions& options, std::string* error);

// Runs first when SIGINT, SIGTERM, SIGHUP or SIGQUIT ends the program, before
// the terminal is given back (the selector writes its cancel result here).
// It must use only async-signal-safe calls.
void setTerminationHook(void (*hook)());
