// The quorvane program: opens the terminal (its normal screen for the
// documentation pages), arms the cancel result for a signal ending, and runs
// the selector.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/backend.h"
#include "console/terminal.h"
#include "selector/selector_state.h"

int main(int argc, char** argv) {
  TerminalOptions options;
  options.alternateScreen = !(argc == 2 && isDocumentationSwitch(argv[1]));
  std::string error;
  ConsoleBackend* backend = openTerminalConsole(options, &error);
  if (!backend) return quorvaneWithoutTerminal(argc, argv, error.c_str());
  setTerminationHook(writeCancelResultSignalSafe);
  // The terminal is handed back before exit handlers run: a failure message
  // printed here is seen on the shell's screen.
  std::atexit([] { std::fputs(pendingExitMessage(), stderr); });
  setConsoleBackend(backend);
  return quorvaneMain(argc, argv);
}
