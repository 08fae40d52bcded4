#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console/dosfs.h"
#include "selector_fixture.h"

namespace {

struct SplitCase {
  const char* pattern;
  const char* dirPart;  // "W" stands for the working directory in the C: form
  const char* filePart;
};

class SplitPatternTest : public SelectorTest, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(SplitPatternTest, SplitsLikeTheTable) {
  const SplitCase& c = GetParam();
  std::string expected = c.dirPart;
  if (expected[0] == 'W') expected = cpath() + expected.substr(1);
  uint16_t before = 0, after = 0;
  uint32_t map;
  DosQCurDisk(&before, &map);
  char dirPart[kPathStore], filePart[kPathStore];
  splitPattern(c.pattern, dirPart, filePart);
  DosQCurDisk(&after, &map);
  EXPECT_EQ(std::string(dirPart), expected);
  EXPECT_STREQ(filePart, c.filePart);
  EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, SplitPatternTest,
    ::testing::Values(SplitCase{"*.*", "W", "*.*"}, SplitCase{"SUB\\*.TXT", "W\\SUB", "*.TXT"},
                      SplitCase{"\\*.*", "C:\\", "*.*"}, SplitCase{"\\DOS\\*.COM", "C:\\DOS", "*.COM"},
                      SplitCase{"c:*.*", "W", "*.*"}, SplitCase{"C:SUB\\*.*", "W\\SUB", "*.*"},
                      SplitCase{"C:\\x\\y\\z.c", "C:\\x\\y", "z.c"}, SplitCase{"C:\\WORK", "C:\\", "WORK"},
                      SplitCase{"c:", "W", ""},
                      // A drive without a mapping has its root as current directory.
                      SplitCase{"d:*.*", "D:\\", "*.*"}, SplitCase{"D:SUB\\*.*", "D:\\SUB", "*.*"},
                      SplitCase{"D:\\x\\y\\z.c", "D:\\x\\y", "z.c"}));

TEST_F(SelectorTest, SplitPatternStaysInsideItsStores) {
  std::string deep(259, 'd');
  deep[100] = '\\';
  char dirPart[kPathStore], filePart[kPathStore];
  splitPattern(("C:" + deep).c_str(), dirPart, filePart);
  EXPECT_LE(std::strlen(dirPart), 259u);
  EXPECT_LE(std::strlen(filePart), 259u);
  splitPattern(deep.c_str(), dirPart, filePart);  // relative: the working directory in front
  EXPECT_LE(std::strlen(dirPart), 259u);
}

TEST_F(SelectorTest, ListHoldsKindsInOrderAndNeverHiddenNames) {
  dir("beta");
  dir("Alpha");
  dir("sub.txt");
  dir(".git");
  file("zeta.txt");
  file("NOTES.TXT");
  file("news.txt");
  file("Readme");
  file(".hidden");
  file("a_very_long_file_name.txt");
  file("caf\xC3\xA9.txt");
  EXPECT_FALSE(pass("*.*"));
  std::vector<std::string> expected = {" <KEY-IT-IN>",     " <-C->",    " ..",
                                       " ./Alpha",         " ./beta",   " ./sub.txt",
                                       " NOTES.TXT",       " Readme",   " a_very_long_file_name.txt",
                                       " caf\xC3\xA9.txt", " news.txt", " zeta.txt"};
  EXPECT_EQ(listTexts(), expected);
  std::vector<std::string> shown = {" <KEY-IT-IN>",    " <-C->",       " ..",        " ./Alpha",
                                    " ./beta",         " ./sub.txt",   " NOTES.TXT", " Readme",
                                    " a_very_lo~.txt", " caf\x82.txt", " news.txt",  " zeta.txt"};
  EXPECT_EQ(shownTexts(), shown);
  EXPECT_EQ(std::string(selectorState().pathLine), cpath() + "\\*.*");
  // The long name stays inside its cell (column 1, row 0 is entry 8).
  EXPECT_EQ(rowText(kGridRow, kGridCol + 16, 16), " a_very_lo~.txt ");
  EXPECT_EQ(rowText(kGridRow + 2, kGridCol + 16, 16), " news.txt       ");
}

// Hundreds of names that share their first eight bytes or are prefixes of
// one another, with bytes above 0x7F: the list is in byte order of the kind
// mark and name, every entry whole and in its place.
TEST_F(SelectorTest, LargeListIsInByteOrder) {
  std::vector<std::string> marked = {" <KEY-IT-IN>", "$<-C->", "*.."};
  uint32_t seed = 7;
  for (int i = 0; i < 700; ++i) {
    seed = seed * 1103515245u + 12345u;
    std::string name;
    switch (seed >> 28 & 3) {
      case 0:
        name = "shared_p" + std::to_string(seed % 1000);
        break;  // same first eight bytes
      case 1:
        name = std::string("ab", 1 + seed % 2) + std::to_string(seed % 50);
        break;
      case 2:
        name = "\xC3\xA9t\xC3\xA9" + std::to_string(seed % 300);
        break;
      default:
        name = std::to_string(seed % 100000) + ".txt";
        break;
    }
    if (std::find(marked.begin(), marked.end(), "z" + name) != marked.end() ||
        std::find(marked.begin(), marked.end(), "*./" + name) != marked.end())
      continue;
    if (i % 9 == 0) {
      dir(name);
      marked.push_back("*./" + name);
    } else {
      file(name);
      marked.push_back("z" + name);
    }
  }
  std::sort(marked.begin(), marked.end());
  for (std::string& m : marked) m[0] = ' ';
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(listTexts(), marked);
}

TEST_F(SelectorTest, LongNamesAreCutInTheMiddle) {
  struct {
    const char* prefix;
    const char* name;
    const char* shown;
  } cases[] = {
      {" ", "exactly14chars", " exactly14chars"},        {" ", "fifteen_chars.c", " fifteen_cha~.c"},
      {" ./", "directory_name_long", " ./directo~long"}, {" ", "no_extension_at_all_here", " no_extens~here"},
      {" ", "report.backup-copy", " report.ba~copy"},
  };
  for (auto& c : cases) {
    ListEntry e{};
    makeShown(e, c.prefix, c.name);
    EXPECT_STREQ(e.shown, c.shown) << c.name;
    EXPECT_LE(std::strlen(e.shown), 15u);
  }
}

TEST_F(SelectorTest, PatternWithWildCardsListsOnlyMatchingSubdirectories) {
  dir("work/docs.txt");
  dir("work/src");
  file("work/a.txt");
  file("work/b.c");
  EXPECT_FALSE(pass(cpath("work") + "\\*.TXT"));
  std::vector<std::string> expected = {" <KEY-IT-IN>", " <-C->", " ..", " ./docs.txt", " a.txt"};
  EXPECT_EQ(listTexts(), expected);
  EXPECT_EQ(std::string(selectorState().pathLine), cpath("work") + "\\*.TXT");
}

TEST_F(SelectorTest, PatternNamingAFileStartsThePageOnIt) {
  for (int i = 0; i < 40; ++i) file("work/f" + std::to_string(100 + i) + ".txt");
  file("work/NOTES.TXT");
  EXPECT_FALSE(pass(cpath("work") + "\\notes.txt"));
  SelectorState& s = selectorState();
  EXPECT_EQ(std::string(s.pathLine), cpath("work") + "\\*.*");
  EXPECT_EQ(std::string(s.pattern), cpath("work") + "\\*.*");
  EXPECT_STREQ(s.list.entries[s.firstShown].text, " NOTES.TXT");
  EXPECT_EQ(s.cursorIndex, s.firstShown);
  EXPECT_EQ(rowText(kGridRow, kGridCol, 10), " NOTES.TXT");
  EXPECT_TRUE(allAttr(kGridRow, kGridCol, 10, 48));
  EXPECT_EQ(rowText(12, 71, 6), " PgUp ");
}

TEST_F(SelectorTest, PatternNamingADirectoryListsItsParent) {
  dir("work/sub");
  file("work/x.txt");
  EXPECT_FALSE(pass(cpath("work")));
  SelectorState& s = selectorState();
  EXPECT_EQ(std::string(s.pathLine), cpath() + "\\*.*");
  EXPECT_EQ(s.firstShown, 0);
  EXPECT_STREQ(s.list.entries[3].text, " ./work");
}

TEST_F(SelectorTest, RootListsTheParentEntryAndMissingPathsListNothing) {
  EXPECT_FALSE(pass("C:\\*.*"));
  EXPECT_STREQ(selectorState().list.entries[2].text, " ..");
  EXPECT_STREQ(selectorState().pathLine, "C:\\*.*");

  resetSelectorState(selectorState());
  EXPECT_FALSE(pass(cpath("nowhere") + "\\*.*"));
  std::vector<std::string> expected = {" <KEY-IT-IN>", " <-C->", " .."};
  EXPECT_EQ(listTexts(), expected);
  EXPECT_EQ(std::string(selectorState().pathLine), cpath("nowhere") + "\\*.*");
}

TEST_F(SelectorTest, LowerCaseDriveIsShownInUpperCaseAndTheRestKeepsItsCase) {
  dir("MixedCase");
  std::string pattern = "c" + cpath("MixedCase").substr(1) + "\\*.*";
  EXPECT_FALSE(pass(pattern));
  EXPECT_EQ(std::string(selectorState().pathLine), cpath("MixedCase") + "\\*.*");
}

struct CapacityCase {
  const char* name;
  int files;
  bool warning;
  int count;
};

// The process's open descriptors.
int openDescriptors() {
  int n = 0;
  DIR* d = opendir("/proc/self/fd");
  while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
  closedir(d);
  return n;
}

class CapacityTest : public SelectorTest, public ::testing::WithParamInterface<CapacityCase> {};

TEST_P(CapacityTest, WarnsAtTheFullList) {
  const CapacityCase& c = GetParam();
  for (int i = 0; i < c.files; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.dat", i);
    file(name);
  }
  std::string warningRows[4];
  // An arrow key ends the warning; the key loop then waits for the next key.
  mem.keys(rawkey::kDown);
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 1)
      for (int r = 0; r < 4; ++r) warningRows[r] = rowText(13 + r, 13, 17);
  };
  const int fdsBefore = openDescriptors();
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(openDescriptors(), fdsBefore);  // a list stopped at its cap gives its directory back
  EXPECT_EQ(selectorState().list.count, c.count);
  if (c.warning) {
    EXPECT_EQ(warningRows[0], "WARNING--Too many");
    EXPECT_EQ(warningRows[1], "files. First 2047");
    EXPECT_EQ(warningRows[2], "will display!    ");
    EXPECT_EQ(warningRows[3], "Press Any key ...");
    EXPECT_EQ(mem.waits, 2);
    // The window was drawn again before the page.
    EXPECT_EQ(rowText(13, 13, 17), "Directory of:    ");
    EXPECT_EQ(selectorState().cursorIndex, 0);
  } else {
    EXPECT_EQ(warningRows[0], "Directory of:    ");
    EXPECT_EQ(selectorState().cursorIndex, 1);  // the arrow key reached the key loop
  }
  EXPECT_STREQ(selectorState().list.entries[0].text, " <KEY-IT-IN>");
  EXPECT_STREQ(selectorState().list.entries[2].text, " ..");
  // The files listed are the first the directory gives, sorted: those past
  // the full list are never taken.
  std::vector<std::string> expected;
  DIR* d = opendir(tmp.c_str());
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.' && int(expected.size()) < c.count - 3)
      expected.push_back(std::string(" ") + e->d_name);
  closedir(d);
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> listed;
  for (int i = 3; i < selectorState().list.count; ++i) listed.push_back(selectorState().list.entries[i].text);
  EXPECT_EQ(listed, expected);
}

