// Replacing a file through a fresh file and rename(); see replace_file.h.
#include "console/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Appends text to dst (size bytes); false when it does not fit.
bool append(char* dst, size_t size, size_t& used, const char* text, size_t n) {
  if (used + n >= size) return false;
  std::memcpy(dst + used, text, n);
  used += n;
  dst[used] = 0;
  return true;
}

// Decimal digits of v into buf (at least 21 bytes); returns their count.
size_t digits(char* buf, unsigned long v) {
  char rev[24];
  size_t n = 0;
  do {
    rev[n++] = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  for (size_t i = 0; i < n; ++i) buf[i] = rev[n - 1 - i];
  return n;
}

// Makes the temporary name unique to this process and attempt.
bool tempName(const ReplaceTarget& t, char* out, size_t size, unsigned attempt) {
  size_t len = std::strlen(t.temp), used = 0;
  char num[24];
  out[0] = 0;
  if (!append(out, size, used, t.temp, len)) return false;
  size_t n = digits(num, (unsigned long)getpid());
  if (!append(out, size, used, num, n) || !append(out, size, used, ".", 1)) return false;
  n = digits(num, attempt);
  return append(out, size, used, num, n);
}

// Gives the fresh file fd the old file's owner (when running as root) and
// mode, without the set-user-ID and set-group-ID bits: the new contents are
// data, not the program those bits were given to, and root must not hand
// out a set-id file it never meant to (editors and install tools drop them
// too). A step that fails leaves the file its owner-only start, never wider
// than the old one, so neither is reported.
void keepOwnerAndMode(int fd, const struct stat& old) {
  int failed = 0;
  if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) failed = errno;
  if (fchmod(fd, old.st_mode & 07777 & ~mode_t(S_ISUID | S_ISGID)) != 0) failed = errno;
  (void)failed;
}

}  // namespace

bool prepareReplace(ReplaceTarget& t, const char* path) {
  t.valid = false;
  t.path[0] = t.temp[0] = 0;
  size_t len = std::strlen(path);
  if (len == 0 || len >= sizeof t.path) return false;
  std::memcpy(t.path, path, len + 1);
  const char* slash = std::strrchr(path, '/');
  size_t dirLen = slash ? size_t(slash - path) + 1 : 0;
  const char* base = path + dirLen;
  size_t used = 0;
  // "dir/.base.tmp." then the pid and an attempt number, 48 bytes kept for them.
  if (!append(t.temp, sizeof t.temp - 48, used, path, dirLen) ||
      !append(t.temp, sizeof t.temp - 48, used, ".", 1) ||
      !append(t.temp, sizeof t.temp - 48, used, base, std::strlen(base)) ||
      !append(t.temp, sizeof t.temp - 48, used, ".tmp.", 5))
    return false;
  t.valid = true;
  return true;
}

int replaceFile(const ReplaceTarget& t, const void* data, size_t length) {
  if (!t.valid) return ENAMETOOLONG;
  // A regular file at the name hands its mode (and, for root, its owner) on
  // to the fresh one, so that a private file stays private. The fresh file
  // starts owner-only and is widened only when the old one was wider; a link,
  // FIFO or device at the name is not a file being kept, so a new file's mode
  // (the umask's) applies as when nothing is there.
  struct stat old;
  bool keep = lstat(t.path, &old) == 0 && S_ISREG(old.st_mode);
  char temp[ReplaceTarget::kMax];
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    if (!tempName(t, temp, sizeof temp, attempt)) return ENAMETOOLONG;
    fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, keep ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return errno;
  }
  if (fd < 0) return EEXIST;
  if (keep) keepOwnerAndMode(fd, old);
  int err = writeWhole(fd, data, length);
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && rename(temp, t.path) != 0) err = errno;
  if (err != 0) unlink(temp);
  return err;
}

int writeWhole(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    ssize_t w = write(fd, p, length);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return w < 0 ? errno : EIO;
    p += w;
    length -= size_t(w);
  }
  return 0;
}
