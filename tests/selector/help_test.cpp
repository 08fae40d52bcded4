/*
 * Checks the built-in documentation, started with /h, and the help page behind F1, both run in
 * process with scripted keys. DocumentationTest photographs the screen at each prompt, so a page
 * is judged by what stood there when the key was awaited. Redirecting standard output gives the
 * same lines without the screen, and the fixed tables are compared with those. The lines
 * documentationPageLines hands out are the third source: the first test ties them to the screen,
 * the second examines the example windows in them. The prompt that ends a page also has a test of
 * its own for what it saves and restores.
 */
#include "selector_fixture.h"

namespace {

// Runs the documentation with one key batch per page and keeps each page's
// screen as it stood at its prompt.
struct DocumentationTest : SelectorTest {
  // Indexed by page, then by screen row, both from 0. show() only appends, so a test that called
  // it twice would find the second run's pages after the first's.
  std::vector<std::vector<std::string>> pages;
  std::vector<std::pair<int, int>> cursors;
  // Needs as many batches as there are prompts, because each wait takes one batch. onWait fires
  // while the prompt is up and before its key arrives, which is why the snapshot still holds the
  // page that the key then ends.
  int show(std::vector<std::string> keys) {
    for (const std::string& k : keys) mem.keys(k);
    mem.onWait = [&](MemoryConsole&) {
      std::vector<std::string> rows;
      for (int r = 0; r < 25; ++r) rows.push_back(rowText(r));
      pages.push_back(rows);
      cursors.push_back(cursor());
    };
    return run({"/h"});
  }
  // Leading blanks stay, so a wrong indent still fails a comparison, but lost trailing blanks go
  // unnoticed here.
  static std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
  }
};

TEST_F(DocumentationTest, FivePagesOnTheRowsTheCursorLeavesThem) {
  ASSERT_EQ(show({"a", "b", "c", "d", "e"}), 0);
  ASSERT_EQ(pages.size(), 5u);
  // Declared outside the loop on purpose: after it, the pointer still stands on the fifth page,
  // whose last line, index 17, is expected on row 6 + 17 = 23.
  const char* const* lines;
  struct {
    // In each entry firstRow + count is 24, for example 13 + 11 for the fourth page, so the text
    // ends on row 23 and row 24 is free for the prompt.
    int page, firstRow, count;
  } layout[] = {{0, 0, 24}, {1, 0, 24}, {2, 3, 21}, {3, 13, 11}, {4, 6, 18}};
  for (auto& l : layout) {
    ASSERT_EQ(documentationPageLines(l.page, &lines), l.count);
    for (int i = 0; i < l.count; ++i)
      EXPECT_EQ(trimmed(pages[size_t(l.page)][size_t(l.firstRow + i)]), trimmed(lines[i]))
          << "page " << l.page + 1 << " line " << i + 1;
    // A shorter page starts lower down; the rows above it must be blank, or text of the page
    // before would still be showing.
    for (int r = 0; r < l.firstRow; ++r) EXPECT_EQ(trimmed(pages[size_t(l.page)][size_t(r)]), "");
    // The prompt is 25 characters long and starts at column 53, so it covers columns 53 to 77.
    EXPECT_EQ(pages[size_t(l.page)][24].substr(53, 25), "Press any key to continue");
  }
  EXPECT_EQ(trimmed(pages[0][0]),
            "MURAVELT allows you to select a file from a list of files displayed on the");
  EXPECT_EQ(trimmed(pages[1][0]),
            "When the MURAVELT window is displayed, you can perform the following functions:");
  EXPECT_EQ(trimmed(pages[1][10]), "Press the RETURN key to select the high lighted file.");
  EXPECT_EQ(trimmed(pages[1][23]), "F3  allows you to resize the File Selector Window.");
  EXPECT_EQ(trimmed(pages[1][12]), "Other KEYS:");
  EXPECT_EQ(trimmed(pages[2][3]), "Example:");
  EXPECT_EQ(trimmed(pages[3][13]),
            "The entry <KEY-IT-IN> works like the TAB key.  Selecting <KEY-IT-IN> allows");
  // Cleared with attribute 7: no window has set the clear attribute yet.
  EXPECT_EQ(cellAttr(2, 79), 7);
  // The last page stays, the cursor on row 24.
  EXPECT_EQ(trimmed(rowText(23)), trimmed(lines[17]));
  EXPECT_EQ(cursor(), std::make_pair(24, 0));
  EXPECT_FALSE(exists("MURAVELT.$$$"));
}

