// The selector on input a user should not have to worry about: patterns and
// titles longer than their stores, window values off the screen, crowded,
// unreadable and vanishing directories, hostile names and links, and result
// files that cannot be written. Nothing spills out of the window, nothing
// hangs, and the result file holds one line or the failure is reported.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <functional>

#include "full_disk.h"
#include "selector_fixture.h"

namespace {

const std::string kEsc = rawkey::kEsc;

struct SelectorBadInput : SelectorTest {
  // Runs `body` in a child that has given up root, where permissions hold;
  // the child's exit status, or -1. Without root the body runs here.
  int unprivileged(const std::function<int()>& body) {
    if (geteuid() != 0) return body();
    chmod(tmp.c_str(), 0777);
    pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) _exit(setgid(65534) == 0 && setuid(65534) == 0 ? body() : 100);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // The screen as a pattern before the run; true when every cell outside the
  // window's frame still holds it.
  ScreenImage before;
  void keepScreen() {
    fillPattern();
    readScreen(before);
  }
  bool outsideWindowUntouched() const {
    const SelectorWindow& w = selectorState().win;
    ScreenImage now;
    readScreen(now);
    for (int r = 0; r < kScreenRows; ++r)
      for (int c = 0; c < kScreenCols; ++c) {
        if (r >= w.top && r <= w.bottom && c >= w.left && c <= w.right) continue;
        int i = (r * kScreenCols + c) * 2;
        if (now.bytes[i] != before.bytes[i] || now.bytes[i + 1] != before.bytes[i + 1]) return false;
      }
    return true;
  }
};

// A pattern of 300 characters keeps 259; one of many stars against a long
// name is matched at once (each star backing off one character at a time
// would take longer than anyone waits).
// A pattern longer than its store would list another place if it were cut:
// nothing is listed, the cancel result is written, and the run ends with 1
// and a message once the terminal is given back.
TEST_F(SelectorBadInput, PatternsLongerThanTheStoreAreRefused) {
  file(std::string(120, 'a') + ".txt");
  std::string stars;
  for (int i = 0; i < 150; ++i) stars += "*a";
  for (const std::string& pattern : {stars, std::string(300, 'x'), "sub\\" + std::string(296, 'y')}) {
    resetSelectorState(selectorState());
    file("MURAVELT.$$$", "C:\\STALE\r\n");
    mem = MemoryConsole();
    EXPECT_EQ(run({pattern}), 1) << pattern.substr(0, 10);
    EXPECT_EQ(mem.waits, 0);  // no window, no key read
    EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
    EXPECT_NE(std::string(pendingExitMessage()).find("path to list is longer than 259 characters"),
              std::string::npos);
  }
  // Cut to the store the stars match no name: only the three fixed entries.
  mem = MemoryConsole();
  mem.keys(kEsc);
  resetSelectorState(selectorState());
  EXPECT_TRUE(pass(stars.substr(0, kPathStore - 1)));
  EXPECT_EQ(selectorState().list.count, 3);
}

struct TitleCase {
  const char* name;
  bool fromEnvironment;
  std::string cols;
};

struct LongTitleTest : SelectorBadInput, ::testing::WithParamInterface<TitleCase> {};

TEST_P(LongTitleTest, IsCutToTheWindowAndNothingSpills) {
  const TitleCase& c = GetParam();
  std::string title;
  for (int i = 0; i < 20; ++i) title += "Title-" + std::to_string(i) + "-xx";
  title.resize(200, 'z');
  std::vector<std::string> args = {"*.*", "3", "5", "10", c.cols, "3", "48", "11", "MURAVELT.$$$"};
  if (c.fromEnvironment)
    setenv("TITLE", title.c_str(), 1);
  else
    args.push_back(title);
  keepScreen();
  bool untouched = false;
  std::string top;
  mem.onWait = [&](MemoryConsole&) {
    untouched = outsideWindowUntouched();
    const SelectorWindow& w = selectorState().win;
    top = rowText(w.top, w.left + 1, w.width);
  };
  mem.keys(kEsc);
  EXPECT_EQ(run(args), 0);
  unsetenv("TITLE");
  EXPECT_TRUE(untouched);
  const SelectorWindow& w = selectorState().win;
  EXPECT_LT(int(std::strlen(selectorState().title)), int(w.width));
  EXPECT_EQ(top.substr(0, 8), "Title-0-") << top;
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Titles, LongTitleTest,
                         ::testing::Values(TitleCase{"CommandLine", false, "4"},
                                           TitleCase{"Environment", true, "4"},
                                           TitleCase{"OneColumnWindow", false, "1"},
                                           TitleCase{"WidestWindow", true, "999"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct WindowValueTest : SelectorBadInput, ::testing::WithParamInterface<const char*> {};

TEST_P(WindowValueTest, FrameStaysOnTheScreen) {
  file("one.txt");
  std::string v = GetParam();
  keepScreen();
  bool untouched = true, framed = true;
  int waits = 0;
  mem.onWait = [&](MemoryConsole&) {
    ++waits;
    const SelectorWindow& w = selectorState().win;
    untouched = untouched && outsideWindowUntouched();
    framed = framed && w.top >= 0 && w.left >= 0 && w.bottom <= kScreenRows - 1 && w.right <= kScreenCols - 1;
    // The frame's corners where the window says.
    framed = framed && cellChar(w.top, w.left) == 218 && cellChar(w.bottom, w.right) == 217;
  };
  // The move and resize keys push the window further towards the edges.
  mem.keys(rawkey::kF2 + rawkey::kRight + rawkey::kDown + rawkey::kEnter);
  mem.keys(rawkey::kF3 + rawkey::kRight + rawkey::kDown + rawkey::kEnter);
  mem.keys(kEsc);
  EXPECT_EQ(run({"*.*", v, v, v, v}), 0);
  EXPECT_GE(waits, 3);
  EXPECT_TRUE(framed);
  EXPECT_TRUE(untouched);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Values, WindowValueTest, ::testing::Values("0", "-5", "999"), [](const auto& info) {
  std::string n = info.param;
  return n == "-5" ? std::string("Minus5") : "V" + n;
});

TEST_F(SelectorBadInput, FiveThousandFilesListTheFirstOnesAndTheLastCanBeChosen) {
  for (int i = 0; i < 5000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "f%05d.dat", i);
    std::ofstream{name};
  }
  // A key ends the warning; End shows the last page, whose first entry is chosen.
  mem.keys("k").keys(rawkey::kEnd + rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  const SelectorState& s = selectorState();
  EXPECT_EQ(s.list.count, kMaxEntries);
  std::string chosen = s.list.entries[s.list.count - pageSize(s)].text + 1;
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath(chosen)) + "\r\n");
}

// Listed from the command line, a directory that cannot be read is said in
// the window (a key ends the warning) before its empty list.
TEST_F(SelectorBadInput, UnreadableDirectoryListsNothingAndEscStillAnswers) {
  dir("locked");
  file("locked/inside.txt");
  chmod((tmp + "/locked").c_str(), 0);
  int code = unprivileged([&] {
    std::string reason;
    mem.onWait = [&](MemoryConsole& m) {
      if (m.waits == 1) reason = rowText(kGridRow - 1, kGridCol, 17);
    };
    mem.keys("x").keys(kEsc);
    int rc = run({"locked\\*.*"});
    if (rc != 0) return 10 + rc;
    if (selectorState().list.count != 3) return 20;
    if (reason != "Permission denied") return 40;
    return readFile("MURAVELT.$$$") == "\r\n" ? 0 : 30;
  });
  chmod((tmp + "/locked").c_str(), 0755);
  EXPECT_EQ(code, 0);
}

struct UnreadableCase {
  const char* name;
  std::string keys;  // from the first entry, choosing the directory
};
void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

struct UnreadableEntered : SelectorBadInput, ::testing::WithParamInterface<UnreadableCase> {};

// Entering a directory that cannot be read, chosen or typed, shows the
// warning with the system's reason; after a key the list it was chosen from
// is back, the cursor where it was, and the pass goes on.
TEST_P(UnreadableEntered, IsSaidAndTheListStays) {
  const UnreadableCase& c = GetParam();
  dir("locked");
  file("locked/inside.txt");
  file("a.txt");
  chmod((tmp + "/locked").c_str(), 0);
  int code = unprivileged([&] {
    std::string warning[4], header;
    int cursorIndex = -1;
    mem.onWait = [&](MemoryConsole& m) {
      if (m.waits == 2)
        for (int r = 0; r < 4; ++r) warning[r] = rowText(kGridRow - 3 + r, kGridCol, 17);
      if (m.waits == 3) {
        header = rowText(kGridRow - 3, kGridCol, 13);
        cursorIndex = selectorState().cursorIndex;
      }
    };
    mem.keys(c.keys).keys("x").keys(kEsc);
    int rc = run({"*.*"});
    if (rc != 0) return 10 + rc;
    if (warning[0] != "WARNING--Cannot  " || warning[1] != "read directory:  " ||
        warning[2] != "Permission denied" || warning[3] != "Press Any key ...")
      return 20;
    if (header != "Directory of:") return 30;
    // <KEY-IT-IN>, <-C->, .., ./locked, a.txt: still the working directory's.
    if (selectorState().list.count != 5 || std::string(selectorState().pathLine) != cpath() + "\\*.*")
      return 40;
    if (c.keys[0] != '\r' && cursorIndex != 3) return 50;
    return readFile("MURAVELT.$$$") == "\r\n" ? 0 : 60;
  });
  chmod((tmp + "/locked").c_str(), 0755);
  EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, UnreadableEntered,
                         ::testing::Values(UnreadableCase{"ChosenInTheList", rawkey::kDown + rawkey::kDown +
                                                                                 rawkey::kDown + "\r"},
                                           UnreadableCase{"Typed", "\rlocked\r"},
                                           UnreadableCase{"TypedWithASeparator", "\rlocked\\\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no descriptor left, the directory cannot be opened: the warning gives
// that reason, not an empty directory.
TEST_F(SelectorBadInput, DirectoryOpenedWithNoDescriptorLeftGivesTheReason) {
#ifdef KQ_SANITIZED_PROGRAMS
  GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
#endif
  file("a.txt");
  std::string reason;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 1) reason = rowText(kGridRow - 1, kGridCol, 19);
  };
  mem.keys("x").keys(kEsc);
  struct rlimit old;
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
  int lowest = dup(0);
  ASSERT_GE(lowest, 0);
  close(lowest);
  struct rlimit none = old;
  none.rlim_cur = rlim_t(lowest);
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
  bool ended = pass("*.*");
  setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_TRUE(ended);
  EXPECT_EQ(reason, "Too many open files");
  EXPECT_EQ(selectorState().list.count, 3);
}

// A working directory removed before the start leaves no place to list: as
// for one too deep, nothing is listed and the run ends with the message and
// the cancel result (1; 2 in a host form); an absolute pattern still lists.
TEST_F(SelectorBadInput, WorkingDirectoryRemovedBeforeTheStartIsRefused) {
  dir("work");
  file("top.txt");
  file("out.txt", "a stale result\n");
  ASSERT_EQ(chdir((tmp + "/work").c_str()), 0);
  ASSERT_EQ(rmdir((tmp + "/work").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{}, 1}, {{"*.*"}, 1}, {{"c:t*.*"}, 1}, {{"--print", "*.*"}, 2}, {{"--output=" + tmp + "/out.txt"}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args[0]);
    resetSelectorState(selectorState());
    mem = MemoryConsole();
    mem.stdoutScreen = false;
    mem.keys("t" + rawkey::kEnter);
    EXPECT_EQ(run(c.args), c.code);
    EXPECT_EQ(mem.waits, 0);
    EXPECT_EQ(mem.stdoutText, "");
    EXPECT_NE(std::string(pendingExitMessage())
                  .find("cannot find the working directory: No such file or directory"),
              std::string::npos)
        << pendingExitMessage();
  }
  EXPECT_EQ(readFile("out.txt"), "");
  resetSelectorState(selectorState());
  mem = MemoryConsole();
  mem.keys("t" + rawkey::kEnter);
  // Chosen, but the result file would go into the removed directory.
  EXPECT_EQ(run({cpath() + "\\*.*"}), 1);
  EXPECT_EQ(std::string(selectorState().result), upper(cpath("top.txt")));
  EXPECT_EQ(std::string(pendingExitMessage()).find("working directory"), std::string::npos);
}

TEST_F(SelectorBadInput, ListedDirectoryRemovedThenItsParentChosen) {
  dir("gone");
  file("gone/a.txt");
  file("stays.txt");
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 1) std::filesystem::remove_all(tmp + "/gone");
  };
  // In gone: <KEY-IT-IN>, <-C->, .., a.txt; PgDn and a move redraw, then "..".
  mem.keys(rawkey::kPgDn).keys(rawkey::kF2 + rawkey::kLeft + rawkey::kEnter);
  mem.keys(rawkey::kDown + rawkey::kDown + rawkey::kEnter);
  mem.keys("s" + rawkey::kEnter);
  EXPECT_EQ(run({"gone\\*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("stays.txt")) + "\r\n");
}

// The working directory itself removed: the chosen name is still the result,
// and the result file, which would go there, cannot be written: exit 1 with
// the message, not a success.
TEST_F(SelectorBadInput, WorkingDirectoryRemovedWhileListed) {
  dir("work");
  file("work/w.txt");
  ASSERT_EQ(chdir((tmp + "/work").c_str()), 0);
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 1) std::filesystem::remove_all(tmp + "/work");
  };
  mem.keys("w" + rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 1);
  EXPECT_EQ(std::string(selectorState().result), upper(cpath("work/w.txt")));
  EXPECT_NE(std::string(pendingExitMessage()).find("cannot write the result file"), std::string::npos);
}

struct NameCase {
  const char* name;
  std::string file;
  bool choosable;  // false: a line end in the name would break the one-line result
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

struct HostileNameTest : SelectorBadInput, ::testing::WithParamInterface<NameCase> {};

TEST_P(HostileNameTest, IsShownAsBytesAndTheResultIsOneLine) {
  const NameCase& c = GetParam();
  file(c.file);
  // <KEY-IT-IN>, <-C->, .., the one file.
  mem.keys(rawkey::kDown + rawkey::kDown + rawkey::kDown + rawkey::kEnter).keys(kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  const EntryList& list = selectorState().list;
  ASSERT_EQ(list.count, 4);
  EXPECT_EQ(std::string(list.entries[3].text + 1), c.file);
  std::string shown = list.entries[3].shown;
  EXPECT_EQ(shown.substr(0, 5), " " + c.file.substr(0, 4));
  std::string result = readFile("MURAVELT.$$$");
  if (c.choosable)
    EXPECT_EQ(result, upper(cpath(c.file)) + "\r\n");
  else
    EXPECT_EQ(result, "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostileNameTest,
    ::testing::Values(NameCase{"Spaces", "a name with spaces.txt", true},
                      NameCase{"ControlCharacters", std::string("ctl\x01\x02\x7f.txt"), true},
                      NameCase{"EscapeSequences", std::string("esc\x1b[2J\x1b]0;pwn\x07.txt"), true},
                      NameCase{"InvalidUtf8", std::string("bad\xff\xc3(\x80.txt"), true},
                      NameCase{"Newline", std::string("two\nlines.txt"), false},
                      NameCase{"CarriageReturn", std::string("car\rriage.txt"), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Enter on a name holding a line end, which the one-line result cannot
// hold, says why over the header until a key; that key is not swallowed but
// does its own work (here Down, then Enter takes the next file).
struct LineEndCase {
  const char* name;
  bool directory;
  std::string entry;
};
void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }
struct LineEndEntered : SelectorBadInput, ::testing::WithParamInterface<LineEndCase> {};

TEST_P(LineEndEntered, SaysWhyAndTheNextKeyActs) {
  const LineEndCase& c = GetParam();
  if (c.directory)
    dir(c.entry);
  else
    file(c.entry);
  file("z.txt");
  std::string warning[3], header;
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 2)
      for (int r = 0; r < 3; ++r) warning[r] = rowText(kGridRow - 3 + r, kGridCol, 17);
    if (m.waits == 3) header = rowText(kGridRow - 3, kGridCol, 13);
  };
  // <KEY-IT-IN>, <-C->, .., the entry, z.txt.
  mem.keys(rawkey::kDown + rawkey::kDown + rawkey::kDown + rawkey::kEnter)
      .keys(rawkey::kDown)
      .keys(rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(warning[0], "WARNING--Name has");
  EXPECT_EQ(warning[1], "a line end: only ");
  EXPECT_EQ(warning[2], "--print0 takes it");
  EXPECT_EQ(header, "Directory of:");
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("z.txt")) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(Names, LineEndEntered,
                         ::testing::Values(LineEndCase{"FileWithALineFeed", false, "two\nlines.txt"},
                                           LineEndCase{"FileWithACarriageReturn", false, "car\rriage.txt"},
                                           LineEndCase{"DirectoryWithALineFeed", true, "two\nlines"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A path typed with a line end in it cannot be the one-line result either:
// the list comes back, as after ESC in the editor.
TEST_F(SelectorBadInput, TypedPathWithALineEndIsNotTaken) {
  file("plain.txt");
  mem.keys(rawkey::kTab + "new\nname.txt" + rawkey::kEnter).keys(kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
}

TEST_F(SelectorBadInput, LinkLoopAndDanglingLinkAreNotListed) {
  file("real.txt");
  ASSERT_EQ(symlink("loop", (tmp + "/loop").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (tmp + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("real.txt", (tmp + "/link.txt").c_str()), 0);
  mem.keys("l" + rawkey::kEnter);
  EXPECT_EQ(run({"*.*"}), 0);
  EXPECT_EQ(listTexts(),
            (std::vector<std::string>{" <KEY-IT-IN>", " <-C->", " ..", " link.txt", " real.txt"}));
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("link.txt")) + "\r\n");
}

TEST_F(SelectorBadInput, ResultFileInAReadOnlyDirectoryIsReported) {
  dir("ro");
  chmod((tmp + "/ro").c_str(), 0555);
  int code = unprivileged([&] {
    mem.keys(kEsc);
    int rc = run({"*.*", "1", "1", "10", "4", "3", "48", "11", "ro/OUT.TXT"});
    bool told = std::string(pendingExitMessage()).find("cannot write the result file ro/OUT.TXT") !=
                std::string::npos;
    return rc == 1 && told ? 0 : 10 + rc;
  });
  chmod((tmp + "/ro").c_str(), 0755);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(exists("ro/OUT.TXT"));
}

TEST_F(SelectorBadInput, ResultFileNamedLikeADirectoryIsReported) {
  dir("SUBDIR");
  mem.keys(kEsc);
  EXPECT_EQ(run({"*.*", "1", "1", "10", "4", "3", "48", "11", "SUBDIR"}), 1);
  EXPECT_NE(std::string(pendingExitMessage()).find("cannot write the result file SUBDIR"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(tmp + "/SUBDIR"));
}

// Whatever was planted at the result file's name (a link to another file, a
// dangling link, a FIFO) is replaced by a regular file holding the result: a
// link's target is never written or created, nothing waits on the FIFO. The
// same for every way the result is written: ESC, a chosen file, and the
// cancel result of a signal ending.
struct PlantedResultCase {
  const char* name;
  const char* plant;  // shell command run in the working directory
};
void PrintTo(const PlantedResultCase& c, std::ostream* os) { *os << c.name; }

struct PlantedResultTest : SelectorBadInput, ::testing::WithParamInterface<PlantedResultCase> {};

TEST_P(PlantedResultTest, IsReplacedNeverWrittenThrough) {
  file("keep.txt");
  struct Ending {
    const char* name;
    std::string keys;
    int exitCode;  // -1: the keys run out inside the pass, and the signal path writes
    std::string result;
  } endings[] = {{"Esc", kEsc, 0, "\r\n"},
                 {"ChosenFile", "k" + rawkey::kEnter, 0, upper(cpath("keep.txt")) + "\r\n"},
                 {"SignalEnding", "", -1, "\r\n"}};
  for (const Ending& e : endings) {
    SCOPED_TRACE(e.name);
    std::filesystem::remove(tmp + "/MURAVELT.$$$");
    file("victim", "precious");
    ASSERT_EQ(std::system(("cd '" + tmp + "' && " + GetParam().plant).c_str()), 0);
    // A reader on the FIFO, so a writer that opened it would not wait but
    // write into it: the test then fails instead of hanging.
    int reader = open((tmp + "/MURAVELT.$$$").c_str(), O_RDONLY | O_NONBLOCK);
    resetSelectorState(selectorState());
    mem = MemoryConsole();
    if (!e.keys.empty()) mem.keys(e.keys);
    EXPECT_EQ(run({"*.*"}), e.exitCode);
    if (e.exitCode == -1) writeCancelResultSignalSafe();
    if (reader >= 0) close(reader);
    struct stat st;
    ASSERT_EQ(lstat((tmp + "/MURAVELT.$$$").c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(readFile("MURAVELT.$$$"), e.result);
    EXPECT_EQ(readFile("victim"), "precious");
    EXPECT_FALSE(exists("nowhere"));
  }
  EXPECT_EQ(std::system(("test $(ls -A '" + tmp + "' | wc -l) -eq 3").c_str()), 0) << "a temporary was left";
}

INSTANTIATE_TEST_SUITE_P(Names, PlantedResultTest,
                         ::testing::Values(PlantedResultCase{"Link", "ln -s victim 'MURAVELT.$$$'"},
                                           PlantedResultCase{"DanglingLink", "ln -s nowhere 'MURAVELT.$$$'"},
                                           PlantedResultCase{"Fifo", "mkfifo 'MURAVELT.$$$'"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A full disk (here: a file size limit of 0 bytes): the result line cannot be
// written, which is said, with exit code 1; the old result is not left
// looking like this run's.
TEST_F(SelectorBadInput, ResultFileOnAFullDiskIsReported) {
  file("MURAVELT.$$$", "C:\\STALE\r\n");
  FullDisk disk;
  ASSERT_TRUE(disk.on());
  mem.keys(kEsc);
  int code = run({"*.*"});
  disk.off();
  EXPECT_EQ(code, 1);
  EXPECT_NE(
      std::string(pendingExitMessage()).find("cannot write the result file MURAVELT.$$$: File too large"),
      std::string::npos)
      << pendingExitMessage();
  EXPECT_EQ(readFile("MURAVELT.$$$"), "C:\\STALE\r\n");
}

// Standard output that loses what is written to it: the documentation run,
// and a run whose F1 help went to it, end with 1 and say why.
TEST_F(SelectorBadInput, StandardOutputThatFailsEndsWithOne) {
  mem.stdoutScreen = false;
  mem.stdoutErrno = ENOSPC;
  mem.keys(" ").keys(" ").keys(" ").keys(" ").keys(" ");
  EXPECT_EQ(run({"/h"}), 1);
  EXPECT_NE(
      std::string(pendingExitMessage()).find("cannot write to standard output: No space left on device"),
      std::string::npos);
  EXPECT_FALSE(exists("MURAVELT.$$$"));
  resetSelectorState(selectorState());
  mem.batches.clear();
  mem.batchIndex = -1;
  mem.bytePos = 0;
  mem.keys(rawkey::kF1).keys(" ").keys(kEsc);
  EXPECT_EQ(run({"*.*"}), 1);
  EXPECT_EQ(readFile("MURAVELT.$$$"), "\r\n");
  mem.stdoutErrno = 0;
  resetSelectorState(selectorState());
  mem.batches.clear();
  mem.batchIndex = -1;
  mem.bytePos = 0;
  mem.keys(rawkey::kF1).keys(" ").keys(kEsc);
  EXPECT_EQ(run({"*.*"}), 0);
}

// A result file's name longer than its store would, cut, name another file:
// nothing is written under either name, and the run ends with 1 and says why.
TEST_F(SelectorBadInput, ResultFileNameLongerThanTheStoreIsRefused) {
  std::string name(300, 'R');
  mem.keys(kEsc);
  EXPECT_EQ(run({"*.*", "1", "1", "10", "4", "3", "48", "11", name}), 1);
  EXPECT_EQ(mem.waits, 0);
  EXPECT_NE(std::string(pendingExitMessage()).find("result file's name is longer than 259 characters"),
            std::string::npos);
  std::vector<std::string> args = {"quorvane", "*.*", "1", "1", "10", "4", "3", "48", "11", name};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  testing::internal::CaptureStderr();
  EXPECT_EQ(quorvaneWithoutTerminal(LongOptions{}, int(argv.size()), argv.data(), "no tty"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("result file's name is longer"), std::string::npos);
  EXPECT_EQ(std::system(("test $(ls -A '" + tmp + "' | wc -l) -eq 0").c_str()), 0) << "a file was written";
}

}  // namespace
