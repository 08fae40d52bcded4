#include <sys/stat.h>

#include "console/dosfs.h"
#include "selector_fixture.h"

namespace {

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  const char* titleEnv;  // null: TITLE not set
  int16_t urc, ulc, rows, cols;
  uint8_t normal, reverse, highlight;
  const char* resultFile;
  const char* title;
  const char* pattern;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const CommandCase kCommandCases[] = {
    {"NoArguments", {}, "From env", 12, 12, 12, 4, 3, 48, 11, "", "MURAVELT /h for DOCUMENTATION", "*.*"},
    {"PatternOnlyTakesTitleEnv", {"x.c"}, "From env", 12, 12, 12, 4, 3, 48, 11, "", "From env", "x.c"},
    {"ResultFileAndTitle", {"*.*", "1", "1", "10", "4", "7", "112", "15", "OUT.TXT", "My", "files"}, "From env", 1, 1, 10, 4, 7, 112, 15, "OUT.TXT", "My files ", "*.*"},
    {"DashArgumentIsNeitherFileNorTitle", {"*.*", "1", "1", "10", "4", "7", "112", "15", "-x", "Files"}, nullptr, 1, 1, 10, 4, 7, 112, 15, "", "Files ", "*.*"},
    {"EightArgumentsTakeTitleEnv", {"*.*", "2", "3", "10", "2", "7", "112", "15"}, "Env title", 2, 3, 10, 2, 7, 112, 15, "", "Env title", "*.*"},
    {"ZeroNegativeAndTextKeepDefaults", {"*.*", "0", "-5", "abc", "0"}, nullptr, 12, 12, 12, 4, 3, 48, 11, "", "", "*.*"},
    {"AttributesKeepLowEightBits", {"*.*", "1", "1", "10", "4", "256", "300", "511"}, nullptr, 1, 1, 10, 4, 0, 44, 255, "", "", "*.*"},
    {"NumbersReadLikeTheRunTime", {"*.*", " \t+7", "9x", "65537", "40000"}, nullptr, 7, 9, 5, 4, 3, 48, 11, "", "", "*.*"},
    {"ResultFileNameKeepsItsCase", {"*.*", "1", "1", "10", "4", "7", "112", "15", "out.txt"}, nullptr, 1, 1, 10, 4, 7, 112, 15, "out.txt", "", "*.*"},
    {"DollarAndUnderscoreStartAResultFile", {"*.*", "1", "1", "10", "4", "7", "112", "15", "$res", "T"}, nullptr, 1, 1, 10, 4, 7, 112, 15, "$res", "T ", "*.*"},
    {"DotDoesNotStartAResultFile", {"*.*", "1", "1", "10", "4", "7", "112", "15", ".res", "T"}, nullptr, 1, 1, 10, 4, 7, 112, 15, "", "T ", "*.*"},
    {"SlashesBecomeBackslashes", {"/usr/include/*.h"}, nullptr, 12, 12, 12, 4, 3, 48, 11, "", "", "\\usr\\include\\*.h"},
    {"HelpSwitchWithMoreArgumentsIsAPattern", {"/h", "5"}, nullptr, 5, 12, 12, 4, 3, 48, 11, "", "", "\\h"},
    // Values that would leave the screen are brought inside it.
    {"WindowMovedUpAndLeft", {"*.*", "20", "40", "10", "4"}, nullptr, 14, 14, 10, 4, 3, 48, 11, "", "", "*.*"},
    {"WindowMadeSmallerWhenMovingIsNotEnough", {"*.*", "3", "3", "40", "9"}, nullptr, 0, 0, 24, 4, 3, 48, 11, "", "", "*.*"},
    {"RowsBelowFiveBecomeFive", {"*.*", "1", "1", "2", "1"}, nullptr, 1, 1, 5, 1, 3, 48, 11, "", "", "*.*"},
};
// clang-format on

class CommandLineTest : public SelectorTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLineTest, ReadsPositionsTitleAndResultFile) {
  const CommandCase& c = GetParam();
  if (c.titleEnv) setenv("TITLE", c.titleEnv, 1);
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "quorvane");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  SelectorState& s = selectorState();
  parseCommandLine(s, int(argv.size()), argv.data());
  EXPECT_EQ(s.urc, c.urc);
  EXPECT_EQ(s.ulc, c.ulc);
  EXPECT_EQ(s.rows, c.rows);
  EXPECT_EQ(s.cols, c.cols);
  EXPECT_EQ(s.normal, c.normal);
  EXPECT_EQ(s.reverse, c.reverse);
  EXPECT_EQ(s.highlight, c.highlight);
  EXPECT_STREQ(s.resultFileName, c.resultFile);
  EXPECT_STREQ(s.title, c.title);
  EXPECT_STREQ(s.pattern, c.pattern);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, LongTextsTakeNoMoreThanTheirStores) {
  std::string longWord(300, 'w');
  std::string longPattern(400, 'p');
  std::vector<std::string> args = {"quorvane", longPattern,       "1",     "1", "10", "4", "7", "112",
                                   "15",       "R" + longPattern, longWord};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  SelectorState& s = selectorState();
  parseCommandLine(s, int(argv.size()), argv.data());
  EXPECT_EQ(std::string(s.title), std::string(83, 'w'));
  EXPECT_EQ(std::strlen(s.pattern), 259u);
  EXPECT_EQ(std::strlen(s.resultFileName), 259u);

  resetSelectorState(s);
  setenv("TITLE", longWord.c_str(), 1);
  parseCommandLine(s, 2, argv.data());
  EXPECT_EQ(std::string(s.title), std::string(83, 'w'));
}

