// Writes the benchmark inputs into one folder: the 1 MB mixed text, its first
// screenful, the 8-byte-line and 80-byte-record files and the 2,000- and
// 5,000-file directories. Existing files are replaced; directories are kept.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/fixtures.h"

namespace {

bool writeFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool ensureDirectory(const std::string& path, std::size_t files) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  return fixtures::makeDirectory(path, files, 16);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  std::string text = fixtures::mixedText();
  std::size_t screenEnd = 0;
  for (int n = 0; n < 24 && screenEnd < text.size(); ++n) screenEnd = text.find('\n', screenEnd) + 1;
  bool ok = writeFile(dir + "/text.txt", text) && writeFile(dir + "/screen.txt", text.substr(0, screenEnd)) &&
            writeFile(dir + "/short8.txt", fixtures::shortLines()) &&
            writeFile(dir + "/rec80.txt", text.substr(0, 80000)) && ensureDirectory(dir + "/dir2000", 2000) &&
            ensureDirectory(dir + "/dir5000", 5000);
  if (!ok) {
    std::fprintf(stderr, "%s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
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
  std::printf("text.txt: %zu bytes, %zu lines, median %zu bytes, %zu over 80 columns, %zu with tabs\n", text.size(),
              lines, fixtures::medianLineLength(text), over80, tabbed);
  return 0;
}
