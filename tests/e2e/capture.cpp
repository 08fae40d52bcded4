// e2e_capture: runs a program on the end-to-end harness's pseudo-terminal,
// types keys, and writes the 80x25 screen as text, one line a row: the
// screenshots in the README are made with it (scripts/readme-captures.sh).
//
//   e2e_capture [-d dir] [-e NAME=value]... [-w text] [-k keys]... [-o file] -- program args...
//
// -w waits for text on the screen first; each -k types keys (\e ESC, \r, \t,
// \\, \xHH) and waits for the screen to settle. At the end ESC is typed and
// the program is given a moment to end.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

std::string unescape(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\' || i + 1 == in.size()) {
      out += in[i];
      continue;
    }
    char c = in[++i];
    if (c == 'e')
      out += '\x1b';
    else if (c == 'r')
      out += '\r';
    else if (c == 't')
      out += '\t';
    else if (c == 'n')
      out += '\n';
    else if (c == 'x' && i + 2 < in.size()) {
      out += char(std::stoi(in.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else
      out += c;
  }
  return out;
}

int usage() {
  std::fprintf(stderr,
               "usage: e2e_capture [-d dir] [-e NAME=value]... [-w text] [-k keys]... [-o file] -- program "
               "args...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  e2e::RunOptions options;
  std::string waitText, outFile;
  std::vector<std::string> keys, program;
  int i = 1;
  for (; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--") {
      ++i;
      break;
    }
    if (i + 1 >= argc) return usage();
    std::string v = argv[++i];
    if (a == "-d")
      options.workdir = v;
    else if (a == "-e")
      options.env.push_back(v);
    else if (a == "-w")
      waitText = v;
    else if (a == "-k")
      keys.push_back(unescape(v));
    else if (a == "-o")
      outFile = v;
    else
      return usage();
  }
  for (; i < argc; ++i) program.emplace_back(argv[i]);
  if (program.empty()) return usage();

  e2e::PtyRun run;
  if (!run.start(program, options)) {
    std::fprintf(stderr, "e2e_capture: cannot start %s\n", program[0].c_str());
    return 1;
  }
  if (!waitText.empty() && !run.waitForText(waitText)) {
    std::fprintf(stderr, "e2e_capture: \"%s\" never appeared; the screen was:\n%s", waitText.c_str(),
                 run.screen().dump().c_str());
    return 1;
  }
  run.settle(100);
  for (const std::string& k : keys) {
    run.send(k);
    run.settle(100);
  }
  std::string screen = run.screen().dump();
  if (outFile.empty()) {
    std::cout << screen;
  } else {
    std::ofstream out(outFile, std::ios::binary);
    out << screen;
    if (!out) {
      std::fprintf(stderr, "e2e_capture: cannot write %s\n", outFile.c_str());
      return 1;
    }
  }
  run.send(e2e::keys::kEsc);
  run.waitExit(1000);
  return 0;
}
