// One selector pass: the list built and shown, then the key loop that moves
// the cursor and the page, finds names by their first letter, and ends the
// pass with Enter (through classifySelection) or ESC.
#include <cstring>

#include "console/backend.h"
#include "console/codepage.h"
#include "console/dosfs.h"
#include "console/helpers.h"
#include "console/keydecode.h"
#include "console/vio.h"
#include "selector/filter_list.h"
#include "selector/marks.h"
#include "selector/result.h"
#include "selector/screen_keys.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

FileFindBuf g_classifyBuf;
constexpr int16_t kCtrlT = 20;

int lastIndex(const SelectorState& s) { return entryCount(s) - 1; }

void keyUp(SelectorState& s) {
  if (s.cursorIndex != s.firstShown) {
    --s.cursorIndex;
  } else if (s.firstShown != 0) {
    --s.firstShown;
    if (s.win.columns == 1) {
      uint8_t blank[2] = {' ', s.normal};
      VioScrollDn(s.win.firstRow + 3, s.win.firstCol, s.win.bottom - 1, s.win.right - 1, 1, blank);
      s.cursorIndex = s.firstShown;
      s.previous = s.firstShown + 1;
    } else {
      pageRedraw(s);
      return;
    }
  }
  cursorRepaint(s);
}

void keyDown(SelectorState& s) {
  if (s.cursorIndex == lastIndex(s)) {
    cursorRepaint(s);
    return;
  }
  ++s.cursorIndex;
  if (s.cursorIndex - s.firstShown < pageSize(s)) {
    cursorRepaint(s);
    return;
  }
  ++s.firstShown;
  if (s.win.columns == 1) {
    uint8_t blank[2] = {' ', s.normal};
    VioScrollUp(s.win.firstRow + 3, s.win.firstCol, s.win.bottom - 1, s.win.right - 1, 1, blank);
  } else {
    drawPage(s, s.firstShown);
    s.previous = s.firstShown;
  }
  cursorRepaint(s);
}

void columnBack(SelectorState& s) {
  s.cursorIndex -= s.win.gridRows;
  if (s.cursorIndex >= s.firstShown) {
    cursorRepaint(s);
    return;
  }
  s.firstShown -= s.win.gridRows;
  if (s.firstShown < 0) s.firstShown = 0;
  pageRedraw(s);
}

void columnOn(SelectorState& s) {
  if (s.cursorIndex + s.win.gridRows > lastIndex(s)) {
    cursorRepaint(s);
    return;
  }
  s.cursorIndex += s.win.gridRows;
  if (s.cursorIndex - s.firstShown < pageSize(s)) {
    cursorRepaint(s);
    return;
  }
  s.firstShown += s.win.gridRows;
  pageRedraw(s);
}

void firstLetterSearch(SelectorState& s, int16_t key) {
  int j = findLeadChar(s, uint8_t(key & 0xFF));
  if (j < 0) return;
  s.firstShown = j;
  pageRedraw(s);
}

bool isRootDir(const char* dir) { return std::strlen(dir) == 3 && dir[1] == ':' && dir[2] == '\\'; }

// Enter on " .": the directory listed is the result, and the program ends.
void chooseListedDirectory(SelectorState& s) {
  copyText(s.result, sizeof s.result, s.dirPart);
  takeTypedPath(s);
  s.outcome = 0;
  VioSetCurPos(screenLastRow(), 0);
  s.passEnded = true;
}

