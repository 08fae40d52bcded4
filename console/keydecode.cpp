// The table-driven key decoder. Escape sequences are collected whole (CSI,
// SS3 and the Linux console's ESC [ [ form), then looked up in one table of
// terminal quirks; a sequence not in the table is swallowed, never delivered
// as stray characters.
#include "console/keydecode.h"

#include <cstring>

#include "console/codepage.h"
#include "console/keys.h"

namespace {

struct KeySequence {
  const char* bytes;  // after the ESC
  NamedKey key;
};

// Every sequence we know, each with the terminals that send it.
constexpr KeySequence kSequences[] = {
    // Cursor keys: ANSI normal mode (xterm, tmux, screen, rxvt, Linux console).
    {"[A", NamedKey::up},
    {"[B", NamedKey::down},
    {"[C", NamedKey::right},
    {"[D", NamedKey::left},
    // Cursor keys in application mode (xterm, tmux, screen after smkx).
    {"OA", NamedKey::up},
    {"OB", NamedKey::down},
    {"OC", NamedKey::right},
    {"OD", NamedKey::left},
    // Home/End: xterm normal and application mode.
    {"[H", NamedKey::home},
    {"[F", NamedKey::end},
    {"OH", NamedKey::home},
    {"OF", NamedKey::end},
    // Home/End: Linux console, tmux, screen (vt220 style).
    {"[1~", NamedKey::home},
    {"[4~", NamedKey::end},
    // Home/End: rxvt.
    {"[7~", NamedKey::home},
    {"[8~", NamedKey::end},
    // PgUp/PgDn, Insert/Delete: every vt220-style terminal.
    {"[5~", NamedKey::pgUp},
    {"[6~", NamedKey::pgDn},
    {"[2~", NamedKey::insert},
    {"[3~", NamedKey::del},
    // Ctrl forms: xterm, tmux with xterm-keys, gnome/VTE, kitty.
    {"[1;5D", NamedKey::ctrlLeft},
    {"[1;5C", NamedKey::ctrlRight},
    {"[1;5F", NamedKey::ctrlEnd},
    {"[1;5H", NamedKey::ctrlHome},
    {"[6;5~", NamedKey::ctrlPgDn},
    {"[5;5~", NamedKey::ctrlPgUp},
    // Ctrl forms: xterm with the vt220 keyboard, and terminals modelled on it.
    {"[4;5~", NamedKey::ctrlEnd},
    {"[1;5~", NamedKey::ctrlHome},
    // Ctrl forms: rxvt.
    {"Od", NamedKey::ctrlLeft},
    {"Oc", NamedKey::ctrlRight},
    {"[8^", NamedKey::ctrlEnd},
    {"[7^", NamedKey::ctrlHome},
    {"[6^", NamedKey::ctrlPgDn},
    {"[5^", NamedKey::ctrlPgUp},
    // Ctrl-arrows: older xterm and konsole, without the "1;".
    {"[5D", NamedKey::ctrlLeft},
    {"[5C", NamedKey::ctrlRight},
    {"O5D", NamedKey::ctrlLeft},
    {"O5C", NamedKey::ctrlRight},
    // F1-F4: xterm, tmux, screen (SS3 form).
    {"OP", NamedKey::f1},
    {"OQ", NamedKey::f2},
    {"OR", NamedKey::f3},
    {"OS", NamedKey::f4},
    // F1-F4: rxvt, old xterm (vt220 style).
    {"[11~", NamedKey::f1},
    {"[12~", NamedKey::f2},
    {"[13~", NamedKey::f3},
    {"[14~", NamedKey::f4},
    // F1-F5: Linux console.
    {"[[A", NamedKey::f1},
    {"[[B", NamedKey::f2},
    {"[[C", NamedKey::f3},
    {"[[D", NamedKey::f4},
    {"[[E", NamedKey::f5},
    // F5-F10: every vt220-style terminal.
    {"[15~", NamedKey::f5},
    {"[17~", NamedKey::f6},
    {"[18~", NamedKey::f7},
    {"[19~", NamedKey::f8},
    {"[20~", NamedKey::f9},
    {"[21~", NamedKey::f10},
    // Shift-Tab: xterm, tmux, screen, rxvt, Linux console.
    {"[Z", NamedKey::shiftTab},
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
      pushExtended(d, prefixOf(k.key), scanOf(k.key));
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
  if (!valid || drop) return;
  int c = unicodeToCp437(u);
  // Control-range glyphs (1-31, 127) would read as keys like Enter or ESC,
  // and 224 (alpha) as the grey keys' prefix: those go the way of the
  // characters the code page lacks, as the character itself, so that no
  // typed character acts as a key.
  if (c >= 32 && c != 127 && c != 224) {
    push(d, uint8_t(c));
  } else if (d.queueLength <= KeyDecoder::kQueueSize - 2 && d.uncodedLength < KeyDecoder::kQueueSize / 2) {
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
      if (uint8_t scan = altScan(b)) pushExtended(d, kFunctionPrefix, scan);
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

// Whether the reader takes the uncoded key of character u.
bool wanted(const KeyDecoder& d, char32_t u) {
  return d.markUncoded || (d.markGlyphs && unicodeToCp437(u) > 0);
}

// The character of the k-th uncoded key queued.
char32_t uncodedAt(const KeyDecoder& d, int k) {
  return d.uncodedQueue[(d.uncodedHead + k) % (KeyDecoder::kQueueSize / 2)];
}

// Drops the uncoded characters' keys at the front while nobody takes them.
void skipUnwanted(KeyDecoder& d) {
  while (uncodedAtFront(d) && !wanted(d, uncodedAt(d, 0))) {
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
  // Every key up to the first one taken is an uncoded key, of the uncoded
  // characters in order.
  for (int i = 0; i < d.queueLength; i += 2) {
    if (i + 1 >= d.queueLength || queued(d, i) != 0 || queued(d, i + 1) != kUncodedCharacterScan) return true;
    if (wanted(d, uncodedAt(d, i / 2))) return true;
  }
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
