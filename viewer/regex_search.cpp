// Searching by regular expression with PCRE2. A run of lines is matched as
// one subject (multi-line, so ^ and $ are a line's ends); a match that
// crosses a line feed is tried again on its line alone. Where every match
// must hold a literal, the byte scan finds it first and the expression is
// run only on the lines that hold it.
#include "viewer/regex_search.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <utf8proc.h>

#include <cstring>
#include <vector>

#include "viewer/line_scan.h"
#include "viewer/shown_search.h"

namespace {

// A few milliseconds of backtracking on one line; a pattern that needs more
// is reported, not waited for.
constexpr uint32_t kMatchLimit = 1'000'000;
constexpr uint32_t kDepthLimit = 10'000;
constexpr int kMostLiteral = 64;

}  // namespace

struct CompiledRegex {
  pcre2_code* code = nullptr;
  pcre2_match_data* match = nullptr;
  pcre2_match_context* context = nullptr;
  bool utf = false;
  SearchPattern literal;  // length 0: none
  uint8_t literalBytes[kMostLiteral] = {};
  int literalLength = 0;
  // The pattern looks at the subject's ends (\A, \z, \G) or around a
  // match: each line is then a subject of its own.
  bool perLine = false;
};

namespace {

enum class Outcome { found, none, tooComplex };

// Matches within subject[0, n) from `start`.
Outcome matchAt(const CompiledRegex& r, const uint8_t* subject, int64_t n, int64_t start, int64_t* at,
                int64_t* end) {
  int rc = pcre2_match(r.code, subject, PCRE2_SIZE(n), PCRE2_SIZE(start), 0, r.match, r.context);
  if (rc >= 0) {
    PCRE2_SIZE* ov = pcre2_get_ovector_pointer(r.match);
    *at = int64_t(ov[0]);
    *end = int64_t(ov[1]) < int64_t(ov[0]) ? int64_t(ov[0]) : int64_t(ov[1]);  // \K may end before the start
    return Outcome::found;
  }
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT)
    return Outcome::tooComplex;
  return Outcome::none;
}

bool isCapitalAt(const uint8_t* p, int n, bool utf, int* used) {
  *used = 1;
  if (p[0] >= 'A' && p[0] <= 'Z') return true;
  if (p[0] < 128) return false;
  if (!utf) return foldByte(p[0]) != p[0];
  utf8proc_int32_t c;
  utf8proc_ssize_t len = utf8proc_iterate(p, n, &c);
  if (len <= 0) return false;
  *used = int(len);
  utf8proc_category_t k = utf8proc_category(c);
  return k == UTF8PROC_CATEGORY_LU || k == UTF8PROC_CATEGORY_LT;
}

// Smart case: a capital letter anywhere but right after a backslash.
bool holdsCapital(const uint8_t* p, int n, bool utf) {
  for (int i = 0; i < n;) {
    if (p[i] == '\\') {
      i += 2;
      continue;
    }
    int used;
    if (isCapitalAt(p + i, n - i, utf, &used)) return true;
    i += used;
  }
  return false;
}

