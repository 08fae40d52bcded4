// kavo as another program's pager, before any screen is taken: the input
// copied through to standard output that is not a terminal (-L), and an
// input that fits in the window written out at once (--quit-if-one-screen).
#include "viewer/pager.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/backend.h"
#include "console/codepage.h"
#include "console/dosfs.h"
#include "console/std_streams.h"
#include "console/terminal_caps.h"
#include "console/text_decode.h"
#include "viewer/display.h"
#include "viewer/line_index.h"
#include "viewer/options.h"
#include "viewer/system_calls.h"
#include "viewer/viewer_state.h"
#include "viewer/wrap.h"

namespace {

LineIndex* g_pending = nullptr;

constexpr int kStreamWaitMs = 50;

// Writes all of it; 0, or the errno of the write that failed.
int writeAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    n -= size_t(w);
  }
  return 0;
}

void say(const char* what, const char* reason) {
  std::string line = "kavo: ";
  // A name's control bytes would act on the terminal the message is read on.
  for (const char* p = what; *p; ++p) line += (uint8_t(*p) < 32 || *p == 127) ? '?' : *p;
  line += ": ";
  line += reason;
  line += '\n';
  writeAll(STDERR_FILENO, line.data(), line.size());
}

// The named input opened as the -L mode opens it: the console's reading of
// the name first, then the name as it is. -1 with errno set when it cannot be.
int openNamedInput(const char* name, bool* stream) {
  std::string path = hostPath(name);
  errno = ENOENT;
  int fd = path.empty() ? -1 : openAnyInput(path.c_str(), stream);
  if (fd < 0 && path != name) fd = openAnyInput(name, stream);
  return fd;
}

// Copies the input to standard output: 0, 1 on a write error, 4 when the
// input cannot be opened, 12 when reading it fails.
int copyThrough(const char* name, bool standardInput) {
  bool stream = true;
  int fd = STDIN_FILENO;
  if (standardInput) {
    if (const char* why = standardInputRefusal()) {
      say("-", why);
      return 4;
    }
  } else if ((fd = openNamedInput(name, &stream)) < 0) {
    say(name, errno ? std::strerror(errno) : "Not a regular file");
    return 4;
  }
  // The -L mode opens without waiting for a writer; a copy waits for its data.
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  static char buffer[1 << 16];
  int code = 0;
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      say(standardInput ? "standard input" : name, std::strerror(errno));
      code = 12;
      break;
    }
    if (n == 0) break;
    if (int err = writeAll(STDOUT_FILENO, buffer, size_t(n)); err != 0) {
      say("standard output", std::strerror(err));
      code = 1;
      break;
    }
  }
  if (!standardInput) closeInputFile(fd);
  return code;
}

