// Bounded text helpers for the selector's fixed stores.
#include "selector/text.h"

#include <cstring>

void copyText(char* dst, size_t size, const char* src) {
  if (size == 0) return;
  size_t n = std::strlen(src);
  if (n > size - 1) n = size - 1;
  // memmove allows src to overlap dst, so a text may be shifted within its own store.
  std::memmove(dst, src, n);
  dst[n] = 0;
}

void appendText(char* dst, size_t size, const char* src) {
  size_t have = std::strlen(dst);
  // Without this return, a have beyond size would make size - have wrap round to a huge size_t and
  // copyText would write past the store.
  if (have >= size) return;
  copyText(dst + have, size - have, src);
}

bool endsWith(const char* text, const char* tail) {
  size_t a = std::strlen(text), b = std::strlen(tail);
  return a >= b && std::memcmp(text + a - b, tail, b) == 0;
}

bool hasWildCard(const char* text) { return std::strpbrk(text, "*?") != nullptr; }

void upperCaseAscii(char* text) {
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = char(*p - 'a' + 'A');
}