INSTANTIATE_TEST_SUITE_P(Limits, CapacityTest,
                         ::testing::Values(CapacityCase{"OneShort", 2044, false, 2047},
                                           CapacityCase{"ExactlyFull", 2045, true, 2048},
                                           CapacityCase{"MoreThanFit", 2100, true, 2048}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, ListingTwoThousandFilesTime) {
  for (int i = 0; i < 2000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "file%04d.txt", (i * 7919) % 10000);
    file(name);
  }
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(pass("*.*"));
  auto us =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(selectorState().list.count, 2003);
  RecordProperty("list_2000_us", int(us));
  std::printf("listing 2000 files, first page shown: %lld us\n", static_cast<long long>(us));
}

}  // namespace

namespace {

// Paths that do not fit their stores are never cut into another place.
struct DeepPaths : SelectorTest {
  // A chain of directories under the fixture whose console path is `length`
  // characters long; its path relative to the fixture.
  std::string chainOf(size_t length) {
    std::string rel;
    while (cpath(rel).size() < length) {
      size_t room = length - cpath(rel).size() - 1;  // less the separator
      std::string name = room > 30 ? std::string(20, char('a' + rel.size() % 26)) : std::string(room, 'z');
      rel += (rel.empty() ? "" : "/") + name;
    }
    dir(rel);
    return rel;
  }
};

// A working directory whose console path is longer than a store: at start-up
// nothing is listed, the cancel result is written there, and the run ends
// with 1 and a message; an absolute pattern still lists what it names.
TEST_F(DeepPaths, WorkingDirectoryDeeperThanAStoreIsRefusedAtStartUp) {
  std::string deep;
  for (int i = 1; i <= 14; ++i)
    deep += (i > 1 ? "/" : "") + std::string("directory_level_") + char('0' + i / 10) + char('0' + i % 10);
  file(deep + "/target.txt");
  ASSERT_GT(cpath(deep).size(), 259u);
  ASSERT_EQ(chdir((tmp + "/" + deep).c_str()), 0);
  std::vector<std::vector<std::string>> commandLines = {{}, {"*.*"}, {"target.txt"}, {"c:t*.*"}};
  for (const std::vector<std::string>& args : commandLines) {
    SCOPED_TRACE(args.empty() ? "no arguments" : args[0]);
    resetSelectorState(selectorState());
    mem = MemoryConsole();
    mem.keys("t" + rawkey::kEnter);
    EXPECT_EQ(run(args), 1);
    EXPECT_EQ(mem.waits, 0);
    EXPECT_EQ(readFile(deep + "/MURAVELT.$$$"), "\r\n");
    EXPECT_NE(std::string(pendingExitMessage()).find("path to list is longer than 259 characters"),
              std::string::npos);
  }
  file("top.txt");
  resetSelectorState(selectorState());
  mem = MemoryConsole();
  mem.keys("t" + rawkey::kEnter);
  EXPECT_EQ(run({cpath() + "\\*.*"}), 0);
  EXPECT_EQ(readFile(deep + "/MURAVELT.$$$"), upper(cpath("top.txt")) + "\r\n");
}

// In the host form a working directory too deep to list is a failure (2),
// never the ESC of a user (1): nothing printed, FILE left empty.
TEST_F(DeepPaths, WorkingDirectoryDeeperThanAStoreFailsTheHostForm) {
  std::string deep;
  for (int i = 1; i <= 14; ++i)
    deep += (i > 1 ? "/" : "") + std::string("directory_level_") + char('0' + i / 10) + char('0' + i % 10);
  file(deep + "/target.txt");
  file(deep + "/out.txt", "a stale result\n");
  ASSERT_EQ(chdir((tmp + "/" + deep).c_str()), 0);
  for (const char* form : {"--print", "--output=out.txt"}) {
    SCOPED_TRACE(form);
    resetSelectorState(selectorState());
    mem = MemoryConsole();
    mem.stdoutScreen = false;
    mem.keys("t" + rawkey::kEnter);
    EXPECT_EQ(run({form, "*.*"}), 2);
    EXPECT_EQ(mem.waits, 0);
    EXPECT_EQ(mem.stdoutText, "");
    EXPECT_STREQ(heldOutput(HeldStream::stdOut), "");
    EXPECT_NE(std::string(pendingExitMessage()).find("path to list is longer than 259 characters"),
              std::string::npos);
  }
  EXPECT_EQ(readFile(deep + "/out.txt"), "");
  EXPECT_FALSE(exists(deep + "/MURAVELT.$$$"));
}

// During a run, Enter on a directory that could not be listed (its pattern
// would not fit) does nothing, as Enter on a name too long for its store:
// the pass goes on with the cursor where it was.
TEST_F(DeepPaths, DirectoryTooDeepToListIsNotEntered) {
  struct Case {
    size_t subLength;  // the subdirectory's name
    bool entered;
  } cases[] = {{4, true}, {14, true}, {15, false}, {18, false}, {40, false}};
  // 240 characters: a name of up to 14 leaves room for "\\" before it and "\\*.*" after.
  std::string chain = chainOf(240);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.subLength);
    std::string sub = chain + "/" + std::string(c.subLength, 's');
    dir(sub);
    file(sub + "/in.txt");
    resetSelectorState(selectorState());
    mem = MemoryConsole();
    // <KEY-IT-IN>, <-C->, .., the subdirectory; Enter, then ESC.
    mem.keys(rawkey::kDown + rawkey::kDown + rawkey::kDown + rawkey::kEnter).keys(rawkey::kEsc);
    EXPECT_EQ(run({cpath(chain) + "\\*.*"}), 0);
    if (c.entered) {
      EXPECT_EQ(std::string(selectorState().pathLine), cpath(sub) + "\\*.*");
    } else {
      EXPECT_EQ(std::string(selectorState().pathLine), cpath(chain) + "\\*.*");
      EXPECT_EQ(selectorState().cursorIndex, 3);
    }
    std::filesystem::remove_all(tmp + "/" + sub);
  }
}

