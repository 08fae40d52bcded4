// The table-driven key decoder. Escape sequences are collected whole (CSI,
// SS3 and the Linux console's ESC [ [ form), then looked up in one table of
// terminal quirks; a sequence not in the table is swallowed, never delivered
// as stray characters.
#include "console/keydecode.h"

#include <cstring>

#include "console/codepage.h"

namespace {

struct KeySequence {
  const char* bytes;  // after the ESC
  uint8_t prefix;
  uint8_t scan;
};

constexpr uint8_t kGrey = 224, kFn = 0;

// Every sequence we know, each with the terminals that send it.
constexpr KeySequence kSequences[] = {
    // Cursor keys: ANSI normal mode (xterm, tmux, screen, rxvt, Linux console).
    {"[A", kGrey, 72},
    {"[B", kGrey, 80},
    {"[C", kGrey, 77},
    {"[D", kGrey, 75},
    // Cursor keys in application mode (xterm, tmux, screen after smkx).
    {"OA", kGrey, 72},
    {"OB", kGrey, 80},
    {"OC", kGrey, 77},
    {"OD", kGrey, 75},
    // Home/End: xterm normal and application mode.
    {"[H", kGrey, 71},
    {"[F", kGrey, 79},
    {"OH", kGrey, 71},
    {"OF", kGrey, 79},
    // Home/End: Linux console, tmux, screen (vt220 style).
    {"[1~", kGrey, 71},
    {"[4~", kGrey, 79},
    // Home/End: rxvt.
    {"[7~", kGrey, 71},
    {"[8~", kGrey, 79},
    // PgUp/PgDn, Insert/Delete: every vt220-style terminal.
    {"[5~", kGrey, 73},
    {"[6~", kGrey, 81},
    {"[2~", kGrey, 82},
    {"[3~", kGrey, 83},
    // Ctrl forms: xterm, tmux with xterm-keys, gnome/VTE, kitty.
    {"[1;5D", kGrey, 115},
    {"[1;5C", kGrey, 116},
    {"[1;5F", kGrey, 117},
    {"[1;5H", kGrey, 119},
    {"[6;5~", kGrey, 118},
    {"[5;5~", kGrey, 132},
    // Ctrl forms: xterm with the vt220 keyboard, and terminals modelled on it.
    {"[4;5~", kGrey, 117},
    {"[1;5~", kGrey, 119},
    // Ctrl forms: rxvt.
    {"Od", kGrey, 115},
    {"Oc", kGrey, 116},
    {"[8^", kGrey, 117},
    {"[7^", kGrey, 119},
    {"[6^", kGrey, 118},
    {"[5^", kGrey, 132},
    // Ctrl-arrows: older xterm and konsole, without the "1;".
    {"[5D", kGrey, 115},
    {"[5C", kGrey, 116},
    {"O5D", kGrey, 115},
    {"O5C", kGrey, 116},
    // F1-F4: xterm, tmux, screen (SS3 form).
    {"OP", kFn, 59},
    {"OQ", kFn, 60},
    {"OR", kFn, 61},
    {"OS", kFn, 62},
    // F1-F4: rxvt, old xterm (vt220 style).
    {"[11~", kFn, 59},
    {"[12~", kFn, 60},
    {"[13~", kFn, 61},
    {"[14~", kFn, 62},
    // F1-F5: Linux console.
    {"[[A", kFn, 59},
    {"[[B", kFn, 60},
    {"[[C", kFn, 61},
    {"[[D", kFn, 62},
    {"[[E", kFn, 63},
    // F5-F10: every vt220-style terminal.
    {"[15~", kFn, 63},
    {"[17~", kFn, 64},
    {"[18~", kFn, 65},
    {"[19~", kFn, 66},
    {"[20~", kFn, 67},
    {"[21~", kFn, 68},
    // Shift-Tab: xterm, tmux, screen, rxvt, Linux console.
    {"[Z", kFn, 15},
};

void push(KeyDecoder& d, uint8_t b) {
  if (d.queueLength >= KeyDecoder::kQueueSize) return;
  d.queue[(d.queueHead + d.queueLength) % KeyDecoder::kQueueSize] = b;
  ++d.queueLength;
}

// An extended key goes in whole or not at all: a prefix without its scan
// code would make the next key's first byte read as one.
void pushExtended(KeyDecoder& d, uint8_t prefix, uint8_t scan) {
  if (d.queueLength > KeyDecoder::kQueueSize - 2) return;
  push(d, prefix);
  push(d, scan);
}

void resetPending(KeyDecoder& d) {
  d.pendingLength = 0;
  d.utf8Needed = 0;
  d.dropCharacter = false;
}

// The console's scan code for Alt with a letter or digit (the rows of the
// keyboard: Q-P 16-25, A-L 30-38, Z-M 44-50; 1-0, - and = 120-131), or 0.
uint8_t altScan(uint8_t b) {
  static constexpr char kRows[] = "qwertyuiop....asdfghjkl.....zxcvbnm";
  if (b >= 'A' && b <= 'Z') b = uint8_t(b - 'A' + 'a');
  for (int i = 0; kRows[i]; ++i)
    if (kRows[i] == char(b) && b != '.') return uint8_t(16 + i);
  if (b >= '1' && b <= '9') return uint8_t(120 + b - '1');
  if (b == '0') return 129;
  if (b == '-') return 130;
  if (b == '=') return 131;
  return 0;
}

void finishSequence(KeyDecoder& d) {
  size_t n = size_t(d.pendingLength - 1);
  const char* body = reinterpret_cast<const char*>(d.pending + 1);
  for (const KeySequence& k : kSequences) {
    if (std::strlen(k.bytes) == n && std::memcmp(k.bytes, body, n) == 0) {
      pushExtended(d, k.prefix, k.scan);
      break;
    }
  }
  resetPending(d);
}

void plainByte(KeyDecoder& d, uint8_t b) {
  if (b == 127 || b == 8) {
    push(d, 8);
  } else if (b == 10 || b == 13) {
    push(d, 13);
  } else if (b == 0) {
    // Ctrl-Space: a 0 would read as the prefix of an extended key.
  } else if (b < 0x80) {
    push(d, b);
  } else if (int length = utf8SequenceLength(b); length != 0) {
    d.pending[0] = b;
    d.pendingLength = 1;
    d.utf8Needed = length - 1;
  }
  // Other bytes cannot start a UTF-8 character: dropped.
}

void utf8Byte(KeyDecoder& d, uint8_t b) {
  if ((b & 0xC0) != 0x80) {
    resetPending(d);  // broken character: dropped, the byte starts afresh
    plainByte(d, b);
    return;
  }
  d.pending[d.pendingLength++] = b;
  if (--d.utf8Needed > 0) return;
  char32_t u = 0;
  bool valid = decodeUtf8(d.pending, u) != 0;  // an overlong form or a surrogate is broken too
  bool drop = d.dropCharacter;
  resetPending(d);
  if (!valid) return;
  int c = unicodeToCp437(u);
  // Control-range glyphs (1-31, 127) would read as keys like Enter or ESC,
  // and 224 (alpha) as the grey keys' prefix: only characters that are typed
  // as such get through.
  if (!drop && c >= 32 && c != 127 && c != 224) push(d, uint8_t(c));
  if (!drop && c < 0 && d.queueLength <= KeyDecoder::kQueueSize - 2 &&
      d.uncodedLength < KeyDecoder::kQueueSize / 2) {
    d.uncodedQueue[(d.uncodedHead + d.uncodedLength++) % (KeyDecoder::kQueueSize / 2)] = u;
    pushExtended(d, 0, kUncodedCharacterScan);
  }
}

// Drops what is held and takes b afresh: an ESC begins a new sequence.
void restartWith(KeyDecoder& d, uint8_t b) {
  resetPending(d);
  if (b == 27) {
    d.pending[0] = 27;
    d.pendingLength = 1;
  } else {
    plainByte(d, b);
  }
}

// One more byte of a sequence that began with ESC.
void escapeByte(KeyDecoder& d, uint8_t b) {
  int n = d.pendingLength;
  if (n == 1) {
    if (b == '[' || b == 'O') {
      d.pending[d.pendingLength++] = b;
      return;
    }
    if (b >= 0x20 && b < 0x7F) {
      // ESC and a printable character at once: Alt with that key, as
      // terminals send it. Letters and digits get the console's Alt codes;
      // other characters are dropped.
      resetPending(d);
      if (uint8_t scan = altScan(b)) pushExtended(d, 0, scan);
      return;
    }
    if (utf8SequenceLength(b) != 0) {
      // Alt with a character typed in UTF-8: the character is dropped.
      restartWith(d, b);
      d.dropCharacter = true;
      return;
    }
    // ESC then something else: ESC on its own, then that key.
    push(d, 27);
    restartWith(d, b);
    return;
  }
  if (b == 27 || b < 0x20) {
    // A control byte inside a sequence ends it unfinished: swallowed, and an
    // ESC starts the next one.
    restartWith(d, b);
    return;
  }
  bool ss3 = d.pending[1] == 'O';
  if (d.pendingLength >= int(sizeof d.pending)) {
    // Far longer than any key: its bytes are dropped up to its final byte.
    bool final = ss3 ? (b < '0' || b > '9') : (b >= 0x40 && b <= 0x7E) || b == '$';
    if (final) resetPending(d);
    return;
  }
  d.pending[d.pendingLength++] = b;
  if (ss3) {
    // SS3: optional digits (a modifier), then one final byte.
    if (b < '0' || b > '9') finishSequence(d);
    return;
  }
  if (n == 2 && b == '[') return;  // Linux console ESC [ [ x
  if (n == 3 && d.pending[2] == '[') {
    finishSequence(d);
    return;
  }
  // CSI: parameter and intermediate bytes, then a final byte; rxvt ends its
  // modified keys with '$' (shift) as well.
  if (b >= 0x40 && b <= 0x7E) {
    finishSequence(d);
  } else if (b == '$' && n >= 3) {
    finishSequence(d);
  }
}

}  // namespace

