// Wild-card matching in directory searches where a star must give back
// characters it took: many stars, stars before repeated text, and long names
// against patterns that cannot match, answered at once.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "console/dosfs.h"
#include "scratch_dir.h"

namespace {

using Names = std::set<std::string>;

struct WildCardTest : ::testing::Test {
  ScratchDir scratch{"wildcard_test"};
  const std::string dir = scratch.path;
  void SetUp() override {
    for (const char* n : {"aab", "abab.txt", "ab", "abc", "mississippi.txt", "x.y.z"})
      std::ofstream(dir + "/" + n) << "x";
    std::ofstream(dir + "/" + std::string(250, 'a')) << "x";
  }
  Names find(const std::string& pattern) {
    Names names;
    FileFindBuf buf;
    uint16_t h = kSystemSearchHandle, count = 1;
    std::string full = dir + "/" + pattern;
    for (int rc = DosFindFirst(full.c_str(), &h, kAttrDirectory, &buf, sizeof buf, &count); rc == 0;
         rc = DosFindNext(h, &buf, sizeof buf, &count)) {
      std::string n = buf.name;
      if (n != "." && n != "..") names.insert(n.size() > 20 ? "<a*250>" : n);
    }
    return names;
  }
};

TEST_F(WildCardTest, StarsGiveBackWhatTheyTook) {
  struct Case {
    const char* pattern;
    Names expected;
  } cases[] = {
      {"*ab", {"aab", "ab"}},
      {"*AB*", {"aab", "abab.txt", "ab", "abc"}},
      {"a*b*b*", {"abab.txt"}},
      {"*ss*ss*", {"mississippi.txt"}},
      {"*i?p*", {"mississippi.txt"}},
      {"m*i.TXT", {"mississippi.txt"}},
      {"*.*.*", {"x.y.z"}},
      {"??", {"ab"}},
      {"*?*?*?*?", {"abab.txt", "mississippi.txt", "x.y.z", "<a*250>"}},
      {"a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.pattern), c.expected) << c.pattern;
}

// Trying every split of the name among the stars would not end in a
// lifetime; each star backing off alone answers at once (a hang here is
// caught by the test's time limit).
TEST_F(WildCardTest, LongestPatternOfStarsAgainstALongNameIsAnswered) {
  std::string pattern;
  while (pattern.size() < 257) pattern += "*a";
  pattern += "b";
  EXPECT_EQ(find(pattern), Names{});
  EXPECT_EQ(find(pattern.substr(0, 257)), Names{"<a*250>"});
}

}  // namespace