TEST_F(SelectorTest, TitleInUtf8ShowsCodePageGlyphs) {
  setenv("TITLE", "Caf\xC3\xA9 \xE2\x98\x83", 1);
  std::vector<std::string> args = {"quorvane", "*.*"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  parseCommandLine(selectorState(), 2, argv.data());
  EXPECT_STREQ(selectorState().title, "Caf\x82 ?");  // é is 130; the snowman has no glyph
}

TEST_F(SelectorTest, DocumentationSwitchFormsShowPagesAndWriteNothing) {
  for (const char* sw : {"/h", "-H", "/help"}) {
    resetVideo();
    mem = MemoryConsole();
    for (int i = 0; i < 5; ++i) mem.keys("x");
    EXPECT_EQ(run({sw}), 0) << sw;
    EXPECT_EQ(mem.waits, 5) << sw;  // five pages, each waiting for its key
    EXPECT_FALSE(exists("MURAVELT.$$$")) << sw;
  }
}

TEST_F(SelectorTest, EscInFirstWindowWritesOneEmptyLineAndRestoresTheScreen) {
  fillPattern();
  VioSetCurPos(3, 3);
  ScreenImage before;
  readScreen(before);
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, sizeof before.bytes), 0);
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
}

TEST_F(SelectorTest, ResultFileReplacesAnOldOneAndTakesTheGivenName) {
  file("MURAVELT.$$$", "stale result from before\r\n");
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");

  mem = MemoryConsole();
  file("pick.txt");
  mem.keys("p").keys(rawkey::kEnter);
  EXPECT_EQ(run({"*.*", "1", "1", "10", "4", "7", "112", "15", "out.res", "Title"}), 0);
  EXPECT_EQ(readFile("out.res"), upper(cpath("pick.txt")) + "\r\n");
}

TEST_F(SelectorTest, ChoosingAFileWritesItsFullPathInUpperCase) {
  file("work/file.txt");
  mem.keys("f").keys(rawkey::kEnter);
  EXPECT_EQ(run({cpath("work") + "\\*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("work/file.txt")) + "\r\n");
}

TEST_F(SelectorTest, DirectoryThenParentThenFileIsThreePassesAndOneLine) {
  dir("sub");
  file("top.txt");
  file("sub/inner.txt");
  // Pass 1 lists the fixture: <KEY-IT-IN>, <-C->, .., ./sub, top.txt; entry 3 is ./sub.
  mem.keys(rawkey::kDown + rawkey::kDown + rawkey::kDown).keys(rawkey::kEnter);
  // Pass 2 lists sub: <KEY-IT-IN>, <-C->, .., inner.txt; entry 2 is the parent.
  mem.keys(rawkey::kDown + rawkey::kDown).keys(rawkey::kEnter);
  // Pass 3 lists the fixture again: pick top.txt by its letter.
  mem.keys("t").keys(rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("top.txt")) + "\r\n");
}

TEST_F(SelectorTest, DriveEntryListsTheRootOfTheDrive) {
  // Entry 1 is <-C->: the next pass lists C:\*.*.
  mem.keys(rawkey::kDown).keys(rawkey::kEnter).keys(rawkey::kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_STREQ(selectorState().pathLine, "C:\\*.*");
}

TEST_F(SelectorTest, ParentAtARootListsTheRootAgain) {
  // At C:\ the parent entry is entry 2; Enter lists C:\ again instead of ending.
  mem.keys(rawkey::kDown + rawkey::kDown).keys(rawkey::kEnter).keys(rawkey::kEsc);
  EXPECT_EQ(run({"C:\\*.*"}), 0);
  EXPECT_STREQ(selectorState().pathLine, "C:\\*.*");
  EXPECT_EQ(mem.waits, 3);  // the second pass waited for the ESC
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
}

TEST_F(SelectorTest, ResultFileThatCannotBeWrittenGivesExitCodeOne) {
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"*.*", "1", "1", "10", "4", "7", "112", "15", "nodir/res.txt"}), 1);
  std::string message = pendingExitMessage();
  EXPECT_NE(message.find("cannot write the result file nodir/res.txt"), std::string::npos) << message;
  EXPECT_EQ(cursor(), std::make_pair(24, 0));  // the screen given back all the same
}

