// The terminal key decoder on arbitrary byte streams split at arbitrary
// points, with escape-delay timeouts in between and the uncoded characters'
// keys asked for (all, or those with a code-page byte) or not: every extended-key prefix is followed by its
// scan code, an uncoded key comes only to a reader that asked, and nothing overruns the decoder's stores.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/codepage.h"
#include "console/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder d;
  size_t i = 0;
  bool expectScan = false;
  auto drain = [&] {
    for (int k; (k = keyDecoderPop(d)) >= 0;) {
      if (k > 255) std::abort();
      if (expectScan) {
        // Asked for: all of them, or those with a code-page byte.
        if (k == kUncodedCharacterScan && !d.markUncoded && !(d.markGlyphs && unicodeToCp437(d.uncoded) > 0))
          std::abort();
        expectScan = false;
      } else if (k == 0 || k == 224) {
        expectScan = true;
      }
    }
  };
  while (i < size) {
    // First byte of each step: how many bytes to feed, and whether the escape
    // delay passes after them.
    uint8_t ctl = data[i++];
    size_t n = ctl & 0x1F;
    if (n > size - i) n = size - i;
    keyDecoderFeed(d, data + i, n);
    i += n;
    if (ctl & 0x80) keyDecoderTimeout(d);
    if (ctl & 0x40) drain();
    if (ctl == 0x20) keyDecoderClear(d);
    if ((ctl & 0x60) == 0x60) d.markUncoded = !d.markUncoded;
    if ((ctl & 0xA0) == 0xA0) d.markGlyphs = !d.markGlyphs;
    if (d.uncodedLength < 0 || d.uncodedLength > KeyDecoder::kQueueSize / 2) std::abort();
    if (d.queueLength < 0 || d.queueLength > KeyDecoder::kQueueSize) std::abort();
    if (d.pendingLength < 0 || d.pendingLength > int(sizeof d.pending)) std::abort();
  }
  keyDecoderTimeout(d);
  drain();
  // A prefix left without its scan code would make the next reader take a
  // key's first byte as a scan code.
  if (expectScan) std::abort();
  return 0;
}
