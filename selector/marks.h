// --multi's marks: the files marked with Insert or ^T, in every directory
// the run has listed, so that a mark outlives a move into another directory
// and back. Enter then hands on every marked file, in the listing's order.
#pragma once
#include <string>
#include <vector>

#include "selector/selector_state.h"

struct MarkedFile {
  std::string dir;      // the console directory part it was listed in
  std::string name;     // its host name
  std::string console;  // its full console path
  std::string host;     // its host path, empty when it cannot be told
  bool hidden;          // begins with "." (sorts after the others)
};

// Marks the file `name` of the directory listed, or takes its mark away.
void toggleMark(const SelectorState& s, const char* name);
bool isMarked(const SelectorState& s, const char* name);
// The marked files in the listing's order: by directory, then as the list
// sorts its files.
std::vector<const MarkedFile*> markedFiles();
void clearMarks();
