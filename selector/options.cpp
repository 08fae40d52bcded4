// The selector's long options: --print and --output=FILE (the host form of
// the result), --fit (a screen of the terminal's size), --help and --version,
// read from QUORVANE_OPTS and then from the arguments before the pattern. No
// pattern begins with "--", and "--" alone ends the options, so every
// positional argument means what it did.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/backend.h"
#include "console/std_streams.h"
#include "selector/selector_state.h"

namespace {

// Both --help and selectorUsageText hand out this text. It is written by hand, so an option added
// to takeOption has to be added here as well.
const char kUsage[] =
    "Usage: quorvane [--print | --output=FILE] [options] [--] [pathname [urc ulc\n"
    "                rows cols normal reverse highlight [resultfile title...]]]\n"
    "       quorvane /h | -h | /help    the documentation pages\n"
    "\n"
    "Lists the files matching pathname (default *.*) in a window on the terminal\n"
    "and hands on the one chosen. By default it goes to MURAVELT.$$$ (or to\n"
    "resultfile) as an upper-cased console path (C:\\HOME\\ANN\\NOTES.TXT) and CR LF.\n"
    "\n"
    "  --print          the chosen file's host path to standard output\n"
    "  --output=FILE    the same into FILE, replaced whole (either: LF-ended, nothing\n"
    "                   after ESC; exit 0 chosen, 1 cancelled, 2 not written)\n"
    "  --all            names beginning with . are listed too, after the others\n"
    "  --directory      only directories; Enter on \" .\" chooses the one listed\n"
    "  --print0         as --print, each path ended by NUL: any name can be chosen\n"
    "  --filter         typed characters narrow the list, best match first (as fzf)\n"
    "  --multi          Insert or ^T marks files; Enter hands on every one marked\n"
    "  --fit            the screen is the terminal's size; a resize refits the window\n"
    "  --text           names and the filter in the host's characters (UTF-8)\n"
    "  --help, --version  this text, the version; -- ends the options\n"
    "QUORVANE_OPTS holds options read before the command line's.\n"
    "\n"
    "Keys: arrows, PgUp, PgDn, Home, End move; a letter finds a file; Enter\n"
    "chooses (a directory or a drive is listed next); Tab types a name or a path;\n"
    "F2 moves the window, F3 resizes it; F1 help; ESC cancels.\n";

// A text in o.error is what marks the options as wrong: answerInfoOptions and takeInfoOptions test
// its first character, not the result of readLongOptions. A long argument is cut to the size of
// the store.
void setError(LongOptions& o, const char* what, const char* arg) {
  std::snprintf(o.error, sizeof o.error, "quorvane: %s%s (quorvane --help lists the options)\n", what, arg);
}

// One option; `next` is the word after it, for "--output FILE". Returns the
// words used (1 or 2), or 0 when the option is wrong.
int takeOption(LongOptions& o, const char* arg, const char* next) {
  if (std::strcmp(arg, "--help") == 0) {
    o.help = true;
    return 1;
  }
  if (std::strcmp(arg, "--version") == 0) {
    o.version = true;
    return 1;
  }
  if (std::strcmp(arg, "--fit") == 0) {
    o.fit = true;
    return 1;
  }
  if (std::strcmp(arg, "--text") == 0) {
    o.text = true;
    return 1;
  }
  if (std::strcmp(arg, "--all") == 0) {
    o.all = true;
    return 1;
  }
  if (std::strcmp(arg, "--directory") == 0) {
    o.directory = true;
    return 1;
  }
  if (std::strcmp(arg, "--filter") == 0) {
    o.filter = true;
    return 1;
  }
  if (std::strcmp(arg, "--multi") == 0) {
    o.multi = true;
    return 1;
  }
  if (std::strcmp(arg, "--print0") == 0) {
    // As --print, unless --output names where the paths go.
    if (o.form == ResultForm::resultFile) o.form = ResultForm::print;
    // Kept apart from the form, so --print0 and --output=FILE give NUL-ended paths in FILE in
    // either order.
    o.nulEnded = true;
    return 1;
  }
  if (std::strcmp(arg, "--print") == 0) {
    // The last of --print and --output decides, so --print after --output=FILE goes to standard
    // output.
    o.form = ResultForm::print;
    return 1;
  }
  const char* file = nullptr;
  int used = 1;
  if (std::strncmp(arg, "--output=", 9) == 0) {
    file = arg + 9;
  } else if (std::strcmp(arg, "--output") == 0) {
    // The next word is taken whatever it looks like: in "--output --print" the file is named
    // --print. With no next word this is null, which the check below refuses together with an
    // empty "--output=".
    file = next;
    used = 2;
  } else {
    setError(o, "unknown option ", arg);
    return 0;
  }
  if (!file || !file[0]) {
    setError(o, "--output needs a file name", "");
    return 0;
  }
  if (!prepareReplace(o.output, file)) {
    setError(o, "the output file's name is too long: ", file);
    return 0;
  }
  // Set only once the name has been accepted, so a refused --output leaves the form as it was.
  o.form = ResultForm::output;
  return used;
}

// The words of QUORVANE_OPTS: split at blanks, with '...', "..." and a
// backslash quoting as a shell does, so a FILE may hold blanks.
bool splitWords(const char* text, std::vector<std::string>& words) {
  const char* p = text;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\n') ++p;
    if (!*p) return true;
    std::string word;
    while (*p && *p != ' ' && *p != '\t' && *p != '\n') {
      if (*p == '\'' || *p == '"') {
        char quote = *p++;
        while (*p && *p != quote) {
          // Inside double quotes a backslash quotes only a double quote or another backslash, and
          // otherwise stays in the word. Inside single quotes it is an ordinary character.
          if (quote == '"' && *p == '\\' && (p[1] == '"' || p[1] == '\\')) ++p;
          word += *p++;
        }
        // The text ended before the closing quote.
        if (!*p) return false;
        ++p;
      } else if (*p == '\\' && p[1]) {
        // The character after the backslash is taken as it is, even a blank or a quote. A
        // backslash that ends the text has nothing to quote and is kept by the branch below.
        word += p[1];
        p += 2;
      } else {
        word += *p++;
      }
    }
    // An empty pair of quotes still makes a word, an empty one.
    words.push_back(word);
  }
}