// The longest stretch of literal bytes outside groups and classes that every
// match holds. Anything the reading is unsure of (inline options, \Q, an
// alternative at the top) gives none: the literal only saves time.
int requiredLiteral(const uint8_t* p, int n, bool utf, bool caseless, uint8_t* out) {
  int best = 0;
  uint8_t cur[kMostLiteral];
  int curLen = 0;
  auto endRun = [&]() {
    if (curLen > best) {
      best = curLen;
      std::memcpy(out, cur, size_t(curLen));
    }
    curLen = 0;
  };
  int depth = 0;
  for (int i = 0; i < n;) {
    uint8_t c = p[i];
    if (c == '(') {
      // Inline options, verbs ((*CR) changes what a line end is) and the like.
      if (i + 1 < n && (p[i + 1] == '?' || p[i + 1] == '*')) return 0;
      endRun();
      ++depth;
      ++i;
      continue;
    }
    if (c == ')') {
      if (depth == 0) return 0;
      --depth;
      ++i;
      continue;
    }
    if (c == '|') {
      if (depth == 0) return 0;
      ++i;
      continue;
    }
    if (c == '[') {
      endRun();
      int j = i + 1;
      if (j < n && p[j] == '^') ++j;
      if (j < n && p[j] == ']') ++j;
      while (j < n && p[j] != ']') j += p[j] == '\\' ? 2 : 1;
      i = j + 1;
      continue;
    }
    if (depth > 0) {
      i += c == '\\' ? 2 : 1;
      continue;
    }
    if (c == '?' || c == '*' || c == '{') {
      // The byte before is not required: it leaves the run, which ends. A
      // count's digits are no literal either.
      if (curLen > 0) --curLen;
      endRun();
      if (c == '{') {
        const void* close = std::memchr(p + i, '}', size_t(n - i));
        if (!close) return 0;
        i = int(static_cast<const uint8_t*>(close) - p);
      }
      ++i;
      continue;
    }
    if (c == '+') {
      endRun();
      ++i;
      continue;
    }
    uint8_t lit;
    int used = 1;
    if (c == '\\') {
      if (i + 1 >= n) return 0;
      uint8_t e = p[i + 1];
      bool alnum = (e >= '0' && e <= '9') || (e >= 'a' && e <= 'z') || (e >= 'A' && e <= 'Z');
      used = 2;
      // Escapes of two bytes that stand for no literal; any other letter or
      // digit (\c, \x, \k<name>, \p{..}, \012, \Q) may take more bytes.
      if (alnum && !std::strchr("dDwWsSbBhHvVRXnrtfeaAzZGK", e)) return 0;
      if (alnum || e >= 128) {
        endRun();
        i += used;
        continue;
      }
      lit = e;
    } else if (c == '.' || c == '^' || c == '$' || (utf && c >= 128)) {
      endRun();
      ++i;
      continue;
    } else {
      lit = c;
    }
    // Letters whose other case lies beyond ASCII under Unicode folding (k
    // and the Kelvin sign, s and the long s) are not one byte's two forms.
    uint8_t lower = uint8_t(lit | 0x20);
    if (utf && caseless && (lower == 'k' || lower == 's')) {
      endRun();
      i += used;
      continue;
    }
    // A quantifier after an escaped byte applies to it as to any other.
    if (curLen < kMostLiteral) cur[curLen++] = lit;
    i += used;
  }
  endRun();
  return best;
}

// The start of the line that holds `at` within [lo, hi), and its end.
const uint8_t* lineStartOf(const uint8_t* lo, const uint8_t* at) {
  const void* lf = at > lo ? memrchr(lo, '\n', size_t(at - lo)) : nullptr;
  return lf ? static_cast<const uint8_t*>(lf) + 1 : lo;
}
const uint8_t* lineEndOf(const uint8_t* at, const uint8_t* hi) {
  const void* lf = std::memchr(at, '\n', size_t(hi - at));
  return lf ? static_cast<const uint8_t*>(lf) : hi;
}

struct LineHit {
  int64_t line, column, length;
};

struct RegexScan {
  const LineSource& src;
  const CompiledRegex& r;
  const ScanWatch& watch;
  const TextOptions* shownAs = nullptr;  // the text view's lines, searched as they show
  bool stopped = false, tooComplex = false;

  bool keepGoing(int64_t line) {
    if (watch.keepGoing && !watch.keepGoing(watch.context, line)) stopped = true;
    return !stopped;
  }

  // Each line of text in [p, end) (p a line start, of line `line`) that
  // holds a match, in order, to onHit until it says to stop; false when the
  // scan was stopped.
  template <typename OnHit>
  bool textLines(const uint8_t* p, const uint8_t* end, int64_t line, OnHit&& onHit) {
    const uint8_t* anchorAt = p;
    int64_t anchorLine = line;
    // The limits count a whole subject's work: a run that reaches them is
    // matched again line by line, where they count one line's.
    bool perLine = r.perLine;
    while (p < end) {
      if (!keepGoing(anchorLine)) return false;
      const uint8_t *ls, *le;
      int64_t at = 0, mend = 0;
      Outcome o;
      if (r.literal.length > 0) {
        int64_t lit = findPattern(p, end - p, r.literal);
        if (lit < 0) return true;
        ls = lineStartOf(p, p + lit);
        le = lineEndOf(p + lit, end);
        o = matchAt(r, ls, le - ls, 0, &at, &mend);
      } else if (perLine) {
        ls = p;
        le = lineEndOf(p, end);
        o = matchAt(r, ls, le - ls, 0, &at, &mend);
      } else {
        o = matchAt(r, p, end - p, 0, &at, &mend);
        if (o == Outcome::none) return true;
        // An empty match at the very end, after a line feed, lies on none
        // of these lines (\B and the like match there).
        if (o == Outcome::found && p + at == end && end[-1] == '\n') return true;
        if (o == Outcome::found) {
          ls = lineStartOf(p, p + at);
          le = lineEndOf(p + at, end);
          at = p + at - ls;
          mend = p + mend - ls;
          // Past its line feed: the line alone may still hold one.
          if (ls + mend > le) o = matchAt(r, ls, le - ls, 0, &at, &mend);
        } else {
          perLine = true;
          continue;
        }
      }
      if (o == Outcome::tooComplex) {
        tooComplex = stopped = true;
        return false;
      }
      int64_t hitLine = anchorLine + countLineFeeds(anchorAt, ls);
      anchorAt = le < end ? le + 1 : end;
      anchorLine = hitLine + 1;
      if (o == Outcome::found && !onHit(LineHit{hitLine, at, mend - at})) return true;
      p = le < end ? le + 1 : end;
    }
    return true;
  }

