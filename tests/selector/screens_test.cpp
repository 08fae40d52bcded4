// Whole screens against the text files of what they should show
// (tests/selector/screens/): the F1 help page and the five documentation
// pages, each at its prompt.
#include "screen_file.h"
#include "selector_fixture.h"

namespace {

struct ScreenTest : SelectorTest, ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, ShowsTheScreenOfItsFile) {
  const ScreenCase& c = GetParam();
  file("notes.txt");
  ScreenRecorder screens(mem);
  for (const std::string& k : c.keys) mem.keys(k);
  run(c.args);
  EXPECT_TRUE(screens.matches(c));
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
