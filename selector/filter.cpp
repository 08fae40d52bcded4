// The filter's match and rank. A word matches a name when its characters
// appear in the name in order; among the ways they do, the best is found by
// dynamic programming over (word character, name byte): each matched letter
// scores, a letter at the start of the name or of a word in it scores more
// (the first letter of the filter twice as much), letters side by side keep
// the bonus of their run's first letter, and each gap between matched letters
// costs, its first byte more than the rest. These are the weights fzf's
// default match uses, so names come in the order its users expect.
#include "selector/filter.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr int kScoreMatch = 16;
constexpr int kGapStart = -3;
constexpr int kGapExtension = -1;
constexpr int kBonusBoundary = kScoreMatch / 2;
constexpr int kBonusNonWord = kScoreMatch / 2;
constexpr int kBonusCamel = kBonusBoundary + kGapExtension;
constexpr int kBonusConsecutive = -(kGapStart + kGapExtension);
constexpr int kBonusBoundaryWhite = kBonusBoundary + 2;
constexpr int kBonusBoundaryDelimiter = kBonusBoundary + 1;
constexpr int kFirstCharMultiplier = 2;

enum class CharClass : uint8_t { White, NonWord, Delimiter, Lower, Upper, Letter, Number };

// The code page's accented capitals and their small letters.
constexpr uint8_t kCapitals[] = {128, 142, 143, 144, 146, 153, 154, 165};
constexpr uint8_t kSmalls[] = {135, 132, 134, 130, 145, 148, 129, 164};

CharClass classOf(uint8_t b) {
  if (b >= 'a' && b <= 'z') return CharClass::Lower;
  if (b >= 'A' && b <= 'Z') return CharClass::Upper;
  if (b >= '0' && b <= '9') return CharClass::Number;
  if (b == ' ' || b == '\t') return CharClass::White;
  if (b != 0 && std::strchr("/,:;|", b)) return CharClass::Delimiter;
  if (b < 128) return CharClass::NonWord;
  if (isUpperFilterByte(b)) return CharClass::Upper;
  // The accented small letters, and the Greek ones; the currency signs, the
  // box and block characters and the mathematical signs are no letters.
  if ((b >= 129 && b <= 154) || (b >= 160 && b <= 165)) return CharClass::Lower;
  if (b >= 224 && b <= 235) return CharClass::Letter;
  return CharClass::NonWord;
}

int bonusFor(CharClass prev, CharClass cur) {
  if (cur >= CharClass::Lower) {
    if (prev == CharClass::White) return kBonusBoundaryWhite;
    if (prev == CharClass::Delimiter) return kBonusBoundaryDelimiter;
    if (prev == CharClass::NonWord) return kBonusBoundary;
  }
  if ((prev == CharClass::Lower && cur == CharClass::Upper) ||
      (prev != CharClass::Number && cur == CharClass::Number))
    return kBonusCamel;
  if (cur == CharClass::NonWord || cur == CharClass::Delimiter) return kBonusNonWord;
  if (cur == CharClass::White) return kBonusBoundaryWhite;
  return 0;
}

constexpr int kClasses = 7;

