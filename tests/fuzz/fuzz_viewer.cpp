// The whole viewer on arbitrary input: options, file bytes and keys from the
// fuzzer, memory under an arbitrary budget. Nothing may read or write outside
// its store, whatever the file or the keys.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "console/vio.h"
#include "fuzz_workdir.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

namespace {

// Input: option bytes up to the first 0xFF, file bytes up to the next, keys after.
std::string take(const uint8_t*& p, const uint8_t* end) {
  std::string s;
  while (p < end && *p != 0xFF) s += char(*p++);
  if (p < end) ++p;
  return s;
}

}  // namespace

// The runs work in a scratch directory of their own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  enterScratchDirectory(argc, argv, "fuzz_viewer");
  // "-L -" reads standard input: it must end at once, whatever the fuzzer was started from.
  int null = open("/dev/null", O_RDONLY);
  if (null >= 0) dup2(null, STDIN_FILENO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  std::string options = take(p, end);
  std::string file = take(p, end);
  std::string keys(reinterpret_cast<const char*>(p), size_t(end - p));

  std::FILE* f = std::fopen("input", "wb");
  if (!f) return 0;
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);

  // Options: blank-separated words; a leading byte picks a memory budget.
  long long budget = -1;
  if (!options.empty() && uint8_t(options[0]) < 16) {
    budget = 12000 + (long long)uint8_t(options[0]) * 6000;
    options.erase(0, 1);
  }
  std::vector<std::string> args = {"kavo"};
  std::string word;
  for (char c : options + " ") {
    if (c == ' ' || c == '\0') {
      if (!word.empty()) args.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  args.push_back("input");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  resetVideo();
  MemoryConsole mem;
  // Keys in batches of up to eight, so some are typed ahead and some are not.
  for (size_t i = 0; i < keys.size(); i += 8) mem.keys(keys.substr(i, 8));
  setConsoleBackend(&mem);
  setViewerMemoryBudget(budget);
  try {
    kavoMain(int(args.size()), argv.data());
  } catch (const ProgramExit&) {
  } catch (const KeysExhausted&) {
  }
  resetViewerState();
  return 0;
}
