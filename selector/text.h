// Bounded text helpers for the selector's fixed stores: none writes past the
// size it is given, and every one leaves its text terminated.
#pragma once
#include <cstddef>

void copyText(char* dst, size_t size, const char* src);
void appendText(char* dst, size_t size, const char* src);
bool endsWith(const char* text, const char* tail);
bool hasWildCard(const char* text);
void upperCaseAscii(char* text);
