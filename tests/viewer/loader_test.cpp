// Loading: table size, chunks and carries, both too-many endings with their
// markers and messages, memory paths under a budget, and read failures.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "viewer/search.h"
#include "viewer_fixture.h"

namespace {

constexpr long long kStartUpBytes = 3 * 4000 + 2 * 513;  // screen copies and line buffers

// Sizes of the file-data chunks, as obtained (data, plus the zero byte).
std::vector<uint32_t> chunkSizes() {
  std::vector<uint32_t> sizes;
  const auto& chunks = viewerState().table.chunks;
  for (size_t i = kFirstDataChunk; i < chunks.size(); ++i) sizes.push_back(chunks[i].length + 1);
  return sizes;
}

struct LoadCase {
  const char* name;
  std::string content;
  std::vector<std::string> options;
  long long budget;  // total bytes the viewer may hold, -1 for no limit
  int lineCount, lineCapacity;
  std::vector<uint32_t> chunks;
  std::string lastLine;  // the last line's text, line feed included
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

struct LoadTest : ViewerTest, ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, IndexesWithTheTableAndChunksOfTheRules) {
  const LoadCase& c = GetParam();
  writeFile("data", c.content);
  setViewerMemoryBudget(c.budget);
  std::vector<std::string> args = c.options;
  args.push_back("data");
  // Every wait during loading (a too-many message) takes one key.
  RunResult r = view(args, {"x", "x", "x"});
  ASSERT_EQ(r.exitCode, -1) << "the load ended the program";
  EXPECT_EQ(table().lineCount, c.lineCount);
  EXPECT_EQ(table().lineCapacity, c.lineCapacity);
  EXPECT_EQ(table().lineLimit, c.lineCapacity - 3);
  EXPECT_EQ(chunkSizes(), c.chunks);
  if (c.lineCount > 0) {
    EXPECT_EQ(lineText(c.lineCount - 1), c.lastLine);
  }
}

// Lines of 79 letters and the line feed, each line's letter the next one.
std::string letterLines(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(79, char('a' + i % 26)) + "\n";
  return s;
}

std::string fortyByteLines(int count) {
  std::string s;
  char line[48];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%039d\n", i);
    s += line;
  }
  return s;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, LoadTest,
    ::testing::Values(
        LoadCase{"Empty", "", {}, -1, 0, 512, {}, ""},
        LoadCase{"HundredBytes", std::string(99, 'a') + "\n", {}, -1, 1, 512, {101}, std::string(99, 'a') + "\n"},
        LoadCase{"FinalLineFeed", "a\nb\n", {}, -1, 2, 512, {5}, "b\n"},
        LoadCase{"NoFinalLineFeed", "a\nb", {}, -1, 2, 512, {4}, "b"},
        LoadCase{"NoLineFeedAtAll", "just text", {}, -1, 1, 512, {10}, "just text"},
        LoadCase{"CarriageReturnsStayInTheLine", "one\r\ntwo\r\n", {}, -1, 2, 512, {11}, "two\r\n"},
        // 20000 lines: the table holds 9997 and the marker.
        LoadCase{"TooManyLines", eightByteLines(20000), {}, -1, 9998, 10000, {65320, 65320}, "<File-Truncated-Lines>\n"},
        LoadCase{"AcrossChunks", letterLines(2500), {}, -1, 2500, 12500, {65320, 65320, 65320, 4161}, std::string(79, char('a' + 2499 % 26)) + "\n"},
        LoadCase{"Records", std::string(80000, 'r'), {"-F80"}, -1, 1000, 1003, {65320, 14721}, std::string(80, 'r')},
        LoadCase{"ShortLastRecord", std::string(100, 'y'), {"-F80"}, -1, 2, 512, {101}, std::string(20, 'y')},
        // A line that just fits a chunk with its carry, and one a byte longer.
        LoadCase{"LongestCarriedLine", "\n" + std::string(65318, 'x') + "\ntail\n", {}, -1, 3, 4082, {65320, 65320, 6}, "tail\n"},
        LoadCase{"LineLongerThanAChunk", "\n" + std::string(65319, 'x') + "\ntail\n", {}, -1, 2, 4082, {65320, 65320}, "<File-Truncated-Bytes>\n"},
        // Memory paths: the table at half size.
        LoadCase{"TableAtHalfSize", std::string(99, 'a') + "\n", {}, kStartUpBytes + 1024 + 101, 1, 256, {101}, std::string(99, 'a') + "\n"},
        // The first chunk shrinks by 2048s, a later one comes from the table,
        // then the table has no worthwhile room left.
        LoadCase{"ShrinkThenBorrowThenTooManyBytes", eightByteLines(20000), {}, kStartUpBytes + 39999, 3183, 3187, {18216, 7252}, "<File-Truncated-Bytes>\n"},
        LoadCase{"BorrowedChunkFinishesTheFile", fortyByteLines(1750), {}, kStartUpBytes + 1750 * 40 / 16 * 4 + 65320, 1750, 1885, {65320, 4721}, std::string(39, '0').replace(35, 4, "1749") + "\n"}
    ),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewerTest, CarriedRecordIsWholeInTheSecondChunk) {
  std::string data;
  for (int i = 0; i < 1000; ++i) {
    char rec[81];
    std::snprintf(rec, sizeof rec, "%-80d", i + 1);
    data += rec;
  }
  writeFile("recs", data);
  view({"-F80", "recs"});
  // Record 817 starts at byte 65280; the first chunk holds 65319 bytes of data.
  LinePtr e = table().lines[816];
  EXPECT_EQ(e >> 16, kFirstDataChunk + 1);
  EXPECT_EQ(e & 0xFFFF, 0u);
  EXPECT_EQ(lineText(816).substr(0, 4), "817 ");
  EXPECT_EQ(lineText(999).substr(0, 5), "1000 ");
}

