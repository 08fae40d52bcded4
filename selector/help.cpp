// The F1 help page and the five documentation pages, written as console
// output lines on a cleared screen, and the prompt that ends every page on
// the bottom row.
#include <cstring>

#include "console/backend.h"
#include "console/helpers.h"
#include "console/teletype.h"
#include "console/vio.h"
#include "selector/screen_keys.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

const char* const kHelpPage[24] = {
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

const char* const kPage1[24] = {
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

// Null pointers until buildPages fills them, so it is reached through documentationPageLines,
// which builds first.
const char* g_page2[24];

const char* const kPage4[11] = {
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

// The example directory D:\KRENT as the window lists it: the entries of the
// first page (four columns of six), then the files of the second.
const char* const kExampleFirstPage[24] = {
    " <KEY-IT-IN>",  " <-A->",        " <-C->",      " <-D->",      " ..",           " AUTOEXEC.KRT",
    " CUSTOMER.DAT", " CUSTOMER.SRT", " DEMO.BAT",   " FIELDS.DOC", " INSTALL.EXE",  " INVOICE.DAT",
    " KAVO.EXE",     " KRENT.DOC",    " KRENT.EXE",  " KRENT.HLP",  " KRENTMSG.TXT", " MERGE.EXE",
    " MURAVELT.EXE", " NAMES.DAT",    " ORDERS.DAT", " PARTS.DAT",  " README.DOC",   " REPORT.FMT",
};
// Twelve names make three rows of four columns. Read down the columns, SAMPLE2.KRT at index 3 is
// the top of the second column.
const char* const kExampleSecondPage[12] = {
    " SALES.DAT",   " SALES.SRT", " SAMPLE1.KRT",  " SAMPLE2.KRT", " SAMPLE3.KRT", " SAMPLE4.KRT",
    " SAMPLE5.KRT", " SORT.CFG",  " SORTKEYS.DOC", " STOCK.DAT",   " STOCK.SRT",   " SUPPLIER.DAT",
};
// The same title is spelled out again in the SET TITLE command on the third page, so the two have
// to change together.
constexpr const char* kExampleTitle = "Directory of KRENT\\*.*";
constexpr const char* kExamplePath = "D:\\KRENT\\*.*";
// Must be one of the names in kExampleSecondPage, since the fifth page tells the reader to pick it
// from that window.
constexpr const char* kExampleChosen = "SAMPLE2.KRT";

constexpr int kExampleColumns = 4;
constexpr int kExampleWidth = kNameColumns * kExampleColumns;  // inside the frame
constexpr int kExampleLine = kExampleWidth + 3;                // with both frame lines and the terminator

// Holds both example windows back to back. Each takes two frame lines, two header rows and its
// rows of names: 10 lines for the first with six rows, 7 for the second with three, 17 together.
char g_exampleLines[17][kExampleLine];
char g_page5Line16[96];
char g_page5Line18[64];
// Eleven lines of text and the ten of the first window. The window entries point into
// g_exampleLines, which therefore has to stay in place as long as the pages are used.
const char* g_page3[21];
// Five lines of text, the seven of the second window, then six more.
const char* g_page5[18];
bool g_pagesBuilt = false;

// A frame line: corners, horizontal line, the title centred as the window
// centres it, and an optional six-character marker before the right corner.
void frameLine(char* out, char leftCorner, char rightCorner, const char* title, const char* marker,
               const char* leftText) {
  // The whole line is laid down first and the other parts are copied over it without their
  // terminators, so the line runs on unbroken around them and ends only at the 0 written after the
  // right corner.
  std::memset(out, '\xC4', kExampleWidth + 2);
  out[0] = leftCorner;
  out[kExampleWidth + 1] = rightCorner;
  out[kExampleWidth + 2] = 0;
  if (title) {
    // The title must be shorter than kExampleWidth, as nothing here cuts it. The 22 characters of
    // kExampleTitle start (kExampleWidth - 23) / 2 columns after the left corner.
    int len = int(std::strlen(title));
    std::memcpy(out + 1 + (kExampleWidth - len - 1) / 2, title, size_t(len));
  }
  if (marker) std::memcpy(out + kExampleWidth + 1 - 6, marker, 6);
  // Copied last and from column 0, so it replaces the left corner: the bottom line begins with the
  // F of "F1=HELP".
  if (leftText) std::memcpy(out, leftText, std::strlen(leftText));
}

// Cell k starts at column 1 + kNameColumns * k, and the blanks laid down first pad short cells. A
// null cell stays blank. A cell longer than kNameColumns would be overwritten by its right
// neighbour, or in the last column run over the frame.
void insideLine(char* out, const char* const* cells, int cellCount) {
  std::memset(out, ' ', kExampleWidth + 2);
  out[0] = '\xB3';
  out[kExampleWidth + 1] = '\xB3';
  out[kExampleWidth + 2] = 0;
  for (int k = 0; k < cellCount; ++k)
    if (cells[k]) std::memcpy(out + 1 + kNameColumns * k, cells[k], std::strlen(cells[k]));
}

// One example window: frame, the two header rows, `rows` rows of names
// filled column by column, bottom frame with "F1=HELP" and " PgDn ".
int exampleWindow(char (*lines)[kExampleLine], const char* const* names, int rows, bool pgUp) {
  // Returns the number of lines written, always rows + 4, which the caller uses to place the next
  // window. `names` must hold rows * kExampleColumns entries.
  int n = 0;
  frameLine(lines[n++], '\xDA', '\xBF', kExampleTitle, pgUp ? " PgUp " : nullptr, nullptr);
  const char* header[1] = {"Directory of:  "};
  insideLine(lines[n++], header, 1);
  const char* path[1] = {kExamplePath};
  insideLine(lines[n++], path, 1);
  for (int r = 0; r < rows; ++r) {
    const char* cells[kExampleColumns];
    // Neighbours in a row are `rows` entries apart. With six rows, row 0 takes names 0, 6, 12 and
    // 18: <KEY-IT-IN>, CUSTOMER.DAT, KAVO.EXE and MURAVELT.EXE.
    for (int k = 0; k < kExampleColumns; ++k) cells[k] = names[k * rows + r];
    insideLine(lines[n++], cells, kExampleColumns);
  }
  frameLine(lines[n++], '\xC0', '\xD9', nullptr, " PgDn ", "F1=HELP");
  return n;
}

// Fills the pages that are put together at run time, on the first call only. Later calls return at
// once, so callers may ask for it every time.
void buildPages() {
  if (g_pagesBuilt) return;
  g_pagesBuilt = true;
  // Only the pointers are copied, so the replacements below leave kHelpPage as showHelp displays
  // it.
  for (int i = 0; i < 24; ++i) g_page2[i] = kHelpPage[i];
  g_page2[0] = "When the MURAVELT window is displayed, you can perform the following functions:";
  g_page2[10] = "Press the RETURN key to select the high lighted file.";
  g_page2[23] = "F3  allows you to resize the File Selector Window.";

  static const char* const kPage3Text[11] = {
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
  int first = exampleWindow(g_exampleLines, kExampleFirstPage, 6, false);
  int second = exampleWindow(g_exampleLines + first, kExampleSecondPage, 3, true);
  for (int i = 0; i < 11; ++i) g_page3[i] = kPage3Text[i];
  for (int i = 0; i < first; ++i) g_page3[11 + i] = g_exampleLines[i];

  g_page5[0] = "A reverse video cursor shows the current selection. The PgDn in the lower";
  g_page5[1] = "right hand corner of the window indicates that there are more files, and ";
  g_page5[2] = "that you can see them by pressing PgDn.  If PgDn were pressed the display ";
  g_page5[3] = "would change as shown below:";
  g_page5[4] = "";
  // Fills entries 5 to 11; the fixed indices that follow rely on the window being seven lines
  // high.
  for (int i = 0; i < second; ++i) g_page5[5 + i] = g_exampleLines[first + i];
  g_page5[12] = "";
  g_page5[13] = "PgDn is still displayed indicating that there are yet more files to see.  PgUp";
  g_page5[14] = "is also displayed in the upper right hand corner, indicating that pressing the";
  // The chosen name is joined in here and in the result line below, so both follow kExampleChosen.
  // The finished sentence takes 72 characters of the 96-byte buffer.
  copyText(g_page5Line16, sizeof g_page5Line16, "PgUp key will also display more files.  Let's select file ");
  appendText(g_page5Line16, sizeof g_page5Line16, kExampleChosen);
  appendText(g_page5Line16, sizeof g_page5Line16, " by");
  g_page5[15] = g_page5Line16;
  g_page5[16] = "moving the cursor to it and pressing return.  MURAVELT.$$$ will contain:";
  copyText(g_page5Line18, sizeof g_page5Line18, "D:\\KRENT\\");
  appendText(g_page5Line18, sizeof g_page5Line18, kExampleChosen);
  g_page5[17] = g_page5Line18;
}

void writeLines(const char* const* lines, int count) {
  for (int i = 0; i < count; ++i) writeOutputLine(lines[i]);
}

}  // namespace

int documentationPageCount() { return 5; }

// Pages are numbered from 0. The lines belong to this module and stay valid, so the caller must
// not free them. Each count repeats the size of its array by hand and has to change with it. A
// page out of range gives null and 0, which writeLines takes as nothing to write.
int documentationPageLines(int page, const char* const** lines) {
  buildPages();
  switch (page) {
    case 0:
      *lines = kPage1;
      return 24;
    case 1:
      *lines = g_page2;
      return 24;
    case 2:
      *lines = g_page3;
      return 21;
    case 3:
      *lines = kPage4;
      return 11;
    case 4:
      *lines = g_page5;
      return 18;
    default:
      *lines = nullptr;
      return 0;
  }
}

// Borrows the end of the bottom row for the prompt and puts it back after the key, so the page's
// own text there survives.
void waitPrompt() {
  // Sixty bytes are 30 cells of character and attribute, columns 50 to 79. The prompt covers
  // columns 53 to 78, inside that range; a longer or moved prompt needs the saved range checked
  // again.
  uint8_t save[60];
  int length = sizeof save;
  VioReadCellStr(save, &length, screenLastRow(), 50);
  // Drops keys typed ahead, which would otherwise dismiss the page before it could be read.
  KbdFlushBuffer();
  static const char kPrompt[26] = "Press any key to continue";  // and its terminating 0, shown as a blank
  VioWrtCharStrAtt(kPrompt, 26, screenLastRow(), 53, 8);
  waitForKey();
  VioWrtCellStr(save, length, screenLastRow(), 50);
}

// Takes its text straight from kHelpPage, without buildPages. Only the cells under the prompt are
// put back afterwards; the help text is left on the screen when this returns.
void showHelp(SelectorState& s) {
  VioSetCurPos(0, 0);
  clearScreenSelector(s.clearAttr);
  writeLines(kHelpPage, 24);
  waitPrompt();
}

void showDocumentation(SelectorState& s) {
  VioSetCurPos(0, 0);
  // Every page waits for a key, the last one included, and which key it was makes no difference:
  // the pages run through in order to the end.
  for (int page = 0; page < documentationPageCount(); ++page) {
    const char* const* lines;
    int count = documentationPageLines(page, &lines);
    clearScreenSelector(s.clearAttr);
    writeLines(lines, count);
    waitPrompt();
  }
}
