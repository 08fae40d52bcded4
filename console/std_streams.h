// The standard streams as the program was given them. A descriptor 0-2 that
// was closed would be taken by the next file opened (the terminal, the file
// viewed), which would then be read or written as that stream; each one
// closed is held by /dev/null instead, and remembered, so that reading or
// writing it can be refused as a closed stream.
#pragma once

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed. Call it
// first in main, before anything opens a file.
void guardStandardStreams();

// Whether descriptor fd (0-2) was closed when guardStandardStreams ran.
bool standardStreamClosed(int fd);

// Writes text to standard output and flushes it: 0, or the errno of the
// failure (EBADF when standard output was closed).
int writeStandardOutputText(const char* text);
