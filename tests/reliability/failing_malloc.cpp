// Test-only interposer: malloc fails with ENOMEM for every size listed in
// KQ_TEST_FAILING_SIZES (comma-separated), as a console short of memory would
// answer those requests. Loaded with LD_PRELOAD; never linked into a program.
// KQ_TEST_MALLOC_BUDGET=n makes every request fail once n bytes have been
// handed out in all, as a heap that is used up would.
// While sizes or a budget are given, anonymous mappings fail too, so memory a
// program would map for itself comes from malloc and meets the same refusals.
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);

namespace {

size_t g_sizes[32];
int g_count = -1;  // -1: the list not read yet
size_t g_budget = 0, g_given = 0;
bool g_budgeted = false;

void readSizes() {
  g_count = 0;
  if (const char* b = std::getenv("KQ_TEST_MALLOC_BUDGET")) {
    g_budgeted = true;
    while (*b >= '0' && *b <= '9') g_budget = g_budget * 10 + size_t(*b++ - '0');
  }
  const char* p = std::getenv("KQ_TEST_FAILING_SIZES");
  while (p && *p && g_count < 32) {
    size_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + size_t(*p++ - '0');
    g_sizes[g_count++] = v;
    while (*p && (*p < '0' || *p > '9')) ++p;
  }
}

}  // namespace

extern "C" void* malloc(size_t size) {
  if (g_count < 0) readSizes();
  for (int i = 0; i < g_count; ++i)
    if (g_sizes[i] == size) {
      errno = ENOMEM;
      return nullptr;
    }
  if (g_budgeted) {
    if (size > g_budget - g_given) {
      errno = ENOMEM;
      return nullptr;
    }
    g_given += size;
  }
  return __libc_malloc(size);
}

extern "C" void* mmap(void* addr, size_t length, int prot, int flags, int fd, off_t offset) {
  if (g_count < 0) readSizes();
  if ((g_count > 0 || g_budgeted) && (flags & MAP_ANONYMOUS)) {
    errno = ENOMEM;
    return MAP_FAILED;
  }
  return reinterpret_cast<void*>(syscall(SYS_mmap, addr, length, prot, flags, fd, offset));
}
