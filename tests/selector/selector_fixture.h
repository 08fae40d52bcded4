// A temporary directory tree to list, the memory console, and ways to run
// one pass or the whole program in-process.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "console/vio.h"
#include "scratch_dir.h"
#include "screen_text.h"
#include "selector/result.h"
#include "selector/selector_state.h"
#include "selector/text.h"

struct SelectorTest : ::testing::Test {
  MemoryConsole mem;
  ScratchDir scratch{"quorvane_test"};
  const std::string tmp = scratch.path;  // the fixture directory, the working directory

  void SetUp() override {
    resetVideo();
    setConsoleBackend(&mem);
    scratch.enter();
    unsetenv("TITLE");
    resetSelectorState(selectorState());
  }

  void file(const std::string& rel, const std::string& content = "x") {
    std::filesystem::path p = std::filesystem::path(tmp) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << content;
  }
  void dir(const std::string& rel) { std::filesystem::create_directories(std::filesystem::path(tmp) / rel); }

  // The console form of a path under the fixture: "C:\tmp\quorvane_test_x\rel".
  std::string cpath(const std::string& rel = "") const {
    std::string p = "C:" + tmp;
    if (!rel.empty()) p += "/" + rel;
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
  static std::string upper(std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
  }

  // One pass on `pattern` with the default window, run until the pass ends
  // or the keys run out; true when it ended.
  bool pass(const std::string& pattern) {
    SelectorState& s = selectorState();
    copyText(s.pattern, sizeof s.pattern, pattern.c_str());
    readScreen(s.saved);
    try {
      runSelector(s);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }

  // The whole program; the exit code, or -1 when the keys ran out first.
  int run(std::vector<std::string> args) {
    args.insert(args.begin(), "quorvane");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
      quorvaneMain(int(args.size()), argv.data());
    } catch (const ProgramExit& e) {
      return e.code;
    } catch (const KeysExhausted&) {
      return -1;
    }
    return -2;
  }

  std::string readFile(const std::string& name) const {
    std::ifstream in(std::filesystem::path(tmp) / name, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(std::filesystem::path(tmp) / name);
  }

  static std::vector<std::string> listTexts() {
    std::vector<std::string> v;
    const EntryList& l = selectorState().list;
    for (int i = 0; i < l.count; ++i) v.push_back(l.entries[i].text);
    return v;
  }
  static std::vector<std::string> shownTexts() {
    std::vector<std::string> v;
    const EntryList& l = selectorState().list;
    for (int i = 0; i < l.count; ++i) v.push_back(l.entries[i].shown);
    return v;
  }
  static std::pair<int, int> cursor() {
    int r, c;
    VioGetCurPos(&r, &c);
    return {r, c};
  }
};

// Default window: frame rows 12-24, columns 12-77; grid rows 16-23, 4 columns.
constexpr int kGridRow = 16, kGridCol = 13;
