/*
 * Works out the geometry of a split character-cell view from plain numbers, without touching a
 * window. AnsiPanes_Layout comes first: it turns client size, shown bars and requested splits into
 * pane sizes, visible counts and partial flags in the AnsiPaneLayout, which the hit test, the
 * point-to-cell conversion and the caret scrolling then read. A cell cut off at an edge counts as
 * visible but is flagged partial, so that it is painted while the caret is kept off it. Scroll
 * origins live in the same structure, one per pane column and one per pane row, so two panes side
 * by side share their first line.
 */
#include "Editor/View/AnsiPanes.h"

namespace {

int AtLeast1(int value)
{
    return value < 1 ? 1 : value;
}

// A negative size becomes an empty rectangle at x, y, so a pane too narrow for the split bar gives
// its scroll bar no extent instead of an inverted one.
void SetRect4(RECT &rect, int x, int y, int width, int height)
{
    rect.left = x;
    rect.top = y;
    rect.right = x + (width < 0 ? 0 : width);
    rect.bottom = y + (height < 0 ? 0 : height);
}

// Rounds up, so a cut column counts: 105 pixels with 10-pixel cells and no margin give (105 + 10 -
// 1) / 10 = 11. The minimum of 1 holds even for a pane of zero or negative width.
int ColumnsFor(const AnsiPaneLayout &layout, int width)
{
    return AtLeast1((width + layout.cellWidth - layout.margin - 1) / layout.cellWidth);
}

// Two missing pixels are forgiven: with 11 columns of 10 pixels a width of 108 counts as whole
// (110 is not below 110), while 107 is partial.
bool PartialColumn(const AnsiPaneLayout &layout, int width, int columns)
{
    return width - layout.margin + 2 < columns * layout.cellWidth;
}

// Where a split bar goes for a requested position: whole within the area.
int SplitBarPosition(int requested, int area)
{
    int position = requested > area - SPLIT_BAR_SIZE ? area - SPLIT_BAR_SIZE : requested;
    // Needed when the area is smaller than the bar: an area of 5 gives 5 - 7 = -2, which becomes
    // 0.
    return position < 0 ? 0 : position;
}

// Classifies one axis: 0 the first pane, 1 the second, 2 the split bar,
// -1 outside every pane.
int Axis(int value, bool split, int barPos, int area)
{
    if (split) {
        if (value < barPos)
            return 0;
        if (value < barPos + SPLIT_BAR_SIZE)
            return 2;
        return value < area ? 1 : -1;
    }
    return value < area ? 0 : -1;
}

} // namespace

