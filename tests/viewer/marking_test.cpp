// Field marking: the highlight, the sideways shifts, the status figure, the
// field file's exact bytes, and the screen as before F5 after either ending.
#include <fcntl.h>
#include <sys/stat.h>

#include "full_disk.h"
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

std::string letters(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += char('a' + i % 26);
  return s;
}

struct MarkCase {
  const char* name;
  std::string content;
  std::vector<std::string> options;
  std::vector<std::string> before;   // keys before F5
  std::vector<std::string> marking;  // keys while marking, one batch each
  std::string end;                   // the key that ends marking
  int firstMarked, lastMarked;       // window columns in markAttr before `end`; -1: none
  int statusColumn;                  // the status line's column figure then
  std::string fieldFile;             // its bytes afterwards
  int hOffsetWhileMarking;
};
void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.name; }

struct MarkingTest : ViewerTest, ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkingTest, MarksTheFieldAndWritesTheFieldFile) {
  const MarkCase& c = GetParam();
  writeFile("f", c.content);
  std::vector<std::string> batches = c.before;
  size_t f5Batch = batches.size();
  batches.push_back(kF5);
  for (const auto& k : c.marking) batches.push_back(k);
  size_t endBatch = batches.size();
  batches.push_back(c.end);
  std::vector<ScreenImage> screens;
  std::vector<int> offsets;
  std::vector<std::string> attrs;
  int markRow = -1;
  mem.onWait = [&](MemoryConsole&) {
    ScreenImage s;
    readScreen(s);
    screens.push_back(s);
    offsets.push_back(st().hOffset);
    markRow = st().hexMode ? st().topRow + 1 : st().topRow;
    attrs.push_back(rowAttrs(markRow, st().leftCol, st().textCols));
  };
  std::vector<std::string> args = c.options;
  args.push_back("f");
  RunResult r = view(args, batches);
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_EQ(screens.size(), batches.size() + 1);
  const ViewerState& s = st();

  // Before the ending key: the highlight and the status figure.
  const std::string& marks = attrs[endBatch];
  for (int j = 0; j < s.textCols; ++j) {
    bool in = c.firstMarked >= 0 && j >= c.firstMarked && j <= c.lastMarked;
    EXPECT_EQ(uint8_t(marks[size_t(j)]), in ? 0x7F : 15) << "window column " << j;
  }
  std::string figure =
      imageRowText(screens[endBatch], s.topRow - 1).substr(size_t(s.leftCol + s.textCols - 5), 5);
  while (!figure.empty() && figure.back() == ' ') figure.pop_back();
  EXPECT_EQ(figure, std::to_string(c.statusColumn));
  EXPECT_EQ(offsets[endBatch], c.hOffsetWhileMarking);
  EXPECT_EQ(imageRowText(screens[endBatch], s.bottomRow + 1).substr(size_t(s.leftCol), 32),
            "MARK F1-Help,ENTER-Save,ESC-Quit");

  // Afterwards: the file, the screen and hOffset as before F5.
  EXPECT_EQ(readBytes(kFieldFileName), c.fieldFile);
  EXPECT_EQ(0, std::memcmp(screens[f5Batch].bytes, screens.back().bytes, kScreenBytes));
  EXPECT_EQ(s.hOffset, offsets[f5Batch]);
}

