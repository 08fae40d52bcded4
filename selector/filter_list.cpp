// The list in either store, and --filter's store and view. The store keeps
// each entry's host name and its code-page form (what the window shows and
// the filter matches) in one growing text, so a directory of hundreds of
// thousands of names costs a few bytes over its names.
#include "selector/filter_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "console/codepage.h"
#include "console/text_decode.h"
#include "console/vio.h"
#include "selector/filter.h"
#include "selector/marks.h"

namespace {

struct StoredEntry {
  uint32_t name;     // where the host name starts in g_text
  uint32_t display;  // where its code-page form starts
  uint16_t displayLength;
  EntryKind kind;
  bool hidden : 1;   // begins with "." (--all)
  bool uncoded : 1;  // the name holds a character the code page lacks, or a control
};

std::vector<StoredEntry> g_entries;  // in the listing's order once sorted
std::vector<char> g_text;
std::vector<uint32_t> g_view;     // entries shown, best first
std::vector<uint32_t> g_matches;  // the same in the listing's order: what a longer filter tries
std::vector<int> g_scores;
FilterWords g_words;
bool g_filtered = false;
bool g_textFilter = false;  // the filter is UTF-8 (--text), prepared by prepareFilterText

// Whether entry e's name matches the filter, and its score: by its code-page
// form, or under --text, where that form cannot tell its characters apart,
// by its units.
bool matchEntry(const StoredEntry& e, int* score) {
  if (g_textFilter && e.uncoded) {
    uint32_t units[kFilterNameMost];
    bool uncoded = false;
    int n = filterUnitsOf(g_text.data() + e.name, units, kFilterNameMost, &uncoded);
    return matchFilterUnits(g_words, units, n, score, nullptr);
  }
  return matchFilter(g_words, reinterpret_cast<const uint8_t*>(g_text.data() + e.display), e.displayLength,
                     score, nullptr);
}

const StoredEntry& viewed(int i) { return g_entries[g_view[size_t(i)]]; }

uint32_t addText(const char* text, size_t length) {
  uint32_t at = uint32_t(g_text.size());
  g_text.insert(g_text.end(), text, text + length);
  g_text.push_back(0);
  return at;
}

// The listing's order of kinds, as the fixed list's marks sort them.
int rankOf(const StoredEntry& e) {
  switch (e.kind) {
    case EntryKind::KeyItIn:
      return 0;
    case EntryKind::Here:
      return 1;
    case EntryKind::Drive:
      return 2;
    case EntryKind::Parent:
      return 3;
    case EntryKind::Directory:
      return e.hidden ? 5 : 4;
    case EntryKind::File:
      return e.hidden ? 7 : 6;
  }
  return 8;
}

const char* prefixOf(EntryKind kind) {
  switch (kind) {
    case EntryKind::KeyItIn:
      return " <KEY-IT-IN>";
    case EntryKind::Here:
      return " .";
    case EntryKind::Parent:
      return " ..";
    case EntryKind::Directory:
      return " ./";
    case EntryKind::Drive:
    case EntryKind::File:
      return " ";
  }
  return " ";
}

constexpr const char* kMarkSign = ">";

bool isName(EntryKind kind) { return kind == EntryKind::Directory || kind == EntryKind::File; }

// Under --text: the cell's columns that show characters the filter matched,
// by the bytes of the name each one shows. False when it does not match.
bool markedColumns(const StoredEntry& e, const char* prefix, bool* marked) {
  const char* name = g_text.data() + e.name;
  uint32_t units[kFilterNameMost];
  int starts[kFilterNameMost + 1];
  bool uncoded = false, matched[kFilterNameMost];
  int score = 0;
  const int n = filterUnitsOf(name, units, kFilterNameMost, &uncoded, starts);
  // The code-page form has a byte for each of the units.
  const bool match = g_textFilter
                         ? matchFilterUnits(g_words, units, n, &score, matched)
                         : matchFilter(g_words, reinterpret_cast<const uint8_t*>(g_text.data() + e.display),
                                       e.displayLength, &score, matched);
  if (!match) return false;
  int sources[kShownText - 1];
  hostCellSources(prefix, name, sources);
  for (int j = 0; j < kShownText - 1; ++j) {
    // The unit whose bytes hold the column's byte.
    int k = int(std::upper_bound(starts, starts + n + 1, sources[j]) - starts) - 1;
    marked[j] = sources[j] >= 0 && k >= 0 && k < n && matched[k];
  }
  return true;
}

// Draws the letters the filter matched in a cell that shows the display
// form after `prefix` characters, cut as the cell cuts it.
void highlightMatches(const SelectorState& s, const StoredEntry& e, const char* cell, int prefix, int row,
                      int col) {
  const uint8_t* display = reinterpret_cast<const uint8_t*>(g_text.data() + e.display);
  const int len = e.displayLength;
  bool matched[kFilterNameMost];
  int score = 0;
  if (!matchFilter(g_words, display, len, &score, matched)) return;
  int head, tail;
  cellCut(reinterpret_cast<const char*>(display), len, kShownText - 1 - prefix, head, tail);
  const int cells = tail ? head + 1 + tail : head;
  for (int k = 0; k < cells; ++k) {
    int from = k < head ? k : k == head ? -1 : len - tail + (k - head - 1);
    if (from >= 0 && from < kFilterNameMost && matched[from])
      VioWrtCharStrAtt(cell + prefix + k, 1, row, col + prefix + k, s.highlight);
  }
}

// A cell of the filter list's store, with the letters the filter matched.
void writeStoredCell(const SelectorState& s, int i, int row, int col, uint8_t attr) {
  const StoredEntry& e = viewed(i);
  ListEntry cell;
  const char* prefix = prefixOf(e.kind);
  makeShown(cell, prefix, isName(e.kind) || e.kind == EntryKind::Drive ? g_text.data() + e.name : "");
  if (s.textNames) {
    // The cell's columns follow the host's characters, not the code page's
    // bytes: a matched character is marked over all of its columns.
    bool marked[kShownText - 1];
    const bool any = g_filtered && isName(e.kind) && markedColumns(e, prefix, marked);
    writeEntryName(s, cell, row, col, attr, any ? marked : nullptr, s.highlight);
    return;
  }
  writeEntryName(s, cell, row, col, attr);
  if (g_filtered && isName(e.kind)) highlightMatches(s, e, cell.shown, int(std::strlen(prefix)), row, col);
}

}  // namespace

