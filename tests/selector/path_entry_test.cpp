#include "console/keydecode.h"
#include "selector_fixture.h"

namespace {

constexpr uint8_t kNormal = 3, kReverse = 48;

struct TypedCase {
  const char* name;
  std::string typed;
  std::string result;  // "W" stands for the fixture directory in the C: form, upper-cased
  int outcome;
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

struct TypedPathTest : SelectorTest, ::testing::WithParamInterface<TypedCase> {};

// With the fixture's work\*.* listed.
TEST_P(TypedPathTest, CompletesAndClassifies) {
  const TypedCase& c = GetParam();
  dir("work/sub");
  file("work/a.c");
  mem.keys(rawkey::kTab).keys(c.typed + "\r");
  ASSERT_TRUE(pass(cpath("work") + "\\*.*"));
  std::string expected = c.result;
  if (expected[0] == 'W') expected = upper(cpath()) + expected.substr(1);
  EXPECT_EQ(std::string(selectorState().result), expected);
  EXPECT_EQ(std::string(selectorState().candidate), expected);
  EXPECT_EQ(selectorState().outcome, c.outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, TypedPathTest,
    ::testing::Values(TypedCase{"NewName", "new.txt", "W\\WORK\\NEW.TXT", 1},
                      TypedCase{"Subdirectory", "sub", "W\\WORK\\SUB", 16},
                      TypedCase{"PatternThatMatches", "*.c", "W\\WORK\\*.C", 16},
                      TypedCase{"PatternThatMatchesNothing", "*.zz", "W\\WORK\\*.ZZ", 1},
                      TypedCase{"AbsolutePattern", "\\dos\\*.com", "C:\\DOS\\*.COM", 1},
                      TypedCase{"DriveAlone", "c:", "W\\", 16},
                      TypedCase{"DriveAndPath", "c:\\src", "C:\\SRC", 1},
                      TypedCase{"SlashesAreBackslashes", "sub/x.txt", "W\\WORK\\SUB\\X.TXT", 1},
                      TypedCase{"HostAbsolutePath", "/dos/x.com", "C:\\DOS\\X.COM", 1},
                      // The prefix 224 shows as its glyph, alpha, and is handed on in the host's form.
                      TypedCase{"ExtendedKeyWith224", "ab" + rawkey::kLeft, "W\\WORK\\AB\xCE\xB1K", 1},
                      TypedCase{"ExtendedKeyWithZero", "ab" + rawkey::kF1 + "cd", "W\\WORK\\AB", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct PromptCase {
  int cols;
  const char* prompt;
};

struct PromptTest : SelectorTest, ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptTest, PromptByWidthOverBlankInputLine) {
  const PromptCase& c = GetParam();
  selectorState().cols = int16_t(c.cols);
  mem.keys(rawkey::kTab);
  EXPECT_FALSE(pass("*.*"));
  int width = 16 * c.cols;
  int len = int(std::strlen(c.prompt));
  EXPECT_EQ(rowText(13, 13, width), c.prompt + std::string(size_t(width - len), ' '));
  EXPECT_TRUE(allAttr(13, 13, len, 15));
  EXPECT_EQ(rowText(14, 13, width), std::string(size_t(width), ' '));
  EXPECT_TRUE(allAttr(14, 13, width, kReverse));
  EXPECT_EQ(cursor(), std::make_pair(14, 13));
}

INSTANTIATE_TEST_SUITE_P(
    Widths, PromptTest,
    ::testing::Values(PromptCase{4, "Enter filename or path (d:\\dir), RETURN when Done, ESC to quit"},
                      PromptCase{3, "Enter filename or path (d:\\dir), ESC CANCELs"},
                      PromptCase{2, "Enter File or Dir, ESC Cancels"}, PromptCase{1, "Enter File / DIR"}));

TEST_F(SelectorTest, LongTextShowsItsLastWidthCharacters) {
  std::string typed;
  for (int i = 0; i < 70; ++i) typed += char('a' + i % 26);
  std::string line70, line63;
  std::pair<int, int> cursor70, cursor63;
  mem.keys(rawkey::kTab).keys(typed).keys(std::string(7, '\b'));
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 3) {
      line70 = rowText(14, 13, 64);
      cursor70 = cursor();
    }
    if (m.waits == 4) {
      line63 = rowText(14, 13, 64);
      cursor63 = cursor();
    }
  };
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(line70, typed.substr(6));
  EXPECT_EQ(cursor70, std::make_pair(14, 13 + 63));  // kept on the line's last column
  EXPECT_EQ(line63, typed.substr(0, 63) + " ");
  EXPECT_EQ(cursor63, std::make_pair(14, 13 + 63));  // just after the text
  EXPECT_TRUE(allAttr(14, 13, 64, kReverse));
}

TEST_F(SelectorTest, BackspaceOnAnEmptyLineRedrawsItEmpty) {
  mem.keys(rawkey::kTab).keys("\b\b").keys("x\b");
  std::string after;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 3) after = rowText(14, 13, 64);
  };
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(after, std::string(64, ' '));
  EXPECT_EQ(rowText(14, 13, 64), std::string(64, ' '));
  EXPECT_EQ(cursor(), std::make_pair(14, 13));
}

TEST_F(SelectorTest, TypedTextStopsAtTheStoreSize) {
  mem.keys(rawkey::kTab).keys(std::string(300, 'q'));
  EXPECT_FALSE(pass("*.*"));
  EXPECT_EQ(std::strlen(selectorState().pattern), 259u);
  EXPECT_EQ(rowText(14, 13, 64), std::string(64, 'q'));
}

struct GiveUpCase {
  const char* name;
  std::string keys;
};

struct GiveUpTest : SelectorTest, ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(GiveUpTest, RedrawsHeaderAndPageWithTheCursorOnTheFirstEntry) {
  for (int i = 0; i < 40; ++i) file("g" + std::to_string(10 + i));
  // Page 2, cursor on its fourth entry, then path entry given up.
  mem.keys(rawkey::kPgDn + rawkey::kDown + rawkey::kDown + rawkey::kDown);
  ScreenImage page;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 2) readScreen(page);
  };
  mem.keys(rawkey::kUp + rawkey::kUp + rawkey::kUp);  // back to the page's first entry
  mem.keys(GetParam().keys);
  EXPECT_FALSE(pass("*.*"));
  SelectorState& s = selectorState();
  EXPECT_EQ(s.firstShown, 32);
  EXPECT_EQ(s.cursorIndex, 32);
  EXPECT_EQ(rowText(13, 13, 64), "Directory of:  " + std::string(49, ' '));
  ScreenImage after;
  readScreen(after);
  // Same screen as before path entry, apart from the cursor entry, which
  // went back to the page's first entry before the snapshot's key.
  EXPECT_EQ(std::memcmp(page.bytes + 13 * 160, after.bytes + 13 * 160, 3 * 160), 0);
  EXPECT_TRUE(allAttr(kGridRow, kGridCol, 4, kReverse));
  EXPECT_EQ(cursor(), std::make_pair(kGridRow, kGridCol));
  EXPECT_FALSE(s.passEnded);
}

