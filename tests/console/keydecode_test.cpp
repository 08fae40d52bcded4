// The key decoder by table: terminal bytes in, raw key bytes out, whole, split
// at every point, and around the escape delay.
#include "console/keydecode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string drain(KeyDecoder& d) {
  std::string out;
  for (int b; (b = keyDecoderPop(d)) >= 0;) out += char(b);
  return out;
}

// Feeds the pieces one after another with no delay between them.
std::string decode(const std::string& bytes, size_t split = std::string::npos) {
  KeyDecoder d;
  if (split == std::string::npos || split > bytes.size()) split = bytes.size();
  keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(bytes.data()), split);
  keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(bytes.data()) + split, bytes.size() - split);
  keyDecoderTimeout(d);
  return drain(d);
}

std::string ext(int prefix, int scan) { return std::string{char(prefix), char(scan)}; }
const std::string kE = "\x1b";

struct Row {
  const char* name;
  std::string in;
  std::string out;
};

// clang-format off
const Row kRows[] = {
    {"plain letters", "aZ5 ", "aZ5 "},
    {"backspace 127", "\x7f", "\x08"},
    {"backspace 8", "\x08", "\x08"},
    {"enter cr", "\r", "\r"},
    {"enter lf", "\n", "\r"},
    {"tab", "\t", "\t"},
    {"esc alone", kE, "\x1b"},
    {"up xterm", kE + "[A", ext(224, 72)},
    {"down app mode", kE + "OB", ext(224, 80)},
    {"left right", kE + "[D" + kE + "[C", ext(224, 75) + ext(224, 77)},
    {"home xterm", kE + "[H", ext(224, 71)},
    {"end xterm", kE + "[F", ext(224, 79)},
    {"home app", kE + "OH", ext(224, 71)},
    {"end app", kE + "OF", ext(224, 79)},
    {"home vt220", kE + "[1~", ext(224, 71)},
    {"end vt220", kE + "[4~", ext(224, 79)},
    {"home rxvt", kE + "[7~", ext(224, 71)},
    {"end rxvt", kE + "[8~", ext(224, 79)},
    {"pgup pgdn", kE + "[5~" + kE + "[6~", ext(224, 73) + ext(224, 81)},
    {"ctrl left right", kE + "[1;5D" + kE + "[1;5C", ext(224, 115) + ext(224, 116)},
    {"ctrl home end xterm", kE + "[1;5H" + kE + "[1;5F", ext(224, 119) + ext(224, 117)},
    {"ctrl pgup pgdn", kE + "[5;5~" + kE + "[6;5~", ext(224, 132) + ext(224, 118)},
    {"ctrl rxvt", kE + "Od" + kE + "Oc" + kE + "[7^" + kE + "[8^" + kE + "[5^" + kE + "[6^", ext(224, 115) + ext(224, 116) + ext(224, 119) + ext(224, 117) + ext(224, 132) + ext(224, 118)},
    {"f1-f4 ss3", kE + "OP" + kE + "OQ" + kE + "OR" + kE + "OS", ext(0, 59) + ext(0, 60) + ext(0, 61) + ext(0, 62)},
    {"f1-f4 vt220", kE + "[11~" + kE + "[12~" + kE + "[13~" + kE + "[14~", ext(0, 59) + ext(0, 60) + ext(0, 61) + ext(0, 62)},
    {"f1-f5 linux", kE + "[[A" + kE + "[[B" + kE + "[[C" + kE + "[[D" + kE + "[[E", ext(0, 59) + ext(0, 60) + ext(0, 61) + ext(0, 62) + ext(0, 63)},
    {"f5-f10", kE + "[15~" + kE + "[17~" + kE + "[18~" + kE + "[19~" + kE + "[20~" + kE + "[21~", ext(0, 63) + ext(0, 64) + ext(0, 65) + ext(0, 66) + ext(0, 67) + ext(0, 68)},
    {"shift tab", kE + "[Z", ext(0, 15)},
    {"unknown csi swallowed", kE + "[1;2A" + "x" + kE + "[99~" + "y", "xy"},
    {"unknown ss3 swallowed", kE + "Ox" + "z", "z"},
    {"f12 swallowed", kE + "[24~", ""},
    // ESC and a printable character at once: Alt with that key.
    {"alt letters", kE + "q" + kE + "p" + kE + "a" + kE + "l" + kE + "z" + kE + "m",
     ext(0, 16) + ext(0, 25) + ext(0, 30) + ext(0, 38) + ext(0, 44) + ext(0, 50)},
    {"alt shifted letter", kE + "A" + kE + "Q", ext(0, 30) + ext(0, 16)},
    {"alt digits minus equals", kE + "1" + kE + "9" + kE + "0" + kE + "-" + kE + "=",
     ext(0, 120) + ext(0, 128) + ext(0, 129) + ext(0, 130) + ext(0, 131)},
    {"alt punctuation dropped", kE + "," + kE + " " + kE + "~" + "x", "x"},
    {"alt utf8 dropped", kE + "\xc3\xa9" + "y", "y"},
    {"alt then enter", kE + "\r", "\x1b\r"},
    {"esc esc", kE + kE, "\x1b\x1b"},
    {"esc esc up", kE + kE + "[A", "\x1b" + ext(224, 72)},
    {"over-long sequence swallowed", kE + "[" + std::string(60, '1') + "~a", "a"},
    {"control inside sequence ends it", kE + "[1\r", "\r"},
    {"utf8 letter", "\xc3\xa9", "\x82"},  // é
    {"utf8 box", "\xe2\x95\x94", "\xc9"},  // ╔
    {"utf8 without cp437 glyph", "\xe2\x82\xac", ""},  // €
    {"utf8 control glyph not a key", "\xe2\x86\x90", ""},  // ← would read as ESC
    {"broken utf8 dropped", "\xc3" "a", "a"},
    {"overlong utf8 dropped", "\xe0\x83\xa9" "x", "x"},  // é in three bytes
    {"stray continuation dropped", "\x80\xbf" "b", "b"},
    {"ctrl-space dropped", std::string(1, '\0') + "c", "c"},
    // Alpha is byte 224, the grey keys' prefix: typed, it would take the
    // next key's bytes as a scan code.
    {"alpha dropped", "\xce\xb1" + kE + "[B", ext(224, 80)},
    {"alpha among letters", "a\xce\xb1" + std::string("b"), "ab"},
    {"typed ahead in order", "a" + kE + "[A" + "b" + kE + "OP" + "\r", "a" + ext(224, 72) + "b" + ext(0, 59) + "\r"},
};
// clang-format on

