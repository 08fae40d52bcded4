// Path entry: the window's header rows become a one-line editor for a file
// name, a directory or a pattern, taken as raw characters; what is typed is
// completed against the listed directory and classified like a chosen entry.
#include <cstring>

#include "console/backend.h"
#include "console/vio.h"
#include "selector/selector_state.h"

namespace {

constexpr uint8_t kPromptAttr = 15;
constexpr int kMaxTyped = kPathStore - 1;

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

void finish(SelectorState& s) {
  char* typed = s.pattern;
  for (char* p = typed; *p; ++p)
    if (*p == '/') *p = '\\';
  char dir[kPathStore], file[kPathStore];
  if (typed[0] == '\\' || (typed[0] && typed[1] == ':')) {
    splitPattern(typed, dir, file);
  } else {
    splitPattern(s.pathLine, dir, file);
    copyText(file, sizeof file, typed);
  }
  copyText(s.result, sizeof s.result, dir);
  if (!endsWith(s.result, "\\")) appendText(s.result, sizeof s.result, "\\");
  appendText(s.result, sizeof s.result, file);
  // A line end typed into the path could not be the one-line result: the
  // list comes back as after ESC.
  if (std::strpbrk(s.result, "\r\n")) {
    s.result[0] = 0;
    giveUp(s);
    return;
  }
  noteTypedHostPath(s);
  upperCaseAscii(s.result);
  copyText(s.candidate, sizeof s.candidate, s.result);
  classifySelection(s);
}

}  // namespace

void pathEntry(SelectorState& s) {
  const SelectorWindow& w = s.win;
  VioSetCurPos(w.firstRow, w.firstCol);
  const char* prompt = promptFor(w.width);
  VioWrtCharStrAtt(prompt, int(std::strlen(prompt)), w.firstRow, w.firstCol, kPromptAttr);
  fillInputBlanks(s, w.firstCol, w.width);
  VioSetCurPos(w.firstRow + 1, w.firstCol);
  int n = 0;
  for (;;) {
    int c = readRawKey();
    if (c == 13) {
      if (n == 0) {
        giveUp(s);
        return;
      }
      s.pattern[n] = 0;
      finish(s);
      return;
    }
    if (c == 9 || c == 27) {
      giveUp(s);
      return;
    }
    if (c == 8) {
      if (n > 0) --n;
    } else {
      if (n >= kMaxTyped) continue;  // the store is full: the character is not taken
      s.pattern[n++] = char(c);
    }
    showTyped(s, n);
  }
}
