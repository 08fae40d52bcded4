// --filter in the window: typed characters narrow the list to the names that
// match, best first with the cursor on the best; the filter shows on the
// header's first row; Backspace edits, ESC clears it and on an empty filter
// cancels; the path-entry item, the drives and ".." only while it is empty;
// every entry listed, without the cap and its warning. Each with and
// without --fit.
#include "selector/filter_list.h"
#include "selector_fixture.h"

namespace {

struct FilterWindowTest : SelectorTest, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    SelectorTest::SetUp();
    unsetenv("QUORVANE_OPTS");
  }
  void TearDown() override {
    unsetenv("QUORVANE_OPTS");
    SelectorTest::TearDown();
  }
  void files() {
    for (const char* f : {"alpha.txt", "beta.c", "notes.md", "new_tab.txt", "intro.txt"}) file(f);
    dir("sub");
  }
  int runFiltered(std::vector<std::string> args) {
    args.insert(args.begin(), "--filter");
    if (GetParam()) args.insert(args.begin(), "--fit");
    return run(args);
  }
  // The view as shown: each entry's name, or its cell text for the others.
  static std::vector<std::string> view() {
    const SelectorState& s = selectorState();
    std::vector<std::string> v;
    for (int i = 0; i < entryCount(s); ++i) {
      EntryKind k = entryKind(s, i);
      if (k == EntryKind::File || k == EntryKind::Directory || k == EntryKind::Drive)
        v.push_back(entryName(s, i));
      else
        v.push_back(k == EntryKind::KeyItIn ? "<KEY-IT-IN>" : k == EntryKind::Parent ? ".." : ".");
    }
    return v;
  }
  static int firstRow() { return selectorState().win.firstRow; }
  static int firstCol() { return selectorState().win.firstCol; }
};

TEST_P(FilterWindowTest, TypedLettersNarrowAndRankWithTheCursorOnTheBest) {
  files();
  mem.keys("n").keys("t");
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(view(), (std::vector<std::string>{"new_tab.txt", "notes.md", "intro.txt"}));
  const SelectorState& s = selectorState();
  EXPECT_EQ(s.cursorIndex, 0);
  EXPECT_EQ(rowText(firstRow(), firstCol(), 10), "Filter: nt");
  EXPECT_EQ(cellAttr(firstRow(), firstCol() + 8), s.highlight);
  // The best under the cursor, its matched n and t in the highlight.
  int row, col;
  entryPosition(s, 0, row, col);
  EXPECT_EQ(rowText(row, col, 12), " new_tab.txt");
  const std::string attrs = "rhrrrhrrrrrr";
  for (int k = 0; k < 12; ++k)
    EXPECT_EQ(cellAttr(row, col + k), attrs[size_t(k)] == 'h' ? s.highlight : s.reverse) << k;
  // The next one off the cursor: n and t of notes.md.
  entryPosition(s, 1, row, col);
  EXPECT_EQ(rowText(row, col, 9), " notes.md");
  EXPECT_EQ(cellAttr(row, col + 1), s.highlight);
  EXPECT_EQ(cellAttr(row, col + 2), s.normal);
  EXPECT_EQ(cellAttr(row, col + 3), s.highlight);
}

