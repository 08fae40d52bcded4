// The search keys of the key loop: the pattern prompt on the status line,
// the search itself with its progress and ESC, the move to the line found,
// "Pattern not found", and the reverse-attribute marks of the matches.
#include "viewer/search_keys.h"

#include <cstdio>
#include <cstring>

#include "console/clock.h"
#include "console/codepage.h"
#include "console/console.h"
#include "console/keydecode.h"
#include "viewer/bounds.h"
#include "viewer/display.h"
#include "viewer/index_mode.h"
#include "viewer/key_loop.h"
#include "viewer/line_access.h"
#include "viewer/long_work.h"
#include "viewer/regex_search.h"
#include "viewer/search.h"
#include "viewer/shown_search.h"
#include "viewer/text_search.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

enum class PromptEnd { giveUp, clearHighlight, enter };

// The prompt's row: the lead and the text typed, and after a character that
// has no code-page byte (which the pattern could not hold) the reason it
// was left out.
int promptRow(const ViewerState& s, bool regex, char lead, const uint8_t* text, int length, char32_t refused,
              char* row) {
  int n = 0;
  if (regex) row[n++] = 'R';
  row[n++] = lead;
  // The typed text's end stays in view behind a lead of two.
  int shown = length + n > s.textCols ? s.textCols - n : length;
  std::memcpy(row + n, text + (length - shown), size_t(shown));
  n += shown;
  if (refused != 0) {
    char why[48];
    int w = std::snprintf(why, sizeof why, "  Cannot search for U+%04X", unsigned(refused));
    for (int i = 0; i < w && n < s.textCols; ++i) row[n++] = why[i];
  }
  return n;
}

constexpr int kCtrlR = 18;

// The prompt's stand-in for a typed character the status line's code page
// cannot draw (the text view searches for it all the same).
constexpr uint8_t kUncodedGlyph = 0xFE;

// Reads a pattern on the status line after `lead`, which "R" comes before
// while *regex holds (^R switches it). Keys other than characters,
// Backspace, ESC, Enter and ^R are passed over; a character whose glyph is
// a control byte's (U+263A for byte 1) is that byte, never a key. A
// character typed that has no code-page byte is refused: the reason stays on the line, and
// the Enter after it only takes the reason away (a pasted pattern is not
// searched shortened unseen); the next Enter searches what is shown. The
// text view, whose lines hold such characters, takes it instead: `chars`
// keeps its code point beside the stand-in byte (0 beside a code page one).
PromptEnd readPattern(ViewerState& s, char lead, uint8_t* text, char32_t* chars, int& length, bool* regex) {
  int most = s.textCols - 1;
  if (most > kPatternBytes) most = kPatternBytes;
  int oldRow = 0, oldCol = 0;
  VioGetCurPos(&oldRow, &oldCol);
  PromptEnd end;
  length = 0;
  char32_t refused = 0;
  markUncodedCharacters(true);
  for (;;) {
    char row[kMostScreenCols + 2];
    int n = promptRow(s, *regex, lead, text, length, refused, row);
    writeStatus(s, row, n, uint8_t(s.reverseAttr));
    int leadCells = *regex ? 2 : 1;
    int col = length + leadCells < s.textCols ? length + leadCells : s.textCols - 1;
    VioSetCurPos(s.topRow - 1, s.leftCol + col);
    int c = readRawKey();
    if (c == kFunctionPrefix || c == kGreyPrefix) {
      if (readRawKey() != kUncodedCharacterScan || c != kFunctionPrefix) continue;
      // A character with no byte a key could carry: one the code page lacks,
      // or a control-range glyph (U+263A for byte 1) or alpha, which have a
      // byte. That byte is what the byte views search for, as it is how
      // they show the file's byte; the text view takes the character itself.
      const char32_t u = uncodedCharacter();
      const int glyph = unicodeToCp437(u);
      if (!showsTextCells(s) && glyph < 0) {
        refused = u;
      } else if (length < most) {
        chars[length] = showsTextCells(s) ? u : 0;
        text[length++] = glyph > 0 ? uint8_t(glyph) : kUncodedGlyph;
      }
      continue;
    }
    if (c == keycode::kEnter && refused != 0) {
      refused = 0;
      continue;
    }
    if (c == kCtrlR) {
      *regex = !*regex;
      continue;
    }
    if (c == keycode::kEnter) {
      end = PromptEnd::enter;
      break;
    }
    if (c == keycode::kEsc) {
      end = length == 0 ? PromptEnd::clearHighlight : PromptEnd::giveUp;
      break;
    }
    if (c == keycode::kBackspace) {
      if (length == 0) {  // as less does: Backspace on an empty prompt gives up
        end = PromptEnd::giveUp;
        break;
      }
      --length;
      continue;
    }
    if ((c >= 32 && c < 127) || c >= 128) {
      if (length < most) {
        chars[length] = 0;
        text[length++] = uint8_t(c);
      }
    }
  }
  markUncodedCharacters(false);
  VioSetCurPos(oldRow, oldCol);
  return end;
}

