// A whole screen checked against a text file of what it should show: one
// line a row, each cell's glyph in UTF-8 as a terminal shows it, the blanks
// at a row's end left out. The files live in the area's screens/ folder
// (KQ_SCREENS_DIR). Run a test with KQ_WRITE_SCREENS=1 in the environment to
// write its files from the screens instead; read the difference before
// keeping it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/codepage.h"
#include "console/memory_console.h"
#include "console/vio.h"

#ifndef KQ_SCREENS_DIR
#error "a test that compares screens with files defines KQ_SCREENS_DIR"
#endif

inline std::string screenGlyphs() {
  std::string text;
  for (int r = 0; r < kScreenRows; ++r) {
    std::string row;
    size_t kept = 0;
    for (int c = 0; c < kScreenCols; ++c) {
      uint8_t b = cellChar(r, c);
      char glyph[4];
      row.append(glyph, size_t(encodeUtf8(cp437ToUnicode(b), glyph)));
      if (b != ' ' && b != 0) kept = row.size();
    }
    row.resize(kept);
    text += row + "\n";
  }
  return text;
}

// `shown` (a screenGlyphs text) against the file `name` in KQ_SCREENS_DIR.
inline ::testing::AssertionResult screenMatchesFile(const std::string& name, const std::string& shown) {
  const std::string path = std::string(KQ_SCREENS_DIR) + "/" + name;
  if (std::getenv("KQ_WRITE_SCREENS")) {
    std::ofstream(path, std::ios::binary) << shown;
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return ::testing::AssertionFailure() << "no file " << path << " (KQ_WRITE_SCREENS=1 writes it)";
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() == shown) return ::testing::AssertionSuccess();
  std::istringstream want(expected.str()), got(shown);
  std::string a, b;
  for (int row = 0;; ++row) {
    bool moreWant = bool(std::getline(want, a)), moreGot = bool(std::getline(got, b));
    if (!moreWant && !moreGot) break;
    if (a != b || moreWant != moreGot)
      return ::testing::AssertionFailure() << name << ", row " << row << ":\n  expected: " << a
                                           << "\n  shown:    " << b << "\nwhole screen:\n"
                                           << shown;
  }
  return ::testing::AssertionFailure() << name << " differs in its line ends";
}

// One run of a program on the memory console and the screen it should show.
struct ScreenCase {
  const char* name;  // also the file's name, with .txt
  std::vector<std::string> args;
  std::vector<std::string> keys;  // one key batch each
  long afterBatch;                // the screen at the wait after this batch (-1: the first wait)
};
inline void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

// Keeps the screen of every wait of a run, by the key batch just used up;
// matches() then compares the one a case names with its file.
struct ScreenRecorder {
  std::map<long, std::string> shown;
  explicit ScreenRecorder(MemoryConsole& mem) {
    mem.onWait = [this](MemoryConsole& m) { shown[m.batchIndex] = screenGlyphs(); };
  }
  ::testing::AssertionResult matches(const ScreenCase& c) const {
    auto it = shown.find(c.afterBatch);
    if (it == shown.end()) return ::testing::AssertionFailure() << "no wait after batch " << c.afterBatch;
    return screenMatchesFile(std::string(c.name) + ".txt", it->second);
  }
};
