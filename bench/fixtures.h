// Deterministic inputs for the benchmarks: the mixed text file, the short-line
// and record files, and the large directories. The same seed always gives the
// same bytes, so runs on different days measure the same work.
#pragma once
#include <cstddef>
#include <string>

namespace fixtures {

// `lines` lines of prose-like text, exactly `bytes` bytes in all, each ended by
// a line feed. Lengths (line feed included) are 51% 8-42, 30% 43-80 and 19%
// longer; about one line in ten holds tabs.
std::string mixedText(std::size_t lines = 16000, std::size_t bytes = 1048576);

// `bytes` bytes of `width`-byte lines: seven digits and a line feed for 8.
std::string shortLines(std::size_t bytes = 160000, std::size_t width = 8);

// Creates `files` empty files and `dirs` subdirectories with mixed names
// (short and long, mixed case, names unique ignoring case) in `path`, which
// is created and must not exist yet. Returns false with errno set on failure.
bool makeDirectory(const std::string& path, std::size_t files, std::size_t dirs);

// Creates `files` empty files named by number, 00000000.TXT, 00000001.TXT ...,
// in `path`, which is created and must not exist yet: names that differ in
// their last digits only. Returns false with errno set on failure.
bool makeNumberedDirectory(const std::string& path, std::size_t files);

// The sizes of the directory scaling table: dirN holds N files and 16
// subdirectories (dir2000 and dir5000 are among them).
constexpr std::size_t kDirectorySizes[] = {100, 500, 2000, 5000, 10000, 20000, 50000};

// The search hits' files: the mixed text with every k-th line begun by
// kHitMark (a word the text never holds), so that each next hit is k lines on.
constexpr const char* kHitMark = "XQJZ";
constexpr std::size_t kHitDistances[] = {3, 5, 8, 11, 15, 20};
std::string markedText(const std::string& text, std::size_t every);

// Writes every input into `dir` (created when missing): text.txt (the mixed
// text), screen.txt (its first 24 lines), short8.txt (160,000 bytes of 8-byte
// lines), rec80.txt (the text's first 80,000 bytes), hitsK.txt (the text marked
// every K lines, for each of kHitDistances), and the folders dir2000 and
// dir5000 (2,000 and 5,000 files and 16 subdirectories each; kept when present).
// Returns false with errno set on failure.
bool writeFixtures(const std::string& dir);

// Median line length in bytes, line feed included (for the generator's report).
std::size_t medianLineLength(const std::string& text);

}  // namespace fixtures
