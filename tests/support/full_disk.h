// A disk with no room left, for the process itself: while it is on, no file
// grows past 0 bytes (or `room` bytes: the file size limit, with SIGXFSZ
// ignored), so that a write fails with EFBIG where a full disk would fail it.
#pragma once
#include <sys/resource.h>

#include <csignal>

struct FullDisk {
  // False when the limit cannot be read or set.
  bool on(rlim_t room = 0) {
    if (getrlimit(RLIMIT_FSIZE, &old) != 0) return false;
    struct rlimit none = old;
    none.rlim_cur = room;
    oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    active = true;
    return setrlimit(RLIMIT_FSIZE, &none) == 0;
  }
  void off() {
    if (!active) return;
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    active = false;
  }
  ~FullDisk() { off(); }

 private:
  struct rlimit old {};
  void (*oldHandler)(int) = SIG_DFL;
  bool active = false;
};
