// Path entry: the window's header rows become a one-line editor for a file
// name, a directory or a pattern, taken as raw characters; what is typed is
// completed against the listed directory and classified like a chosen entry.
#include <cstring>
#include <limits>

#include "console/backend.h"
#include "console/codepage.h"
#include "console/keydecode.h"
#include "console/keys.h"
#include "console/vio.h"
#include "selector/result.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

constexpr uint8_t kPromptAttr = 15;
constexpr int kMaxTyped = kPathStore - 1;
// Typing on past the store is counted (no paste comes near this), so that
// Backspace takes back what was typed beyond it before the text is whole again.
constexpr int kMostCounted = std::numeric_limits<int>::max();

const char* promptFor(int width) {
  if (width > 62) return "Enter filename or path (d:\\dir), RETURN when Done, ESC to quit";
  if (width >= 43) return "Enter filename or path (d:\\dir), ESC CANCELs";
  if (width >= 32) return "Enter File or Dir, ESC Cancels";
  return "Enter File / DIR";
}

void fillInputBlanks(const SelectorState& s, int col, int count) {
  if (count <= 0) return;
  uint8_t cell[2] = {' ', s.reverse};
  VioWrtNCell(cell, count, s.win.firstRow + 1, col);
}

// The input line after a change: its last `width` characters, then blanks.
void showTyped(SelectorState& s, int n) {
  const SelectorWindow& w = s.win;
  s.pattern[n] = 0;
  const char* from = s.pattern + (n < w.width ? 0 : n - w.width);
  VioWrtCharStrAtt(from, int(std::strlen(from)), w.firstRow + 1, w.firstCol, s.reverse);
  if (n < w.width) {
    fillInputBlanks(s, w.firstCol + n, w.width - n);
    VioSetCurPos(w.firstRow + 1, w.firstCol + n);
  }
}

void giveUp(SelectorState& s) {
  drawListHeader(s);
  pageRedraw(s);
}

// The host's (UTF-8) form of the typed text: code-page bytes as
// codePageToUtf8 takes them, and a byte typed as a control-range glyph as
// that glyph (chars[i], 0 for the others). False when it does not fit.
bool typedToUtf8(const char* text, const char32_t* chars, char* out, int outSize) {
  int n = 0;
  for (int i = 0; text[i]; ++i) {
    char bytes[4];
    char one[2] = {text[i], 0};
    int len = chars[i] != 0 ? encodeUtf8(chars[i], bytes) : codePageToUtf8(one, bytes, sizeof bytes);
    if (len < 0 || n + len > outSize - 1) return false;
    std::memcpy(out + n, bytes, size_t(len));
    n += len;
  }
  out[n] = 0;
  return true;
}

// Enter with n characters typed. False when the text cannot be taken (more
// than the store holds, or a path longer than the result store): the editor
// stays open with it, as Enter on a name too long for its store does nothing.
bool finish(SelectorState& s, int n, const char32_t* chars) {
  if (n > kMaxTyped) return false;
  // Typed characters arrive as code-page bytes; the host names them in UTF-8.
  char typed[kPathStore * 3];
  if (!typedToUtf8(s.pattern, chars, typed, sizeof typed)) return false;
  for (char* p = typed; *p; ++p)
    if (*p == '/') *p = '\\';
  char dir[kPathStore], file[kPathStore];
  if (typed[0] == '\\' || (typed[0] && typed[1] == ':')) {
    if (!splitPattern(typed, dir, file)) return false;
  } else {
    if (!splitPattern(s.pathLine, dir, file) || std::strlen(typed) > size_t(kMaxTyped)) return false;
    copyText(file, sizeof file, typed);
  }
  char result[2 * kPathStore];
  copyText(result, sizeof result, dir);
  if (!endsWith(result, "\\")) appendText(result, sizeof result, "\\");
  appendText(result, sizeof result, file);
  if (std::strlen(result) > size_t(kPathStore - 1)) return false;
  // A line end typed into the path could not be the one-line result: the
  // list comes back as after ESC.
  if (!s.nulEnded && std::strpbrk(result, "\r\n")) {
    s.result[0] = 0;
    giveUp(s);
    return true;
  }
  copyText(s.result, sizeof s.result, result);
  takeTypedPath(s);
  copyText(s.candidate, sizeof s.candidate, s.result);
  classifySelection(s);
  // A warning drew the list afresh over the editor: it is closed, as by ESC.
  return s.passEnded || s.listRedrawn;
}

}  // namespace

void pathEntry(SelectorState& s) {
  const SelectorWindow& w = s.win;
  VioSetCurPos(w.firstRow, w.firstCol);
  const char* prompt = promptFor(w.width);
  VioWrtCharStrAtt(prompt, int(std::strlen(prompt)), w.firstRow, w.firstCol, kPromptAttr);
  fillInputBlanks(s, w.firstCol, w.width);
  VioSetCurPos(w.firstRow + 1, w.firstCol);
  int n = 0;  // characters typed; those past the store are counted, not kept
  // A character typed as a control-range glyph (U+263A, the glyph of byte
  // 1) or alpha comes as the key 0, kUncodedCharacterScan: it is the glyph's
  // byte here, kept with its character so that the path holds the glyph,
  // where a control key's byte stays the raw byte. One the code page lacks
  // is not taken (the key decoder drops it).
  static char32_t chars[kMaxTyped];
  bool afterPrefix = false;
  markGlyphCharacters(true);
  for (;;) {
    int c = readRawKey();
    if (afterPrefix && c == kUncodedCharacterScan) {
      afterPrefix = false;
      --n;  // the prefix taken just before
      int glyph = unicodeToCp437(uncodedCharacter());
      if (glyph > 0) {
        if (n < kMaxTyped) {
          s.pattern[n] = char(glyph);
          chars[n] = uncodedCharacter();
        }
        if (n < kMostCounted) ++n;
      }
      showTyped(s, n < kMaxTyped ? n : kMaxTyped);
      continue;
    }
    afterPrefix = c == kFunctionPrefix;
    if (c == 13) {
      if (n == 0) {
        giveUp(s);
        break;
      }
      if (n <= kMaxTyped) s.pattern[n] = 0;
      if (finish(s, n, chars)) break;
      continue;
    }
    if (c == 9 || c == 27) {
      giveUp(s);
      break;
    }
    if (c == 8) {
      if (n > 0) --n;
    } else {
      if (n < kMaxTyped) {
        s.pattern[n] = char(c);
        chars[n] = 0;
      }
      if (n < kMostCounted) ++n;
    }
    showTyped(s, n < kMaxTyped ? n : kMaxTyped);
  }
  markGlyphCharacters(false);
}