int escapeDelayFrom(const char* text) {
  constexpr int kLongest = 60000;
  if (text == nullptr || *text == 0) return kDefaultEscapeDelayMs;
  long ms = 0;
  for (const char* p = text; *p; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscapeDelayMs;
    if (ms <= kLongest) ms = ms * 10 + (*p - '0');
  }
  return ms > kLongest ? kLongest : int(ms);
}

void keyDecoderFeed(KeyDecoder& d, const uint8_t* bytes, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    uint8_t b = bytes[i];
    if (d.pendingLength == 0) {
      if (b == 27) {
        d.pending[0] = 27;
        d.pendingLength = 1;
      } else {
        plainByte(d, b);
      }
    } else if (d.pending[0] == 27) {
      escapeByte(d, b);
    } else {
      utf8Byte(d, b);
    }
  }
}

void keyDecoderTimeout(KeyDecoder& d) {
  if (d.pendingLength == 1 && d.pending[0] == 27) push(d, 27);
  resetPending(d);
}

namespace {

uint8_t queued(const KeyDecoder& d, int i) { return d.queue[(d.queueHead + i) % KeyDecoder::kQueueSize]; }

uint8_t takeByte(KeyDecoder& d) {
  uint8_t b = d.queue[d.queueHead];
  d.queueHead = (d.queueHead + 1) % KeyDecoder::kQueueSize;
  --d.queueLength;
  return b;
}

// Whether the front of the queue is an uncoded character's key (no other
// key has its scan code).
bool uncodedAtFront(const KeyDecoder& d) {
  return !d.inUncoded && d.queueLength >= 2 && queued(d, 0) == 0 && queued(d, 1) == kUncodedCharacterScan;
}

char32_t takeUncoded(KeyDecoder& d) {
  if (d.uncodedLength == 0) return 0;
  char32_t u = d.uncodedQueue[d.uncodedHead];
  d.uncodedHead = (d.uncodedHead + 1) % (KeyDecoder::kQueueSize / 2);
  --d.uncodedLength;
  return u;
}

// Drops the uncoded characters' keys at the front while nobody takes them.
void skipUnwanted(KeyDecoder& d) {
  while (!d.markUncoded && uncodedAtFront(d)) {
    takeByte(d);
    takeByte(d);
    takeUncoded(d);
  }
}

}  // namespace

bool keyDecoderHasKey(const KeyDecoder& d) {
  // Looked at, not taken: a reader may ask for the uncoded keys before it
  // pops the next one.
  if (d.markUncoded || d.inUncoded) return d.queueLength > 0;
  for (int i = 0; i < d.queueLength; i += 2)
    if (i + 1 >= d.queueLength || queued(d, i) != 0 || queued(d, i + 1) != kUncodedCharacterScan) return true;
  return false;
}

int keyDecoderPop(KeyDecoder& d) {
  skipUnwanted(d);
  if (d.queueLength == 0) return -1;
  if (d.inUncoded) {
    d.inUncoded = false;
    d.uncoded = takeUncoded(d);
  } else if (uncodedAtFront(d)) {
    d.inUncoded = true;
  }
  return takeByte(d);
}

void keyDecoderClear(KeyDecoder& d) {
  resetPending(d);
  d.queueHead = 0;
  d.queueLength = 0;
  d.uncodedHead = d.uncodedLength = 0;
  d.inUncoded = false;
}
