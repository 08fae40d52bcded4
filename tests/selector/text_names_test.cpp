// quorvane --text: names in the host's characters with their widths, cut in
// the middle by columns; without it the code page glyphs as before.
#include <cstdlib>

#include "console/codepage.h"
#include "console/keydecode.h"
#include "console/text_decode.h"
#include "console/text_screen.h"
#include "selector/filter_list.h"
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

// Under --text the names are text cells: the console is told, so that the
// memory a resize sets aside for drawing covers them; without it, not.
TEST_F(TextNamesTest, TextCellsExpectedOnlyUnderText) {
  for (bool text : {true, false}) {
    resetVideo();
    resetSelectorState(selectorState());
    MemoryConsole con;
    setConsoleBackend(&con);
    con.keys(rawkey::kEsc);
    run(text ? std::vector<std::string>{"--text", "*.*"} : std::vector<std::string>{"*.*"});
    EXPECT_EQ(con.textCellsExpected, text);
    setConsoleBackend(&mem);
  }
}

// --filter --text: the filter holds the host's characters, those the code
// page lacks included (they come as the key 0, kUncodedCharacterScan), and
// matches names by their characters; Backspace takes the last one away whole.
const std::string kUncodedKey = std::string(1, '\0') + char(kUncodedCharacterScan);

std::vector<std::string> filteredNames() {
  const SelectorState& s = selectorState();
  std::vector<std::string> v;
  for (int i = 0; i < entryCount(s); ++i) v.push_back(entryName(s, i));
  return v;
}

TEST_F(TextNamesTest, TextFilterTakesCharactersBeyondTheCodePage) {
  const char* kNihon = "\xE6\x97\xA5\xE6\x9C\xAC.txt";                            // 日本.txt
  const char* kNikki = "\xE6\x97\xA5\xE8\xA8\x98.md";                             // 日記.md
  const char* kHon = "\xE6\x9C\xAC.txt";                                          // 本.txt
  const char* kJournal = "\xD0\x96\xD1\x83\xD1\x80\xD0\xBD\xD0\xB0\xD0\xBB.txt";  // Журнал.txt
  const char* kCafe = "caf\xC3\xA9.txt";
  const char* kXHon = "x\xE6\x9C\xAC.c";  // x本.c
  struct {
    const char* name;
    char32_t uncoded;  // what the key 0, kUncodedCharacterScan types
    std::string keys;
    std::string filter;             // s.filter after the keys
    std::vector<std::string> view;  // the names shown, best first; {"*"}: not looked at
  } cases[] = {
      {"a wide character", U'\u65E5', kUncodedKey, "\xE6\x97\xA5", {kNihon, kNikki}},
      {"after code page letters", U'\u672C', "x" + kUncodedKey, "x\xE6\x9C\xAC", {kXHon}},
      {"nothing has it after them", U'\u672C', "z" + kUncodedKey, "z\xE6\x9C\xAC", {}},
      {"Backspace takes it whole", U'\u65E5', "x" + kUncodedKey + "\b", "x", {"*"}},
      {"and the filter is empty again", U'\u65E5', kUncodedKey + "\b", "", {"*"}},
      {"a word of its own", U'\u672C', ".txt " + kUncodedKey, ".txt \xE6\x9C\xAC", {kHon, kNihon}},
      {"a small letter finds its capital", U'\u0436', kUncodedKey, "\xD0\xB6", {kJournal}},
      {"a code page letter as its UTF-8", 0, "caf\x82", "caf\xC3\xA9", {kCafe}},
      {"Backspace after it", 0, "caf\x82\b", "caf", {kCafe}},
  };
  for (const auto& c : cases) {
    resetVideo();
    resetSelectorState(selectorState());
    MemoryConsole con;
    setConsoleBackend(&con);
    for (const char* f : {kNihon, kNikki, kHon, kJournal, kCafe, kXHon}) file(f);
    con.uncoded = c.uncoded;
    bool marking = false;
    con.onWait = [&](MemoryConsole& m) { marking = m.markingUncoded; };
    con.keys(c.keys);
    run({"--text", "--filter", "*.*"});
    const SelectorState& s = selectorState();
    EXPECT_EQ(std::string(s.filter, size_t(s.filterLength)), c.filter) << c.name;
    EXPECT_TRUE(marking) << c.name;
    if (c.view != std::vector<std::string>{"*"}) {
      EXPECT_EQ(filteredNames(), c.view) << c.name;
    }
    if (c.filter.empty()) {
      EXPECT_EQ(rowText(kGridRow - 3, kGridCol, 15), "Directory of:  ") << c.name;
    }
    setConsoleBackend(&mem);
  }
}

