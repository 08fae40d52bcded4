// --all (names beginning with "." listed after the others of their kind) and
// --directory (only directories, and " ." to choose the one listed), each
// with and without --fit, beside the default that lists neither.
#include "selector_fixture.h"

namespace {

// Builds one small tree, runs the selector over it with scripted keys and checks either the listed
// texts or the result handed on. The fixture clears the options variable around each test and
// supplies the tree. One parameterised suite compares whole lists, with options given as arguments
// or through the environment; the other drives the cursor and the name editor. Key scripts must be
// queued before a run, and they count entries, so they depend on the order the list cases fix.
struct ListOptionsTest : SelectorTest {
  void SetUp() override {
    SelectorTest::SetUp();
    // The environment belongs to the whole process, so a value from the shell or an earlier test
    // would otherwise add options to this run.
    unsetenv("QUORVANE_OPTS");
  }
  void TearDown() override {
    unsetenv("QUORVANE_OPTS");
    SelectorTest::TearDown();
  }
  // Two plain and two hidden names of each kind, made out of sorted order; the key counts in the
  // tests below rely on exactly these names.
  void tree() {
    for (const char* d : {"beta", ".git", "Alpha", ".cache"}) dir(d);
    for (const char* f : {"b.txt", ".profile", "a.txt", ".bashrc"}) file(f);
  }
  static std::vector<std::string> withFit(std::vector<std::string> args, bool fit) {
    if (fit) args.insert(args.begin(), "--fit");
    return args;
  }
};

struct ListCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> shown;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

// Hidden names follow the plain ones within their own kind, although "." sorts before letters in
// byte order. With --directory the " ." entry takes index 1, which moves ./Alpha from index 3 to
// 4.
const ListCase kListCases[] = {
    {"Default", {}, {" <KEY-IT-IN>", " <-C->", " ..", " ./Alpha", " ./beta", " a.txt", " b.txt"}},
    {"All",
     {"--all"},
     {" <KEY-IT-IN>", " <-C->", " ..", " ./Alpha", " ./beta", " ./.cache", " ./.git", " a.txt", " b.txt",
      " .bashrc", " .profile"}},
    {"Directory", {"--directory"}, {" <KEY-IT-IN>", " .", " <-C->", " ..", " ./Alpha", " ./beta"}},
    {"AllDirectories",
     {"--all", "--directory"},
     {" <KEY-IT-IN>", " .", " <-C->", " ..", " ./Alpha", " ./beta", " ./.cache", " ./.git"}},
};

struct ListOptionsList : ListOptionsTest, ::testing::WithParamInterface<std::tuple<ListCase, bool>> {};

TEST_P(ListOptionsList, ListsTheKindsInTheirOrder) {
  const auto& [c, fit] = GetParam();
  tree();
  std::vector<std::string> args = c.options;
  args.push_back("*.*");
  // No keys are queued, so nothing is chosen and the run gives -1, leaving the list in place for
  // shownTexts to read.
  EXPECT_EQ(run(withFit(args, fit)), -1);
  EXPECT_EQ(shownTexts(), c.shown);
}

// The same options from QUORVANE_OPTS.
TEST_P(ListOptionsList, TakesTheOptionsFromTheEnvironment) {
  const auto& [c, fit] = GetParam();
  tree();
  std::string words;
  for (const std::string& o : c.options) words += o + " ";
  setenv("QUORVANE_OPTS", words.c_str(), 1);
  // Only the pattern and --fit are passed as arguments here, so any other option can take effect
  // only through the variable.
  EXPECT_EQ(run(withFit({"*.*"}, fit)), -1);
  EXPECT_EQ(shownTexts(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Options, ListOptionsList,
                         ::testing::Combine(::testing::ValuesIn(kListCases), ::testing::Bool()),
                         [](const auto& info) {
                           // Test names must be unique within the suite; the suffix separates the
                           // two runs of each case, such as All and AllFit.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "Fit" : "");
                         });

struct ListOptionsFit : ListOptionsTest, ::testing::WithParamInterface<bool> {};

TEST_P(ListOptionsFit, AllWalksIntoAHiddenDirectoryAndChoosesAHiddenFile) {
  tree();
  file(".git/.keep");
  file(".git/config");
  // Down to .git, Enter; there the hidden .keep comes after config.
  auto downs = [](int n) {
    std::string k;
    for (int i = 0; i < n; ++i) k += rawkey::kDown;
    return k;
  };
  // From index 0, six downs pass <-C->, .., Alpha, beta and .cache to reach .git; inside it config
  // is 3 and .keep is 4.
  mem.keys(downs(6)).keys(rawkey::kEnter).keys(downs(4) + rawkey::kEnter);
  EXPECT_EQ(run(withFit({"--all", "*.*"}, GetParam())), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath(".git/.keep")) + "\r\n");
}

TEST_P(ListOptionsFit, WithoutAllATypedHiddenNameIsStillChosenAsTyped) {
  tree();
  mem.keys(rawkey::kTab + ".profile" + rawkey::kEnter);
  EXPECT_EQ(run(withFit({"*.*"}, GetParam())), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath(".profile")) + "\r\n");
}

TEST_P(ListOptionsFit, DirectoryChoosesTheOneListedAfterWalkingIntoIt) {
  tree();
  dir("Alpha/inner");
  file("Alpha/x.txt");
  // Home, Down reaches " ."; Alpha is four entries down from the top.
  mem.keys(rawkey::kDown + rawkey::kDown + rawkey::kDown + rawkey::kDown).keys(rawkey::kEnter);
  mem.keys(rawkey::kHome).keys(rawkey::kDown).keys(rawkey::kEnter);
  EXPECT_EQ(run(withFit({"--directory", "*.*"}, GetParam())), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("Alpha")) + "\r\n");
}

