// The viewer's two help texts: the usage screen (no file named, or F1) and the
// field-marking help (F1 while marking). Each clears the screen, writes its
// lines through the run-time's line output and waits for one key.
#include "viewer/help.h"

#include "console/console.h"
#include "viewer/screen_keys.h"
#include "viewer/viewer_state.h"

namespace {

// Each entry is one writeOutputLine call, and a blank row is an entry of a single space. The
// prompt has to stay last, because showHelp adds none of its own and waits for a key right after
// the final entry. The text is only shown: changing an option or key here changes nothing in how
// it is handled.
const char* const kUsageLines[] = {
    "KAVO -- File Viewer  Version 1.1 ",
    " ",
    "Usage is:  KAVO [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] filename ",
    "where: filename is name of file to display ",
    "       -Fnn           Records are fixed length, nn bytes. 1 <= nn <= 4096 ",
    "       -Wtr,tc,#r,#c  Display in Window.  Upper left corner is tr,tc (from 0) ",
    "                      Window is #r rows high, #c columns wide. #r >= 8, #c >= 32 ",
    "       -Cn,b,r        Window Color is: n -- normal, b -- high intensity,  ",
    "                      r -- reverse video.  Use color numbers 0-255. ",
    "       -D             Comma Delimitted File ",
    " ",
    "Arrow keys     scroll file left, right, up and down ",
    "PgUp and PgDn  scroll file up, down 1 Screen ",
    "TAB, SHIFT-TAB scroll file right, left 10 columns ",
    " ",
    "Any of the above keys may be preceded by a repeat count, eg 5PgDn causes ",
    "PgDn key to be pressed 5 times. ",
    " ",
    "^Home, ^End    scroll to top, bottom of file ",
    "Home, End      scroll to left or right end of line ",
    "F1             displays help ",
    "F3             toggles HEX display ",
    "F5             marks fields for KRENT, Field info written to kavo$$$$.$$$ ",
    "ESC            Quits ",
    "                                    Press any key to return to file display.",
};

// The usage screen under --keys=less: the same options, less's keys.
const char* const kLessUsageLines[] = {
    "KAVO -- File Viewer  Version 1.1           Keys: less (--keys=less) ",
    " ",
    "Usage is:  KAVO [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] filename ",
    "where: filename is name of file to display ",
    "       -Fnn           Records are fixed length, nn bytes. 1 <= nn <= 4096 ",
    "       -Wtr,tc,#r,#c  Display in Window.  Upper left corner is tr,tc (from 0) ",
    "                      Window is #r rows high, #c wide. #r >= 8, #c >= 32 ",
    "       -Cn,b,r        Window Color is: n -- normal, b -- high intensity,  ",
    "                      r -- reverse video.  Use color numbers 0-255. ",
    "       -D             Comma Delimitted File ",
    " ",
    "j e ^N ^E Enter Down  down a line      k y ^P ^Y Up   up a line ",
    "Space f ^F ^V PgDn    down a page      b ^B PgUp      up a page ",
    "d ^D, u ^U            down, up half a window ",
    "g <, G >              first line, last page; after a count N: line N ",
    "p %                   N percent into the file ",
    "/ ?  n  N             search forward, backward; again; again the other way ",
    "F                     follow the file as it grows (-L); any key stops ",
    "Arrows, TAB, SHIFT-TAB  scroll 1 line or column, 10 columns ",
    "Home, End, ^Home, ^End  line's start, end; top, bottom of file ",
    "A count typed first repeats a key, eg 5j moves down 5 lines. ",
    "h H F1 help   F3 HEX display   F5 marks fields for KRENT, into kavo$$$$.$$$ ",
    "r ^L ^R repaint   q Q ZZ ESC F10 quit ",
    "                                    Press any key to return to file display.",
};

// Two entries carry control characters, left to writeOutputLine to act on: the tabs in ESC's entry
// and the newline that opens the prompt's. The rows taken on screen therefore need not equal the
// 19 entries.
const char* const kMarkHelpLines[] = {
    "Mark a field. ",
    " ",
    "Use this function to define a field to KRENT. ",
    " ",
    "When you press the F5 key, the current character on the current row is marked. ",
    "The following keys are available: ",
    "Right Arrow -- Moves cursor 1 position right and marks the next character. ",
    "Left  Arrow -- Moves cursor 1 position left and unmarks one character. ",
    "TAB         -- Moves cursor 10 positions right, marks next 10 characters. ",
    "SHIFT-TAB   -- Moves cursor 10 positions left, unmarks next 10 characters. ",
    " ",
    "The above keys may be preceded with a repeat count.  If specified the key ",
    "functions is repeated the the specified count. ",
    " ",
    "HOME        -- Moves cursor and marks first character in field. ",
    "END         -- Moves cursor and marks to last character in record. ",
    "ENTER       -- Saves starting position, length in KAVO$$$$.$$$.  Quits. ",
    "ESC\t\t   -- Quits without saving. ",
    "\nPress any key to continue ...",
};

// Taking the array by reference lets N be deduced, 25 for kUsageLines and 19 for kMarkHelpLines,
// so the tables need neither a count nor an end marker. As a plain pointer the length would be
// lost and the range-for would not compile. The file's window is not painted again here; that is
// left to the caller.
template <size_t N>
void showHelp(const ViewerState& s, const char* const (&lines)[N]) {
  clearScreenViewer(s.clearAttr);
  // writeOutputLine is given no position, so the starting place is set first. It is the screen's
  // corner, not s.topRow and s.leftCol: help ignores the viewer's window.
  VioSetCurPos(0, 0);
  for (const char* line : lines) writeOutputLine(line);
  // Holds the text on the screen; without the wait the caller could paint over it at once. The key
  // is not examined here, so any one will do.
  waitForKey();
}

}  // namespace

void showUsageScreen(const ViewerState& s) {
  // showHelp returns void, so this return only ends the function; without it the other table would
  // follow the key.
  if (s.lessKeys) return showHelp(s, kLessUsageLines);
  showHelp(s, kUsageLines);
}
// The same text serves both key sets, so s.lessKeys is not asked.
void showMarkHelp(const ViewerState& s) { showHelp(s, kMarkHelpLines); }
