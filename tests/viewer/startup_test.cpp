// Start-up: files that cannot be opened, odd files a user will try, the
// cursor, the status line's two forms, and the console's path forms.
#include <sys/stat.h>
#include <sys/wait.h>

#include "viewer_fixture.h"

namespace {

struct OpenFailureTest : ViewerTest {
  // Runs on `name` and checks the three message lines, the key, the screen
  // given back and exit code 4.
  void expectCannotOpen(const std::string& name, const std::vector<std::string>& options = {}) {
    fillPattern();
    ScreenImage before;
    readScreen(before);
    std::vector<std::string> rows;
    bool bright = false;
    int top = 0, left = 0;
    mem.onWait = [&](MemoryConsole&) {
      top = st().topRow;
      left = st().leftCol;
      for (int r = 0; r < 4; ++r) rows.push_back(rowText(top + r, left, st().textCols));
      bright = allAttr(top, left, 26, 15) && allAttr(top + 3, left, 21, 15);
    };
    mem.keys(rawkey::kDown);
    std::vector<std::string> args = options;
    args.push_back(name);
    RunResult r = run(args);
    EXPECT_EQ(r.exitCode, 4);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].substr(0, 26), "Unable to open input file:");
    std::string shown = name.substr(0, size_t(st().textCols));
    EXPECT_EQ(rows[1].substr(0, shown.size()), shown);
    EXPECT_EQ(rows[3].substr(0, 21), "Any key continues ...");
    EXPECT_TRUE(bright);
    ScreenImage after;
    readScreen(after);
    EXPECT_EQ(0, std::memcmp(before.bytes, after.bytes, sizeof before.bytes));
    EXPECT_EQ(video().cursor.attr, -1);
    // The key that ended the wait was taken whole.
    EXPECT_EQ(mem.bytePos, 2u);
  }
};

TEST_F(OpenFailureTest, MissingFile) { expectCannotOpen("no-such-file.txt"); }

TEST_F(OpenFailureTest, Directory) {
  std::filesystem::create_directory("adir");
  expectCannotOpen("adir");
}

TEST_F(OpenFailureTest, FifoDoesNotWaitForAWriter) {
  ASSERT_EQ(mkfifo("pipe", 0600), 0);
  expectCannotOpen("pipe");
}

TEST_F(OpenFailureTest, UnknownDrive) { expectCannotOpen("Q:\\NOTES.TXT"); }

TEST_F(OpenFailureTest, LongNameIsCutToTheWindowWidth) {
  expectCannotOpen(std::string(60, 'n') + ".txt", {"-W5,10,12,40"});
}