// The filter shows as typed, in the host's characters on the header's row.
TEST_F(TextNamesTest, TextFilterShowsTheCharacter) {
  file("\xE6\x97\xA5\xE6\x9C\xAC.txt");
  mem.uncoded = U'\u65E5';
  TextCell shown{};
  std::string lead;
  mem.onWait = [&](MemoryConsole&) {
    lead = rowText(kGridRow - 3, kGridCol, 8);
    if (const TextCell* t = textCellAt(kGridRow - 3, kGridCol + 8)) shown = *t;
  };
  mem.keys(kUncodedKey);
  run({"--text", "--filter", "*.*"});
  EXPECT_EQ(lead, "Filter: ");
  EXPECT_EQ(shown.ch, char32_t(0x65E5));
  EXPECT_EQ(shown.width, 2);
  EXPECT_EQ(shown.attr, selectorState().highlight);
}

// Without --text the filter stays in code-page bytes and such a character is
// not asked for (the terminal's key decoder then drops it).
TEST_F(TextNamesTest, WithoutTextTheFilterIsCodePageBytes) {
  file("caf\xC3\xA9.txt");
  bool marking = true;
  mem.onWait = [&](MemoryConsole& m) { marking = m.markingUncoded; };
  mem.keys("caf\x82");
  run({"--filter", "*.*"});
  const SelectorState& s = selectorState();
  EXPECT_EQ(std::string(s.filter, size_t(s.filterLength)), "caf\x82");
  EXPECT_FALSE(marking);
  EXPECT_EQ(filteredNames(), std::vector<std::string>{"caf\xC3\xA9.txt"});
}

// A control-range glyph typed (U+263A is byte 1's) comes as the key 0,
// kUncodedCharacterScan with the character. Under --text the filter holds
// the character and finds the names that hold it, not one with the control
// byte itself (shown as ^A); without it the filter holds the glyph's byte,
// which both names show as, and asks the key decoder for such glyphs alone.
TEST_F(TextNamesTest, FilterTakesAControlGlyphAsACharacter) {
  const char* kSmiley =
      "a\xE2\x98\xBA"
      "b.txt";  // a☺b.txt
  const char* kControl =
      "a\x01"
      "b.txt";
  struct {
    const char* name;
    bool text;
    std::string filter;
    std::vector<std::string> view;
    bool all, glyphs;  // what the list asked the key decoder for
  } cases[] = {
      {"--text", true, "\xE2\x98\xBA", {kSmiley}, true, false},
      {"code page", false, "\x01", {kControl, kSmiley}, false, true},
  };
  for (const auto& c : cases) {
    resetVideo();
    resetSelectorState(selectorState());
    MemoryConsole con;
    setConsoleBackend(&con);
    file(kSmiley);
    file(kControl);
    con.uncoded = U'\u263A';
    bool all = !c.all, glyphs = !c.glyphs;
    con.onWait = [&](MemoryConsole& m) {
      all = m.markingUncoded;
      glyphs = m.markingGlyphs;
    };
    con.keys(kUncodedKey);
    run(c.text ? std::vector<std::string>{"--text", "--filter", "*.*"}
               : std::vector<std::string>{"--filter", "*.*"});
    const SelectorState& s = selectorState();
    EXPECT_EQ(std::string(s.filter, size_t(s.filterLength)), c.filter) << c.name;
    EXPECT_EQ(filteredNames(), c.view) << c.name;
    EXPECT_EQ(all, c.all) << c.name;
    EXPECT_EQ(glyphs, c.glyphs) << c.name;
    // Shown on the filter's row as the glyph.
    const TextCell* t = textCellAt(kGridRow - 3, kGridCol + 8);
    EXPECT_EQ(t ? t->ch : cp437ToUnicode(cellChar(kGridRow - 3, kGridCol + 8)), char32_t(0x263A)) << c.name;
    setConsoleBackend(&mem);
  }
}

