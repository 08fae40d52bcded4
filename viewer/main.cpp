// The kavo program: the terminal back end, then the viewer's main flow.
#include <cstdio>
#include <string>

#include "console/backend.h"
#include "console/terminal.h"
#include "viewer/viewer_state.h"

int main(int argc, char** argv) {
  std::string error;
  ConsoleBackend* backend = openTerminalConsole(TerminalOptions{}, &error);
  if (!backend) {
    std::fprintf(stderr, "kavo: no terminal to show the file on: %s\n", error.c_str());
    return 4;
  }
  setConsoleBackend(backend);
  return kavoMain(argc, argv);
}