// What is typed is taken whole or not at all: a text longer than the store
// (a paste of 10,000 characters), or one that makes a path longer than the
// result store, is refused at Enter and the editor stays open with it.
struct TypedLengthCase {
  const char* name;
  std::string typed;
  std::string result;  // "" when refused
};
void PrintTo(const TypedLengthCase& c, std::ostream* os) { *os << c.name; }

struct TypedLengthTest : DeepPaths, ::testing::WithParamInterface<TypedLengthCase> {};

TEST_P(TypedLengthTest, IsTakenWholeOrRefused) {
  const TypedLengthCase& c = GetParam();
  std::string listed = chainOf(60);
  std::string prompt;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 1) prompt = rowText(selectorState().win.firstRow, selectorState().win.firstCol, 16);
  };
  mem.keys(rawkey::kTab).keys(c.typed + rawkey::kEnter).keys(rawkey::kEsc).keys(rawkey::kEsc);
  EXPECT_EQ(run({cpath(listed) + "\\*.*"}), 0);
  if (c.result.empty()) {
    EXPECT_EQ(prompt, "Enter filename o");
    EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
  } else {
    EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath(listed)) + "\\" + c.result + "\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedLengthTest,
    ::testing::Values(TypedLengthCase{"FitsExactly", std::string(198, 'n'), std::string(198, 'N')},
                      TypedLengthCase{"OneTooManyForTheResult", std::string(199, 'n'), ""},
                      TypedLengthCase{"LongerThanTheStore", std::string(300, 'n'), ""},
                      TypedLengthCase{"TenThousandPasted", std::string(10000, 'n'), ""},
                      TypedLengthCase{"PastedThenTakenBack",
                                      std::string(10000, 'n') + std::string(9900, '\b'),
                                      std::string(100, 'N')},
                      TypedLengthCase{"AbsoluteLongerThanTheStore", "\\" + std::string(280, 'a'), ""},
                      // Each e-acute is two bytes in the host's form.
                      TypedLengthCase{"WiderInTheHostsForm", std::string(100, '\x82'), ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
