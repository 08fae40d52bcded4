// F, following the -L mode's file as it grows: appended lines come into
// view with no key pressed, a cut shows the marker and is followed on from
// the new start, a rotated name is followed in its new file; the key that
// stops following does nothing else; the status line says it follows. In
// the default mode F does nothing.
#include <filesystem>

#include "viewer/line_index.h"
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

const std::string kFollowing = "Following the input; any key stops";

void append(const std::string& name, const std::string& bytes) {
  std::ofstream f(name, std::ios::binary | std::ios::app);
  f << bytes;
}

// What happens to the file at each wait while following, and what the window
// shows after it: its first and last text rows.
struct FollowStep {
  void (*change)(const std::string& name);
  std::string firstRow, lastRow;
};

struct FollowCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<FollowStep> steps;
};
void PrintTo(const FollowCase& c, std::ostream* os) { *os << c.name; }

struct FollowTest : ViewerTest, ::testing::WithParamInterface<FollowCase> {
  // The last text row that shows anything.
  std::string lastShownRow() {
    for (int row = 23; row >= 1; --row)
      if (!rowTrimmed(row).empty()) return rowTrimmed(row);
    return "";
  }
};

TEST_P(FollowTest, ShowsTheNewLinesUntilAKey) {
  const FollowCase& c = GetParam();
  writeFile("f", numberedLines(30));
  size_t step = 0;
  std::vector<std::string> seenStatus, seenFirst, seenLast;
  mem.onInputWait = [&](MemoryConsole&) {
    if (step > 0) {
      seenStatus.push_back(rowTrimmed(0));
      seenFirst.push_back(rowTrimmed(1));
      seenLast.push_back(lastShownRow());
    }
    if (step == c.steps.size()) return false;  // the key comes
    c.steps[step++].change("f");
    return true;
  };
  std::vector<std::string> args = c.options;
  args.push_back("f");
  // q stops following; taken as a quit it would end the run.
  RunResult r = view(args, {"F", "q"});
  ASSERT_TRUE(r.keysExhausted);
  ASSERT_EQ(seenFirst.size(), c.steps.size());
  for (size_t i = 0; i < c.steps.size(); ++i) {
    EXPECT_EQ(seenStatus[i], kFollowing) << i;
    EXPECT_EQ(seenFirst[i], c.steps[i].firstRow) << i;
    EXPECT_EQ(seenLast[i], c.steps[i].lastRow) << i;
  }
  // After the key the status line is the usual one again.
  EXPECT_NE(rowTrimmed(0), kFollowing);
}

void appendFive(const std::string& name) { append(name, "M1\nM2\nM3\nM4\nM5\n"); }
void appendPartial(const std::string& name) { append(name, "part"); }
void finishPartial(const std::string& name) { append(name, "ial\n"); }
void nothing(const std::string&) {}
void cutToTen(const std::string& name) { std::filesystem::resize_file(name, 10 * 11); }
void appendAfterCut(const std::string& name) { append(name, "after\n"); }
void rotate(const std::string& name) {
  std::filesystem::rename(name, name + ".1");
  std::ofstream(name, std::ios::binary) << "N1\nN2\n";
}
void appendToRotated(const std::string& name) { append(name, "N3\n"); }
void replaceByRename(const std::string& name) {
  std::ofstream(name + ".new", std::ios::binary) << "R1\nR2\n";
  std::filesystem::rename(name + ".new", name);
}
void removeAndMakeAgain(const std::string& name) {
  std::filesystem::remove(name);
  std::ofstream(name, std::ios::binary) << "U1\nU2\n";
}

