// The pass's list: the pattern split into directory and file parts, the
// probe of a pattern that names one entry, the entries read from the
// directory search, the capacity warning, and the sort.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/codepage.h"
#include "console/dosfs.h"
#include "console/helpers.h"
#include "console/terminal_caps.h"
#include "console/text_decode.h"
#include "console/vio.h"
#include "selector/filter_list.h"
#include "selector/selector_state.h"
#include "selector/text.h"

namespace {

FileFindBuf g_findBuf;

bool isRoot(const char* dirPart) {
  return std::strlen(dirPart) == 3 && dirPart[1] == ':' && dirPart[2] == '\\';
}

void addEntry(EntryList& list, EntryKind kind, const char* mark, const char* name) {
  ListEntry& e = list.entries[list.count++];
  std::memset(e.text, 0, sizeof e.text);
  copyText(e.text, sizeof e.text, mark);
  appendText(e.text, sizeof e.text, name);
  e.kind = kind;
  switch (kind) {
    case EntryKind::KeyItIn:
      makeShown(e, " <KEY-IT-IN>", "");
      break;
    case EntryKind::Here:
      makeShown(e, " .", "");
      break;
    case EntryKind::Parent:
      makeShown(e, " ..", "");
      break;
    case EntryKind::Drive:
      makeShown(e, " ", name);
      break;
    case EntryKind::Directory:
      makeShown(e, " ./", name);
      break;
    case EntryKind::File:
      makeShown(e, " ", name);
      break;
  }
}

void showCapacityWarning(SelectorState& s) {
  static const char* const kLines[4] = {"WARNING--Too many", "files. First 2047", "will display!    ",
                                        "Press Any key ..."};
  for (int i = 0; i < 4; ++i)
    VioWrtCharStrAtt(kLines[i], 17, s.win.firstRow + i, s.win.firstCol, s.highlight);
  waitForKey();
  frameWindow(s);
  drawListHeader(s);
}

}  // namespace

void showLineEndWarning(SelectorState& s) {
  // Over the header's rows, which are drawn again after it; the key that
  // takes the warning away does its own work.
  static const char* const kLines[3] = {"WARNING--Name has", "a line end: only ", "--print0 takes it"};
  uint8_t blank[2] = {' ', s.normal};
  for (int i = 0; i < 3; ++i) {
    VioWrtNCell(blank, s.win.width, s.win.firstRow + i, s.win.firstCol);
    VioWrtCharStrAtt(kLines[i], 17, s.win.firstRow + i, s.win.firstCol, s.highlight);
  }
  awaitAnyKey();
  drawListHeader(s);
}

void showUnreadableWarning(SelectorState& s, int err) {
  // As the capacity warning: 17 columns a line, the reason as long as the
  // window is wide.
  char reason[kPathStore];
  copyText(reason, sizeof reason, std::strerror(err));
  int width = s.win.width > 17 ? s.win.width : 17;
  if (int(std::strlen(reason)) > width) reason[width] = 0;
  const char* lines[4] = {"WARNING--Cannot  ", "read directory:  ", reason, "Press Any key ..."};
  uint8_t blank[2] = {' ', s.highlight};
  for (int i = 0; i < 4; ++i) {
    int len = int(std::strlen(lines[i]));
    VioWrtCharStrAtt(lines[i], len, s.win.firstRow + i, s.win.firstCol, s.highlight);
    if (len < 17) VioWrtNCell(blank, 17 - len, s.win.firstRow + i, s.win.firstCol + len);
  }
  waitForKey();
  frameWindow(s);
  drawListHeader(s);
}

namespace {

// The text's first eight bytes as one number that orders as strcmp does.
uint64_t sortKey(const char* text) {
  uint64_t key = 0;
  int i = 0;
  for (; i < 8 && text[i]; ++i) key = key << 8 | uint8_t(text[i]);
  return key << (8 * (8 - i));
}

// Sorts the entries by text. The records are large (a whole host name each):
// the order is found on their numbers and keys, and each record then moves
// once. Equal texts keep their order.
void sortEntries(EntryList& list) {
  static uint16_t order[kMaxEntries];
  static uint64_t keys[kMaxEntries];
  const int n = list.count;
  for (int i = 0; i < n; ++i) {
    order[i] = uint16_t(i);
    keys[i] = sortKey(list.entries[i].text);
  }
  std::sort(order, order + n, [&](uint16_t a, uint16_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    int c = std::strcmp(list.entries[a].text, list.entries[b].text);
    return c != 0 ? c < 0 : a < b;
  });
  // Place entries[order[i]] at i, one cycle of the permutation at a time.
  for (int i = 0; i < n; ++i) {
    if (order[i] == i) continue;
    ListEntry held = list.entries[i];
    int j = i;
    while (order[j] != i) {
      int from = order[j];
      list.entries[j] = list.entries[from];
      order[j] = uint16_t(j);
      j = from;
    }
    list.entries[j] = held;
    order[j] = uint16_t(j);
  }
}

}  // namespace

