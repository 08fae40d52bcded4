// Both programs started with a standard stream closed, or with standard
// input that holds no file to view (a directory, the terminal itself). A
// closed descriptor is never taken by a file the program opens later: what
// would be read or written there is refused as a closed stream, with the
// exit status of the failure it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"
#include "scratch_run.h"

namespace {

namespace keys = e2e::keys;

struct StreamCase {
  const char* name;
  std::string command;  // a shell command; KAVO and QUORVANE stand for the programs
  const char* ready;    // the text that shows the program waits for keys; null: none
  std::vector<std::string> keys;
  int code;
  const char* message;  // on the shell's screen after the hand-back
};
void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

struct StandardStreams : e2e::ScratchRun, ::testing::WithParamInterface<StreamCase> {
  StandardStreams() : ScratchRun("standard_streams") {}
};

std::string withPrograms(std::string command) {
  for (auto [name, program] :
       {std::pair<std::string, std::string>{"KAVO", "kavo"}, {"QUORVANE", "quorvane"}}) {
    for (size_t at; (at = command.find(name)) != std::string::npos;)
      command.replace(at, name.size(), "'" + e2e::buildPath(program) + "'");
  }
  return command;
}

TEST_P(StandardStreams, AreRefusedAsTheyAre) {
  const StreamCase& c = GetParam();
  std::ofstream(dir + "/notes.txt") << "one\ntwo\n";
  std::string script = withPrograms(c.command) + "; echo \"rc=$?\"; sleep 0.3";
  ASSERT_TRUE(run.start({"/bin/sh", "-c", script}, here()));
  if (c.ready) {
    ASSERT_TRUE(run.waitForText(c.ready)) << run.screen().dump();
  }
  for (const std::string& k : c.keys) {
    run.settle();
    run.send(k);
  }
  ASSERT_TRUE(run.waitForText("rc=" + std::to_string(c.code))) << run.screen().dump();
  // The rows joined: a long message wraps onto the next.
  std::string shown = run.screen().dump();
  shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
  EXPECT_NE(shown.find(c.message), std::string::npos) << run.screen().dump();
  // Nothing meant for the stream reached the terminal instead.
  EXPECT_FALSE(run.screen().contains(dir + "/notes.txt")) << run.screen().dump();
  ASSERT_TRUE(run.waitExit());
  expectHandedBack();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StandardStreams,
    ::testing::Values(StreamCase{"SelectorPrintsOntoClosedOutput",
                                 "QUORVANE --print '*.*' >&-",
                                 "Directory of:",
                                 {"n", keys::kEnter},
                                 2,
                                 "quorvane: cannot write the result to standard output: Bad file descriptor"},
                      StreamCase{"SelectorHelpOntoClosedOutput",
                                 "QUORVANE --help >&-",
                                 nullptr,
                                 {},
                                 1,
                                 "quorvane: standard output: Bad file descriptor"},
                      StreamCase{"ViewerHelpOntoClosedOutput",
                                 "KAVO --help >&-",
                                 nullptr,
                                 {},
                                 1,
                                 "kavo: standard output: Bad file descriptor"},
                      StreamCase{"ViewerDashFromClosedInput",
                                 "KAVO -L - <&-",
                                 "Unable to open input file:",
                                 {"x"},
                                 4,
                                 "kavo: -: standard input is closed"},
                      StreamCase{"ViewerFromClosedInput",
                                 "KAVO -L <&-",
                                 "Unable to open input file:",
                                 {"x"},
                                 4,
                                 "kavo: -: standard input is closed"},
                      StreamCase{"ViewerDashFromADirectory",
                                 "KAVO -L - < .",
                                 "Unable to open input file:",
                                 {"x"},
                                 4,
                                 "kavo: -: Is a directory"},
                      StreamCase{"ViewerDashFromTheTerminal",
                                 "KAVO -L -",
                                 "Unable to open input file:",
                                 {"x"},
                                 4,
                                 "kavo: -: standard input is a terminal"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
