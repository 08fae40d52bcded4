// Search: finding a pattern forward and back with counts and repeats, smart
// case, hex patterns, the prompt, the marks of the matches on the screen, and
// a long search that hears ESC. (G and % are with the other moves.)
#include "viewer/search.h"

#include <algorithm>

#include "viewer_fixture.h"

namespace {

using namespace rawkey;

constexpr uint8_t kNormal = 7, kBright = 15, kReverse = 112, kMark = 127;

// 50 lines. "needle" stands on lines 1, 10 (twice), 20 (at column 451) and
// 50; "Needle" on line 40.
std::string needleFile() {
  std::string s;
  for (int i = 1; i <= 50; ++i) {
    std::string line;
    if (i == 1)
      line = "needle at the start";
    else if (i == 10)
      line = "two: needle and needle";
    else if (i == 20)
      line = std::string(450, '.') + "needle far right";
    else if (i == 40)
      line = "Needle Capital";
    else if (i == 50)
      line = "last needle";
    else
      line = "filler " + std::to_string(i);
    s += line + "\n";
  }
  return s;
}

std::string statusRow() { return rowTrimmed(0); }

struct SearchCase {
  const char* name;
  std::vector<std::string> keys;  // one batch each
  int topLine, hOffset;
  bool notFound;  // the status line says so at the end
};
void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

struct SearchKeysTest : ViewerTest, ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchKeysTest, FindsTheLine) {
  const SearchCase& c = GetParam();
  writeFile("f", needleFile());
  RunResult r = view({"f"}, c.keys);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, c.topLine);
  EXPECT_EQ(st().endLine, std::min(50, c.topLine + 23));
  EXPECT_EQ(st().hOffset, c.hOffset);
  if (c.notFound) {
    EXPECT_EQ(statusRow(), "Pattern not found");
    EXPECT_TRUE(allAttr(0, 0, 17, kMark));
    EXPECT_TRUE(allAttr(0, 17, 63, kReverse));
  } else {
    EXPECT_EQ(rowText(0, 0, 1), "f");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Search, SearchKeysTest,
    ::testing::Values(
        SearchCase{"SkipsTheCurrentLine", {"/needle\r"}, 9, 0, false},
        SearchCase{"F7", {std::string{char(0), char(65)} + "needle\r"}, 9, 0, false},
        SearchCase{"BeyondColumn400ShiftsTheWindow", {"/needle\r", "n"}, 19, 450 - 26, false},
        SearchCase{"BackToColumn0", {"/needle\r", "n", "N"}, 39, 0, false},
        SearchCase{"LastLine", {"/needle\r", "n", "n", "n"}, 49, 0, false},
        SearchCase{"PastTheLastDoesNotMove", {"/needle\r", "n", "n", "n", "n"}, 49, 0, true},
        SearchCase{"TwoMatchesOnALineCountOnce", {"2/needle\r"}, 19, 424, false},
        SearchCase{"CountedRepeat", {"/needle\r", "3n"}, 49, 0, false},
        SearchCase{"CountBeyondTheMatches", {"9/needle\r"}, 0, 0, true},
        SearchCase{"Backward", {kCtrlEnd, "?needle\r"}, 19, 424, false},
        SearchCase{"BackwardRepeatKeepsTheDirection", {kCtrlEnd, "?needle\r", "n"}, 9, 0, false},
        SearchCase{"BackwardWithACount", {"50G", "3?needle\r"}, 9, 0, false},
        SearchCase{"BackwardCountedRepeat", {"50G", "?needle\r", "3n"}, 0, 0, false},
        SearchCase{"BackwardFromTheTop", {"?needle\r"}, 0, 0, true},
        SearchCase{"EnterAloneRepeatsForward", {"/needle\r", "/\r"}, 19, 424, false},
        SearchCase{"EnterAloneOnQuestionGoesBack", {"/needle\r", "n", "?\r"}, 9, 0, false},
        SearchCase{"EnterAloneWithNoPatternDoesNothing", {"/\r", "N"}, 0, 0, false},
        SearchCase{"CapitalMatchesExactly", {"/Needle\r"}, 39, 0, false},
        SearchCase{"AllCapitalsFindNothing", {"/NEEDLE\r"}, 0, 0, true},
        SearchCase{"NoMatch", {"/haystack\r"}, 0, 0, true},
        SearchCase{"NotFoundLastsOneKey", {"/haystack\r", "x"}, 0, 0, false},
        SearchCase{"BackspaceEdits", {"/needx\ble\r"}, 9, 0, false},
        SearchCase{"EscGivesUp", {"/needle\x1b"}, 0, 0, false},
        SearchCase{"BackspaceOnAnEmptyPromptGivesUp", {"/\bx"}, 0, 0, false},
        SearchCase{"ExtendedKeysInThePromptAreIgnored", {"/nee" + kDown + "dle\r"}, 9, 0, false},
        SearchCase{"LowerCaseLetterN", {"/needle\r", "N", "n"}, 39, 0, false}));

