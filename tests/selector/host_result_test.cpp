// The host form of the result: --print and --output=FILE hand on the chosen
// file's host path with its exact bytes, the exit status tells chosen from
// cancelled from not written, QUORVANE_OPTS comes before the command line,
// and without these options nothing changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "selector_fixture.h"
#include "usage_text.h"

namespace {

namespace fs = std::filesystem;

struct HostResultTest : SelectorTest {
  std::string out;  // FILE for --output, beside the listed directory so it is never listed

  void SetUp() override {
    SelectorTest::SetUp();
    unsetenv("QUORVANE_OPTS");
    out = tmp + ".result";
  }
  void TearDown() override {
    unsetenv("QUORVANE_OPTS");
    std::error_code ec;
    fs::remove(out, ec);
    fs::remove(tmp + ".victim", ec);
    SelectorTest::TearDown();
  }
  static std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void keys(const std::vector<std::string>& batches) {
    for (const std::string& b : batches) mem.keys(b);
  }
};

// How the result is handed on.
enum class Form { print, printOnScreen, output, resultFile };
const Form kForms[] = {Form::print, Form::printOnScreen, Form::output};
const Form kAllForms[] = {Form::print, Form::printOnScreen, Form::output, Form::resultFile};

struct ChoiceCase {
  const char* name;
  std::vector<std::string> files;  // under the fixture; a name ending in '/' is a directory
  std::vector<std::string> keys;
  const char* host;  // the expected host path under the fixture
  // The result file holds it upper-cased, as before (not so where upper case
  // would name the other of two names that differ only in case).
  bool upperInResultFile = true;
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

const std::string kDown3 = rawkey::kDown + rawkey::kDown + rawkey::kDown;

const ChoiceCase kChoiceCases[] = {
    {"NameWithSpaces", {"alpha.txt", "my notes.txt"}, {"m", rawkey::kEnter}, "my notes.txt"},
    {"Utf8Name", {"caf\xc3\xa9.txt"}, {"c", rawkey::kEnter}, "caf\xc3\xa9.txt"},
    // The two sort upper case first; the lower is one Down further.
    {"LowerOfTwoDifferingInCase",
     {"REPORT.TXT", "report.txt"},
     {"r", rawkey::kDown, rawkey::kEnter},
     "report.txt",
     false},
    {"UpperOfTwoDifferingInCase", {"REPORT.TXT", "report.txt"}, {"r", rawkey::kEnter}, "REPORT.TXT"},
    // A backslash is a character of a host name, not a separator.
    {"BackslashInAName", {"a\\b.txt"}, {"a", rawkey::kEnter}, "a\\b.txt"},
    // The directory walked into comes back upper-cased in the console form;
    // the host form has its real case.
    {"FileInAWalkedIntoDirectory",
     {"Mixed Dir/", "Mixed Dir/File One.txt"},
     {kDown3, rawkey::kEnter, "f", rawkey::kEnter},
     "Mixed Dir/File One.txt"},
    {"TypedNewNameInADirectoryOfMixedCase",
     {"Mixed Dir/"},
     {kDown3, rawkey::kEnter, rawkey::kTab + "NewName.txt" + rawkey::kEnter},
     "Mixed Dir/NewName.txt"},
    {"TypedExistingNameTakesItsRealCase",
     {"Mixed Dir/", "Mixed Dir/Notes.txt"},
     {kDown3, rawkey::kEnter, rawkey::kTab + "NOTES.TXT" + rawkey::kEnter},
     "Mixed Dir/Notes.txt"},
    {"TypedPathFromTheRootOfTheFixture",
     {"Mixed Dir/", "Mixed Dir/Deep/"},
     {rawkey::kTab + "mixed dir\\deep\\New.txt" + rawkey::kEnter},
     "Mixed Dir/Deep/New.txt"},
};

struct ChoiceTest : HostResultTest, ::testing::WithParamInterface<std::tuple<ChoiceCase, Form>> {
  // Runs the case in the form; the bytes handed on.
  std::string handedOn(const ChoiceCase& c, Form form, int* code) {
    for (const std::string& f : c.files) {
      if (f.back() == '/')
        dir(f);
      else
        file(f);
    }
    keys(c.keys);
    mem.stdoutScreen = form == Form::printOnScreen;
    if (form == Form::resultFile) {
      *code = run({"*.*"});
      EXPECT_EQ(mem.stdoutText + heldOutput(HeldStream::stdOut), "");
      return readFile("MURAVELT.$$$");
    }
    std::string option = form == Form::output ? "--output=" + out : "--print";
    *code = run({option, "*.*"});
    if (form == Form::output) return slurp(out);
    if (form == Form::printOnScreen) {
      EXPECT_EQ(mem.stdoutText, "");  // not onto the screen while it is up
      return heldOutput(HeldStream::stdOut);
    }
    EXPECT_STREQ(heldOutput(HeldStream::stdOut), "");
    return mem.stdoutText;
  }
};

TEST_P(ChoiceTest, HandsOnTheHostPathWithItsExactBytesAndExitsZero) {
  const auto& [c, form] = GetParam();
  int code = -3;
  std::string got = handedOn(c, form, &code);
  EXPECT_EQ(code, 0);
  if (form == Form::resultFile) {
    if (c.upperInResultFile) {
      EXPECT_EQ(got, upper(cpath(c.host)) + "\r\n");
    }
    return;
  }
  EXPECT_EQ(got, tmp + "/" + c.host + "\n");
  EXPECT_FALSE(exists("MURAVELT.$$$"));  // no result file in the host form
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
}

std::string choiceName(const ::testing::TestParamInfo<std::tuple<ChoiceCase, Form>>& info) {
  const char* forms[] = {"Print", "PrintOnTheScreen", "Output", "ResultFile"};
  return std::string(std::get<0>(info.param).name) + forms[int(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(Choices, ChoiceTest,
                         ::testing::Combine(::testing::ValuesIn(kChoiceCases),
                                            ::testing::ValuesIn(kAllForms)),
                         choiceName);

TEST_F(HostResultTest, PathAtTheStoresLimit) {
  // The console path takes all 259 characters of its store.
  size_t consoleDir = cpath().size() + 1;
  ASSERT_LT(consoleDir, 259u - 20);
  std::string name(259 - consoleDir - 4, 'n');
  name += ".txt";
  file(name);
  for (Form form : kForms) {
    SCOPED_TRACE(int(form));
    resetVideo();
    MemoryConsole fresh;
    setConsoleBackend(&fresh);
    fresh.stdoutScreen = form == Form::printOnScreen;
    fresh.keys("n").keys(rawkey::kEnter);
    EXPECT_EQ(run({form == Form::output ? "--output=" + out : "--print", "*.*"}), 0);
    std::string got = form == Form::output          ? slurp(out)
                      : form == Form::printOnScreen ? std::string(heldOutput(HeldStream::stdOut))
                                                    : fresh.stdoutText;
    EXPECT_EQ(got, tmp + "/" + name + "\n");
    setConsoleBackend(&mem);
  }
  // The default form is the upper-cased console path, as before.
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath(name)) + "\r\n");
  EXPECT_EQ(upper(cpath(name)).size(), 259u);
}

TEST_F(HostResultTest, EscPrintsNothingAndExitsOne) {
  file("notes.txt");
  mem.stdoutScreen = false;
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"--print", "*.*"}), 1);
  EXPECT_EQ(mem.stdoutText, "");
  EXPECT_STREQ(heldOutput(HeldStream::stdOut), "");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

// A reader of the pipe may take the terminal as soon as the line comes
// (quorvane --print | while read -r f; do kavo "$f"; done): the terminal is
// given back before the line is written.
TEST_F(HostResultTest, PrintedToAPipeOnlyOnceTheTerminalIsGivenBack) {
  file("notes.txt");
  mem.stdoutScreen = false;
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"--print", "*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/notes.txt\n");
  EXPECT_TRUE(mem.handedBack);
  EXPECT_FALSE(mem.stdoutBeforeHandBack);
}

