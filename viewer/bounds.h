// The viewer's bounds that more than one file keeps, and the lesser and
// greater of two wide counts.
#pragma once
#include <cstdint>

// The furthest a view is shifted to the right: the 16-bit horizontal offset's
// largest value.
constexpr int kMostHOffset = 32767;

// A window's least size past its first row and column: six rows, 34 columns.
constexpr int kLeastRowSpan = 5, kLeastColSpan = 33;

inline int64_t lesser(int64_t a, int64_t b) { return a < b ? a : b; }
inline int64_t greater(int64_t a, int64_t b) { return a > b ? a : b; }