// The text view's lines of text are searched as they show: overstrike and,
// under --ansi, colour sequences give way to the characters seen.
const TextOptions* shownAs(const ViewerState& s) {
  return showsTextCells(s) && s.recordLength == 0 ? &s.textOptions : nullptr;
}

// A search that runs long shows the line it has reached and listens for ESC.
bool keepSearching(void* context, int64_t line) {
  ProgressWatch& w = *static_cast<ProgressWatch*>(context);
  if (!progressDue(w)) return true;
  char text[kScreenCols + 1];
  int n = std::snprintf(text, sizeof text, "Searching... line %lld of %lld (ESC stops)",
                        (long long)(line + 1), (long long)knownLines(w.s));
  return showProgress(w, text, n < 0 ? 0 : n);
}

// The bright foreground on the status line's background, as marking's field has.
void showSearchMessage(ViewerState& s, const char* text) {
  int n = int(std::strlen(text));
  if (n > s.textCols) n = s.textCols;
  writeStatus(s, text, n, uint8_t((s.brightAttr & 0x0F) | (s.reverseAttr & 0xF0)));
  s.keyLoop.statusHeld = true;
}

void showNotFound(ViewerState& s) { showSearchMessage(s, "Pattern not found"); }

// The bytes of the match a search found: a regular expression's own.
int64_t matchLengthOf(const ViewerState& s, const SearchHit& hit) {
  return hit.matchLength >= 0 ? hit.matchLength : s.search.pattern.length;
}

// Makes `line` the current line, with the match at `column` in the window.
void showMatch(ViewerState& s, int64_t line, int64_t column, int64_t length) {
  if (wrapping(s)) {
    // The match's row in view: a row past the window's height is brought up
    // to a third of the way down, the line's rows above it left out.
    int64_t row = foldedRowOfByte(s, lineView(s, line), column);
    return showFrom(s, line, row < s.textRows ? 0 : row - s.textRows / 3);
  }
  if (showsTextCells(s)) {
    // The match's display columns: those of the bytes before it, and its own.
    LineView v = lineView(s, line);
    if (v.data && column <= v.length) {
      int64_t end = lesser(v.length, column + length);
      long before = textLineColumns(v.data, size_t(column), false, s.textOptions);
      length = textLineColumns(v.data, size_t(end), false, s.textOptions) - before;
      column = before;
    }
  }
  int64_t last = column + (length > textWidth(s) ? 1 : length);
  if (column < s.hOffset || last > s.hOffset + textWidth(s))
    s.hOffset = int16_t(lesser(kMostHOffset, greater(0, column - textWidth(s) / 3)));
  showFrom(s, line);
}

