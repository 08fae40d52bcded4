// A fixture that runs the viewer in-process on the memory console, in a
// temporary working directory of its own (the field file lands there).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "scratch_dir.h"
#include "screen_text.h"
#include "viewer/line_access.h"
#include "viewer/marking.h"
#include "viewer/options.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"

// The characters of one row of a saved screen.
inline std::string imageRowText(const ScreenImage& image, int row) {
  std::string s;
  for (int c = 0; c < kScreenCols; ++c) s += char(image.bytes[(row * kScreenCols + c) * 2]);
  return s;
}

struct RunResult {
  int exitCode = -1;  // -1: the run was still going when the keys ran out
  bool keysExhausted = false;
};

struct ViewerTest : ::testing::Test {
  MemoryConsole mem;
  ScratchDir scratch{"kavo_test"};
  const std::filesystem::path dir = scratch.path;

  void SetUp() override {
    resetVideo();
    setConsoleBackend(&mem);
    setViewerMemoryBudget(-1);
    unsetenv("KAVO");  // the user's own default options would change every screen
    scratch.enter();
  }
  void TearDown() override {
    resetViewerState();
    setViewerMemoryBudget(-1);
  }

  static void writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary);
    f << bytes;
  }
  // Lines of `width` characters plus a line feed, each starting with its number.
  static std::string numberedLines(int count, int width = 10) { return dottedLines(count, width, "L"); }

  RunResult run(std::vector<std::string> args) {
    args.insert(args.begin(), "kavo");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    RunResult r;
    try {
      kavoMain(int(args.size()), argv.data());
    } catch (const ProgramExit& e) {
      r.exitCode = e.code;
    } catch (const KeysExhausted&) {
      r.keysExhausted = true;
    }
    return r;
  }

  // Runs on `file` with these key batches; the run stops when they are used up.
  RunResult view(std::vector<std::string> args, std::vector<std::string> batches = {}) {
    for (std::string& b : batches) mem.keys(std::move(b));
    return run(std::move(args));
  }

  static std::string readBytes(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  ViewerState& st() { return viewerState(); }
  const LineTable& table() { return viewerState().table; }
  std::string lineText(int index) {
    LineView v = lineView(viewerState(), index);
    return std::string(reinterpret_cast<const char*>(v.data), size_t(v.length)) + (v.lineFeed ? "\n" : "");
  }
};

// The viewer under a UTF-8 locale, for the text view; again() makes ready for
// another run in the same test.
struct Utf8ViewerTest : ViewerTest {
  void SetUp() override {
    ViewerTest::SetUp();
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override {
    unsetenv("LC_ALL");
    ViewerTest::TearDown();
  }
  void again() {
    resetViewerState();
    resetVideo();
    mem = MemoryConsole();
  }
};

// `count` lines of seven digits and a line feed.
inline std::string eightByteLines(int count) {
  std::string s;
  char line[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%07d\n", i);
    s += line;
  }
  return s;
}