int entryCount(const SelectorState& s) { return s.filterMode ? int(g_view.size()) : s.list.count; }

EntryKind entryKind(const SelectorState& s, int i) {
  return s.filterMode ? viewed(i).kind : s.list.entries[i].kind;
}

const char* entryName(const SelectorState& s, int i) {
  if (s.filterMode) {
    const StoredEntry& e = viewed(i);
    return g_text.data() + e.name;
  }
  const ListEntry& e = s.list.entries[i];
  switch (e.kind) {
    case EntryKind::Directory:
      return e.text + 3;
    case EntryKind::Drive:
    case EntryKind::File:
      return e.text + 1;
    default:
      return "";
  }
}

void writeEntryCell(const SelectorState& s, int i, int row, int col, uint8_t attr) {
  if (!s.filterMode) {
    writeEntryName(s, s.list.entries[i], row, col, attr);
  } else {
    writeStoredCell(s, i, row, col, attr);
  }
  // A marked file (--multi) shows its mark over the cell's leading blank.
  if (s.multiSelect && entryKind(s, i) == EntryKind::File && isMarked(s, entryName(s, i)))
    VioWrtCharStrAtt(kMarkSign, 1, row, col, attr);
}

void clearFilterList() {
  g_entries.clear();
  g_text.clear();
  g_view.clear();
  g_matches.clear();
  g_filtered = false;
}