TEST_F(HostResultTest, EscLeavesTheOutputFileEmptyAndExitsOne) {
  std::ofstream(out) << "a stale result\n";
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"--output=" + out, "*.*"}), 1);
  EXPECT_EQ(slurp(out), "");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

TEST_F(HostResultTest, DefaultFormIsUnchanged) {
  file("Notes.txt");
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("Notes.txt")) + "\r\n");
  EXPECT_EQ(mem.stdoutText, "");
  EXPECT_STREQ(heldOutput(HeldStream::stdOut), "");
  // ESC still exits 0 with one empty line.
  resetVideo();
  MemoryConsole second;
  setConsoleBackend(&second);
  second.keys(rawkey::kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
  setConsoleBackend(&mem);
}

// FILE's directory taken away while the window is up.
TEST_F(HostResultTest, OutputThatCannotBeWrittenExitsTwoWithAMessage) {
  file("notes.txt");
  mem.keys("n").keys(rawkey::kEnter);
  std::string missing = tmp + ".nodir/result";
  fs::create_directory(tmp + ".nodir");
  mem.onWait = [&](MemoryConsole&) { fs::remove(tmp + ".nodir"); };
  EXPECT_EQ(run({"--output=" + missing, "*.*"}), 2);
  std::string err = heldOutput(HeldStream::stdErr);
  EXPECT_NE(err.find("quorvane: cannot write the result to " + missing + ": No such file or directory"),
            std::string::npos)
      << err;
  EXPECT_EQ(cursor(), std::make_pair(24, 0));  // the screen given back all the same
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

// A FILE that cannot be written for want of its directory is told at once,
// before the user chooses anything.
TEST_F(HostResultTest, OutputInADirectoryThatIsNotThereIsRefusedBeforeTheWindow) {
  file("notes.txt");
  file("plain.txt");
  for (std::string missing : {tmp + ".nodir/result", tmp + "/plain.txt/result"}) {
    SCOPED_TRACE(missing);
    resetSelectorState(selectorState());
    mem = MemoryConsole();
    mem.keys("n").keys(rawkey::kEnter);
    EXPECT_EQ(run({"--output=" + missing, "*.*"}), 2);
    EXPECT_EQ(mem.waits, 0);  // no window, no key read
    std::string err = heldOutput(HeldStream::stdErr);
    EXPECT_NE(err.find("quorvane: cannot write the result to " + missing + ": "), std::string::npos) << err;
  }
  // QUORVANE_OPTS's FILE gives way to the command line's, which is checked.
  setenv("QUORVANE_OPTS", ("--output=" + tmp + ".nodir/result").c_str(), 1);
  resetSelectorState(selectorState());
  mem = MemoryConsole();
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"--output=" + out, "*.*"}), 0);
  EXPECT_EQ(slurp(out), tmp + "/notes.txt\n");
}