TEST_F(ViewerTest, LineCrossingAChunkIsHeldWholeInTheLaterChunk) {
  std::string s;
  for (int i = 0; i < 2500; ++i) s += std::to_string(i) + std::string(75, '-') + "\n";
  writeFile("f", s);
  view({"f"});
  // Find the line that the first chunk's end cut and check it is whole.
  for (int i = 0; i < table().lineCount; ++i)
    ASSERT_EQ(lineText(i), std::to_string(i) + std::string(75, '-') + "\n");
}

// Lines of every length from empty to several blocks, in runs of line feeds
// and across chunk ends: each is indexed whole and in order, the table's end
// and the progress figures falling among them.
TEST_F(ViewerTest, LinesOfMixedLengthsAreIndexedWhole) {
  std::vector<std::string> lines;
  uint32_t seed = 12345;
  std::string data;
  for (int i = 0; i < 12000; ++i) {
    seed = seed * 1103515245u + 12345u;
    int length = (seed >> 16) % 7 == 0 ? 0 : int((seed >> 8) % 150);
    std::string line = std::to_string(i);
    line.resize(size_t(std::max<int>(length, 0)), char('a' + i % 26));
    lines.push_back(line + "\n");
    data += lines.back();
  }
  writeFile("mixed", data + "end");
  view({"mixed"});
  ASSERT_EQ(table().lineCount, 12001);
  for (int i = 0; i < 12000; ++i) ASSERT_EQ(lineText(i), lines[size_t(i)]) << "line " << i;
  EXPECT_EQ(lineText(12000), "end");

  // 24000 lines of the same mix: the table fills at 16317 and takes the marker.
  writeFile("many", data + data);
  mem = MemoryConsole{};
  view({"many"}, {"k"});
  ASSERT_EQ(table().lineCount, 16318);
  for (int i = 12000; i < 16317; ++i) ASSERT_EQ(lineText(i), lines[size_t(i - 12000)]) << "line " << i;
  EXPECT_EQ(lineText(16317), "<File-Truncated-Lines>\n");
}

