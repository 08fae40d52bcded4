// Replacing a file's contents without ever writing through what its name
// holds now. The new bytes go to a fresh file in the same directory (created
// exclusively, links not followed, never blocking), which is then renamed over
// the name: a planted symbolic link, FIFO or device is replaced, not opened,
// and a reader sees the old contents or the new, never half of them.
#pragma once
#include <cstddef>

// The names one replacement needs, worked out ahead so that replaceFile can
// run inside a signal handler (it only makes system calls).
struct ReplaceTarget {
  static constexpr int kMax = 4096;
  char path[kMax];  // the name to replace
  char temp[kMax];  // the fresh file's name: the same directory, hidden
  bool valid;       // false when the names do not fit
};

// Fills t for path; false when the names would not fit.
bool prepareReplace(ReplaceTarget& t, const char* path);

// Writes data to a fresh file and renames it over t.path. Returns 0, or the
// errno of the step that failed (the fresh file is then removed and t.path is
// left as it was). Async-signal-safe.
int replaceFile(const ReplaceTarget& t, const void* data, size_t length);

// Writes all `length` bytes to fd, going on after a signal; 0, or the errno
// of the write that failed. Async-signal-safe.
int writeWhole(int fd, const void* data, size_t length);
