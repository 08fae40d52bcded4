// Deterministic inputs for the benchmarks. A fixed-seed xorshift generator
// picks line lengths, words and names; nothing depends on the host's rand().
#include "bench/fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>
#include <vector>

namespace fixtures {
namespace {

// Turns fixed generator seeds into text and directory trees, and writes them under one folder.
// writeFixtures drives it: the mixed text is made once in memory, and the screen, record and hit
// files are cut or marked from that same string. Rng is the only source of chance, and each text
// or directory starts its own, so one input doesn't shift another; within one, each draw moves all
// later ones, so adding, dropping or reordering draws changes the output. A seed must not be zero,
// since the shifts and xors would then yield zero for ever.
struct Rng {
  uint64_t s;
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Uniform in [lo, hi].
  std::size_t range(std::size_t lo, std::size_t hi) { return lo + next() % (hi - lo + 1); }
};

// The modulo over the word count picks from this table, so adding, removing or moving a word
// changes the text. No entry may hold a line feed or kHitMark, or the line count or the hit
// distances would no longer hold.
const char* const kWords[] = {
    "the",    "file", "viewer", "line", "record", "of",      "and",     "to",      "a",     "screen",
    "window", "key",  "down",   "page", "column", "status",  "buffer",  "memory",  "chunk", "table",
    "in",     "is",   "it",     "with", "for",    "on",      "console", "text",    "hex",   "field",
    "mark",   "sort", "drive",  "path", "name",   "program", "return",  "value",   "count", "offset",
    "x1",     "i++",  "{",      "}",    "0x3F",   "=",       "(void)",  "int16_t", "//",    "42,",
};

}  // namespace

// Lengths are all drawn and corrected first, then filled with words, so the total is settled
// before any text exists. At least one line must be drawn longer than 80, and `bytes` must be
// reachable with such lines kept between 81 and 1000; otherwise the correcting loop has no end.
std::string mixedText(std::size_t lines, std::size_t bytes) {
  Rng rng{0x9E3779B97F4A7C15ull};
  std::vector<std::size_t> len(lines);
  std::size_t sum = 0;
  for (auto& l : len) {
    std::size_t p = rng.next() % 100;
    // The expected length is about 62 bytes, so 16,000 lines come to some 987,000. Reaching
    // 1,048,576 then adds about 20 bytes to each of the roughly 3,040 long lines.
    l = p < 51 ? rng.range(8, 42) : p < 81 ? rng.range(43, 80) : rng.range(81, 240);
    sum += l;
  }
  // Bring the total to `bytes` by stretching or shrinking the long lines, which
  // leaves the median where it is.
  for (std::size_t i = 0; sum != bytes && lines > 0; i = (i + 1) % lines) {
    // The 81-byte floor below keeps a shrunk line in the long class, so the shares of the two
    // shorter classes hold.
    if (len[i] <= 80) continue;
    if (sum < bytes && len[i] < 1000) {
      ++len[i];
      ++sum;
    } else if (sum > bytes && len[i] > 81) {
      --len[i];
      --sum;
    }
  }
  std::string out;
  out.reserve(bytes);
  const std::size_t nWords = sizeof kWords / sizeof kWords[0];
  for (std::size_t l : len) {
    // One byte is kept for the line feed; the shortest length drawn is 8, so this can't wrap below
    // zero.
    std::size_t body = l - 1;
    bool tabs = rng.next() % 10 == 0;
    std::string line;
    if (tabs && rng.next() % 2) line += '\t';
    while (line.size() < body) {
      if (!line.empty() && line.back() != '\t') line += tabs && rng.next() % 4 == 0 ? '\t' : ' ';
      line += kWords[rng.next() % nWords];
    }
    // The loop stops at or past `body`, so this only ever cuts, usually through the last word. A
    // cut just after a separator can leave a space at the end, which becomes a dot.
    line.resize(body);
    if (!line.empty() && line.back() == ' ') line.back() = '.';
    out += line;
    out += '\n';
  }
  return out;
}

// Only whole lines are written: 20 bytes at width 8 give 16. Width 0 gives an empty text.
std::string shortLines(std::size_t bytes, std::size_t width) {
  std::string out;
  out.reserve(bytes);
  for (std::size_t n = 0; width > 0 && out.size() + width <= bytes; ++n) {
    std::string digits = std::to_string(n);
    if (digits.size() < width - 1) digits.insert(0, width - 1 - digits.size(), '0');
    // Keeps the last width - 1 digits, so the number wraps instead of widening the line: at width
    // 8, 12 gives 0000012 and 10000000 gives 0000000.
    out.append(digits, digits.size() - (width - 1), width - 1);
    out += '\n';
  }
  return out;
}

// Subdirectories come first and share `seen` with the files, so a file can't collide with a folder
// either. A failure part way leaves what was already created.
bool makeDirectory(const std::string& path, std::size_t files, std::size_t dirs) {
  if (mkdir(path.c_str(), 0755) != 0) return false;
  Rng rng{0xD1B54A32D192ED03ull};
  static const char* const kExt[] = {"TXT", "c",  "h",   "cpp", "EXE", "dat",
                                     "log", "md", "INI", "bak", "",    "cmd"};
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789_-";
  std::set<std::string> seen;  // lower-cased: names must differ ignoring case
  auto makeName = [&](bool isDir) {
    for (;;) {
      bool longName = rng.next() % 10 == 0;
      std::size_t n = longName ? rng.range(13, 24) : rng.range(1, 8);
      bool upper = rng.next() % 3 == 0;
      std::string name;
      for (std::size_t i = 0; i < n; ++i) {
        char c = kChars[rng.next() % (sizeof kChars - 1)];
        // A leading dash would make the name look like an option to command-line tools.
        if (i == 0 && c == '-') c = 'x';
        if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        name += c;
      }
      const char* ext = isDir ? "" : kExt[rng.next() % (sizeof kExt / sizeof kExt[0])];
      if (*ext) name += std::string(".") + ext;
      std::string key = name;
      for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      // A name already taken, in whatever case, is thrown away and drawn afresh, so the loop ends
      // only while unused names remain.
      if (seen.insert(key).second) return name;
    }
  };
  for (std::size_t i = 0; i < dirs; ++i)
    if (mkdir((path + "/" + makeName(true)).c_str(), 0755) != 0) return false;
  for (std::size_t i = 0; i < files; ++i) {
    int fd = open((path + "/" + makeName(false)).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

bool makeNumberedDirectory(const std::string& path, std::size_t files) {
  if (mkdir(path.c_str(), 0755) != 0) return false;
  for (std::size_t i = 0; i < files; ++i) {
    char name[32];
    // The slash is part of the name, so it joins straight onto `path`: 12 gives /00000012.TXT.
    std::snprintf(name, sizeof name, "/%08zu.TXT", i);
    int fd = open((path + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    close(fd);
  }
  return true;
}

std::size_t medianLineLength(const std::string& text) {
  std::vector<std::size_t> len;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      len.push_back(i + 1 - start);
      start = i + 1;
    }
  // A last line without a line feed counts too, at its bare length.
  if (start < text.size()) len.push_back(text.size() - start);
  if (len.empty()) return 0;
  // Only the middle element has to be in place, so no full sort is needed. An even count takes the
  // upper middle: 2, 4, 6, 8 gives 6.
  std::nth_element(len.begin(), len.begin() + len.size() / 2, len.end());
  return len[len.size() / 2];
}

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose stands first so that the file is closed even after a short write; it also reports
  // errors that appear only when the buffer is flushed.
  return std::fclose(f) == 0 && ok;
}

bool ensureDirectory(const std::string& path, std::size_t files, bool numbered = false) {
  struct stat st;
  // An existing folder is accepted without looking inside, so a change to the name generator shows
  // only once the old folder is deleted.
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return numbered ? makeNumberedDirectory(path, files) : makeDirectory(path, files, 16);
}

}  // namespace

// `every` must be at least 1, as it is a divisor.
std::string markedText(const std::string& text, std::size_t every) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  std::size_t line = 0, start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string::npos ? text.size() : end + 1;
    if (line % every == every - 1) out += std::string(kHitMark) + " ";
    out.append(text, start, end - start);
    start = end;
    ++line;
  }
  return out;
}

bool writeFixtures(const std::string& dir) {
  if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) return false;
  std::string text = mixedText();
  std::size_t screenEnd = 0;
  // Every line of the text ends in a line feed, so find succeeds while screenEnd is inside the
  // text.
  for (int n = 0; n < 24 && screenEnd < text.size(); ++n) screenEnd = text.find('\n', screenEnd) + 1;
  bool ok = writeFile(dir + "/text.txt", text) && writeFile(dir + "/screen.txt", text.substr(0, screenEnd)) &&
            writeFile(dir + "/short8.txt", shortLines()) &&
            writeFile(dir + "/rec80.txt", text.substr(0, 80000)) &&
            ensureDirectory(dir + "/num2000", 2000, true);
  // Once `ok` is false, the && skips all the remaining work.
  for (std::size_t n : kDirectorySizes) ok = ok && ensureDirectory(dir + "/dir" + std::to_string(n), n);
  for (std::size_t k : kHitDistances)
    ok = ok && writeFile(dir + "/hits" + std::to_string(k) + ".txt", markedText(text, k));
  return ok;
}

}  // namespace fixtures
