// kavo as another program's pager, before any screen is taken: with -L and
// standard output not a terminal the input is copied through byte for byte;
// with --quit-if-one-screen an input that fits in the window is written out
// at once in the view's own rendering, and the program ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct LineIndex;

// Runs what the options ask for when no screen is needed, and returns the
// exit code; -1 when the viewer is to run as usual (any index opened for the
// fit test is then kept for openIndexInput, takePendingIndex).
int runWithoutScreen(int argc, char** argv);

// The index runWithoutScreen opened on the input and left for the viewer,
// or nullptr; the caller owns it.
LineIndex* takePendingIndex();

// One line as the window would show it, for a stream: printable text as it
// is, the rest as the view shows it (glyph mode: each byte's code page 437
// glyph in UTF-8, or '?' outside a UTF-8 locale; text mode: characters,
// stand-ins, and colours and styles as SGR sequences of their own). Nothing
// the line holds reaches the stream raw but printable characters.
struct TextOptions;
void appendShownLine(std::string& out, const uint8_t* bytes, size_t length, bool lineFeed, bool textView,
                     const TextOptions& options);