namespace {

bool g_namesAsText = false;
bool g_hostUtf8 = false;

// Appends the characters of cells [from, to) as UTF-8; the right half of a
// wide character adds nothing.
int appendCells(char* out, int at, int most, const TextCell* cells, int from, int to) {
  for (int j = from; j < to; ++j) {
    if (cells[j].width == 0) continue;
    char buf[4];
    int n = encodeUtf8(cells[j].ch, buf);
    for (int k = -1; k < kTextMarks && at + n < most; ++k) {
      if (k >= 0) {
        if (!cells[j].marks[k]) break;
        n = encodeUtf8(cells[j].marks[k], buf);
        if (at + n >= most) break;
      }
      std::memcpy(out + at, buf, size_t(n));
      at += n;
    }
  }
  out[at] = '\0';
  return at;
}

// How a name's host form fits `room` columns, by the code page form's rule
// counted in columns: whole (head = its columns, tail = 0), or its first
// head columns, '~', and its last tail columns, which keep the extension.
// Returns the name's columns.
long hostCut(const char* name, int room, int& head, int& tail) {
  const TextOptions o = hostTextOptions();
  long cols = textLineColumns(reinterpret_cast<const uint8_t*>(name), std::strlen(name), false, o);
  if (cols <= room) {
    head = int(cols);
    tail = 0;
    return cols;
  }
  const char* dot = std::strrchr(name, '.');
  long t = dot && dot != name
               ? textLineColumns(reinterpret_cast<const uint8_t*>(dot), std::strlen(dot), false, o)
               : 0;
  if (t < 2 || t > room / 2) t = room / 3;
  tail = int(t);
  head = room - 1 - tail;
  return cols;
}

// The host form of a cell's text, cut as hostCut says; a wide character cut
// by either edge shows as a blank.
void makeShownHost(ListEntry& e, const char* prefix, const char* name) {
  static TextCell cells[kEntryText * 8];
  const TextOptions o = hostTextOptions();
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  const size_t length = std::strlen(name);
  const int prefixCols = int(std::strlen(prefix));
  char* out = e.shownHost;
  std::memcpy(out, prefix, size_t(prefixCols) + 1);
  int head = 0, tail = 0;
  long cols = hostCut(name, kShownText - 1 - prefixCols, head, tail);
  int at = prefixCols;
  int n = layoutTextLine(bytes, length, false, o, 0, cells, head);
  at = appendCells(out, at, kShownTextBytes, cells, 0, n);
  if (tail == 0) return;
  if (at + 1 < kShownTextBytes) out[at++] = '~';
  layoutTextLine(bytes, length, false, o, int(cols - tail), cells, tail);
  appendCells(out, at, kShownTextBytes, cells, 0, tail);
}

}  // namespace

void setNamesAsText(bool on) {
  g_namesAsText = on;
  g_hostUtf8 = on && localeIsUtf8();
}

TextOptions hostTextOptions() {
  TextOptions o;
  o.utf8 = g_hostUtf8;
  return o;
}

void cellCut(const char* display, int len, int room, int& head, int& tail) {
  if (len <= room) {
    head = len;
    tail = 0;
    return;
  }
  // Cut in the middle: the head, '~', and the tail that keeps the extension.
  const char* dot = std::strrchr(display, '.');
  tail = (dot && dot != display) ? int(display + len - dot) : 0;
  if (tail < 2 || tail > room / 2) tail = room / 3;
  head = room - 1 - tail;
}

