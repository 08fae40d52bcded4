// The quorvane program: answers --help and --version without a terminal,
// opens the terminal (its normal screen for the documentation pages), arms
// the cancel result for a signal ending, and runs the selector.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/backend.h"
#include "console/std_streams.h"
#include "console/terminal.h"
#include "selector/selector_state.h"

namespace {

// A signal ending: the host form's empty FILE, or the result file's empty line.
void onSignalEnding() {
  if (hostFormChosen())
    writeHostCancelSignalSafe();
  else
    writeCancelResultSignalSafe();
}

}  // namespace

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
  if (!backend) {
    if (options.form != ResultForm::resultFile) return hostResultWithoutTerminal(options, error.c_str());
    return quorvaneWithoutTerminal(positional, rest, error.c_str());
  }
  setTerminationHook(onSignalEnding);
  setConsoleBackend(backend);
  return quorvaneMain(argc, argv);
}
