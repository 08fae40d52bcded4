// The decimal reading both programs' command lines use.
#pragma once
#include <cstdint>

// Blanks and tabs skipped, one optional sign, digits up to the first other
// character (none give 0); the value is the low 16 bits, read as signed.
int16_t readNumber(const char* text);