// Enter on the entry under the cursor.
void chooseEntry(SelectorState& s) {
  const EntryKind kind = entryKind(s, s.cursorIndex);
  if (kind == EntryKind::KeyItIn) {
    pathEntry(s);
    return;
  }
  if (kind == EntryKind::Here) {
    chooseListedDirectory(s);
    return;
  }
  // --multi: Enter on a file hands on the files marked, when there are any.
  if (kind == EntryKind::File && s.multiSelect && !markedFiles().empty()) {
    takeMarkedFiles(s);
    classifySelection(s);
    return;
  }
  copyText(s.candidate, sizeof s.candidate, s.dirPart);
  if (!endsWith(s.candidate, "\\")) appendText(s.candidate, sizeof s.candidate, "\\");
  if (kind == EntryKind::Drive) {
    copyText(s.candidate, sizeof s.candidate, entryName(s, s.cursorIndex));
    copyText(s.result, sizeof s.result, s.candidate);
    classifySelection(s);
    return;
  }
  if (kind == EntryKind::Parent && isRootDir(s.dirPart)) {
    // A root has no parent: list the root again.
    copyText(s.candidate, sizeof s.candidate, s.dirPart);
    copyText(s.result, sizeof s.result, s.dirPart);
    classifySelection(s);
    return;
  }
  size_t have = std::strlen(s.candidate);
  const char* name = kind == EntryKind::Parent ? ".." : entryName(s, s.cursorIndex);
  if (have + std::strlen(name) > kPathStore - 1) return;  // a path that cannot be stored cannot be chosen
  appendText(s.candidate, sizeof s.candidate, name);
  // Nor can one holding a line end: the result file holds exactly one line,
  // and so does each path of the host form, unless NULs end them.
  if (!s.nulEnded && std::strpbrk(s.candidate, "\r\n")) {
    showLineEndWarning(s);
    return;
  }
  if (!fullPath(s.candidate, s.result, sizeof s.result)) copyText(s.result, sizeof s.result, s.candidate);
  takeChosenEntry(s, name);
  classifySelection(s);
}

// A key as readKeyCode gives it, and whether it was an extended key: the
// filter takes typed characters of the code page's upper half, which share
// their numbers with extended keys.
int16_t readListKey(bool& extended) {
  int c = readRawKey();
  extended = c == kFunctionPrefix || c == kGreyPrefix;
  return extended ? int16_t(readRawKey() | 128) : int16_t(c);
}

// --multi: Insert or ^T marks the file under the cursor, or takes its mark
// away, and moves down. A name holding a line end is not marked unless NULs
// end the paths handed on: the warning says so. True when the key was one
// of them.
bool markKey(SelectorState& s, int16_t key, bool extended) {
  const bool mark = extended ? key == selectorKeyCode(NamedKey::insert) : key == kCtrlT;
  if (!mark) return false;
  if (entryCount(s) == 0) return true;
  bool refused = false;
  if (entryKind(s, s.cursorIndex) == EntryKind::File) {
    const char* name = entryName(s, s.cursorIndex);
    refused = !s.nulEnded && std::strpbrk(name, "\r\n");
    if (!refused) toggleMark(s, name);
  }
  keyDown(s);
  if (refused) showLineEndWarning(s);
  return true;
}

// A typed character that has no code-page byte, as readListKey gives it.
constexpr int16_t kUncodedKey = int16_t(kUncodedCharacterScan | 128);

// Adds a typed character to a filter in the host's characters (textFilter):
// a code-page byte as the UTF-8 of its glyph, an uncoded character as its
// own. False when it does not fit.
bool addTextFilterCharacter(SelectorState& s, int16_t key, bool uncoded) {
  char bytes[4];
  int n = 1;
  if (uncoded)
    n = encodeUtf8(uncodedCharacter(), bytes);
  else if (key < 128)
    bytes[0] = char(key);
  else
    n = encodeUtf8(cp437ToUnicode(uint8_t(key)), bytes);
  if (s.filterLength + n > kFilterStore - 1) return false;
  std::memcpy(s.filter + s.filterLength, bytes, size_t(n));
  s.filterLength += n;
  return true;
}

// --filter's keys: a printable character goes into the filter, Backspace
// takes the last one back, ESC clears a filter (on an empty one it cancels
// as always). Under --text the filter holds the host's characters, and
// takes those the code page lacks too. True when the key was the filter's.
bool filterKey(SelectorState& s, int16_t key, bool extended) {
  const bool text = textFilter(s);
  const bool uncoded = extended && key == kUncodedKey;
  if (extended && !uncoded) return false;
  // A character that came without a key byte: a code-page filter takes the
  // byte of its glyph (a control-range glyph such as U+263A, or alpha), as
  // names show that byte so; one the code page lacks is not taken.
  int glyph = -1;
  if (uncoded && !text && (glyph = unicodeToCp437(uncodedCharacter())) < 0) return true;
  const bool printable = uncoded || (key >= 32 && key != 127 && key <= 255);
  bool narrowed = false;
  if (printable) {
    if (text) {
      if (!addTextFilterCharacter(s, key, uncoded)) return true;  // full: the key is dropped
    } else {
      if (s.filterLength >= kFilterStore - 1) return true;  // full: the key is dropped
      s.filter[s.filterLength++] = char(uncoded ? glyph : key);
    }
    narrowed = true;
  } else if (key == keycode::kBackspace && s.filterLength > 0) {
    --s.filterLength;
    // The whole of the last character goes: its UTF-8 lead byte and all.
    while (text && s.filterLength > 0 && (uint8_t(s.filter[s.filterLength]) & 0xC0) == 0x80) --s.filterLength;
  } else if (key == keycode::kEsc && s.filterLength > 0) {
    s.filterLength = 0;
  } else {
    return false;
  }
  s.filter[s.filterLength] = 0;
  applyFilter(s, narrowed);
  drawListHeader(s);
  pageRedraw(s);
  return true;
}

