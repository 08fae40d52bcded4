// --multi (Insert and ^T mark files; Enter hands on every one marked, in the
// listing's order, or the file under the cursor when none is) and --print0
// (NUL-ended paths; a name holding a line feed or any byte handed on
// exactly), each with and without --fit, beside the default that has
// neither.
#include "selector_fixture.h"

namespace {

const std::string kInsert = rawkey::of(NamedKey::insert);
const std::string kCtrlT = "\x14";

std::string downs(int n) {
  std::string k;
  for (int i = 0; i < n; ++i) k += rawkey::kDown;
  return k;
}

struct MultiTest : SelectorTest, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    SelectorTest::SetUp();
    unsetenv("QUORVANE_OPTS");
    mem.stdoutScreen = false;
  }
  void TearDown() override {
    unsetenv("QUORVANE_OPTS");
    SelectorTest::TearDown();
  }
  int runWith(std::vector<std::string> args) {
    if (GetParam()) args.insert(args.begin(), "--fit");
    return run(args);
  }
  // The list: <KEY-IT-IN>, <-C->, .., then these.
  void abc() {
    for (const char* f : {"a.txt", "b.txt", "c.txt"}) file(f);
  }
  // The cell text of entry k of the page (default window, or --fit's).
  static std::string cell(int k) {
    int row, col;
    entryPosition(selectorState(), k - selectorState().firstShown, row, col);
    return rowText(row, col, 6);
  }
};

TEST_P(MultiTest, EnterHandsOnEveryMarkedFileInTheListingsOrder) {
  abc();
  // c first (Insert), then a (^T), then Enter on b, which is not marked.
  mem.keys(downs(5) + kInsert).keys(rawkey::kHome + downs(3) + kCtrlT).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print", "*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/a.txt\n" + tmp + "/c.txt\n");
}

TEST_P(MultiTest, MarksShowAndMoveTheCursorDown) {
  abc();
  mem.keys(downs(3) + kInsert);
  EXPECT_EQ(runWith({"--multi", "*.*"}), -1);
  EXPECT_EQ(cell(3), ">a.txt");
  EXPECT_EQ(cell(4), " b.txt");
  EXPECT_EQ(selectorState().cursorIndex, 4);
}

TEST_P(MultiTest, ASecondInsertTakesTheMarkAway) {
  abc();
  mem.keys(downs(3) + kInsert + rawkey::kUp + kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print", "*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/b.txt\n");  // none marked: the one under the cursor
}

TEST_P(MultiTest, TheResultFileKeepsOneLineTheFirstMarked) {
  abc();
  mem.keys(downs(4) + kInsert + kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "*.*"}), 0);
  EXPECT_EQ(readFile("MURAVELT.$$$"), upper(cpath("b.txt")) + "\r\n");
}

TEST_P(MultiTest, OutputFileHoldsOnePathALine) {
  abc();
  std::string out = tmp + ".out";
  mem.keys(downs(3) + kInsert + kInsert + kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--output=" + out, "*.*"}), 0);
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, tmp + "/a.txt\n" + tmp + "/b.txt\n" + tmp + "/c.txt\n");
  std::filesystem::remove(out);
}

