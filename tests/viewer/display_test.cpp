// What the window shows: text rows with the line-feed mark, the hex view's
// ruler and digit rows, fixed-length records, marker lines and attributes.
#include "viewer_fixture.h"

namespace {

// Reads from screen column 0, so it suits full-width views; the tests that pass -W use rowText
// with the window's own column.
std::string cells(int row, int count = 80) { return rowText(row, 0, count); }

TEST_F(ViewerTest, LongLineWithAndWithoutOffset) {
  std::string line;
  for (int i = 0; i < 100; ++i) line += char('!' + i % 90);
  writeFile("f", line + "\nnext\n");
  std::string atStart;
  // The keys have been acted on by the time the final checks run, so the first frame has to be
  // captured here, at the first wait for a key.
  mem.onWait = [&](MemoryConsole& m) {
    if (m.waits == 1) atStart = cells(1);
  };
  view({"f"}, {rawkey::kEnd});
  EXPECT_EQ(atStart, line.substr(0, 80));
  // The line feed takes a cell too: 100 characters plus 1 make 101, and 101 - 80 = 21 puts it in
  // the last column. The status shows the offset counted from 1, hence C22.
  EXPECT_EQ(st().hOffset, 21);
  EXPECT_EQ(cells(1), line.substr(21, 79) + "\n");
  EXPECT_TRUE(allAttr(1, 0, 80, 15));
  EXPECT_EQ(cells(0, 80).substr(64), "R1      , C22   ");
}

TEST_F(ViewerTest, LineAsLongAsTheOffsetShowsOnlyItsLineFeed) {
  writeFile("f", "abcde\nabcd\nabcdef\n");
  view({"f"}, {"5R"});
  // At offset 5 the line feed of "abcde" is the first cell left; "abcd" with its line feed is just
  // 5 cells long, so its row is blank.
  EXPECT_EQ(cells(1, 3), "\n  ");
  EXPECT_EQ(cells(2, 3), "   ");
  EXPECT_EQ(cells(3, 3), "f\n ");
}

TEST_F(ViewerTest, EveryByteIsOneCell) {
  // The explicit length is needed because the data holds a zero byte, which would otherwise end
  // the string after "c".
  writeFile("f", std::string("a\tb\rc\0d\x1b[2Je\xff\n", 14));
  view({"f"});
  EXPECT_EQ(cells(1, 15), std::string("a\tb\rc\0d\x1b[2Je\xff\n ", 15));
}

TEST_F(ViewerTest, HexViewOfALineWithCarriageReturn) {
  writeFile("f", "AB\r\nxy\n");
  view({"f"}, {rawkey::kF3});
  EXPECT_EQ(cells(1, 12), "....+....!..");
  EXPECT_EQ(cells(2, 5), "AB\r\n ");
  // Each byte reads downwards, high digit above low: A is 41, B 42, carriage return 0D, line feed
  // 0A.
  EXPECT_EQ(cells(3, 5), "4400 ");
  EXPECT_EQ(cells(4, 5), "12DA ");
  EXPECT_TRUE(allAttr(1, 0, 80, 7));
  EXPECT_TRUE(allAttr(2, 0, 80, 15));
  EXPECT_TRUE(allAttr(3, 0, 80, 7));
  EXPECT_TRUE(allAttr(4, 0, 80, 7));
  EXPECT_EQ(cells(6, 3), "xy\n");
  EXPECT_TRUE(allAttr(6, 0, 80, 7));
  // A line takes four rows (ruler, text, two digit rows), so 23 text rows hold 5 groups ending at
  // row 20; rows 21 to 23 are left over.
  EXPECT_EQ(st().pageLines, 5);
  EXPECT_EQ(st().lastTextRow, 20);
}

TEST_F(ViewerTest, HexViewOfALineBeginningWithAZeroByte) {
  writeFile("f", std::string("\0Z\n", 3));
  view({"f"}, {rawkey::kF3});
  EXPECT_EQ(cells(2, 3), std::string("\0Z\n", 3));
  EXPECT_EQ(cells(3, 4), "050 ");
  EXPECT_EQ(cells(4, 4), "0AA ");
}

TEST_F(ViewerTest, HexViewFillsFiveGroupsAndBlanksTheRest) {
  writeFile("f", numberedLines(3));
  view({"f"}, {rawkey::kF3});
  for (int g = 0; g < 5; ++g) EXPECT_EQ(cells(1 + 4 * g, 10), "....+....!") << "group " << g;
  EXPECT_EQ(cells(10, 3), "L3.");
  // Past the end: ruler rows and three blank rows.
  EXPECT_EQ(rowTrimmed(14), "");
  EXPECT_EQ(rowTrimmed(15), "");
  for (int row = 21; row <= 23; ++row) {
    EXPECT_EQ(rowTrimmed(row), "");
    EXPECT_TRUE(allAttr(row, 0, 80, 7));
  }
}

TEST_F(ViewerTest, HexViewInASixRowWindow) {
  writeFile("f", numberedLines(3));
  view({"-W0,0,8", "f"}, {rawkey::kF3});
  ASSERT_EQ(st().textRows, 6);
  EXPECT_EQ(st().pageLines, 1);
  // Six text rows hold one group of four; the two rows left over must be blank.
  int top = st().topRow, left = st().leftCol;
  EXPECT_EQ(rowText(top, left, 10), "....+....!");
  EXPECT_EQ(rowText(top + 1, left, 2), "L1");
  EXPECT_EQ(rowText(top + 4, left, 10), std::string(10, ' '));
  EXPECT_EQ(rowText(top + 5, left, 10), std::string(10, ' '));
  EXPECT_EQ(cellChar(top + 6, left), 0x19);  // the key-help line, cut to the window
}

TEST_F(ViewerTest, RulerFollowsTheOffset) {
  writeFile("f", std::string(200, 'x') + "\n");
  view({"f"}, {rawkey::kF3, "7R"});
  EXPECT_EQ(cells(1, 13), "..!....+....!");
  EXPECT_EQ(cells(1).size(), 80u);
}

TEST_F(ViewerTest, RecordsWithAnOffset) {
  writeFile("f", "0123456789ABCDEFGHIJ");
  view({"-F10", "f"}, {rawkey::kF3, "3R"});
  // The ruler keeps the record's length of 10 cells while the data shrinks to the 7 bytes after
  // the offset.
  EXPECT_EQ(cells(1, 11), ".+....!... ");  // columns 4 to 13 only
  EXPECT_EQ(cells(2, 8), "3456789 ");
  EXPECT_EQ(cells(3, 8), "3333333 ");
  EXPECT_EQ(cells(4, 8), "3456789 ");
  view({"-F10", "f"}, {rawkey::kF3, "10R"});
  EXPECT_EQ(cells(1, 11), "....+....! ");
  EXPECT_EQ(rowTrimmed(2), "");
  EXPECT_EQ(rowTrimmed(3), "");
}

TEST_F(ViewerTest, RecordsShowLineFeedsAsBytesAndAShortLastRecord) {
  writeFile("f", "ab\ncdefghijKL");
  view({"-F10", "f"});
  // Records are cut by length alone: 13 bytes give one of 10, line feed included, and one of 3
  // with no line feed added.
  EXPECT_EQ(cells(1, 11), "ab\ncdefghi ");
  EXPECT_EQ(cells(2, 4), "jKL ");
}

TEST_F(ViewerTest, MarkerLineShowsItsTwentyThreeCharactersInBothModes) {
  writeFile("f", std::string(160000, 'r'));
  // 160000 bytes in records of 8 make 20000, more than the table's capacity. The marker is not cut
  // to the record length: 22 characters and a line feed show in full.
  view({"-F8", "f"}, {"k", rawkey::kCtrlEnd});
  EXPECT_EQ(table().lineCapacity, 16320);
  EXPECT_EQ(table().lineCount, 16318);
  EXPECT_EQ(cells(23, 24), "<File-Truncated-Lines>\n ");
  writeFile("g", "a\n" + std::string(70000, 'x'));
  view({"g"}, {"k"});
  EXPECT_EQ(cells(2, 24), "<File-Truncated-Bytes>\n ");
}

TEST_F(ViewerTest, FramedWindowDrawsOnlyInsideItsColumns) {
  writeFile("f", std::string(100, 'w') + "\n");
  fillPattern();
  view({"-W5,10,12,40", "f"});
  // The frame stands in columns 10 and 50, which leaves 11 to 49, 39 cells, for text.
  EXPECT_EQ(rowText(7, 11, 39), std::string(39, 'w'));
  EXPECT_EQ(cellChar(7, 10), 0xBA);
  EXPECT_EQ(cellChar(7, 50), 0xBA);
  EXPECT_EQ(cellChar(7, 9), uint8_t('A' + (7 + 9) % 26));  // the earlier screen outside
  EXPECT_EQ(cellAttr(7, 51), 0x10 + 7 % 7);
}

}  // namespace