void hostCellSources(const char* prefix, const char* name, int* sources) {
  static TextCell cells[kShownText];
  size_t from[kShownText];
  const TextOptions o = hostTextOptions();
  const auto* bytes = reinterpret_cast<const uint8_t*>(name);
  const size_t length = std::strlen(name);
  const int prefixCols = int(std::strlen(prefix));
  std::fill(sources, sources + kShownText - 1, -1);
  int head = 0, tail = 0;
  long cols = hostCut(name, kShownText - 1 - prefixCols, head, tail);
  int n = layoutTextLine(bytes, length, false, o, 0, cells, head, from);
  for (int j = 0; j < n; ++j) sources[prefixCols + j] = int(from[j]);
  if (tail == 0) return;
  layoutTextLine(bytes, length, false, o, int(cols - tail), cells, tail, from);
  for (int j = 0; j < tail; ++j) sources[prefixCols + head + 1 + j] = int(from[j]);
}

void makeShown(ListEntry& e, const char* prefix, const char* name) {
  if (g_namesAsText) makeShownHost(e, prefix, name);
  char display[kEntryText];
  int len = toCodePage(name, display, sizeof display);
  int prefixLen = int(std::strlen(prefix));
  std::memset(e.shown, 0, sizeof e.shown);
  std::memcpy(e.shown, prefix, size_t(prefixLen));
  int head, tail;
  cellCut(display, len, kShownText - 1 - prefixLen, head, tail);
  char* p = e.shown + prefixLen;
  std::memcpy(p, display, size_t(head));
  if (tail == 0) return;
  p[head] = '~';
  std::memcpy(p + head + 1, display + len - tail, size_t(tail));
}

uint16_t listingAttribute(const SelectorState& s) {
  return uint16_t(kAttrDirectory | (s.listHidden ? kAttrHidden : 0));
}

bool splitPattern(const char* pattern, char* dirPart, char* filePart) {
  uint16_t current = 0;
  uint32_t map = 0;
  DosQCurDisk(&current, &map);
  char letter;
  const char* rest;
  if (pattern[0] && pattern[1] == ':') {
    letter = pattern[0];
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    rest = pattern + 2;
  } else {
    letter = char('A' + current - 1);
    rest = pattern;
  }
  char drive[4] = {letter, ':', 0, 0};
  bool fits = true;
  if (rest[0] != '\\') {
    // The drive's current directory; asked of the drive itself, so the
    // current drive stays as it was. One too deep for the store fails.
    char cur[kPathStore];
    int rc = DosQCurDir(uint16_t(letter - 'A' + 1), cur, sizeof cur);
    if (rc != 0) cur[0] = 0;
    if (rc == kBufferOverflow) fits = false;
    copyText(dirPart, kPathStore, drive);
    appendText(dirPart, kPathStore, "\\");
    if (std::strlen(dirPart) + std::strlen(cur) > size_t(kPathStore - 1)) fits = false;
    appendText(dirPart, kPathStore, cur);
  } else {
    copyText(dirPart, kPathStore, drive);
  }
  const char* lastSlash = std::strrchr(rest, '\\');
  const char* file = lastSlash ? lastSlash + 1 : rest;
  if (std::strlen(file) > size_t(kPathStore - 1)) fits = false;
  copyText(filePart, kPathStore, file);
  if (!lastSlash) return fits;
  if (lastSlash == rest) {
    copyText(dirPart, kPathStore, drive);
    appendText(dirPart, kPathStore, "\\");
    return fits;
  }
  if (rest[0] != '\\' && !endsWith(dirPart, "\\")) appendText(dirPart, kPathStore, "\\");
  size_t have = std::strlen(dirPart);
  size_t take = size_t(lastSlash - rest);
  if (have + take > kPathStore - 1) {
    take = kPathStore - 1 - have;
    fits = false;
  }
  std::memcpy(dirPart + have, rest, take);
  dirPart[have + take] = 0;
  return fits;
}

int workingPlaceError(const char* pattern) {
  const char* rest = pattern[0] && pattern[1] == ':' ? pattern + 2 : pattern;
  if (rest[0] == '\\') return 0;
  int err = workingDirectoryError();
  return err == ENAMETOOLONG ? 0 : err;  // too deep: patternFits says so
}

bool patternFits(const char* pattern) {
  char dir[kPathStore], file[kPathStore];
  if (!splitPattern(pattern, dir, file)) return false;
  // The path line: the directory part, a "\\" unless at a root, then the file
  // part, or "*.*" when the pattern names one entry.
  size_t line = std::strlen(dir) + (isRoot(dir) ? 0 : 1);
  size_t tail = std::strlen(file) > 3 ? std::strlen(file) : 3;
  return line + tail <= size_t(kPathStore - 1);
}

