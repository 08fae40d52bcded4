// Each manual page's SEE ALSO: its companion, the peer a reader compares it
// with (less for the viewer, fzf for the selector) and terminfo(5), each
// ".BR name (section)" with a comma after all but the last, ordered by
// section and then by name as man-pages(7) asks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

TEST(SeeAlso, NamesTheCompanionThePeerAndTerminfoInOrder) {
  struct Case {
    const char* page;
    std::vector<std::string> wanted;
  } cases[] = {
      {"kavo.1", {"quorvane(1)", "less(1)", "terminfo(5)"}},
      {"quorvane.1", {"kavo(1)", "fzf(1)", "terminfo(5)"}},
  };
  for (const Case& c : cases) {
    std::ifstream in(std::filesystem::path(KQ_SOURCE_DIR) / "man" / c.page);
    std::string text(std::istreambuf_iterator<char>(in), {});
    size_t at = text.find("\n.SH SEE ALSO\n");
    ASSERT_NE(at, std::string::npos) << c.page;
    std::string section = text.substr(at + 14, text.find("\n.SH", at + 1) - at - 14);
    std::vector<std::pair<std::string, std::string>> entries;  // section, name
    std::smatch m;
    std::regex entry(R"(^\.BR ([a-z0-9_.+-]+) \(([0-9])\)(,?)$)");
    std::string rest = section;
    while (!rest.empty()) {
      std::string line = rest.substr(0, rest.find('\n'));
      rest = rest.find('\n') == std::string::npos ? "" : rest.substr(rest.find('\n') + 1);
      if (line.empty()) continue;
      ASSERT_TRUE(std::regex_match(line, m, entry)) << c.page << ": " << line;
      EXPECT_EQ(m[3] == ",", !rest.empty()) << c.page << ": a comma after all but the last: " << line;
      entries.push_back({m[2], m[1]});
    }
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end())) << c.page << ":\n" << section;
    for (const std::string& want : c.wanted) {
      bool found = false;
      for (const auto& [number, name] : entries) found = found || name + "(" + number + ")" == want;
      EXPECT_TRUE(found) << c.page << " names no " << want << ":\n" << section;
    }
  }
}

}  // namespace