INSTANTIATE_TEST_SUITE_P(Ways, GiveUpTest,
                         ::testing::Values(GiveUpCase{"Tab", "\tabc\t"}, GiveUpCase{"Esc", "\tabc\x1b"},
                                           GiveUpCase{"EnterOnEmptyLine", "\tab\b\b\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, EnterOnKeyItInWorksLikeTab) {
  file("a.txt");
  mem.keys(rawkey::kEnter).keys("b.txt\r");
  ASSERT_TRUE(pass("*.*"));
  EXPECT_EQ(std::string(selectorState().result), upper(cpath("b.txt")));
}

TEST_F(SelectorTest, WildCardPatternMatchingNothingIsListedNext) {
  file("a.txt");
  mem.keys(rawkey::kTab).keys("*.zz\r").keys(rawkey::kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(std::string(selectorState().pathLine), upper(cpath()) + "\\*.ZZ");
  EXPECT_EQ(selectorState().list.count, 3);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
}

TEST_F(SelectorTest, TypingANewNameEndsWithThatName) {
  dir("work");
  mem.keys(rawkey::kTab).keys("new.txt\r");
  EXPECT_EQ(run({cpath("work") + "\\*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("work")) + "\\NEW.TXT\r\n");
}

TEST_F(SelectorTest, TypingASubdirectoryListsItNext) {
  dir("work/Inner");
  file("work/Inner/deep.txt");
  mem.keys(rawkey::kTab).keys("inner\r").keys("d").keys(rawkey::kEnter);
  EXPECT_EQ(run({cpath("work") + "\\*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("work/Inner/deep.txt")) + "\r\n");
}

// Typed characters are code-page bytes on the screen (é is 130), but what the
// editor hands on, to the listing and to the result, is the host's UTF-8 for
// them: a typed name finds the file or directory it names.
struct TypedHostCase {
  const char* name;
  std::vector<std::string> files;  // made under the fixture, in UTF-8
  std::string typed;               // code-page bytes, as the keys arrive
  std::string then;                // keys for the next pass, when one follows
  std::string chosen;              // what the result names, under the fixture
};
void PrintTo(const TypedHostCase& c, std::ostream* os) { *os << c.name; }

struct TypedHostTest : SelectorTest, ::testing::WithParamInterface<TypedHostCase> {};

TEST_P(TypedHostTest, FindsWhatItNames) {
  const TypedHostCase& c = GetParam();
  for (const std::string& f : c.files) file(f);
  std::string shown;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.batchIndex == 1) shown = rowText(selectorState().win.firstRow + 1, selectorState().win.firstCol, 8);
  };
  mem.keys(rawkey::kTab).keys(c.typed).keys(rawkey::kEnter);
  if (!c.then.empty()) mem.keys(c.then);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(shown.substr(0, c.typed.size()), c.typed);  // the glyphs as typed
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath(c.chosen)) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, TypedHostTest,
    ::testing::Values(TypedHostCase{"FileName", {"caf\xC3\xA9.txt"}, "caf\x82.txt", "", "caf\xC3\xA9.txt"},
                      TypedHostCase{"Directory",
                                    {"\xC3\xA9t\xC3\xA9/in.txt"},
                                    "\x82t\x82",
                                    "i" + rawkey::kEnter,
                                    "\xC3\xA9t\xC3\xA9/in.txt"},
                      TypedHostCase{"Pattern",
                                    {"\xC3\xA7"
                                     "a.txt",
                                     "zz.txt"},
                                    "\x87*",
                                    "\x87" + rawkey::kEnter,
                                    "\xC3\xA7"
                                    "a.txt"},
                      // Box and Greek glyphs are three and two bytes in UTF-8.
                      TypedHostCase{
                          "WiderGlyphs", {}, "\xC9\xCD\xE0.txt", "", "\xE2\x95\x94\xE2\x95\x90\xCE\xB1.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

// A character typed whose code-page glyph is a control byte's (U+263A for
// byte 1, U+266A for 13, Enter's) or alpha's comes as the key 0,
// kUncodedCharacterScan: the line shows its glyph's byte and the path holds
// the character, never the control byte or the key; Ctrl-A stays the raw
// byte it always was, and a character the code page lacks is not taken.
TEST_F(SelectorTest, TypedControlGlyphsAreTheirCharacters) {
  const std::string kUncoded = std::string(1, '\0') + char(kUncodedCharacterScan);
  struct {
    const char* name;
    char32_t typed;
    std::string keys;
    std::string result;  // after the fixture directory's C: form, upper-cased
    uint8_t glyph;       // the input line's second cell before Enter
  } cases[] = {
      {"smiley", U'\u263A', "a" + kUncoded + "b",
       "\\WORK\\A\xE2\x98\xBA"
       "B",
       1},
      {"note is no Enter", U'\u266A', "a" + kUncoded + "b",
       "\\WORK\\A\xE2\x99\xAA"
       "B",
       13},
      {"alpha", U'\u03B1', "a" + kUncoded + "b",
       "\\WORK\\A\xCE\xB1"
       "B",
       224},
      {"Backspace takes it back", U'\u263A', "a" + kUncoded + "\bb", "\\WORK\\AB", 'b'},
      {"Ctrl-A is the raw byte", 0,
       "a\x01"
       "b",
       "\\WORK\\A\x01"
       "B",
       1},
      {"none in the code page", U'\u65E5', "a" + kUncoded + "b", "\\WORK\\AB", 'b'},
  };
  for (const auto& c : cases) {
    resetVideo();
    resetSelectorState(selectorState());
    MemoryConsole con;
    setConsoleBackend(&con);
    dir("work");
    con.uncoded = c.typed;
    uint8_t glyph = 0;
    bool glyphs = false, all = true;
    con.onWait = [&](MemoryConsole& m) {
      if (m.batchIndex == 1) {
        glyph = cellChar(selectorState().win.firstRow + 1, selectorState().win.firstCol + 1);
        glyphs = m.markingGlyphs;
        all = m.markingUncoded;
      }
    };
    con.keys(rawkey::kTab).keys(c.keys).keys("\r");
    ASSERT_TRUE(pass(cpath("work") + "\\*.*")) << c.name;
    EXPECT_EQ(std::string(selectorState().result), upper(cpath()) + c.result) << c.name;
    EXPECT_EQ(glyph, c.glyph) << c.name;
    EXPECT_TRUE(glyphs) << c.name;
    EXPECT_FALSE(all) << c.name;
    setConsoleBackend(&mem);
  }
}

}  // namespace