// Smart case and the code page's accented letters, straight on the matcher.
struct MatchCase {
  const char* pattern;
  bool hexView;
  std::string text;
  int64_t at;
};

TEST(SearchPatternTest, SmartCaseAndHexPairs) {
  const MatchCase cases[] = {
      {"needle", false, "a NEEDLE", 2},
      {"needle", false, "a NeEdLe", 2},
      {"Needle", false, "a needle Needle", 9},
      {"Needle", false, "a NEEDLE", -1},
      {"\x82t\x82", false, "\x90T\x90", 0},   // e acute folds with E acute
      {"\x90t\x90", false, "\x82t\x82", -1},  // a capital E acute matches exactly
      {"\x83", false, "\x83", 0},             // a circumflex has no capital: itself
      {"\x87", false, "x\x80", 1},            // c cedilla
      {"41 42", true, "xAB", 1},              // hex pairs in the hex view
      {"4142", true, "xAB", 1},
      {" 1b 5b ", true, "a\x1b[1m", 1},
      {"41 42", false, "x41 42", 1},  // text in the text view
      {"414", true, "x414", 1},       // not pairs: text
      {"4 1", true, "x4 1", 1},
      {"zz", true, "ZZ", 0},
      {"ab", true, "ab\xab", 2},  // "ab" is a pair: byte 171
      {"x", false, std::string(200, 'y') + "X", 200},
      {"abcdefghijklmnopqrstuvwxyz0123456789", false,
       std::string(100, 'a') + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 100},
  };
  for (const MatchCase& c : cases) {
    SearchPattern p =
        makePattern(reinterpret_cast<const uint8_t*>(c.pattern), int(std::strlen(c.pattern)), c.hexView);
    EXPECT_EQ(findPattern(reinterpret_cast<const uint8_t*>(c.text.data()), int64_t(c.text.size()), p), c.at)
        << c.pattern << " in " << c.text;
  }
}

// Matches at every place of a long text, in every case mix, beside a plain
// loop over the same bytes: the block scan misses nothing and invents nothing.
TEST(SearchPatternTest, BlockScanAgreesWithAPlainLoop) {
  std::string text;
  unsigned seed = 7;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 1103515245 + 12345;
    text += "aAbB\n"[(seed >> 16) % 5];
  }
  for (const char* pat : {"a", "ab", "aBa", "abba", "babab", "aaaaaa"}) {
    SearchPattern p = makePattern(reinterpret_cast<const uint8_t*>(pat), int(std::strlen(pat)), false);
    for (size_t from = 0; from < 200; from += 13) {
      int64_t expect = -1;
      for (size_t i = from; i + p.length <= text.size() && expect < 0; ++i) {
        bool ok = true;
        for (int k = 0; k < p.length && ok; ++k)
          ok = (p.ignoreCase ? foldByte(uint8_t(text[i + size_t(k)])) : uint8_t(text[i + size_t(k)])) ==
               p.bytes[k];
        if (ok) expect = int64_t(i - from);
      }
      EXPECT_EQ(
          findPattern(reinterpret_cast<const uint8_t*>(text.data()) + from, int64_t(text.size() - from), p),
          expect)
          << pat << " from " << from;
    }
  }
}

