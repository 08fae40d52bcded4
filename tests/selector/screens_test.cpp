// Whole screens against the text files of what they should show
// (tests/selector/screens/): the F1 help page and the five documentation
// pages, each at its prompt.
#include <map>

#include "screen_file.h"
#include "selector_fixture.h"

namespace {

struct ScreenCase {
  const char* name;  // also the file's name, with .txt
  std::vector<std::string> args;
  std::vector<std::string> keys;
  long afterBatch;  // the screen at the wait after this key batch (-1: the first wait)
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

struct ScreenTest : SelectorTest, ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, ShowsTheScreenOfItsFile) {
  const ScreenCase& c = GetParam();
  file("notes.txt");
  std::map<long, std::string> shown;
  for (const std::string& k : c.keys) mem.keys(k);
  mem.onWait = [&](MemoryConsole& m) { shown[m.batchIndex] = screenGlyphs(); };
  run(c.args);
  ASSERT_EQ(shown.count(c.afterBatch), 1u);
  EXPECT_TRUE(screenMatchesFile(std::string(c.name) + ".txt", shown[c.afterBatch]));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest, ::testing::Values(
    ScreenCase{"help_page", {"*.*"}, {rawkey::kF1}, 0},
    ScreenCase{"documentation_page_1", {"/h"}, {}, -1},
    ScreenCase{"documentation_page_2", {"/h"}, {"a"}, 0},
    ScreenCase{"documentation_page_3", {"/h"}, {"a", "b"}, 1},
    ScreenCase{"documentation_page_4", {"/h"}, {"a", "b", "c"}, 2},
    ScreenCase{"documentation_page_5", {"/h"}, {"a", "b", "c", "d"}, 3}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
