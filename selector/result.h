// What quorvane hands back, on every way out: the result file of old callers
// (the console path, upper-cased, and CR LF), or the chosen file's host path
// on standard output (--print) or in FILE (--output); the cancel result a
// signal ending leaves; and the ending without a terminal. The passes tell
// this module what was chosen; nothing else writes a result.
#pragma once
#include <cstddef>
#include <string>

#include "selector/selector_state.h"

// A pass's choice, kept as the result: a listed entry `name` of the listed
// directory whose full console path s.result holds, or the typed path in
// s.result. The host path is noted for the host form (exact bytes), then the
// console path is upper-cased (a-z), except where the upper-cased path would
// name another entry than the path as built does (report.txt beside
// REPORT.TXT): then it keeps the host's spelling.
void takeChosenEntry(SelectorState& s, const char* name);
// The host path of the listed directory's entry `name`; empty when it cannot
// be told (or would not fit a path store).
std::string hostPathOfListedEntry(const SelectorState& s, const char* name);
// --multi's Enter: the marked files are the result, every one handed on in
// the host form; the result file and the result store hold the first.
void takeMarkedFiles(SelectorState& s);
void takeTypedPath(SelectorState& s);

// The result file's name for the parsed state.
const char* resultFileNameOf(const SelectorState& s);

// The cancel result, armed once the command line is read and disarmed by the
// real result or resetSelectorState: a signal ending then leaves what ESC
// would (the result file's empty line, FILE made empty, nothing printed).
// Its target is worked out when armed, so that the writing is
// async-signal-safe; it is written at most once.
void armCancelResult(const SelectorState& s);
void disarmCancelResult();
void writeCancelResultSignalSafe();

// Hands the result on in the state's form, gives the saved screen back and
// exits. The result file: 0, or 1 when it cannot be written, nothing could be
// listed or standard output lost what was written to it. The host form: 0 for
// a file, 1 after ESC, 2 when it cannot be written or nothing could be listed
// (FILE then left empty).
[[noreturn]] void handOnResult(SelectorState& s, bool listed);

// For a run without a terminal (the whole command line, the options read from
// it): the message, and the cancel result in the options' form; the exit code.
int quorvaneWithoutTerminal(const LongOptions& o, int argc, char** argv, const char* why);

// Standard output that lost what was written to it (a full disk): said, and
// true.
bool reportStandardOutputFailure();
// A message for standard error, held with the console's other output until
// the terminal is given back (also after a signal).
[[gnu::format(printf, 1, 2)]] void addExitMessage(const char* format, ...);