TEST_F(ViewerTest, BorrowedChunkLiesInTheTablesUnusedEnd) {
  writeFile("f", fortyByteLines(1750));
  setViewerMemoryBudget(kStartUpBytes + 17500 + 65320);
  view({"f"});
  const uint8_t* tableStart = reinterpret_cast<const uint8_t*>(table().lines);
  const TextChunk& borrowed = table().chunks.back();
  EXPECT_GE(borrowed.data, tableStart + table().lineCapacity * 4);
  EXPECT_EQ(borrowed.data + borrowed.length + 1, tableStart + 17500);
}

struct ProgressConsole : MemoryConsole {
  std::vector<std::string> texts;
  std::vector<bool> inNormalAttr;
  std::function<void()> hook;
  void progress() override {
    texts.push_back(rowText(22, 1, 12));
    inNormalAttr.push_back(allAttr(22, 1, 12, 7));
    if (hook) hook();
  }
};

struct LoaderConsoleTest : ViewerTest {
  ProgressConsole pc;
  void SetUp() override {
    ViewerTest::SetUp();
    setConsoleBackend(&pc);
  }
};

TEST_F(LoaderConsoleTest, ProgressEveryHundredLinesAndAtEachChunksEnd) {
  writeFile("f", numberedLines(250));
  run({"f"});
  EXPECT_EQ(pc.texts, (std::vector<std::string>{"Line     100", "Line     200", "Line     250"}));
  EXPECT_EQ(pc.inNormalAttr, (std::vector<bool>{true, true, true}));
}

TEST_F(LoaderConsoleTest, FileThatShrinksWhileReadIsAReadError) {
  writeFile("f", numberedLines(20000, 7));
  fillPattern();
  ScreenImage before;
  readScreen(before);
  std::string message, prompt;
  pc.onWait = [&](MemoryConsole&) {
    message = rowTrimmed(1);
    prompt = rowTrimmed(3);
  };
  pc.hook = [&] { ASSERT_EQ(truncate("f", 70000), 0); };
  pc.keys("k");
  RunResult r = run({"f"});
  EXPECT_EQ(r.exitCode, 12);
  EXPECT_EQ(message.substr(0, 25), "Error reading input file.");
  EXPECT_EQ(prompt.substr(0, 21), "Any key continues ...");
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(0, std::memcmp(before.bytes, after.bytes, sizeof before.bytes));
  EXPECT_EQ(video().cursor.attr, -1);
  // And for a script's log, once the terminal is given back.
  EXPECT_STREQ(heldOutput(HeldStream::stdErr), "kavo: f: The file ended early\n");
}

// The table's lines as text, the marker lines included.
std::vector<std::string> loadedLines(ViewerTest& t) {
  std::vector<std::string> lines;
  for (int i = 0; i < viewerState().table.lineCount; ++i) lines.push_back(t.lineText(i));
  return lines;
}

std::string hostFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Files made as they are read report a size of 0 or a page whatever they
// hold; they load to the end of their data.
TEST_F(ViewerTest, PseudoFilesLoadToTheEndOfTheirData) {
  const char* files[] = {"/proc/version", "/sys/class/net/lo/address",
                         "/sys/kernel/mm/transparent_hugepage/enabled"};
  int tried = 0;
  for (const char* path : files) {
    std::string bytes = hostFileBytes(path);
    if (bytes.empty()) continue;
    ++tried;
    resetVideo();
    RunResult r = view({path});
    EXPECT_TRUE(r.keysExhausted) << path << " ended with " << r.exitCode;
    std::string loaded;
    for (const std::string& line : loadedLines(*this)) loaded += line;
    EXPECT_EQ(loaded, bytes) << path;
  }
  if (tried == 0) GTEST_SKIP() << "no procfs or sysfs file to read";
}

TEST_F(ViewerTest, PseudoFileWhoseReadFailsIsAReadError) {
  // This process's memory: its first page is never mapped.
  if (access("/proc/self/mem", R_OK) != 0) GTEST_SKIP() << "no /proc/self/mem";
  std::string message;
  mem.onWait = [&](MemoryConsole&) { message = rowTrimmed(1); };
  mem.keys("k");
  EXPECT_EQ(run({"/proc/self/mem"}).exitCode, 12);
  EXPECT_EQ(message.substr(0, 25), "Error reading input file.");
}

