#include "viewer/system_calls.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int openInputFile(const char* path) {
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
    close(fd);
    return -1;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

int64_t inputFileSize(int fd) {
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return st.st_size;
  return 0;
}

int64_t readFully(int fd, uint8_t* into, int64_t want) {
  int64_t got = 0;
  while (got < want) {
    ssize_t n = read(fd, into + got, size_t(want - got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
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