const std::string kLongLine = letters(300) + "\n";
const std::string kThirty = letters(30) + "\nsecond line\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Examples, MarkingTest,
    ::testing::Values(
        MarkCase{"EnterAtOffsetZero", kLongLine, {}, {}, {}, kEnter, 0, 0, 1, "1\r\n1\r\n", 0},
        MarkCase{"FiveRightFromOffsetNine", kLongLine, {}, {"9R"}, {"5" + kRight}, kEnter, 0, 5, 15, "10\r\n6\r\n", 9},
        MarkCase{"EightTabsShift", kLongLine, {}, {"5R"}, std::vector<std::string>(8, kTab), kEnter, 0, 39, 86, "6\r\n81\r\n", 46},
        MarkCase{"TwelveTabsStayInTheWindow", kLongLine, {}, {"5R"}, std::vector<std::string>(12, kTab), kEnter, 0, 79, 126, "6\r\n121\r\n", 46},
        MarkCase{"ThirteenTabsShiftAgain", kLongLine, {}, {"5R"}, std::vector<std::string>(13, kTab), kEnter, 0, 39, 136, "6\r\n131\r\n", 96},
        MarkCase{"LeftPastTheStart", kLongLine, {}, {"2R"}, {"3R", "5L"}, kEnter, 0, 0, 3, "3\r\n1\r\n", 2},
        MarkCase{"LeftAfterAShift", kLongLine, {}, {}, {"8" + kTab, "50" + kLeft}, kEnter, 0, 30, 31, "1\r\n31\r\n", 0},
        MarkCase{"ShiftTabAfterAShift", kLongLine, {}, {"7R"}, {"9" + kTab, kShiftTab + kShiftTab}, kEnter, 0, 19, 78, "8\r\n71\r\n", 58},
        MarkCase{"LeftInsideTheWindow", kLongLine, {}, {}, {"5R", "2L"}, kEnter, 0, 3, 4, "1\r\n4\r\n", 0},
        MarkCase{"HomeBackToOneCharacter", kLongLine, {}, {"4R"}, {"90R", "s"}, kEnter, 0, 0, 5, "5\r\n1\r\n", 4},
        MarkCase{"EndOnThirtyCharacters", kThirty, {}, {}, {kEnd}, kEnter, 0, 30, 31, "1\r\n31\r\n", 0},
        MarkCase{"EndOnALongLine", letters(200) + "\n", {}, {}, {"e"}, kEnter, 0, 39, 201, "1\r\n201\r\n", 161},
        MarkCase{"EndAfterTheFieldRanPastTheLine", kThirty, {}, {}, {"9" + kTab, kEnd}, kEnter, -1, -1, 31, "1\r\n31\r\n", 51},
        MarkCase{"EndWithTheLineEndingBeforeTheField", kThirty, {}, {"40R"}, {"2R", kEnd}, kEnter, 0, 2, 43, "41\r\n3\r\n", 40},
        MarkCase{"EndStopsAtAZeroByte", std::string("abc\0def\n", 8), {}, {}, {kEnd}, kEnter, 0, 2, 3, "1\r\n3\r\n", 0},
        MarkCase{"HexViewMarksTheCharacterRow", kLongLine, {}, {kF3}, {"2R"}, kEnter, 0, 2, 3, "1\r\n3\r\n", 0},
        MarkCase{"FramedWindow", kLongLine, {"-W5,10,12,40"}, {}, {"50R"}, kEnter, 0, 18, 51, "1\r\n51\r\n", 32},
        MarkCase{"CommaFromColumnThree", "a,bb,ccc\n", {"-D"}, {"2R"}, {"3R"}, kEnter, 0, 3, 6, "2\r\n2\r\n", 2},
        MarkCase{"CommaFromTheComma", "a,bb,ccc\n", {"-D"}, {"1R"}, {}, kEnter, 0, 0, 2, "2\r\n2\r\n", 1},
        MarkCase{"CommaFromColumnOne", "a,bb,ccc\n", {"-D"}, {}, {}, kEnter, 0, 0, 1, "1\r\n1\r\n", 0},
        MarkCase{"CommaPastTheLineEnd", "a,bb,ccc\n", {"-D"}, {"20R"}, {}, kEnter, 0, 0, 21, "3\r\n3\r\n", 20},
        MarkCase{"EscLeavesItEmpty", kLongLine, {}, {"9R"}, {"5R"}, kEsc, 0, 5, 15, "", 9},
        MarkCase{"QLeavesItEmpty", kLongLine, {}, {}, {"5R"}, "q", 0, 5, 6, "", 0},
        MarkCase{"F10LeavesItEmpty", kLongLine, {}, {}, {"90R"}, kF10, 0, 39, 91, "", 51},
        MarkCase{"EmptyFile", "", {}, {}, {kEnd}, kEnter, 0, 0, 1, "1\r\n1\r\n", 0},
        MarkCase{"EmptyFileCommaDelimited", "", {"-D"}, {}, {}, kEnter, 0, 0, 1, "1\r\n1\r\n", 0},
        MarkCase{"HugeCountStopsAt32767", kLongLine, {}, {}, {"99999R"}, kEnter, 0, 39, 32767, "1\r\n32767\r\n", 32727}
    ),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewerTest, HelpDuringMarkingGivesTheMarkingScreenBack) {
  writeFile("f", kLongLine);
  std::vector<ScreenImage> screens;
  mem.onWait = [&](MemoryConsole&) {
    ScreenImage s;
    readScreen(s);
    screens.push_back(s);
  };
  view({"f"}, {kF5, "4R", kF1, kPgDn, "R", kEnter});
  // Waits: start, after F5, after 4R, on the help, after it, after R, after Enter.
  ASSERT_EQ(screens.size(), 7u);
  EXPECT_EQ(imageRowText(screens[3], 0).substr(0, 14), "Mark a field. ");
  EXPECT_EQ(0, std::memcmp(screens[2].bytes, screens[4].bytes, kScreenBytes));
  EXPECT_EQ(readBytes(kFieldFileName), "1\r\n6\r\n");
}

