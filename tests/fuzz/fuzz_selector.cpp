// The selector's texts on arbitrary input: the command line (with TITLE),
// the pattern split into directory and file parts, the full-path service that
// composes results, and whole runs on the memory console whose keys pick and
// type paths. Every store stays bounded and the window inside the screen.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/dosfs.h"
#include "console/memory_console.h"
#include "console/vio.h"
#include "fuzz_workdir.h"
#include "selector/result.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

bool terminatedWithin(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

void checkParsed(const SelectorState& s) {
  check(terminatedWithin(s.title, sizeof s.title));
  check(terminatedWithin(s.pattern, sizeof s.pattern));
  check(terminatedWithin(s.resultFileName, sizeof s.resultFileName));
  check(s.urc >= 0 && s.ulc >= 0 && s.rows >= 5 && s.cols >= 1);
  check(s.urc + s.rows <= kScreenRows - 1);
  check(s.ulc + kNameColumns * s.cols + 1 <= kScreenCols - 1);
}

void makeFile(const std::string& name) {
  if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
    std::fputs("x\n", f);
    std::fclose(f);
  }
}

}  // namespace

// The runs work in a scratch directory of their own.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  enterScratchDirectory(argc, argv, "fuzz_selector");
  for (const char* name : {"alpha.txt", "b c.txt", "caf\xC3\xA9.txt", "bad\xFF\xFE.txt",
                           "esc\x1b]0;t\x07.txt", "ctl\x01\x02.dat"})
    makeFile(name);
  makeFile(std::string(200, 'l') + ".txt");
  if (mkdir("sub", 0755) == 0) makeFile("sub/inner.dat");
  if (symlink("loop", "loop") != 0 || symlink("missing", "dangling") != 0) {
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool withTitle = data[0] & 1;
  std::vector<std::string> texts;
  std::string word;
  for (size_t i = 1; i <= size && texts.size() < 14; ++i) {
    if (i == size || data[i] == 0) {
      texts.push_back(word);
      word.clear();
    } else {
      word += char(data[i]);
    }
  }
  if (withTitle && !texts.empty())
    setenv("TITLE", texts.back().c_str(), 1);
  else
    unsetenv("TITLE");

  resetVideo();
  MemoryConsole mem;
  setConsoleBackend(&mem);
  SelectorState& s = selectorState();

  // The command line alone.
  std::vector<std::string> args = {"quorvane"};
  for (size_t i = 0; i < texts.size() && i < 12; ++i) args.push_back(texts[i]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  resetSelectorState(s);
  parseCommandLine(s, int(args.size()), argv.data());
  checkParsed(s);

  // Each text as a pattern, and as a path made full into stores of several sizes.
  for (const std::string& t : texts) {
    char pattern[kPathStore];
    copyText(pattern, sizeof pattern, t.c_str());
    char dirPart[kPathStore], filePart[kPathStore];
    std::memset(dirPart, 'D', sizeof dirPart);
    std::memset(filePart, 'F', sizeof filePart);
    splitPattern(pattern, dirPart, filePart);
    check(terminatedWithin(dirPart, sizeof dirPart) && terminatedWithin(filePart, sizeof filePart));
    check(dirPart[0] != 0 && dirPart[1] == ':');
    for (size_t n : {size_t(1), size_t(4), size_t(16), size_t(kPathStore)}) {
      std::vector<char> out(n, 'X');
      if (fullPath(t.c_str(), out.data(), n)) {
        check(terminatedWithin(out.data(), n));
        check(std::strlen(out.data()) >= 3 && out[1] == ':' && out[2] == '\\');
      }
    }
  }

  // A whole run: the last text is the keys; the result file stays in this
  // directory and is removed afterwards.
  if (args.size() > 10) {
    for (char& c : args[10])
      if (c == '/') c = '_';
    argv[10] = args[10].data();
  }
  // Likewise a file that the leading options name (--output=FILE, --output FILE).
  unsetenv("QUORVANE_OPTS");
  for (size_t i = 1; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
    for (size_t j = i; j <= i + 1 && j < args.size(); ++j)
      for (char& c : args[j])
        if (c == '/') c = '_';
    argv[i] = args[i].data();
    if (i + 1 < args.size()) argv[i + 1] = args[i + 1].data();
  }
  std::string keys = texts.empty() ? std::string() : texts.back();
  for (size_t i = 0; i < keys.size(); i += 8) mem.keys(keys.substr(i, 8));
  try {
    quorvaneMain(int(args.size()), argv.data());
  } catch (const ProgramExit&) {
  } catch (const KeysExhausted&) {
  }
  checkParsed(s);
  check(terminatedWithin(s.result, sizeof s.result));
  unlink(resultFileNameOf(s));
  unlink("MURAVELT.$$$");
  if (s.form == ResultForm::output) unlink(s.output.path);
  return 0;
}
