// The viewer's command line: -D, -L, -Fnn, -Wtr,tc,#r,#c and -Cn,b,r in front
// of the file name, after the same options from the KAVO environment
// variable. Every value is read by the console's readNumber.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/viewer_state.h"

namespace {

// A window's least size past its first row and column: six rows, 34 columns.
constexpr int kLeastRowSpan = 5, kLeastColSpan = 33;

int16_t clampMax(int v, int most) { return int16_t(v > most ? most : v); }

// The pieces of a comma-separated value: where each begins.
int splitPieces(const char* value, const char* pieces[], int most) {
  int n = 0;
  const char* p = value;
  while (n < most) {
    pieces[n++] = p;
    p = std::strchr(p, ',');
    if (!p) break;
    ++p;
  }
  return n;
}

void setWindow(ViewerState& s, const char* value) {
  const char* piece[4];
  int n = splitPieces(value, piece, 4);
  // Sums are taken in int: a value near the 16-bit limit must not wrap into
  // a small or negative row.
  if (n >= 1) {
    int tr = readNumber(piece[0]);
    if (tr < 0) tr = 0;
    s.topRow = clampMax(tr + 1, fullTextBottomRow() - kLeastRowSpan);
  }
  if (n >= 2) {
    int tc = readNumber(piece[1]);
    if (tc < 0) tc = 0;
    s.leftCol = clampMax(tc, screenLastCol() - kLeastColSpan - 1);
  }
  if (n >= 3) {
    int rows = readNumber(piece[2]);
    int bottom = rows > 0 ? s.topRow + rows - 1 : fullTextBottomRow();
    if (bottom > fullTextBottomRow()) bottom = fullTextBottomRow();
    if (bottom - s.topRow < kLeastRowSpan) bottom = s.topRow + kLeastRowSpan;
    s.bottomRow = int16_t(bottom);
  }
  if (n >= 4) {
    int cols = readNumber(piece[3]);
    int right = cols > 0 ? s.leftCol + cols : screenLastCol();
    if (right > screenLastCol()) right = screenLastCol();
    if (right - s.leftCol < kLeastColSpan) right = s.leftCol + kLeastColSpan;
    s.rightCol = int16_t(right);
  }
  // A later -W may move the corner past what an earlier one left as the far
  // edges: the window keeps its least size whatever the order.
  if (s.bottomRow - s.topRow < kLeastRowSpan) s.bottomRow = int16_t(s.topRow + kLeastRowSpan);
  if (s.rightCol - s.leftCol < kLeastColSpan) s.rightCol = int16_t(s.leftCol + kLeastColSpan);
}

void setColours(ViewerState& s, const char* value) {
  const char* piece[3];
  int n = splitPieces(value, piece, 3);
  if (n >= 1) s.normalAttr = readNumber(piece[0]);
  if (n >= 2) s.brightAttr = readNumber(piece[1]);
  if (n >= 3) s.reverseAttr = readNumber(piece[2]);
}

}  // namespace

int parseOptions(ViewerState& s, int argc, char** argv) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    const char* arg = argv[i++];
    char letter = arg[1];
    if (letter == '\0') continue;  // a lone "-"
    if (letter >= 'a' && letter <= 'z') letter = char(letter - 'a' + 'A');
    if (letter == 'D') {
      s.commaDelimited = 1;
      continue;
    }
    if (letter == 'L') {
      s.wideMode = true;
      continue;
    }
    if (letter != 'W' && letter != 'C' && letter != 'F') {
      std::fprintf(stderr, "%s -- Unknown Flag\n", arg);
      continue;
    }
    const char* value = arg + 2;
    if (*value == '\0') {
      // The value is the next argument; with none left, the defaults stay.
      if (i >= argc) continue;
      value = argv[i++];
    }
    // A -W or -C here takes the place of one from the environment, not
    // just the pieces it gives.
    if (letter == 'W' && s.environmentWindow) {
      ViewerState fresh;
      s.topRow = fresh.topRow, s.leftCol = fresh.leftCol, s.bottomRow = fresh.bottomRow,
      s.rightCol = fresh.rightCol;
      s.environmentWindow = false;
    }
    if (letter == 'C' && s.environmentColours) {
      ViewerState fresh;
      s.normalAttr = fresh.normalAttr, s.brightAttr = fresh.brightAttr, s.reverseAttr = fresh.reverseAttr;
      s.environmentColours = false;
    }
    if (letter == 'W')
      setWindow(s, value);
    else if (letter == 'C')
      setColours(s, value);
    else
      s.recordLength = readNumber(value);
  }
  return i;
}

void parseEnvironmentOptions(ViewerState& s, const char* value) {
  if (!value) return;
  std::vector<std::string> words;
  for (const char* p = value; *p;) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (p > start) words.emplace_back(start, p);
  }
  std::vector<char*> argv{const_cast<char*>("kavo")};
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // Options only: a word that is not one ends them, as a file name would.
  int end = parseOptions(s, int(argv.size()) - 1, argv.data());
  for (int i = 1; i < end; ++i) {
    char letter = argv[i][1];
    if (letter == 'W' || letter == 'w') s.environmentWindow = true;
    if (letter == 'C' || letter == 'c') s.environmentColours = true;
  }
}