TEST_F(ViewerTest, CursorStandsOnTheFieldsLastCharacter) {
  writeFile("f", kLongLine);
  int row = -1, col = -1;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 2) VioGetCurPos(&row, &col);
  };
  view({"-W5,10,12,40", "f"}, {kF5, "6R", "2L"});
  EXPECT_EQ(row, 7);
  EXPECT_EQ(col, 11 + 4);
}

TEST_F(ViewerTest, FieldFileThatCannotBeCreated) {
  writeFile("f", kLongLine);
  std::filesystem::create_directory(kFieldFileName);  // no file can be opened under this name
  std::string legend, message;
  ScreenImage beforeF5;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == -1) readScreen(beforeF5);
    if (m.batchIndex == 0) legend = rowText(24, 0, 32);
    if (m.batchIndex == 1) message = rowTrimmed(24);
  };
  RunResult r = view({"f"}, {kF5, kEnter, "k"});
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(legend, "MARK F1-Help,ENTER-Save,ESC-Quit");
  EXPECT_EQ(message, "Unable to write field file kavo$$$$.$$$");
  EXPECT_TRUE(std::filesystem::is_directory(kFieldFileName));
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(0, std::memcmp(beforeF5.bytes, after.bytes, kScreenBytes));
}

// Whatever was planted at the field file's name (a link to another file, a
// dangling link, a FIFO) is replaced by a regular file; a link's target is
// never written or created, and nothing waits on the FIFO.
struct PlantedCase {
  const char* name;
  const char* plant;  // shell command run in the working directory
  std::string end;    // the key that ends marking
  std::string fieldFile;
};
void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.name; }

struct PlantedFieldFileTest : ViewerTest, ::testing::WithParamInterface<PlantedCase> {};

