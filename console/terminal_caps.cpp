// Terminfo look-ups for the terminal back end. term.h defines macros named
// like common words (lines, columns), so it is included here alone.
#include "console/terminal_caps.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

namespace {

// A terminfo string without its padding marks, or `fallback` when absent.
std::string capString(const char* name, const char* fallback) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return fallback;
  std::string out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

bool hasCap(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// The locale name's own answer where it gives one: a codeset after the dot
// ("C.UTF-8", "de_DE.utf8@euro", "en_GB.ISO-8859-1") or the plain C locale.
// Loading the locale to ask it costs a tenth of a millisecond at every start.
enum class NameSays { kUtf8, kNotUtf8, kUnknown };

NameSays codesetOfName(const char* name) {
  if (std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return NameSays::kNotUtf8;
  const char* dot = std::strchr(name, '.');
  if (!dot) return NameSays::kUnknown;
  const char* end = std::strchr(dot, '@');
  size_t len = end ? size_t(end - dot - 1) : std::strlen(dot + 1);
  if (len == 0) return NameSays::kUnknown;
  bool utf8 = (len == 5 && strncasecmp(dot + 1, "utf-8", 5) == 0) ||
              (len == 4 && strncasecmp(dot + 1, "utf8", 4) == 0);
  return utf8 ? NameSays::kUtf8 : NameSays::kNotUtf8;
}

}  // namespace

bool localeIsUtf8() {
  // The variable that names the character set, as setlocale takes them.
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  if (!name) return false;  // the C locale
  NameSays says = codesetOfName(name);
  if (says != NameSays::kUnknown) return says == NameSays::kUtf8;
  // Asked without keeping it: the programs' own character handling stays in
  // the "C" locale.
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  std::string saved = current ? current : "C";
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
  }
  // A locale that is not installed, with no codeset in its name: not UTF-8.
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

namespace {

// $TERM for a message: what the environment holds may be anything.
std::string shownName(const char* term) {
  std::string out;
  for (const char* p = term; *p && out.size() < 40; ++p) out += *p > ' ' && *p < 0x7F ? *p : '?';
  return out;
}

}  // namespace

bool loadTerminalCaps(int fd, bool alternateScreen, TerminalCaps* caps, TerminalStrings* strings,
                      std::string* why) {
  caps->utf8 = localeIsUtf8();
  int termError = 0;
  const char* term = std::getenv("TERM");
  if (!term || !*term) {
    *why = "TERM is not set";
    return false;
  }
  if (setupterm(const_cast<char*>(term), fd, &termError) != OK) {
    // The library says "not found" whatever kept it from the entry, and its
    // errno is that of the last place it looked; a descriptor that cannot be
    // opened now is the reason when there is one.
    int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (probe < 0) {
      *why = "cannot read the terminal type TERM=" + shownName(term) + ": " + std::strerror(errno);
      return false;
    }
    close(probe);
    *why = "the terminal type TERM=" + shownName(term) + " is not known";
    return false;
  }
  if (!hasCap("cup")) {
    *why = "the terminal TERM=" + shownName(term) + " cannot place the cursor";
    return false;
  }
  int colours = tigetnum(const_cast<char*>("colors"));
  caps->colours = colours >= 16 ? 16 : colours >= 8 ? 8 : 0;
  caps->palette256 = colours >= 256;
  // RGB is ncurses' name for direct colour, Tc tmux's.
  caps->directColour = tigetflag(const_cast<char*>("RGB")) == 1 || tigetflag(const_cast<char*>("Tc")) == 1 ||
                       colours >= 0x1000000;
  caps->backColourErase = tigetflag(const_cast<char*>("bce")) == 1;
  caps->scrollRegion = hasCap("csr");
  caps->scrollLines = hasCap("indn") && hasCap("rin");
  caps->eraseChars = hasCap("ech");
  caps->dim = hasCap("dim");
  caps->repeatChar = hasCap("rep");
  caps->cursorShow = capString("cnorm", "\x1b[?25h");
  caps->cursorHide = capString("civis", "");
  std::string acsc = capString("acsc", "");
  for (size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (uint8_t(acsc[i]) < 128 && uint8_t(acsc[i + 1]) >= 0x20 && uint8_t(acsc[i + 1]) < 0x7F)
      caps->acsMap[uint8_t(acsc[i])] = acsc[i + 1];
  caps->acsEnter = capString("smacs", "");
  caps->acsLeave = capString("rmacs", "");
  if (caps->acsLeave.empty()) caps->acsEnter.clear();
  strings->enter = alternateScreen ? capString("smcup", "") : "";
  // Terminals whose smacs shifts to G1 (screen, tmux, the Linux console)
  // need the line-drawing set designated there first.
  if (!caps->acsEnter.empty() && !caps->utf8) strings->enter += capString("enacs", "");
  strings->leave = "\x1b[0m" + caps->cursorShow + (alternateScreen ? capString("rmcup", "") : "");
  // The renderer leaves its scroll region set: reset it, keeping the cursor.
  if (caps->scrollRegion)
    strings->leave =
        "\x1b"
        "7\x1b[r\x1b"
        "8" +
        strings->leave;
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour && *noColour) {
    caps->colours = 0;
    caps->palette256 = caps->directColour = false;
  }
  return true;
}
