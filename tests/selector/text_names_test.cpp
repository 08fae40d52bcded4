// quorvane --text: names in the host's characters with their widths, cut in
// the middle by columns; without it the code page glyphs as before.
#include <cstdlib>

#include "console/codepage.h"
#include "console/text_decode.h"
#include "console/text_screen.h"
#include "selector_fixture.h"

namespace {

struct TextNamesTest : SelectorTest {
  void SetUp() override {
    SelectorTest::SetUp();
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override {
    setNamesAsText(false);
    unsetenv("LC_ALL");
  }
};

long columns(const char* text) {
  return textLineColumns(reinterpret_cast<const uint8_t*>(text), std::strlen(text), false, hostTextOptions());
}

TEST_F(TextNamesTest, CutByColumns) {
  setNamesAsText(true);
  struct {
    const char* prefix;
    const char* name;
    const char* shown;
  } cases[] = {
      {" ", "caf\xC3\xA9.txt", " caf\xC3\xA9.txt"},
      {" ", "exactly14chars", " exactly14chars"},
      {" ", "fifteen_chars.c", " fifteen_cha~.c"},
      {" ./", "directory_name_long", " ./directo~long"},
      // Wide characters: 9 columns of head hold four of them and a blank.
      {" ", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D.txt",
       " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE ~.txt"},
      {" ", "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.txt",
       " \xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.txt"},
      {" ",
       "a\x01"
       "b",
       " a^Ab"},
      {" ", "\xFF.txt", " <FF>.txt"},
      {" ", "e\xCC\x81t\xC3\xA9", " e\xCC\x81t\xC3\xA9"},
  };
  for (auto& c : cases) {
    ListEntry e{};
    makeShown(e, c.prefix, c.name);
    EXPECT_STREQ(e.shownHost, c.shown) << c.name;
    EXPECT_LE(columns(e.shownHost), 15) << c.name;
  }
  // The code page form is made as before.
  ListEntry e{};
  makeShown(e, " ", "caf\xC3\xA9.txt");
  EXPECT_STREQ(e.shown, " caf\x82.txt");
}

TEST_F(TextNamesTest, ListingShowsCharacters) {
  file("caf\xC3\xA9.txt");
  file("\xE6\x97\xA5\xE6\x9C\xAC.txt");
  TextCell accented{}, wide{};
  mem.onWait = [&](MemoryConsole&) {
    // Entries after <KEY-IT-IN>, <-C->, ..: café.txt, then 日本.txt.
    if (const TextCell* t = textCellAt(kGridRow + 3, kGridCol + 4)) accented = *t;
    if (const TextCell* t = textCellAt(kGridRow + 4, kGridCol + 1)) wide = *t;
  };
  mem.keys(rawkey::kEsc);
  run({"--text", "*.*"});
  EXPECT_EQ(accented.ch, char32_t(0xE9));
  EXPECT_EQ(wide.width, 2);
  EXPECT_EQ(wide.ch, char32_t(0x65E5));
}

TEST_F(TextNamesTest, WithoutTextGlyphs) {
  file("caf\xC3\xA9.txt");
  bool text = true;
  uint8_t glyph = 0;
  mem.onWait = [&](MemoryConsole&) {
    text = textCellAt(kGridRow + 3, kGridCol + 4) != nullptr;
    glyph = cellChar(kGridRow + 3, kGridCol + 4);
  };
  mem.keys(rawkey::kEsc);
  run({"*.*"});
  EXPECT_FALSE(text);
  EXPECT_EQ(glyph, 0x82);
}

}  // namespace
