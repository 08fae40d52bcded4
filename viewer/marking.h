// Field marking (F5) and the field file it writes.
#pragma once
#include <cstdint>

struct ViewerState;

extern const char* const kFieldFileName;

void markField(ViewerState& s, int64_t currentLine, int64_t endLine);
// Marking's part of a resize while it waits.
void redrawMarking(ViewerState& s);
