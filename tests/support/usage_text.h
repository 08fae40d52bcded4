// A program's usage text as a shell user reads it: whole lines of at most 80
// columns, all on one 24-line screen, naming every word given.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

inline void expectUsageFitsOneScreen(const std::string& text, std::initializer_list<const char*> words) {
  int lines = 0;
  size_t from = 0;
  for (size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1) {
    ++lines;
    EXPECT_LE(nl - from, 80u) << text.substr(from, nl - from);
  }
  EXPECT_EQ(from, text.size());  // every line ended
  EXPECT_LE(lines, 24);
  for (const char* word : words) EXPECT_NE(text.find(word), std::string::npos) << word;
}
