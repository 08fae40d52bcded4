// A small program for the end-to-end tests of the console layer on a real
// terminal: draws a few code page 437 glyphs and attributes, shows each raw
// key byte it reads as a decimal number, and ends on 'q'.
//   s: scrolls rows 2-23 up one line and writes a new bottom line
//   S: the same plus two re-attributed rows and a status line change
//   n: a new screen of text (a whole repaint)
//   w: after 100 ms busy, shows whether a key is waiting ("WAITING 0/1")
//   f: after 100 ms busy, drops the keys typed meanwhile
//   A: aborts (a crash)
//   o: one help line through standard output
//   p: a 300 ms long operation that reports progress, then "DONE"
// Options: --normal (normal screen instead of the alternate one),
//          --hook FILE (the termination hook writes "hook" into FILE).
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/backend.h"
#include "console/teletype.h"
#include "console/terminal.h"
#include "console/vio.h"

namespace {

const char* g_hookFile = nullptr;

void hook() {
  if (!g_hookFile) return;
  int fd = open(g_hookFile, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    ssize_t w = write(fd, "hook\n", 5);
    (void)w;
    close(fd);
  }
}

void text(int row, int col, const std::string& s, uint8_t attr) {
  VioWrtCharStrAtt(s.data(), int(s.size()), row, col, attr);
}

int g_lineNumber = 0;

std::string numberedLine() {
  char buf[96];
  std::snprintf(buf, sizeof buf, "line %04d: the quick brown fox jumps over the lazy dog, again and again",
                ++g_lineNumber);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  TerminalOptions options;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--normal") == 0) options.alternateScreen = false;
    if (std::strcmp(argv[i], "--hook") == 0 && i + 1 < argc) g_hookFile = argv[++i];
  }
  std::string error;
  ConsoleBackend* backend = openTerminalConsole(options, &error);
  if (!backend) {
    std::fprintf(stderr, "console_probe: %s\n", error.c_str());
    return 4;
  }
  setConsoleBackend(backend);
  setTerminationHook(hook);

  text(0, 0, "PROBE READY", 0x07);
  const uint8_t glyphs[] = {0x01, 0x0A, 0xC9, 0xB0, 0xDB};
  VioWrtCharStrAtt(glyphs, sizeof glyphs, 1, 0, 0x1E);
  text(1, 10, "BRIGHT", 0xCF);  // bright white on bright red
  text(23, 0, "ROW 23", 0x07);
  text(24, 0, "ROW 24", 0x70);
  text(2, 40, consoleBackend().stdoutIsScreen() ? "stdout:screen" : "stdout:stream", 0x07);
  VioSetCurPos(2, 0);

  std::string keys = "KEYS:";
  int status = 0;
  bool afterPrefix = false;
  for (;;) {
    text(3, 0, std::string(80, ' '), 0x07);
    text(3, 0, keys, 0x07);
    int k = readRawKey();
    // A scan code after a prefix is shown, never taken as a command.
    bool scan = afterPrefix;
    afterPrefix = !scan && (k == 0 || k == 224);
    if (scan) k += 1000;
    if (k == 'q') exitProgram(0);
    if (k == 's' || k == 'S') {
      uint8_t fill[2] = {' ', 0x07};
      VioScrollUp(4, 0, 22, 79, 1, fill);
      text(22, 0, numberedLine(), 0x07);
      if (k == 'S') {
        // The highlighted row moves down one: two rows change attribute.
        int hl = 5 + status % 10;
        uint8_t cell[2];
        for (int c = 0; c < 80; ++c) {
          int len = 2;
          VioReadCellStr(cell, &len, hl, c);
          cell[1] = 0x07;
          VioWrtCellStr(cell, 2, hl, c);
          VioReadCellStr(cell, &len, hl + 1, c);
          cell[1] = 0x70;
          VioWrtCellStr(cell, 2, hl + 1, c);
        }
        char buf[32];
        std::snprintf(buf, sizeof buf, "Line %5d  Col %3d", 100 + status, 1);
        text(24, 50, buf, 0x70);
        ++status;
      }
      continue;
    }
    if (k == 'w' || k == 'f') {
      usleep(100000);
      if (k == 'w') {
        text(2, 0, keyIsWaiting() ? "WAITING 1" : "WAITING 0", 0x07);
      } else {
        KbdFlushBuffer();
        text(2, 0, "FLUSHED", 0x07);
      }
      continue;
    }
    if (k == 'A') abort();
    if (k == 'o') {
      writeOutputLine("probe output line");
      continue;
    }
    if (k == 'p') {
      struct timespec start, now;
      clock_gettime(CLOCK_MONOTONIC, &start);
      for (long ms = 0; ms < 300;) {
        text(2, 0, "WORKING " + std::to_string(ms / 100), 0x07);
        consoleBackend().progress();
        clock_gettime(CLOCK_MONOTONIC, &now);
        ms = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
      }
      text(2, 0, "DONE     ", 0x07);
      continue;
    }
    if (k == 'n') {
      for (int r = 4; r <= 22; ++r) text(r, 0, numberedLine(), 0x17);
      continue;
    }
    keys += ' ' + std::to_string(k % 1000);
    if (keys.size() > 70) keys = "KEYS:";
  }
}