void addFilterListEntry(EntryKind kind, bool hidden, const char* name) {
  StoredEntry e;
  e.kind = kind;
  e.hidden = hidden;
  e.name = addText(name, std::strlen(name));
  char display[kEntryText];
  int len = toCodePage(name, display, sizeof display);
  e.display = addText(display, size_t(len));
  e.displayLength = uint16_t(len);
  // Only a name whose code-page form has a '?' or a control byte can hold
  // such a character (a control byte is one under --text: see filterUnitsOf).
  e.uncoded = false;
  bool control = false;
  for (int k = 0; k < len && !control; ++k) control = uint8_t(display[k]) < 0x20 || display[k] == 0x7F;
  if (control || std::memchr(display, '?', size_t(len))) {
    uint32_t units[kFilterNameMost];
    bool uncoded = false;
    filterUnitsOf(name, units, kFilterNameMost, &uncoded);
    e.uncoded = uncoded;
  }
  g_entries.push_back(e);
}

int sortFilterList(const char* startName) {
  const size_t n = g_entries.size();
  // The kind's rank and the name's first bytes as one number, so that most
  // comparisons need not read the names.
  std::vector<uint64_t> keys(n);
  std::vector<uint32_t> order(n);
  for (size_t i = 0; i < n; ++i) {
    uint64_t key = uint64_t(rankOf(g_entries[i]));
    const char* name = g_text.data() + g_entries[i].name;
    int k = 0;
    for (; k < 7 && name[k]; ++k) key = key << 8 | uint8_t(name[k]);
    keys[i] = key << (8 * (7 - k));
    order[i] = uint32_t(i);
  }
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    if (keys[a] != keys[b]) return keys[a] < keys[b];
    int c = std::strcmp(g_text.data() + g_entries[a].name, g_text.data() + g_entries[b].name);
    return c != 0 ? c < 0 : a < b;
  });
  // The texts move into the listing's order too: a filter key reads them
  // all, and reads them faster one after the other.
  std::vector<StoredEntry> sorted(n);
  std::vector<char> text;
  text.reserve(g_text.size());
  int start = 0;
  for (size_t i = 0; i < n; ++i) {
    sorted[i] = g_entries[order[i]];
    const char* name = g_text.data() + sorted[i].name;
    const char* display = g_text.data() + sorted[i].display;
    sorted[i].name = uint32_t(text.size());
    text.insert(text.end(), name, name + std::strlen(name) + 1);
    sorted[i].display = uint32_t(text.size());
    text.insert(text.end(), display, display + sorted[i].displayLength + 1);
    if (start == 0 && startName[0] && sorted[i].kind == EntryKind::File && std::strcmp(name, startName) == 0)
      start = int(i);
  }
  g_entries.swap(sorted);
  g_text.swap(text);
  return start;
}

void applyFilter(SelectorState& s, bool narrowed) {
  g_textFilter = textFilter(s);
  if (g_textFilter)
    prepareFilterText(g_words, s.filter);
  else
    prepareFilter(g_words, s.filter);
  const bool wasFiltered = g_filtered;
  g_filtered = s.filterLength > 0;
  if (!g_filtered) {
    g_view.resize(g_entries.size());
    for (size_t i = 0; i < g_view.size(); ++i) g_view[i] = uint32_t(i);
    g_matches.clear();
  } else {
    // A longer filter matches fewer names: only the last matches are tried.
    std::vector<uint32_t> tried;
    if (!(narrowed && wasFiltered)) {
      tried.reserve(g_entries.size());
      for (size_t i = 0; i < g_entries.size(); ++i)
        if (isName(g_entries[i].kind)) tried.push_back(uint32_t(i));
    } else {
      tried.swap(g_matches);
    }
    g_matches.clear();
    g_scores.clear();
    for (uint32_t i : tried) {
      const StoredEntry& e = g_entries[i];
      int score = 0;
      if (matchEntry(e, &score)) {
        g_matches.push_back(i);
        g_scores.push_back(score);
      }
    }
    g_view = g_matches;
    rankByScore(g_view, g_scores);
  }
  s.firstShown = 0;
  s.cursorIndex = 0;
  s.previous = 0;
}

uint32_t filterViewEntry(int i) { return g_view[size_t(i)]; }

bool textFilter(const SelectorState& s) { return s.textNames && hostTextOptions().utf8; }