TEST_P(MultiTest, MarksSurviveAMoveIntoADirectoryAndBack) {
  file("a.txt");
  file("sub/x.txt");
  // <KEY-IT-IN> <-C-> .. ./sub a.txt: mark a.txt, into sub, mark x.txt, back.
  mem.keys(downs(4) + kInsert).keys(rawkey::kUp + rawkey::kEnter);
  mem.keys(downs(3) + kInsert).keys(rawkey::kHome + downs(2) + rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print", "*.*"}), -1);
  EXPECT_EQ(cell(4), ">a.txt");  // shown marked again
  resetVideo();
  MemoryConsole second;
  setConsoleBackend(&second);
  second.stdoutScreen = false;
  second.keys(downs(4) + kInsert).keys(rawkey::kUp + rawkey::kEnter);
  second.keys(downs(3) + kInsert).keys(rawkey::kHome + downs(2) + rawkey::kEnter);
  second.keys(downs(4) + rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print", "*.*"}), 0);
  setConsoleBackend(&mem);
  EXPECT_EQ(second.stdoutText, tmp + "/a.txt\n" + tmp + "/sub/x.txt\n");
}

TEST_P(MultiTest, MarksSurviveAFilter) {
  abc();
  mem.keys("c").keys(kInsert).keys(rawkey::kBackspace + "a").keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--filter", "--print", "*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/c.txt\n");
}

TEST_P(MultiTest, WithoutMultiInsertDoesNothingAndEnterHandsOne) {
  abc();
  mem.keys(downs(3) + kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--print", "*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/a.txt\n");
}

TEST_P(MultiTest, TakenFromTheEnvironment) {
  abc();
  setenv("QUORVANE_OPTS", "--multi --print0", 1);
  mem.keys(downs(3) + kInsert + kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/a.txt" + std::string(1, '\0') + tmp + "/b.txt" + std::string(1, '\0'));
}

// Hostile names: a line feed, a byte that is no UTF-8, a leading dash.
struct Print0Case {
  const char* name;
  std::string file;
};

const Print0Case kHostile[] = {
    {"LineFeed", "line\nfeed.txt"},
    {"InvalidUtf8", "bad\xff\xfe.txt"},
    {"LeadingDash", "-rf"},
    {"CarriageReturn", "cr\r.txt"},
};

struct Print0Test : MultiTest {};

TEST_P(Print0Test, HandsOnEveryHostileNameExactlyWithANul) {
  for (const Print0Case& c : kHostile) file(c.file);
  // The files sorted by their bytes: -rf, bad.., cr.., line..; each marked.
  mem.keys(downs(3) + kInsert + kInsert + kInsert + kInsert).keys(rawkey::kHome + downs(3) + rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print0", "*.*"}), 0);
  std::string nul(1, '\0');
  EXPECT_EQ(mem.stdoutText, tmp + "/-rf" + nul + tmp + "/bad\xff\xfe.txt" + nul + tmp + "/cr\r.txt" + nul +
                                tmp + "/line\nfeed.txt" + nul);
}

TEST_P(Print0Test, ChoosesANameWithALineFeed) {
  file("line\nfeed.txt");
  mem.keys(downs(3)).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--print0", "*.*"}), 0);
  EXPECT_EQ(mem.stdoutText, tmp + "/line\nfeed.txt" + std::string(1, '\0'));
}

TEST_P(Print0Test, WithoutItANameWithALineFeedIsStillRefused) {
  file("line\nfeed.txt");
  mem.keys(downs(3)).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--print", "*.*"}), -1);  // Enter did nothing
  EXPECT_EQ(mem.stdoutText, "");
  resetVideo();
  MemoryConsole second;
  setConsoleBackend(&second);
  second.stdoutScreen = false;
  second.keys(downs(3) + kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print", "*.*"}), -1);  // not marked, and Enter still refuses it
  EXPECT_EQ(second.stdoutText, "");
  setConsoleBackend(&mem);
}

// Insert on such a name marks nothing and says why over the header; the
// cursor has moved on, and the next key does its own work.
TEST_P(Print0Test, WithoutItMarkingANameWithALineFeedSaysWhy) {
  file("line\nfeed.txt");
  file("z.txt");
  std::string warning, header;
  mem.onWait = [&](MemoryConsole& m) {
    const SelectorWindow& w = selectorState().win;
    if (m.waits == 2) warning = rowText(w.firstRow, w.firstCol, 17) + rowText(w.firstRow + 1, w.firstCol, 17);
    if (m.waits == 3) header = rowText(w.firstRow, w.firstCol, 13);
  };
  mem.keys(downs(3) + kInsert).keys(kInsert).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--multi", "--print", "*.*"}), 0);
  EXPECT_EQ(warning, "WARNING--Name hasa line end: only ");
  EXPECT_EQ(header, "Directory of:");
  EXPECT_EQ(mem.stdoutText, tmp + "/z.txt\n");
}

TEST_P(Print0Test, WithOutputTheFileGetsNulEndedPaths) {
  file("a.txt");
  std::string out = tmp + ".out";
  mem.keys(downs(3)).keys(rawkey::kEnter);
  EXPECT_EQ(runWith({"--print0", "--output=" + out, "*.*"}), 0);
  std::ifstream in(out, std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(got, tmp + "/a.txt" + std::string(1, '\0'));
  EXPECT_EQ(mem.stdoutText, "");
  std::filesystem::remove(out);
}

TEST_P(Print0Test, EscPrintsNothing) {
  file("a.txt");
  mem.keys(rawkey::kEsc);
  EXPECT_EQ(runWith({"--print0", "*.*"}), 1);
  EXPECT_EQ(mem.stdoutText, "");
}

auto fitName = [](const auto& info) { return info.param ? "Fit" : "Console"; };
INSTANTIATE_TEST_SUITE_P(FitOrNot, MultiTest, ::testing::Bool(), fitName);
INSTANTIATE_TEST_SUITE_P(FitOrNot, Print0Test, ::testing::Bool(), fitName);

}  // namespace
