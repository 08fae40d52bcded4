// The text view's search finds text as it shows: words in bold or underline
// by overstrike (as man writes them) and, under --ansi, words that colour
// sequences split; the match's reverse attribute covers its display
// columns. In both modes, by regular expression too; the byte views search
// the bytes as before.
#include "viewer/shown_search.h"

#include <cstdlib>

#include "console/text_screen.h"
#include "viewer/search.h"
#include "viewer/text_search.h"
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

constexpr int kReverse = 112;

// "NAME" in bold and "file" underlined, as man writes them.
const std::string kBoldName = "N\bNA\bAM\bME\bE";
const std::string kUnderlinedFile = "_\bf_\bi_\bl_\be";

struct ShownSearchTest : Utf8ViewerTest {
  // The columns of row 1 in the reverse attribute, as a string of x and .
  static std::string reversed(int count = 24) {
    std::string s;
    for (int c = 0; c < count; ++c) s += cellAttr(1, c) == kReverse ? 'x' : '.';
    return s;
  }
};

TEST_F(ShownSearchTest, FindsTextAsItShows) {
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string line;  // line 1 (line 0 is "top")
    std::string keys;
    bool found;
    std::string marks;  // row 1's reverse cells when found
  };
  const Case cases[] = {
      {"bold", {"--text"}, kBoldName + " x", "/NAME\r", true, "xxxx...................."},
      {"bold, case ignored", {"--text"}, kBoldName + " x", "/name\r", true, "xxxx...................."},
      {"bold, a capital keeps case", {"--text"}, kBoldName + " x", "/Name\r", false, ""},
      {"underlined", {"--text"}, "a " + kUnderlinedFile + " b", "/file\r", true, "..xxxx.................."},
      {"underline after the letter",
       {"--text"},
       "a f\b_i\b_l\b_e\b_ b",
       "/file\r",
       true,
       "..xxxx.................."},
      {"mixed words",
       {"--text"},
       "see " + kBoldName + " and " + kUnderlinedFile + ".",
       "/name and file\r",
       true,
       "....xxxxxxxxxxxxx......."},
      {"plain and overstruck in one match",
       {"--text"},
       "pre_\bf_\bi_\bx post",
       "/prefix p\r",
       true,
       "xxxxxxxx................"},
      {"a later match on the same line",
       {"--text"},
       "xyz " + kBoldName + " name",
       "/name\r",
       true,
       "....xxxx.xxxx..........."},
      {"accented, overstruck",
       {"--text"},
       "le caf\xC3\xA9\b\xC3\xA9 ici",
       "/caf\x82 i\r",
       true,
       "...xxxxxx..............."},
      {"accented, a capital",
       {"--text"},
       "\xC3\x89\b\xC3\x89T\bT\xC3\x89\b\xC3\x89",
       "/\x90T\x90\r",
       true,
       "xxx....................."},
      {"the underscore of an underline is not shown", {"--text"}, "a " + kUnderlinedFile, "/f_\r", false, ""},
      {"the struck letter is not shown either", {"--text"}, "x\bo", "/x\r", false, ""},
      {"index mode", {"-L", "--text"}, kBoldName + " x", "/NAME\r", true, "xxxx...................."},
      {"index mode, underlined",
       {"-L", "--text"},
       "a " + kUnderlinedFile + " b",
       "/file\r",
       true,
       "..xxxx.................."},
      {"regular expression", {"--text"}, kBoldName + " x", "/\x12^N.ME \r", true, "xxxxx..................."},
      {"regular expression, index mode",
       {"-L", "--text"},
       "a " + kUnderlinedFile + " b",
       "/\x12"
       "f[a-z]+e\r",
       true,
       "..xxxx.................."},
      {"colour sequences split the word",
       {"--ansi"},
       "\x1b[1mfo\x1b[0mo bar",
       "/foo b\r",
       true,
       "xxxxx..................."},
      {"a colour sequence's bytes are not text", {"--ansi"}, "\x1b[1mfoo", "/1mfoo\r", false, ""},
      {"without --ansi they show and are found",
       {"--text"},
       "\x1b[1mfoo",
       "/1mfoo\r",
       true,
       "xx.xxxxx................"},  // ^[ is a stand-in, in reverse of its own
      {"colour and overstrike",
       {"--ansi"},
       "\x1b[31m" + kBoldName + "\x1b[m x",
       "/name x\r",
       true,
       "xxxxxx.................."},
      {"regular expression over colour",
       {"--ansi"},
       "\x1b[1mfo\x1b[0mo bar",
       "/\x12o+ b\r",
       true,
       ".xxxx..................."},
  };
  for (const Case& c : cases) {
    again();
    writeFile("f", "top\n" + c.line + "\nend\n");
    std::vector<std::string> args = c.options;
    args.push_back("f");
    view(args, {c.keys});
    EXPECT_EQ(st().topLine, c.found ? 1 : 0) << c.name;
    EXPECT_EQ(rowTrimmed(0).find("Pattern not found") == std::string::npos, c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(reversed(), c.marks) << c.name;
    }
  }
}

