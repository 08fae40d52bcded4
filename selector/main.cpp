// The quorvane program: reads the long options and answers --help and
// --version without a terminal, opens the terminal (its normal screen for the
// documentation pages), lets the cancel result answer a signal ending, and
// runs the selector on the options read.
#include <string>

#include "console/backend.h"
#include "console/std_streams.h"
#include "console/terminal.h"
#include "selector/result.h"
#include "selector/selector_state.h"

int main(int argc, char** argv) {
  guardStandardStreams();
  LongOptions options;
  readLongOptions(options, argc, argv);
  int code = answerInfoOptions(options);
  if (code >= 0) return code;
  int positional = argc - options.taken;
  char** rest = argv + options.taken;

  TerminalOptions terminal;
  terminal.alternateScreen = !(positional == 2 && isDocumentationSwitch(rest[1]));
  std::string error;
  ConsoleBackend* backend = openTerminalConsole(terminal, &error);
  if (!backend) return quorvaneWithoutTerminal(options, argc, argv, error.c_str());
  setTerminationHook(writeCancelResultSignalSafe);
  setConsoleBackend(backend);
  return quorvaneMain(options, argc, argv);
}