bool AnsiPanes_Layout(AnsiPaneLayout &layout, int width, int height)
{
    const AnsiPaneLayout before = layout;
    // The cell size divides below, so a layout not yet given one must not hold 0.
    if (layout.cellWidth < 1)
        layout.cellWidth = 1;
    if (layout.cellHeight < 1)
        layout.cellHeight = 1;
    const int ch = layout.cellHeight;

    layout.clientWidth = width;
    layout.clientHeight = height;
    int barHeight = layout.barShown[0] ? layout.hBarHeight : 0;
    int barWidth = layout.barShown[1] ? layout.vBarWidth : 0;
    layout.areaWidth = width - barWidth < 0 ? 0 : width - barWidth;
    layout.areaHeight = height - barHeight < 0 ? 0 : height - barHeight;
    const int areaW = layout.areaWidth, areaH = layout.areaHeight;

    if (layout.columnSplit) {
        // Only splitX is clamped. requestedSplitX keeps the wish, so a bar pushed left by a narrow
        // window returns when the window grows.
        int x = layout.splitX = SplitBarPosition(layout.requestedSplitX, areaW);
        int rightWidth = areaW - x - SPLIT_BAR_SIZE;
        layout.columnWidth[0] = x;
        layout.columnWidth[1] = rightWidth;
        for (int c = 0; c < 2; ++c) {
            layout.visibleColumns[c] = ColumnsFor(layout, layout.columnWidth[c]);
            layout.partialColumn[c] = PartialColumn(layout, layout.columnWidth[c], layout.visibleColumns[c]);
        }
        SetRect4(layout.barRect[0], 0, areaH, x, barHeight);
        SetRect4(layout.barRect[2], x + SPLIT_BAR_SIZE, areaH, rightWidth, barHeight);
        layout.barVisible[2] = true;
    } else {
        layout.splitX = 0;
        layout.requestedSplitX = 0;
        layout.columnWidth[0] = areaW;
        layout.columnWidth[1] = 0;
        layout.visibleColumns[0] = ColumnsFor(layout, areaW);
        layout.visibleColumns[1] = 1;
        layout.partialColumn[0] = PartialColumn(layout, areaW, layout.visibleColumns[0]);
        layout.partialColumn[1] = false;
        // Room for the column split box at the left end of the bar.
        int left = (layout.style & AVS_SPLIT_COLUMNS) ? SPLIT_BAR_SIZE : 0;
        SetRect4(layout.barRect[0], left, areaH, areaW - left, barHeight);
        layout.barVisible[2] = false;
        // The right pane column is gone, so an active pane 1 becomes 0 and 3 becomes 2.
        layout.activePane &= ~1;
    }

    if (layout.rowSplit) {
        int y = layout.splitY = SplitBarPosition(layout.requestedSplitY, areaH);
        int remaining = areaH - y;
        layout.rowHeight[0] = y;
        layout.rowHeight[1] = remaining - SPLIT_BAR_SIZE;
        // Rounds down where visibleRows rounds up: 100 pixels with 13-pixel cells hold 7 whole
        // rows but 8 visible ones.
        layout.topWholeRows = y / ch;
        layout.visibleRows[0] = AtLeast1((y + ch - 1) / ch);
        // remaining still includes the 7-pixel bar, so the 8 is that bar plus the 1 of rounding
        // up, and the 5 below is the bar less the two forgiven pixels.
        layout.visibleRows[1] = AtLeast1((remaining + ch - 8) / ch);
        layout.partialRow[0] = y + 2 < layout.visibleRows[0] * ch;
        layout.partialRow[1] = remaining - 5 < layout.visibleRows[1] * ch;
        SetRect4(layout.barRect[1], areaW, 0, barWidth, y);
        SetRect4(layout.barRect[3], areaW, y + SPLIT_BAR_SIZE, barWidth, remaining - SPLIT_BAR_SIZE);
        layout.barVisible[3] = true;
    } else {
        layout.splitY = 0;
        layout.requestedSplitY = 0;
        layout.rowHeight[0] = areaH;
        layout.rowHeight[1] = 0;
        layout.visibleRows[0] = AtLeast1((areaH + ch - 1) / ch);
        layout.visibleRows[1] = 1;
        layout.topWholeRows = layout.visibleRows[0];
        layout.partialRow[0] = areaH + 2 < layout.visibleRows[0] * ch;
        layout.partialRow[1] = false;
        int top = (layout.style & AVS_SPLIT_ROWS) ? SPLIT_BAR_SIZE : 0;
        SetRect4(layout.barRect[1], areaW, top, barWidth, areaH - top);
        layout.barVisible[3] = false;
        layout.activePane &= ~2;
    }
    layout.barVisible[0] = layout.barShown[0];
    layout.barVisible[1] = layout.barShown[1];

    bool changed = before.splitX != layout.splitX || before.splitY != layout.splitY ||
                   before.activePane != layout.activePane;
    for (int i = 0; i < 2; ++i)
        changed = changed || before.visibleColumns[i] != layout.visibleColumns[i] ||
                  before.visibleRows[i] != layout.visibleRows[i];
    for (int i = 0; i < 4; ++i)
        changed = changed || !EqualRect(&before.barRect[i], &layout.barRect[i]);
    return changed;
}