// A process's environment, read through /proc, is a pseudo-file of content
// the test chooses: it must load exactly as a disk file of the same bytes,
// over several chunks, in both modes, and to the table-full ending.
struct EnvironFileTest : ViewerTest {
  pid_t child = -1;
  void TearDown() override {
    if (child > 0) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    ViewerTest::TearDown();
  }
  // Starts a sleeping child whose environment holds `vars`; the path of its
  // environment file once the child has started.
  std::string environOf(const std::vector<std::string>& vars) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return "";
    std::vector<char*> env;
    for (const std::string& v : vars) env.push_back(const_cast<char*>(v.c_str()));
    env.push_back(nullptr);
    child = fork();
    if (child == 0) {
      close(ready[0]);
      char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
      execve("/bin/sleep", argv, env.data());
      _exit(127);
    }
    close(ready[1]);
    char byte;
    while (read(ready[0], &byte, 1) > 0) {
    }  // the pipe closes when the child's program starts
    close(ready[0]);
    return "/proc/" + std::to_string(child) + "/environ";
  }
};

TEST_F(EnvironFileTest, LoadsAsADiskFileOfTheSameBytes) {
  struct Case {
    const char* name;
    int vars, lineWidth;
    std::vector<std::string> options;
    bool tooManyLines;
  } cases[] = {
      {"text lines over several chunks", 3, 40, {}, false},
      {"records over several chunks", 3, 40, {"-F80"}, false},
      {"more lines than the table holds", 4, 20, {}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> vars;
    for (int v = 0; v < c.vars; ++v) {
      std::string value = "V" + std::to_string(v) + "=";
      for (int i = 0; value.size() < 100000; ++i) {
        std::string line = std::to_string(v) + "-" + std::to_string(i);
        line.resize(size_t(c.lineWidth - 1), '.');
        value += line + "\n";
      }
      vars.push_back(value);
    }
    std::string path = environOf(vars);
    std::string bytes = hostFileBytes(path);
    ASSERT_GT(bytes.size(), size_t(c.vars) * 100000) << c.name;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0) << c.name;  // the size says nothing of the data
    writeFile("copy", bytes);

    std::vector<std::string> args = c.options;
    args.push_back(path);
    resetVideo();
    RunResult r = view(args, c.tooManyLines ? std::vector<std::string>{"k"} : std::vector<std::string>{});
    EXPECT_TRUE(r.keysExhausted) << c.name << " ended with " << r.exitCode;
    std::vector<std::string> fromProc = loadedLines(*this);
    EXPECT_GT(chunkSizes().size(), 2u) << c.name;

    args.back() = "copy";
    resetVideo();
    view(args, c.tooManyLines ? std::vector<std::string>{"k"} : std::vector<std::string>{});
    std::vector<std::string> fromDisk = loadedLines(*this);
    EXPECT_EQ(fromProc.size(), fromDisk.size()) << c.name;
    EXPECT_TRUE(fromProc == fromDisk) << c.name;
    EXPECT_EQ(!fromProc.empty() && fromProc.back() == "<File-Truncated-Lines>\n", c.tooManyLines) << c.name;

    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    child = -1;
  }
}

