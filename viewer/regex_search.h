// Searching by regular expression (--regex, ^R at the prompt) with PCRE2:
// the pattern compiled once (JIT where the machine has it), in the text view
// as UTF-8 with Unicode properties, elsewhere as bytes; a literal part every
// match must hold found by the byte scan first, the expression run only on
// the lines that hold it; the match and depth limits reported, never a hang.
#pragma once
#include <cstdint>

#include "viewer/search.h"

struct CompiledRegex;

// Compiles the typed pattern. Case is ignored when it holds no capital
// letter (an escape's letter, as in \S, does not count). nullptr when it does
// not compile: `error` then holds PCRE2's message.
CompiledRegex* compileRegex(const uint8_t* typed, int length, bool utf, char* error, int errorBytes);
void freeRegex(CompiledRegex* regex);

// The k-th line holding a match, as scanLines finds it for a fixed pattern.
// A match never runs past its line (its record). A line on which the match
// or depth limit is hit stops the search (stopped and tooComplex set). With
// shownAs, a text line that holds overstrike (or colour sequences) is
// matched as it shows (viewer/shown_search.h).
SearchHit scanLinesRegex(const LineSource& src, const CompiledRegex& regex, int64_t from, bool backward,
                         int64_t k, const ScanWatch& watch, const TextOptions* shownAs = nullptr);

// The first match in one line's bytes at or after `from`: its start, or -1
// (also when a limit is hit); *matchLength gets its bytes.
int64_t findRegexInLine(const CompiledRegex& regex, const uint8_t* data, int64_t length, int64_t from,
                        int64_t* matchLength);

// The literal part the byte scan looks for first (tests read it): its bytes
// and length, 0 when the pattern has none.
int regexLiteral(const CompiledRegex& regex, uint8_t* out, int outBytes);