TEST_P(PlantedFieldFileTest, IsReplacedNeverWrittenThrough) {
  const PlantedCase& c = GetParam();
  writeFile("f", kLongLine);
  writeFile("victim", "precious");
  ASSERT_EQ(std::system(c.plant), 0);
  // A reader on the FIFO, so a writer that opened it would not wait but
  // write into it: the test then fails instead of hanging.
  int reader = open(kFieldFileName, O_RDONLY | O_NONBLOCK);
  RunResult r = view({"f"}, {kF5, c.end, kEsc});
  if (reader >= 0) close(reader);
  EXPECT_EQ(r.exitCode, 0);
  struct stat st;
  ASSERT_EQ(lstat(kFieldFileName, &st), 0);
  ASSERT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(readBytes(kFieldFileName), c.fieldFile);
  EXPECT_EQ(readBytes("victim"), "precious");
  EXPECT_FALSE(std::filesystem::exists("nowhere"));
  EXPECT_EQ(std::system("test $(ls -A | wc -l) -eq 3"), 0) << "a temporary file was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Names, PlantedFieldFileTest,
    ::testing::Values(PlantedCase{"LinkEsc", "ln -s victim 'kavo$$$$.$$$'", kEsc, ""},
                      PlantedCase{"LinkEnter", "ln -s victim 'kavo$$$$.$$$'", kEnter, "1\r\n1\r\n"},
                      PlantedCase{"DanglingLinkEsc", "ln -s nowhere 'kavo$$$$.$$$'", kEsc, ""},
                      PlantedCase{"DanglingLinkEnter", "ln -s nowhere 'kavo$$$$.$$$'", kEnter, "1\r\n1\r\n"},
                      PlantedCase{"FifoEsc", "mkfifo 'kavo$$$$.$$$'", kEsc, ""},
                      PlantedCase{"FifoEnter", "mkfifo 'kavo$$$$.$$$'", kEnter, "1\r\n1\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A full disk (here: a file size limit of 0 bytes): the empty field file is
// made, but the field cannot be written; Enter says so instead of leaving an
// empty file as if it had been saved.
TEST_F(ViewerTest, FieldFileThatCannotBeWrittenIsReported) {
  writeFile("f", kLongLine);
  std::string message;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 1) message = rowTrimmed(24);
  };
  FullDisk disk;
  ASSERT_TRUE(disk.on());
  RunResult r = view({"f"}, {kF5, kEnter, "k"});
  disk.off();
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(message, "Unable to write field file kavo$$$$.$$$");
  EXPECT_EQ(readBytes(kFieldFileName), "");
}

struct FieldFailureCase {
  const char* name;
  bool fullDisk;                  // false: a directory stands at the field file's name
  std::vector<std::string> keys;  // the run ends with ESC after them
  long roomAtBatch;               // the disk has room again from this batch on (-2: never)
  int exitCode;
  std::string message;  // on standard error at the end
};
void PrintTo(const FieldFailureCase& c, std::ostream* os) { *os << c.name; }

struct FieldFailureTest : ViewerTest, ::testing::WithParamInterface<FieldFailureCase> {};

// A field file the last marking could not make or write is said at the end
// and the run ends with 1: a caller would otherwise read a stale or empty
// file as a field saved. A later marking that saves takes it back.
TEST_P(FieldFailureTest, IsSaidAtTheEndWithStatusOne) {
  const FieldFailureCase& c = GetParam();
  writeFile("f", kLongLine);
  if (!c.fullDisk) std::filesystem::create_directory(kFieldFileName);
  FullDisk disk;
  if (c.fullDisk) {
    ASSERT_TRUE(disk.on());
  }
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex + 1 == c.roomAtBatch) disk.off();
  };
  std::vector<std::string> keys = c.keys;
  keys.push_back(kEsc);
  RunResult r = view({"f"}, keys);
  disk.off();
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(std::string(heldOutput(HeldStream::stdErr)), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, FieldFailureTest,
    ::testing::Values(FieldFailureCase{"FullDiskEnter",
                                       true,
                                       {kF5, kEnter, "k"},
                                       -2,
                                       1,
                                       "kavo: cannot write the field file kavo$$$$.$$$: File too large\n"},
                      FieldFailureCase{"NotCreatedEsc",
                                       false,
                                       {kF5, kEsc},
                                       -2,
                                       1,
                                       "kavo: cannot write the field file kavo$$$$.$$$: Is a directory\n"},
                      FieldFailureCase{"NotCreatedEnter",
                                       false,
                                       {kF5, kEnter, "k"},
                                       -2,
                                       1,
                                       "kavo: cannot write the field file kavo$$$$.$$$: Is a directory\n"},
                      FieldFailureCase{"SavedLater", true, {kF5, kEnter, "k", kF5, kEnter}, 3, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, MarkingAgainStartsANewFieldAtTheCurrentOffset) {
  writeFile("f", kLongLine);
  view({"f"}, {kF5, "90R", kEsc, "3R", kF5, "R", kEnter});
  EXPECT_EQ(readBytes(kFieldFileName), "4\r\n2\r\n");
  EXPECT_EQ(st().hOffset, 3);
}

}  // namespace