TEST_F(HostResultTest, OutputOntoASymbolicLinkReplacesTheLinkNotItsTarget) {
  file("notes.txt");
  std::string victim = tmp + ".victim";
  std::ofstream(victim) << "keep me\n";
  fs::create_symlink(victim, out);
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"--output=" + out, "*.*"}), 0);
  struct stat st;
  ASSERT_EQ(lstat(out.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(slurp(out), tmp + "/notes.txt\n");
  EXPECT_EQ(slurp(victim), "keep me\n");
}

// A FIFO or a device named as FILE is the caller's own (a process
// substitution, /dev/null, /dev/stdout through the system's link): written
// through, never replaced by a file. A link to one is followed only from a
// directory no one else can write into.
struct OutputThroughCase {
  const char* name;
  const char* where;  // "fifo", "device", "privateLink", "sharedLink", "privateFile"
  bool reader;        // the FIFO is open for reading
  int code;
  bool through;  // the line reaches the FIFO (or the device), which stays
};

void PrintTo(const OutputThroughCase& c, std::ostream* os) { *os << c.name; }

// clang-format off
const OutputThroughCase kOutputThroughCases[] = {
    {"FifoWithAReader",               "fifo",        true,  0, true},
    {"FifoNoOneReadsIsNotWaitedOn",   "fifo",        false, 2, true},
    {"CharacterDevice",               "device",      false, 0, true},
    {"LinkInAPrivateDirectory",       "privateLink", true,  0, true},
    {"LinkInASharedDirectoryReplaced", "sharedLink", true,  0, false},
    {"LinkToAFileIsReplacedEvenInAPrivateDirectory", "privateFile", false, 0, false},
};
// clang-format on

struct OutputThroughTest : HostResultTest, ::testing::WithParamInterface<OutputThroughCase> {};

TEST_P(OutputThroughTest, DevicesAndFifosAreWrittenThrough) {
  const OutputThroughCase& c = GetParam();
  std::string where = c.where;
  file("notes.txt");
  std::string node = tmp + "/zz.node";  // after notes.txt, which "n" finds
  if (where == "device") {
    if (geteuid() != 0) GTEST_SKIP() << "only root makes a device";
    ASSERT_EQ(mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);  // as /dev/null
  } else if (where == "privateFile") {
    std::ofstream(node) << "an older result that is longer\n";
  } else {
    ASSERT_EQ(mkfifo(node.c_str(), 0600), 0);
  }
  std::string target = node;
  if (where != "fifo" && where != "device") {
    std::string dir = tmp + (where == "sharedLink" ? "/shared" : "/private");
    fs::create_directory(dir);
    ASSERT_EQ(chmod(dir.c_str(), where == "sharedLink" ? 01777 : 0700), 0);
    target = dir + "/result";
    fs::create_symlink(node, target);
  }
  int reader = c.reader ? open(node.c_str(), O_RDONLY | O_NONBLOCK) : -1;
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"--output=" + target, "*.*"}), c.code);
  EXPECT_TRUE(mem.handedBack);  // before the write: the reader may take the terminal at once
  char got[4096] = "";
  if (reader >= 0) {
    ssize_t n = read(reader, got, sizeof got - 1);
    got[n > 0 ? n : 0] = 0;
    close(reader);
  }
  struct stat st;
  ASSERT_EQ(lstat(node.c_str(), &st), 0);
  EXPECT_TRUE(where == "device"        ? S_ISCHR(st.st_mode)
              : where == "privateFile" ? S_ISREG(st.st_mode)
                                       : S_ISFIFO(st.st_mode));
  if (where == "privateFile") {
    EXPECT_EQ(slurp(node), "an older result that is longer\n");  // what the link named is untouched
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(slurp(target), tmp + "/notes.txt\n");
  }
  if (c.reader) {
    EXPECT_EQ(got, c.through ? tmp + "/notes.txt\n" : "");
  }
  if (where == "sharedLink") {
    EXPECT_EQ(slurp(target), tmp + "/notes.txt\n");
  }
  if (c.code == 2) {
    EXPECT_NE(std::string(heldOutput(HeldStream::stdErr)).find("No such device or address"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, OutputThroughTest, ::testing::ValuesIn(kOutputThroughCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostResultTest, OutputIntoAReadOnlyDirectoryExitsTwo) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
  file("notes.txt");
  std::string ro = tmp + ".victim";  // removed by TearDown
  fs::create_directory(ro);
  fs::permissions(ro, fs::perms::owner_read | fs::perms::owner_exec);
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"--output=" + ro + "/result", "*.*"}), 2);
  EXPECT_NE(std::string(heldOutput(HeldStream::stdErr)).find("Permission denied"), std::string::npos);
  fs::permissions(ro, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(ro));  // no temporary left behind
  fs::remove(ro);
}

