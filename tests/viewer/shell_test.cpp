// kavo for shell callers: --help and --version, "--" before a name that
// begins with "-", and the line on standard error that says why the viewer
// ended with a failure, held until the terminal is given back.
#include <sys/stat.h>

#include "usage_text.h"
#include "viewer_fixture.h"

namespace {

struct FailureLineCase {
  const char* name;
  const char* file;   // the argument
  const char* setup;  // "dir", "fifo", "unreadable" or ""
  const char* line;   // held for standard error
};

void PrintTo(const FailureLineCase& c, std::ostream* os) { *os << c.name; }

const FailureLineCase kFailureLines[] = {
    {"Missing", "notes.txt", "", "kavo: notes.txt: No such file or directory\n"},
    {"MissingInTheConsoleForm", "Q:\\NOTES.TXT", "", "kavo: Q:\\NOTES.TXT: No such file or directory\n"},
    {"Directory", "adir", "dir", "kavo: adir: Is a directory\n"},
    {"Fifo", "pipe", "fifo", "kavo: pipe: Not a regular file\n"},
    {"Unreadable", "secret", "unreadable", "kavo: secret: Permission denied\n"},
    // The log is read on a terminal: a name's control bytes are not sent to it.
    {"ControlBytesInTheName", "a\x1b[2Jb", "", "kavo: a?[2Jb: No such file or directory\n"},
};

struct FailureLineTest : ViewerTest, ::testing::WithParamInterface<FailureLineCase> {};

TEST_P(FailureLineTest, CannotOpenIsToldOnStandardErrorAfterTheHandBack) {
  const FailureLineCase& c = GetParam();
  std::string setup = c.setup;
  if (setup == "dir") std::filesystem::create_directory(c.file);
  if (setup == "fifo") {
    ASSERT_EQ(mkfifo(c.file, 0600), 0);
  }
  if (setup == "unreadable") {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    writeFile(c.file, "x\n");
    chmod(c.file, 0);
  }
  std::string heldWhileShown = "<not waited>", shown;
  mem.onWait = [&](MemoryConsole&) {
    heldWhileShown = heldOutput(HeldStream::stdErr);
    shown = rowText(1, 0, 26);
  };
  mem.keys(rawkey::kEnter);
  RunResult r = run({c.file});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(shown, "Unable to open input file:");  // the screen's message as before
  EXPECT_STREQ(heldOutput(HeldStream::stdErr), c.line);
  // Held for the exit path, which writes it once the terminal is given back.
  EXPECT_EQ(heldWhileShown, c.line);
}

INSTANTIATE_TEST_SUITE_P(Failures, FailureLineTest, ::testing::ValuesIn(kFailureLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, AFileShownHoldsNoMessage) {
  writeFile("f", "hello\n");
  view({"f"}, {"q"});
  EXPECT_STREQ(heldOutput(HeldStream::stdErr), "");
}

TEST_F(ViewerTest, DoubleDashOpensANameBeginningWithADash) {
  writeFile("-x.txt", "dash\n");
  RunResult r = view({"--", "-x.txt"});
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(rowTrimmed(1), "dash\n");
  EXPECT_EQ(rowText(0, 0, 6), "-x.txt");
  EXPECT_STREQ(heldOutput(HeldStream::stdErr), "");
}

// The usage names the search and go-to keys beside the others.
TEST(ViewerUsage, NamesTheSearchAndGoToKeys) {
  std::string usage = viewerUsageText();
  for (const char* key : {"/ or F7", "? search", "N again", "30G", "50%"})
    EXPECT_NE(usage.find(key), std::string::npos) << key;
}

// F is named beside the other keys; the less keymap's list alone does not
// say what it does.
TEST(ViewerUsage, NamesFollow) {
  EXPECT_NE(std::string(viewerUsageText()).find("F follows"), std::string::npos);
}

struct InfoCase {
  std::vector<std::string> args;
  const char* text;  // "help", "version" or null
};

void PrintTo(const InfoCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

class InfoOptionTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoOptionTest, AmongTheOptionsOnly) {
  const InfoCase& c = GetParam();
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "kavo");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const char* got = viewerInfoText(int(args.size()), argv.data());
  std::string want = !c.text                            ? ""
                     : std::string(c.text) == "version" ? "kavo " KQ_VERSION "\n"
                                                        : viewerUsageText();
  EXPECT_EQ(got ? got : "", want);
}

INSTANTIATE_TEST_SUITE_P(Forms, InfoOptionTest,
                         ::testing::Values(InfoCase{{"--help"}, "help"}, InfoCase{{"--version"}, "version"},
                                           InfoCase{{"-D", "-W", "2,2", "--version", "f"}, "version"},
                                           InfoCase{{"--help", "--version"}, "help"},
                                           // A file name, or what follows it, is not an option.
                                           InfoCase{{"f", "--help"}, nullptr},
                                           InfoCase{{"--", "--help"}, nullptr},
                                           // The value of -F in the next argument.
                                           InfoCase{{"-F", "--help", "f"}, nullptr},
                                           InfoCase{{"-F80", "--help"}, "help"},
                                           InfoCase{{"--helpme", "f"}, nullptr}));

TEST_F(ViewerTest, HelpAndVersionGoToStandardOutputWithoutTheScreen) {
  mem.stdoutScreen = false;
  EXPECT_EQ(run({"--help"}).exitCode, 0);
  EXPECT_EQ(mem.stdoutText, viewerUsageText());
  EXPECT_EQ(mem.waits, 0);
  EXPECT_EQ(rowTrimmed(0), "");  // nothing drawn
  mem.stdoutText.clear();
  EXPECT_EQ(run({"--version"}).exitCode, 0);
  EXPECT_EQ(mem.stdoutText, "kavo " KQ_VERSION "\n");
}

TEST(ViewerUsage, FitsOneScreenAndNamesEveryOption) {
  expectUsageFitsOneScreen(viewerUsageText(),
                           {"-D", "-Fnn", "-Wtr,tc,#r,#c", "-Cn,b,r", "--help", "--version", "--  "});
}

}  // namespace