// presses > 1: that many presses of N at once, each one line on: where
// fewer lines hold a match, the last one found is shown (as the presses one
// by one would have left it) before "Pattern not found".
void search(ViewerState& s, bool backward, int64_t k, bool newPattern, int64_t presses = 1) {
  ProgressWatch w{s, monotonicMilliseconds()};
  ScanWatch watch{&w, keepSearching};
  int64_t from = backward ? int64_t(s.topLine) - 1 : int64_t(s.topLine) + 1;
  LineSource src = s.index ? indexLineSource(s) : tableLineSource(s);
  s.search.pattern.shown = shownAs(s) != nullptr;
  s.search.pattern.shownOptions = s.textOptions;
  SearchHit hit = scanLines(src, s.search.pattern, from, backward, presses > 1 ? presses : k, watch);
  if (hit.line >= 0) return showMatch(s, hit.line, hit.column, matchLengthOf(s, hit));
  if (presses > 1 && hit.lastLine >= 0) {
    showMatch(s, hit.lastLine, hit.lastColumn,
              hit.lastMatchLength >= 0 ? hit.lastMatchLength : s.search.pattern.length);
    if (!hit.stopped) showNotFound(s);
    return;
  }
  // The window stays; the new pattern's marks show on it.
  if (newPattern) repaintWindow(s, s.topLine, s.endLine);
  if (hit.tooComplex)
    showSearchMessage(s, "Pattern too complex");
  else if (!hit.stopped)
    showNotFound(s);
}

// A regular expression's matches: each its own length, found over the whole
// line (they may start before the window and reach into it).
void markRegexMatches(ViewerState& s, uint8_t* cells, const LineView& line, long skip, int shown,
                      int keepFrom, int keepTo) {
  static size_t sources[kMostScreenCols];
  int cols = 0;
  if (showsTextCells(s)) {
    cols = textColumnSource(s, line, skip, shown, sources);
    if (cols == 0) return;
  }
  int64_t n = 0;
  const SearchPattern& p = s.search.pattern;
  const TextOptions* as = shownAs(s);
  for (int64_t at = 0; (at = findMatchInLine(line.data, line.length, p, at, &n, as)) >= 0;
       at += n > 0 ? n : 1) {
    if (showsTextCells(s)) {
      if (size_t(at) > sources[cols - 1]) break;
      for (int j = 0; j < cols; ++j)
        if (sources[j] >= size_t(at) && sources[j] < size_t(at + n) && (j < keepFrom || j > keepTo))
          cells[2 * j + 1] = uint8_t(s.reverseAttr);
      continue;
    }
    if (at >= skip + shown) break;
    for (int64_t b = at; b < at + n; ++b) {
      int64_t j = b - skip;
      if (j < 0 || j >= shown || (j >= keepFrom && j <= keepTo)) continue;
      cells[2 * j + 1] = uint8_t(s.reverseAttr);
    }
  }
}

}  // namespace

void searchWithPrompt(ViewerState& s, bool backward, int64_t k) {
  uint8_t text[kPatternBytes];
  char32_t chars[kPatternBytes];
  int length = 0;
  bool regex = s.search.regexDefault;
  PromptEnd end = readPattern(s, backward ? '?' : '/', text, chars, length, &regex);
  if (end == PromptEnd::clearHighlight) {
    if (s.search.highlight) {
      s.search.highlight = false;
      repaintWindow(s, s.topLine, s.endLine);
    }
    return;
  }
  if (end == PromptEnd::giveUp) return;
  if (length == 0) {  // Enter alone: the last pattern again, this way
    if (!s.search.havePattern) return;
    s.search.backward = backward;
    s.search.highlight = true;
    return search(s, backward, k, false);
  }
  // Typed characters arrive as their code page bytes, or as code points
  // the code page lacks: the text view looks for them in UTF-8, as many
  // whole ones as the pattern holds (a regular expression's all of them).
  char utf8[kPatternBytes * 4 + 1];
  int n = -1;
  if (showsTextCells(s)) {
    const int most = regex ? int(sizeof utf8) - 1 : kPatternBytes;
    n = 0;
    for (int i = 0; i < length; ++i) {
      char one[4];
      int w = chars[i] != 0   ? encodeUtf8(chars[i], one)
              : text[i] < 128 ? (one[0] = char(text[i]), 1)
                              : encodeUtf8(cp437ToUnicode(text[i]), one);
      if (n + w > most) break;
      std::memcpy(utf8 + n, one, size_t(w));
      n += w;
    }
  }
  if (regex) {
    bool utf = showsTextCells(s);
    char message[kMostScreenCols + 1] = "Bad pattern: ";
    const size_t lead = std::strlen(message);
    CompiledRegex* compiled =
        compileRegex(utf ? reinterpret_cast<const uint8_t*>(utf8) : text, utf ? (n < 0 ? 0 : n) : length, utf,
                     message + lead, int(sizeof message - lead));
    if (!compiled) {
      // Nothing is searched; the last pattern stays for N.
      showSearchMessage(s, message);
      return;
    }
    freeRegex(s.search.regex);
    s.search.regex = compiled;
    s.search.pattern = SearchPattern{};
    s.search.pattern.regex = compiled;
  } else if (showsTextCells(s)) {
    s.search.pattern = makeTextPattern(reinterpret_cast<const uint8_t*>(utf8), n < 0 ? 0 : n);
  } else {
    s.search.pattern = makePattern(text, length, s.hexMode);
  }
  s.search.havePattern = true;
  s.search.backward = backward;
  s.search.highlight = true;
  search(s, backward, k, true);
}