INSTANTIATE_TEST_SUITE_P(
    Files, FollowTest,
    ::testing::Values(
        FollowCase{"Appended", {"-L"}, {{appendFive, "L13.......\n", "M5\n"}}},
        FollowCase{"AppendedTwice",
                   {"-L"},
                   {{appendFive, "L13.......\n", "M5\n"}, {appendFive, "L18.......\n", "M5\n"}}},
        FollowCase{"NothingNew", {"-L"}, {{nothing, "L8........\n", "L30.......\n"}}},
        FollowCase{"LessKeymap", {"-L", "--keys=less"}, {{appendFive, "L13.......\n", "M5\n"}}},
        FollowCase{"LineWithoutItsEndYet",
                   {"-L"},
                   {{appendPartial, "L9........\n", "part"}, {finishPartial, "L9........\n", "partial\n"}}},
        FollowCase{"Cut",
                   {"-L"},
                   {{cutToTen, "L1........\n", "<File-Truncated-Bytes>\n"},
                    {appendAfterCut, "L1........\n", "after\n"}}},
        FollowCase{"Rotated", {"-L"}, {{rotate, "N1\n", "N2\n"}, {appendToRotated, "N1\n", "N3\n"}}},
        // Another file renamed over the name, or the name made again: the
        // followed file's links change, and the name is looked at at once.
        FollowCase{"ReplacedByRename", {"-L"}, {{replaceByRename, "R1\n", "R2\n"}}},
        FollowCase{"RemovedAndMadeAgain", {"-L"}, {{removeAndMakeAgain, "U1\n", "U2\n"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A few lines after a full window's last one move it on by a scroll of the
// text rows (Down's own), more lines or a grown last line by a repaint;
// either way each screen, attributes too, is the one F shows on that file
// from the start.
TEST_F(ViewerTest, FollowedLinesScrollTheWindowOnAsARepaintShowsIt) {
  struct Step {
    const char* added;
    bool scrolls;
  };
  const Step steps[] = {{"A1\n", true},
                        {"B1\nB2\nB3\n", true},
                        {"C1\nC2\nC3\nC4\n", true},
                        {"D1\nD2\nD3\nD4\nD5\n", false},
                        {"part", true},
                        {"ial\n", false},
                        {"E1\n", true}};
  // Under --wrap the window is laid out anew each time: no scroll is asked for.
  for (const char* keys : {"", "--keys=less", "--text", "--number", "--wrap"}) {
    const bool scrollsAtAll = std::string(keys) != "--wrap";
    resetViewerState();
    resetVideo();
    std::string content = numberedLines(30);
    writeFile("f", content);
    std::vector<std::string> contents;
    std::vector<ScreenImage> screens;
    std::vector<int> scrolls;
    size_t step = 0;
    mem.onInputWait = [&](MemoryConsole&) {
      if (step > 0) {
        screens.emplace_back();
        readScreen(screens.back());
        scrolls.push_back(video().scrollCount);
      }
      video().scrollCount = 0;
      if (step == std::size(steps)) return false;
      content += steps[step].added;
      contents.push_back(content);
      append("f", steps[step++].added);
      return true;
    };
    std::vector<std::string> args = {"-L", "f"};
    if (*keys) args.insert(args.begin(), keys);
    ASSERT_TRUE(view(args, {"F", "q"}).keysExhausted) << keys;
    ASSERT_EQ(screens.size(), std::size(steps)) << keys;
    for (size_t i = 0; i < screens.size(); ++i) {
      EXPECT_EQ(scrolls[i] > 0, scrollsAtAll && steps[i].scrolls) << keys << " step " << i;
      // The same file followed from the start, as its first wait shows it.
      resetViewerState();
      resetVideo();
      writeFile("g", contents[i]);
      ScreenImage fresh;
      mem.onInputWait = [&](MemoryConsole&) {
        readScreen(fresh);
        return false;
      };
      args.back() = "g";
      view(args, {"F", "q"});
      for (int row = 0; row < kScreenRows; ++row)
        EXPECT_EQ(std::memcmp(screens[i].bytes + row * kScreenCols * 2, fresh.bytes + row * kScreenCols * 2,
                              kScreenCols * 2),
                  0)
            << keys << " step " << i << " row " << row << ": " << imageRowText(screens[i], row) << " / "
            << imageRowText(fresh, row);
      args.back() = "f";
    }
    mem.onInputWait = nullptr;
  }
}

// Each line that comes empties the cache block at the data's end; it is
// read again into the same memory, so a long follow keeps one or two blocks'
// memory, not one more for every line until the cache is full.
TEST_F(ViewerTest, FollowingReadsTheGrowingBlockIntoTheSameMemory) {
  writeFile("f", numberedLines(30));
  int step = 0;
  mem.onInputWait = [&](MemoryConsole&) {
    if (step == 40) return false;
    append("f", "N" + std::to_string(step++) + "\n");
    return true;
  };
  ASSERT_TRUE(view({"-L", "f"}, {"F", "q"}).keysExhausted);
  EXPECT_EQ(rowTrimmed(23), "N39\n");
  int withMemory = 0;
  for (const CachedBlock& b : st().index->cache.blocks) withMemory += b.data != nullptr;
  EXPECT_LE(withMemory, 2);
}

// The default mode reads the file once: F does nothing, and the next key
// does its own work (here q quits).
TEST_F(ViewerTest, FollowDoesNothingInTheDefaultMode) {
  writeFile("f", numberedLines(30));
  for (const char* keys : {"", "--keys=less"}) {
    resetViewerState();
    std::vector<std::string> args = {"f"};
    if (*keys) args.insert(args.begin(), keys);
    RunResult r = view(args, {"F", "q"});
    EXPECT_EQ(r.exitCode, 0) << keys;
    EXPECT_EQ(st().topLine, 0) << keys;
  }
}

}  // namespace