void endPass(SelectorState& s) {
  VioSetCurPos(screenLastRow(), 0);
  s.result[0] = 0;
  s.passEnded = true;
}

void help(SelectorState& s) {
  showHelp(s);
  writeScreen(s.saved);
  frameWindow(s);
  drawListHeader(s);
  pageRedraw(s);
}

void firstPage(SelectorState& s) {
  s.firstShown = 0;
  pageRedraw(s);
}

void lastPage(SelectorState& s) {
  s.firstShown = entryCount(s) - pageSize(s);
  if (s.firstShown < 0) s.firstShown = 0;
  pageRedraw(s);
}

void pageUp(SelectorState& s) {
  s.firstShown -= pageSize(s);
  if (s.firstShown < 0) s.firstShown = 0;
  pageRedraw(s);
}

void pageDown(SelectorState& s) {
  if (s.firstShown + pageSize(s) <= lastIndex(s)) s.firstShown += pageSize(s);
  pageRedraw(s);
}

void left(SelectorState& s) {
  if (s.win.columns == 1)
    keyUp(s);
  else
    columnBack(s);
}

void right(SelectorState& s) {
  if (s.win.columns == 1)
    keyDown(s);
  else
    columnOn(s);
}

// The list's keys: one row a key, the work it does and what it does in a
// word; a key without a row finds a name by its first letter. Another
// keymap is another table of the same rows.
struct SelectorBinding {
  int16_t key;  // a key code (keys.h)
  void (*action)(SelectorState& s);
  const char* help;
};

constexpr SelectorBinding kListKeys[] = {
    {keycode::kEnter, chooseEntry, "choose the entry"},
    {keycode::kTab, pathEntry, "type a path"},
    {keycode::kEsc, endPass, "cancel"},
    {keycode::kF1, help, "help"},
    {keycode::kF2, moveWindow, "move the window"},
    {keycode::kF3, resizeWindow, "resize the window"},
    {keycode::kHome, firstPage, "the first page"},
    {keycode::kCtrlHome, firstPage, "the first page"},
    {keycode::kEnd, lastPage, "the last page"},
    {keycode::kCtrlEnd, lastPage, "the last page"},
    {keycode::kPgUp, pageUp, "up a page"},
    {keycode::kCtrlPgUpSelector, pageUp, "up a page"},
    {keycode::kPgDn, pageDown, "down a page"},
    {keycode::kCtrlPgDn, pageDown, "down a page"},
    {keycode::kUp, keyUp, "up an entry"},
    {keycode::kDown, keyDown, "down an entry"},
    {keycode::kLeft, left, "left a column"},
    {keycode::kCtrlLeft, left, "left a column"},
    {keycode::kRight, right, "right a column"},
    {keycode::kCtrlRight, right, "right a column"},
};

const SelectorBinding* selectorBindingOf(int16_t key) {
  for (const SelectorBinding& b : kListKeys)
    if (b.key == key) return &b;
  return nullptr;
}

void onScreenResize() {
  SelectorState& s = selectorState();
  s.resizePending = true;
  if (s.atListWait) takePendingResize(s);
}

}  // namespace

void installSelectorResizeHook(SelectorState& s) {
  setScreenResizeHook(s.fitScreen ? onScreenResize : nullptr);
}

// The window as asked brought inside the screen (so a terminal that grows
// back gives it back) and drawn afresh over the saved screen, the cursor on
// the same entry.
void takePendingResize(SelectorState& s) {
  if (!s.resizePending) return;
  s.resizePending = false;
  s.urc = s.askedUrc;
  s.ulc = s.askedUlc;
  s.rows = s.askedRows;
  s.cols = s.askedCols;
  copyText(s.title, sizeof s.title, s.askedTitle);
  setupWindow(s);
  writeScreen(s.saved);
  frameWindow(s);
  drawListHeader(s);
  const int size = pageSize(s);
  if (s.cursorIndex < s.firstShown || s.cursorIndex - s.firstShown >= size) {
    s.firstShown = s.cursorIndex - size + 1;
    if (s.firstShown < 0) s.firstShown = 0;
  }
  drawPage(s, s.firstShown);
  s.previous = s.firstShown;
  cursorRepaint(s);
}

