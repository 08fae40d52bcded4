// Searching by regular expression: --regex and ^R at the prompt, smart case,
// matches kept within their line, the text view's characters and Unicode
// properties, "Bad pattern: " and "Pattern too complex", in the default and
// the -L mode; and the literal part the byte scan looks for first.
#include "viewer/regex_search.h"

#include <cstdlib>
#include <cstring>

#include "viewer_fixture.h"

namespace {

using namespace rawkey;

// 40 lines; the ones that matter:
//   1 "alpha 123"        2 "beta"           3 "gamma 4567 delta"
//   4 "Delta upper"      5 "aaaa...ab"      6 "caf\xc3\xa9 CAF\xc3\x89" (UTF-8)
//   7 "colour and color" 8 "xMIXED"         40 "omega 89"
std::string regexFile() {
  std::string s;
  for (int i = 1; i <= 40; ++i) {
    std::string line = "filler line";
    if (i == 1) line = "alpha 123";
    if (i == 2) line = "beta";
    if (i == 3) line = "gamma 4567 delta";
    if (i == 4) line = "Delta upper";
    if (i == 5) line = std::string(40, 'a') + "b";
    if (i == 6) line = "caf\xc3\xa9 CAF\xc3\x89";
    if (i == 7) line = "colour and color";
    if (i == 8) line = "xMIXED";
    if (i == 40) line = "omega 89";
    s += line + "\n";
  }
  return s;
}

constexpr char kCtrlR[] = "\x12";

struct RegexCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> keys;
  int topLine;
  const char* status;  // the status line at the end, or "" for the file's
};
void PrintTo(const RegexCase& c, std::ostream* os) { *os << c.name; }

struct RegexKeysTest : ViewerTest, ::testing::WithParamInterface<std::tuple<RegexCase, bool>> {};

TEST_P(RegexKeysTest, FindsTheLine) {
  const auto& [c, indexMode] = GetParam();
  writeFile("f", regexFile());
  std::vector<std::string> args = c.options;
  if (indexMode) args.insert(args.begin(), "-L");
  args.push_back("f");
  RunResult r = view(args, c.keys);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, c.topLine);
  if (*c.status)
    EXPECT_EQ(rowTrimmed(0), c.status);
  else
    EXPECT_EQ(rowText(0, 0, 1), "f");
}

