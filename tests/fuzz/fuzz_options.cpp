// The viewer's command line alone, on arbitrary words: the window always
// stays inside the screen with room for its frame and text, and the file
// name's index is one the program can read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "viewer/options.h"
#include "viewer/viewer_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Words are separated by zero bytes; at most 16 of them.
  std::vector<std::string> args = {"kavo"};
  std::string word;
  for (size_t i = 0; i <= size && args.size() < 17; ++i) {
    if (i == size || data[i] == 0) {
      args.push_back(word);
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const int argc = int(args.size());

  ViewerState& s = viewerState();
  s = ViewerState{};
  int fileArg = parseOptions(s, argc, argv.data());
  if (fileArg < 1 || fileArg > argc) std::abort();
  // The text area before the frame: rows 1-23, columns 0-79, at least six
  // rows and 34 columns, so the frame and the status figures fit.
  if (s.topRow < 1 || s.bottomRow > 23 || s.bottomRow - s.topRow < 5) std::abort();
  if (s.leftCol < 0 || s.rightCol > 79 || s.rightCol - s.leftCol < 33) std::abort();
  // Every word also reads as a number without going past its end.
  for (int i = 1; i < argc; ++i) (void)readNumber(argv[size_t(i)]);
  return 0;
}