TEST_P(FilterWindowTest, EnterTakesTheBestMatch) {
  files();
  mem.keys("nt").keys(rawkey::kEnter);
  EXPECT_EQ(runFiltered({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("new_tab.txt")) + "\r\n");
}

TEST_P(FilterWindowTest, EnterOnAFilteredDirectoryListsItWithoutAFilter) {
  files();
  file("sub/inner.txt");
  mem.keys("sub").keys(rawkey::kEnter);
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(view(), (std::vector<std::string>{"<KEY-IT-IN>", "<-C->", "..", "inner.txt"}));
  EXPECT_EQ(rowText(firstRow(), firstCol(), 15), "Directory of:  ");
}

TEST_P(FilterWindowTest, SpecialEntriesOnlyWhileTheFilterIsEmpty) {
  files();
  mem.keys("a").keys(rawkey::kBackspace);
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(view(), (std::vector<std::string>{"<KEY-IT-IN>", "<-C->", "..", "sub", "alpha.txt", "beta.c",
                                              "intro.txt", "new_tab.txt", "notes.md"}));
  EXPECT_EQ(rowText(firstRow(), firstCol(), 15), "Directory of:  ");
}

TEST_P(FilterWindowTest, BackspaceWidensAgain) {
  files();
  mem.keys("nta").keys(rawkey::kBackspace);
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(view(), (std::vector<std::string>{"new_tab.txt", "notes.md", "intro.txt"}));
}

TEST_P(FilterWindowTest, EscClearsTheFilterThenCancels) {
  files();
  mem.keys("zz").keys(rawkey::kEsc);
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(view().front(), "<KEY-IT-IN>");
  EXPECT_EQ(selectorState().filterLength, 0);
  resetVideo();
  MemoryConsole second;
  setConsoleBackend(&second);
  second.keys("zz").keys(rawkey::kEsc).keys(rawkey::kEsc);
  EXPECT_EQ(runFiltered({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
  setConsoleBackend(&mem);
}

TEST_P(FilterWindowTest, NoMatchShowsAnEmptyListAndSaysSo) {
  files();
  mem.keys("qqq").keys(rawkey::kEnter + rawkey::kDown + rawkey::kEnd + rawkey::kRight);
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_TRUE(view().empty());
  int row, col;
  entryPosition(selectorState(), 0, row, col);
  EXPECT_EQ(rowText(row, col, 16), "Nothing matches ");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

TEST_P(FilterWindowTest, TabStillTypesAPath) {
  files();
  mem.keys("al").keys(rawkey::kTab + "new.txt" + rawkey::kEnter);
  EXPECT_EQ(runFiltered({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("new.txt")) + "\r\n");
}

TEST_P(FilterWindowTest, ListsEveryEntryWithoutTheWarning) {
  for (int i = 0; i < 2100; ++i) file("f" + std::to_string(i) + ".txt");
  bool warned = false;
  mem.onWait = [&](MemoryConsole&) {
    warned = warned || screenDump().find("WARNING--Too many") != std::string::npos;
  };
  mem.keys(rawkey::kEnd);
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(entryCount(selectorState()), 2100 + 3);
  EXPECT_FALSE(warned);
}

// A pattern naming one file lists its directory with the cursor on it.
TEST_P(FilterWindowTest, APatternNamingAFileStartsOnIt) {
  files();
  EXPECT_EQ(runFiltered({"notes.md"}), -1);
  const SelectorState& s = selectorState();
  EXPECT_STREQ(entryName(s, s.cursorIndex), "notes.md");
  EXPECT_EQ(s.firstShown, s.cursorIndex);
}

TEST_P(FilterWindowTest, CaseCountsOnlyWithACapital) {
  file("Makefile");
  file("make.sh");
  file("cmake.txt");
  mem.keys("Ma");
  EXPECT_EQ(runFiltered({"*.*"}), -1);
  EXPECT_EQ(view(), (std::vector<std::string>{"Makefile"}));
}

TEST_P(FilterWindowTest, TakenFromTheEnvironment) {
  files();
  setenv("QUORVANE_OPTS", "--filter", 1);
  mem.keys("nt");
  std::vector<std::string> args = {"*.*"};
  if (GetParam()) args.insert(args.begin(), "--fit");
  EXPECT_EQ(run(args), -1);
  EXPECT_EQ(view().front(), "new_tab.txt");
}

// Without --filter a letter still jumps to the first file with it.
TEST_P(FilterWindowTest, WithoutTheOptionALetterJumps) {
  files();
  mem.keys("n");
  std::vector<std::string> args = {"*.*"};
  if (GetParam()) args.insert(args.begin(), "--fit");
  EXPECT_EQ(run(args), -1);
  const SelectorState& s = selectorState();
  EXPECT_STREQ(s.list.entries[s.cursorIndex].shown, " new_tab.txt");
  EXPECT_EQ(s.list.count, 9);
}

INSTANTIATE_TEST_SUITE_P(FitOrNot, FilterWindowTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fit" : "Console"; });

}  // namespace