  // textLines for the text view: the lines between those that hold a
  // backspace (or an ESC) as bytes, those lines each a subject of its own
  // in the characters it shows.
  template <typename OnHit>
  bool shownLines(const uint8_t* p, const uint8_t* end, int64_t line, OnHit&& onHit) {
    bool halted = false;
    auto passOn = [&](const LineHit& h) {
      halted = !onHit(h);
      return !halted;
    };
    while (p < end) {
      const uint8_t* mark = findShownMark(p, end, shownAs->ansi);
      // A line ending in a CR (CR LF, or the last line's) is a subject of its
      // own too, without the CR, as findMatchInLine takes it.
      const uint8_t* cr = static_cast<const uint8_t*>(memmem(p, size_t((mark ? mark : end) - p), "\r\n", 2));
      if (!cr && !mark && end > p && end[-1] == '\r') cr = end - 1;
      if (cr) mark = cr;
      const uint8_t* ls = mark ? lineStartOf(p, mark) : end;
      if (ls > p) {
        if (!textLines(p, ls, line, passOn)) return false;
        if (halted || !mark) return true;
        line += countLineFeeds(p, ls);
      }
      if (!keepGoing(line)) return false;
      const uint8_t* le = lineEndOf(mark, end);
      ShownText t = shownText(ls, lengthAsShown(ls, le - ls), *shownAs);
      int64_t at = 0, mend = 0;
      Outcome o = matchAt(r, t.bytes, t.length, 0, &at, &mend);
      if (o == Outcome::tooComplex) {
        tooComplex = stopped = true;
        return false;
      }
      if (o == Outcome::found) {
        int64_t source = at < t.length ? int64_t(t.from[at]) : t.sourceLength;
        int64_t length = mend > at ? shownSourceEnd(t, mend) - source : 0;
        if (!onHit(LineHit{line, source, length})) return true;
      }
      ++line;
      p = le < end ? le + 1 : end;
    }
    return true;
  }

  template <typename OnHit>
  bool lines(const uint8_t* p, const uint8_t* end, int64_t line, OnHit&& onHit) {
    return shownAs ? shownLines(p, end, line, onHit) : textLines(p, end, line, onHit);
  }

  template <typename OnHit>
  bool records(const LineRun& run, int64_t firstLine, int64_t lastLine, OnHit&& onHit) {
    for (int64_t line = firstLine; line <= lastLine; ++line) {
      if (!keepGoing(line)) return false;
      const uint8_t* rec = src.lineStart(src.context, line);
      int64_t n = run.data + run.bytes - rec;
      if (n > src.recordLength) n = src.recordLength;
      int64_t at, end;
      Outcome o = matchAt(r, rec, n, 0, &at, &end);
      if (o == Outcome::tooComplex) {
        tooComplex = stopped = true;
        return false;
      }
      if (o == Outcome::found && !onHit(LineHit{line, at, end - at})) return true;
    }
    return true;
  }

  const uint8_t* lineEnd(const LineRun& run, int64_t line) const {
    if (line + 1 < run.first + run.count) return src.lineStart(src.context, line + 1);
    return run.data + run.bytes;
  }
};

}  // namespace

