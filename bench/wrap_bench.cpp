// --wrap's costs in-process, on the memory console: a page down over lines
// of 10,000 columns (each taller than the window, so paged through by its
// rows), the last page of a file whose last line is such a line, and a
// plain repaint without folding beside them, in the glyph and the text
// view. Only the lines in view are laid out, so none of these grows with
// the file. Measures only.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_report.h"
#include "console/console.h"
#include "console/memory_console.h"
#include "viewer/display.h"
#include "viewer/startup.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap_moves.h"

namespace {

MemoryConsole g_console;
std::string g_file;

// The file: 400 lines of 10,000 columns, words of ASCII.
bool makeFile() {
  char name[] = "/tmp/kavo_wrap_bench_XXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return false;
  std::string line;
  for (int i = 0; line.size() < 10000; ++i) line += "word" + std::to_string(i % 97) + ' ';
  line.resize(10000);
  line += '\n';
  for (int i = 0; i < 400; ++i)
    if (write(fd, line.data(), line.size()) != ssize_t(line.size())) return false;
  close(fd);
  g_file = name;
  return true;
}

// Runs the viewer up to its first wait for a key; its state stays for the benchmark.
void open(bool textView, bool wrap) {
  setConsoleBackend(&g_console);
  setViewerMemoryBudget(-1);
  resetViewerState();
  resetVideo();
  g_console = MemoryConsole();
  std::vector<std::string> args = {"kavo", "-L"};
  if (textView) args.push_back("--text");
  if (wrap) args.push_back("--wrap");
  args.push_back(g_file);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  try {
    kavoMain(int(args.size()), argv.data());
  } catch (const KeysExhausted&) {
  }
}

void pageDown(benchmark::State& state, bool textView) {
  open(textView, true);
  ViewerState& s = viewerState();
  for (auto _ : state) {
    if (s.topLine + 2 >= 400) showFoldedFrom(s, 0, 0);
    foldedPageDown(s, 1);
  }
}

void lastPage(benchmark::State& state, bool textView) {
  open(textView, true);
  ViewerState& s = viewerState();
  for (auto _ : state) foldedBottom(s);
}

void plainRepaint(benchmark::State& state, bool textView) {
  open(textView, false);
  ViewerState& s = viewerState();
  for (auto _ : state) repaintWindow(s, s.topLine, s.endLine);
}

}  // namespace

int main(int argc, char** argv) {
  // bench/run.sh names its fixtures; the file is made here.
  int kept = 1;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--fixtures=", 11) != 0) argv[kept++] = argv[i];
  argc = kept;
  if (!makeFile()) return 1;
  for (bool textView : {false, true}) {
    std::string view = textView ? "text" : "glyphs";
    benchreport::registerMicros("wrap page down: " + view, pageDown, textView);
    benchreport::registerMicros("wrap last page: " + view, lastPage, textView);
    benchreport::registerMicros("repaint without wrap: " + view, plainRepaint, textView);
  }
  benchreport::RepetitionLog log;
  bool ok = benchreport::runBenchmarks(argc, argv, log);
  unlink(g_file.c_str());
  return ok ? 0 : 2;
}
