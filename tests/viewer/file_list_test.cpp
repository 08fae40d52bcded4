// Several files in the index mode: ] and [ go to the next and the previous,
// the status line names the file and which of them it is, each keeps its
// place, and a name that cannot be opened is shown and passed over. Without
// -L the names after the first are ignored, as before.
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

// A file of 60 lines "NAME line N".
std::string linesOf(const std::string& name) {
  std::string s;
  for (int i = 1; i <= 60; ++i) s += name + " line " + std::to_string(i) + "\n";
  return s;
}

struct FilesCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> keys;
  const char* status;    // how the status line begins
  const char* firstRow;  // the window's first row
};
void PrintTo(const FilesCase& c, std::ostream* os) { *os << c.name; }

struct FilesTest : ViewerTest, ::testing::WithParamInterface<FilesCase> {};

TEST_P(FilesTest, ShowsTheFileGoneTo) {
  const FilesCase& c = GetParam();
  for (const char* f : {"a", "b", "c"}) writeFile(f, linesOf(f));
  RunResult r = view(c.args, c.keys);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(rowTrimmed(0).substr(0, std::strlen(c.status)), c.status) << rowTrimmed(0);
  EXPECT_EQ(rowText(1, 0, int(std::strlen(c.firstRow))), c.firstRow) << rowTrimmed(1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FilesTest,
    ::testing::Values(
        FilesCase{"FirstOfThree", {"-L", "a", "b", "c"}, {}, "a (1/3)", "a line 1"},
        FilesCase{"Next", {"-L", "a", "b", "c"}, {"]"}, "b (2/3)", "b line 1"},
        FilesCase{"NextTwice", {"-L", "a", "b", "c"}, {"]", "]"}, "c (3/3)", "c line 1"},
        FilesCase{"PastTheLastStays", {"-L", "a", "b", "c"}, {"]", "]", "]"}, "c (3/3)", "c line 1"},
        FilesCase{"BeforeTheFirstStays", {"-L", "a", "b", "c"}, {"["}, "a (1/3)", "a line 1"},
        FilesCase{"CountedNext", {"-L", "a", "b", "c"}, {"2]"}, "c (3/3)", "c line 1"},
        FilesCase{
            "EachKeepsItsPlace", {"-L", "a", "b", "c"}, {"5+", "]", "9+", "[", "]"}, "b (2/3)", "b line 10"},
        FilesCase{"BackToItsPlace", {"-L", "a", "b", "c"}, {"5+", "]", "9+", "["}, "a (1/3)", "a line 6"},
        FilesCase{"AMissingOneIsShown",
                  {"-L", "a", "missing", "c"},
                  {"]"},
                  "a (1/3)",
                  "Unable to open input file:"},
        FilesCase{"AndPassedOverAfterItsKey", {"-L", "a", "missing", "c"}, {"]", " "}, "c (3/3)", "c line 1"},
        FilesCase{"AndBackOverIt", {"-L", "a", "missing", "c"}, {"]", " ", "[", " "}, "a (1/3)", "a line 1"},
        FilesCase{"AMissingFirstIsShown", {"-L", "missing", "b"}, {}, "", "Unable to open input file:"},
        FilesCase{"ThenTheNext", {"-L", "missing", "b"}, {" "}, "b (2/2)", "b line 1"},
        FilesCase{"OneFileHasNoCount", {"-L", "a"}, {"]"}, "a     ", "a line 1"},
        FilesCase{"WithoutTheIndexModeTheRestAreIgnored", {"a", "b", "c"}, {"]"}, "a     ", "a line 1"}));

TEST_F(ViewerTest, AMissingFileSaysWhy) {
  writeFile("a", linesOf("a"));
  RunResult r = view({"-L", "a", "missing"}, {"]"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(rowTrimmed(2), "missing");
  EXPECT_EQ(rowTrimmed(3), "No such file or directory");
  EXPECT_EQ(rowTrimmed(4), "Any key continues ...");
}

TEST_F(ViewerTest, NoneOfSeveralOpensEndsAsOneWould) {
  RunResult r = view({"-L", "missing1", "missing2"}, {" ", " "});
  EXPECT_EQ(r.exitCode, 4);
}

}  // namespace
