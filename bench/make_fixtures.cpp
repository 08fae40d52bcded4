// Writes the benchmark inputs into one folder (see writeFixtures) and reports
// the shape of the mixed text, so a change to the generator shows at once.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  if (!fixtures::writeFixtures(argv[1])) {
    std::fprintf(stderr, "%s: %s\n", argv[1], std::strerror(errno));
    return 1;
  }
  std::string text = fixtures::mixedText();
  std::size_t lines = 0, over80 = 0, tabbed = 0, len = 0;
  bool tab = false;
  for (char c : text) {
    ++len;
    tab = tab || c == '\t';
    if (c == '\n') {
      ++lines;
      over80 += len > 81;  // more than 80 characters before the line feed
      tabbed += tab;
      len = 0;
      tab = false;
    }
  }
  std::printf("text.txt: %zu bytes, %zu lines, median %zu bytes, %zu over 80 columns, %zu with tabs\n",
              text.size(), lines, fixtures::medianLineLength(text), over80, tabbed);
  return 0;
}
