// The -L mode: the line index against a model of the file, the same screens
// as the default mode for the same keys, files that grow and shrink while
// viewed, streams, ESC stopping a long operation, and the options that choose
// the mode (-L and the KAVO variable).
#include "viewer/index_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include "full_disk.h"
#include "viewer/line_index.h"
#include "viewer/system_calls.h"
#include "viewer_fixture.h"

namespace {

using namespace rawkey;

// ---- the index against a model -------------------------------------------

struct ModelLine {
  int64_t start;
  std::string bytes;  // without the line feed
  bool lineFeed;
};

std::vector<ModelLine> modelOf(const std::string& data, int recordLength) {
  std::vector<ModelLine> lines;
  if (recordLength > 0) {
    for (size_t at = 0; at < data.size(); at += size_t(recordLength))
      lines.push_back({int64_t(at), data.substr(at, size_t(recordLength)), false});
    return lines;
  }
  size_t at = 0;
  while (at < data.size()) {
    size_t lf = data.find('\n', at);
    if (lf == std::string::npos) {
      lines.push_back({int64_t(at), data.substr(at), false});
      break;
    }
    lines.push_back({int64_t(at), data.substr(at, lf - at), true});
    at = lf + 1;
  }
  return lines;
}

// Random line lengths: mostly short, some empty, a few far longer than a
// cache block, a view or a kept start's spacing; CR LF endings in places.
std::string generatedFile(unsigned seed, int lines, bool finalLineFeed, size_t longLine = 40000) {
  std::mt19937 rng(seed);
  std::string s;
  for (int i = 0; i < lines; ++i) {
    int kind = int(rng() % 100);
    size_t length = kind < 5 ? 0 : kind < 97 ? rng() % 120 : longLine + rng() % (longLine * 4);
    std::string line(length, 'a');
    for (char& c : line) c = char('a' + rng() % 26);
    if (length > 0) line[0] = char('A' + i % 26);
    s += line;
    s += (rng() % 7 == 0) ? "\r\n" : "\n";
  }
  if (!finalLineFeed && !s.empty()) {
    s.pop_back();
    s += "tail without a line feed";
  }
  return s;
}

struct IndexCase {
  const char* name;
  unsigned seed;
  int lines;
  bool finalLineFeed;
  int recordLength;
  bool stream;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

struct IndexModelTest : ViewerTest, ::testing::WithParamInterface<IndexCase> {};

void expectLine(LineIndex& x, const ModelLine& m, int64_t i) {
  ASSERT_EQ(indexLineStart(x, i), m.start) << "line " << i;
  LineView v = indexLineView(x, i);
  size_t shown = std::min(m.bytes.size(), size_t(kViewBytes));
  ASSERT_EQ(size_t(v.length), shown) << "line " << i;
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(v.data), shown), m.bytes.substr(0, shown))
      << "line " << i;
  // The line feed shows only where the view reaches it.
  ASSERT_EQ(v.lineFeed, m.lineFeed && m.bytes.size() <= size_t(kViewBytes)) << "line " << i;
}

TEST_P(IndexModelTest, EveryLineStartsAndShowsAsTheModelSays) {
  const IndexCase& c = GetParam();
  std::string data = generatedFile(c.seed, c.lines, c.finalLineFeed);
  writeFile("f", data);
  std::vector<ModelLine> model = modelOf(data, c.recordLength);
  bool stream = false;
  int fd = openAnyInput("f", &stream);
  ASSERT_GE(fd, 0);
  LineIndex* x = openLineIndex(fd, c.stream, c.recordLength);
  ASSERT_NE(x, nullptr);
  // Found in small steps, each line checked as soon as it is known.
  std::mt19937 rng(c.seed);
  int64_t checked = 0;
  while (!indexComplete(*x)) {
    indexStep(*x, indexLineCount(*x) + 1 + rng() % 300, 1 + rng() % 100000, 0);
    int64_t ended = indexEndedLines(*x);
    for (; checked < ended; ++checked) expectLine(*x, model[size_t(checked)], checked);
  }
  ASSERT_EQ(indexLineCount(*x), int64_t(model.size()));
  // Then in random order, which goes back to the kept starts.
  for (int k = 0; k < 2000; ++k) {
    int64_t i = int64_t(rng() % model.size());
    expectLine(*x, model[size_t(i)], i);
  }
  // A spool keeps of each line only what a view can show: the rest reads as zeros.
  std::string image = data;
  if (c.stream && c.recordLength == 0)
    for (const ModelLine& m : model)
      for (size_t k = size_t(kViewBytes); k < m.bytes.size(); ++k) image[size_t(m.start) + k] = '\0';
  // The search's runs: whole lines, back to back, each holding the line asked for.
  for (int k = 0; k < 200; ++k) {
    int64_t i = int64_t(rng() % model.size());
    LineRun run = indexRunOf(*x, i);
    ASSERT_LE(run.first, i);
    ASSERT_GT(run.first + run.count, i);
    int64_t start = model[size_t(run.first)].start;
    ASSERT_EQ(std::string(reinterpret_cast<const char*>(run.data), size_t(run.bytes)),
              image.substr(size_t(start), size_t(run.bytes)));
    ASSERT_EQ(indexRunLineStart(*x, i) - run.data, model[size_t(i)].start - start);
  }
  closeLineIndex(x);
}