TEST_F(DocumentationTest, ExampleScreensAreWindowsOfTheSampleDirectory) {
  const char* const* page3;
  const char* const* page5;
  documentationPageLines(2, &page3);
  documentationPageLines(4, &page5);
  // Page 3, lines 12 to 21: the first page of the window.
  const std::string top = page3[11];
  // Fatal on a wrong length, since the checks below take the first and last characters and cut at
  // fixed columns.
  ASSERT_EQ(top.size(), 66u);
  EXPECT_EQ(top.front(), '\xDA');
  EXPECT_EQ(top.back(), '\xBF');
  EXPECT_NE(top.find("Directory of KRENT\\*.*"), std::string::npos);
  // The width adds up as 1 frame character, 15 of label, 49 blanks and 1 frame character, which is
  // 66.
  EXPECT_EQ(std::string(page3[12]), "\xB3" + std::string("Directory of:  ") + std::string(49, ' ') + "\xB3");
  // The literal is split because a hex escape swallows every hex digit after it: written in one
  // piece, the D of the drive would become part of the escape. The 13 characters are the frame and
  // the 12 of the path.
  EXPECT_EQ(std::string(page3[13]).substr(0, 13),
            "\xB3"
            "D:\\KRENT\\*.*");
  EXPECT_EQ(std::string(page3[14]).substr(0, 13), "\xB3 <KEY-IT-IN>");
  EXPECT_EQ(std::string(page3[15]).substr(0, 7), "\xB3 <-A->");
  EXPECT_EQ(std::string(page3[18]).substr(0, 4), "\xB3 ..");
  const std::string bottom = page3[20];
  ASSERT_EQ(bottom.size(), 66u);
  // The bottom line carries the key hint in place of its left corner. At the other end, 59
  // characters plus the 7 of the page mark and corner make 66.
  EXPECT_EQ(bottom.substr(0, 7), "F1=HELP");
  EXPECT_EQ(bottom.substr(59), " PgDn \xD9");
  for (int i = 11; i <= 20; ++i) EXPECT_EQ(std::strlen(page3[i]), 66u) << i;
  // Page 5, lines 6 to 12: the second page, " PgUp " in the top line.
  EXPECT_EQ(std::string(page5[5]).substr(59), " PgUp \xBF");
  EXPECT_EQ(std::string(page5[11]).substr(59), " PgDn \xD9");
  for (int i = 5; i <= 11; ++i) EXPECT_EQ(std::strlen(page5[i]), 66u) << i;
  // The file chosen on line 16 is one the second example shows, and line 18
  // is its full path.
  std::string line16 = page5[15];
  const std::string lead = "PgUp key will also display more files.  Let's select file ";
  // Both ends are pinned down before the name is cut out. The lead has 58 characters and the tail
  // 3, so a line of 73 would leave a name of 12.
  ASSERT_EQ(line16.substr(0, lead.size()), lead);
  ASSERT_EQ(line16.substr(line16.size() - 3), " by");
  std::string chosen = line16.substr(lead.size(), line16.size() - lead.size() - 3);
  bool shown = false;
  // The blanks on both sides make it a whole-name match; a longer name that merely contains the
  // chosen one does not count.
  for (int i = 8; i <= 10; ++i) shown |= std::string(page5[i]).find(" " + chosen + " ") != std::string::npos;
  EXPECT_TRUE(shown) << chosen;
  EXPECT_EQ(std::string(page5[17]), "D:\\KRENT\\" + chosen);
  // These two lines end in a blank that belongs to the text. The screen comparison trims it away,
  // so it is held here.
  EXPECT_EQ(std::string(page5[1]).back(), ' ');
  EXPECT_EQ(std::string(page5[2]).back(), ' ');
  // Every line fits the screen's width without wrapping.
  for (int p = 0; p < 5; ++p) {
    const char* const* lines;
    int n = documentationPageLines(p, &lines);
    for (int i = 0; i < n; ++i) EXPECT_LT(std::strlen(lines[i]), 80u) << p << " " << i;
  }
}