TEST_F(ViewerTest, TooManyLinesMessagesAndMarker) {
  writeFile("f", eightByteLines(20000));
  std::vector<std::string> rows;
  std::vector<bool> bright;
  mem.onWait = [&](MemoryConsole&) {
    if (!rows.empty()) return;
    const int lengths[] = {15, 23, 21};
    for (int r = 21; r <= 23; ++r) {
      rows.push_back(rowText(r, 1, 23));
      bright.push_back(allAttr(r, 1, lengths[r - 21], 15));
    }
  };
  view({"f"}, {"k", rawkey::kCtrlEnd});
  EXPECT_EQ(rows, (std::vector<std::string>{"Too many lines.        ", "Partial File Displayed.",
                                            "Any key continues ...  "}));
  EXPECT_EQ(bright, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(rowTrimmed(23), "<File-Truncated-Lines>\n");
  EXPECT_EQ(rowTrimmed(22), "0009996\n");
}

TEST_F(ViewerTest, TooManyBytesMessagesAndMarker) {
  writeFile("f", "first\n" + std::string(70000, 'x'));
  std::string r21, r22, r3;
  bool bright = false, message = false;
  mem.onWait = [&](MemoryConsole&) {
    if (!r21.empty()) return;
    r21 = rowTrimmed(21);
    r22 = rowTrimmed(22);
    r3 = rowTrimmed(3);
    bright = allAttr(21, 1, 15, 15) && allAttr(22, 1, 23, 15);
    message = allAttr(3, 0, 21, 15);
  };
  view({"f"}, {"k"});
  EXPECT_EQ(r21.substr(1), "Too many bytes.");
  EXPECT_EQ(r22.substr(1), "Partial File Displayed.");
  EXPECT_EQ(r3, "Any key continues ...");
  EXPECT_TRUE(bright);
  EXPECT_TRUE(message);
  EXPECT_EQ(table().lineCount, 2);
  EXPECT_EQ(rowTrimmed(2), "<File-Truncated-Bytes>\n");
}

struct MemoryFailureCase {
  const char* name;
  long long budget;
  int exitCode;
  bool screenBack;
  int messageRow;  // "Insufficient Memory" here, the prompt two rows down
  const char* prompt;
};
void PrintTo(const MemoryFailureCase& c, std::ostream* os) { *os << c.name; }

struct MemoryFailureTest : ViewerTest, ::testing::WithParamInterface<MemoryFailureCase> {};

TEST_P(MemoryFailureTest, ShowsTheMessageTakesAKeyAndEnds) {
  const MemoryFailureCase& c = GetParam();
  writeFile("f", std::string(99, 'a') + "\n");
  setViewerMemoryBudget(c.budget);
  fillPattern();
  ScreenImage before;
  readScreen(before);
  std::string message, prompt;
  uint8_t attr = 0;
  mem.onWait = [&](MemoryConsole&) {
    message = rowText(c.messageRow, 0, 19);
    prompt = rowText(c.messageRow + 2, 0, int(std::strlen(c.prompt)));
    attr = cellAttr(c.messageRow, 0);
  };
  mem.keys(rawkey::kPgDn);
  RunResult r = run({"f"});
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(message, "Insufficient Memory");
  EXPECT_EQ(prompt, c.prompt);
  EXPECT_EQ(attr, 15);
  ScreenImage after;
  readScreen(after);
  EXPECT_EQ(std::memcmp(before.bytes, after.bytes, sizeof before.bytes) == 0, c.screenBack);
  EXPECT_EQ(video().cursor.attr, -1);
  // The screen copies come before the file name is taken.
  bool named = std::string(c.name) != "ScreenCopies";
  EXPECT_STREQ(heldOutput(HeldStream::stdErr),
               named ? "kavo: f: Cannot allocate memory\n" : "kavo: Cannot allocate memory\n");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Budgets, MemoryFailureTest,
    ::testing::Values(
        MemoryFailureCase{"ScreenCopies", 11999, 4, false, 1, "Any key continues..."},
        MemoryFailureCase{"LineBuffers", 12000 + 1025, 4, true, 1, "Any key continues..."},
        MemoryFailureCase{"TableEvenAtHalfSize", kStartUpBytes + 1023, 5, true, 1, "Any key continues ..."},
        MemoryFailureCase{"FirstChunk", kStartUpBytes + 2048 + 100, 5, true, 1, "Any key continues ..."}
    ),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(ViewerTest, FirstChunkFailingAfterEveryShrinkEndsWithCode5) {
  writeFile("f", eightByteLines(20000));
  setViewerMemoryBudget(kStartUpBytes + 40000 + 3879);  // 3880 is the last size asked
  mem.keys("k");
  EXPECT_EQ(run({"f"}).exitCode, 5);
  setViewerMemoryBudget(kStartUpBytes + 40000 + 3880);
  mem.keys("k");
  RunResult r = run({"f"});
  EXPECT_EQ(r.exitCode, -1);
  EXPECT_EQ(chunkSizes().front(), 3880u);
}

}  // namespace

namespace {

// A sparse file larger than 4 GiB: sizes are taken whole, never wrapped.
TEST_F(ViewerTest, FileLargerThan4GiBLoadsAsFarAsTheRulesAllow) {
  writeFile("big", "a\nb\n");
  if (truncate("big", (5LL << 30) + 17) != 0) GTEST_SKIP() << "no sparse file here";
  RunResult r = view({"big"}, {"k"});
  EXPECT_TRUE(r.keysExhausted);
  EXPECT_EQ(table().lineCapacity, 16320);
  // The zeros after "b\n" make one line longer than a chunk can hold.
  EXPECT_EQ(table().lineCount, 3);
  EXPECT_EQ(lineText(2), "<File-Truncated-Bytes>\n");
  mem = MemoryConsole{};
  view({"-F4096", "big"}, {"k"});
  EXPECT_EQ(table().lineCapacity, 16320);
  EXPECT_EQ(table().lineCount, table().lineLimit + 1);  // ended by the table, not by memory
  EXPECT_EQ(lineText(table().lineCount - 1).substr(0, 22), "<File-Truncated-Lines>");
}

}  // namespace

namespace {

// Lines of 15,000 to 17,000 bytes to about `bytes`, each starting with its number.
std::vector<std::string> writeLongLines(const std::string& name, int64_t bytes) {
  std::ofstream f(name, std::ios::binary);
  std::vector<std::string> heads;
  int64_t written = 0;
  for (int i = 0; written < bytes; ++i) {
    std::string line = "L" + std::to_string(i) + ":";
    line.resize(size_t(15000 + (i * 7919) % 2000), char('a' + i % 26));
    f << line << '\n';
    written += int64_t(line.size()) + 1;
    heads.push_back(line.substr(0, 12));
  }
  return heads;
}

long long statusKiB(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(field, 0) == 0) return std::atoll(line.c_str() + std::strlen(field));
  return -1;
}

struct LargeFileCase {
  const char* name;
  std::vector<std::string> options;
  int recordLength;  // 0: lines
};

// A file of 64 MB loads whole with the process's peak memory growing by a
// few chunks, not the file's size; every line and record shows the file's
// bytes, and a search finds lines far apart in the file. Run in a child, so
// that the peak is this load's alone.
TEST_F(ViewerTest, LargeFileLoadsWholeInBoundedMemory) {
  writeLongLines("big", int64_t(64) << 20);
  const LargeFileCase cases[] = {{"lines", {}, 0}, {"records", {"-F4000"}, 4000}};
  for (const LargeFileCase& c : cases) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int failure = 0;
      {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak from here on
        long long before = statusKiB("VmRSS:");
        std::vector<std::string> args = c.options;
        args.push_back("big");
        view(args, {"x"});  // the key for the records' too-many-lines ending
        long long grown = statusKiB("VmHWM:") - before;
        std::ifstream f("big", std::ios::binary);
        std::string expect;
        // 16,777 records: the table fills, and its marker ends them.
        const bool cut = c.recordLength > 0;
        const int count = table().lineCount - (cut ? 1 : 0);
        if (cut && lineText(count) != "<File-Truncated-Lines>\n") failure |= 8;
        if (grown < 0 || grown > 12 * 1024) failure |= 1;
        if (table().chunks.size() < 1000 || table().chunks[kFirstDataChunk].data != nullptr) failure |= 2;
        for (int i = 0; i < count && !failure; ++i) {
          if (c.recordLength == 0) {
            std::getline(f, expect);
            if (!f.eof()) expect += '\n';
          } else {
            expect.assign(size_t(c.recordLength), '\0');
            f.read(expect.data(), c.recordLength);
            expect.resize(size_t(f.gcount()));
          }
          if (lineText(i) != expect) failure |= 4;
        }
        if (!cut && f.peek() != EOF) failure |= 8;
        if (c.recordLength == 0) {
          const char* wanted[] = {"L3:", "L2001:", "L4000:"};
          const int64_t lines[] = {3, 2001, 4000};
          for (int k = 0; k < 3; ++k) {
            SearchPattern p =
                makePattern(reinterpret_cast<const uint8_t*>(wanted[k]), int(std::strlen(wanted[k])), false);
            SearchHit forward = scanLines(tableLineSource(st()), p, 0, false, 1);
            SearchHit backward = scanLines(tableLineSource(st()), p, count - 1, true, 1);
            if (forward.line != lines[k] || backward.line != lines[k]) failure |= 16;
          }
        }
      }
      _exit(failure);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status), 0) << c.name << ": 1 memory, 2 chunks kept, 4 bytes, 8 length, 16 search";
  }
}