// The search backward and the repeat find the same matches.
TEST_F(ShownSearchTest, BackwardAndAgain) {
  std::string file = "top\n";
  for (int i = 1; i <= 100; ++i) file += (i % 10 == 0 ? kBoldName : "filler") + "\n";
  for (const char* mode : {"", "-L"}) {
    std::vector<std::string> args = {"--text", "f"};
    if (*mode) args.insert(args.begin(), mode);
    again();
    writeFile("f", file);
    view(args, {"/name\r", "n"});
    EXPECT_EQ(st().topLine, 20) << mode;
    // Back from the last window: the line with NAME above its top.
    again();
    writeFile("f", file);
    view(args, {kCtrlEnd});
    const int above = (int(st().topLine) - 1) / 10 * 10;
    again();
    writeFile("f", file);
    view(args, {kCtrlEnd, "?name\r"});
    EXPECT_EQ(st().topLine, above) << mode;
    EXPECT_EQ(reversed(), "xxxx....................") << mode;
    again();
    writeFile("f", file);
    view(args, {kCtrlEnd, "?name\r", "n"});
    EXPECT_EQ(st().topLine, above - 10) << mode;
  }
}

// A folded line (--wrap) marks the match's part on each of its rows.
TEST_F(ShownSearchTest, FoldedLine) {
  writeFile("f", "top\n" + std::string(78, '.') + kBoldName + " x\n");
  view({"--text", "--wrap", "f"}, {"/name\r"});
  EXPECT_EQ(st().topLine, 1);
  for (int c = 76; c < 80; ++c) EXPECT_EQ(cellAttr(1, c) == kReverse, c >= 78) << c;
  for (int c = 0; c < 4; ++c) EXPECT_EQ(cellAttr(2, c) == kReverse, c < 2) << c;
}

// Without --text the bytes are the glyphs shown, and the search is by bytes.
TEST_F(ShownSearchTest, ByteViewsSearchBytes) {
  writeFile("f", "top\n" + kBoldName + "\n");
  view({"f"}, {"/NAME\r"});
  EXPECT_EQ(st().topLine, 0);
  again();
  writeFile("f", "top\n" + kUnderlinedFile + "\n");
  view({"f"}, {"/_\r"});
  EXPECT_EQ(st().topLine, 1);
}

// The scan over a run of lines against each line searched alone, with
// pieces small enough that lines, marks and matches cross their edges.
struct StringSource {
  std::string bytes;
  std::vector<int64_t> starts;
};
int64_t stringLineCount(const void* c) { return int64_t(static_cast<const StringSource*>(c)->starts.size()); }
LineRun stringRun(const void* c, int64_t line) {
  const auto& s = *static_cast<const StringSource*>(c);
  if (line < 0 || line >= int64_t(s.starts.size())) return LineRun{};
  return LineRun{reinterpret_cast<const uint8_t*>(s.bytes.data()), int64_t(s.bytes.size()), 0,
                 int64_t(s.starts.size()), false};
}
const uint8_t* stringLineStart(const void* c, int64_t line) {
  const auto& s = *static_cast<const StringSource*>(c);
  return reinterpret_cast<const uint8_t*>(s.bytes.data()) + s.starts[size_t(line)];
}

