// Random key sequences through whole runs: every run ends through the exit
// function or by running out of keys, with the pass state consistent.
#include <random>

#include "selector_fixture.h"

namespace {

// The generator's seed is fixed, so each execution replays the same key sequences and a reported
// run number can be reproduced.
TEST_F(SelectorTest, RandomKeysKeepThePassConsistent) {
  dir("one/two");
  dir("Three");
  for (int i = 0; i < 45; ++i) file("n" + std::to_string(i) + (i % 3 ? ".txt" : ".c"));
  file("one/inner.txt");
  // clang-format off
  const std::vector<std::string> alphabet = {
      rawkey::kUp, rawkey::kDown, rawkey::kLeft, rawkey::kRight,
      rawkey::kPgUp, rawkey::kPgDn, rawkey::kHome, rawkey::kEnd,
      rawkey::kCtrlPgUp, rawkey::kCtrlPgDn, rawkey::kCtrlLeft, rawkey::kCtrlRight,
      rawkey::kF1, rawkey::kF2, rawkey::kF3, rawkey::kShiftTab,
      "\t", "\r", "\b", "n", "o", "T", "*", "\\", ":", ".", "1",
      rawkey::kEsc};
  // clang-format on
  std::mt19937 rng(20261220);
  for (int runIndex = 0; runIndex < 150; ++runIndex) {
    resetVideo();
    // Assigning in place drops keys left by a run that exited early, while the backend pointer set
    // in SetUp stays valid.
    mem = MemoryConsole();
    for (int k = 0; k < 120; ++k) {
      size_t pick = rng() % alphabet.size();
      // Three of four Esc picks become index 0, the Up key, leaving Esc about 1 key in 112 (1/28
      // times 1/4).
      if (alphabet[pick] == rawkey::kEsc && rng() % 4) pick = 0;  // end fewer runs early
      mem.keys(alphabet[pick]);
    }
    // Rows range from 5 to 19 and columns from 1 to 4; braces evaluate left to right, so rows are
    // drawn first.
    int code = run({"*.*", "3", "5", std::to_string(5 + rng() % 15), std::to_string(1 + rng() % 4)});
    EXPECT_TRUE(code == 0 || code == -1) << "run " << runIndex << " code " << code;
    const SelectorState& s = selectorState();
    // Keys ran out mid-pass, so the state is still that of a live window.
    if (code == -1) {
      ASSERT_GT(s.list.count, 0);
      EXPECT_GE(s.firstShown, 0) << runIndex;
      EXPECT_LT(s.firstShown, s.list.count) << runIndex;
      EXPECT_GE(s.cursorIndex, s.firstShown) << runIndex;
      EXPECT_LT(s.cursorIndex, s.list.count) << runIndex;
      EXPECT_LT(s.cursorIndex - s.firstShown, pageSize(s)) << runIndex;
      EXPECT_LE(s.win.bottom, 24);
      EXPECT_LE(s.win.right, 79);
      EXPECT_GE(s.win.top, 0);
      EXPECT_GE(s.win.left, 0);
    }
  }
}

}  // namespace
