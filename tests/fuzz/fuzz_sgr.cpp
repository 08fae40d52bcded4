// The colour-sequence parser on arbitrary bytes: what it accepts is a whole
// sequence inside the input, and applying any accepted sequence, one after
// another, leaves a pen of known colour kinds and styles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/sgr.h"
#include "console/text_cell.h"

namespace {

bool known(uint32_t colour) {
  uint32_t kind = colour & kColourKind;
  if (kind == kColourIndexed) return (colour & 0xFFFF00) == 0;
  return kind == kColourDirect || colour == kColourDefault;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SgrPen pen;
  for (size_t i = 0; i < size; ++i) {
    size_t n = sgrLength(data + i, size - i);
    if (n > size - i || n > kSgrMostBytes) std::abort();
    if (n == 0) continue;
    if (data[i] != 0x1B || data[i + 1] != '[' || data[i + n - 1] != 'm') std::abort();
    applySgr(pen, data + i, n);
    if (!known(pen.fg) || !known(pen.bg) || (pen.style & ~kStylesShown)) std::abort();
  }
  // The parameters alone, as if any bytes had been accepted.
  if (size >= 3) {
    applySgr(pen, data, size);
    if (!known(pen.fg) || !known(pen.bg) || (pen.style & ~kStylesShown)) std::abort();
  }
  return 0;
}
