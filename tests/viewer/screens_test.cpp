// Whole screens against the text files of what they should show
// (tests/viewer/screens/): the text and hex views, a framed window in its
// colours' glyphs, and both help texts.
#include "screen_file.h"
#include "viewer_fixture.h"

namespace {

const std::string kNotes =
    "The first line of the notes.\n"
    "\tA tab, a \x01 control byte and \xb0\xb1\xb2 shades.\n"
    "\n" +
    std::string(100, '-') + "\n" + "A last line without its line feed.";

struct ScreenTest : ViewerTest, ::testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenTest, ShowsTheScreenOfItsFile) {
  const ScreenCase& c = GetParam();
  writeFile("notes.txt", kNotes);
  ScreenRecorder screens(mem);
  view(c.args, c.keys);
  EXPECT_TRUE(screens.matches(c));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Screens, ScreenTest, ::testing::Values(
    ScreenCase{"text_view", {"notes.txt"}, {}, -1},
    ScreenCase{"text_view_shifted", {"notes.txt"}, {"3" + rawkey::kDown, rawkey::kTab}, 1},
    ScreenCase{"hex_view", {"notes.txt"}, {rawkey::kF3}, 0},
    ScreenCase{"records_hex_view", {"-F16", "notes.txt"}, {rawkey::kF3}, 0},
    ScreenCase{"framed_window", {"-W2,5,18,60", "notes.txt"}, {}, -1},
    ScreenCase{"marking", {"notes.txt"}, {rawkey::kF5, "4" + rawkey::kRight}, 1},
    ScreenCase{"usage_screen", {"notes.txt"}, {rawkey::kF1}, 0},
    ScreenCase{"mark_help", {"notes.txt"}, {rawkey::kF5, rawkey::kF1}, 1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
