// A store of row layouts addressed by the line's bytes: a slot holds the
// bytes it was laid out from and is taken only for the very same bytes,
// length, line feed, options, skip and width, so no change to a file (a
// followed file rewritten, another file shown) can bring back a stale row.
// A few ways per set, the oldest replaced. Lines longer than a slot keeps
// are laid out each time, as without the store.
#include "viewer/text_rows.h"

#include <cstring>
#include <type_traits>

#include "console/vio.h"

namespace {

constexpr int kSets = 32, kWays = 4;  // room for a window of 100 rows and the rows about it
constexpr size_t kKeptBytes = 2048;   // the longest line a slot keeps

// Plain zeroed storage (no initializers, cells as raw bytes): the store
// costs no memory until a slot is used, and nothing at start. A slot's
// cells, sources and bytes lie one after the other for the width laid out,
// so a slot in use takes a page or two, not its whole size.
struct Slot {
  bool used;
  bool lineFeed;
  bool utf8, ansi;  // the options laid out with
  int tabStop;
  int skip, width;
  uint32_t stamp;  // when last taken: the oldest way of a set goes first
  uint64_t hash;
  size_t length;
  alignas(TextCell) unsigned char kept[(sizeof(TextCell) + sizeof(size_t)) * kMostScreenCols + kKeptBytes];
  unsigned char* cells() { return kept; }
  size_t* sources() { return reinterpret_cast<size_t*>(kept + sizeof(TextCell) * size_t(width)); }
  uint8_t* bytes() { return kept + (sizeof(TextCell) + sizeof(size_t)) * size_t(width); }
};
static_assert(sizeof(TextCell) % alignof(size_t) == 0);
static_assert(std::is_trivially_copyable_v<TextCell>);
static_assert(std::is_trivially_default_constructible_v<Slot>);

Slot g_slots[kSets][kWays];
uint32_t g_clock = 0;
TextRowCounts g_counts;

// A hash that only picks the set: a few words of the line, its length. The
// bytes themselves are compared whole before a slot is taken.
uint64_t hashOf(const uint8_t* bytes, size_t length) {
  uint64_t h = length * 0x9E3779B97F4A7C15u;
  auto mix = [&](size_t at) {
    uint64_t w = 0;
    std::memcpy(&w, bytes + at, length - at < 8 ? length - at : 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDu;
    h ^= h >> 29;
  };
  if (length > 0) {
    mix(0);
    mix(length / 2);
    mix(length > 8 ? length - 8 : 0);
  }
  return h;
}

bool sameOptions(const Slot& e, const TextOptions& o) {
  return e.tabStop == o.tabStop && e.utf8 == o.utf8 && e.ansi == o.ansi;
}

}  // namespace

void layoutTextRow(const uint8_t* bytes, size_t length, bool lineFeed, const TextOptions& options, int skip,
                   TextCell* cells, int width, size_t* sources) {
  if (length > kKeptBytes || width <= 0 || width > kMostScreenCols) {
    ++g_counts.laidOut;
    layoutTextLine(bytes, length, lineFeed, options, skip, cells, width, sources);
    return;
  }
  const uint64_t hash =
      hashOf(bytes, length) ^ (uint64_t(skip) << 20) ^ uint64_t(width) ^ (lineFeed ? 1u << 31 : 0);
  Slot* set = g_slots[(hash >> 7) % kSets];
  ++g_clock;
  Slot* oldest = &set[0];
  for (int w = 0; w < kWays; ++w) {
    Slot& e = set[w];
    if (e.used && e.hash == hash && e.length == length && e.lineFeed == lineFeed && e.skip == skip &&
        e.width == width && sameOptions(e, options) && std::memcmp(e.bytes(), bytes, length) == 0) {
      e.stamp = g_clock;
      std::memcpy(static_cast<void*>(cells), e.cells(), sizeof(TextCell) * size_t(width));
      std::memcpy(sources, e.sources(), sizeof(size_t) * size_t(width));
      ++g_counts.kept;
      return;
    }
    if (!e.used || (oldest->used && e.stamp < oldest->stamp)) oldest = &e;
  }
  ++g_counts.laidOut;
  layoutTextLine(bytes, length, lineFeed, options, skip, cells, width, sources);
  Slot& e = *oldest;
  e.used = true;
  e.hash = hash;
  e.length = length;
  e.lineFeed = lineFeed;
  e.tabStop = options.tabStop;
  e.utf8 = options.utf8;
  e.ansi = options.ansi;
  e.skip = skip;
  e.width = width;
  e.stamp = g_clock;
  std::memcpy(e.bytes(), bytes, length);
  std::memcpy(e.cells(), static_cast<const void*>(cells), sizeof(TextCell) * size_t(width));
  std::memcpy(e.sources(), sources, sizeof(size_t) * size_t(width));
}

TextRowCounts textRowCounts() { return g_counts; }
