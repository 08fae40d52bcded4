// The one clock the layer and the programs time things by.
#pragma once
#include <time.h>

#include <cstdint>

// Milliseconds of a clock that only goes forward. Async-signal-safe.
inline int64_t monotonicMilliseconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}