int findLeadChar(const SelectorState& s, uint8_t ch) {
  auto fold = [](uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 'a' + 'A') : c; };
  ch = fold(ch);
  // Under --directory the names to find are the directories'.
  const EntryKind kind = s.directoriesOnly ? EntryKind::Directory : EntryKind::File;
  const int lead = s.directoriesOnly ? 3 : 1;
  for (int i = 0; i < s.list.count; ++i) {
    const ListEntry& e = s.list.entries[i];
    if (e.kind == kind && fold(uint8_t(e.shown[lead])) == ch) return i;
  }
  // Under --filter no character reaches here: the filter takes them all.
  return -1;
}

void classifySelection(SelectorState& s) {
  uint8_t before = s.outcome;
  s.listRedrawn = false;
  uint16_t handle = kSystemSearchHandle, count = 1;
  bool foundFile = false;
  if (DosFindFirst(s.candidate, &handle, listingAttribute(s), &g_classifyBuf, sizeof g_classifyBuf, &count) ==
      0) {
    s.outcome = g_classifyBuf.attrFile;
    foundFile = !hasWildCard(s.candidate) && !(g_classifyBuf.attrFile & kAttrDirectory);
    if (hasWildCard(s.candidate))
      s.outcome = kOutcomeDirectory;
    else if (g_classifyBuf.attrFile & kAttrDirectory)
      copyText(s.result, sizeof s.result, s.candidate);
  } else if (endsWith(s.candidate, "\\")) {
    s.outcome = kOutcomeDirectory;
  } else if (endsWith(s.candidate, "\\..") && !endsWith(s.candidate, ":\\..")) {
    s.outcome = kOutcomeDirectory;
  } else {
    s.outcome = 1;
  }
  // Under --directory a typed path that names a file is not taken: the
  // editor stays open with it.
  if (s.directoriesOnly && foundFile) {
    s.outcome = before;
    s.result[0] = 0;
    return;
  }
  // A place too deep for the stores cannot be listed next: the pass goes on
  // as if Enter had not been pressed.
  if ((s.outcome & kOutcomeDirectory) && s.result[0] && !nextPatternFits(s.result, s.outcome)) {
    s.outcome = before;
    s.result[0] = 0;
    return;
  }
  // One that cannot be read is said in the window, and the list stays.
  if (int err = (s.outcome & kOutcomeDirectory) && s.result[0] ? nextPatternError(s.result, s.outcome) : 0) {
    s.outcome = before;
    s.result[0] = 0;
    showUnreadableWarning(s, err);
    drawPage(s, s.firstShown);
    s.previous = s.firstShown;
    cursorRepaint(s);
    s.listRedrawn = true;
    return;
  }
  VioSetCurPos(screenLastRow(), 0);
  s.passEnded = true;
}

void runSelector(SelectorState& s) {
  setupWindow(s);
  s.passEnded = false;
  buildList(s);
  while (!s.passEnded) {
    takePendingResize(s);
    s.previous = s.cursorIndex;
    s.atListWait = true;
    bool extended = false;
    // The filter takes the characters that come without a key byte: in the
    // host's characters those the code page lacks too, in code-page bytes
    // the control-range glyphs and alpha alone.
    const bool uncoded = s.filterMode && textFilter(s);
    if (uncoded) markUncodedCharacters(true);
    if (s.filterMode && !uncoded) markGlyphCharacters(true);
    int16_t key = readListKey(extended);
    if (uncoded) markUncodedCharacters(false);
    if (s.filterMode && !uncoded) markGlyphCharacters(false);
    s.atListWait = false;
    if (s.multiSelect && markKey(s, key, extended)) continue;
    if (s.filterMode && filterKey(s, key, extended)) continue;
    // A filter that matches nothing leaves nothing to move over or choose.
    if (entryCount(s) == 0 && key != keycode::kEsc && key != keycode::kTab && key != keycode::kF1 &&
        key != keycode::kF2 && key != keycode::kF3)
      continue;
    if (const SelectorBinding* b = selectorBindingOf(key))
      b->action(s);
    else
      firstLetterSearch(s, key);
  }
}
