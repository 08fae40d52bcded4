// Arbitrary sequences of video services with arbitrary arguments, at screen
// sizes changed between them: nothing may touch memory outside the buffer or
// a copy's store, and the cursor stays on the screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/helpers.h"
#include "console/vio.h"

namespace {
// Takes the input apart as little-endian 16-bit values; the bytes 0xFF 0xFF give -1, so arguments
// can be negative.
struct Reader {
  const uint8_t* p;
  size_t n;
  int16_t next16() {
    if (n < 2) {
      // A single leftover byte is dropped, so n reaches 0 and the caller's loop ends; the values
      // still wanted in that round read as 0.
      n = 0;
      return 0;
    }
    int16_t v = int16_t(p[0] | p[1] << 8);
    p += 2;
    n -= 2;
    return v;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetVideo();
  Reader r{data, size};
  uint8_t buf[8192];
  // Static, so an image read in one round can be written back after the screen size has changed,
  // even in a later input.
  static ScreenImage image;
  static uint8_t store[kMostScreenBytes];
  while (r.n > 0) {
    // Only the low byte picks the service: 14 gives 14 % 13 = 1.
    int op = uint8_t(r.next16()) % 13;
    int a = r.next16(), b = r.next16(), c = r.next16(), d = r.next16(), e = r.next16();
    uint8_t cell[2] = {uint8_t(a), uint8_t(b)};
    // The cast keeps the length within 0 to 8191: c = -1 becomes 65535, then 8191.
    int len = uint16_t(c) % sizeof buf;
    // clang-format off
    switch (op) {
      case 0:
        VioWrtCharStrAtt(buf, len, d, e, uint8_t(a));
        break;
      case 1:
        VioWrtCellStr(buf, len, d, e);
        break;
      case 2:
        // The length goes by pointer, so the call can change it; the check after the switch holds
        // it to the size of buf.
        VioReadCellStr(buf, &len, d, e);
        break;
      case 3:
        VioReadCharStr(buf, &len, d, e);
        break;
      case 4:
        VioScrollUp(a, b, c, d, e, cell);
        break;
      case 5:
        VioScrollDn(a, b, c, d, e, cell);
        break;
      case 6:
        // The count is raw, negative values included, since only the one cell is read from here.
        VioWrtNCell(cell, c, d, e);
        break;
      case 7:
        VioWrtNChar(uint8_t(a), c, d, e);
        break;
      case 8:
        VioSetCurPos(d, e);
        break;
      case 9:
        drawBoxFrame(int16_t(a), int16_t(b), int16_t(c), int16_t(d), uint8_t(e), kSingleFrame);
        break;
      case 10:
        setScreenSize(a, b);
        break;
      case 11: {
        // The modulus lets the capacity run from 0 to the whole store but never beyond it, so
        // copies too small for the screen are tried too.
        ScreenCopy copy{store, int(uint16_t(c)) * 4 % (kMostScreenBytes + 1)};
        readScreen(copy);
        if (copy.rows * copy.cols * 2 > copy.capacity) std::abort();
        writeScreen(copy);
        break;
      }
      case 12:
        if (a & 1)
          readScreen(image);
        else
          writeScreen(image);
        break;
    }
    // clang-format on
    if (len > int(sizeof buf)) std::abort();
    int row, col;
    VioGetCurPos(&row, &col);
    // Compared with the current size, as case 10 may have changed it.
    if (row < 0 || row >= screenRows() || col < 0 || col >= screenCols()) std::abort();
  }
  return 0;
}