void buildList(SelectorState& s) {
  s.result[0] = 0;
  // Every directory listed starts without a filter.
  s.filter[0] = 0;
  s.filterLength = 0;
  splitPattern(s.pattern, s.dirPart, s.filePart);
  copyText(s.pathLine, sizeof s.pathLine, s.dirPart);
  if (!isRoot(s.dirPart)) appendText(s.pathLine, sizeof s.pathLine, "\\");

  frameWindow(s);
  s.startName[0] = 0;
  uint16_t handle = kSystemSearchHandle, count = 1;
  // With wild cards the probe's answer changes nothing; it would only read
  // the directory once more.
  bool wild = hasWildCard(s.pattern);
  bool found = !wild && DosFindFirst(s.pattern, &handle, listingAttribute(s), &g_findBuf, sizeof g_findBuf,
                                     &count) == 0;
  if (!found) {
    appendText(s.pathLine, sizeof s.pathLine, s.filePart);
  } else {
    // The pattern names one entry: list the whole directory that holds it.
    if (!(g_findBuf.attrFile & kAttrDirectory)) copyText(s.startName, sizeof s.startName, g_findBuf.name);
    copyText(s.pattern, sizeof s.pattern, s.dirPart);
    appendText(s.pattern, sizeof s.pattern, isRoot(s.dirPart) ? "*.*" : "\\*.*");
    appendText(s.pathLine, sizeof s.pathLine, "*.*");
  }
  drawListHeader(s);

  EntryList& list = s.list;
  list.count = 0;
  if (s.filterMode) clearFilterList();
  // Into the fixed list, or under --filter into the filter list's store.
  auto add = [&](EntryKind kind, bool hidden, const char* mark, const char* name) {
    if (s.filterMode)
      addFilterListEntry(kind, hidden, name);
    else
      addEntry(list, kind, mark, name);
  };
  add(EntryKind::KeyItIn, false, " <KEY-IT-IN>", "");
  // Right after the path-entry item (its mark sorts between the two), so
  // Home then Down reaches it.
  if (s.directoriesOnly) add(EntryKind::Here, false, "!.", "");
  uint16_t current = 0;
  uint32_t map = 0;
  DosQCurDisk(&current, &map);
  for (int bit = 0; bit < 26; ++bit) {
    if (!(map & (1u << bit))) continue;
    char drive[6] = {'<', '-', char('A' + bit), '-', '>', 0};
    add(EntryKind::Drive, false, "$", drive);
  }
  add(EntryKind::Parent, false, "*..", "");

  handle = kSystemSearchHandle;
  count = 1;
  int rc = DosFindFirst(s.pattern, &handle, listingAttribute(s), &g_findBuf, sizeof g_findBuf, &count);
  // A directory that is there but cannot be read is said, not shown empty.
  if (rc == kPathNotFound) {
    if (int err = searchDirectoryError(s.pattern); err != 0) showUnreadableWarning(s, err);
  }
  // The filter's list has no cap: it holds every entry.
  while (rc == 0 && (s.filterMode || list.count < kMaxEntries)) {
    const char* name = g_findBuf.name;
    // Hidden names (--all) take marks that sort them after the others of
    // their kind.
    bool hidden = g_findBuf.attrFile & kAttrHidden;
    if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
      if (g_findBuf.attrFile & kAttrDirectory)
        add(EntryKind::Directory, hidden, hidden ? "+./" : "*./", name);
      else if (!s.directoriesOnly)
        add(EntryKind::File, hidden, hidden ? "{" : "z", name);
    }
    count = 1;
    rc = DosFindNext(handle, &g_findBuf, sizeof g_findBuf, &count);
  }
  // A full list stops before the directory ends: its stream is given back now.
  if (rc == 0) DosFindClose(handle);

  if (s.filterMode) {
    int start = sortFilterList(s.startName);
    applyFilter(s, false);
    s.firstShown = start;
  } else {
    if (list.count == kMaxEntries) showCapacityWarning(s);
    sortEntries(list);
    s.firstShown = 0;
    for (int i = 0; i < list.count; ++i) {
      ListEntry& e = list.entries[i];
      e.text[0] = ' ';
      if (s.startName[0] && s.firstShown == 0 && e.kind == EntryKind::File &&
          std::strcmp(e.text + 1, s.startName) == 0)
        s.firstShown = i;
    }
  }
  s.cursorIndex = s.firstShown;
  s.previous = s.firstShown;
  drawPage(s, s.firstShown);
}
