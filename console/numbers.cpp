#include "console/numbers.h"

int16_t readNumber(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Unsigned arithmetic wraps harmlessly; only the low 16 bits are kept.
  uint16_t value = 0;
  while (*p >= '0' && *p <= '9') value = uint16_t(value * 10u + unsigned(*p++ - '0'));
  if (negative) value = uint16_t(0u - value);
  return int16_t(value);
}
