// The SGR parameters as ECMA-48 and the ITU T.416 colour forms have them.
#include "console/sgr.h"

#include "console/text_cell.h"

size_t sgrLength(const uint8_t* p, size_t n) {
  if (n < 3 || p[0] != 0x1B || p[1] != '[') return 0;
  for (size_t i = 2; i < n && i < kSgrMostBytes; ++i) {
    uint8_t b = p[i];
    if (b == 'm') return i + 1;
    if (!((b >= '0' && b <= '9') || b == ';' || b == ':')) return 0;
  }
  return 0;
}

namespace {

// One parameter and its ':' sub-parameters; absent ones read as -1.
struct Group {
  static constexpr int kMost = 8;
  int value[kMost];
  int count = 0;
};

int at(const Group& g, int i) { return i < g.count ? g.value[i] : -1; }

uint32_t byte(int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// A 38/48 colour from sub-parameters (g from index k on) or from the
// parameters that follow (rest, whose count taken is returned in *used).
bool extendedColour(const int* args, int count, uint32_t* colour, int* used) {
  int kind = count > 0 ? args[0] : -1;
  if (kind == 5 && count >= 2) {
    *used = 2;
    if (args[1] < 0 || args[1] > 255) return false;
    *colour = kColourIndexed | uint32_t(args[1]);
    return true;
  }
  if (kind == 2 && count >= 4) {
    *used = 4;
    *colour = kColourDirect | byte(args[1]) << 16 | byte(args[2]) << 8 | byte(args[3]);
    return true;
  }
  *used = count;  // a form we do not know: the rest of the sequence is its
  return false;
}

void applyOne(SgrPen& pen, int p) {
  switch (p) {
    case -1:
    case 0:
      pen = SgrPen{};
      return;
    case 1:
      pen.style |= kStyleBold;
      return;
    case 2:
      pen.style |= kStyleDim;
      return;
    case 3:
      pen.style |= kStyleItalic;
      return;
    case 4:
      pen.style |= kStyleUnderline;
      return;
    case 7:
      pen.style |= kStyleReverse;
      return;
    case 22:
      pen.style &= uint8_t(~(kStyleBold | kStyleDim));
      return;
    case 23:
      pen.style &= uint8_t(~kStyleItalic);
      return;
    case 24:
      pen.style &= uint8_t(~kStyleUnderline);
      return;
    case 27:
      pen.style &= uint8_t(~kStyleReverse);
      return;
    case 39:
      pen.fg = kColourDefault;
      return;
    case 49:
      pen.bg = kColourDefault;
      return;
    default:
      break;
  }
  if (p >= 30 && p <= 37) pen.fg = kColourIndexed | uint32_t(p - 30);
  if (p >= 40 && p <= 47) pen.bg = kColourIndexed | uint32_t(p - 40);
  if (p >= 90 && p <= 97) pen.fg = kColourIndexed | uint32_t(p - 90 + 8);
  if (p >= 100 && p <= 107) pen.bg = kColourIndexed | uint32_t(p - 100 + 8);
}

}  // namespace

void applySgr(SgrPen& pen, const uint8_t* sequence, size_t length) {
  if (length < 3) return;
  // Parameters between "ESC [" and "m", grouped by ';'.
  constexpr int kMostGroups = 64;
  Group groups[kMostGroups];
  int count = 0;
  Group* g = &groups[0];
  g->count = 0;
  int value = -1;
  bool any = false;
  auto endValue = [&] {
    if (g->count < Group::kMost) g->value[g->count++] = value;
    value = -1;
  };
  for (size_t i = 2; i + 1 < length; ++i) {
    uint8_t b = sequence[i];
    any = true;
    if (b >= '0' && b <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (b - '0');
      if (value > 65535) value = 65535;
    } else if (b == ':') {
      endValue();
    } else if (b == ';') {
      endValue();
      if (++count >= kMostGroups) break;
      g = &groups[count];
      g->count = 0;
    }
  }
  if (count < kMostGroups) {
    endValue();
    ++count;
  }
  if (!any) {
    pen = SgrPen{};
    return;
  }
  for (int k = 0; k < count; ++k) {
    const Group& grp = groups[k];
    int p = at(grp, 0);
    if (p == 38 || p == 48) {
      uint32_t colour = 0;
      bool ok;
      int used = 0;
      if (grp.count > 1) {
        // The ':' form: 38:5:n, 38:2:r:g:b, or 38:2:space:r:g:b.
        int args[Group::kMost];
        int n = 0;
        for (int i = 1; i < grp.count; ++i) args[n++] = grp.value[i];
        if (n >= 5 && args[0] == 2) {
          args[1] = args[2], args[2] = args[3], args[3] = args[4];
          n = 4;
        }
        ok = extendedColour(args, n, &colour, &used);
      } else {
        // The ';' form takes the next parameters.
        int args[4];
        int n = 0;
        for (int i = k + 1; i < count && n < 4; ++i) args[n++] = at(groups[i], 0);
        if (n > 0 && args[0] == 5) n = n < 2 ? n : 2;
        ok = extendedColour(args, n, &colour, &used);
        k += used;
      }
      if (ok) (p == 38 ? pen.fg : pen.bg) = colour;
      continue;
    }
    if (p == 4 && grp.count > 1) {
      // 4:0 is underline off, 4:1 to 4:5 its kinds.
      if (at(grp, 1) == 0)
        pen.style &= uint8_t(~kStyleUnderline);
      else
        pen.style |= kStyleUnderline;
      continue;
    }
    applyOne(pen, p);
  }
}
