// The key loop's vertical moves while lines fold (--wrap): still by file
// lines; a page is the lines whose rows fit in the window (a line taller
// than the window is paged through by its rows), and the last page puts the
// file's last row on the window's last row.
#pragma once
#include <cstdint>

struct ViewerState;

void foldedDown(ViewerState& s, int64_t k);
void foldedUp(ViewerState& s, int64_t k);
void foldedPageDown(ViewerState& s, int64_t k);
void foldedPageUp(ViewerState& s, int64_t k);
// less's d and u: the lines whose rows fit in half the window's rows (at
// least one), k times.
void foldedHalfDown(ViewerState& s, int64_t k);
void foldedHalfUp(ViewerState& s, int64_t k);
// The last page of the lines known: the file's last row on the window's
// last row, the first line's rows above the window left out.
void foldedBottom(ViewerState& s);
// Makes `line` the first line, its first `hidden` rows above the window.
void showFoldedFrom(ViewerState& s, int64_t line, int64_t hidden);
