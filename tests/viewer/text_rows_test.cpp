// The store of text row layouts: what it gives is what layoutTextLine makes of
// the same bytes, whether laid out anew or taken from the store, and bytes
// changed where the old ones were (a rewritten file, a reused buffer) are laid
// out anew.
#include "viewer/text_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/vio.h"

namespace {

struct Layout {
  std::vector<TextCell> cells;
  std::vector<size_t> sources;
  bool operator==(const Layout&) const = default;
};

Layout fresh(const std::string& line, bool lineFeed, const TextOptions& o, int skip, int width) {
  Layout l{std::vector<TextCell>(size_t(width)), std::vector<size_t>(size_t(width))};
  layoutTextLine(reinterpret_cast<const uint8_t*>(line.data()), line.size(), lineFeed, o, skip,
                 l.cells.data(), width, l.sources.data());
  return l;
}

Layout kept(const std::string& line, bool lineFeed, const TextOptions& o, int skip, int width) {
  Layout l{std::vector<TextCell>(size_t(width)), std::vector<size_t>(size_t(width))};
  layoutTextRow(reinterpret_cast<const uint8_t*>(line.data()), line.size(), lineFeed, o, skip, l.cells.data(),
                width, l.sources.data());
  return l;
}

TEST(TextRows, SameAsALayoutOfTheLine) {
  TextOptions plain, ansi, tabs4, bytes;
  ansi.ansi = true;
  tabs4.tabStop = 4;
  bytes.utf8 = false;
  struct {
    const char* name;
    std::string line;
    bool lineFeed;
    TextOptions options;
    int skip, width;
  } cases[] = {
      {"ASCII", "plain words of a line", true, plain, 0, 80},
      {"wide at the right edge", "ab\xE6\x97\xA5\xE6\x9C\xAC", true, plain, 0, 3},
      {"wide at the left edge",
       "\xE6\x97\xA5\xE6\x9C\xAC"
       "cd",
       true, plain, 1, 10},
      {"marks and a stand-in", "e\xCC\x81\x01\xFF", false, plain, 0, 20},
      {"tabs", "a\tb\tc", true, tabs4, 0, 20},
      {"overstrike", "N\bNA\bA _\bx", true, plain, 0, 20},
      {"colours", "\x1b[31mred\x1b[0m", true, ansi, 0, 20},
      {"colours shown", "\x1b[31mred\x1b[0m", true, plain, 0, 20},
      {"CR LF", "dos\r", true, plain, 0, 20},
      {"CR without a line feed", "dos\r", false, plain, 0, 20},
      {"not UTF-8", "caf\xC3\xA9", true, bytes, 0, 20},
      {"longer than a slot keeps", std::string(5000, 'x') + "\xE6\x97\xA5", true, plain, 4990, 40},
      {"the widest screen", std::string(500, 'y'), true, plain, 0, kMostScreenCols},
  };
  for (const auto& c : cases) {
    Layout want = fresh(c.line, c.lineFeed, c.options, c.skip, c.width);
    EXPECT_EQ(kept(c.line, c.lineFeed, c.options, c.skip, c.width), want) << c.name << ", laid out";
    EXPECT_EQ(kept(c.line, c.lineFeed, c.options, c.skip, c.width), want) << c.name << ", from the store";
  }
  // The same bytes under other options, skip, width or line end are laid out
  // for those.
  const std::string line = "\x1b[1mx\x1b[0m\ty\r";
  for (const TextOptions& o : {plain, ansi, tabs4, bytes})
    for (bool lineFeed : {true, false})
      for (int skip : {0, 1, 9})
        for (int width : {4, 12}) {
          EXPECT_EQ(kept(line, lineFeed, o, skip, width), fresh(line, lineFeed, o, skip, width))
              << o.tabStop << o.ansi << o.utf8 << lineFeed << skip << width;
        }
}

// A store holds bytes, not places: new bytes where the old ones were are laid
// out anew, and a row laid out once is not laid out again.
TEST(TextRows, NewBytesInTheSamePlaceAreLaidOutAnew) {
  TextOptions o;
  std::string buffer = "first version of the line";
  EXPECT_EQ(kept(buffer, true, o, 0, 30), fresh(buffer, true, o, 0, 30));
  buffer[0] = 'F';
  long before = textRowCounts().laidOut;
  EXPECT_EQ(kept(buffer, true, o, 0, 30), fresh(buffer, true, o, 0, 30));
  EXPECT_EQ(textRowCounts().laidOut, before + 1);
  before = textRowCounts().laidOut;
  long keptBefore = textRowCounts().kept;
  EXPECT_EQ(kept(buffer, true, o, 0, 30), fresh(buffer, true, o, 0, 30));
  EXPECT_EQ(textRowCounts().laidOut, before);
  EXPECT_EQ(textRowCounts().kept, keptBefore + 1);
}

// More lines than the store has room for: each still as its layout.
TEST(TextRows, ManyLines) {
  TextOptions o;
  for (int round = 0; round < 2; ++round)
    for (int i = 0; i < 2000; ++i) {
      std::string line = std::to_string(i * 7919) + " \xD0\x96 line";
      ASSERT_EQ(kept(line, true, o, 0, 24), fresh(line, true, o, 0, 24)) << i;
    }
}

}  // namespace
