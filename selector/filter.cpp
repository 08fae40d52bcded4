// The filter's match and rank. A word matches a name when its characters
// appear in the name in order; among the ways they do, the best is found by
// dynamic programming over (word character, name byte): each matched letter
// scores, a letter at the start of the name or of a word in it scores more
// (the first letter of the filter twice as much), letters side by side keep
// the bonus of their run's first letter, and each gap between matched letters
// costs, its first byte more than the rest. These are the weights fzf's
// default match uses, so names come in the order its users expect.
#include "selector/filter.h"

#include <utf8proc.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "console/codepage.h"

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

// A unit beyond the code page: its lower-case form, as a unit again (the
// code page may have the small letter of a capital it lacks).
uint32_t foldUncoded(uint32_t u) {
  utf8proc_int32_t lower = utf8proc_tolower(utf8proc_int32_t(u - kUncodedUnit));
  int b = unicodeToCp437(char32_t(lower));
  return b > 0 ? uint32_t(b) : kUncodedUnit + uint32_t(lower);
}

CharClass classOfUncoded(uint32_t u) {
  switch (utf8proc_category(utf8proc_int32_t(u - kUncodedUnit))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LT:
      return CharClass::Upper;
    case UTF8PROC_CATEGORY_LL:
      return CharClass::Lower;
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
      return CharClass::Letter;
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
      return CharClass::Number;
    case UTF8PROC_CATEGORY_ZS:
      return CharClass::White;
    default:
      return CharClass::NonWord;
  }
}

// The folding and the classes of either kind of name: bytes by the tables,
// units beyond the code page by the Unicode data.
uint32_t foldOf(uint8_t b) { return tables().fold[b]; }
uint32_t foldOf(uint32_t u) { return u < kUncodedUnit ? tables().fold[u] : foldUncoded(u); }
CharClass classOfUnit(uint8_t b) { return tables().cls[b]; }
CharClass classOfUnit(uint32_t u) { return u < kUncodedUnit ? tables().cls[u] : classOfUncoded(u); }

template <typename Unit>
void bonusesOf(const Unit* name, int length, int* bonus) {
  const Tables& t = tables();
  int prev = int(CharClass::White);  // the name's start counts as a word's
  for (int j = 0; j < length; ++j) {
    int cur = int(classOfUnit(name[j]));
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

bool inOrder(const uint32_t* name, int n, const uint32_t* word, int m, bool exactCase) {
  int j = 0;
  for (int i = 0; i < m; ++i, ++j) {
    while (j < n && (exactCase ? name[j] : foldOf(name[j])) != word[i]) ++j;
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

template <typename Unit>
bool sameByte(Unit nameByte, Unit wordByte, bool exactCase) {
  return (exactCase ? uint32_t(nameByte) : foldOf(nameByte)) == uint32_t(wordByte);
}

// The best score of one word in the name and its positions; false when the
// word's letters are not all there in order.
template <typename Unit>
bool matchWord(const Unit* name, int n, const int* bonus, const Unit* word, int m, bool exactCase, int* score,
               int* positions) {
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

namespace {

// Splits the filter's units into words, folded unless one is a capital.
void prepareUnits(FilterWords& words, const uint32_t* units, int n) {
  for (int k = 0; k < n; ++k) {
    if (foldOf(units[k]) != units[k]) words.exactCase = true;
    if (units[k] >= kUncodedUnit) words.uncoded = true;
  }
  int used = 0;
  for (int k = 0; k < n;) {
    while (k < n && units[k] == ' ') ++k;
    if (k >= n) break;
    words.start[words.count] = uint8_t(used);
    while (k < n && units[k] != ' ') {
      uint32_t u = words.exactCase ? units[k] : foldOf(units[k]);
      ++k;
      words.units[used] = u;
      words.chars[used++] = u < kUncodedUnit ? uint8_t(u) : uint8_t('?');
    }
    words.length[words.count] = uint8_t(used - words.start[words.count]);
    ++words.count;
  }
}

template <typename Unit>
bool matchUnits(const FilterWords& words, const Unit* name, int length, int* score, bool* matched,
                const Unit* chars) {
  if (length > kFilterNameMost) length = kFilterNameMost;
  if (matched) std::fill(matched, matched + length, false);
  *score = 0;
  if (words.count == 0) return true;
  int bonus[kFilterNameMost];
  bonusesOf(name, length, bonus);
  for (int w = 0; w < words.count; ++w) {
    int positions[kFilterMost], s = 0;
    const Unit* word = chars + words.start[w];
    int m = words.length[w];
    if (!matchWord(name, length, bonus, word, m, words.exactCase, &s, positions)) return false;
    *score += s;
    if (matched)
      for (int i = 0; i < m; ++i) matched[positions[i]] = true;
  }
  return true;
}

}  // namespace

void prepareFilter(FilterWords& words, const char* filter) {
  std::memset(&words, 0, sizeof words);
  uint32_t units[kFilterMost];
  int n = 0;
  while (n < kFilterMost && filter[n]) {
    units[n] = uint8_t(filter[n]);
    ++n;
  }
  prepareUnits(words, units, n);
}

void prepareFilterText(FilterWords& words, const char* filter) {
  std::memset(&words, 0, sizeof words);
  uint32_t units[kFilterMost];
  bool uncoded = false;
  int n = filterUnitsOf(filter, units, kFilterMost, &uncoded);
  prepareUnits(words, units, n);
}

int filterUnitsOf(const char* text, uint32_t* units, int most, bool* uncoded, int* starts) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  int n = 0;
  *uncoded = false;
  while (*p && n < most) {
    if (starts) starts[n] = int(p - reinterpret_cast<const unsigned char*>(text));
    char32_t cp = 0;
    int len = *p >= 0x80 ? decodeUtf8(p, cp) : 0;
    if (len == 0 && (*p < 0x20 || *p == 0x7F)) {
      units[n++] = kUncodedUnit + *p++;
      *uncoded = true;
      continue;
    }
    if (len == 0) {
      units[n++] = *p++;
      continue;
    }
    p += len;
    int b = unicodeToCp437(cp);
    if (b > 0) {
      units[n++] = uint32_t(b);
    } else {
      units[n++] = kUncodedUnit + uint32_t(cp);
      *uncoded = true;
    }
  }
  if (starts) starts[n] = int(p - reinterpret_cast<const unsigned char*>(text));
  return n;
}

bool matchFilter(const FilterWords& words, const uint8_t* name, int length, int* score, bool* matched) {
  if (length > kFilterNameMost) length = kFilterNameMost;
  if (matched) std::fill(matched, matched + length, false);
  *score = 0;
  if (words.count == 0) return true;
  // Code-page bytes hold no character beyond the code page.
  if (words.uncoded) return false;
  // Most names fail: they are told before any score is worked out.
  const uint8_t* map = words.exactCase ? tables().same : tables().fold;
  for (int w = 0; w < words.count; ++w)
    if (!inOrder(name, length, words.chars + words.start[w], words.length[w], map)) return false;
  return matchUnits(words, name, length, score, matched, words.chars);
}

bool matchFilterUnits(const FilterWords& words, const uint32_t* name, int length, int* score, bool* matched) {
  if (length > kFilterNameMost) length = kFilterNameMost;
  if (matched) std::fill(matched, matched + length, false);
  *score = 0;
  if (words.count == 0) return true;
  for (int w = 0; w < words.count; ++w)
    if (!inOrder(name, length, words.units + words.start[w], words.length[w], words.exactCase)) return false;
  return matchUnits(words, name, length, score, matched, words.units);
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