// A large file under a budget: its chunks are counted as if held, so memory
// runs out where it would, a chunk then comes from the table's free end and
// stays in memory there, and the table, cut to what the borrowing left of it,
// fills; every line before the marker shows the file's bytes.
TEST_F(ViewerTest, LargeFileUnderABudgetBorrowsFromTheTableAsAHeldLoadWould) {
  writeLongLines("big", int64_t(5) << 20);
  setViewerMemoryBudget(kStartUpBytes + 16320 * 4 + 10 * 65320);
  RunResult r = view({"big"}, {"x"});
  ASSERT_EQ(r.exitCode, -1);
  const LineTable& t = table();
  const uint8_t* entries = reinterpret_cast<const uint8_t*>(t.lines);
  EXPECT_EQ(chunkSizes().size(), 11u);
  for (size_t c = kFirstDataChunk; c < kFirstDataChunk + 10; ++c) EXPECT_EQ(t.chunks[c].data, nullptr) << c;
  const TextChunk& borrowed = t.chunks.back();
  ASSERT_NE(borrowed.data, nullptr);
  EXPECT_GE(borrowed.data, entries + t.lineCapacity * 4);
  EXPECT_LE(borrowed.data + borrowed.length + 1, entries + 16320 * 4);
  ASSERT_EQ(lineText(t.lineCount - 1), "<File-Truncated-Lines>\n");
  std::ifstream f("big", std::ios::binary);
  std::string expect;
  for (int i = 0; i + 1 < t.lineCount; ++i) {
    std::getline(f, expect);
    ASSERT_EQ(lineText(i), expect + "\n") << i;
  }
}