TEST_F(ViewerTest, HexPatternFindsBytesInTheHexView) {
  writeFile("f", "plain\nplain\n\x1b[1mbold\nplain\nA\x1b[0m\n");
  RunResult r = view({"f"}, {kF3, "/1b 5b\r"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 2);
  EXPECT_TRUE(allAttr(2, 0, 2, kReverse));  // the character row of the first group
  EXPECT_TRUE(allAttr(2, 2, 78, kBright));
  EXPECT_TRUE(allAttr(3, 0, 80, kNormal));  // digit rows keep theirs
  EXPECT_TRUE(allAttr(4, 0, 80, kNormal));
}

TEST_F(ViewerTest, TheLineFeedIsNotPartOfALine) {
  writeFile("f", "one\r\ntwo\r\nthree\n");
  RunResult r = view({"f"}, {kF3, "/0d 0a\r"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 0);
  EXPECT_EQ(statusRow(), "Pattern not found");
}

TEST_F(ViewerTest, RecordsAreSearchedOneByOne) {
  // -F10: "0123456789", "abcdefghij", "klmn\n\0pqrs", "tu".
  writeFile("f", std::string("0123456789abcdefghijklmn\n\0pqrstu", 32));
  struct {
    std::vector<std::string> keys;
    int topLine;
  } cases[] = {
      {{"/jk\r"}, 0},          // across two records: no match
      {{"/kl\r"}, 2},          // a record's first bytes
      {{"/pq\r"}, 2},          // past a zero byte
      {{"/tu\r"}, 3},          // the short last record
      {{kF3, "/0a 00\r"}, 2},  // a line feed inside a record is a byte like any
  };
  for (auto& c : cases) {
    resetVideo();
    mem.batches.clear();
    mem.batchIndex = -1;
    mem.bytePos = 0;
    RunResult r = view({"-F10", "f"}, c.keys);
    ASSERT_TRUE(r.keysExhausted);
    EXPECT_EQ(st().topLine, c.topLine) << c.keys.back();
  }
}

// Lines in several chunks, one of them carried from one chunk into the next.
TEST_F(ViewerTest, SearchCrossesChunks) {
  std::string s;
  for (int i = 1; i <= 4000; ++i) {
    std::string line = (i == 1700 || i == 3300 || i == 3301) ? "the needle here" : "row " + std::to_string(i);
    line.resize(39, '.');
    s += line + "\n";
  }
  writeFile("f", s);
  RunResult r = view({"f"}, {"/needle\r", "n", "n", "n", "?\r", "n"});
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_GT(table().chunks.size(), 4u);
  EXPECT_EQ(st().topLine, 1699);

  resetVideo();
  mem.batches.clear();
  mem.batchIndex = -1;
  r = view({"f"}, {"/needle\r", "n", "n"});
  EXPECT_EQ(st().topLine, 3300);
}

// The marks of the matches, through repaints, one-line scrolls, the hex view
// and field marking.
struct MarkStep {
  std::string keys;
  int row;
  std::string attrs;  // the first cells of the row: n normal, b bright, r reverse, m marked
  int row2 = -1;      // and another row's
  std::string attrs2 = "";
};

TEST_F(ViewerTest, MarksSurviveScrollsHexAndFieldMarking) {
  writeFile("f", needleFile());
  const MarkStep steps[] = {
      {"/needle\r", 1, "bbbbbrrrrrrbbbbbrrrrrrbb"},
      {kUp, 2, "nnnnnrrrrrrnnnnnrrrrrrnn"},  // the old current line loses its highlight, not its marks
      {kUp, 1, "bbbbbbbbbbbb"},
      {kDown, 2, "nnnnnrrrrrrnnnnnrrrrrrnn"},
      {kDown, 1, "bbbbbrrrrrrbbbbbrrrrrrbb"},  // the current line again
      {"7" + kDown, 1, "bbbbbbbbbb"},
      {kDown, 23, "rrrrrrnnnnnnn"},  // line 40 scrolls in at the bottom
      {"23" + kUp, 1, "rrrrrrbbbbbbbb"},
      {"9+", 1, "bbbbbrrrrrrbbbbbrrrrrrbb"},
      {kF3, 2, "bbbbbrrrrrrbbbbbrrrrrrbb", 3, "nnnnnnnnnnnnnnnnnnnnnnnn"},  // the character row only
      {kF3, 1, "bbbbbrrrrrrbbbbbrrrrrrbb"},
      {kF5, 1, "mbbbbrrrrrrbbbbbrrrrrrbb"},           // marking: its field beside the matches
      {"7" + kRight, 1, "mmmmmmmmrrrbbbbbrrrrrrbb"},  // the field wins where it covers them
      {kEsc, 1, "bbbbbrrrrrrbbbbbrrrrrrbb"},
      {"/\x1b", 1, "bbbbbbbbbbbbbbbbbbbbbbbb"},        // ESC on an empty prompt clears them
      {"n", 1, "bbbbbbbbbbbbbbbbbbbbbbbbbbrrrrrrbb"},  // N: line 20 at column 425, the marks back
  };
  for (const MarkStep& step : steps) mem.keys(step.keys);
  std::vector<std::string> seen;
  mem.onWait = [&](MemoryConsole& m) {
    size_t i = size_t(m.waits) - 2;  // the first wait comes before any key
    if (m.waits < 2 || i >= std::size(steps)) return;
    const MarkStep& step = steps[i];
    auto attrs = [](int row, size_t n) {
      std::string got;
      for (size_t j = 0; j < n; ++j) {
        uint8_t a = cellAttr(row, int(j));
        got += a == kNormal ? 'n' : a == kBright ? 'b' : a == kReverse ? 'r' : a == kMark ? 'm' : '?';
      }
      return got;
    };
    seen.push_back(attrs(step.row, step.attrs.size()));
    if (step.row2 >= 0) {
      EXPECT_EQ(attrs(step.row2, step.attrs2.size()), step.attrs2) << "step " << i;
    }
  };
  RunResult r = view({"f"});
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_EQ(seen.size(), std::size(steps));
  for (size_t i = 0; i < seen.size(); ++i)
    EXPECT_EQ(seen[i], steps[i].attrs) << "after step " << i << " (" << steps[i].keys << ")";
}

TEST_F(ViewerTest, PromptShowsWhatIsTypedInTheStatusLine) {
  writeFile("f", needleFile());
  mem.keys("/nee");
  mem.keys(std::string(100, 'x'));
  mem.keys("\x1b");
  std::vector<std::string> rows;
  std::vector<int> cursor;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits < 2) return;
    rows.push_back(rowTrimmed(0));
    EXPECT_TRUE(allAttr(0, 0, 80, kReverse));
    cursor.push_back(video().cursorRow * 100 + video().cursorCol);
  };
  RunResult r = view({"f"});
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], "/nee");
  EXPECT_EQ(cursor[0], 4);
  EXPECT_EQ(rows[1], "/nee" + std::string(76, 'x'));  // 79 characters at most
  EXPECT_EQ(cursor[1], 79);
  EXPECT_EQ(rows[2].substr(0, 1), "f");  // ESC: the status line is back
  EXPECT_NE(rows[2].find("R1      , C1"), std::string::npos);
}

