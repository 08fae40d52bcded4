// Host names in UTF-8 shown in code page 437: sequences to glyphs, every
// other byte as it is, the output bounded.
#include "console/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ShownCase {
  const char* name;
  std::string in;
  std::string out;
};

// clang-format off
const ShownCase kShown[] = {
    {"ascii",                "readme.txt",          "readme.txt"},
    {"two-byte letter",      "caf\xc3\xa9",         "caf\x82"},
    {"three-byte box",       "\xe2\x95\x94x",       "\xc9x"},
    {"no cp437 glyph",       "\xe2\x82\xac",        "?"},
    {"overlong kept as bytes", "\xc0\xa9",          "\xc0\xa9"},
    {"overlong three-byte",  "\xe0\x83\xa9",        "\xe0\x83\xa9"},
    {"surrogate kept",       "\xed\xa0\x80",        "\xed\xa0\x80"},
    {"cut sequence",         "\xc3",                "\xc3"},
    {"lone continuation",    "\x80z",               "\x80z"},
};
// clang-format on

class ToCodePage : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ToCodePage, ShowsTheName) {
  const ShownCase& c = GetParam();
  char out[64];
  int n = toCodePage(c.in.c_str(), out, sizeof out);
  EXPECT_EQ(std::string(out, size_t(n)), c.out);
  EXPECT_EQ(out[n], '\0');
}

INSTANTIATE_TEST_SUITE_P(Names, ToCodePage, ::testing::ValuesIn(kShown), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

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