TEST_F(DocumentationTest, AnArrowKeyEndsOnePageAndTypedAheadKeysDoNotEndTheNext) {
  // An arrow key at page 1; page 2 ends with its own key although keys were
  // typed ahead with the arrow (the prompt flushes them).
  ASSERT_EQ(show({rawkey::kDown + "zz", rawkey::kPgDn, "c", "d", "e"}), 0);
  EXPECT_EQ(pages.size(), 5u);
  // One wait for each batch. Had the two typed-ahead letters survived, they would have answered
  // later prompts without a wait and the count would fall short.
  EXPECT_EQ(mem.waits, 5);
}

TEST_F(DocumentationTest, RedirectedOutputTakesThePagesAndTheScreenKeepsThePrompt) {
  mem.stdoutScreen = false;
  ASSERT_EQ(show({"a", "b", "c", "d", "e"}), 0);
  const std::string& out = mem.stdoutText;
  // 74 characters and a bare line feed, with no carriage return before it.
  EXPECT_EQ(out.substr(0, 75),
            "MURAVELT allows you to select a file from a list of files displayed on the\n");
  EXPECT_NE(out.find("D:\\KRENT\\"), std::string::npos);
  size_t lines = 0;
  for (char c : out) lines += c == '\n';
  // 98 line ends in all, one for each line of the five pages, so the last line is closed too.
  EXPECT_EQ(lines, 24u + 24 + 21 + 11 + 18);
  EXPECT_EQ(trimmed(pages[2][0]), "");
  EXPECT_EQ(pages[2][24].substr(53, 25), "Press any key to continue");
}

// The first batch is read before the hook is set, so the snapshot is taken only at the prompt's
// own wait.
TEST_F(SelectorTest, WaitPromptRestoresRow24AndFlushesTypedAheadKeys) {
  fillPattern();
  std::string before = rowText(24), beforeAttrs = rowAttrs(24);
  std::string during, duringAttrs;
  mem.keys("Xtyped").keys("x");
  EXPECT_EQ(readRawKey(), 'X');  // "typed" is now waiting
  mem.onWait = [&](MemoryConsole&) {
    during = rowText(24);
    duringAttrs = rowAttrs(24);
  };
  EXPECT_NO_THROW(waitPrompt());
  EXPECT_EQ(mem.waits, 2);  // "typed" was flushed; "x" ended the prompt
  EXPECT_EQ(during.substr(0, 53), before.substr(0, 53));
  // The prompt writes 26 cells, its 25 characters and a NUL, in columns 53 to 78. The NUL is
  // appended separately because a string built from a literal stops at the first one. Column 79
  // must stay as it was.
  EXPECT_EQ(during.substr(53, 26), std::string("Press any key to continue") + '\0');
  EXPECT_EQ(during.substr(79), before.substr(79));
  EXPECT_EQ(duringAttrs.substr(53, 26), std::string(26, '\x08'));
  EXPECT_EQ(rowText(24), before);
  EXPECT_EQ(rowAttrs(24), beforeAttrs);
}

