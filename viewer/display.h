// What the viewer shows: the window's frame, text rows, the hex view's ruler
// and digit rows, the status line and the key-help line.
#pragma once
#include <cstddef>
#include <cstdint>

struct ViewerState;

// Lays the window out from its rows and columns, frames it (or clears the
// screen) and sets the text area's size.
void setUpWindow(ViewerState& s);
// The key-help line's text, for writeKeyHelpLine.
void setKeyHelpText(ViewerState& s);
void writeKeyHelpLine(const ViewerState& s);
// The status line's name: the file name's last part.
void setBaseName(ViewerState& s);

// The text view under --text: its rows are text cells (console/text_screen.h)
// over byte cells that drawLineGroup composes. A write of composed rows to
// the screen makes them byte cells again; paintTextRows then lays the lines
// out anew as text cells, in the attributes the byte cells have.
bool showsTextCells(const ViewerState& s);
void paintTextRows(ViewerState& s, int firstRow, int count);
void paintTextRow(ViewerState& s, int row, int64_t line);
// The source byte of each of the row's cells for a line, as the text view
// lays it out from hOffset; the cells' count.
int textColumnSource(ViewerState& s, const struct LineView& v, size_t* sources);
// The same for a row that shows `shown` cells from display column `skip`
// (a folded row); shown < 0: the window's width.
int textColumnSource(ViewerState& s, const struct LineView& v, long skip, int shown, size_t* sources);

// --number's gutter: the line's number right-aligned in seven columns, or
// as many as the frame's largest number needs, and a blank, in the normal
// attribute. gutterWidthFor: the gutter's columns for a frame whose last
// line is number `lastNumber` (0 without --number); setGutter makes it the
// frame's. drawGutter writes a row's gutter into workScreen: the number of
// `line`, or blanks for line < 0.
int gutterWidthFor(const ViewerState& s, int64_t lastNumber);
void setGutter(ViewerState& s, int64_t lastNumber);
void drawGutter(ViewerState& s, int screenRow, int64_t line);

void repaintWindow(ViewerState& s, int64_t first, int64_t end);
void drawLineGroup(ViewerState& s, int screenRow, int64_t line, uint8_t charAttr);  // line < 0: none
void buildRuler(ViewerState& s, int firstColumn, int width);
enum class StatusForm { startUp, loop };
void refreshStatusLine(ViewerState& s, StatusForm form, int64_t lineFigure, int columnFigure);
// Writes `text` on the status line from the window's left edge, blanks after
// it, `attr` on the text and the status line's attribute on the blanks.
void writeStatus(ViewerState& s, const char* text, int length, uint8_t attr);