// --filter --text: the matched characters of any name are in the highlight
// over all of their columns (both of a wide one's), where the cell shows
// them: in its head, its tail after '~', or as the blank of a wide one the
// cut halves. The cursor's entry, the best, is looked at: 'h' the highlight,
// 'r' the cursor's reverse, 'n' the window's colour past the name.
TEST_F(TextNamesTest, TextFilterHighlightsMatchedCharactersByColumns) {
  const char* kLong = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE5\x90\x8D\xE5\x89\x8D.txt";
  struct {
    const char* name;
    std::string file;
    char32_t uncoded;  // what the key 0, kUncodedCharacterScan types
    std::string keys;
    std::string shown;  // the cell, as text
    std::string attrs;  // of its 15 columns
  } cases[] = {
      {"an accented letter", "caf\xC3\xA9.txt", 0, "\x82", " caf\xC3\xA9.txt", "rrrrhrrrrnnnnnn"},
      {"ASCII letters around it", "caf\xC3\xA9.txt", 0, "a\x82t", " caf\xC3\xA9.txt", "rrhrhrhrrnnnnnn"},
      {"a wide character", "\xE6\x97\xA5\xE6\x9C\xAC.txt", U'\u672C', kUncodedKey,
       " \xE6\x97\xA5\xE6\x9C\xAC.txt", "rrrhhrrrrnnnnnn"},
      {"a capital found by its small letter", "\xD0\x96\xD1\x83\xD1\x80.txt", U'\u0436', kUncodedKey,
       " \xD0\x96\xD1\x83\xD1\x80.txt", "rhrrrrrrnnnnnnn"},
      {"in the tail", kLong, 0, "x", " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE ~.txt",
       "rrrrrrrrrrrrrhr"},
      {"cut by the '~'", kLong, U'\u540D', kUncodedKey,
       " \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE ~.txt", "rrrrrrrrrhrrrrr"},
      {"ASCII as before", "new_tab.txt", 0, "nt", " new_tab.txt", "rhrrrhrrrrrrnnn"},
  };
  for (const auto& c : cases) {
    resetVideo();
    resetSelectorState(selectorState());
    MemoryConsole con;
    setConsoleBackend(&con);
    file(c.file);
    con.uncoded = c.uncoded;
    con.keys(c.keys);
    run({"--text", "--filter", "*.*"});
    const SelectorState& s = selectorState();
    ASSERT_EQ(filteredNames(), std::vector<std::string>{c.file}) << c.name;
    int row, col;
    entryPosition(s, 0, row, col);
    std::string shown, attrs;
    for (int k = 0; k < 15; ++k) {
      const TextCell* t = textCellAt(row, col + k);
      char buf[4];
      if (!t || t->width != 0)
        shown.append(buf, size_t(encodeUtf8(t ? t->ch : char32_t(cellChar(row, col + k)), buf)));
      const uint8_t a = t ? t->attr : cellAttr(row, col + k);
      attrs += a == s.highlight ? 'h' : a == s.reverse ? 'r' : a == s.normal ? 'n' : '?';
    }
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(attrs, c.attrs) << c.name;
    std::filesystem::remove(std::filesystem::path(tmp) / c.file);
    setConsoleBackend(&mem);
  }
}

}  // namespace