// With both options given, --help wins.
const char* infoText(const LongOptions& o) { return o.help ? kUsage : "quorvane " KQ_VERSION "\n"; }

}  // namespace

const char* selectorUsageText() { return kUsage; }

// The environment's words come first, so the command line can override the form they chose. False
// means o.error is filled.
bool readLongOptions(LongOptions& o, int argc, char** argv) {
  o = LongOptions{};
  if (const char* env = std::getenv("QUORVANE_OPTS")) {
    std::vector<std::string> words;
    if (!splitWords(env, words)) {
      setError(o, "QUORVANE_OPTS: a quote is not closed", "");
      return false;
    }
    for (size_t i = 0; i < words.size();) {
      const char* next = i + 1 < words.size() ? words[i + 1].c_str() : nullptr;
      // rfind from position 0 only asks whether the word begins with "--". A bare "--" is refused
      // too, as no positional arguments can follow in the environment. The file name after
      // --output never gets here, since takeOption has used it.
      if (words[i].rfind("--", 0) != 0 || words[i] == "--") {
        setError(o, "QUORVANE_OPTS holds a word that is not an option: ", words[i].c_str());
        return false;
      }
      int used = takeOption(o, words[i].c_str(), next);
      if (used == 0) return false;
      i += size_t(used);
    }
  }
  int i = 1;
  while (i < argc && std::strncmp(argv[i], "--", 2) == 0) {
    if (argv[i][2] == 0) {
      ++i;
      break;
    }
    int used = takeOption(o, argv[i], i + 1 < argc ? argv[i + 1] : nullptr);
    if (used == 0) return false;
    i += used;
    // Words after --help or --version are not read, so a wrong option behind them is not reported.
    if (o.help || o.version) break;
  }
  // The words used, without the program's name but with a closing "--". For "quorvane --fit --
  // *.TXT" i ends at 3 and taken is 2, so main's argv + 2 has the pattern at index 1.
  o.taken = i - 1;
  // FILE in a directory that is not there is told before the window, not
  // after the user has chosen.
  if (o.form == ResultForm::output && !o.help && !o.version) {
    std::string dir = o.output.path;
    size_t slash = dir.rfind('/');
    // "out.txt" gives ".", "/out.txt" gives "/", and "a/b/out.txt" gives "a/b".
    dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    struct stat st;
    // A path that exists but is no directory makes stat succeed without setting errno, so ENOTDIR
    // is supplied for the message.
    int err = stat(dir.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    if (err != 0) {
      std::snprintf(o.error, sizeof o.error, "quorvane: cannot write the result to %s: %s\n", o.output.path,
                    std::strerror(err));
      return false;
    }
  }
  return true;
}

// Returns the exit code, or -1 when the program should go on to the selector. An error comes
// before --help, so wrong options in QUORVANE_OPTS give 2 even when help is asked for.
int answerInfoOptions(const LongOptions& o) {
  if (o.error[0]) {
    std::fputs(o.error, stderr);
    return 2;
  }
  if (!o.help && !o.version) return -1;
  if (int err = writeStandardOutputText(infoText(o)); err != 0) {
    std::fprintf(stderr, "quorvane: standard output: %s\n", std::strerror(err));
    return 1;
  }
  return 0;
}

// The same order as answerInfoOptions, error first, but it ends the program itself instead of
// returning a code. It returns only when there is nothing to answer.
void takeInfoOptions(const LongOptions& o) {
  if (o.error[0]) {
    holdOutput(HeldStream::stdErr, o.error);
    exitProgram(2);
  }
  if (o.help || o.version) exitWithInfoText("quorvane", infoText(o));
}