// In a framed window the prompt takes the window's status line, within the frame.
TEST_F(ViewerTest, PromptStaysInsideAFramedWindow) {
  writeFile("f", needleFile());
  mem.keys("/ab");
  std::string prompt, beforeIt, afterIt;
  int cursorCol = -1;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits != 2) return;
    const ViewerState& s = viewerState();
    prompt = rowText(s.topRow - 1, s.leftCol, s.textCols);
    beforeIt = rowText(s.topRow - 1, s.leftCol - 1, 1);
    afterIt = rowText(s.topRow - 1, s.leftCol + s.textCols, 1);
    cursorCol = video().cursorCol - s.leftCol;
  };
  RunResult r = view({"-W2,5,18,60", "f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(prompt, "/ab" + std::string(size_t(st().textCols - 3), ' '));
  EXPECT_EQ(beforeIt, std::string(1, char(186)));  // the frame's sides
  EXPECT_EQ(afterIt, std::string(1, char(186)));
  EXPECT_EQ(cursorCol, 3);
}

TEST_F(ViewerTest, PromptTakesAccentedCharacters) {
  writeFile("f", "plain\nplain\nna\x8Fve\n");
  RunResult r = view({"f"}, {"/na\x86ve\r"});  // a ring finds A ring: no capital typed
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 2);
}