INSTANTIATE_TEST_SUITE_P(Files, IndexModelTest,
                         ::testing::Values(IndexCase{"Mixed", 1, 3000, true, 0, false},
                                           IndexCase{"NoFinalLineFeed", 2, 2500, false, 0, false},
                                           IndexCase{"ShortLinesPastManyKeptStarts", 3, 20000, true, 0,
                                                     false},
                                           IndexCase{"OneLine", 4, 1, false, 0, false},
                                           IndexCase{"Records", 5, 800, false, 37, false},
                                           IndexCase{"RecordsOfALineFeed", 6, 800, true, 1, false},
                                           IndexCase{"Spooled", 7, 3000, false, 0, true},
                                           IndexCase{"SpooledRecords", 8, 500, true, 64, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stream of one endless line takes no room in the spool past what shows.
TEST_F(ViewerTest, SpoolLeavesAHoleForALineTooLongToShow) {
  writeFile("f", std::string(20 << 20, 'z') + "\nlast\n");
  bool stream = false;
  int fd = openAnyInput("f", &stream);
  ASSERT_GE(fd, 0);
  LineIndex* x = openLineIndex(fd, true, 0);
  ASSERT_NE(x, nullptr);
  while (!indexComplete(*x)) indexStep(*x, INT64_MAX, 1 << 20, 0);
  EXPECT_EQ(indexLineCount(*x), 2);
  LineView first = indexLineView(*x, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(first.data), size_t(first.length)),
            std::string(size_t(kViewBytes), 'z'));
  LineView last = indexLineView(*x, 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(last.data), size_t(last.length)), "last");
  struct stat st;
  ASSERT_EQ(fstat(x->fd, &st), 0);
  EXPECT_EQ(st.st_size, (20 << 20) + 6);
  EXPECT_LT(int64_t(st.st_blocks) * 512, int64_t(1) << 20);
  closeLineIndex(x);
}

// A search typed before the index is done reads each byte of the data about
// once, wherever the index had got to: the bytes the index reads while the
// search runs count with the search's own.
struct SearchReadCase {
  const char* name;
  int64_t bytes;
  int lineLength;      // with its line feed
  int indexedPercent;  // of the file's bytes, before the search starts
  bool stream;
};
void PrintTo(const SearchReadCase& c, std::ostream* os) { *os << c.name; }

struct SearchReadTest : ViewerTest, ::testing::WithParamInterface<SearchReadCase> {};

TEST_P(SearchReadTest, ReadsUnderTwiceTheFile) {
  const SearchReadCase& c = GetParam();
  std::string line(size_t(c.lineLength - 1), 'x');
  line += '\n';
  std::string data;
  while (int64_t(data.size()) < c.bytes) data += line;
  data += "the needle\n";
  writeFile("f", data);
  bool stream = false;
  int fd = openAnyInput("f", &stream);
  ASSERT_GE(fd, 0);
  LineIndex* x = openLineIndex(fd, c.stream, 0);
  ASSERT_NE(x, nullptr);
  st().index = x;
  int64_t before = int64_t(data.size()) * c.indexedPercent / 100;
  while (x->scanned < before && !indexComplete(*x)) indexStep(*x, INT64_MAX, 1 << 16, 0);
  int64_t readBefore = x->bytesRead;
  const char* needle = "needle";
  SearchPattern p = makePattern(reinterpret_cast<const uint8_t*>(needle), 6, false);
  SearchHit hit = scanLines(indexLineSource(st()), p, 0, false, 1);
  EXPECT_EQ(hit.line, int64_t(data.size() - 11) / c.lineLength);
  EXPECT_EQ(hit.column, 4);
  EXPECT_LT(x->bytesRead - readBefore, 2 * int64_t(data.size()));
  st().index = nullptr;
  closeLineIndex(x);
}

INSTANTIATE_TEST_SUITE_P(Files, SearchReadTest,
                         ::testing::Values(SearchReadCase{"Small", 100000, 80, 0, false},
                                           SearchReadCase{"NothingIndexed", 6 << 20, 80, 0, false},
                                           SearchReadCase{"ATenthIndexed", 6 << 20, 80, 10, false},
                                           SearchReadCase{"MostIndexed", 6 << 20, 80, 95, false},
                                           SearchReadCase{"AllIndexed", 6 << 20, 80, 100, false},
                                           SearchReadCase{"ShortLines", 3 << 20, 3, 0, false},
                                           SearchReadCase{"LinesPastAKeptStart", 6 << 20, 70000, 30, false},
                                           SearchReadCase{"LinesPastARun", 6 << 20, 1500000, 0, false},
                                           SearchReadCase{"Stream", 6 << 20, 80, 0, true},
                                           SearchReadCase{"StreamHalfIndexed", 6 << 20, 80, 50, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The spool after a stream of lines shorter and longer than a view keeps,
// sent in pieces that split lines where the cases say: each line's first
// kViewBytes and its line feed are there, the rest reads as zeros and takes
// no room, whatever pieces the bytes came in.
struct SpoolCase {
  const char* name;
  std::vector<int> lines;   // lengths, without the line feed; -1: a line of kViewBytes + the next
  std::vector<int> splits;  // where the stream's pieces end, in bytes from its start
};
void PrintTo(const SpoolCase& c, std::ostream* os) { *os << c.name; }

struct SpoolTest : ViewerTest, ::testing::WithParamInterface<SpoolCase> {};

TEST_P(SpoolTest, KeepsWhatAViewShowsAndLeavesHoles) {
  const SpoolCase& c = GetParam();
  std::string data, image;
  std::vector<std::pair<int64_t, int64_t>> holes;  // [from, to) past a view's bytes
  std::vector<int> lengths;
  for (size_t i = 0; i < c.lines.size(); ++i) {
    if (c.lines[i] == -1) continue;
    int length = i > 0 && c.lines[i - 1] == -1 ? kViewBytes + c.lines[i] : c.lines[i];
    lengths.push_back(length);
  }
  for (size_t i = 0; i < lengths.size(); ++i) {
    std::string line(size_t(lengths[i]), char('a' + i % 26));
    int64_t start = int64_t(data.size());
    data += line + "\n";
    if (lengths[i] > kViewBytes) {
      line.replace(size_t(kViewBytes), std::string::npos, size_t(lengths[i] - kViewBytes), '\0');
      holes.push_back({start + kViewBytes, start + lengths[i]});
    }
    image += line + "\n";
  }
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
  LineIndex* x = openLineIndex(ends[0], true, 0);
  ASSERT_NE(x, nullptr);
  std::vector<int> cuts = c.splits;
  cuts.push_back(int(data.size()));
  int64_t sent = 0;
  for (int cut : cuts) {
    ASSERT_LE(cut - sent, int64_t(1) << 20);
    ASSERT_EQ(write(ends[1], data.data() + sent, size_t(cut - sent)), ssize_t(cut - sent));
    sent = cut;
    // Each piece is read before the next is sent: it comes as one input buffer.
    while (x->dataEnd < sent) indexStep(*x, INT64_MAX, 4 << 20, 0);
  }
  close(ends[1]);
  while (!indexComplete(*x)) indexStep(*x, INT64_MAX, 4 << 20, 10);
  ASSERT_EQ(indexLineCount(*x), int64_t(lengths.size()));
  struct stat st;
  ASSERT_EQ(fstat(x->fd, &st), 0);
  ASSERT_EQ(st.st_size, int64_t(data.size()));
  std::string spool(data.size(), '?');
  ASSERT_EQ(pread(x->fd, spool.data(), spool.size(), 0), ssize_t(spool.size()));
  for (size_t i = 0; i < spool.size(); ++i)
    ASSERT_EQ(int(uint8_t(spool[i])), int(uint8_t(image[i]))) << "byte " << i;
  // Every block wholly past a view's bytes is a hole.
  const int64_t block = st.st_blksize;
  for (auto [from, to] : holes)
    for (int64_t b = (from + block - 1) / block * block; b + block <= to; b += block) {
      off_t data = lseek(x->fd, b, SEEK_DATA);
      EXPECT_TRUE(data < 0 || data >= b + block) << "block at " << b;
    }
  closeLineIndex(x);
}

constexpr int kV = kViewBytes;
INSTANTIATE_TEST_SUITE_P(
    Streams, SpoolTest,
    ::testing::Values(
        SpoolCase{"ShortLinesInOnePiece", {0, 1, 79, 500, 3, 0, 0, 1000, 2}, {}},
        SpoolCase{"LongerThanAView", {10, -1, 50000, 7, -1, 1, 0, -1, 3 * kV, -1, 0, 12}, {}},
        SpoolCase{"ExactlyAView", {kV, kV - 1, kV + 1, 5}, {}},
        // Lines of 100 bytes: the pieces end within one, at its line feed and after it.
        SpoolCase{"ShortLineSplit", {100, 100, 100, 100}, {150, 201, 202, 303}},
        // A long line's pieces: within its kept bytes, at their end, within
        // its hole, at its line feed; then a short line after it in the same piece.
        SpoolCase{"LongLineSplit",
                  {20, -1, 90000, 30, -1, 70000, 4},
                  {10000, 21 + kV, 60000, 21 + kV + 90000, 21 + kV + 90001 + 31 + 5}},
        SpoolCase{"ManyPieces", {3, -1, 200000, 3, 3, -1, 1}, {1, 2, 3, 4, 5000, 90000, 90001, 190000}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the same keys give the same screens in both modes --------------------

struct Snapshots {
  std::vector<ScreenImage> screens;
  void attach(MemoryConsole& m) {
    m.onWait = [this](MemoryConsole&) {
      ScreenImage s;
      readScreen(s);
      screens.push_back(s);
    };
  }
};

std::string differingRows(const ScreenImage& a, const ScreenImage& b) {
  std::string out;
  for (int r = 0; r < kScreenRows; ++r)
    if (std::memcmp(a.bytes + r * kScreenCols * 2, b.bytes + r * kScreenCols * 2, kScreenCols * 2) != 0)
      out += "row " + std::to_string(r) + ": [" + imageRowText(a, r) + "] vs [" + imageRowText(b, r) + "]\n";
  return out;
}

struct SameCase {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> keys;
};
void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

struct SameScreensTest : ViewerTest, ::testing::WithParamInterface<SameCase> {
  std::vector<ScreenImage> runIn(bool wide, const std::string& data, std::string* fieldFile) {
    resetVideo();
    mem = MemoryConsole{};
    setConsoleBackend(&mem);
    writeFile("f", data);
    std::remove(kFieldFileName);
    Snapshots snaps;
    snaps.attach(mem);
    std::vector<std::string> args = GetParam().options;
    if (wide) args.insert(args.begin(), "-L");
    args.push_back("f");
    RunResult r = view(args, GetParam().keys);
    EXPECT_TRUE(r.keysExhausted || r.exitCode == 0);
    *fieldFile = readBytes(kFieldFileName);
    resetViewerState();
    return snaps.screens;
  }
};

const std::vector<std::string> kMoves = {
    kDown,     kPgDn,   "3" + kPgDn, "50" + kDown, kUp,       "7" + kUp, kCtrlEnd, kPgUp, kDown,
    kCtrlHome, "40R",   kTab,        kEnd,         kShiftTab, kHome,     "120G",   "30%", "G",
    "%",       kF3,     kPgDn,       kDown,        "2" + kUp, kF3,       "/ab\r",  "n",   "?Q\r",
    "3n",      "/\x1b", "/zzzq\r",   "D",          "b",       "t",       "2u",     "e",   "s"};

TEST_P(SameScreensTest, AsTheDefaultModeShowsThem) {
  for (unsigned seed : {11u, 12u}) {
    // Lines short enough for the default mode's chunks.
    std::string data = generatedFile(seed, 700, seed % 2 == 0, 8000);
    std::string fieldDefault, fieldWide;
    std::vector<ScreenImage> a = runIn(false, data, &fieldDefault);
    std::vector<ScreenImage> b = runIn(true, data, &fieldWide);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(differingRows(a[i], b[i]), "") << "after batch " << i;
    EXPECT_EQ(fieldDefault, fieldWide);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SameScreensTest,
    ::testing::Values(SameCase{"Moves", {}, kMoves}, SameCase{"Records", {"-F53"}, kMoves},
                      SameCase{"Window", {"-W3,5,12,50", "-C30,31,112"}, kMoves},
                      SameCase{"Marking", {}, {"5" + kDown, "12R", kF5, "8R", kEnd, "3L", kEnter}},
                      SameCase{"MarkingComma", {"-D"}, {"9" + kDown, kF5, "4R", kEnter}},
                      SameCase{"Help", {}, {kF1, "x", kF5, kF1, "x", kEsc}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- files that change while viewed ----------------------------------------

TEST_F(ViewerTest, GrownFileShowsItsNewLinesAtTheEnd) {
  writeFile("f", numberedLines(30));
  mem.keys(kCtrlEnd);
  mem.keys(kCtrlEnd);
  int batch = 0;
  mem.onWait = [&](MemoryConsole&) {
    if (++batch == 2) {
      EXPECT_EQ(rowTrimmed(23), "L30.......\n");
      std::ofstream f("f", std::ios::app | std::ios::binary);
      f << "L31.......\nL32 no line feed";
    }
  };
  RunResult r = view({"-L", "f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(knownLines(st()), 32);
  EXPECT_EQ(rowTrimmed(22), "L31.......\n");
  EXPECT_EQ(rowTrimmed(23), "L32 no line feed");
}

// A file cut short under the viewer: what is left shows, then a marker line
// where the rest went; nothing of the old bytes is shown as the file's.
TEST_F(ViewerTest, ShrunkFileShowsWhatIsLeftAndAMarker) {
  writeFile("f", numberedLines(3000));
  mem.keys("1000G");
  mem.keys(kCtrlEnd);
  int batch = 0;
  mem.onWait = [&](MemoryConsole&) {
    if (++batch == 2) {
      ASSERT_EQ(truncate("f", 11 * 1500 + 4), 0);  // in the middle of line 1501
    }
  };
  RunResult r = view({"-L", "f"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(knownLines(st()), 1502);
  EXPECT_EQ(rowTrimmed(22), "L150");
  EXPECT_EQ(rowTrimmed(23), "<File-Truncated-Bytes>\n");
  EXPECT_EQ(lineText(1499), "L1500.....\n");
}

TEST_F(ViewerTest, FileShrunkBelowTheWindowDoesNotShowOldBytes) {
  writeFile("f", numberedLines(3000));
  mem.keys("2000G");
  mem.keys(kDown);
  int batch = 0;
  mem.onWait = [&](MemoryConsole&) {
    if (++batch == 2) {
      ASSERT_EQ(truncate("f", 11 * 100), 0);
    }
  };
  RunResult r = view({"-L", "f"});
  ASSERT_TRUE(r.keysExhausted);
  // Lines past the end read as nothing, never as stale cache.
  for (int64_t i = 100; i < knownLines(st()); ++i)
    EXPECT_TRUE(lineView(st(), i).marker || lineView(st(), i).length == 0);
}

// ---- streams ------------------------------------------------------------------

// A FIFO whose writer stays open: the lines come as they are written, ^End
// waits for an end that does not come, and ESC stops it where it got to.
TEST_F(ViewerTest, EscStopsTheEndOfAStreamThatGoesOn) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::string first = numberedLines(40);
  ASSERT_EQ(write(writer, first.data(), first.size()), ssize_t(first.size()));
  mem.keys(kCtrlEnd + kEsc);
  mem.onWait = [](MemoryConsole& m) {
    if (m.waits == 1) viewerState().search.slowMilliseconds = 0;
  };
  RunResult r = view({"-L", "fifo"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(knownLines(st()), 40);
  EXPECT_EQ(st().topLine, 40 - 23);
  EXPECT_EQ(rowTrimmed(23), "L40.......\n");
  close(writer);
}

TEST_F(ViewerTest, StreamEndsAndTheEndKeyShowsItsLastLine) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::string data = numberedLines(10);
  ASSERT_EQ(write(writer, data.data(), data.size()), ssize_t(data.size()));
  mem.keys(kCtrlEnd);
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits != 1) return;
    // The window was not full: the lines that came are shown.
    EXPECT_EQ(rowTrimmed(10), "L10.......\n");
    std::string more = numberedLines(60).substr(110);
    ASSERT_EQ(write(writer, more.data(), more.size()), ssize_t(more.size()));
    close(writer);
  };
  RunResult r = view({"-L", "fifo"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(knownLines(st()), 60);
  EXPECT_EQ(rowTrimmed(23), "L60.......\n");
}

// A stream that does not end: ESC stops ^End at once, as the work between
// two looks for a key is bounded: a step's bytes, each input buffer spooled
// in one write.
TEST_F(ViewerTest, EscStopsTheEndOfAnEndlessStream) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::atomic<bool> stop{false};
  std::thread yes([&] {
    std::string lines;
    for (int i = 0; i < 32768; ++i) lines += "y\n";
    while (!stop) {
      if (write(writer, lines.data(), lines.size()) < 0) usleep(100);
    }
  });
  mem.keys(kCtrlEnd + kEsc);
  mem.onWait = [](MemoryConsole& m) {
    if (m.waits == 1) viewerState().search.slowMilliseconds = 0;
  };
  RunResult r = view({"-L", "fifo"});
  stop = true;
  yes.join();
  ASSERT_TRUE(r.keysExhausted);
  const LineIndex& x = *st().index;
  EXPECT_GT(x.streamReads, 0);
  EXPECT_LE(x.spoolWrites, x.streamReads);
  EXPECT_GT(st().topLine, 0);
  resetViewerState();
  close(writer);
}

// ---- a stream cut short ---------------------------------------------------------

// A spool that cannot take more (a file-size limit here, which fails a write
// with EFBIG as a full disk fails it with ENOSPC): the last whole line it
// holds shows, then a marker line; the status line says why, and the quit
// says it again on standard error, with exit status 12.
struct CutCase {
  const char* name;
  std::string data;
  int64_t room;  // the largest file the process may write
  std::vector<std::string> options;
  int fromRow;
  std::vector<std::string> rows;  // the window's rows from `fromRow` on after ^End
};
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

struct CutStreamTest : ViewerTest, ::testing::WithParamInterface<CutCase> {};

std::string records(int count, int length) {
  std::string s;
  for (int i = 1; i <= count; ++i) {
    std::string r = "R" + std::to_string(i);
    s += r + std::string(size_t(length) - r.size(), '.');
  }
  return s;
}

TEST_P(CutStreamTest, ShowsTheLastWholeLineAndSaysWhy) {
  const CutCase& c = GetParam();
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  fcntl(writer, F_SETPIPE_SZ, 1 << 20);
  ASSERT_EQ(write(writer, c.data.data(), c.data.size()), ssize_t(c.data.size()));
  const bool cut = c.room < int64_t(c.data.size());
  std::vector<std::string> rows;
  std::vector<std::string> status;  // at each wait for a key
  mem.onWait = [&](MemoryConsole& m) {
    // The stream ends once the viewer has it open.
    if (m.waits == 1) close(writer);
    status.push_back(rowTrimmed(0));
    if (m.waits != 2) return;
    for (int r = c.fromRow; r < c.fromRow + int(c.rows.size()); ++r) rows.push_back(rowTrimmed(r));
  };
  std::vector<std::string> args = c.options;
  args.insert(args.begin(), "-L");
  args.push_back("fifo");
  FullDisk disk;
  ASSERT_TRUE(disk.on(rlim_t(c.room)));
  RunResult r = view(args, {kCtrlEnd, kEsc});
  disk.off();
  EXPECT_EQ(rows, c.rows);
  if (cut) {
    // Said at the first wait for a key after the spool failed.
    EXPECT_EQ(std::count(status.begin(), status.end(), "Cannot spool the input: File too large"), 1);
    EXPECT_EQ(r.exitCode, 12);
    EXPECT_STREQ(heldOutput(HeldStream::stdErr), "kavo: fifo: cannot spool the input: File too large\n");
  } else {
    for (const std::string& line : status) EXPECT_EQ(line.find("Cannot"), std::string::npos);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_STREQ(heldOutput(HeldStream::stdErr), "");
  }
}

const std::string kLongLine = "first\n" + std::string(100000, 'x') + "\nafter\n";
INSTANTIATE_TEST_SUITE_P(Streams, CutStreamTest,
                         ::testing::Values(CutCase{"InALine",
                                                   ViewerTest::numberedLines(3000),
                                                   11 * 1000 + 5,
                                                   {},
                                                   22,
                                                   {"L1000.....\n", "<File-Truncated-Bytes>\n"}},
                                           CutCase{"AtALineEnd",
                                                   ViewerTest::numberedLines(3000),
                                                   11 * 1000,
                                                   {},
                                                   22,
                                                   {"L1000.....\n", "<File-Truncated-Bytes>\n"}},
                                           CutCase{"InTheHoleOfALongLine",
                                                   kLongLine,
                                                   6 + kViewBytes + 100,
                                                   {},
                                                   1,
                                                   {"first\n", "<File-Truncated-Bytes>\n", ""}},
                                           CutCase{"InARecord",
                                                   records(200, 20),
                                                   20 * 50 + 7,
                                                   {"-F20"},
                                                   22,
                                                   {"R50.................", "<File-Truncated-Bytes>\n"}},
                                           CutCase{"WithRoomForAll",
                                                   ViewerTest::numberedLines(3000),
                                                   1 << 20,
                                                   {},
                                                   22,
                                                   {"L2999.....\n", "L3000.....\n"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// A search over a stream that goes on: it reads what has come, says where it
// is, and stops on ESC with the window as it was.
TEST_F(ViewerTest, EscStopsASearchInIndexMode) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  std::string first = numberedLines(40);
  ASSERT_EQ(write(writer, first.data(), first.size()), ssize_t(first.size()));
  mem.keys("/absent\r\x1b");
  mem.keys("/L39\r");
  mem.onWait = [](MemoryConsole& m) {
    if (m.waits == 1) viewerState().search.slowMilliseconds = 0;
  };
  RunResult r = view({"-L", "fifo"});
  close(writer);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 38);  // the second search still finds its line
}

// ---- wide figures ---------------------------------------------------------------

TEST_F(ViewerTest, StatusFiguresPastSevenDigitsWidenInIndexMode) {
  writeFile("f", std::string(12345700, '\n'));
  RunResult r = view({"-L", "f"}, {"12345678G"});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 12345677);
  EXPECT_EQ(rowTrimmed(0), "f" + std::string(62, ' ') + "R12345678, C1");
  EXPECT_EQ(knownLines(st()), 12345700);
}

TEST_F(ViewerTest, IndexModeTakesCountsWhole) {
  writeFile("f", numberedLines(70000));
  RunResult r = view({"-L", "f"}, {"65537" + kDown});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().topLine, 65537);
  EXPECT_EQ(rowTrimmed(1), "L65538....\n");
}

TEST_F(ViewerTest, LongLineShowsToTheFarthestOffset) {
  std::string line(200000, 'x');
  line[32767 + 79] = 'E';
  writeFile("f", line + "\nnext\n");
  RunResult r = view({"-L", "f"}, {kEnd});
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(st().hOffset, 32767);
  EXPECT_EQ(rowText(1, 79, 1), "E");
  EXPECT_EQ(rowTrimmed(2), "");  // "next" lies left of the offset
}

// End while marking counts the whole line, past what a view holds: the field
// file says what the default mode's would.
TEST_F(ViewerTest, MarkingToTheEndOfALineLongerThanAView) {
  writeFile("f", std::string(50000, 'x') + "\nshort\n");
  for (const char* mode : {"", "-L"}) {
    std::vector<std::string> args{"f"};
    if (*mode) args.insert(args.begin(), mode);
    RunResult r = view(args, {"1000R", kF5, kEnd, kEnter});
    ASSERT_TRUE(r.keysExhausted) << mode;
    EXPECT_EQ(readBytes(kFieldFileName), "1001\r\n32767\r\n") << mode;
    resetViewerState();
    resetVideo();
    mem = MemoryConsole{};
    setConsoleBackend(&mem);
  }
}

// ---- the options -------------------------------------------------------------------

struct EnvCase {
  const char* name;
  const char* kavo;
  std::vector<std::string> args;
  bool wide;
  int record, normal, bright, reverse, topRow;
  const char* stderrText;
};
void PrintTo(const EnvCase& c, std::ostream* os) { *os << c.name; }

struct EnvironmentOptionsTest : ::testing::TestWithParam<EnvCase> {};

TEST_P(EnvironmentOptionsTest, AreReadBeforeTheCommandLine) {
  const EnvCase& c = GetParam();
  resetViewerState();
  ViewerState& s = viewerState();
  clearHeldOutput();
  ::testing::internal::CaptureStderr();
  parseEnvironmentOptions(s, c.kavo);
  std::vector<std::string> args = c.args;
  args.insert(args.begin(), "kavo");
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  parseOptions(s, int(argv.size()), argv.data());
  // Held for after the hand-back, as the command line's are.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(std::string(heldOutput(HeldStream::stdErr)), c.stderrText);
  clearHeldOutput();
  EXPECT_EQ(s.indexMode, c.wide);
  EXPECT_EQ(s.recordLength, c.record);
  EXPECT_EQ(s.normalAttr, c.normal);
  EXPECT_EQ(s.brightAttr, c.bright);
  EXPECT_EQ(s.reverseAttr, c.reverse);
  EXPECT_EQ(s.topRow, c.topRow);
  resetViewerState();
}

INSTANTIATE_TEST_SUITE_P(
    Forms, EnvironmentOptionsTest,
    ::testing::Values(
        EnvCase{"None", nullptr, {"f"}, false, 0, 7, 15, 112, 1, ""},
        EnvCase{"CommandLineL", nullptr, {"-L", "f"}, true, 0, 7, 15, 112, 1, ""},
        EnvCase{"LowerL", nullptr, {"-l", "f"}, true, 0, 7, 15, 112, 1, ""},
        EnvCase{"EnvironmentL", "-L", {"f"}, true, 0, 7, 15, 112, 1, ""},
        EnvCase{"SplitAtBlanks", "  -L\t-C7,14,112  -F 80 ", {"f"}, true, 80, 7, 14, 112, 1, ""},
        EnvCase{"CommandLineWins", "-F80 -C1,2,3", {"-F20", "-C4", "f"}, false, 20, 4, 15, 112, 1, ""},
        EnvCase{"WindowReplaced", "-W5,5,10,40", {"-W2", "f"}, false, 0, 7, 15, 112, 3, ""},
        EnvCase{"WindowKept", "-W5,5,10,40", {"f"}, false, 0, 7, 15, 112, 6, ""},
        EnvCase{"UnknownFlag", "-X -L", {"f"}, true, 0, 7, 15, 112, 1, "-X -- Unknown Flag\n"},
        EnvCase{"WordEndsTheOptions", "-D name -L", {"f"}, false, 0, 7, 15, 112, 1, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, KavoVariableChoosesTheIndexMode) {
  writeFile("f", numberedLines(5));
  setenv("KAVO", "-L", 1);
  RunResult r = view({"f"}, {kDown});
  unsetenv("KAVO");
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_TRUE(st().indexMode);
  EXPECT_NE(st().index, nullptr);
  EXPECT_EQ(rowTrimmed(1), "L2........\n");
}

TEST_F(ViewerTest, IndexModeOpensWhatTheDefaultModeRefuses) {
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "piped\n", 6), 6);
  close(writer);
  mem.keys("x");
  RunResult r = view({"fifo"});
  EXPECT_EQ(r.exitCode, 4);  // the default mode: cannot open
  resetViewerState();
  resetVideo();
  mem = MemoryConsole{};
  setConsoleBackend(&mem);
  writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_EQ(write(writer, "piped\n", 6), 6);
  r = view({"-L", "fifo"}, {"x"});
  close(writer);
  ASSERT_TRUE(r.keysExhausted);
  EXPECT_EQ(rowTrimmed(1), "piped\n");
}

struct SpoolPlaceCase {
  const char* name;
  const char* tmpdir;  // relative to the test's directory
  const char* reason;
};
void PrintTo(const SpoolPlaceCase& c, std::ostream* os) { *os << c.name; }

struct SpoolPlaceTest : ViewerTest, ::testing::WithParamInterface<SpoolPlaceCase> {};

// A stream's spool that cannot be made is said as such (where, and why), on
// the screen and on standard error, and ends as a file that cannot be
// opened: never as memory running short.
TEST_P(SpoolPlaceTest, ThatCannotBeMadeIsSaid) {
  const SpoolPlaceCase& c = GetParam();
  writeFile("plain", "x\n");
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  int writer = open("fifo", O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "piped\n", 6), 6);
  std::string dir = std::filesystem::current_path().string() + "/" + c.tmpdir;
  const char* oldTmp = std::getenv("TMPDIR");
  std::string kept = oldTmp ? oldTmp : "";
  setenv("TMPDIR", dir.c_str(), 1);
  std::string shown[2];
  mem.onWait = [&](MemoryConsole&) {
    shown[0] = rowText(1, 0, 31);
    shown[1] = rowTrimmed(2);
  };
  RunResult r = view({"-L", "fifo"}, {"x"});
  if (oldTmp)
    setenv("TMPDIR", kept.c_str(), 1);
  else
    unsetenv("TMPDIR");
  close(writer);
  EXPECT_EQ(r.exitCode, 4);
  EXPECT_EQ(shown[0], "Unable to make a spool file in:");
  EXPECT_EQ(shown[1], dir);
  EXPECT_EQ(std::string(heldOutput(HeldStream::stdErr)),
            "kavo: cannot make a spool in " + dir + ": " + c.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Places, SpoolPlaceTest,
                         ::testing::Values(SpoolPlaceCase{"Missing", "nonexistent",
                                                          "No such file or directory"},
                                           SpoolPlaceCase{"AFile", "plain", "Not a directory"},
                                           SpoolPlaceCase{"UnderAFile", "plain/sub", "Not a directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewerTest, IndexModeCannotOpenADirectory) {
  std::filesystem::create_directory("d");
  mem.keys("x");
  RunResult r = view({"-L", "d"});
  EXPECT_EQ(r.exitCode, 4);
}

}  // namespace