int AnsiPanes_HitTest(const AnsiPaneLayout &layout, int x, int y, POINT *origin, int capturedPane)
{
    POINT where = {0, 0};
    int result = HIT_NOWHERE;
    // During a capture the point may be anywhere, even outside the client area, so the pane is
    // taken as given and only its origin is looked up.
    if (capturedPane >= 0) {
        result = HIT_PANE | capturedPane;
        if ((capturedPane & 1) && layout.columnSplit)
            where.x = layout.splitX + SPLIT_BAR_SIZE;
        if ((capturedPane & 2) && layout.rowSplit)
            where.y = layout.splitY + SPLIT_BAR_SIZE;
    } else if (x >= 0 && y >= 0 && x < layout.clientWidth && y < layout.clientHeight) {
        // The split boxes lie in the scroll bar strips, which Axis reports as -1, so they are
        // tested before the panes.
        const bool splitColumns = (layout.style & AVS_SPLIT_COLUMNS) != 0;
        const bool splitRows = (layout.style & AVS_SPLIT_ROWS) != 0;
        // The split boxes at the ends of the scroll bars.
        if (!layout.columnSplit && splitColumns && x < SPLIT_BAR_SIZE && y >= layout.areaHeight)
            result = HIT_COLUMN_SPLIT;
        else if (!layout.rowSplit && splitRows && y < SPLIT_BAR_SIZE && x >= layout.areaWidth)
            result = HIT_ROW_SPLIT;
        else {
            int column = Axis(x, layout.columnSplit, layout.splitX, layout.areaWidth);
            int row = Axis(y, layout.rowSplit, layout.splitY, layout.areaHeight);
            if (column == 2 || row == 2) {
                // On a bar: the bar wins over a pane along the other axis.
                if (column == 2 && row != -1)
                    result |= HIT_COLUMN_SPLIT;
                if (row == 2 && column != -1)
                    result |= HIT_ROW_SPLIT;
            } else if (column >= 0 && row >= 0) {
                result = HIT_PANE | column | (row << 1);
                if (column == 1)
                    where.x = layout.splitX + SPLIT_BAR_SIZE;
                if (row == 1)
                    where.y = layout.splitY + SPLIT_BAR_SIZE;
            }
        }
    }
    if (origin)
        *origin = where;
    return result;
}

int AnsiPanes_BarOfLogical(int logicalBar, int activePane)
{
    if (logicalBar >= 4)
        return logicalBar & 3;
    // Indexed by active pane, then logical bar. Bit 0 of the pane swaps bars 0 and 2, bit 1 swaps
    // 1 and 3, so for pane 1 the row is 2, 1, 0, 3.
    static const int kMap[4][4] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {0, 3, 2, 1}, {2, 3, 0, 1}};
    return kMap[activePane & 3][logicalBar & 3];
}

int AnsiPanes_NextPane(const AnsiPaneLayout &layout, bool backwards)
{
    int pane = layout.activePane & 3;
    if (layout.columnSplit && layout.rowSplit) {
        static const int kForwards[4] = {1, 2, 3, 0};
        static const int kBackwards[4] = {3, 0, 1, 2};
        return backwards ? kBackwards[pane] : kForwards[pane];
    }
    if (layout.columnSplit)
        return pane ^ 1;
    if (layout.rowSplit)
        return pane ^ 2;
    return pane;
}

int AnsiPanes_SplitPixels(int position, int extent, bool highWord)
{
    int pixels;
    // 0x01230080 means 128/256: for an extent of 600 it gives 300. The 64-bit product keeps a
    // large low word times the extent from overflowing.
    if (((unsigned)position >> 16) == SPLIT_RELATIVE)
        pixels = (int)((position & 0xFFFF) * (long long)extent / 256);
    else
        pixels = highWord ? (short)HIWORD(position) : (short)LOWORD(position);
    return (pixels < 0 || pixels >= extent) ? -1 : pixels;
}

int AnsiPanes_PointToCell(const AnsiPaneLayout &layout, int x, int y, int flags, int lineCount, int &column,
                          int &line, int capturedPane)
{
    POINT origin = {0, 0};
    int hit = AnsiPanes_HitTest(layout, x, y, &origin, capturedPane);
    int pane = (hit & HIT_PANE) ? (hit & 3) : (layout.activePane & 3);
    x -= origin.x;
    y -= origin.y;
    int half = (flags & 1) ? layout.cellWidth / 2 : 0;
    int xInText = x + half - layout.margin;
    // Division rounding towards minus infinity, so that a point left of the
    // text does not count as column 0 of the first cell.
    int cell = xInText >= 0 ? xInText / layout.cellWidth : -((-xInText + layout.cellWidth - 1) / layout.cellWidth);
    column = cell + layout.firstColumn[pane & 1];
    // A negative y is set to -1 by hand, because dividing -5 by the cell height would give row 0.
    int row = y >= 0 ? y / layout.cellHeight : -1;
    line = row + layout.firstLine[(pane >> 1) & 1];
    if (row < 0 || line < 0) {
        column = line = 0;
        return 0;
    }
    if (line >= lineCount) {
        column = 0;
        line = lineCount;
        return 0;
    }
    if (column < 0)
        column = 0;
    return (x >= 0 && x < layout.margin) ? 2 : 1;
}