// The texts as the user must see them, byte for byte. The example windows of
// pages 3 and 5 and the chosen file are this system's own and are checked
// above; here every fixed line is held as data.
const char* const kHelpText[] = {
    "File Selector Help",
    "",
    "You can use the file selector to select a file from the list displayed",
    "or change the list of files to be displayed or enter your own file name.",
    "",
    "Position to a file using the arrow keys, PgUp, PgDn, HOME, END or by",
    "typing the first letter of a file name.  HOME will display the list",
    "starting at the first file.  END will display the list ending with the",
    "last file.  Pressing the first letter of a file name will position the",
    "cursor to the first file in the list which starts with that letter.",
    "Press the RETURN key to select the high lighted file, drive or directory.",
    "",
    "Other KEYS:",
    "",
    "ESC will cancel without selecting a file",
    "",
    "TAB allows you to enter a file name or change the files being displayed.",
    "    When you press TAB, you can enter a file name or path name.  If a",
    "    file name is entered, the File Selector will return that file name.",
    "    If a directory is entered or wild card characters (*,?) are entered",
    "    the File Selector will display the selected path.",
    "",
    "F2  allows you to move the File Selector to a different position.",
    "F3  allows you to adjust the size of the File Selector Window.",
};

// Fills its page completely: 24 entries for 24 lines.
const char* const kPage1Text[] = {
    "MURAVELT allows you to select a file from a list of files displayed on the",
    "screen.  It can be run stand-alone, or within another program.  MURAVELT",
    "pops up over the existing screen and restores the screen on exit.  Usage is:",
    "",
    "MURAVELT pathname [urc ulc rows cols normal reverse highlight [title]]",
    "where:",
    "     pathname    is the set of files to display.  * and ? are allowed.",
    "                 (E.G. \\dos\\*.com -- will display all .COM files in the \\DOS",
    "                  directory)",
    "     urc ulc     is the top left hand corner of the file display box.",
    "                 These are specified relative to 0.  The default is 12,12",
    "     rows        is the size of the window in rows, default is 12.",
    "     cols        is the number of columns of file names to display, the default",
    "                 is 4.",
    "     normal      is a decimal number from 0 to 255 for the colors of a normal",
    "                 (non high lighted display), the default is: 3 (CYAN on Black)",
    "     reverse     is a decimal number from 0 to 255 for the colors of a reverse",
    "                 video display.  The default is: 48 (Black on CYAN).",
    "     highlight   is a decimal number from 0 to 255 for the colors of a high",
    "                 lighted display.  The default is 17, but it is not used,",
    "                 although it must be present if a title is specified.",
    "     title       is the title that is to be displayed on the file selection",
    "                 window.  It may also be placed in the environment using",
    "                 SET TITLE=....",
};

// Covers indexes 0 to 10 of its page; the example window takes the remaining 10 of the 21 lines.
// The title set here is the one expected in that window's top line.
const char* const kPage3Text[] = {
    "Example:",
    "Use the SET TITLE option to set a title and display all the files in",
    "D:\\KRENT",
    "",
    "Issue the following commands:",
    "",
    "C:>set title=Directory of KRENT\\*.*",
    "C:>MURAVELT D:\\KRENT\\*.*",
    "",
    "The following display will pop up:",
    "",
};

const char* const kPage4Text[] = {
    "The entry <KEY-IT-IN> works like the TAB key.  Selecting <KEY-IT-IN> allows",
    "you to enter a filename or a path name at the File: prompt.  If you enter",
    "a path name, the new path will be displayed.  If you enter a filename, that",
    "name will be displayed.",
    "",
    "Entries <-A-> ... refer to disk drive letters.  Selecting one of these",
    "entries will display the root directory for the selected drive.",
    "",
    "Entries beginning with . refer to disk directories. .. is the previous",
    "(parent) directory.  Any other entry beginning with . refers to a sub",
    "directory.  Selecting a directory entry causes that directory to display.",
};

