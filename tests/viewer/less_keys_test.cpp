// --keys=less: each key of the less keymap, with a count and without, from
// the file's start, middle and end, in the default mode and in -L; the
// letters taken as typed; the searches both ways; the help texts and the
// quit keys; and the default keymap unchanged beside it.
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

// Where a case begins: the first page, line 50 at the top, the last page.
enum class From { start, middle, end };
const char* fromName(From f) { return f == From::start ? "Start" : f == From::middle ? "Middle" : "End"; }
std::string fromKeys(From f) { return f == From::start ? "" : f == From::middle ? "50g" : "G"; }

struct LessKey {
  const char* name;
  std::string key;
  // The top line after the key from each start, alone and after the count 3.
  int start, start3, middle, middle3, end, end3;
};

// 100 lines and a window of 23: a page moves 22 lines, half a window 11.
const LessKey kLessKeys[] = {
    {"j", "j", 1, 3, 50, 52, 78, 77},
    {"e", "e", 1, 3, 50, 52, 78, 77},
    {"CtrlN", "\x0e", 1, 3, 50, 52, 78, 77},
    {"CtrlE", "\x05", 1, 3, 50, 52, 78, 77},
    {"Enter", kEnter, 1, 3, 50, 52, 78, 77},
    {"Down", kDown, 1, 3, 50, 52, 78, 77},
    {"k", "k", 0, 0, 48, 46, 76, 74},
    {"y", "y", 0, 0, 48, 46, 76, 74},
    {"CtrlP", "\x10", 0, 0, 48, 46, 76, 74},
    {"CtrlY", "\x19", 0, 0, 48, 46, 76, 74},
    {"Up", kUp, 0, 0, 48, 46, 76, 74},
    {"Space", " ", 22, 66, 71, 77, 77, 77},
    {"f", "f", 22, 66, 71, 77, 77, 77},
    {"CtrlF", "\x06", 22, 66, 71, 77, 77, 77},
    {"CtrlV", "\x16", 22, 66, 71, 77, 77, 77},
    {"PgDn", kPgDn, 22, 66, 71, 77, 77, 77},
    {"b", "b", 0, 0, 27, 0, 55, 11},
    {"CtrlB", "\x02", 0, 0, 27, 0, 55, 11},
    {"PgUp", kPgUp, 0, 0, 27, 0, 55, 11},
    {"d", "d", 11, 33, 60, 77, 77, 77},
    {"CtrlD", "\x04", 11, 33, 60, 77, 77, 77},
    {"u", "u", 0, 0, 38, 16, 66, 44},
    {"CtrlU", "\x15", 0, 0, 38, 16, 66, 44},
    {"g", "g", 0, 2, 0, 2, 0, 2},
    {"Less", "<", 0, 2, 0, 2, 0, 2},
    {"CtrlHome", kCtrlHome, 0, 0, 0, 0, 0, 0},
    {"G", "G", 77, 2, 77, 2, 77, 2},
    {"Greater", ">", 77, 2, 77, 2, 77, 2},
    {"CtrlEnd", kCtrlEnd, 77, 77, 77, 77, 77, 77},
    // N percent: line N of 100 (from 0); without a count the first line.
    {"p", "p", 0, 3, 0, 3, 0, 3},
    {"Percent", "%", 0, 3, 0, 3, 0, 3},
    // Repaints and keys without work leave the window where it was.
    {"r", "r", 0, 0, 49, 49, 77, 77},
    {"CtrlL", "\x0c", 0, 0, 49, 49, 77, 77},
    {"CtrlR", "\x12", 0, 0, 49, 49, 77, 77},
    {"UpperJIsIdle", "J", 0, 0, 49, 49, 77, 77},
    {"UpperDIsIdle", "D", 0, 0, 49, 49, 77, 77},
    {"UpperBIsIdle", "B", 0, 0, 49, 49, 77, 77},
    {"PlusIsIdle", "+", 0, 0, 49, 49, 77, 77},
};

struct LessKeyCase {
  LessKey key;
  From from;
  bool counted;
  bool indexMode;
  int topLine() const {
    if (from == From::start) return counted ? key.start3 : key.start;
    if (from == From::middle) return counted ? key.middle3 : key.middle;
    return counted ? key.end3 : key.end;
  }
};
void PrintTo(const LessKeyCase& c, std::ostream* os) { *os << c.key.name; }

std::vector<LessKeyCase> lessKeyCases() {
  std::vector<LessKeyCase> cases;
  for (const LessKey& k : kLessKeys)
    for (From f : {From::start, From::middle, From::end})
      for (bool counted : {false, true})
        for (bool indexMode : {false, true}) cases.push_back({k, f, counted, indexMode});
  return cases;
}

struct LessKeysTest : ViewerTest, ::testing::WithParamInterface<LessKeyCase> {};

TEST_P(LessKeysTest, MovesTheWindow) {
  const LessKeyCase& c = GetParam();
  writeFile("f", numberedLines(100));
  std::vector<std::string> args = {"--keys=less", "f"};
  if (c.indexMode) args.insert(args.begin(), "-L");
  std::vector<std::string> keys;
  if (!fromKeys(c.from).empty()) keys.push_back(fromKeys(c.from));
  keys.push_back((c.counted ? "3" : "") + c.key.key);
  RunResult r = view(args, keys);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, c.topLine());
  EXPECT_EQ(st().endLine, std::min<int64_t>(100, st().topLine + 23));
  // The window shows its top line on its first row.
  std::string first = "L" + std::to_string(c.topLine() + 1) + ".";
  EXPECT_EQ(rowText(1, 0, int(first.size())), first);
}

