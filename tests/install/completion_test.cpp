// The shell completions made from completions/<program>.options: bash's and
// fish's run on command lines as a user types them (in a directory of a few
// files), and the zsh scripts read by zsh.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>

#include "install_support.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using install_support::runCommand;
using install_support::shellQuoted;

const std::string kBuilt = std::string(KQ_BUILD_DIR) + "/completions";

struct Completion : ::testing::Test {
  ScratchDir scratch{"kq_completion"};
  void SetUp() override {
    for (const char* name : {"notes.txt", "-x.txt", "nothing.dat"})
      std::ofstream(fs::path(scratch.path) / name);
    fs::create_directory(fs::path(scratch.path) / "sub");
  }
  // What bash's completion of the program offers for the line typed so far,
  // one reply a line, sorted; breaks is COMP_WORDBREAKS (bash's own when
  // empty).
  std::string complete(const std::string& program, const std::string& line, const std::string& breaks = "") {
    std::string script =
        "source \"$1\" && COMP_LINE=$2 && COMP_POINT=${#COMP_LINE} && "
        "{ [ -z \"$4\" ] || COMP_WORDBREAKS=$4; } && "
        "read -r -a COMP_WORDS <<<\"$COMP_LINE\" && COMP_CWORD=${#COMP_WORDS[@]} && "
        "complete -p \"$3\" >/dev/null && \"_kq_complete_$3\" \"$3\" && "
        "{ ((${#COMPREPLY[@]} == 0)) || printf \"%s\\n\" \"${COMPREPLY[@]}\" | LC_ALL=C sort; }";
    std::string out;
    int status = runCommand("cd " + shellQuoted(scratch.path) + " && bash -c " + shellQuoted(script) +
                                " bash " + shellQuoted(kBuilt + "/bash/" + program) + " " +
                                shellQuoted(line) + " " + shellQuoted(program) + " " + shellQuoted(breaks),
                            &out);
    EXPECT_EQ(status, 0) << program << " [" << line << "]: " << out;
    return out;
  }
};

TEST_F(Completion, BashOffersOptionsTheirValuesAndFileNames) {
  struct Case {
    const char* program;
    const char* line;
    const char* breaks;
    const char* want;
  } cases[] = {
      // clang-format off
      {"kavo", "kavo --f", "", "--fit\n"},
      {"kavo", "kavo --v", "", "--version\n"},
      {"kavo", "kavo -D", "", "-D\n"},
      {"kavo", "kavo no", "", "notes.txt\nnothing.dat\n"},
      {"kavo", "kavo -L ", "", "-x.txt\nnotes.txt\nnothing.dat\nsub\n"},
      {"kavo", "kavo -- -", "", "-x.txt\n"},          // after --, a name that looks like an option
      {"kavo", "kavo -F ", "", ""},                   // a record length: nothing to offer
      {"kavo", "kavo -W1,1,10,40 n", "", "notes.txt\nnothing.dat\n"},
      {"quorvane", "quorvane --o", "", "--output=\n"},
      {"quorvane", "quorvane --output=note", "", "notes.txt\n"},        // = parts words: the value alone
      {"quorvane", "quorvane --output=note", " \t\n", "--output=notes.txt\n"},
      {"quorvane", "quorvane --output s", "", "sub\n"},
      {"quorvane", "quorvane --d", "", "--directory\n"},
      {"quorvane", "quorvane -- --", "", ""},
      {"quorvane", "quorvane n", "", "notes.txt\nnothing.dat\n"},
      // clang-format on
  };
  for (const Case& c : cases) EXPECT_EQ(complete(c.program, c.line, c.breaks), c.want) << c.line;
}

// Every option a program's --help names is offered, and none it does not:
// long ones wherever the text names them, short ones where a line of the
// list begins with one (-Fnn is -F).
TEST_F(Completion, BashOffersTheOptionsTheUsageTextNames) {
  for (const char* program : {"kavo", "quorvane"}) {
    std::string usage;
    ASSERT_EQ(runCommand(shellQuoted(std::string(KQ_BUILD_DIR) + "/" + program) + " --help", &usage), 0)
        << usage;
    std::set<std::string> named, offered;
    std::regex longOption(R"((^|[^A-Za-z0-9-])(--[a-z][a-z0-9-]*=?))"), shortOption(R"(^ +(-[A-Za-z])[^-])");
    for (std::sregex_iterator m(usage.begin(), usage.end(), longOption), end; m != end; ++m)
      named.insert((*m)[2]);
    for (const std::string& line : install_support::lines(usage)) {
      std::smatch m;
      if (std::regex_search(line, m, shortOption)) named.insert(m[1]);
    }
    for (const std::string& reply : install_support::lines(complete(program, std::string(program) + " -")))
      if (reply != "--") offered.insert(reply);
    EXPECT_EQ(offered, named) << program << " --help:\n" << usage;
  }
}

// fish's own completion of the command lines, from the script sourced.
TEST_F(Completion, FishOffersOptionsAndFileNames) {
  if (runCommand("command -v fish") != 0) GTEST_SKIP() << "fish is not installed (scripts/install-deps.sh)";
  struct Case {
    const char* program;
    const char* line;
    const char* want;  // the replies, without their descriptions
  } cases[] = {
      // clang-format off
      {"kavo", "kavo --f", "--fit\n"},
      {"kavo", "kavo -L no", "notes.txt\nnothing.dat\n"},
      {"quorvane", "quorvane --d", "--directory\n"},
      {"quorvane", "quorvane --output=note", "--output=notes.txt\n"},
      // clang-format on
  };
  for (const Case& c : cases) {
    std::string out,
        script = std::string("source $argv[1]; and complete -C $argv[2] | cut -f1 | LC_ALL=C sort");
    EXPECT_EQ(runCommand("cd " + shellQuoted(scratch.path) + " && fish -c " + shellQuoted(script) + " " +
                             shellQuoted(kBuilt + "/fish/" + c.program + ".fish") + " " + shellQuoted(c.line),
                         &out),
              0)
        << out;
    EXPECT_EQ(out, c.want) << c.line;
  }
}

// zsh reads its scripts (its completion system needs a terminal to run).
TEST(CompletionScripts, ZshReadsThem) {
  if (runCommand("command -v zsh") != 0) GTEST_SKIP() << "zsh is not installed (scripts/install-deps.sh)";
  for (std::string program : {"kavo", "quorvane"}) {
    std::string file = kBuilt + "/zsh/_" + program, out;
    EXPECT_EQ(runCommand("zsh -n " + shellQuoted(file), &out), 0) << file << ": " << out;
  }
}

}  // namespace