INSTANTIATE_TEST_SUITE_P(
    Regex, RegexKeysTest,
    ::testing::Combine(
        ::testing::Values(
            RegexCase{"Digits", {"--regex"}, {"/\\d{4}\r"}, 2, ""},
            RegexCase{"Anchors", {"--regex"}, {"/^beta$\r"}, 1, ""},
            RegexCase{"SmartCaseIgnores", {"--regex"}, {"/d.lta\r"}, 2, ""},
            RegexCase{"SmartCaseKeeps", {"--regex"}, {"/D.lta\r"}, 3, ""},
            RegexCase{"EscapeLettersAreNoCapitals", {"--regex"}, {"/\\Smixed\r"}, 7, ""},
            RegexCase{"EachLineIsASubject", {"--regex"}, {"/\\A(b|o)\\w+a\\z\r"}, 1, ""},
            RegexCase{
                "LookingBehindStaysInTheLine", {"--regex"}, {"/(?<=a\\n)beta\r"}, 0, "Pattern not found"},
            RegexCase{"Alternatives", {"--regex"}, {"/upper|omega\r"}, 3, ""},
            RegexCase{"LiteralWithOptionalLetter", {"--regex"}, {"/colou?r and\r"}, 6, ""},
            RegexCase{"Counted", {"--regex"}, {"2/[0-9]+\r"}, 39, ""},
            RegexCase{"Repeated", {"--regex"}, {"/[0-9]+\r", "n", "n"}, 39, "Pattern not found"},
            RegexCase{"Backward", {"--regex"}, {kCtrlEnd, "?\\d+\r"}, 2, ""},
            RegexCase{"BackwardCounted", {"--regex"}, {kCtrlEnd, "2?\\d+\r"}, 0, ""},
            RegexCase{"NeverAcrossALineFeed", {"--regex"}, {"/beta\\sgamma\r"}, 0, "Pattern not found"},
            RegexCase{"NotFound", {"--regex"}, {"/zeta\\d\r"}, 0, "Pattern not found"},
            // Only the empty place after the last line feed is a non-boundary at a line's end.
            RegexCase{"NothingPastTheLastLine", {"--regex", "--text"}, {"/\\B$\r"}, 0, "Pattern not found"},
            RegexCase{"CtrlRMakesOneSearchPlain",
                      {"--regex"},
                      {std::string("/") + kCtrlR + "a.p\r"},
                      0,
                      "Pattern not found"},
            RegexCase{"CtrlRMakesOneSearchARegex", {}, {std::string("/") + kCtrlR + "\\d{4}\r"}, 2, ""},
            RegexCase{"CtrlRTwiceIsPlain",
                      {},
                      {std::string("/") + kCtrlR + kCtrlR + "\\d{4}\r"},
                      0,
                      "Pattern not found"},
            RegexCase{"TheNextSearchIsPlainAgain",
                      {},
                      {std::string("/") + kCtrlR + "\\d{4}\r", "/a.p\r"},
                      2,
                      "Pattern not found"},
            RegexCase{"BadPattern", {"--regex"}, {"/(ab\r"}, 0, "Bad pattern: missing closing parenthesis"},
            RegexCase{"BadPatternKeepsTheLast", {"--regex"}, {"/[0-9]+\r", "/(\r", "n"}, 39, ""},
            RegexCase{"TooComplex", {"--regex"}, {"/(a|aa)+[cd]\r"}, 0, "Pattern too complex"},
            RegexCase{"BytesInTheGlyphView", {"--regex"}, {"/caf\\x{c3}\r"}, 5, ""},
            RegexCase{"UnicodePropertiesInTheTextView", {"--regex", "--text"}, {"/\\p{Lu}{4}\r"}, 5, ""},
            RegexCase{"CharactersInTheTextView", {"--regex", "--text"}, {"/caf.\\s\r"}, 5, ""},
            RegexCase{"PlainSearchAsBefore", {}, {"/\\d\r"}, 0, "Pattern not found"}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_L" : "");
    });

TEST_F(ViewerTest, ThePromptShowsWhichSearchItIs) {
  writeFile("f", regexFile());
  struct PromptCase {
    std::vector<std::string> options;
    std::string keys;
    const char* shown;
  } cases[] = {
      {{}, "/ab", "/ab"},
      {{}, std::string("/a") + kCtrlR + "b", "R/ab"},
      {{"--regex"}, "/ab", "R/ab"},
      {{"--regex"}, "?ab", "R?ab"},
      {{"--regex"}, std::string("/ab") + kCtrlR, "/ab"},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(c.shown);
    std::vector<std::string> args = c.options;
    args.push_back("f");
    RunResult r = view(args, {c.keys});
    ASSERT_TRUE(r.keysExhausted);
    EXPECT_EQ(rowTrimmed(0), c.shown);
  }
}

TEST_F(ViewerTest, RegexMatchesAreMarkedWithTheirOwnLengths) {
  writeFile("f", "top\nx 12345 y 6\n");
  RunResult r = view({"--regex", "f"}, {"/\\d+\r"});
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_EQ(st().topLine, 1);
  for (int col = 0; col < 12; ++col) {
    bool digit = (col >= 2 && col <= 6) || col == 10;
    EXPECT_EQ(int(cellAttr(1, col)), digit ? 112 : 15) << col;
  }
}

// Each line takes a few thousand steps of backtracking, far below the limit;
// the lines together pass it.
TEST_F(ViewerTest, TheLimitsCountOneLinesWork) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += std::string(30, 'a') + "\n";
  text += std::string(30, 'a') + "c\n";
  writeFile("f", text);
  for (const char* mode : {"", "-L"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {"--regex", "f"};
    if (*mode) args.insert(args.begin(), mode);
    RunResult r = view(args, {"/(a|aa)(a|aa)(a|aa)(a|aa)(a|aa)(a|aa)(a|aa)[cd]\r"});
    ASSERT_TRUE(r.keysExhausted);
    EXPECT_EQ(st().topLine, 3000) << rowTrimmed(0);
  }
}

// Lines that end in CR LF: the text view shows no CR there, so $ matches
// before it and the match is marked; the glyph view shows the CR, and $ is
// after it. Lines with overstrike or colours the same.
TEST_F(ViewerTest, RegexLineEndsBeforeAHiddenCarriageReturn) {
  writeFile("f", "top\r\nxx abc\r\nb\bb abc\r\nlast abc\n");
  // The line found, and the column its match is marked from (3 columns).
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> keys;
    int topLine, markedFrom;
  } cases[] = {
      {{"--regex", "--text"}, {"/abc$\r"}, 1, 3},      {{"--regex", "--ansi"}, {"/abc$\r"}, 1, 3},
      {{"--regex", "--text"}, {"/abc$\r", "n"}, 2, 2}, {{"--regex"}, {"/abc$\r"}, 3, 5},
      {{"--regex", "--text"}, {"/abc\\r\r"}, 0, -1},  // no CR to find where none shows
  };
  for (const Case& c : cases) {
    for (const char* mode : {"", "-L"}) {
      SCOPED_TRACE(c.options.back() + " " + c.keys.back() + " " + mode);
      resetViewerState();
      std::vector<std::string> args = c.options;
      if (*mode) args.insert(args.begin(), mode);
      args.push_back("f");
      RunResult r = view(args, c.keys);
      ASSERT_TRUE(r.keysExhausted);
      EXPECT_EQ(st().topLine, c.topLine) << rowTrimmed(0);
      if (c.markedFrom < 0) continue;
      for (int col = 0; col < 10; ++col)
        EXPECT_EQ(cellAttr(1, col) == 112, col >= c.markedFrom && col < c.markedFrom + 3) << col;
    }
  }
}

