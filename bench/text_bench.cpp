// The text view's costs in-process: the search by characters with case
// ignored over 64 MB of Cyrillic, Latin-accented and CJK text (a pattern it
// does not hold, so every byte is scanned) beside memchr over the same
// bytes; and laying out a window of rows of each script. Measures only.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "console/text_decode.h"
#include "viewer/search.h"
#include "viewer/text_search.h"

namespace {

// Lines of words from `words` (UTF-8), `bytes` long in all.
std::string textOf(const std::vector<const char*>& words, size_t bytes) {
  // Appends pseudo-random words until the size reaches `bytes`, so the result may run over by part
  // of a word and its separator; the spare 128 bytes in the reserve take that up without a
  // reallocation. The fixed seed gives the same text on every run.
  std::string s;
  s.reserve(bytes + 128);
  unsigned x = 12345;
  size_t lineStart = 0;
  while (s.size() < bytes) {
    // A linear congruential step on wrapping unsigned arithmetic. Its low bits repeat with short
    // periods, so the word is picked from bits 16 and up.
    x = x * 1103515245u + 12345u;
    s += words[(x >> 16) % words.size()];
    // Counted in bytes, not characters: a line breaks after the word that takes it past 70, so a
    // CJK line of three-byte characters holds far fewer of them than a Latin one.
    if (s.size() - lineStart > 70) {
      s += '\n';
      lineStart = s.size();
    } else {
      s += ' ';
    }
  }
  return s;
}

struct Script {
  const char* label;
  std::vector<const char*> words;
  const char* absent;  // typed without capitals: case is ignored
};

const std::vector<Script>& scripts() {
  static const std::vector<Script> all = {
      {"Cyrillic",
       {"\xD0\xB8", "\xD0\xB2", "\xD0\xBD\xD0\xB5", "\xD0\xBD\xD0\xB0", "\xD1\x87\xD1\x82\xD0\xBE",
        "\xD0\xBE\xD0\xBD", "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0",
        "\xD0\xB3\xD0\xBE\xD1\x80\xD0\xBE\xD0\xB4", "\xD0\xBA\xD0\xBD\xD0\xB8\xD0\xB3\xD0\xB0",
        "\xD0\xB4\xD0\xBE\xD0\xBC"},
       "\xD1\x89\xD1\x91\xD0\xBB\xD0\xBA"},
      {"Latin, accented",
       {"le", "de", "caf\xC3\xA9", "\xC3\xA9t\xC3\xA9", "ma\xC3\xAEtre", "ville", "gar\xC3\xA7on", "et",
        "\xC3\xA0", "for\xC3\xAAt"},
       "ch\xC3\xA2teau"},
      {"CJK",
       {"\xE6\x97\xA5\xE6\x9C\xAC", "\xE8\xAA\x9E", "\xE6\x9D\xB1\xE4\xBA\xAC", "\xE5\xA4\xA7\xE5\xAD\xA6",
        "\xE3\x81\xAE", "\xE3\x81\xAF", "\xE5\xB1\xB1", "\xE5\xB7\x9D"},
       "\xE6\xB5\xB7\xE8\xBE\xBA"},
  };
  return all;
}

// Makes each text on first use and keeps it for the later benchmarks. The vector gets its full
// size at once and never grows, so the returned references stay valid.
const std::string& textFor(size_t i) {
  static std::vector<std::string> texts(scripts().size());
  if (texts[i].empty()) texts[i] = textOf(scripts()[i].words, 64u << 20);
  return texts[i];
}

void searchRun(benchmark::State& state, size_t i) {
  const std::string& text = textFor(i);
  const char* absent = scripts()[i].absent;
  // Built before the timed loop, as is the text, so neither cost is measured.
  SearchPattern p = makeTextPattern(reinterpret_cast<const uint8_t*>(absent), int(std::strlen(absent)));
  int64_t at = 0;
  for (auto _ : state) {
    at = findPattern(reinterpret_cast<const uint8_t*>(text.data()), int64_t(text.size()), p);
    benchmark::DoNotOptimize(at);
  }
  // A hit would end the scan early, yet the rate below counts the whole text for every iteration,
  // so such a run is rejected.
  if (at >= 0) return state.SkipWithError("the pattern is in the text");
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

void memchrRun(benchmark::State& state, size_t i) {
  const std::string& text = textFor(i);
  const void* at = nullptr;
  for (auto _ : state) {
    // No word or separator contains byte 0x01, so memchr too has to read to the end.
    at = std::memchr(text.data(), 0x01, text.size());
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(text.size()));
}

// 23 rows of 80 columns laid out from the text's first lines.
void layoutRun(benchmark::State& state, size_t i) {
  const std::string& text = textFor(i);
  std::vector<std::pair<size_t, size_t>> lines;
  for (size_t at = 0; lines.size() < 23;) {
    size_t end = text.find('\n', at);
    // The length leaves out the newline, and the next line starts one past it. The text must hold
    // at least 23 newlines, since the result of `find` is not checked.
    lines.emplace_back(at, end - at);
    at = end + 1;
  }
  TextCell cells[80];
  TextOptions o;
  // One iteration lays out all 23 rows, so the reported time is for a whole window.
  for (auto _ : state)
    for (auto [at, n] : lines) {
      layoutTextLine(reinterpret_cast<const uint8_t*>(text.data()) + at, n, true, o, 0, cells, 80);
      benchmark::DoNotOptimize(cells);
    }
}

}  // namespace

int main(int argc, char** argv) {
  // bench/run.sh names its fixtures; the texts are made here.
  int kept = 1;
  // Compacts argv in place, keeping the program name at index 0; 11 is the length of the prefix,
  // so any value after it matches.
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--fixtures=", 11) != 0) argv[kept++] = argv[i];
  argc = kept;
  for (size_t i = 0; i < scripts().size(); ++i) {
    std::string label = scripts()[i].label;
    // The table below looks results up by these names, so the prefixes must stay the same in both
    // places.
    benchreport::registerMicros("search: " + label, searchRun, i);
    benchreport::registerMicros("memchr: " + label, memchrRun, i);
    benchreport::registerMicros("layout: " + label, layoutRun, i);
  }
  benchreport::RepetitionLog log;
  if (!benchreport::runBenchmarks(argc, argv, log)) return 2;
  const char* rate = "bytes_per_second";
  std::printf(
      "| text (64 MB) | search, case ignored, MB/s | memchr MB/s | search/memchr | a window laid out, us "
      "|\n");
  std::printf("|---|---:|---:|---:|---:|\n");
  for (const Script& s : scripts()) {
    std::string l = s.label;
    std::printf("| %s | %s | %s | %s | %s |\n", s.label,
                benchreport::fmt(log.medianCounter("search: " + l, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianCounter("memchr: " + l, rate) / 1e6, 0).c_str(),
                benchreport::fmt(log.medianRatio("search: " + l, "memchr: " + l, rate), 2).c_str(),
                benchreport::fmt(log.medianTime("layout: " + l), 1).c_str());
  }
  return 0;
}
