// Several files in the index mode (kavo -L a b c): the names, the place each
// one was left at, and ] and [ to the next and the previous. A name that
// cannot be opened shows why, waits for a key and is passed over.
#pragma once

struct ViewerState;

// Takes the names from argv[first] on when the index mode has more than one.
void takeFileNames(ViewerState& s, int argc, char** argv, int first);
// Opens the first file that can be, from the current one on, each failure
// shown with its key; false when none can (the last one's reason in errno).
bool openFirstFile(ViewerState& s);
// Goes `step` files on (1 the next, -1 the previous), the window where that
// file was left; nothing when there is no such file.
void stepFile(ViewerState& s, int step);
