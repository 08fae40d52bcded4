// A line written out as the window shows it (--quit-if-one-screen): what
// reaches the stream is printable text, glyphs and the stream's own SGR
// sequences, never a byte of the line that would act on a terminal.
#include "viewer/pager.h"

#include <gtest/gtest.h>

#include <string>

#include "console/text_decode.h"

namespace {

struct ShownCase {
  const char* name;
  // A std::string, built with an explicit length where needed, so that a line can hold a zero
  // byte.
  std::string line;
  bool lineFeed, textView, utf8, ansi;
  std::string out;
};

// Each expected colour sequence begins with 0 and states the whole style by itself: foreground 200
// followed by a direct background gives 0;38;5;200;48;2;1;2;3. A style still on at the end is
// reset before the line feed. A tab after one character fills columns 1 to 7 with blanks, and b
// lands on column 8.
TEST(ShownLine, IsTheViewsRendering) {
  const ShownCase cases[] = {
      {"glyph: ASCII as it is", "plain text", true, false, true, false, "plain text\n"},
      {"glyph: no line feed, none added", "end", false, false, true, false, "end"},
      {"glyph: controls and high bytes as code page 437", std::string("\x01\x1b\x7f\xe9", 4), true, false,
       true, false, "\u263a\u2190\u2302\u0398\n"},
      {"glyph: a zero byte is a blank", std::string("a\0b", 3), true, false, true, false, "a b\n"},
      {"glyph: outside UTF-8, a question mark", "\x1b[31m", true, false, false, false, "?[31m\n"},
      {"text: UTF-8 as it is", "caf\xc3\xa9", true, true, true, false, "caf\xc3\xa9\n"},
      {"text: a control as its stand-in, reversed", "a\x1b]0;t\x07", true, true, true, false,
       "a\x1b[0;7m^[\x1b[0m]0;t\x1b[0;7m^G\x1b[0m\n"},
      {"text: overstrike as bold", "b\bb!", true, true, true, false, "\x1b[0;1mb\x1b[0m!\n"},
      {"text: a tab to its stop", "a\tb", true, true, true, false, "a       b\n"},
      {"ansi: colours as sequences of its own", "\x1b[31mred\x1b[0m ok", true, true, true, true,
       "\x1b[0;31mred\x1b[0m ok\n"},
      {"ansi: 256 and direct colours", "\x1b[38;5;200mx\x1b[48;2;1;2;3my", true, true, true, true,
       "\x1b[0;38;5;200mx\x1b[0;38;5;200;48;2;1;2;3my\x1b[0m\n"},
      {"ansi: other sequences shown", "\x1b[2J", true, true, true, true, "\x1b[0;7m^[\x1b[0m[2J\n"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextOptions options;
    options.utf8 = c.utf8;
    options.ansi = c.ansi;
    // Declared inside the loop, so that the output of one case cannot run into the next.
    std::string out;
    // The length goes along with the bytes, so a zero byte in the middle does not end the line.
    appendShownLine(out, reinterpret_cast<const uint8_t*>(c.line.data()), c.line.size(), c.lineFeed,
                    c.textView, options);
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
