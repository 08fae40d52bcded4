// The kavo program: --help and --version answered without a terminal, then
// the terminal back end and the viewer's main flow.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/backend.h"
#include "console/terminal.h"
#include "viewer/options.h"
#include "viewer/startup.h"

int main(int argc, char** argv) {
  if (const char* text = viewerInfoText(argc, argv)) {
    if (std::fputs(text, stdout) < 0 || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "kavo: standard output: %s\n", std::strerror(errno));
      return 1;
    }
    return 0;
  }
  std::string error;
  ConsoleBackend* backend = openTerminalConsole(TerminalOptions{}, &error);
  if (!backend) {
    std::fprintf(stderr, "kavo: no terminal to show the file on: %s\n", error.c_str());
    return 4;
  }
  setConsoleBackend(backend);
  return kavoMain(argc, argv);
}