// A large file cut short while it is viewed: its lines read again stay
// inside their chunks, with zeros where the bytes went, and nothing fails.
TEST_F(ViewerTest, LargeFileCutWhileViewedShowsZerosWhereItsBytesWent) {
  std::vector<std::string> heads = writeLongLines("big", int64_t(5) << 20);
  view({"big"});
  const int count = table().lineCount;
  ASSERT_EQ(size_t(count), heads.size());
  EXPECT_EQ(lineText(count - 1).substr(0, 12), heads.back());
  // The first megabyte's lines, read once more, leave none of the later chunks in memory.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(lineText(i).substr(0, 12), heads[size_t(i)]) << i;
  const int64_t cut = 1 << 20;
  ASSERT_EQ(truncate("big", cut), 0);
  for (int i = 0; i < count; ++i) {
    LineView v = lineView(st(), i);
    const TextChunk& chunk = table().chunks[table().lines[i] >> 16];
    const int64_t start = chunk.fileOffset + (table().lines[i] & 0xFFFF);
    ASSERT_LE(int64_t(table().lines[i] & 0xFFFF) + v.length, int64_t(chunk.length)) << i;
    if (start + 12 <= cut) {
      EXPECT_EQ(lineText(i).substr(0, 12), heads[size_t(i)]) << i;
    } else if (start >= cut) {
      EXPECT_EQ(lineEndLength(st(), i), 0) << i;  // a zero at once
      ASSERT_EQ(std::count(v.data, v.data + v.length, 0), v.length) << i;
    }
  }
}

}  // namespace
