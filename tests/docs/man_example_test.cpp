// The scripts in the manual pages' EXAMPLES, taken from the pages themselves
// and run under a pseudo-terminal with the built programs on PATH: choosing a
// file with quorvane and viewing it with kavo, and reading the field file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "harness.h"
#include "scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using e2e::VirtualTerminal;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return in ? std::string(std::istreambuf_iterator<char>(in), {}) : "<missing>";
}

// The n-th .nf/.fi block of the page's EXAMPLES, with the roff escapes it
// uses turned back into the characters they stand for.
std::string exampleScript(const std::string& page, int n) {
  std::string text = readFile(fs::path(KQ_SOURCE_DIR) / "man" / page);
  size_t at = text.find("\n.SH EXAMPLES");
  for (int i = 0; i <= n && at != std::string::npos; ++i) {
    at = text.find("\n.nf\n", at + 1);
    if (at != std::string::npos && i < n) at += 4;
  }
  if (at == std::string::npos) return "";
  size_t from = at + 5, to = text.find("\n.fi\n", from);
  if (to == std::string::npos) return "";
  std::string roff = text.substr(from, to + 1 - from), out;
  for (size_t i = 0; i < roff.size(); ++i) {
    if (roff[i] == '\\' && i + 1 < roff.size()) {
      char c = roff[++i];
      if (c == '-')
        out += '-';
      else if (c == 'e')
        out += '\\';
      else if (c == '%' || c == '&')
        continue;
      else
        out += std::string("\\") + c;  // not used by the examples: left for the test to show
    } else {
      out += roff[i];
    }
  }
  return out;
}

struct ManExample : ::testing::Test {
  ScratchDir scratch{"man_example"};
  const fs::path dir = scratch.path;
  e2e::PtyRun run;
  void SetUp() override {
    std::ofstream(dir / "alpha.txt") << "the first file\n";
    std::ofstream(dir / "notes.txt") << "notes to read\nand a second line\n";
  }
  void startScript(const std::string& page, int n, std::vector<std::string> args = {}) {
    std::string script = exampleScript(page, n);
    ASSERT_NE(script.find("#!/bin/sh"), std::string::npos) << page << " example " << n << ":\n" << script;
    ASSERT_EQ(script.find('\\' + std::string("(")), std::string::npos) << script;
    std::ofstream(dir / "example.sh") << script;
    e2e::RunOptions options;
    options.workdir = dir.string();
    options.env = {std::string("PATH=") + KQ_BUILD_DIR + ":/usr/bin:/bin"};
    args.insert(args.begin(), {"/bin/sh", "example.sh"});
    ASSERT_TRUE(run.start(args, options));
  }
  std::string upperDir() const {
    std::string s = "C:" + dir.string();
    for (char& c : s) {
      if (c == '/') c = '\\';
      if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return s;
  }
  // kavo shows the chosen file under its upper-cased name.
  void expectKavoOnNotes() {
    ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) {
      return t.rowText(0).rfind("NOTES.TXT", 0) == 0 && t.rowText(1).rfind("notes to read", 0) == 0;
    })) << run.screen().dump();
  }
};

TEST_F(ManExample, QuorvanePageChoosesAFileAndKavoShowsIt) {
  startScript("quorvane.1", 0);
  ASSERT_TRUE(run.waitForText("Pick a file")) << run.screen().dump();
  ASSERT_TRUE(run.waitForText(" notes.txt"));
  run.send("n");
  run.settle();
  run.send(e2e::keys::kEnter);
  expectKavoOnNotes();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(readFile(dir / "CHOICE.TXT"), upperDir() + "\\NOTES.TXT\r\n");
}

TEST_F(ManExample, QuorvanePageSaysSoWhenNothingIsChosen) {
  startScript("quorvane.1", 0);
  ASSERT_TRUE(run.waitForText("Pick a file")) << run.screen().dump();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.screen().contains("nothing chosen")) << run.screen().dump();
}

// The host form: the chosen file's own path through a command substitution.
TEST_F(ManExample, QuorvanePagePrintsTheHostPath) {
  startScript("quorvane.1", 1);
  ASSERT_TRUE(run.waitForText(" notes.txt")) << run.screen().dump();
  run.send("n");
  run.settle();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.screen().contains(dir.string() + "/notes.txt: 2")) << run.screen().dump();
  EXPECT_FALSE(fs::exists(dir / "MURAVELT.$$$"));
}

// The name is the script's data, never part of a command: & and | in it
// are printed as they are.
TEST_F(ManExample, QuorvanePagePrintsANameOfShellAndSedCharactersAsItIs) {
  std::ofstream(dir / "b&c|d.txt") << "one line\n";
  startScript("quorvane.1", 1);
  ASSERT_TRUE(run.waitForText(" b&c|d.txt")) << run.screen().dump();
  run.send("b");
  run.settle();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.screen().contains(dir.string() + "/b&c|d.txt: 1")) << run.screen().dump();
}