// The window's text rows and columns as start-up will make them, without
// a screen: framed windows lose a cell on each side; --fit takes the
// terminal's size.
void windowSize(const ViewerState& s, int* rows, int* cols) {
  int top = s.topRow, left = s.leftCol, bottom = s.bottomRow, right = s.rightCol;
  if (s.fitScreen && !s.windowAsked) {
    struct winsize ws {};
    int tty = open("/dev/tty", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (tty >= 0 && ioctl(tty, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      int r = ws.ws_row < kLeastScreenRows  ? kLeastScreenRows
              : ws.ws_row > kMostScreenRows ? kMostScreenRows
                                            : ws.ws_row;
      int c = ws.ws_col < kLeastScreenCols  ? kLeastScreenCols
              : ws.ws_col > kMostScreenCols ? kMostScreenCols
                                            : ws.ws_col;
      bottom = r - 2;
      right = c - 1;
    }
    if (tty >= 0) close(tty);
  }
  bool framed = top != 1 || left != 0 || bottom < fullTextBottomRow() || right < screenLastCol();
  if (s.fitScreen && !s.windowAsked) framed = false;
  if (framed) ++top, ++left, --bottom, --right;
  *rows = bottom - top + 1;
  *cols = right - left + 1;
}

// Whether the whole input is known and fits in rows by cols; the index is
// read as far as that takes, a stream waited for until it ends or passes
// the window.
bool fitsInWindow(LineIndex& x, const ViewerState& s, int rows, int cols) {
  while (!indexComplete(x) && indexLineCount(x) <= rows && indexPartialBytes(x) <= kViewBytes)
    indexStep(x, rows + 1, kScanBytes, kStreamWaitMs);
  if (!indexComplete(x) || indexLineCount(x) > rows) return false;
  int64_t rowsUsed = 0;
  for (int64_t line = 0; line < indexLineCount(x); ++line) {
    LineView v = indexLineView(x, line);
    if (v.marker) return false;
    if (s.wrap.on) {
      // Folded, a line fits as its rows do.
      rowsUsed += foldedRowsOf(s, v, cols, rows + 1);
      if (rowsUsed > rows) return false;
      continue;
    }
    long width = s.textView ? textLineColumns(v.data, size_t(v.length), v.lineFeed, s.textOptions) : v.length;
    if (width > cols) return false;
  }
  return true;
}

void appendColour(std::string& out, uint32_t colour, int base) {
  char text[32];
  uint32_t kind = colour & kColourKind, value = colour & ~kColourKind;
  if (kind == kColourIndexed && value < 8)
    std::snprintf(text, sizeof text, ";%u", unsigned(base + int(value)));
  else if (kind == kColourIndexed && value < 16)
    std::snprintf(text, sizeof text, ";%u", unsigned(base + 60 + int(value) - 8));
  else if (kind == kColourIndexed)
    std::snprintf(text, sizeof text, ";%d;5;%u", base + 8, unsigned(value));
  else if (kind == kColourDirect)
    std::snprintf(text, sizeof text, ";%d;2;%u;%u;%u", base + 8, unsigned(value >> 16),
                  unsigned((value >> 8) & 255), unsigned(value & 255));
  else
    return;
  out += text;
}

struct Pen {
  uint32_t fg = 0, bg = 0;
  uint8_t style = 0;
  bool operator==(const Pen&) const = default;
};

void appendPen(std::string& out, const Pen& pen) {
  out += "\x1b[0";
  if (pen.style & kStyleBold) out += ";1";
  if (pen.style & kStyleDim) out += ";2";
  if (pen.style & kStyleItalic) out += ";3";
  if (pen.style & kStyleUnderline) out += ";4";
  if (pen.style & (kStyleReverse | kStyleStandIn)) out += ";7";
  appendColour(out, pen.fg, 30);
  appendColour(out, pen.bg, 40);
  out += 'm';
}

void appendUtf8(std::string& out, char32_t u) {
  char bytes[4];
  out.append(bytes, size_t(encodeUtf8(u, bytes)));
}

}  // namespace

void appendShownLine(std::string& out, const uint8_t* bytes, size_t length, bool lineFeed, bool textView,
                     const TextOptions& options) {
  if (!textView) {
    for (size_t i = 0; i < length; ++i) {
      uint8_t b = bytes[i];
      if (b >= 0x20 && b < 0x7F)
        out += char(b);
      else if (b == 0)
        out += ' ';
      else if (options.utf8)
        appendUtf8(out, cp437ToUnicode(b));
      else
        out += '?';
    }
  } else {
    TextLineReader r;
    textLineStart(r, bytes, length, lineFeed, options);
    TextCell glyph;
    Pen now;
    while (textLineNext(r, glyph)) {
      Pen want{glyph.fg, glyph.bg, uint8_t(glyph.style & (kStylesShown | kStyleStandIn))};
      if (!(want == now)) appendPen(out, want);
      now = want;
      if (glyph.width == 0 || glyph.ch == 0) continue;
      appendUtf8(out, glyph.ch);
      for (char32_t mark : glyph.marks) {
        if (mark == 0) break;
        appendUtf8(out, mark);
      }
    }
    if (!(now == Pen{})) out += "\x1b[0m";
  }
  if (lineFeed) out += '\n';
}

LineIndex* takePendingIndex() {
  LineIndex* x = g_pending;
  g_pending = nullptr;
  return x;
}

int runWithoutScreen(int argc, char** argv) {
  resetViewerState();
  ViewerState& s = viewerState();
  parseEnvironmentOptions(s, std::getenv("KAVO"));
  int fileArg = parseOptions(s, argc, argv);
  const char* name = fileArg < argc ? argv[fileArg] : nullptr;
  bool standardInput = false;
  if (s.indexMode && !name) {
    for (int i = 1; i < argc; ++i)
      if (std::strcmp(argv[i], "-") == 0) standardInput = true;
    if (!isatty(STDIN_FILENO)) standardInput = true;
  }
  bool usage = (argc >= 2 && argv[1][0] == '?') || s.recordLength < 0 || s.recordLength > 4096;
  bool input = !usage && (name || standardInput);
  int code = -1;
  if (input && s.indexMode && !isatty(STDOUT_FILENO)) {
    writeHeldOutput(false);
    // Several names are copied one after another, as cat does; one that
    // cannot be opened is said and passed over.
    code = 0;
    for (int i = standardInput ? argc : fileArg; code != 1 && code != 12 && (i < argc || standardInput);
         ++i) {
      int c = copyThrough(standardInput ? "-" : argv[i], standardInput);
      if (c != 0) code = c;
      if (standardInput) break;
    }
  } else if (input && s.quitIfOneScreen && !(s.indexMode && argc - fileArg > 1)) {
    // Several names (-L a b) are the viewer's to show in turn, as less -F
    // leaves them: a first one written out would pass the others by.
    bool stream = true;
    int fd = -1;
    if (standardInput) {
      fd = dup(STDIN_FILENO);
      if (fd >= 0) stream = isStreamInput(fd);
    } else if (s.indexMode) {
      fd = openNamedInput(name, &stream);
    } else {
      std::string path = hostPath(name);
      fd = path.empty() ? -1 : openInputFile(path.c_str());
      if (fd < 0 && path != name) fd = openInputFile(name);
      stream = false;
    }
    // An input that cannot be opened is the viewer's to report, on its screen.
    LineIndex* x = fd >= 0 ? openLineIndex(fd, stream, s.recordLength) : nullptr;
    if (x) {
      s.textOptions.utf8 = localeIsUtf8();
      int rows = 0, cols = 0;
      windowSize(s, &rows, &cols);
      // --number: each line after its gutter, as the window would show it;
      // the text beside it has the gutter's columns less.
      const int gutter = gutterWidthFor(s, rows);
      if (fitsInWindow(*x, s, rows, cols - gutter)) {
        std::string out;
        for (int64_t line = 0; line < indexLineCount(*x); ++line) {
          LineView v = indexLineView(*x, line);
          if (gutter > 0) {
            std::string number = std::to_string(line + 1);
            out.append(size_t(gutter - 1) > number.size() ? size_t(gutter - 1) - number.size() : 0, ' ');
            out += number + ' ';
          }
          appendShownLine(out, v.data, size_t(v.length), v.lineFeed, s.textView, s.textOptions);
          // A record (-F) holds no line end of its own: it ends its row, as in the window.
          if (s.recordLength > 0) out += '\n';
        }
        writeHeldOutput(false);
        code = 0;
        if (int err = writeAll(STDOUT_FILENO, out.data(), out.size()); err != 0) {
          say("standard output", std::strerror(err));
          code = 1;
        }
        closeLineIndex(x);
      } else if (s.indexMode) {
        g_pending = x;  // its bytes so far are the viewer's: a stream cannot give them again
      } else {
        closeLineIndex(x);
      }
    }
  }
  // The viewer parses the options again and holds their messages anew.
  if (code < 0) clearHeldOutput();
  resetViewerState();
  return code;
}
