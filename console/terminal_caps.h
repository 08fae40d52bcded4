// What the terminal can do, read from terminfo (ncursesw's tinfo layer), and
// the strings that take its screen and give it back.
#pragma once
#include <string>

#include "console/terminal_output.h"

struct TerminalStrings {
  std::string enter;  // taking the screen
  std::string leave;  // giving it back: colours reset, cursor shown, screen left
};

// Fills caps and strings for $TERM on fd; NO_COLOR and the locale are heeded.
// False, with *why set, when terminfo does not know $TERM or it cannot place
// the cursor (dumb, a printing terminal): the screen cannot be drawn there.
bool loadTerminalCaps(int fd, bool alternateScreen, TerminalCaps* caps, TerminalStrings* strings,
                      std::string* why);

// True when the environment's locale (LC_ALL, LC_CTYPE, LANG) has UTF-8
// characters: from the codeset in its name where it has one, else from the
// locale itself. The process's own locale is left as it was.
bool localeIsUtf8();
