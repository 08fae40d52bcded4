// The go-to keys of the key loop: G to a line by its number, % to a share of
// the file. Both take the repeat count as typed, without the 16-bit wrap the
// other keys keep.
#include "viewer/goto.h"

#include "viewer/bounds.h"
#include "viewer/index_mode.h"
#include "viewer/key_loop.h"
#include "viewer/line_access.h"
#include "viewer/viewer_state.h"

namespace {}  // namespace

void goToLine(ViewerState& s) {
  if (!s.keyLoop.countTyped) return alignBottom(s);
  int64_t number = s.keyLoop.wideCount < 1 ? 1 : s.keyLoop.wideCount;  // there is no line 0: the first
  if (!reachLines(s, number)) return alignBottom(s, false);
  if (number > knownLines(s)) return alignBottom(s, false);
  showFrom(s, number - 1);
}

void goToPercent(ViewerState& s) {
  if (!s.keyLoop.countTyped) return toTop(s);
  if (!reachEnd(s)) return alignBottom(s, false);
  const int64_t count = knownLines(s);
  int64_t share = lesser(s.keyLoop.wideCount, 100);
  int64_t line = share * count / 100;
  if (line >= count) line = count - 1;
  showFrom(s, line < 0 ? 0 : line);
}
