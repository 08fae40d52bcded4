/*
 * Opens, sizes and reads the viewer's input, and maps the anonymous memory it can be loaded into.
 * A descriptor's kind decides the rest: a regular file with a size to rely on is switched back to
 * blocking reads, while one whose content is made on reading stays non-blocking and has no size
 * given. The two read loops gather partial reads until the wanted count, the end of the data or a
 * failure. Failures come back as -1 or null, and for some of them errno carries the reason, so a
 * caller reads it before making another call.
 */
#include "viewer/system_calls.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/std_streams.h"

namespace {

// File systems whose files are made as they are read: the size they report
// (0, or a page) says nothing of what a read gives.
bool madeWhenRead(int fd) {
  // A failed fstatfs counts as an ordinary file, so the size fstat gives is then used.
  struct statfs fs;
  if (fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
      return true;
    default:
      return false;
  }
}

bool sizeUnknown(int fd, const struct stat& st) { return S_ISREG(st.st_mode) && madeWhenRead(fd); }

}  // namespace

int openInputFile(const char* path) {
  // O_NONBLOCK keeps the open of a FIFO without a writer from hanging before fstat can tell what
  // it is.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    // The reason is kept aside because close may change errno.
    int why = S_ISDIR(st.st_mode) ? EISDIR : 0;  // 0: a FIFO or a socket, "not a regular file"
    close(fd);
    errno = why;
    return -1;
  }
  // A file made when read (such as /proc/kmsg) may have nothing yet: it stays
  // non-blocking so the load ends instead of waiting.
  if (!sizeUnknown(fd, st)) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

bool isStreamInput(int fd) {
  struct stat st;
  // A descriptor that cannot be examined is taken as a stream, so no size is expected of it.
  if (fstat(fd, &st) != 0) return true;
  return !S_ISREG(st.st_mode) || sizeUnknown(fd, st);
}

const char* standardInputRefusal() {
  if (standardStreamClosed(STDIN_FILENO)) return "standard input is closed";
  struct stat st;
  if (fstat(STDIN_FILENO, &st) == 0 && S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (isatty(STDIN_FILENO)) return "standard input is a terminal";
  return nullptr;
}

bool standardInputIsPipe() {
  struct stat st;
  if (standardStreamClosed(STDIN_FILENO) || fstat(STDIN_FILENO, &st) != 0) return false;
  return S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

int openAnyInput(const char* path, bool* stream) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISSOCK(st.st_mode)) {
    close(fd);
    return -1;
  }
  *stream = isStreamInput(fd);
  // A stream keeps O_NONBLOCK, so its reader has to expect EAGAIN when no data has come yet.
  if (!*stream) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

int64_t inputFileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  if (sizeUnknown(fd, st)) return kSizeUnknown;
  return st.st_size;
}

// With 100 bytes wanted, 60 read and then nothing ready, this returns 60 and leaves errno at
// EAGAIN; at the end of the data it returns 60 with errno 0. A short count alone does not tell the
// two apart.
int64_t readFully(int fd, uint8_t* into, int64_t want) {
  int64_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, into + got, size_t(want - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    if (n == 0) errno = 0;  // ended early, no error
    if (n <= 0) break;
    got += n;
  }
  return got;
}

int64_t readFullyAt(int fd, uint8_t* into, int64_t want, int64_t offset) {
  int64_t got = 0;
  while (got < want) {
    ssize_t n = pread(fd, into + got, size_t(want - got), off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    // Unlike readFully, a read that would wait is a failure here, and the bytes already gathered
    // are not reported.
    if (n < 0) return -1;
    if (n == 0) break;
    got += n;
  }
  return got;
}

void closeInputFile(int fd) { close(fd); }

uint8_t* mapPages(size_t bytes, size_t populateBytes) {
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return nullptr;
#ifdef MADV_POPULATE_WRITE
  // Kernels without it leave the pages to be made one fault at a time.
  madvise(p, populateBytes < bytes ? populateBytes : bytes, MADV_POPULATE_WRITE);
#else
  (void)populateBytes;
#endif
  return static_cast<uint8_t*>(p);
}

void unmapPages(uint8_t* pages, size_t bytes) { munmap(pages, bytes); }

void populatePages(uint8_t* pages, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  // madvise needs `pages` on a page boundary. Its result is ignored because pages not made here
  // are made at their first touch.
  if (bytes > 0) madvise(pages, bytes, MADV_POPULATE_WRITE);
#else
  (void)pages;
  (void)bytes;
#endif
}