TEST_F(ManExample, QuorvanePagePrintSaysSoWhenNothingIsChosen) {
  startScript("quorvane.1", 1);
  ASSERT_TRUE(run.waitForText(" notes.txt")) << run.screen().dump();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_TRUE(run.screen().contains("nothing chosen")) << run.screen().dump();
}

// The host form through a mktemp file, then the viewer on the path it holds.
TEST_F(ManExample, QuorvanePageOutputFileThenKavo) {
  startScript("quorvane.1", 2);
  ASSERT_TRUE(run.waitForText(" notes.txt")) << run.screen().dump();
  run.send("n");
  run.settle();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitFor([](const VirtualTerminal& t) {
    return t.rowText(0).rfind("notes.txt", 0) == 0 && t.rowText(1).rfind("notes to read", 0) == 0;
  })) << run.screen().dump();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_FALSE(fs::exists(dir / "MURAVELT.$$$"));
}

TEST_F(ManExample, QuorvanePageOutputFileSaysSoWhenNothingIsChosen) {
  startScript("quorvane.1", 2);
  ASSERT_TRUE(run.waitForText(" notes.txt")) << run.screen().dump();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_TRUE(run.screen().contains("nothing chosen")) << run.screen().dump();
}

// Marks two files, then ls -l lists the two paths it is handed.
TEST_F(ManExample, QuorvanePageListsTheMarkedFiles) {
  startScript("quorvane.1", 3);
  ASSERT_TRUE(run.waitForText(" notes.txt")) << run.screen().dump();
  run.send(e2e::keys::kDown + e2e::keys::kDown + e2e::keys::kDown);
  run.settle();
  run.send("\x1b[2~");  // Insert: alpha.txt marked, the cursor on example.sh
  run.settle();
  run.send(e2e::keys::kDown);
  run.settle();
  run.send("\x14");  // ^T
  ASSERT_TRUE(run.waitForText(">notes.txt")) << run.screen().dump();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  // The first line starts where the cursor was, so it may wrap.
  EXPECT_TRUE(run.screen().contains(dir.string() + "/alph")) << run.screen().dump();
  EXPECT_TRUE(run.screen().contains(dir.string() + "/notes.txt")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains(dir.string() + "/example.sh")) << run.screen().dump();
}

// Walks into a directory with --directory, then " ." chooses it for cd.
TEST_F(ManExample, QuorvanePageMovesTheShellIntoTheDirectoryChosen) {
  fs::create_directory(dir / "sub");
  startScript("quorvane.1", 4);
  ASSERT_TRUE(run.waitForText(" ./sub")) << run.screen().dump();
  EXPECT_FALSE(run.screen().contains(" notes.txt"));
  run.send("s");
  run.settle();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitForText("sub\\")) << run.screen().dump();
  run.send(e2e::keys::kHome);
  run.settle();
  run.send(e2e::keys::kDown);
  run.settle();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.screen().contains(dir.string() + "/sub")) << run.screen().dump();
}

TEST_F(ManExample, KavoPagePicksWithTheSelectorThenViews) {
  startScript("kavo.1", 0);
  ASSERT_TRUE(run.waitForText("Directory of:")) << run.screen().dump();
  ASSERT_TRUE(run.waitForText(" notes.txt"));
  run.send("n");
  run.settle();
  run.send(e2e::keys::kEnter);
  expectKavoOnNotes();
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
}

TEST_F(ManExample, KavoPageReadsTheFieldFile) {
  startScript("kavo.1", 1, {"notes.txt"});
  ASSERT_TRUE(run.waitForText("notes to read")) << run.screen().dump();
  run.send(e2e::keys::kF5);
  ASSERT_TRUE(run.waitForText("MARK F1-Help,ENTER-Save,ESC-Quit"));
  run.send(e2e::keys::kRight + e2e::keys::kRight);
  run.settle();
  run.send(e2e::keys::kEnter);
  ASSERT_TRUE(run.waitForText("F5-Mark, ESC-Quit"));
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.screen().contains("field at column 1, 3 characters long")) << run.screen().dump();
}

TEST_F(ManExample, KavoPageWithoutMarkingReadsNoStaleField) {
  std::ofstream(dir / "kavo$$$$.$$$") << "7\r\n9\r\n";
  startScript("kavo.1", 1, {"notes.txt"});
  ASSERT_TRUE(run.waitForText("notes to read")) << run.screen().dump();
  run.send("q");
  ASSERT_TRUE(run.waitExit());
  EXPECT_TRUE(run.screen().contains("no field marked")) << run.screen().dump();
}

// The pager example: a short input written out, a long one shown.
TEST_F(ManExample, KavoPageIsThePagerOfPipes) {
  startScript("kavo.1", 2);
  ASSERT_TRUE(run.waitForText("ESC-Quit")) << run.screen().dump();
  ASSERT_TRUE(run.waitForText("1")) << run.screen().dump();
  EXPECT_EQ(run.rowText(1), "1") << run.screen().dump();
  EXPECT_TRUE(run.screen().altScreen());
  run.send(e2e::keys::kEsc);
  ASSERT_TRUE(run.waitExit());
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_EQ(run.rowText(0), "fits in the window") << run.screen().dump();
}

}  // namespace
