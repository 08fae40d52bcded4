// The viewer's two help texts. Each clears the screen, writes its lines and
// waits for one key.
#pragma once

struct ViewerState;

void showUsageScreen(const ViewerState& s);
void showMarkHelp(const ViewerState& s);
