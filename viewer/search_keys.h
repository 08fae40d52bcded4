// The search keys of the key loop and the marks of the matches.
#pragma once
#include <cstdint>

struct ViewerState;
struct LineView;

void searchWithPrompt(ViewerState& s, bool backward, int64_t k);  // '/', F7 and '?'
// presses: N pressed that many times at once (typed ahead), each one match on.
// reverse: the other way from the last search (less's N); the last search's
// direction stays what it was.
void searchAgain(ViewerState& s, int64_t k, int64_t presses = 1, bool reverse = false);  // 'N'

// Gives the cells of the pattern's matches on one character row the reverse
// attribute. `cells` is the row's first text cell, showing byte hOffset of
// the line; window columns keepFrom to keepTo are left as they are.
void markMatches(ViewerState& s, uint8_t* cells, const LineView& line, int keepFrom = 0, int keepTo = -1);
// The same for a row that shows `shown` cells of the line from `skip` (a
// byte, or in the text view a display column): a folded row.
void markMatchesIn(ViewerState& s, uint8_t* cells, const LineView& line, long skip, int shown,
                   int keepFrom = 0, int keepTo = -1);
