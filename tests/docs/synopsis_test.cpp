// Every option a manual page's SYNOPSIS shows is in that program's --help, as
// written there (-Fnn, --output=FILE), so the short usage never drops one
// the page names. The options are read from the page's roff source and the
// usage from the built program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "";
}

// One roff argument with its escapes turned into the characters shown and
// its font changes dropped.
std::string plainText(const std::string& roff) {
  std::string out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] != '\\' || i + 1 == roff.size()) {
      out += roff[i];
      continue;
    }
    char c = roff[++i];
    if (c == '-' || c == 'e') {
      out += c == '-' ? '-' : '\\';
    } else if (c == 'f' && i + 1 < roff.size()) {
      ++i;  // \fB, \fI, \fP, \fR
    } else if (c == '(' && i + 2 < roff.size()) {
      std::string name = roff.substr(i + 1, 2);
      i += 2;
      out += name == "dq" ? "\"" : name == "aq" ? "'" : "";
    }  // \& and the like show nothing
  }
  return out;
}

// A macro line's arguments, split at blanks outside "...", joined as the
// alternating-font macros (.B, .RB, .BR, .BI, ...) print them: with nothing
// between.
std::string macroText(const std::string& line) {
  size_t at = line.find(' ');
  if (at == std::string::npos) return "";
  std::string out, arg;
  bool quoted = false;
  auto flush = [&] {
    out += plainText(arg);
    arg.clear();
  };
  for (size_t i = at + 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ' ' && !quoted) {
      flush();
    } else {
      arg += c;
    }
  }
  flush();
  return out;
}

// The options of the page's SYNOPSIS: each word that begins with "-" or "/",
// the words being parted by blanks, brackets and bars.
std::vector<std::string> synopsisOptions(const std::string& page) {
  std::string text = readFile(fs::path(KQ_SOURCE_DIR) / "man" / page);
  size_t from = text.find("\n.SH SYNOPSIS\n");
  if (from == std::string::npos) return {};
  size_t to = text.find("\n.SH ", from + 1);
  std::vector<std::string> options;
  size_t line = from + 1;
  while ((line = text.find('\n', line)) != std::string::npos && line < to) {
    ++line;
    std::string roff = text.substr(line, text.find('\n', line) - line);
    if (roff.empty() || roff[0] != '.') continue;
    std::string shown = macroText(roff), word;
    shown += ' ';
    for (char c : shown) {
      if (c == ' ' || c == '[' || c == ']' || c == '|') {
        if (!word.empty() && (word[0] == '-' || word[0] == '/')) options.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
  }
  return options;
}

std::string helpText(const std::string& program) {
  std::string command = "'" + std::string(KQ_BUILD_DIR) + "/" + program + "' --help </dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The word as a whole, not inside another (-h in --help, /h in /help).
bool namesWord(const std::string& text, const std::string& word) {
  auto before = [](char c) { return c == ' ' || c == '[' || c == '|' || c == '(' || c == '\n'; };
  auto after = [](char c) { return c == ' ' || c == ']' || c == '|' || c == ')' || c == '\n' || c == ','; };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    size_t end = at + word.size();
    if ((at == 0 || before(text[at - 1])) && (end == text.size() || after(text[end]))) return true;
  }
  return false;
}

struct Program {
  const char* name;
  const char* page;
};

void PrintTo(const Program& p, std::ostream* os) { *os << p.name; }

class SynopsisTest : public ::testing::TestWithParam<Program> {};

TEST_P(SynopsisTest, EveryOptionIsInTheHelp) {
  std::vector<std::string> options = synopsisOptions(GetParam().page);
  // The page is read as meant: --help is always among its options.
  ASSERT_NE(std::find(options.begin(), options.end(), "--help"), options.end());
  std::string help = helpText(GetParam().name);
  ASSERT_FALSE(help.empty());
  for (const std::string& option : options) EXPECT_TRUE(namesWord(help, option)) << option << " in\n" << help;
}

INSTANTIATE_TEST_SUITE_P(Pages, SynopsisTest,
                         ::testing::Values(Program{"kavo", "kavo.1"}, Program{"quorvane", "quorvane.1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The reading of the page's roff, on the forms the pages use.
TEST(SynopsisReading, TakesTheOptionsAsTheyAreShown) {
  EXPECT_EQ(macroText(".RB [ \\-F \\fInn\\fP]"), "[-Fnn]");
  EXPECT_EQ(macroText(".RB [ \\-\\-print \" | \" \\-\\-output=\\fIFILE\\fP ]"), "[--print | --output=FILE]");
  EXPECT_EQ(macroText(".BR /h | \\-h | /help"), "/h|-h|/help");
  EXPECT_TRUE(namesWord("  --             ends", "--"));
  EXPECT_FALSE(namesWord("  --help         this text", "-h"));
  EXPECT_FALSE(namesWord("  --help         this text", "--"));
  EXPECT_FALSE(namesWord("quorvane /help", "/h"));
}

}  // namespace
