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
  // Decoded raw key bytes, oldest first; keys typed beyond its size are dropped.
  static constexpr int kQueueSize = 1024;
  uint8_t queue[kQueueSize];
  int queueHead = 0;
  int queueLength = 0;
};

// How long a lone ESC waits for the rest of a key sequence, in milliseconds:
// the default, or the value of ESCDELAY (given as ncurses takes it, a whole
// number of milliseconds; anything else keeps the default, and values above
// a minute are a minute).
constexpr int kDefaultEscapeDelayMs = 25;
int escapeDelayFrom(const char* text);

// Feeds bytes as they came from the terminal, in any split.
void keyDecoderFeed(KeyDecoder& d, const uint8_t* bytes, size_t length);
// The escape delay passed with nothing more: a lone ESC becomes key 27, an
// unfinished sequence or character is dropped.
void keyDecoderTimeout(KeyDecoder& d);
// True while bytes are held that wait for more (the back end then waits at
// most the escape delay before calling keyDecoderTimeout).
inline bool keyDecoderHolding(const KeyDecoder& d) { return d.pendingLength > 0; }
inline bool keyDecoderHasKey(const KeyDecoder& d) { return d.queueLength > 0; }
// The next raw key byte, or -1 when none is decoded.
int keyDecoderPop(KeyDecoder& d);
// Forgets everything typed ahead, held bytes included.
void keyDecoderClear(KeyDecoder& d);