TEST_F(HostResultTest, ResultFileArgumentIsNotWrittenInTheHostForm) {
  mem.stdoutScreen = false;
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"--print", "*.*", "1", "1", "10", "4", "7", "112", "15", "OUT.TXT", "My", "files"}), 1);
  EXPECT_FALSE(exists("OUT.TXT"));
  EXPECT_FALSE(exists("MURAVELT.$$$"));
  EXPECT_STREQ(selectorState().title, "My files ");
  EXPECT_EQ(selectorState().urc, 1);
}

TEST_F(HostResultTest, DoubleDashEndsTheOptionsAndTheArgumentsMeanWhatTheyDid) {
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(run({"--", "*.txt", "1", "1", "10", "4", "7", "112", "15", "OUT.TXT"}), 0);
  EXPECT_EQ(readFile("OUT.TXT"), "\r\n");
  EXPECT_STREQ(selectorState().resultFileName, "OUT.TXT");
}

TEST_F(HostResultTest, SignalEndingEmptiesTheOutputFileAndPrintsNothing) {
  std::ofstream(out) << "a stale result\n";
  mem.keys("");  // the run is still going when the keys run out
  EXPECT_EQ(run({"--output=" + out, "*.*"}), -1);
  EXPECT_EQ(selectorState().form, ResultForm::output);
  writeCancelResultSignalSafe();
  EXPECT_EQ(slurp(out), "");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

TEST_F(HostResultTest, SignalAfterTheResultLeavesIt) {
  file("notes.txt");
  mem.keys("n").keys(rawkey::kEnter);
  EXPECT_EQ(run({"--output=" + out, "*.*"}), 0);
  writeCancelResultSignalSafe();
  EXPECT_EQ(slurp(out), tmp + "/notes.txt\n");
}

TEST_F(HostResultTest, WithoutATerminalExitsTwoAndEmptiesTheOutputFile) {
  std::ofstream(out) << "a stale result\n";
  std::string arg = "--output=" + out;
  std::vector<char*> argv = {const_cast<char*>("quorvane"), arg.data(), nullptr};
  LongOptions o;
  ASSERT_TRUE(readLongOptions(o, 2, argv.data()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(quorvaneWithoutTerminal(o, 2, argv.data(), "no tty"), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no tty"), std::string::npos);
  EXPECT_EQ(slurp(out), "");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

struct EnvCase {
  const char* name;
  const char* env;
  std::vector<std::string> args;  // before "*.*"
  int code;                       // after choosing notes.txt
  const char* where;              // "stdout", "out", "file" (MURAVELT.$$$), "none"
};

void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

const EnvCase kEnvCases[] = {
    {"PrintFromTheEnvironment", "--print", {}, 0, "stdout"},
    {"OutputWithBlanksQuoted", "  --output='@'  ", {}, 0, "out"},
    {"OutputAsTwoWords", "--output \"@\"", {}, 0, "out"},
    {"CommandLineComesAfter", "--print", {"--output=@"}, 0, "out"},
    {"CommandLineComesAfterOutput", "--output='@'", {"--print"}, 0, "stdout"},
    {"EmptyIsNone", "", {}, 0, "file"},
    {"NotAnOption", "*.txt", {}, 2, "none"},
    {"UnknownOption", "--colour", {}, 2, "none"},
    {"QuoteNotClosed", "--output='@", {}, 2, "none"},
};

struct EnvTest : HostResultTest, ::testing::WithParamInterface<EnvCase> {};

std::string withOut(std::string text, const std::string& out) {
  size_t at = text.find('@');
  if (at != std::string::npos) text.replace(at, 1, out);
  return text;
}

TEST_P(EnvTest, OptionsFromQuorvaneOptsComeFirst) {
  const EnvCase& c = GetParam();
  out = tmp + " result with blanks";
  file("notes.txt");
  setenv("QUORVANE_OPTS", withOut(c.env, out).c_str(), 1);
  mem.stdoutScreen = false;
  mem.keys("n").keys(rawkey::kEnter);
  std::vector<std::string> args;
  for (const std::string& a : c.args) args.push_back(withOut(a, out));
  args.push_back("*.*");
  EXPECT_EQ(run(args), c.code);
  std::string where = c.where;
  std::string host = tmp + "/notes.txt\n";
  EXPECT_EQ(mem.stdoutText, where == "stdout" ? host : "");
  EXPECT_EQ(slurp(out), where == "out" ? host : "<missing>");
  EXPECT_EQ(readFile("MURAVELT.$$$"), where == "file" ? upper(cpath("notes.txt")) + "\r\n" : "<missing>");
  if (c.code == 2) {
    EXPECT_NE(std::string(heldOutput(HeldStream::stdErr)).find("quorvane: "), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Environment, EnvTest, ::testing::ValuesIn(kEnvCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OptionCase {
  std::vector<std::string> args;
  bool ok;
  ResultForm form;
  int taken;
  const char* output;
};

void PrintTo(const OptionCase& c, std::ostream* os) {
  for (const auto& a : c.args) *os << '[' << a << ']';
}

class LongOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(LongOptionTest, OnlyTheArgumentsBeforeThePatternAreOptions) {
  const OptionCase& c = GetParam();
  unsetenv("QUORVANE_OPTS");
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "quorvane");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  LongOptions o;
  EXPECT_EQ(readLongOptions(o, int(args.size()), argv.data()), c.ok) << o.error;
  if (!c.ok) {
    EXPECT_EQ(std::string(o.error).rfind("quorvane: ", 0), 0u);
    return;
  }
  EXPECT_EQ(o.form, c.form);
  EXPECT_EQ(o.taken, c.taken);
  if (c.output) {
    EXPECT_STREQ(o.output.path, c.output);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, LongOptionTest,
    ::testing::Values(OptionCase{{}, true, ResultForm::resultFile, 0, nullptr},
                      OptionCase{{"*.*", "--print"}, true, ResultForm::resultFile, 0, nullptr},
                      OptionCase{{"--print", "*.txt"}, true, ResultForm::print, 1, nullptr},
                      OptionCase{{"--output=r.txt", "*.txt"}, true, ResultForm::output, 1, "r.txt"},
                      OptionCase{{"--output", "/tmp/x y", "*.txt"}, true, ResultForm::output, 2, "/tmp/x y"},
                      OptionCase{{"--print", "--output=a", "--print"}, true, ResultForm::print, 3, nullptr},
                      OptionCase{{"--", "--print"}, true, ResultForm::resultFile, 1, nullptr},
                      OptionCase{{"--print", "--", "/h"}, true, ResultForm::print, 2, nullptr},
                      OptionCase{{"/h", "--print"}, true, ResultForm::resultFile, 0, nullptr},
                      OptionCase{{"--output="}, false, ResultForm::resultFile, 0, nullptr},
                      OptionCase{{"--output"}, false, ResultForm::resultFile, 0, nullptr},
                      OptionCase{{"--prin"}, false, ResultForm::resultFile, 0, nullptr},
                      OptionCase{{"---print"}, false, ResultForm::resultFile, 0, nullptr}));

TEST_F(HostResultTest, HelpAndVersionWithoutTheScreen) {
  mem.stdoutScreen = false;
  EXPECT_EQ(run({"--help", "--bogus"}), 0);
  EXPECT_EQ(mem.stdoutText, selectorUsageText());
  EXPECT_EQ(mem.waits, 0);
  resetVideo();
  MemoryConsole second;
  setConsoleBackend(&second);
  second.stdoutScreen = false;
  EXPECT_EQ(run({"--print", "--version"}), 0);
  EXPECT_EQ(second.stdoutText, "quorvane " KQ_VERSION "\n");
  setConsoleBackend(&mem);
}

TEST_F(HostResultTest, UnknownOptionExitsTwoWithAMessage) {
  EXPECT_EQ(run({"--colour", "*.*"}), 2);
  EXPECT_STREQ(heldOutput(HeldStream::stdErr),
               "quorvane: unknown option --colour (quorvane --help lists the options)\n");
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

TEST(SelectorUsage, FitsOneScreenAndNamesEveryOption) {
  expectUsageFitsOneScreen(selectorUsageText(),
                           {"--print", "--output=FILE", "--help", "--version", "QUORVANE_OPTS", "/h", "ESC",
                            "--fit", "--all", "--directory", "--filter", "--multi", "--print0"});
}

}  // namespace
