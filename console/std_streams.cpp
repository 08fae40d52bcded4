// The standard streams guarded at start-up; see std_streams.h.
#include "console/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool g_closed[3];

}  // namespace

void guardStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    g_closed[fd] = true;
    // The lowest free descriptor: fd itself, as those below are open.
    int null = open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool standardStreamClosed(int fd) { return fd >= 0 && fd < 3 && g_closed[fd]; }

int writeStandardOutputText(const char* text) {
  if (standardStreamClosed(STDOUT_FILENO)) return EBADF;
  size_t n = std::strlen(text);
  errno = 0;
  if (std::fwrite(text, 1, n, stdout) != n || std::fflush(stdout) != 0) return errno ? errno : EIO;
  return 0;
}
