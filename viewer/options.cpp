// The viewer's command line: -D, -L, -Fnn, -Wtr,tc,#r,#c and -Cn,b,r in front
// of the file name, after the same options from the KAVO environment
// variable, and the number reading every value goes through; --help,
// --version and --fit, and "--" to end the options before a name that
// begins with "-".
#include "viewer/options.h"

#include <cstring>
#include <string>
#include <vector>

#include "console/backend.h"
#include "viewer/bounds.h"
#include "viewer/viewer_state.h"

namespace {

int16_t clampMax(int v, int most) { return int16_t(v > most ? most : v); }

// The pieces of a comma-separated value: where each begins.
int splitPieces(const char* value, const char* pieces[], int most) {
  int n = 0;
  const char* p = value;
  while (n < most) {
    pieces[n++] = p;
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return n;
}

void setWindow(ViewerState& s, const char* value) {
  s.windowAsked = true;
  const char* piece[4];
  int n = splitPieces(value, piece, 4);
  // Sums are taken in int: a value near the 16-bit limit must not wrap into
  // a small or negative row.
  if (n >= 1) {
    int tr = readNumber(piece[0]);
    if (tr < 0) tr = 0;
    s.topRow = clampMax(tr + 1, fullTextBottomRow() - kLeastRowSpan);
  }
  if (n >= 2) {
    int tc = readNumber(piece[1]);
    if (tc < 0) tc = 0;
    s.leftCol = clampMax(tc, screenLastCol() - kLeastColSpan - 1);
  }
  if (n >= 3) {
    int rows = readNumber(piece[2]);
    int bottom = rows > 0 ? s.topRow + rows - 1 : fullTextBottomRow();
    if (bottom > fullTextBottomRow()) bottom = fullTextBottomRow();
    if (bottom - s.topRow < kLeastRowSpan) bottom = s.topRow + kLeastRowSpan;
    s.bottomRow = int16_t(bottom);
  }
  if (n >= 4) {
    int cols = readNumber(piece[3]);
    int right = cols > 0 ? s.leftCol + cols : screenLastCol();
    if (right > screenLastCol()) right = screenLastCol();
    if (right - s.leftCol < kLeastColSpan) right = s.leftCol + kLeastColSpan;
    s.rightCol = int16_t(right);
  }
  // A later -W may move the corner past what an earlier one left as the far
  // edges: the window keeps its least size whatever the order.
  if (s.bottomRow - s.topRow < kLeastRowSpan) s.bottomRow = int16_t(s.topRow + kLeastRowSpan);
  if (s.rightCol - s.leftCol < kLeastColSpan) s.rightCol = int16_t(s.leftCol + kLeastColSpan);
}

void setColours(ViewerState& s, const char* value) {
  const char* piece[3];
  int n = splitPieces(value, piece, 3);
  if (n >= 1) s.normalAttr = readNumber(piece[0]);
  if (n >= 2) s.brightAttr = readNumber(piece[1]);
  if (n >= 3) s.reverseAttr = readNumber(piece[2]);
}

const char kUsage[] =
    "Usage: kavo [-D] [-Fnn] [-Wtr,tc,#r,#c] [-Cn,b,r] [--] filename\n"
    "Shows the file in an 80 by 25 screen, top left; KAVO holds options (KAVO=-L).\n"
    "\n"
    "  -D             comma-delimited file: marking writes the field's number\n"
    "  -L             any size, streams (cmd | kavo -L); output no terminal: copied\n"
    "  -Fnn           fixed-length records of nn bytes (1 to 4096)\n"
    "  -Wtr,tc,#r,#c  window: corner row tr, column tc (from 0), #r rows, #c columns\n"
    "  -Cn,b,r        colours 0-255: n normal, b high intensity, r reverse video\n"
    "  --fit          the whole terminal as the screen, following it when resized\n"
    "  --wrap         long lines fold onto the rows below (not in the hex view)\n"
    "  --text --ansi  characters, tabs (--tabs=N, 1-32), overstrike; --ansi: colours\n"
    "  --keys=less    the keys of less: j k Space b d u g G p / ? n N F h q r ZZ\n"
    "  --regex        / and ? take PCRE2 regular expressions (^R: one search plain)\n"
    "  --quit-if-one-screen  an input that fits in the window is written out\n"
    "  --number       each line's number in a gutter before the text, as less -N\n"
    "  --help, --version  this text, the version\n"
    "  --             ends the options (kavo -- -x.txt shows the file -x.txt)\n"
    "Keys: arrows, PgUp, PgDn scroll, a count first repeats a key (5 PgDn); ^Home,\n"
    "^End the top, the bottom; Home, End the line's ends; Tab, Shift-Tab 10 columns;\n"
    "F3 hex view; F5 marks a field into kavo$$$$.$$$; / or F7, ? search forward,\n"
    "backward, N again; 30G line 30, G the end; 50% half-way; F follows the growing\n"
    "end (-L) until a key; ] [ next, previous file (-L a b c); F1 help; ESC quits.\n"
    "Exit status: 0 quit, 2 usage shown, 4 file not opened (or no terminal, no\n"
    "memory), 5 no memory for the file, 12 read error.\n";

// Whether the letter's value, left off its own argument, is the next one.
bool takesValue(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
  return letter == 'W' || letter == 'C' || letter == 'F';
}

}  // namespace

const char* viewerUsageText() { return kUsage; }

bool applyLongOption(ViewerState& s, const char* option) {
  if (std::strcmp(option, "--text") == 0) {
    s.textView = true;
    return true;
  }
  if (std::strcmp(option, "--ansi") == 0) {
    s.textView = true;
    s.textOptions.ansi = true;
    return true;
  }
  if (std::strncmp(option, "--tabs=", 7) == 0) {
    // 1 to 32 in plain digits; anything else is an option the viewer does not know.
    const char* digits = option + 7;
    int n = 0, count = 0;
    for (; digits[count] >= '0' && digits[count] <= '9' && count < 3; ++count)
      n = n * 10 + (digits[count] - '0');
    if (count == 0 || digits[count] != '\0' || n < kLeastTabStop || n > kMostTabStop) return false;
    s.textOptions.tabStop = n;
    return true;
  }
  if (std::strcmp(option, "--keys=less") == 0 || std::strcmp(option, "--keys=kavo") == 0) {
    s.lessKeys = option[7] == 'l';
    return true;
  }
  if (std::strcmp(option, "--wrap") == 0) {
    s.wrap.on = true;
    return true;
  }
  if (std::strcmp(option, "--regex") == 0) {
    s.search.regexDefault = true;
    return true;
  }
  if (std::strcmp(option, "--number") == 0) {
    s.numberLines = true;
    return true;
  }
  if (std::strcmp(option, "--quit-if-one-screen") == 0) {
    s.quitIfOneScreen = true;
    return true;
  }
  if (std::strcmp(option, "--fit") == 0) {
    s.fitScreen = true;
    fitScreenToTerminal();
    if (!s.windowAsked) {
      s.bottomRow = int16_t(fullTextBottomRow());
      s.rightCol = int16_t(screenLastCol());
    }
    return true;
  }
  return false;
}

const char* viewerInfoText(int argc, char** argv) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    const char* arg = argv[i++];
    if (std::strcmp(arg, "--") == 0) break;
    if (std::strcmp(arg, "--help") == 0) return kUsage;
    if (std::strcmp(arg, "--version") == 0) return "kavo " KQ_VERSION "\n";
    if (arg[1] != '-' && takesValue(arg[1]) && arg[2] == '\0' && i < argc) ++i;
  }
  return nullptr;
}

