// Host names in UTF-8 shown in code page 437: sequences to glyphs, every
// other byte as it is, the output bounded.
#include "console/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ToCodePage, ShowsANameAsTheScreenDoes) {
  // name, host bytes, what the screen shows
  // clang-format off
  const char* const kShown[][3] = {
      {"ascii",                  "readme.txt",     "readme.txt"},
      {"two-byte letter",        "caf\xc3\xa9",     "caf\x82"},
      {"three-byte box",         "\xe2\x95\x94x",   "\xc9x"},
      {"no cp437 glyph",         "\xe2\x82\xac",    "?"},
      {"overlong kept as bytes", "\xc0\xa9",        "\xc0\xa9"},
      {"overlong three-byte",    "\xe0\x83\xa9",    "\xe0\x83\xa9"},
      {"surrogate kept",         "\xed\xa0\x80",    "\xed\xa0\x80"},
      {"cut sequence",           "\xc3",            "\xc3"},
      {"lone continuation",      "\x80z",           "\x80z"},
  };
  // clang-format on
  for (const auto& c : kShown) {
    SCOPED_TRACE(c[0]);
    char out[64];
    int n = toCodePage(c[1], out, sizeof out);
    EXPECT_EQ(std::string(out, size_t(n)), c[2]);
    EXPECT_EQ(out[n], '\0');
  }
}

TEST(ToCodePage, StopsAtTheOutputsEnd) {
  char out[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(toCodePage("\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", out, sizeof out), 3);
  EXPECT_EQ(std::string(out), "\x82\x82\x82");
}

TEST(Utf8, EveryGlyphGoesThereAndBack) {
  for (int b = 1; b < 256; ++b) {
    if (b == 32) continue;
    char bytes[5] = {};
    int len = encodeUtf8(cp437ToUnicode(uint8_t(b)), bytes);
    char32_t cp = 0;
    if (len > 1) {
      ASSERT_EQ(decodeUtf8(reinterpret_cast<const unsigned char*>(bytes), cp), len) << b;
      EXPECT_EQ(unicodeToCp437(cp), b) << b;
    }
  }
}

}  // namespace