TEST_F(OpenFailureTest, NoReadPermission) {
  writeFile("secret", "x\n");
  chmod("secret", 0);
  if (geteuid() != 0) return expectCannotOpen("secret");
  // Root reads every file: the run goes to a child that gives up root first.
  chmod(dir.c_str(), 0755);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int code = 100;
    if (setgid(65534) == 0 && setuid(65534) == 0) {
      bool message = false;
      mem.onWait = [&](MemoryConsole&) { message = rowText(1, 0, 26) == "Unable to open input file:"; };
      mem.keys("k");
      RunResult r = run({"secret"});
      code = message ? r.exitCode : 101;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

TEST_F(ViewerTest, EmptyFileShowsABlankWindow) {
  writeFile("empty", "");
  RunResult r = view({"empty"});
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(table().lineCount, 0);
  for (int row = 1; row <= 23; ++row) EXPECT_EQ(rowTrimmed(row), "");
  EXPECT_TRUE(allAttr(1, 0, 80, 15));
  EXPECT_TRUE(allAttr(2, 0, 80, 7));
  EXPECT_EQ(rowText(0, 64, 16), "R1      , C1    ");
}

TEST_F(ViewerTest, DevNullIsAnEmptyFile) {
  RunResult r = view({"/dev/null"});
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(table().lineCount, 0);
  EXPECT_EQ(rowText(0, 0, 4), "null");
}

TEST_F(ViewerTest, ConsolePathNamesTheHostFileIgnoringCase) {
  writeFile("Notes.txt", "found\n");
  std::string consolePath = "C:" + dir.string() + "/NOTES.TXT";
  for (char& c : consolePath)
    if (c == '/') c = '\\';
  view({consolePath});
  EXPECT_EQ(rowTrimmed(1), "found\n");
  EXPECT_EQ(rowText(0, 0, 9), "NOTES.TXT");  // the base name as typed
}

// Names the console reading cannot name ("x:" is no drive, "\" is a
// separator there) are host names; the console reading keeps its place when
// it names a file.
TEST_F(ViewerTest, HostNamesTheConsoleReadingCannotNameAreOpenedAsTheyAre) {
  struct Case {
    std::string name, host, expected;
  } cases[] = {
      {"x:y.txt", "x:y.txt", "colon\n"},
      {"a\\b", "a\\b", "backslash\n"},
      {"sub/a\\b", "sub/a\\b", "nested\n"},
      {"c:notes.txt", "c:notes.txt", "console\n"},  // C:notes.txt is a file: it wins
  };
  std::filesystem::create_directory("sub");
  writeFile("notes.txt", "console\n");
  for (const Case& c : cases) {
    writeFile(c.host, c.expected == "console\n" ? "host\n" : c.expected);
    resetVideo();
    RunResult r = view({c.name});
    EXPECT_TRUE(r.keysExhausted) << c.name;
    EXPECT_EQ(rowTrimmed(1), c.expected) << c.name;
  }
}

// Walks down from the working directory through `levels` directories of
// 200-character names, so that the full path passes what a host path can
// hold; the way back up and out is relative too.
struct DeepDirectoryTest : ViewerTest {
  int levels = 0;
  void goDeep(int count) {
    std::string name(200, 'd');
    for (; levels < count; ++levels) {
      ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
      ASSERT_EQ(chdir(name.c_str()), 0);
    }
  }
  void TearDown() override {
    std::string name(200, 'd');
    for (; levels > 0; --levels) {
      std::error_code ec;
      for (const auto& e : std::filesystem::directory_iterator(".", ec))
        if (e.path().filename() != name) std::filesystem::remove_all(e.path().filename(), ec);
      if (chdir("..") != 0) break;
      rmdir(name.c_str());
    }
    ViewerTest::TearDown();
  }
  // The fixture directory's path in the "C:" form without its "\", relative
  // to the current directory of drive C.
  std::string driveRelative(const std::string& name) const {
    std::string p = "C:" + (dir.relative_path() / name).string();
    for (char& c : p)
      if (c == '/') c = '\\';
    return p;
  }
};

// A drive-relative name ("C:name") whose full path does not fit a host path,
// or whose working directory is gone, opens the file it names there or is
// refused; it never opens the file of the same name under the root.
TEST_F(DeepDirectoryTest, DriveRelativeNameOpensTheFileWhereverTheDirectoryIs) {
  writeFile("target.txt", "shallow\n");  // what a root-relative reading would find
  std::string name = driveRelative("target.txt");
  goDeep(25);  // over 5,000 characters
  std::filesystem::create_directories(dir.relative_path());
  writeFile((dir.relative_path() / "target.txt").string(), "deep\n");
  view({name});
  EXPECT_EQ(rowTrimmed(1), "deep\n");
}

// The upper-cased console path a caller hands on, longer than the console's
// 259-character paths, still names its own file.
TEST_F(ViewerTest, LongConsolePathOpensItsOwnFile) {
  std::filesystem::path deep = dir;
  for (int i = 1; i <= 14; ++i)
    deep /= "directory_level_" + std::string(i < 10 ? "0" : "") + std::to_string(i);
  std::filesystem::create_directories(deep);
  writeFile((deep / "target.txt").string(), "deep\n");
  writeFile("target.txt", "shallow\n");
  std::string consolePath = "C:" + (deep / "target.txt").string();
  for (char& c : consolePath) c = c == '/' ? '\\' : char(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_GT(consolePath.size(), 259u);
  view({consolePath});
  EXPECT_EQ(rowTrimmed(1), "deep\n");
}

TEST_F(DeepDirectoryTest, DriveRelativeNameInARemovedDirectoryIsRefused) {
  writeFile("target.txt", "shallow\n");
  std::string name = driveRelative("target.txt");
  goDeep(1);
  ASSERT_EQ(rmdir(("../" + std::string(200, 'd')).c_str()), 0);
  levels = 0;
  bool refused = false;
  mem.onWait = [&](MemoryConsole&) { refused = rowText(1, 0, 26) == "Unable to open input file:"; };
  mem.keys("k");
  RunResult r = run({name});
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_TRUE(refused);
}

TEST_F(ViewerTest, CursorShownWhileRunningHiddenAtTheEnd) {
  writeFile("f", "x\n");
  int16_t during = 99;
  mem.onWait = [&](MemoryConsole&) { during = video().cursor.attr; };
  video().cursor.attr = -1;  // hidden before the start
  mem.keys("q");
  RunResult r = run({"f"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(during, 0);
  EXPECT_EQ(video().cursor.attr, -1);
  int row, col;
  VioGetCurPos(&row, &col);
  EXPECT_EQ(row, 24);
  EXPECT_EQ(col, 0);
}

// Records the status line each time the program asks whether a key is waiting.
struct PeekConsole : MemoryConsole {
  std::vector<std::pair<bool, std::string>> seen;
  bool keyWaiting() override {
    bool waiting = MemoryConsole::keyWaiting();
    seen.emplace_back(waiting, rowText(0));
    return waiting;
  }
};

TEST_F(ViewerTest, StatusLineKeepsItsStartUpFormWhileKeysAreTypedAhead) {
  writeFile("f", numberedLines(50));
  PeekConsole peek;
  peek.typedAhead = true;
  peek.keys("\r" + rawkey::kDown + "\r");
  std::string atWait;
  peek.onWait = [&](MemoryConsole&) { atWait = rowText(0); };
  setConsoleBackend(&peek);
  run({"f"});
  setConsoleBackend(&mem);
  const std::string startUp = "f" + std::string(63, ' ') + "R      1, C    1";
  ASSERT_EQ(peek.seen.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(peek.seen[size_t(i)].first);
    EXPECT_EQ(peek.seen[size_t(i)].second, startUp);
  }
  EXPECT_FALSE(peek.seen[3].first);
  // Once nothing is waiting, the loop form with the new line figure.
  EXPECT_EQ(atWait, "f" + std::string(63, ' ') + "R2      , C1    ");
}

TEST_F(ViewerTest, FramedStatusFiguresCoverTheEndOfALongBaseName) {
  std::string name = "abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  std::filesystem::create_directory("sub");
  writeFile("sub/" + name, "x\n");
  view({"-W5,10,12,40", "sub/" + name});
  ASSERT_EQ(st().textCols, 39);
  EXPECT_EQ(rowText(6, 11, 39), name.substr(0, 23) + "R1      , C1    ");
  EXPECT_TRUE(allAttr(6, 11, 39, 112));
}

TEST_F(ViewerTest, RunsAgainInTheSameProcessFromAFreshState) {
  writeFile("a", numberedLines(50));
  writeFile("b", "only\n");
  view({"-W5,10,12,40", "-F7", "-D", "a"}, {"5" + rawkey::kDown + rawkey::kF3});
  EXPECT_TRUE(st().hexMode);
  mem = MemoryConsole{};
  resetVideo();
  view({"b"});
  const ViewerState& s = st();
  EXPECT_FALSE(s.hexMode);
  EXPECT_EQ(s.topRow, 1);
  EXPECT_EQ(s.recordLength, 0);
  EXPECT_EQ(s.commaDelimited, 0);
  EXPECT_EQ(s.topLine, 0);
  EXPECT_EQ(table().lineCount, 1);
  EXPECT_EQ(rowTrimmed(1), "only\n");
}

}  // namespace