TEST_F(ViewerTest, RegexComesFromKavoToo) {
  writeFile("f", regexFile());
  setenv("KAVO", "--regex", 1);
  RunResult r = view({"f"}, {"/\\d{4}\r"});
  unsetenv("KAVO");
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 2);
}

struct LiteralCase {
  const char* pattern;
  bool utf;
  const char* literal;
};

TEST(RegexLiteralTest, IsWhatEveryMatchHolds) {
  const LiteralCase cases[] = {
      {"foo\\d+bar", false, "foo"},  // the first of the longest
      {"\\d+pixels", false, "pixels"},
      {"colou?r", false, "colo"},
      {"ab+c", false, "ab"},
      {"ab*c", false, "a"},
      {"a\\.b\\/c", false, "a.b/c"},
      {"[xyz]def[g]", false, "def"},
      {"(abc)+de", false, "de"},
      {"a|b", false, ""},
      {"(?i)abc", false, ""},
      {"\\Qa.b\\E", false, ""},
      {"x{2}yz", false, "yz"},
      {"\\c(ab|cd", false, ""},  // \c takes the ( : the | is the pattern's own
      {"\\x41bc", false, ""},    // nor a hex escape's digits
      {"\\012ab", false, ""},    // nor an octal escape's digits
      {"(*CR)abc", false, ""},   // a verb may change what a line is
      {"^start$", false, "start"},
      {"caf\xc3\xa9x", true, "caf"},  // UTF-8 is left to the expression
      {"desk", true, "de"},           // s and k have other cases beyond ASCII
      {"DESK", true, "DESK"},         // not when case counts
  };
  for (const LiteralCase& c : cases) {
    SCOPED_TRACE(c.pattern);
    char error[256];
    CompiledRegex* r = compileRegex(reinterpret_cast<const uint8_t*>(c.pattern), int(std::strlen(c.pattern)),
                                    c.utf, error, 256);
    ASSERT_NE(r, nullptr) << error;
    uint8_t out[80];
    int n = regexLiteral(*r, out, 80);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(n)), c.literal);
    freeRegex(r);
  }
}

}  // namespace