// The folding, the classes and the bonuses by table: a filter key tries
// every name of a large directory.
struct Tables {
  uint8_t same[256];  // each byte itself, for exact case
  uint8_t fold[256];
  CharClass cls[256];
  int8_t bonus[kClasses][kClasses];  // by the classes of the byte before and the byte
  Tables() {
    for (int b = 0; b < 256; ++b) {
      same[b] = uint8_t(b);
      fold[b] = foldFilterByte(uint8_t(b));
      cls[b] = classOf(uint8_t(b));
    }
    for (int p = 0; p < kClasses; ++p)
      for (int c = 0; c < kClasses; ++c) bonus[p][c] = int8_t(bonusFor(CharClass(p), CharClass(c)));
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

void bonusesOf(const uint8_t* name, int length, int* bonus) {
  const Tables& t = tables();
  int prev = int(CharClass::White);  // the name's start counts as a word's
  for (int j = 0; j < length; ++j) {
    int cur = int(t.cls[name[j]]);
    bonus[j] = t.bonus[prev][cur];
    prev = cur;
  }
}

// Whether the word's letters are in the name in order, as mapped.
bool inOrder(const uint8_t* name, int n, const uint8_t* word, int m, const uint8_t* map) {
  int j = 0;
  for (int i = 0; i < m; ++i, ++j) {
    while (j < n && map[name[j]] != word[i]) ++j;
    if (j >= n) return false;
  }
  return true;
}

// One matched letter's score after the one before it: `gap` bytes between
// them (-1 for the first letter); `run` is the bonus of the run of letters
// side by side that it continues, updated.
int stepScore(int gap, int bonus, int& run) {
  if (gap < 0) {
    run = bonus;
    return kScoreMatch + bonus * kFirstCharMultiplier;
  }
  if (gap == 0) {
    // A stronger boundary inside a run starts a run of its own.
    if (bonus >= kBonusBoundary && bonus > run)
      run = bonus;
    else
      bonus = std::max({bonus, run, kBonusConsecutive});
    return kScoreMatch + bonus;
  }
  run = bonus;
  return kGapStart + (gap - 1) * kGapExtension + kScoreMatch + bonus;
}

constexpr int kNone = INT_MIN / 4;

// The tables of one word's best matches: best score with word letter i at
// byte j, the run bonus it carries, and the byte of letter i - 1 it came from.
int g_best[kFilterMost][kFilterNameMost];
int8_t g_run[kFilterMost][kFilterNameMost];
int16_t g_from[kFilterMost][kFilterNameMost];

bool sameByte(uint8_t nameByte, uint8_t wordByte, bool exactCase) {
  return (exactCase ? nameByte : tables().fold[nameByte]) == wordByte;
}

// The best score of one word in the name and its positions; false when the
// word's letters are not all there in order.
bool matchWord(const uint8_t* name, int n, const int* bonus, const uint8_t* word, int m, bool exactCase,
               int* score, int* positions) {
  if (m <= 0 || m > n) return false;
  // The earliest and the latest byte each letter can stand on.
  int earliest[kFilterMost], latest[kFilterMost];
  for (int i = 0, j = 0; i < m; ++i, ++j) {
    while (j < n && !sameByte(name[j], word[i], exactCase)) ++j;
    if (j >= n) return false;
    earliest[i] = j;
  }
  for (int i = m - 1, j = n - 1; i >= 0; --i, --j) {
    while (!sameByte(name[j], word[i], exactCase)) --j;
    latest[i] = j;
  }
  for (int j = earliest[0]; j <= latest[0]; ++j) {
    int run = 0;
    g_best[0][j] = sameByte(name[j], word[0], exactCase) ? stepScore(-1, bonus[j], run) : kNone;
    g_run[0][j] = int8_t(run);
    g_from[0][j] = -1;
  }
  for (int i = 1; i < m; ++i) {
    auto before = [&](int j) {
      return j >= earliest[i - 1] && j <= latest[i - 1] ? g_best[i - 1][j] : kNone;
    };
    // The best letter i - 1 at least two bytes back, the gap's cost counted.
    int gapBest = kNone, gapFrom = -1;
    for (int j = earliest[i - 1] + 1; j <= latest[i]; ++j) {
      if (gapBest != kNone) gapBest += kGapExtension;
      int two = before(j - 2);
      if (two != kNone && two + kGapStart >= gapBest) {
        gapBest = two + kGapStart;
        gapFrom = j - 2;
      }
      if (j < earliest[i]) continue;
      int best = kNone, run = 0, from = -1;
      if (sameByte(name[j], word[i], exactCase)) {
        if (int one = before(j - 1); one != kNone) {
          int r = g_run[i - 1][j - 1];
          best = one + stepScore(0, bonus[j], r);
          run = r;
          from = j - 1;
        }
        if (gapBest != kNone) {
          int r = 0;
          // The gap's cost is in gapBest already: only the letter's own score.
          int s = gapBest - kGapStart + stepScore(1, bonus[j], r);
          if (s > best) {
            best = s;
            run = r;
            from = gapFrom;
          }
        }
      }
      g_best[i][j] = best;
      g_run[i][j] = int8_t(run);
      g_from[i][j] = int16_t(from);
    }
  }
  int end = -1;
  for (int j = earliest[m - 1]; j <= latest[m - 1]; ++j)
    if (g_best[m - 1][j] != kNone && (end < 0 || g_best[m - 1][j] > g_best[m - 1][end])) end = j;
  if (end < 0) return false;
  *score = g_best[m - 1][end];
  for (int i = m - 1; i >= 0; --i) {
    positions[i] = end;
    end = g_from[i][end];
  }
  return true;
}

}  // namespace

uint8_t foldFilterByte(uint8_t b) {
  if (b >= 'A' && b <= 'Z') return uint8_t(b - 'A' + 'a');
  for (size_t k = 0; k < sizeof kCapitals; ++k)
    if (kCapitals[k] == b) return kSmalls[k];
  return b;
}

bool isUpperFilterByte(uint8_t b) { return foldFilterByte(b) != b; }

void prepareFilter(FilterWords& words, const char* filter) {
  std::memset(&words, 0, sizeof words);
  int n = 0;
  while (n < kFilterMost && filter[n]) ++n;
  for (int k = 0; k < n; ++k)
    if (isUpperFilterByte(uint8_t(filter[k]))) words.exactCase = true;
  int used = 0;
  for (int k = 0; k < n;) {
    while (k < n && filter[k] == ' ') ++k;
    if (k >= n) break;
    words.start[words.count] = uint8_t(used);
    while (k < n && filter[k] != ' ') {
      uint8_t b = uint8_t(filter[k++]);
      words.chars[used++] = words.exactCase ? b : foldFilterByte(b);
    }
    words.length[words.count] = uint8_t(used - words.start[words.count]);
    ++words.count;
  }
}

bool matchFilter(const FilterWords& words, const uint8_t* name, int length, int* score, bool* matched) {
  if (length > kFilterNameMost) length = kFilterNameMost;
  if (matched) std::fill(matched, matched + length, false);
  *score = 0;
  if (words.count == 0) return true;
  // Most names fail: they are told before any score is worked out.
  const uint8_t* map = words.exactCase ? tables().same : tables().fold;
  for (int w = 0; w < words.count; ++w)
    if (!inOrder(name, length, words.chars + words.start[w], words.length[w], map)) return false;
  int bonus[kFilterNameMost];
  bonusesOf(name, length, bonus);
  for (int w = 0; w < words.count; ++w) {
    int positions[kFilterMost], s = 0;
    const uint8_t* word = words.chars + words.start[w];
    int m = words.length[w];
    if (!matchWord(name, length, bonus, word, m, words.exactCase, &s, positions)) return false;
    *score += s;
    if (matched)
      for (int i = 0; i < m; ++i) matched[positions[i]] = true;
  }
  return true;
}

int alignmentScore(const uint8_t* name, int length, int wordLength, const int* positions) {
  if (length > kFilterNameMost) length = kFilterNameMost;
  int bonus[kFilterNameMost];
  bonusesOf(name, length, bonus);
  int total = 0, run = 0;
  for (int i = 0; i < wordLength; ++i)
    total += stepScore(i == 0 ? -1 : positions[i] - positions[i - 1] - 1, bonus[positions[i]], run);
  return total;
}

void rankByScore(std::vector<uint32_t>& items, std::vector<int>& scores) {
  const size_t n = items.size();
  if (n < 2) return;
  auto [low, high] = std::minmax_element(scores.begin(), scores.end());
  const int top = *high;
  const size_t range = size_t(top - *low) + 1;
  // A counting sort: scores are small numbers, and it keeps equal ones in order.
  std::vector<uint32_t> starts(range + 1, 0);
  for (int s : scores) ++starts[size_t(top - s) + 1];
  for (size_t k = 1; k <= range; ++k) starts[k] += starts[k - 1];
  std::vector<uint32_t> ordered(n);
  std::vector<int> orderedScores(n);
  for (size_t k = 0; k < n; ++k) {
    uint32_t at = starts[size_t(top - scores[k])]++;
    ordered[at] = items[k];
    orderedScores[at] = scores[k];
  }
  items.swap(ordered);
  scores.swap(orderedScores);
}
