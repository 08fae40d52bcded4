// The whole viewer on arbitrary input: options, file bytes and keys from the
// fuzzer, memory under an arbitrary budget. Nothing may read or write outside
// its store, whatever the file or the keys.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "console/vio.h"
#include "viewer/viewer_state.h"

namespace {

std::vector<std::string> g_absoluteArgs;

// Input: option bytes up to the first 0xFF, file bytes up to the next, keys after.
std::string take(const uint8_t*& p, const uint8_t* end) {
  std::string s;
  while (p < end && *p != 0xFF) s += char(*p++);
  if (p < end) ++p;
  return s;
}

}  // namespace

// The target runs in a directory of its own, where the input file and the
// field file go; the fuzzer's own paths (corpus, artifacts) are made absolute
// first so they still name what they named.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) std::abort();
  g_absoluteArgs.reserve(size_t(*argc));
  for (int i = 0; i < *argc; ++i) {
    std::string a = (*argv)[i];
    const std::string prefix = "-artifact_prefix=";
    if (a.rfind(prefix, 0) == 0 && a.size() > prefix.size() && a[prefix.size()] != '/')
      a = prefix + cwd + "/" + a.substr(prefix.size());
    else if (i > 0 && !a.empty() && a[0] != '-' && a[0] != '/')
      a = std::string(cwd) + "/" + a;
    g_absoluteArgs.push_back(a);
  }
  static std::vector<char*> pointers;
  for (auto& a : g_absoluteArgs) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  *argv = pointers.data();
  char templ[] = "/tmp/fuzz_viewer_XXXXXX";
  if (!mkdtemp(templ) || chdir(templ) != 0) std::abort();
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