class KeyTable : public ::testing::TestWithParam<Row> {};

TEST_P(KeyTable, WholeAndSplitAtEveryPoint) {
  const Row& row = GetParam();
  EXPECT_EQ(decode(row.in), row.out);
  for (size_t split = 1; split < row.in.size(); ++split)
    EXPECT_EQ(decode(row.in, split), row.out) << "split at " << split;
}

INSTANTIATE_TEST_SUITE_P(Sequences, KeyTable, ::testing::ValuesIn(kRows), [](const auto& info) {
  std::string n = info.param.name;
  for (char& c : n)
    if (!isalnum(uint8_t(c))) c = '_';
  return n;
});

TEST(KeyDecoder, EscapeDelayEdge) {
  KeyDecoder d;
  auto feed = [&](const std::string& s) {
    keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  };
  // A lone ESC waits for the delay, and is a key once it passes.
  feed(kE);
  EXPECT_TRUE(keyDecoderHolding(d));
  EXPECT_FALSE(keyDecoderHasKey(d));
  keyDecoderTimeout(d);
  EXPECT_FALSE(keyDecoderHolding(d));
  EXPECT_EQ(drain(d), "\x1b");
  // The rest of a sequence arriving just before the delay still makes the key.
  feed(kE);
  feed("[");
  EXPECT_FALSE(keyDecoderHasKey(d));
  feed("A");
  EXPECT_EQ(drain(d), ext(224, 72));
  // After the delay, a sequence cut short is swallowed and what follows is
  // typed text.
  feed(kE + "[1;5");
  keyDecoderTimeout(d);
  EXPECT_EQ(drain(d), "");
  feed("C");
  EXPECT_EQ(drain(d), "C");
  // ESC, the delay, then more bytes: ESC and those bytes.
  feed(kE);
  keyDecoderTimeout(d);
  feed("x");
  EXPECT_EQ(drain(d), "\x1bx");
  // A timeout with nothing held does nothing.
  keyDecoderTimeout(d);
  EXPECT_FALSE(keyDecoderHasKey(d));
}