void searchAgain(ViewerState& s, int64_t k, int64_t presses, bool reverse) {
  if (!s.search.havePattern) return;
  bool marksBack = !s.search.highlight;
  s.search.highlight = true;
  search(s, s.search.backward != reverse, k, marksBack, presses);
}

void markMatches(ViewerState& s, uint8_t* cells, const LineView& line, int keepFrom, int keepTo) {
  markMatchesIn(s, cells, line, s.hOffset, textWidth(s), keepFrom, keepTo);
}

void markMatchesIn(ViewerState& s, uint8_t* cells, const LineView& line, long skip, int shown, int keepFrom,
                   int keepTo) {
  const SearchPattern& p = s.search.pattern;
  if (!s.search.highlight || !line.data || line.marker || (p.length == 0 && !p.regex)) return;
  if (p.regex) return markRegexMatches(s, cells, line, skip, shown, keepFrom, keepTo);
  if (showsTextCells(s)) {
    // By the bytes each cell shows: a match covers the columns of its characters.
    static size_t sources[kMostScreenCols];
    int cols = textColumnSource(s, line, skip, shown, sources);
    if (cols == 0 || sources[0] >= size_t(line.length)) return;
    // A match that begins before the window may reach into it: from a
    // pattern's most bytes back, or in a line shown otherwise than its
    // bytes (whose match may take many more) from its start.
    const TextOptions* as = shownAs(s);
    int64_t lo = greater(0, int64_t(sources[0]) - kPatternBytes * 4);
    if (as && findShownMark(line.data, line.data + line.length, as->ansi)) lo = 0;
    int64_t n = 0;
    for (int64_t at = lo; (at = findMatchInLine(line.data, line.length, p, at, &n, as)) >= 0; ++at) {
      if (n <= 0) n = p.length;
      if (size_t(at) > sources[cols - 1]) break;
      for (int j = 0; j < cols; ++j) {
        if (sources[j] < size_t(at) || sources[j] >= size_t(at + n) || (j >= keepFrom && j <= keepTo))
          continue;
        cells[2 * j + 1] = uint8_t(s.reverseAttr);
      }
    }
    return;
  }
  // Only matches that reach into the columns shown.
  int64_t lo = greater(0, int64_t(skip) - p.length + 1);
  int64_t hi = lesser(line.length, int64_t(skip) + shown + p.length - 1);
  for (int64_t at = lo; (at = findInLine(line.data, hi, p, at)) >= 0; ++at) {
    for (int64_t b = at; b < at + p.length; ++b) {
      int64_t j = b - skip;
      if (j < 0 || j >= shown || (j >= keepFrom && j <= keepTo)) continue;
      cells[2 * j + 1] = uint8_t(s.reverseAttr);
    }
  }
}
