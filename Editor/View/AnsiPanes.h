// The pane geometry of a character-cell view: up to four panes (a left and
// a right pane column, a top and a bottom pane row) separated by 7-pixel
// split bars, the four scroll bars around them, where a client point lies,
// and which pane follows which.  Panes are numbered by two bits: bit 0 the
// right column, bit 1 the bottom row.
#pragma once

#include <windows.h>

// View style bits that the geometry reads.
const unsigned AVS_NO_HSCROLL = 0x1;
const unsigned AVS_NO_VSCROLL = 0x2;
const unsigned AVS_HBAR_EMPTY = 0x4;
const unsigned AVS_VBAR_EMPTY = 0x8;
const unsigned AVS_HSCROLL_TO_END = 0x10;
const unsigned AVS_VSCROLL_TO_END = 0x20;
const unsigned AVS_ACCEPT_FILES = 0x40;
const unsigned AVS_HBAR_KEEP = 0x100;
const unsigned AVS_VBAR_KEEP = 0x200;
const unsigned AVS_SPLIT_COLUMNS = 0x400;
const unsigned AVS_SPLIT_ROWS = 0x800;

const int SPLIT_BAR_SIZE = 7;
// A split position whose high word is this is a fraction in 1/256 of the
// pane area in its low word.
const int SPLIT_RELATIVE = 0x123;

// Hit-test results: HIT_PANE plus the pane bits, or the split bar or box
// bits alone (HIT_COLUMN_SPLIT | HIT_ROW_SPLIT where both bars cross).
const int HIT_NOWHERE = 0;
const int HIT_COLUMN_SPLIT = 1;
const int HIT_ROW_SPLIT = 2;
const int HIT_PANE = 4;

struct AnsiPaneLayout {
    // What the layout is made from.
    int cellWidth;
    int cellHeight;
    int margin;
    unsigned style;
    bool barShown[4];        // the layout shows the bar and keeps room for it
    int hBarHeight;          // SM_CYHSCROLL
    int vBarWidth;           // SM_CXVSCROLL
    bool columnSplit;
    bool rowSplit;
    int requestedSplitX;
    int requestedSplitY;
    int activePane;

    // What the layout gives.
    int clientWidth;
    int clientHeight;
    int areaWidth;           // client less the shown bars
    int areaHeight;
    int splitX;              // the bars' left and top edges
    int splitY;
    int columnWidth[2];
    int rowHeight[2];
    int visibleColumns[2];
    int visibleRows[2];
    bool partialColumn[2];
    bool partialRow[2];
    int topWholeRows;        // whole rows of the top pane row
    int firstColumn[2];      // scroll origin of each pane column
    int firstLine[2];        // and of each pane row
    RECT barRect[4];         // where each bar goes
    bool barVisible[4];      // bars 2 and 3 exist only with their split
};

// Lays the panes out for a client size; true when a visible count, a bar
// position or the split changed (everything must be repainted).
bool AnsiPanes_Layout(AnsiPaneLayout &layout, int width, int height);

// Where a client point lies (see HIT_); origin receives the pane's top-left
// corner.  A captured pane (0 to 3, or -1) answers for every point.
int AnsiPanes_HitTest(const AnsiPaneLayout &layout, int x, int y, POINT *origin, int capturedPane = -1);

// The bar (0 to 3) of a logical bar: 0 the active pane's horizontal bar, 1
// its vertical bar, 2 and 3 those of the other pane column and row; 4 to 7
// name bars 0 to 3 directly.
int AnsiPanes_BarOfLogical(int logicalBar, int activePane);

// The pane that Ctrl+Tab (backwards: Ctrl+Shift+Tab) activates.
int AnsiPanes_NextPane(const AnsiPaneLayout &layout, bool backwards);

// The pixel position of a split position for an extent: relative positions
// (SPLIT_RELATIVE in the high word) are 1/256 fractions of the extent, else
// the signed low word (the high word when rows are split with columns); -1
// removes the split (below 0, or at or beyond the extent).
int AnsiPanes_SplitPixels(int position, int extent, bool highWord);

// The cell under a client point: column (flag 1: rounded to the nearest
// cell boundary) and line of the pane the point lies in.  0 (and the cell
// (0, 0) or (0, line count)) above the first or at or below the last line,
// 2 in the left margin, else 1.
int AnsiPanes_PointToCell(const AnsiPaneLayout &layout, int x, int y, int flags, int lineCount, int &column,
                          int &line, int capturedPane = -1);

// Scrolls the active pane so that a moved caret is fully visible and limits
// the origin to half a page beyond the text.  columnMoved and lineDistance
// describe the caret's move since the last update (0: not moved); centre
// puts a caret that jumped half a page inside.  True when the origin of
// the active pane changed.
bool AnsiPanes_KeepCaretVisible(AnsiPaneLayout &layout, int caretColumn, int caretLine, bool columnMoved,
                                int lineDistance, bool centre, int lineCount, int columnCount);

// The scroll information of a count of columns (lines) with a page and a
// position under the view style.
SCROLLINFO AnsiPanes_ScrollRange(int count, int page, int position, unsigned style, bool lines);
// Whether a bar with this information is shown.
bool AnsiPanes_BarNeeded(const SCROLLINFO &info);
