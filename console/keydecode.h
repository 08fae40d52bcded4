// Turns the bytes a terminal sends for keystrokes into the raw key bytes that
// readRawKey returns: a plain key's byte, or an extended key's prefix (0 or
// 224) then its scan code. Pure: the terminal back end does the reading and
// tells the decoder when the escape delay has passed.
#pragma once
#include <cstddef>
#include <cstdint>

struct KeyDecoder {
  // An escape sequence or UTF-8 character not yet complete.
  uint8_t pending[32];
  int pendingLength = 0;
  int utf8Needed = 0;          // continuation bytes still expected after pending[0]
  bool dropCharacter = false;  // the UTF-8 character held came with Alt: dropped
  // A character typed that has no code-page byte, or whose byte would read
  // as a key (a control-range glyph such as U+263A for byte 1, or alpha,
  // byte 224), is queued as the extended key 0, kUncodedCharacterScan, the
  // character itself kept beside the queue in order. Taken while
  // markUncoded is on (a prompt that says so), or, for a character that has
  // a code-page byte, while markGlyphs is on (a prompt of code-page bytes);
  // otherwise, as the key comes to the front, it is dropped as if never
  // typed. `uncoded` is the character of the one taken last.
  bool markUncoded = false;
  bool markGlyphs = false;
  char32_t uncoded = 0;
  // Decoded raw key bytes, oldest first; keys typed beyond its size are dropped.
  static constexpr int kQueueSize = 1024;
  uint8_t queue[kQueueSize];
  int queueHead = 0;
  int queueLength = 0;
  // The characters of the uncoded keys queued, oldest first; every such key
  // takes two queue bytes, so half the queue's size holds them all.
  char32_t uncodedQueue[kQueueSize / 2];
  int uncodedHead = 0, uncodedLength = 0;
  bool inUncoded = false;  // its prefix was taken: its scan code is next
};

// How long a lone ESC waits for the rest of a key sequence, in milliseconds:
// the default, or the value of ESCDELAY (given as ncurses takes it, a whole
// number of milliseconds; anything else keeps the default, and values above
// a minute are a minute).
constexpr int kDefaultEscapeDelayMs = 25;
// The scan code (prefix 0) of a typed character that has no code-page byte
// a key could carry, for a reader that asked for it (markUncoded): no key
// has it. Such a reader finds the character's byte, if any, by
// unicodeToCp437.
constexpr uint8_t kUncodedCharacterScan = 240;
int escapeDelayFrom(const char* text);

// Feeds bytes as they came from the terminal, in any split.
void keyDecoderFeed(KeyDecoder& d, const uint8_t* bytes, size_t length);
// The escape delay passed with nothing more: a lone ESC becomes key 27, an
// unfinished sequence or character is dropped.
void keyDecoderTimeout(KeyDecoder& d);
// True while bytes are held that wait for more (the back end then waits at
// most the escape delay before calling keyDecoderTimeout).
inline bool keyDecoderHolding(const KeyDecoder& d) { return d.pendingLength > 0; }
bool keyDecoderHasKey(const KeyDecoder& d);
// The next raw key byte, or -1 when none is decoded.
int keyDecoderPop(KeyDecoder& d);
// Forgets everything typed ahead, held bytes included.
void keyDecoderClear(KeyDecoder& d);
