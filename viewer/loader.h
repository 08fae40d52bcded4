// The default mode's load: the whole input file into memory chunks, its lines
// (or fixed-length records) in the line table.
#pragma once

struct ViewerState;

// Reads s.inputFd to its end (or as far as the table's rules allow) and closes it.
void loadFile(ViewerState& s);
