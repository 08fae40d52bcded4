// Line output to standard output, as the help and documentation texts use it.
// When standard output is the screen the text goes into the video buffer like
// a teletype: from the cursor, keeping the attributes already in the cells,
// wrapping at column 80, a line end moving to the next row and scrolling the
// screen up on the bottom row, tabs to the next multiple of 8. Otherwise it
// goes to the stream and the screen stays as it is.
#pragma once
#include <cstddef>

// The text, then a line end (the run-time's puts).
void writeOutputLine(const char* text);
// The text alone; a '\n' inside it is a line end.
void writeOutputText(const char* text, size_t length);
// The teletype itself, on the video buffer, whatever standard output is.
void teletypeWrite(const char* text, size_t length);