// A search that runs long shows how far it got, hears ESC and keeps any
// other key typed meanwhile for the key loop.
TEST_F(ViewerTest, LongSearchStopsOnEsc) {
  writeFile("f", needleFile());
  mem.keys("/needle\r\x1b");
  mem.onWait = [](MemoryConsole& m) {
    if (m.waits == 1) viewerState().search.slowMilliseconds = 0;  // every search is long
  };
  RunResult r = view({"f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 0);
  EXPECT_EQ(rowText(0, 0, 1), "f");
}

// The status line of a long search, as the terminal would draw it.
struct ProgressConsole : MemoryConsole {
  std::vector<std::string> shown;
  void progress() override { shown.push_back(rowTrimmed(0)); }
};

TEST_F(ViewerTest, LongSearchShowsHowFarItGot) {
  writeFile("f", needleFile());
  ProgressConsole console;
  setConsoleBackend(&console);
  console.keys("/needle\r");
  console.onWait = [](MemoryConsole& m) {
    if (m.waits == 1) viewerState().search.slowMilliseconds = 0;
  };
  RunResult r = run({"f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 9);
  // The loader's progress comes first.
  auto first = std::find_if(console.shown.begin(), console.shown.end(),
                            [](const std::string& row) { return row.rfind("Searching", 0) == 0; });
  ASSERT_NE(first, console.shown.end());
  EXPECT_EQ(*first, "Searching... line 2 of 50 (ESC stops)");
  EXPECT_EQ(rowText(0, 0, 1), "f");  // and the status line back once it is done
}

TEST_F(ViewerTest, LongSearchKeepsOtherKeys) {
  writeFile("f", needleFile());
  mem.keys("/needle\rn");
  mem.onWait = [](MemoryConsole& m) {
    if (m.waits == 1) viewerState().search.slowMilliseconds = 0;
  };
  RunResult r = view({"f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 19);
}

// Every 7th line of 600 holds "XQJZ", some far to the right.
std::string hitsFile() {
  std::string s;
  for (int i = 1; i <= 600; ++i) {
    std::string line = "line " + std::to_string(i);
    if (i % 7 == 0) line += (i % 49 == 0 ? std::string(120, '.') : "") + " XQJZ here";
    line.resize(std::max<size_t>(line.size(), 40), '.');
    s += line + "\n";
  }
  return s;
}

struct PressesCase {
  const char* name;
  std::vector<std::string> args;
  std::string search;  // the first search, then the presses of N
  int presses;
};
void PrintTo(const PressesCase& c, std::ostream* os) { *os << c.name; }

struct TypedAheadPresses : ViewerTest, ::testing::WithParamInterface<PressesCase> {};

// N typed ahead many times over is one search, and leaves the view as the
// presses one by one do: the same line, column and status line, also past
// the last match ("Pattern not found" at the last one found).
TEST_P(TypedAheadPresses, LeaveTheViewAsPressesOneByOne) {
  const PressesCase& c = GetParam();
  writeFile("f", hitsFile());
  struct Outcome {
    int64_t top;
    int hOffset;
    std::string status;
  };
  auto outcome = [&](bool atOnce) {
    resetViewerState();
    resetVideo();
    mem = MemoryConsole{};
    setConsoleBackend(&mem);
    std::vector<std::string> keys = {c.search};
    if (atOnce)
      keys.push_back(std::string(size_t(c.presses), 'N'));
    else
      keys.insert(keys.end(), size_t(c.presses), "N");
    RunResult r = view(c.args, keys);
    EXPECT_TRUE(r.keysExhausted);
    return Outcome{st().topLine, st().hOffset, rowTrimmed(0)};
  };
  Outcome one = outcome(false), all = outcome(true);
  EXPECT_EQ(all.top, one.top);
  EXPECT_EQ(all.hOffset, one.hOffset);
  EXPECT_EQ(all.status, one.status);
}

INSTANTIATE_TEST_SUITE_P(Runs, TypedAheadPresses,
                         ::testing::Values(PressesCase{"Forward", {"f"}, "/XQJZ\r", 40},
                                           PressesCase{"PastTheLastMatch", {"f"}, "/XQJZ\r", 400},
                                           PressesCase{"Backward", {"f"}, "590G?XQJZ\r", 30},
                                           PressesCase{"BackwardPastTheFirst", {"f"}, "590G?XQJZ\r", 400},
                                           PressesCase{"IndexMode", {"-L", "f"}, "/XQJZ\r", 40},
                                           PressesCase{
                                               "IndexModePastTheLastMatch", {"-L", "f"}, "/XQJZ\r", 400}),
                         [](const auto& info) { return std::string(info.param.name); });

// An ESC typed behind a flood of N stops the flood's search as it stops any
// long one, with the view where it was: it is not held back until every
// press has had its own search.
TEST_F(ViewerTest, EscBehindAFloodOfNStopsIt) {
  writeFile("f", hitsFile());
  mem.keys("/XQJZ\r");
  mem.keys(std::string(250, 'N') + "\x1b");
  mem.onWait = [](MemoryConsole& m) {
    if (m.waits == 2) viewerState().search.slowMilliseconds = 0;  // every search is long
  };
  RunResult r = view({"f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 6);  // line 7, the first search's
}

// Lines in a string, served as runs of a few lines each; the last line can
// stand for a marker line. For checking the scan against a plain reading.
struct StringLines {
  std::string text;
  std::vector<int64_t> starts;
  int64_t runLines = 1;
  int16_t recordLength = 0;
  bool markerLast = false;

  int64_t count() const { return int64_t(starts.size()); }
  int64_t end(int64_t line) const {
    if (recordLength > 0) return std::min<int64_t>(starts[size_t(line)] + recordLength, int64_t(text.size()));
    return line + 1 < count() ? starts[size_t(line + 1)] : int64_t(text.size());
  }
  // The line's bytes as a search reads them: without its line feed.
  std::string bytes(int64_t line) const {
    int64_t e = end(line);
    if (recordLength == 0 && e > starts[size_t(line)] && text[size_t(e - 1)] == '\n') --e;
    return text.substr(size_t(starts[size_t(line)]), size_t(e - starts[size_t(line)]));
  }
  LineSource source() const {
    LineSource src;
    src.context = this;
    src.recordLength = recordLength;
    src.lineCount = [](const void* c) { return static_cast<const StringLines*>(c)->count(); };
    src.lineStart = [](const void* c, int64_t line) {
      auto& l = *static_cast<const StringLines*>(c);
      return reinterpret_cast<const uint8_t*>(l.text.data()) + l.starts[size_t(line)];
    };
    src.runOf = [](const void* c, int64_t line) {
      auto& l = *static_cast<const StringLines*>(c);
      LineRun run;
      if (line < 0 || line >= l.count()) return run;
      const uint8_t* base = reinterpret_cast<const uint8_t*>(l.text.data());
      if (l.markerLast && line == l.count() - 1)
        return LineRun{base + l.starts[size_t(line)], l.end(line) - l.starts[size_t(line)], line, 1, true};
      run.first = line / l.runLines * l.runLines;
      int64_t last = std::min(run.first + l.runLines, l.count() - (l.markerLast ? 1 : 0)) - 1;
      run.count = last - run.first + 1;
      run.data = base + l.starts[size_t(run.first)];
      run.bytes = l.end(last) - l.starts[size_t(run.first)];
      return run;
    };
    return src;
  }
};

// The scan, in pieces of every size and over runs of lines, finds what a
// plain line-by-line reading finds: the same line and column, both ways,
// for every count.
TEST(LineScanTest, AgreesWithReadingLineByLine) {
  unsigned seed = 11;
  auto next = [&seed] {
    seed = seed * 1103515245 + 12345;
    return (seed >> 16) & 0x7FFF;
  };
  // Text lines ended by a marker line; text whose last line has no line feed; records.
  struct Shape {
    int16_t recordLength;
    bool markerLast;
  };
  for (Shape shape : {Shape{0, true}, Shape{0, false}, Shape{5, false}, Shape{7, false}}) {
    const int16_t recordLength = shape.recordLength;
    StringLines lines;
    lines.recordLength = recordLength;
    lines.runLines = 6;
    lines.markerLast = shape.markerLast;
    for (int i = 0; i < 400; ++i) lines.text += "aAbB b\n"[next() % (recordLength ? 6 : 7)];
    if (recordLength == 0) {
      while (lines.text.back() == '\n') lines.text.pop_back();
      lines.text += shape.markerLast ? "\n<ab marker>\n" : "ab";
      for (size_t i = 0; i < lines.text.size(); ++i)
        if (i == 0 || lines.text[i - 1] == '\n') lines.starts.push_back(int64_t(i));
    } else {
      for (size_t i = 0; i < lines.text.size(); i += size_t(recordLength)) lines.starts.push_back(int64_t(i));
    }
    LineSource src = lines.source();
    for (const char* pat : {"a", "ab", "aB", "b b", "abab", "ba"}) {
      SearchPattern p = makePattern(reinterpret_cast<const uint8_t*>(pat), int(std::strlen(pat)), false);
      // The plain reading: each line's first match, or -1.
      std::vector<int64_t> first;
      for (int64_t l = 0; l < lines.count(); ++l) {
        std::string b = lines.bytes(l);
        int64_t at = -1;
        for (size_t i = 0; i + size_t(p.length) <= b.size() && at < 0; ++i) {
          bool ok = true;
          for (int k = 0; k < p.length && ok; ++k)
            ok = (p.ignoreCase ? foldByte(uint8_t(b[i + size_t(k)])) : uint8_t(b[i + size_t(k)])) ==
                 p.bytes[k];
          if (ok) at = int64_t(i);
        }
        first.push_back(lines.markerLast && l == lines.count() - 1 ? -1 : at);
      }
      for (int64_t piece : {int64_t(1), int64_t(2), int64_t(5), int64_t(64), int64_t(1) << 20}) {
        ScanWatch watch;
        watch.pieceBytes = piece;
        std::vector<int64_t> froms = {lines.count() - 1, lines.count() - 2};
        for (int64_t from = 0; from < lines.count(); from += 9) froms.push_back(from);
        for (int64_t from : froms) {
          for (bool back : {false, true}) {
            for (int64_t k = 1; k <= 4; ++k) {
              int64_t expect = -1, seen = 0;
              for (int64_t l = from; l >= 0 && l < lines.count() && expect < 0; l += back ? -1 : 1)
                if (first[size_t(l)] >= 0 && ++seen == k) expect = l;
              SearchHit hit = scanLines(src, p, from, back, k, watch);
              ASSERT_EQ(hit.line, expect) << "-F" << recordLength << " " << pat << " piece " << piece
                                          << " from " << from << (back ? " back" : " forward") << " k " << k;
              if (expect >= 0) {
                EXPECT_EQ(hit.column, first[size_t(expect)]);
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(ViewerTest, MarkerLinesAreNotSearched) {
  writeFile("f", eightByteLines(20000));
  RunResult r = view({"f"}, {" ", "/truncated\r"});  // a key for "Too many lines."
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_EQ(lineText(table().lineCount - 1), "<File-Truncated-Lines>\n");
  EXPECT_EQ(st().topLine, 0);
  EXPECT_EQ(statusRow(), "Pattern not found");
}

}  // namespace