// Short lines thick with marks, or long plain lines with a mark now and
// then (where the scan goes many bytes between them).
StringSource wordLines(bool sparse) {
  StringSource text;
  unsigned x = sparse ? 11 : 7;
  auto next = [&x] { return (x = x * 1103515245u + 12345u) >> 16; };
  const char* words[] = {"ab",       "a\bab",
                         "_\ba_\bb", "b\bb",
                         "x",        "\x1b[1ma\x1b[mb",
                         "aa\bb",    "  ",
                         "_\b_",     "\xC3\xA9\b\xC3\xA9",
                         "\xC3\x89", "\xC3\xA9",
                         "\b",       "\x1b[m"};
  const char* plain[] = {"ab", "x", "  ", "b", "\xC3\xA9", "a", "yz"};
  for (int line = 0; line < 400; ++line) {
    text.starts.push_back(int64_t(text.bytes.size()));
    int n = int(next() % (sparse ? 400 : 12));
    for (int w = 0; w < n; ++w) {
      if (sparse && next() % 300 != 0)
        text.bytes += plain[next() % (sizeof plain / sizeof *plain)];
      else
        text.bytes += words[next() % (sizeof words / sizeof *words)];
    }
    text.bytes += '\n';
  }
  return text;
}

TEST(ShownScan, RunsAgreeWithLines) {
  for (bool sparse : {false, true}) {
    StringSource text = wordLines(sparse);
    LineSource src;
    src.context = &text;
    src.lineCount = stringLineCount;
    src.runOf = stringRun;
    src.lineStart = stringLineStart;
    for (bool ansi : {false, true}) {
      for (const char* typed : {"ab", "bab", "abab", "a_", "b x",
                                "\xC3\xA9"
                                "a",
                                "b\xC3\xA9"}) {
        SearchPattern p = makeTextPattern(reinterpret_cast<const uint8_t*>(typed), int(strlen(typed)));
        p.shown = true;
        p.shownOptions.ansi = ansi;
        // Each line alone: the lines that hold a match and where.
        std::vector<int64_t> lines, columns, lengths;
        for (size_t i = 0; i < text.starts.size(); ++i) {
          const uint8_t* at = stringLineStart(&text, int64_t(i));
          int64_t end = i + 1 < text.starts.size() ? text.starts[i + 1] - 1 : int64_t(text.bytes.size()) - 1;
          int64_t n = 0;
          int64_t col = findMatchInLine(at, end - text.starts[i], p, 0, &n, &p.shownOptions);
          if (col < 0) continue;
          lines.push_back(int64_t(i));
          columns.push_back(col);
          lengths.push_back(n);
        }
        for (int64_t piece : {int64_t(1), int64_t(5), int64_t(64), int64_t(1) << 20}) {
          if (sparse && piece < 64) continue;  // the long lines: a few pieces of any size are enough
          ScanWatch watch;
          watch.pieceBytes = piece;
          // Every match, or on the long lines a spread of them.
          const size_t step = sparse ? lines.size() / 16 + 1 : 1;
          for (size_t j = 0; j < lines.size(); j += step) {
            SearchHit f = scanLines(src, p, 0, false, int64_t(j) + 1, watch);
            ASSERT_EQ(f.line, lines[j]) << typed << " " << ansi << " " << piece << " forward " << j;
            EXPECT_EQ(f.column, columns[j]) << typed << " forward " << j;
            EXPECT_EQ(f.matchLength < 0 ? characterMatchLength(stringLineStart(&text, f.line) + f.column,
                                                               int64_t(text.bytes.size()), p)
                                        : f.matchLength,
                      lengths[j])
                << typed << " forward " << j;
            size_t back = lines.size() - 1 - j;
            SearchHit b = scanLines(src, p, int64_t(text.starts.size()) - 1, true, int64_t(j) + 1, watch);
            ASSERT_EQ(b.line, lines[back]) << typed << " " << ansi << " " << piece << " backward " << j;
            EXPECT_EQ(b.column, columns[back]) << typed << " backward " << j;
            EXPECT_EQ(b.matchLength < 0 ? characterMatchLength(stringLineStart(&text, b.line) + b.column,
                                                               int64_t(text.bytes.size()), p)
                                        : b.matchLength,
                      lengths[back])
                << typed << " backward " << j;
          }
          EXPECT_EQ(scanLines(src, p, 0, false, int64_t(lines.size()) + 1, watch).line, -1);
        }
      }
    }
  }
}

}  // namespace
