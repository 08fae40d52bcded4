// The filter's match and rank on arbitrary filters and names: a name matches
// exactly when each word's letters are in it in order, the letters marked are
// the word's own, in order, and score as the match said, a filter's score is
// its words' sum, and the rank is an ordering by score that keeps the
// listing's order among equals.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "selector/filter.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

bool inOrder(const std::string& name, const std::string& word, bool exactCase) {
  size_t j = 0;
  for (char c : word) {
    while (j < name.size() && (exactCase ? uint8_t(name[j]) : foldFilterByte(uint8_t(name[j]))) != uint8_t(c))
      ++j;
    if (j++ >= name.size()) return false;
  }
  return true;
}

}  // namespace

// Input: the filter up to a 0xFF byte, then names, each a length byte and
// that many bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  std::string filter;
  while (p < end && *p != 0xFF) {
    if (*p) filter += char(*p);
    ++p;
  }
  if (p < end) ++p;
  std::vector<std::string> names;
  while (p < end) {
    size_t n = *p++;
    if (n > size_t(end - p)) n = size_t(end - p);
    names.emplace_back(reinterpret_cast<const char*>(p), n);
    p += n;
  }
  FilterWords words;
  prepareFilter(words, filter.c_str());

  std::vector<uint32_t> items;
  std::vector<int> scores;
  for (size_t k = 0; k < names.size(); ++k) {
    const std::string& name = names[k];
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(name.data());
    const int length = int(name.size());
    int score = 0;
    std::vector<char> marked(name.size() + 1);
    bool matched = matchFilter(words, bytes, length, &score, reinterpret_cast<bool*>(marked.data()));
    bool expected = true;
    int sum = 0;
    for (int w = 0; w < words.count; ++w) {
      std::string word(reinterpret_cast<const char*>(words.chars + words.start[w]), words.length[w]);
      expected = expected && inOrder(name, word, words.exactCase);
      if (!inOrder(name, word, words.exactCase)) continue;
      // The word alone: its letters, marked in order, score what it said.
      FilterWords one;
      prepareFilter(one, word.c_str());
      one.exactCase = words.exactCase;
      int wordScore = 0;
      std::vector<char> own(name.size() + 1);
      if (!matchFilter(one, bytes, length, &wordScore, reinterpret_cast<bool*>(own.data())))
        fail("a word in order did not match alone");
      std::vector<int> positions;
      for (int j = 0; j < length; ++j)
        if (own[size_t(j)]) positions.push_back(j);
      if (positions.size() != word.size()) fail("a word marked another number of letters than it has");
      for (size_t i = 0; i < positions.size(); ++i) {
        uint8_t b = bytes[positions[i]];
        if ((words.exactCase ? b : foldFilterByte(b)) != uint8_t(word[i]))
          fail("a marked letter is not the word's");
        if (matched && !marked[size_t(positions[i])]) fail("the filter left a word's letter unmarked");
      }
      if (alignmentScore(bytes, length, int(word.size()), positions.data()) != wordScore)
        fail("the marked letters score otherwise than the match said");
      sum += wordScore;
    }
    if (matched != expected) fail("matched otherwise than the letters in order say");
    if (!matched) continue;
    if (score != sum) fail("a filter's score is not its words' sum");
    items.push_back(uint32_t(k));
    scores.push_back(score);
  }

  std::vector<uint32_t> before = items;
  std::vector<int> scoreOf(names.size());
  for (size_t k = 0; k < items.size(); ++k) scoreOf[items[k]] = scores[k];
  rankByScore(items, scores);
  if (items.size() != before.size()) fail("the rank lost or added items");
  std::vector<char> seen(names.size());
  for (size_t k = 0; k < items.size(); ++k) {
    if (seen[items[k]]++) fail("the rank holds an item twice");
    if (scores[k] != scoreOf[items[k]]) fail("a score moved away from its item");
    if (k > 0 && (scores[k] > scores[k - 1] || (scores[k] == scores[k - 1] && items[k] < items[k - 1])))
      fail("the rank is out of order");
  }
  return 0;
}