// Indexes 0 to 4 of the page. The example window follows at 5 to 11, and kPage5After takes up
// again at 12.
const char* const kPage5Text[] = {
    "A reverse video cursor shows the current selection. The PgDn in the lower",
    "right hand corner of the window indicates that there are more files, and ",
    "that you can see them by pressing PgDn.  If PgDn were pressed the display ",
    "would change as shown below:",
    "",
};
const char* const kPage5After[] = {
    "",
    "PgDn is still displayed indicating that there are yet more files to see.  PgUp",
    "is also displayed in the upper right hand corner, indicating that pressing the",
};
const char* const kPage5Line17 = "moving the cursor to it and pressing return.  MURAVELT.$$$ will contain:";

// A final line feed adds no empty line: "a\nb\n" gives two lines. Text after the last line feed
// gets a marker, so a missing line end fails the comparison instead of passing unseen. Empty
// output gives no lines.
std::vector<std::string> splitLines(const std::string& out) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(out.substr(start, end - start));
  if (start < out.size()) lines.push_back(out.substr(start) + "<no line end>");
  return lines;
}

// N is deduced from the table, so a line added to it is checked without touching a count. The
// fatal check leaves only this function; the calling test goes on.
template <size_t N>
void expectLines(const std::vector<std::string>& got, size_t first, const char* const (&want)[N],
                 const char* what) {
  for (size_t i = 0; i < N; ++i) {
    ASSERT_LT(first + i, got.size()) << what;
    EXPECT_EQ(got[first + i], want[i]) << what << " line " << i + 1;
  }
}

TEST_F(DocumentationTest, EveryFixedLineIsWrittenByteForByte) {
  mem.stdoutScreen = false;
  ASSERT_EQ(show({"a", "b", "c", "d", "e"}), 0);
  std::vector<std::string> out = splitLines(mem.stdoutText);
  // Fatal, because the slices and indexes below rely on all 98 lines. The pages start at 0, 24,
  // 48, 69 and 80, each the sum of the counts before it.
  ASSERT_EQ(out.size(), 24u + 24 + 21 + 11 + 18);
  expectLines(out, 0, kPage1Text, "page 1");
  // Page 2 is the help page with three lines of its own.
  std::vector<std::string> page2(out.begin() + 24, out.begin() + 48);
  EXPECT_EQ(page2[0], "When the MURAVELT window is displayed, you can perform the following functions:");
  EXPECT_EQ(page2[10], "Press the RETURN key to select the high lighted file.");
  EXPECT_EQ(page2[23], "F3  allows you to resize the File Selector Window.");
  // Left out are 0, 10 and 23, the three lines worded differently from the F1 page and compared
  // just above. A change to any other line of kHelpText has to hold for both pages.
  for (size_t i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
    EXPECT_EQ(page2[i], kHelpText[i]) << "page 2 line " << i + 1;
  expectLines(out, 48, kPage3Text, "page 3");
  expectLines(out, 69, kPage4Text, "page 4");
  expectLines(out, 80, kPage5Text, "page 5");
  // 5 lines of text and 7 of window come first, hence 12.
  expectLines(out, 80 + 12, kPage5After, "page 5, after the example");
  const std::string lead = "PgUp key will also display more files.  Let's select file ";
  EXPECT_EQ(out[80 + 15].substr(0, lead.size()), lead);
  EXPECT_EQ(out[80 + 15].substr(out[80 + 15].size() - 3), " by");
  EXPECT_EQ(out[80 + 16], kPage5Line17);
}

TEST_F(SelectorTest, HelpPageIsWrittenByteForByte) {
  mem.stdoutScreen = false;
  // F1 opens the help, any key closes it, and ESC then cancels the selector, which exits 0 in this
  // form. Exactly 24 lines also means the window itself put nothing on standard output.
  mem.keys(rawkey::kF1).keys("k").keys("\x1b");
  EXPECT_EQ(run({}), 0);
  std::vector<std::string> out = splitLines(mem.stdoutText);
  ASSERT_EQ(out.size(), 24u);
  expectLines(out, 0, kHelpText, "help page");
}

}  // namespace
