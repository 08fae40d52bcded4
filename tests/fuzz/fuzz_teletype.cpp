// Teletype output of arbitrary bytes from an arbitrary cursor: the cursor
// always ends on the screen and nothing is written outside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/teletype.h"
#include "console/vio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  resetVideo();
  if (size >= 2) {
    VioSetCurPos(data[0] % kScreenRows, data[1] % kScreenCols);
    data += 2;
    size -= 2;
  }
  teletypeWrite(reinterpret_cast<const char*>(data), size);
  int row, col;
  VioGetCurPos(&row, &col);
  if (row < 0 || row >= kScreenRows || col < 0 || col >= kScreenCols) std::abort();
  return 0;
}
