// The kavo program: --help and --version answered without a terminal, then
// the terminal back end and the viewer's main flow.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/backend.h"
#include "console/std_streams.h"
#include "console/terminal.h"
#include "viewer/options.h"
#include "viewer/pager.h"
#include "viewer/startup.h"

int main(int argc, char** argv) {
  guardStandardStreams();
  const char* infoText = viewerInfoText(argc, argv);
  if (infoText) {
    if (int err = writeStandardOutputText(infoText); err != 0) {
      std::fprintf(stderr, "kavo: standard output: %s\n", std::strerror(err));
      return 1;
    }
    return 0;
  }
  // A pager's work that needs no screen: output that is no terminal, an
  // input that fits in the window.
  if (int code = runWithoutScreen(argc, argv); code >= 0) return code;
  std::string error;
  ConsoleBackend* backend = openTerminalConsole(TerminalOptions{}, &error);
  if (!backend) {
    std::fprintf(stderr, "kavo: no terminal to show the file on: %s\n", error.c_str());
    return 4;
  }
  setConsoleBackend(backend);
  // A file-size limit then fails the spool's write with EFBIG, which ends a
  // stream as a full disk does, instead of ending the viewer.
  std::signal(SIGXFSZ, SIG_IGN);
  return kavoMain(infoText, argc, argv);
}