CompiledRegex* compileRegex(const uint8_t* typed, int length, bool utf, char* error, int errorBytes) {
  bool caseless = !holdsCapital(typed, length, utf);
  uint32_t options = PCRE2_MULTILINE | (caseless ? PCRE2_CASELESS : 0);
  if (utf) options |= PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(typed, PCRE2_SIZE(length), options, &code, &offset, nullptr);
  if (!compiled) {
    if (pcre2_get_error_message(code, reinterpret_cast<PCRE2_UCHAR*>(error), PCRE2_SIZE(errorBytes)) < 0 &&
        errorBytes > 0)
      error[0] = '\0';
    return nullptr;
  }
  // Without JIT (a machine it does not know) the interpreter runs it.
  pcre2_jit_compile(compiled, PCRE2_JIT_COMPLETE);
  auto* r = new CompiledRegex;
  r->code = compiled;
  r->utf = utf;
  r->match = pcre2_match_data_create_from_pattern(compiled, nullptr);
  r->context = pcre2_match_context_create(nullptr);
  if (!r->match || !r->context) {
    freeRegex(r);
    std::strncpy(error, "no memory", size_t(errorBytes));
    if (errorBytes > 0) error[errorBytes - 1] = '\0';
    return nullptr;
  }
  pcre2_set_match_limit(r->context, kMatchLimit);
  pcre2_set_depth_limit(r->context, kDepthLimit);
  for (int i = 0; i + 1 < length; ++i) {
    if (typed[i] == '\\' && std::strchr("AZzG", typed[i + 1])) r->perLine = true;
    // Looking around (and the verbs that can) sees past a line's ends in a run.
    if (typed[i] == '(' && (typed[i + 1] == '?' || typed[i + 1] == '*') && i + 2 < length &&
        (typed[i + 1] == '*' || std::strchr("<=!", typed[i + 2])))
      r->perLine = true;
    if (typed[i] == '\\') ++i;
  }
  r->literalLength = requiredLiteral(typed, length, utf, caseless, r->literalBytes);
  if (r->literalLength > 0) r->literal = makePattern(r->literalBytes, r->literalLength, false);
  return r;
}

void freeRegex(CompiledRegex* r) {
  if (!r) return;
  pcre2_match_context_free(r->context);
  pcre2_match_data_free(r->match);
  pcre2_code_free(r->code);
  delete r;
}

int regexLiteral(const CompiledRegex& r, uint8_t* out, int outBytes) {
  int n = r.literalLength < outBytes ? r.literalLength : outBytes;
  std::memcpy(out, r.literalBytes, size_t(n));
  return n;
}

int64_t findRegexInLine(const CompiledRegex& r, const uint8_t* data, int64_t length, int64_t from,
                        int64_t* matchLength) {
  if (from < 0) from = 0;
  if (from > length) return -1;
  int64_t at, end;
  if (matchAt(r, data, length, from, &at, &end) != Outcome::found) return -1;
  *matchLength = end - at;
  return at;
}

SearchHit scanLinesRegex(const LineSource& src, const CompiledRegex& r, int64_t from, bool backward,
                         int64_t k, const ScanWatch& watch, const TextOptions* shownAs) {
  if (k < 1) return SearchHit{};
  RegexScan sc{src, r, watch, src.recordLength == 0 ? shownAs : nullptr};
  int64_t found = 0;
  SearchHit result;
  LineHit last{-1, 0, 0};  // the last line found, for fewer than k
  auto noHit = [&](bool stopped) {
    SearchHit h;
    h.stopped = stopped;
    h.tooComplex = sc.tooComplex;
    h.lastLine = last.line;
    h.lastColumn = last.column;
    h.lastMatchLength = last.length;
    return h;
  };
  if (!backward) {
    if (from < 0) from = 0;
    for (int64_t line = from; line < src.lineCount(src.context);) {
      LineRun run = src.runOf(src.context, line);
      if (run.count <= 0) break;
      if (!run.marker) {
        auto onHit = [&](const LineHit& h) {
          last = h;
          if (++found < k) return true;
          result = SearchHit{h.line, h.column, false};
          result.matchLength = h.length;
          return false;
        };
        bool ok = src.recordLength > 0
                      ? sc.records(run, line, run.first + run.count - 1, onHit)
                      : sc.lines(src.lineStart(src.context, line), run.data + run.bytes, line, onHit);
        if (!ok) return noHit(true);
        if (result.line >= 0) return result;
      }
      line = run.first + run.count;
    }
    return noHit(false);
  }
  if (from < 0) return SearchHit{};
  if (from >= src.lineCount(src.context)) from = src.lineCount(src.context) - 1;
  std::vector<LineHit> hits;
  for (int64_t line = from; line >= 0;) {
    LineRun run = src.runOf(src.context, line);
    if (run.count <= 0) break;
    if (!run.marker) {
      hits.clear();
      auto onHit = [&](const LineHit& h) {
        hits.push_back(h);
        return true;
      };
      bool ok = src.recordLength > 0 ? sc.records(run, run.first, line, onHit)
                                     : sc.lines(run.data, sc.lineEnd(run, line), run.first, onHit);
      if (!ok) return noHit(true);
      if (found + int64_t(hits.size()) >= k) {
        const LineHit& h = hits[hits.size() - size_t(k - found)];
        result = SearchHit{h.line, h.column, false};
        result.matchLength = h.length;
        return result;
      }
      found += int64_t(hits.size());
      if (!hits.empty()) last = hits.front();
    }
    line = run.first - 1;
  }
  return noHit(false);
}