INSTANTIATE_TEST_SUITE_P(EachKey, LessKeysTest, ::testing::ValuesIn(lessKeyCases()), [](const auto& info) {
  const LessKeyCase& c = info.param;
  return std::string(c.key.name) + fromName(c.from) + (c.counted ? "Counted" : "") +
         (c.indexMode ? "Index" : "");
});

// Keys beside the moves: a sequence each, in both modes.
struct LessSequence {
  const char* name;
  std::vector<std::string> keys;
  int topLine, hOffset;
};
void PrintTo(const LessSequence& c, std::ostream* os) { *os << c.name; }

struct LessSequenceTest : ViewerTest, ::testing::WithParamInterface<std::tuple<LessSequence, bool>> {};

// "hit" on lines 10, 20, ... 90 (top lines 9, 19, ... 89).
std::string hitFile() {
  std::string s;
  for (int i = 1; i <= 100; ++i) s += (i % 10 == 0 ? "hit " : "L") + std::to_string(i) + ".\n";
  return s;
}

TEST_P(LessSequenceTest, EndsWhereLessWould) {
  const auto& [c, indexMode] = GetParam();
  writeFile("f", hitFile());
  std::vector<std::string> args = {"--keys=less", "f"};
  if (indexMode) args.insert(args.begin(), "-L");
  RunResult r = view(args, c.keys);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, c.topLine);
  EXPECT_EQ(st().hOffset, c.hOffset);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, LessSequenceTest,
    ::testing::Combine(
        ::testing::Values(LessSequence{"SlashFinds", {"/hit\r"}, 9, 0},
                          LessSequence{"nRepeats", {"/hit\r", "n", "n"}, 29, 0},
                          LessSequence{"CountedN", {"/hit\r", "3n"}, 39, 0},
                          LessSequence{"UpperNGoesBack", {"/hit\r", "n", "n", "N"}, 19, 0},
                          LessSequence{"UpperNKeepsTheDirection", {"/hit\r", "n", "n", "N", "n"}, 29, 0},
                          LessSequence{"QuestionFindsBack", {"50g", "?hit\r"}, 39, 0},
                          LessSequence{"nAfterQuestionGoesBack", {"50g", "?hit\r", "n"}, 29, 0},
                          LessSequence{"UpperNAfterQuestionGoesOn", {"50g", "?hit\r", "N"}, 49, 0},
                          LessSequence{"RightLeftTabKeepTheirWork", {"5" + kRight, kTab, kLeft}, 0, 14},
                          LessSequence{"HomeAndShiftTab", {"30" + kRight, kShiftTab, kHome}, 0, 0},
                          LessSequence{"ZThenAnotherKeyActsOnIt", {"Zj"}, 1, 0},
                          LessSequence{"HelpThenAKey", {"50g", "h", "x"}, 49, 0},
                          LessSequence{"F3HexThenDown", {kF3, "j"}, 1, 0}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "Index" : "");
    });

// The quit keys end the run with 0, in both modes.
struct LessQuitTest : ViewerTest, ::testing::WithParamInterface<std::tuple<std::string, bool>> {};

TEST_P(LessQuitTest, Quits) {
  const auto& [key, indexMode] = GetParam();
  writeFile("f", numberedLines(100));
  std::vector<std::string> args = {"--keys=less", "f"};
  if (indexMode) args.insert(args.begin(), "-L");
  EXPECT_EQ(view(args, {"5j", key}).exitCode, 0);
}

INSTANTIATE_TEST_SUITE_P(QuitKeys, LessQuitTest,
                         ::testing::Combine(::testing::Values("q", "Q", "ZZ", kF10, kEsc),
                                            ::testing::Bool()));

// The key-help line and the help screen name the keymap in force.
TEST_F(ViewerTest, LessKeyHelpLineNamesTheKeymap) {
  writeFile("f", numberedLines(10));
  ASSERT_TRUE(view({"--keys=less", "f"}).keysExhausted);
  EXPECT_EQ(rowText(24, 72, 8), "  (less)");
  EXPECT_EQ(rowText(24, 0, 12), "\x18\x19 j k Space");
}

TEST_F(ViewerTest, LessHelpScreenNamesTheKeymap) {
  writeFile("f", numberedLines(10));
  view({"--keys=less", "f"}, {"h"});
  EXPECT_NE(rowTrimmed(0).find("Keys: less"), std::string::npos) << rowTrimmed(0) << "/" << rowTrimmed(1);
  EXPECT_EQ(rowTrimmed(11).substr(0, 21), "j e ^N ^E Enter Down ");
  EXPECT_EQ(rowTrimmed(23).substr(36), "Press any key to return to file display.");
}

TEST_F(ViewerTest, DefaultKeymapIsKavosWithOrWithoutKeysKavo) {
  for (const char* opt : {"--keys=kavo", "-D"}) {
    resetViewerState();
    writeFile("f", numberedLines(100));
    // b is the bottom, j nothing, as ever.
    ASSERT_TRUE(view({opt, "f"}, {"j", "b"}).keysExhausted) << opt;
    EXPECT_EQ(st().topLine, 77) << opt;
    EXPECT_EQ(rowText(24, 0, 4), "\x18\x1A\x19\x1B") << opt;
  }
}

TEST_F(ViewerTest, KeysLessFromTheEnvironment) {
  writeFile("f", numberedLines(100));
  setenv("KAVO", "--keys=less", 1);
  RunResult r = view({"f"}, {"3j"});
  unsetenv("KAVO");
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 3);
}

}  // namespace
