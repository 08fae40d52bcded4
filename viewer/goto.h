// The go-to keys of the key loop.
#pragma once

struct ViewerState;

void goToLine(ViewerState& s);     // 'G'
void goToPercent(ViewerState& s);  // '%'
