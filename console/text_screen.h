// Text cells on the video buffer. Each screen position holds a byte cell,
// or a text cell kept in a table of the distinct text cells in use and named
// by its number there; a byte write to a position makes it a byte cell again.
// A text cell's byte cell stays readable: its character in code page 437
// ('?' where there is none, a blank in a wide character's right half) in its
// attribute.
#pragma once
#include <cstdint>

#include "console/text_cell.h"

// Writes count text cells from (row, col) on, running on across row ends and
// stopping at the end of the screen, as VioWrtCellStr does. Cells that show
// as a byte cell would (textCellIsPlain) are written as byte cells. A start
// outside the screen writes nothing and returns a non-zero code.
int VioWrtTextCells(const TextCell* cells, int count, int row, int col);

// The byte form of a text cell: its character's glyph byte in code page 437,
// '?' where there is none, a blank for a wide character's right half.
uint8_t textCellByte(const TextCell& cell);

// The text cell at (row, col), or nullptr where a byte cell is.
const TextCell* textCellAt(int row, int col);

// For the renderer: the cell a number names (1 and up), and the table's
// epoch, which moves on when the table was full and has been made anew (the
// numbers the screen holds then name the same cells under new numbers; any
// other number kept from before names nothing any more).
const TextCell& textCellByNumber(uint32_t number);
uint32_t textCellEpoch();
// The most distinct text cells the table holds at once.
constexpr uint32_t kTextCellTableSize = 1u << 17;
