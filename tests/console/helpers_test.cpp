/*
 * Checks the console helpers for frames, clearing, key decoding and program exit against a console
 * held in memory. The helpers take no console argument: they work on one shared screen and on the
 * back end last given to setConsoleBackend, so each test has to install its own first. Drawing
 * tests read the cells back from the shared screen. Key tests script raw bytes and then read the
 * byte that follows, which shows that a decoder took its key whole. With this back end an exit
 * arrives as a ProgramExit exception, so a test can go on and look at what was left behind.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "console/console.h"
#include "console/memory_console.h"
#include "screen_text.h"
#include "selector/screen_keys.h"
#include "viewer/screen_keys.h"

namespace {

// The screen and the current back end outlive a test, so SetUp renews both; otherwise cells from
// an earlier test would show through.
struct HelpersTest : ::testing::Test {
  MemoryConsole mem;
  void SetUp() override {
    resetVideo();
    setConsoleBackend(&mem);
  }
};

TEST_F(HelpersTest, FrameDrawsOutlineOnlyInOneAttribute) {
  fillPattern();
  ScreenImage before;
  readScreen(before);
  drawBoxFrame(2, 10, 6, 20, 15, kDoubleFrame);
  // Columns 10 to 20 make 11 cells: two corners and nine line characters between them.
  EXPECT_EQ(rowText(2, 10, 11), "\xC9" + std::string(9, '\xCD') + "\xBB");
  EXPECT_EQ(rowText(6, 10, 11), "\xC8" + std::string(9, '\xCD') + "\xBC");
  for (int r = 3; r <= 5; ++r) {
    EXPECT_EQ(cellChar(r, 10), 0xBA);
    EXPECT_EQ(cellChar(r, 20), 0xBA);
    // The inside is untouched.
    EXPECT_EQ(cellChar(r, 11), before.bytes[(r * 80 + 11) * 2]);
    // A cell is two bytes, character then attribute: cell (3, 11) starts at (3 * 80 + 11) * 2 =
    // 502 and its attribute is byte 503.
    EXPECT_EQ(cellAttr(r, 11), before.bytes[(r * 80 + 11) * 2 + 1]);
  }
  EXPECT_TRUE(allAttr(2, 10, 11, 15));
  EXPECT_EQ(cellAttr(4, 20), 15);
}

TEST_F(HelpersTest, FrameEdgeCases) {
  // Corners touch when right = left + 1; no side rows when bottom = top + 1.
  drawBoxFrame(0, 0, 1, 1, 0x30, kSingleFrame);
  EXPECT_EQ(rowText(0, 0, 3), "\xDA\xBF ");
  EXPECT_EQ(rowText(1, 0, 3), "\xC0\xD9 ");
  // A box wider than 81 columns draws 81 at the most and never past the screen.
  resetVideo();
  drawBoxFrame(3, 0, 5, 200, 0x30, kSingleFrame);
  EXPECT_EQ(cellChar(3, 0), 0xDA);
  EXPECT_EQ(cellChar(3, 79), 0xC4);
  // The 81st character of each line runs on to the next row, like any write.
  EXPECT_EQ(cellChar(4, 0), 0xB3);  // the top-right corner, then the side over it
  EXPECT_EQ(cellChar(5, 79), 0xC4);
  // The bottom line starts at cell 400, so its 81st character lands on cell 480, which is (6, 0).
  // The box has no side on that row, so the corner stays.
  EXPECT_EQ(cellChar(6, 0), 0xD9);
  EXPECT_EQ(cellChar(6, 1), ' ');
}

TEST_F(HelpersTest, ClearsFillEveryCellAndLeaveTheCursor) {
  fillPattern();
  // Set once before both clears and read after them, so either one moving the cursor would show.
  VioSetCurPos(7, 9);
  clearScreenViewer(0x17);
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(rowText(r), std::string(80, ' '));
    EXPECT_TRUE(allAttr(r, 0, 80, 0x17));
  }
  fillPattern();
  clearScreenSelector(3);
  for (int r = 0; r < 25; ++r) EXPECT_TRUE(allAttr(r, 0, 80, 3));
  int row, col;
  VioGetCurPos(&row, &col);
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 9);
}

// Raw key bytes and the code each of the two decoders must return. The codes need more than a
// byte, as one of them is 260.
struct KeyCase {
  const char* name;
  std::string raw;
  int16_t viewer;
  int16_t selector;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// control bytes.
void PrintTo(const KeyCase& k, std::ostream* os) { *os << k.name; }

class KeyDecodeTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecodeTest, BothDecodersGiveTheTableValue) {
  const KeyCase& k = GetParam();
  {
    // Reading uses the bytes up, so each decoder gets a console of its own with the same script.
    MemoryConsole mem(k.raw + "x");
    setConsoleBackend(&mem);
    EXPECT_EQ(readViewerKey(), k.viewer) << k.name;
    EXPECT_EQ(readRawKey(), 'x');  // nothing of the key is left over
  }
  {
    MemoryConsole mem(k.raw + "x");
    setConsoleBackend(&mem);
    EXPECT_EQ(readKeyCode(), k.selector) << k.name;
    EXPECT_EQ(readRawKey(), 'x');
  }
}

using rawkey::ext;
// An extended key becomes its scan code plus 128, whichever prefix it has: Up is 72 + 128 = 200.
// Ctrl-PgUp is where the decoders differ, 132 + 128 = 260 in the viewer but plain 132 in the
// selector. A typed byte 199 gives the same code as Home, 71 + 128.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyDecodeTest,
    ::testing::Values(KeyCase{"Backspace", "\b", 8, 8}, KeyCase{"Tab", "\t", 9, 9},
                      KeyCase{"Enter", "\r", 13, 13}, KeyCase{"Esc", "\x1b", 27, 27},
                      KeyCase{"ShiftTab", ext(15, 0), 143, 143}, KeyCase{"F1", ext(59, 0), 187, 187},
                      KeyCase{"F2", ext(60, 0), 188, 188}, KeyCase{"F3", ext(61, 0), 189, 189},
                      KeyCase{"F5", ext(63, 0), 191, 191}, KeyCase{"F10", ext(68, 0), 196, 196},
                      KeyCase{"Home", ext(71), 199, 199}, KeyCase{"Up", ext(72), 200, 200},
                      KeyCase{"PgUp", ext(73), 201, 201}, KeyCase{"Left", ext(75), 203, 203},
                      KeyCase{"Right", ext(77), 205, 205}, KeyCase{"End", ext(79), 207, 207},
                      KeyCase{"Down", ext(80), 208, 208}, KeyCase{"PgDn", ext(81), 209, 209},
                      KeyCase{"CtrlLeft", ext(115), 243, 243}, KeyCase{"CtrlRight", ext(116), 244, 244},
                      KeyCase{"CtrlEnd", ext(117), 245, 245}, KeyCase{"CtrlPgDn", ext(118), 246, 246},
                      KeyCase{"CtrlHome", ext(119), 247, 247}, KeyCase{"CtrlPgUp", ext(132), 260, 132},
                      KeyCase{"Typed199IsHome", "\xC7", 199, 199}, KeyCase{"Letter", "a", 'a', 'a'},
                      KeyCase{"HomeWithPrefix0", ext(71, 0), 199, 199}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpersTest, WaitForKeyTakesAnExtendedKeyWhole) {
  mem.keys(rawkey::kPgDn + "q");
  // If only the prefix were taken, the next read would give the scan code 81, which is 'Q', and
  // not 'q'.
  waitForKey();
  EXPECT_EQ(readRawKey(), 'q');
  mem.keys(rawkey::kF1 + "z");
  waitForKey();
  EXPECT_EQ(readViewerKey(), 'z');
}

TEST_F(HelpersTest, FlushDropsKeysTypedAhead) {
  // Each keys() call adds a separate batch. The flush drops what is left of the batch being read,
  // "bc", and keeps the later "d".
  mem.keys("abc").keys("d");
  EXPECT_EQ(readRawKey(), 'a');
  EXPECT_TRUE(keyIsWaiting());
  KbdFlushBuffer();
  EXPECT_FALSE(keyIsWaiting());
  EXPECT_EQ(readRawKey(), 'd');
  EXPECT_THROW(readRawKey(), KeysExhausted);
}

TEST_F(HelpersTest, KeysTypedAheadAtTheStartCanBeFlushed) {
  MemoryConsole ahead;
  // Makes the first batch count as typed before any read, so the flush drops "xyz" and leaves "k".
  ahead.typedAhead = true;
  ahead.keys("xyz").keys("k");
  setConsoleBackend(&ahead);
  KbdFlushBuffer();
  EXPECT_EQ(readRawKey(), 'k');
}

TEST_F(HelpersTest, ExitIsInterceptedWithItsCode) {
  try {
    exitProgram(5);
    // Reached only if exitProgram returns, which it must not.
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 5);
  }
  EXPECT_TRUE(mem.exited);
}

// --help and --version in-process: the text through the back end, and a
// stream that lost it told after the hand-back with exit 1, not 0.
TEST_F(HelpersTest, InfoTextEndsTheRunWithWhetherItWasWritten) {
  struct Case {
    int stdoutErrno, exitCode;
    const char* held;
  } cases[] = {{0, 0, ""}, {ENOSPC, 1, "kavo: standard output: No space left on device\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stdoutErrno);
    // Assigning into mem keeps its address, so the back end installed by SetUp stays in place with
    // fresh state.
    mem = MemoryConsole();
    mem.stdoutScreen = false;
    mem.stdoutErrno = c.stdoutErrno;
    try {
      exitWithInfoText("kavo", "Usage: kavo\n");
      FAIL();
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, c.exitCode);
    }
    EXPECT_EQ(mem.stdoutText, "Usage: kavo\n");
    EXPECT_STREQ(heldOutput(HeldStream::stdErr), c.held);
  }
}

}  // namespace