TEST(KeyDecoder, EscapeDelayFromTheEnvironment) {
  struct Case {
    const char* text;
    int ms;
  };
  const Case cases[] = {{nullptr, 25}, {"", 25},         {"100", 100},     {"0", 0},
                        {"007", 7},    {"60000", 60000}, {"60001", 60000}, {"99999999999999999999", 60000},
                        {"-5", 25},    {"12ms", 25},     {" 40", 25},      {"1e3", 25}};
  for (const Case& c : cases) EXPECT_EQ(escapeDelayFrom(c.text), c.ms) << (c.text ? c.text : "(unset)");
}

// A character with no code-page byte: dropped unless the reader takes such
// keys (a prompt that says so) when the key comes to the front, even when it
// was typed before the reader asked; each key then tells its own character.
TEST(KeyDecoder, UncodedCharactersComeOnlyToAReaderThatTakesThem) {
  struct Case {
    const char* name;
    std::string in;
    int takeFrom;  // the raw key bytes popped before the reader takes them; -1: never
    std::string out;
    std::u32string characters;  // of the uncoded keys, as each was taken
  } cases[] = {
      {"euro", "\xe2\x82\xac", 0, ext(0, kUncodedCharacterScan), U"\u20ac"},
      {"among letters",
       "a\xe2\x82\xac"
       "b\xe6\x97\xa5",
       0, "a" + ext(0, kUncodedCharacterScan) + "b" + ext(0, kUncodedCharacterScan), U"\u20ac\u65e5"},
      {"typed ahead of the prompt",
       "/\xe2\x82\xac"
       "z",
       1, "/" + ext(0, kUncodedCharacterScan) + "z", U"\u20ac"},
      {"never taken",
       "\xe2\x82\xac"
       "z\xe6\x97\xa5",
       -1, "z", U""},
      {"dropped before, taken after",
       "\xe2\x82\xac"
       "z\xe6\x97\xa5",
       1, "z" + ext(0, kUncodedCharacterScan), U"\u65e5"},
      {"coded ones are plain keys", "\xc3\xb6", 0, "\x94", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(c.in.data()), c.in.size());
    std::string out;
    std::u32string characters;
    for (int b, popped = 0;; ++popped) {
      d.markUncoded = c.takeFrom >= 0 && popped >= c.takeFrom;
      if ((b = keyDecoderPop(d)) < 0) break;
      out += char(b);
      if (b == kUncodedCharacterScan && out.size() >= 2 && out[out.size() - 2] == 0) characters += d.uncoded;
    }
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(characters, c.characters);
  }
}

// A character whose code-page byte would read as a key (a control-range
// glyph: U+263A is byte 1, U+266A byte 13 (Enter), U+2190 byte 27 (ESC),
// U+2302 byte 127 (Backspace); alpha is 224, the grey keys' prefix) comes
// as an uncoded key with the character, never as that byte: to a reader of
// all uncoded keys, to one of glyphs alone (markGlyphs: a code-page prompt,
// which takes it as its byte), and to nobody else; a glyphs' reader still
// never sees a character the code page lacks.
TEST(KeyDecoder, ControlGlyphsComeAsCharactersNeverAsKeys) {
  const std::string kKey = ext(0, kUncodedCharacterScan);
  struct Case {
    const char* name;
    std::string in;
    bool all, glyphs;  // markUncoded, markGlyphs
    std::string out;
    std::u32string characters;
  } cases[] = {
      {"smiley", "\xe2\x98\xba", true, false, kKey, U"\u263A"},
      {"note is no Enter", "\xe2\x99\xaa", true, false, kKey, U"\u266A"},
      {"left arrow is no ESC",
       "\xe2\x86\x90"
       "a",
       true, false, kKey + "a", U"\u2190"},
      {"house is no Backspace", "\xe2\x8c\x82", true, false, kKey, U"\u2302"},
      {"alpha is no prefix", "\xce\xb1" + kE + "[B", true, false, kKey + ext(224, 80), U"\u03B1"},
      {"glyphs alone",
       "\xe2\x98\xba\xe2\x82\xac"
       "a\xe2\x97\x99",
       false, true, kKey + "a" + kKey, U"\u263A\u25D9"},
      {"neither",
       "\xe2\x98\xba"
       "a\xce\xb1",
       false, false, "a", U""},
      {"with Alt dropped",
       kE + "\xe2\x98\xba"
            "b",
       true, true, "b", U""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder d;
    d.markUncoded = c.all;
    d.markGlyphs = c.glyphs;
    // Whole and split at every point.
    for (size_t split = 0; split <= c.in.size(); ++split) {
      keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(c.in.data()), split);
      keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(c.in.data()) + split, c.in.size() - split);
      EXPECT_EQ(keyDecoderHasKey(d), !c.out.empty()) << split;
      std::string out;
      std::u32string characters;
      for (int b; (b = keyDecoderPop(d)) >= 0;) {
        out += char(b);
        if (b == kUncodedCharacterScan && out.size() >= 2 && out[out.size() - 2] == 0)
          characters += d.uncoded;
      }
      EXPECT_EQ(out, c.out) << split;
      EXPECT_EQ(characters, c.characters) << split;
    }
  }
}

