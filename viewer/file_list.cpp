// Several files in the index mode: one is open at a time; the others keep
// the place they were left at, and are opened again when gone back to.
#include "viewer/file_list.h"

#include <cerrno>
#include <cstring>

#include "console/console.h"
#include "viewer/display.h"
#include "viewer/index_mode.h"
#include "viewer/line_access.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

// The start-up's message for a file that cannot be opened, its reason
// beneath the name, then a key; the window is painted again after it.
void showOpenFailure(ViewerState& s, const char* name, int err) {
  char shown[kMostScreenCols + 1];
  auto cut = [&](const char* text) {
    size_t n = std::strlen(text);
    if (n > size_t(s.textCols)) n = size_t(s.textCols);
    std::memcpy(shown, text, n);
    shown[n] = '\0';
    return shown;
  };
  uint8_t blank[2] = {' ', uint8_t(s.normalAttr)};
  VioScrollUp(s.topRow, s.leftCol, s.bottomRow, s.rightCol, 99, blank);
  VioWrtCharStrAtt("Unable to open input file:", 26, s.topRow, s.leftCol, s.messageAttr);
  cut(name);
  VioWrtCharStrAtt(shown, int(std::strlen(shown)), s.topRow + 1, s.leftCol, s.messageAttr);
  cut(err ? std::strerror(err) : "Not a regular file");
  VioWrtCharStrAtt(shown, int(std::strlen(shown)), s.topRow + 2, s.leftCol, s.messageAttr);
  VioWrtCharStrAtt("Any key continues ...", 21, s.topRow + 3, s.leftCol, s.messageAttr);
  waitForKey();
}

void showCurrent(ViewerState& s) {
  const FilePlace& place = s.places[size_t(s.currentFile)];
  s.fileName = s.fileNames[s.currentFile];
  std::memset(s.statusText, ' ', kStatusBytes - 1);
  setBaseName(s);
  s.topLine = 0;
  s.hOffset = place.hOffset;
  // The place as far as the file still reaches; the rows of its top line
  // above the window (--wrap) with it, the folded rows laid out anew.
  reachLines(s, place.topLine + s.pageLines + 1);
  int64_t known = knownLines(s);
  s.topLine = place.topLine < known ? place.topLine : (known > 0 ? known - 1 : 0);
  setHiddenRows(s, s.topLine, s.topLine == place.topLine ? place.hiddenRows : 0);
  s.wrap.rows[0].line = -1;
  s.endLine = known < s.topLine + s.pageLines ? known : s.topLine + s.pageLines;
  repaintWindow(s, s.topLine, s.endLine);
}

}  // namespace

void takeFileNames(ViewerState& s, int argc, char** argv, int first) {
  if (!s.indexMode || argc - first < 2) return;
  s.fileNames = argv + first;
  s.fileCount = argc - first;
  s.currentFile = 0;
  s.places.assign(size_t(s.fileCount), FilePlace{});
}

bool openFirstFile(ViewerState& s) {
  for (; s.currentFile < s.fileCount; ++s.currentFile) {
    s.fileName = s.fileNames[s.currentFile];
    if (openNamedIndex(s, s.fileName, false)) return true;
    int err = errno;
    if (s.currentFile + 1 == s.fileCount) {
      errno = err;
      return false;
    }
    showOpenFailure(s, s.fileName, err);
  }
  return false;
}

void stepFile(ViewerState& s, int step) {
  if (s.fileCount < 2 || !s.index) return;
  FilePlace& here = s.places[size_t(s.currentFile)];
  here.topLine = s.topLine;
  here.hOffset = s.hOffset;
  here.hiddenRows = hiddenRows(s, s.topLine);
  for (int i = s.currentFile + step; i >= 0 && i < s.fileCount; i += step) {
    LineIndex* kept = s.index;
    s.index = nullptr;
    if (openNamedIndex(s, s.fileNames[i], false)) {
      LineIndex* fresh = s.index;
      s.index = kept;
      closeIndexInput(s);
      s.index = fresh;
      s.currentFile = i;
      showCurrent(s);
      return;
    }
    s.index = kept;
    showOpenFailure(s, s.fileNames[i], errno);
    repaintWindow(s, s.topLine, s.endLine);
  }
}
