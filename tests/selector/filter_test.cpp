// The filter's match and rank on names as the window shows them (code page
// 437, converted from the host's UTF-8 as the listing does).
#include "selector/filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/codepage.h"

namespace {

// Runs the filter functions over tables of names and checks which match, in what order and at
// which letters. For ranking, ranked() splits the filter once, matches each name in its code page
// form, sorts the hits by score and turns their indices back into host spellings. The position
// tests call the matcher on single names and read back its marks, and the last test looks at the
// split words themselves.
std::string shownForm(const std::string& hostName) {
  char out[512];
  toCodePage(hostName.c_str(), out, sizeof out);
  return out;
}

// The names (host spelling, in listing order) that match, in rank order.
std::vector<std::string> ranked(const char* filter, const std::vector<std::string>& names) {
  FilterWords words;
  prepareFilter(words, filter);
  std::vector<uint32_t> items;
  std::vector<int> scores;
  for (size_t k = 0; k < names.size(); ++k) {
    std::string shown = shownForm(names[k]);
    int score = 0;
    if (matchFilter(words, reinterpret_cast<const uint8_t*>(shown.data()), int(shown.size()), &score,
                    nullptr)) {
      // items and scores run in parallel: entry i of both belongs to the same name, so they must
      // grow together before rankByScore reorders the items.
      items.push_back(uint32_t(k));
      scores.push_back(score);
    }
  }
  rankByScore(items, scores);
  std::vector<std::string> out;
  for (uint32_t k : items) out.push_back(names[k]);
  return out;
}

// Only the names pass through shownForm; the filter is used as it stands. So "\x82" finds the
// UTF-8 name "caf\xc3\xa9.txt", whose last two bytes before the dot become the single byte 0x82.
struct RankCase {
  const char* what;
  const char* filter;  // code page 437 bytes, as typed
  std::vector<std::string> names;
  std::vector<std::string> expected;
};

class FilterRankTest : public ::testing::TestWithParam<RankCase> {};

TEST_P(FilterRankTest, MatchesAndRanks) {
  const RankCase& c = GetParam();
  EXPECT_EQ(ranked(c.filter, c.names), c.expected) << c.what;
}

// For "oo", boot leads with its two letters side by side, while photo and logo tie and keep their
// listing order. For "foo bar", bar_foo passes foobar because both of its words start at a word's
// start. A hex escape takes in every hex digit after it, so a new name with a to f or a digit
// right behind one needs its literal split.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterRankTest,
    ::testing::Values(
        RankCase{"letters in order, not side by side", "ab", {"ba.txt", "a_b", "abc"}, {"abc", "a_b"}},
        RankCase{"a letter twice needs two", "oo", {"photo", "logo", "boot"}, {"boot", "photo", "logo"}},
        RankCase{"case ignored for a small-letter filter",
                 "rea",
                 {"bread", "README", "Area"},
                 {"README", "bread", "Area"}},
        RankCase{"a capital makes case count", "Rea", {"README", "Read.me", "area"}, {"Read.me"}},
        RankCase{"every blank-separated word must match",
                 "foo bar",
                 {"foobar", "bar_foo", "foo", "barn"},
                 {"bar_foo", "foobar"}},
        RankCase{"words in either order", "txt not", {"notes.txt", "txt", "to.nt"}, {"notes.txt"}},
        RankCase{"blanks alone hold no word: all, in listing order", "  ", {"b", "a", "c"}, {"b", "a", "c"}},
        RankCase{"side by side ranks above spread out", "abc", {"zaxxbxxc", "zzabc"}, {"zzabc", "zaxxbxxc"}},
        RankCase{"a word's start ranks above its middle", "nt", {"intro", "new_tab"}, {"new_tab", "intro"}},
        RankCase{"the name's start ranks above a later word", "re", {"a_re", "re"}, {"re", "a_re"}},
        RankCase{"equal scores keep the listing's order", "a", {"c_a", "b_a", "d_a"}, {"c_a", "b_a", "d_a"}},
        RankCase{"a UTF-8 name by its typed glyph", "\x82", {"cafe", "caf\xc3\xa9.txt"}, {"caf\xc3\xa9.txt"}},
        RankCase{"an accented capital folds for a small filter",
                 "\x82t\x82",
                 {"\xc3\x89T\xc3\x89", "ete"},
                 {"\xc3\x89T\xc3\x89"}},
        RankCase{"an accented capital in the filter counts case",
                 "\x90",
                 {"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
                 {"\xc3\x89t\xc3\xa9"}},
        RankCase{"no name matches: nothing", "xyz", {"alpha", "beta", "zyx"}, {}},
        RankCase{"a filter longer than the name", "abcd", {"abc"}, {}}));

struct PositionCase {
  const char* filter;
  const char* name;
  const char* marks;  // '^' under each matched byte
};

class FilterPositionsTest : public ::testing::TestWithParam<PositionCase> {};

TEST_P(FilterPositionsTest, MarksTheBestMatchsLetters) {
  const PositionCase& c = GetParam();
  FilterWords words;
  prepareFilter(words, c.filter);
  std::string name = c.name;
  // One zeroed flag per byte of the name, so bytes the matcher leaves alone come out as '.'.
  std::vector<char> matched(name.size());
  int score = 0;
  ASSERT_TRUE(matchFilter(words, reinterpret_cast<const uint8_t*>(name.data()), int(name.size()), &score,
                          reinterpret_cast<bool*>(matched.data())));
  std::string marks;
  for (char m : matched) marks += m ? '^' : '.';
  EXPECT_EQ(marks, c.marks) << c.filter << " in " << c.name;
}

// The marks follow the best match, not the first possible one: "ab" in xaab skips the a at 1 for
// the pair at 2 and 3, and "mk" in make.mk passes over 0 and 2 for 5 and 6. A filter of blanks
// still matches but marks nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, FilterPositionsTest,
    ::testing::Values(PositionCase{"ab", "xaab", "..^^"}, PositionCase{"foo bar", "bar_foo", "^^^.^^^"},
                      PositionCase{"nt", "new_tab", "^...^.."}, PositionCase{"mk", "make.mk", ".....^^"},
                      PositionCase{"RM", "README.md", "^...^...."}, PositionCase{"  ", "abc", "..."}));

TEST(FilterWordsTest, SplitsAtBlanksAndFoldsUnlessACapital) {
  FilterWords w;
  // Leading, doubled and trailing blanks make no empty words, and the one capital in Cd sets
  // exactCase for the whole filter.
  prepareFilter(w, "  ab  Cd ");
  ASSERT_EQ(w.count, 2);
  EXPECT_TRUE(w.exactCase);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.chars + w.start[1]), w.length[1]), "Cd");
  // Reuses w on purpose: prepareFilter must clear the exactCase left by the call before.
  prepareFilter(w, "ab cd");
  EXPECT_FALSE(w.exactCase);
  std::string longest(300, 'a');
  prepareFilter(w, longest.c_str());
  EXPECT_EQ(w.length[0], kFilterMost);  // the rest is not taken
}

}  // namespace
