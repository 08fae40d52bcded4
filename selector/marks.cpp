// The marks of --multi, kept by directory and name for the whole run.
#include "selector/marks.h"

#include <algorithm>
#include <cstring>

#include "console/dosfs.h"
#include "selector/result.h"
#include "selector/text.h"

namespace {

// Kept outside SelectorState, so listing another directory leaves the marks alone. A file is told
// by dir and name together, compared exactly: the same name in two directories makes two marks.
std::vector<MarkedFile> g_marks;

std::vector<MarkedFile>::iterator find(const SelectorState& s, const char* name) {
  return std::find_if(g_marks.begin(), g_marks.end(),
                      [&](const MarkedFile& m) { return m.dir == s.dirPart && m.name == name; });
}

}  // namespace

void toggleMark(const SelectorState& s, const char* name) {
  auto it = find(s, name);
  if (it != g_marks.end()) {
    g_marks.erase(it);
    return;
  }
  MarkedFile m;
  m.dir = s.dirPart;
  m.name = name;
  m.hidden = name[0] == '.';
  char joined[2 * kPathStore], full[kPathStore];
  copyText(joined, sizeof joined, s.dirPart);
  if (!endsWith(joined, "\\")) appendText(joined, sizeof joined, "\\");
  appendText(joined, sizeof joined, name);
  // When fullPath fails, the joined path is kept, so console is still filled.
  m.console = fullPath(joined, full, sizeof full) ? full : joined;
  m.host = hostPathOfListedEntry(s, name);
  g_marks.push_back(m);
}

bool isMarked(const SelectorState& s, const char* name) { return find(s, name) != g_marks.end(); }

// The pointers lead into g_marks itself; a later toggleMark or clearMarks can leave them dangling,
// so use them before the marks change.
std::vector<const MarkedFile*> markedFiles() {
  std::vector<const MarkedFile*> out;
  for (const MarkedFile& m : g_marks) out.push_back(&m);
  std::stable_sort(out.begin(), out.end(), [](const MarkedFile* a, const MarkedFile* b) {
    if (a->dir != b->dir) return a->dir < b->dir;
    // Where the two differ, b->hidden being true means a is not hidden, so a goes first.
    if (a->hidden != b->hidden) return b->hidden;
    return std::strcmp(a->name.c_str(), b->name.c_str()) < 0;
  });
  return out;
}

void clearMarks() { g_marks.clear(); }