bool AnsiPanes_KeepCaretVisible(AnsiPaneLayout &layout, int caretColumn, int caretLine, bool columnMoved,
                                int lineDistance, bool centre, int lineCount, int columnCount)
{
    const int c = layout.activePane & 1;
    const int r = (layout.activePane >> 1) & 1;
    const int before[2] = {layout.firstColumn[c], layout.firstLine[r]};
    int &firstColumn = layout.firstColumn[c];
    int &firstLine = layout.firstLine[r];
    const int columns = layout.visibleColumns[c];
    const int rows = layout.visibleRows[r];

    if (columnMoved && layout.areaWidth > 0) {
        // A cut last column does not count as showing the caret. With 40 whole columns from 0 and
        // the caret on 40, the origin becomes 40 - 40 + 1 + 10 = 11.
        int fully = columns - (layout.partialColumn[c] ? 1 : 0);
        // Past the right edge the view scrolls a quarter of its width
        // further than needed, so that typing on does not scroll (and
        // repaint everything) at every key.
        if (caretColumn >= firstColumn + fully)
            firstColumn = caretColumn - fully + 1 + fully / 4;
        // Also corrects the step above when no column is whole: fully is 0 then and the origin has
        // just been put one past the caret.
        if (caretColumn < firstColumn)
            firstColumn = caretColumn;
        // A column move brings the line into view as a far jump would.
        if (lineDistance == 0)
            lineDistance = 10;
    }
    int jump = 0;
    if (lineDistance != 0) {
        if (centre && lineDistance != 1 && lineDistance != -1 && lineDistance != rows && lineDistance != -rows)
            jump = rows / 2;
        int fully = rows - (layout.partialRow[r] ? 1 : 0);
        if (caretLine >= firstLine + fully)
            firstLine = caretLine + jump - fully + 1;
        if (caretLine < firstLine)
            firstLine = caretLine - jump;
    }

    // 80 columns with 40 visible allow an origin up to 60, leaving half a page of text in view.
    int maxColumn = columnCount - (columns / 2 - (layout.partialColumn[c] ? 1 : 0));
    int maxLine = lineDistance != 0 ? lineCount - jump : lineCount - (rows / 2 - (layout.partialRow[r] ? 1 : 0));
    if (firstColumn > maxColumn)
        firstColumn = maxColumn;
    if (firstLine > maxLine)
        firstLine = maxLine;
    if (firstColumn < 0 || (layout.style & AVS_NO_HSCROLL))
        firstColumn = 0;
    if (firstLine < 0 || (layout.style & AVS_NO_VSCROLL))
        firstLine = 0;
    return before[0] != firstColumn || before[1] != firstLine;
}

SCROLLINFO AnsiPanes_ScrollRange(int count, int page, int position, unsigned style, bool lines)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.nPage = (UINT)page;
    info.nPos = position;
    // A scroll bar's last position is nMax - nPage + 1: 80 columns and a page of 40 give nMax 99
    // and position 60, the limit that AnsiPanes_KeepCaretVisible sets.
    int halfPage = count + page / 2 - (lines ? 2 : 1);
    // A splittable axis keeps its bar even if everything fits, since the split box sits at its
    // end.
    if (style & (lines ? AVS_SPLIT_ROWS : AVS_SPLIT_COLUMNS)) {
        info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
        info.nMax = halfPage;
        return info;
    }
    info.fMask = SIF_ALL;
    info.nMax = (style & (lines ? AVS_VSCROLL_TO_END : AVS_HSCROLL_TO_END)) ? count : halfPage;
    // A zero range overrides both limits above; the bar then shows only if the KEEP style asks for
    // it.
    if (style & (lines ? AVS_VBAR_EMPTY : AVS_HBAR_EMPTY))
        info.nMax = 0;
    if (style & (lines ? AVS_VBAR_KEEP : AVS_HBAR_KEEP))
        info.fMask |= SIF_DISABLENOSCROLL;
    return info;
}

bool AnsiPanes_BarNeeded(const SCROLLINFO &info)
{
    return (UINT)info.nMax > info.nPage || (info.fMask & SIF_DISABLENOSCROLL);
}