void takeInfoOptions(const char* text) {
  if (text) exitWithInfoText("kavo", text);
}

int parseOptions(ViewerState& s, int argc, char** argv) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    const char* arg = argv[i++];
    if (std::strcmp(arg, "--") == 0) break;
    // Answered before the run, by the scan for them; in KAVO, passed over.
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0) continue;
    if (applyLongOption(s, arg)) continue;
    char letter = arg[1];
    if (letter == '\0') continue;  // a lone "-"
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter == 'D') {
      s.commaDelimited = 1;
      continue;
    }
    if (letter == 'L') {
      s.indexMode = true;
      continue;
    }
    if (letter != 'W' && letter != 'C' && letter != 'F') {
      // Held until the terminal is given back: the screen would clear it at once.
      holdOutput(HeldStream::stdErr, arg);
      holdOutput(HeldStream::stdErr, " -- Unknown Flag\n");
      continue;
    }
    const char* value = arg + 2;
    if (*value == '\0') {
      // The value is the next argument; with none left, the defaults stay.
      if (i >= argc) continue;
      value = argv[i++];
    }
    // A -W or -C here takes the place of one from the environment, not
    // just the pieces it gives.
    if (letter == 'W' && s.environmentWindow) {
      ViewerState fresh;
      s.topRow = fresh.topRow, s.leftCol = fresh.leftCol, s.bottomRow = fresh.bottomRow,
      s.rightCol = fresh.rightCol;
      s.environmentWindow = false;
    }
    if (letter == 'C' && s.environmentColours) {
      ViewerState fresh;
      s.normalAttr = fresh.normalAttr, s.brightAttr = fresh.brightAttr, s.reverseAttr = fresh.reverseAttr;
      s.environmentColours = false;
    }
    if (letter == 'W')
      setWindow(s, value);
    else if (letter == 'C')
      setColours(s, value);
    else
      s.recordLength = readNumber(value);
  }
  return i;
}

void parseEnvironmentOptions(ViewerState& s, const char* value) {
  if (!value) return;
  std::vector<std::string> words;
  for (const char* p = value; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (p > start) words.emplace_back(start, p);
  }
  std::vector<char*> argv{const_cast<char*>("kavo")};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Options only: a word that is not one ends them, as a file name would.
  int end = parseOptions(s, int(argv.size()) - 1, argv.data());
  for (int i = 1; i < end; ++i) {
    char letter = argv[i][1];
    if (letter == 'W' || letter == 'w') s.environmentWindow = true;
    if (letter == 'C' || letter == 'c') s.environmentColours = true;
  }
}