TEST_P(ListOptionsFit, DirectoryHandsOnTheHostPath) {
  tree();
  mem.stdoutScreen = false;
  // The letter moves to Alpha and Enter lists it; Home and one Down then reach " .", which stands
  // for Alpha itself.
  mem.keys("a").keys(rawkey::kEnter).keys(rawkey::kHome + rawkey::kDown + rawkey::kEnter);
  EXPECT_EQ(run(withFit({"--directory", "--print", "*.*"}, GetParam())), 0);
  // The printed form keeps the host's case and ends in a bare newline, unlike the upper-case
  // console path with CR LF in the result file.
  EXPECT_EQ(mem.stdoutText, tmp + "/Alpha\n");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

TEST_P(ListOptionsFit, DirectoryOfTheRootIsTheRoot) {
  mem.stdoutScreen = false;
  // The real root's contents vary by machine, so the script uses only " .", whose index does not
  // depend on them.
  mem.keys(rawkey::kDown + rawkey::kEnter);
  EXPECT_EQ(run(withFit({"--directory", "--print", "C:\\*.*"}, GetParam())), 0);
  EXPECT_EQ(mem.stdoutText, "/\n");
}

TEST_P(ListOptionsFit, DirectoryFindsDirectoriesByTheirFirstLetter) {
  tree();
  mem.keys("b");
  EXPECT_EQ(run(withFit({"--directory", "*.*"}, GetParam())), -1);
  const SelectorState& s = selectorState();
  EXPECT_STREQ(s.list.entries[s.cursorIndex].shown, " ./beta");
}

TEST_P(ListOptionsFit, DirectoryRefusesATypedFileButTakesATypedNewName) {
  tree();
  mem.keys(rawkey::kTab + "a.txt" + rawkey::kEnter);
  EXPECT_EQ(run(withFit({"--directory", "*.*"}, GetParam())), -1);  // the editor stays open
  EXPECT_FALSE(exists("MURAVELT.$$$"));
  resetVideo();
  MemoryConsole second;
  // The second run needs its own key script. Since second is a local object, mem must be the
  // backend again before this test body ends.
  setConsoleBackend(&second);
  second.keys(rawkey::kTab + "newdir" + rawkey::kEnter);
  EXPECT_EQ(run(withFit({"--directory", "*.*"}, GetParam())), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("newdir")) + "\r\n");
  setConsoleBackend(&mem);
}

INSTANTIATE_TEST_SUITE_P(FitOrNot, ListOptionsFit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Fit" : "Console"; });

}  // namespace
