// The text view's search by characters on arbitrary patterns and text: the
// vector scan finds the first place a match begins, the same place a
// character-by-character walk finds, and never reads past the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "viewer/search.h"
#include "viewer/text_search.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t patternBytes = data[0] % 16;
  if (patternBytes + 1 > size) return 0;
  SearchPattern p = makeTextPattern(data + 1, int(patternBytes));
  if (p.length == 0) return 0;
  // The text in a store of its own size, so reading past it is seen.
  std::vector<uint8_t> text(data + 1 + patternBytes, data + size);
  const uint8_t* hay = text.data();
  int64_t n = int64_t(text.size());
  int64_t found = findPattern(hay, n, p);
  int64_t walked = -1;
  if (p.characters) {
    for (int64_t i = 0; i < n && walked < 0; ++i)
      if (characterMatchLength(hay + i, n - i, p) >= 0) walked = i;
    if (found != walked) std::abort();
  }
  if (found >= 0 && (found >= n || characterMatchLength(hay + found, n - found, p) < 0)) std::abort();
  return 0;
}