TEST_F(SelectorTest, WithoutTerminalTheCancelResultIsWritten) {
  std::vector<std::string> args = {"quorvane", "*.*", "1", "1", "10", "4", "7", "112", "15", "CANCEL.RES"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(quorvaneWithoutTerminal(LongOptions{}, int(argv.size()), argv.data(), "no tty"), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("no tty"), std::string::npos);
  EXPECT_EQ(readFile("CANCEL.RES"), "\r\n");
}

TEST_F(SelectorTest, SignalEndingWritesTheCancelResultOnlyWhileArmed) {
  // Before the command line is read nothing is written.
  writeCancelResultSignalSafe();
  EXPECT_FALSE(exists("MURAVELT.$$$"));
  // During the run (the keys run out inside the first pass) the hook writes
  // one empty line over a stale result.
  file("MURAVELT.$$$", "C:\\OLD\\RESULT\r\n");
  EXPECT_EQ(run({"*.*"}), -1);
  writeCancelResultSignalSafe();
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
  // After the real result the hook leaves it alone.
  mem = MemoryConsole();
  file("keep.txt");
  mem.keys("k").keys(rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  writeCancelResultSignalSafe();
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("keep.txt")) + "\r\n");
}

// The result is upper-cased, as callers expect, except where the upper-cased
// path would name another entry than the one chosen or typed: then it keeps
// the host's spelling, so every caller opens the file the user meant.
struct CaseCase {
  const char* name;
  std::vector<std::string> files;  // made under the fixture
  std::string keys;                // in the first pass, listing the fixture
  std::string chosen;              // the host file meant, under the fixture
  int upperCase;                   // 1: the upper-cased path, 0: as the host spells it, -1: either
};
void PrintTo(const CaseCase& c, std::ostream* os) { *os << c.name; }

struct ResultCaseTest : SelectorTest, ::testing::WithParamInterface<CaseCase> {};

TEST_P(ResultCaseTest, NamesTheEntryMeant) {
  const CaseCase& c = GetParam();
  for (const std::string& f : c.files) file(f);
  mem.keys(c.keys);
  EXPECT_EQ(run({"*.*"}), 0);
  std::string exact = cpath(c.chosen);
  std::string expected = c.upperCase == 1 ? upper(exact) : exact;
  if (c.upperCase == -1) {
    // Upper case names no entry exactly: which of the two it finds is the
    // directory's order; either way it must be the one meant.
    std::string line = readFile("MURAVELT.$$$");
    expected = line.substr(0, line.size() - 2);
    EXPECT_TRUE(expected == exact || expected == upper(exact)) << expected;
  }
  EXPECT_EQ(readFile("MURAVELT.$$$"), expected + "\r\n");
  // What a caller opens: the host path the result names (a new name, still
  // to be made, in the right directory).
  std::filesystem::path host = hostPath(expected.c_str()), meant = tmp + "/" + c.chosen;
  if (exists(c.chosen)) {
    EXPECT_EQ(host, meant);
  } else {
    EXPECT_EQ(host.parent_path(), meant.parent_path());
    EXPECT_EQ(upper(host.filename().string()), upper(meant.filename().string()));
  }
}

const std::string kDown = rawkey::kDown, kEnter = rawkey::kEnter, kTab = rawkey::kTab;

INSTANTIATE_TEST_SUITE_P(
    Names, ResultCaseTest,
    ::testing::Values(
        // Sorted by bytes: REPORT.TXT before report.txt.
        CaseCase{"LowerBesideUpper", {"report.txt", "REPORT.TXT"}, "r" + kDown + kEnter, "report.txt", 0},
        CaseCase{"UpperBesideLower", {"report.txt", "REPORT.TXT"}, "r" + kEnter, "REPORT.TXT", 1},
        CaseCase{"MixedBesideLower", {"report.txt", "Report.txt"}, "r" + kEnter, "Report.txt", -1},
        CaseCase{"AloneIsUpperCased", {"notes.txt"}, "n" + kEnter, "notes.txt", 1},
        // <KEY-IT-IN>, <-C->, .., ./DOCS, ./Docs: the second, then its file.
        CaseCase{"InOneOfTwinDirectories",
                 {"Docs/a.txt", "DOCS/b.txt"},
                 kDown + kDown + kDown + kDown + kEnter + "a" + kEnter,
                 "Docs/a.txt",
                 0},
        CaseCase{"InTheUpperTwin",
                 {"Docs/a.txt", "DOCS/b.txt"},
                 kDown + kDown + kDown + kEnter + "b" + kEnter,
                 "DOCS/b.txt",
                 1},
        CaseCase{"TypedBesideItsTwin",
                 {"report.txt", "REPORT.TXT"},
                 kTab + "report.txt" + kEnter,
                 "report.txt",
                 0},
        CaseCase{"TypedAlone", {"notes.txt"}, kTab + "notes.txt" + kEnter, "notes.txt", 1},
        CaseCase{"TypedNewName", {"other.txt"}, kTab + "new.txt" + kEnter, "new.txt", 1},
        CaseCase{"TypedNewNameInATwin",
                 {"Docs/a.txt", "DOCS/b.txt"},
                 kTab + "Docs/new.txt" + kEnter,
                 "Docs/new.txt",
                 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
