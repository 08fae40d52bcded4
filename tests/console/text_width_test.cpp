// The width table the text views and the renderer share: pinned to its
// Unicode version, and checked against the library for every scalar, so an
// upgrade of the library that moves widths shows here first.
#include "console/text_width.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>

namespace {

TEST(TextWidth, FollowsUnicode15) { EXPECT_EQ(std::string(unicodeVersion()), "15.0.0"); }

// Every scalar: the library's width, except the controls, which never reach
// the terminal as characters; nothing outside 0 to 2.
TEST(TextWidth, EveryScalarAsTheLibraryHasIt) {
  int wrong = 0;
  for (char32_t cp = 0; cp <= 0x10FFFF && wrong < 10; ++cp) {
    if (cp >= 0xD800 && cp < 0xE000) continue;
    bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    int want = control ? -1 : utf8proc_charwidth(utf8proc_int32_t(cp));
    int got = charWidth(cp);
    if (got != want || (!control && (got < 0 || got > 2))) {
      ++wrong;
      ADD_FAILURE() << "U+" << std::hex << uint32_t(cp) << ": " << got << ", library " << want;
    }
  }
}

// The widths the layout relies on, whatever the library's version.
TEST(TextWidth, KnownCharacters) {
  struct Case {
    char32_t cp;
    int width;
  } cases[] = {
      {U'a', 1},
      {U'~', 1},
      {0x00E9, 1} /* é */,
      {0x0416, 1} /* Ж */,
      {0x4E00, 2} /* 一 */,
      {0x65E5, 2},
      {0xAC00, 2},
      {0xFF21, 2} /* Ａ */,
      {0x3000, 2},
      {0x1F600, 2} /* 😀 */,
      {0x1F6DC, 2} /* new in 15.0 */,
      {0x0301, 0} /* combining acute */,
      {0x200D, 0} /* ZWJ */,
      {0xFE0F, 0},
      {0x0000, -1},
      {0x001B, -1},
      {0x007F, -1},
      {0x0085, -1},
      {0xD800, -1},
      {0x110000, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(charWidth(c.cp), c.width) << std::hex << uint32_t(c.cp);
}

}  // namespace