TEST(KeyDecoder, ClearDropsQueueAndHeldBytes) {
  KeyDecoder d;
  std::string s = "abc" + kE + "[";
  keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  keyDecoderClear(d);
  EXPECT_FALSE(keyDecoderHolding(d));
  s = "A";
  keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  EXPECT_EQ(drain(d), "A");
}

TEST(KeyDecoder, QueueIsBoundedAndKeepsTheOldest) {
  KeyDecoder d;
  std::string s(KeyDecoder::kQueueSize + 100, 'k');
  s[0] = 'f';
  keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(s.data()), s.size());
  std::string out = drain(d);
  ASSERT_EQ(out.size(), size_t(KeyDecoder::kQueueSize));
  EXPECT_EQ(out[0], 'f');
}

TEST(KeyDecoder, FullQueueTakesAnExtendedKeyWholeOrNotAtAll) {
  for (const std::string& key : {kE + "[B", kE + "a"}) {
    KeyDecoder d;
    std::string s(KeyDecoder::kQueueSize - 1, 'k');
    s += key + "z";
    keyDecoderFeed(d, reinterpret_cast<const uint8_t*>(s.data()), s.size());
    std::string out = drain(d);
    EXPECT_EQ(out, std::string(KeyDecoder::kQueueSize - 1, 'k') + "z");
  }
}

}  // namespace

namespace {

// Random streams of key-like bytes with the delay passing at random points:
// the decoder stays within its stores and only ever gives a prefix together
// with a scan code of its table, never a typed character that reads as one.
TEST(KeyDecoder, RandomStreamsGiveOnlyWholeKeys) {
  const uint8_t alphabet[] = {27,   '[',  'O',  '1',  '2',  '5',  ';',  '~',  '^',  '$',
                              'A',  'C',  'H',  'P',  'Z',  '[',  'x',  '\r', 0x7f, 0xC3,
                              0xA9, 0xE2, 0x95, 0x94, 0x80, 0xFF, 0xCE, 0xB1, 0};
  // The grey keys, the function keys and Shift-Tab, and Alt with the letters and digits above.
  const std::string scans = std::string("\x48\x50\x4b\x4d\x47\x4f\x49\x51\x52\x53\x73\x74\x75\x76\x77\x84") +
                            std::string("\x3b\x3c\x3d\x3e\x3f\x40\x41\x42\x43\x44\x0f") +
                            std::string("\x78\x79\x7c\x1e\x2e\x23\x19\x2c\x2d\x18");
  uint32_t seed = 1;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 2000; ++round) {
    KeyDecoder d;
    std::string out;
    for (int i = 0, n = int(next() % 60); i < n; ++i) {
      uint8_t b = alphabet[next() % sizeof alphabet];
      keyDecoderFeed(d, &b, 1);
      if (next() % 8 == 0) keyDecoderTimeout(d);
      ASSERT_LE(d.pendingLength, int(sizeof d.pending));
    }
    keyDecoderTimeout(d);
    EXPECT_FALSE(keyDecoderHolding(d));
    out = drain(d);
    for (size_t i = 0; i < out.size(); ++i) {
      uint8_t b = uint8_t(out[i]);
      if (b == 0 || b == 224) {
        ASSERT_LT(i + 1, out.size()) << "a prefix without its scan code";
        EXPECT_NE(scans.find(out[i + 1]), std::string::npos) << int(uint8_t(out[i + 1]));
        ++i;
      }
    }
  }
}

}  // namespace
