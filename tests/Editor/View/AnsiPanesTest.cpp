/*
 * Checks the pane geometry of a splittable cell view on plain AnsiPaneLayout values, with no
 * window involved. A test sets cell size, style and requested splits, then calls AnsiPanes_Layout,
 * which fills in the areas, split positions and bar rectangles that hit testing, caret scrolling
 * and point conversion work from. That call has to be repeated after a request changes, or the old
 * geometry answers. In a pane number bit 0 means the right column and bit 1 the lower row, so 3 is
 * bottom right. Scroll origins are kept per pane column and per pane row.
 */
#include "Editor/View/AnsiPanes.h"

#include <gtest/gtest.h>

namespace {

// Zeroing leaves margin, scroll origins, active pane and both splits at 0, so a test sets just
// what it varies. With these bar sizes a client of 417 x 416 leaves a pane area of exactly 400 x
// 400, or 40 columns by 20 rows.
AnsiPaneLayout MakeLayout(unsigned style = AVS_SPLIT_COLUMNS | AVS_SPLIT_ROWS)
{
    AnsiPaneLayout layout = {};
    layout.cellWidth = 10;
    layout.cellHeight = 20;
    layout.style = style;
    layout.barShown[0] = layout.barShown[1] = true;
    layout.hBarHeight = 16;
    layout.vBarWidth = 17;
    return layout;
}

TEST(AnsiPanes, SingleLayoutLeavesRoomForBarsAndBoxes)
{
    AnsiPaneLayout layout = MakeLayout();
    layout.margin = 5;
    EXPECT_TRUE(AnsiPanes_Layout(layout, 417, 416));
    EXPECT_EQ(400, layout.areaWidth);
    EXPECT_EQ(400, layout.areaHeight);
    EXPECT_EQ(40, layout.visibleColumns[0]); // (400 + 10 - 5 - 1) / 10
    // 40 columns of 10 pixels behind a margin of 5 need 405 pixels and the area has 400, so column
    // 40 is counted as visible but is cut.
    EXPECT_TRUE(layout.partialColumn[0]);     // the margin takes part of the last column
    EXPECT_EQ(20, layout.visibleRows[0]);
    EXPECT_FALSE(layout.partialRow[0]);
    // The bars start after the split boxes.
    EXPECT_EQ(7, layout.barRect[0].left);
    EXPECT_EQ(400, layout.barRect[0].top);
    EXPECT_EQ(7, layout.barRect[1].top);
    EXPECT_FALSE(layout.barVisible[2]);
    EXPECT_FALSE(AnsiPanes_Layout(layout, 417, 416)); // nothing changed

    // Without the split styles there are no boxes, so the bars start at 0 instead of 7.
    AnsiPaneLayout plain = MakeLayout(0);
    plain.barShown[0] = false;
    AnsiPanes_Layout(plain, 417, 416);
    EXPECT_EQ(416, plain.areaHeight); // a hidden bar gives its room to the panes
    EXPECT_EQ(0, plain.barRect[0].left);
    EXPECT_EQ(0, plain.barRect[1].top);
}

TEST(AnsiPanes, SplitsLayFourPanes)
{
    AnsiPaneLayout layout = MakeLayout();
    layout.columnSplit = layout.rowSplit = true;
    layout.requestedSplitX = 150;
    layout.requestedSplitY = AnsiPanes_SplitPixels(0x1230080, 400, true);
    EXPECT_EQ(200, layout.requestedSplitY);
    AnsiPanes_Layout(layout, 417, 416);
    EXPECT_EQ(150, layout.splitX);
    EXPECT_EQ(200, layout.splitY);
    EXPECT_EQ(15, layout.visibleColumns[0]);
    // The split bar takes 7 pixels: 400 - 150 - 7 = 243. The 25th column is a partial one, since
    // 243 pixels hold 24 whole cells.
    EXPECT_EQ(243, layout.columnWidth[1]);
    EXPECT_EQ(25, layout.visibleColumns[1]);
    EXPECT_EQ(10, layout.visibleRows[0]);
    EXPECT_EQ(10, layout.topWholeRows);
    EXPECT_EQ(10, layout.visibleRows[1]); // (200 + 20 - 8) / 20
    EXPECT_TRUE(layout.barVisible[2]);
    EXPECT_EQ(157, layout.barRect[2].left);
    EXPECT_EQ(207, layout.barRect[3].top);

    // A requested position past the area is pulled back before the bar.
    layout.requestedSplitX = 5000;
    AnsiPanes_Layout(layout, 417, 416);
    // 393 is 400 less the 7 pixels of the split bar, which leaves the right pane no width.
    EXPECT_EQ(393, layout.splitX);

    // Removing the column split moves an active right pane to the left.
    layout.activePane = 3;
    layout.columnSplit = false;
    AnsiPanes_Layout(layout, 417, 416);
    // Pane 3 loses its column bit and becomes 2, so the active pane stays in the lower row.
    EXPECT_EQ(2, layout.activePane);
    EXPECT_FALSE(layout.barVisible[2]);
}

TEST(AnsiPanes, HitTest)
{
    AnsiPaneLayout layout = MakeLayout();
    AnsiPanes_Layout(layout, 417, 416);
    POINT origin;
    EXPECT_EQ(HIT_PANE, AnsiPanes_HitTest(layout, 100, 100, &origin));
    // The boxes lie in the bar strips outside the 400 x 400 area, in the first 7 pixels ahead of
    // each scroll bar.
    EXPECT_EQ(HIT_COLUMN_SPLIT, AnsiPanes_HitTest(layout, 3, 405, &origin)); // the column split box
    EXPECT_EQ(HIT_ROW_SPLIT, AnsiPanes_HitTest(layout, 405, 3, &origin));    // the row split box
    EXPECT_EQ(HIT_NOWHERE, AnsiPanes_HitTest(layout, -1, 5, &origin));
    AnsiPaneLayout noBoxes = MakeLayout(0);
    AnsiPanes_Layout(noBoxes, 417, 416);
    EXPECT_EQ(HIT_NOWHERE, AnsiPanes_HitTest(noBoxes, 3, 405, &origin));

    layout.columnSplit = layout.rowSplit = true;
    layout.requestedSplitX = 150;
    layout.requestedSplitY = 200;
    AnsiPanes_Layout(layout, 417, 416);
    struct Case { int x, y, result; LONG ox, oy; };
    const Case cases[] = {
        {10, 10, HIT_PANE, 0, 0},
        {160, 10, HIT_PANE | 1, 157, 0},
        {10, 210, HIT_PANE | 2, 0, 207},
        {399, 399, HIT_PANE | 3, 157, 207},
        {152, 10, HIT_COLUMN_SPLIT, 0, 0},
        {10, 203, HIT_ROW_SPLIT, 0, 0},
        {152, 203, HIT_COLUMN_SPLIT | HIT_ROW_SPLIT, 0, 0},
        {405, 100, HIT_NOWHERE, 0, 0},
    };
    for (const Case &c : cases) {
        // Reset for each case, so that an origin left by the case before cannot satisfy the
        // comparison.
        origin = {-1, -1};
        EXPECT_EQ(c.result, AnsiPanes_HitTest(layout, c.x, c.y, &origin)) << c.x << "," << c.y;
        // An origin is compared for pane hits alone; the zeros in the other rows of the table are
        // fillers.
        if (c.result & HIT_PANE) {
            EXPECT_EQ(c.ox, origin.x);
            EXPECT_EQ(c.oy, origin.y);
        }
    }
    // A pane that captured the mouse answers everywhere.
    EXPECT_EQ(HIT_PANE | 3, AnsiPanes_HitTest(layout, 1, 1, &origin, 3));
    EXPECT_EQ(157, origin.x);
}

TEST(AnsiPanes, LogicalBarsAndPaneOrder)
{
    // Bars 0 and 2 are the horizontal ones, left and right; 1 and 3 the vertical ones, top and
    // bottom. Logical 0 and 1 mean the bars of the given pane, 2 and 3 those across the split. A
    // right pane therefore swaps 0 with 2, a lower pane swaps 1 with 3, and pane 3 does both.
    const int expected[4][4] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {0, 3, 2, 1}, {2, 3, 0, 1}};
    for (int pane = 0; pane < 4; ++pane) {
        for (int logical = 0; logical < 4; ++logical)
            EXPECT_EQ(expected[pane][logical], AnsiPanes_BarOfLogical(logical, pane));
        // A logical number past 3 gives bar 3 whatever the pane is, without the swap.
        EXPECT_EQ(3, AnsiPanes_BarOfLogical(7, pane));
    }

    AnsiPaneLayout layout = MakeLayout();
    layout.columnSplit = layout.rowSplit = true;
    layout.activePane = 0;
    EXPECT_EQ(1, AnsiPanes_NextPane(layout, false));
    // The flag turns the order round, and both directions wrap: backwards from 0 comes 3, forwards
    // from 3 comes 0.
    EXPECT_EQ(3, AnsiPanes_NextPane(layout, true));
    layout.activePane = 3;
    EXPECT_EQ(0, AnsiPanes_NextPane(layout, false));
    layout.rowSplit = false;
    layout.activePane = 1;
    // With one split just two panes exist, so both directions lead to the same neighbour and the
    // missing numbers are skipped.
    EXPECT_EQ(0, AnsiPanes_NextPane(layout, false));
    EXPECT_EQ(0, AnsiPanes_NextPane(layout, true));
    layout.columnSplit = false;
    layout.rowSplit = true;
    layout.activePane = 0;
    EXPECT_EQ(2, AnsiPanes_NextPane(layout, true));
}

TEST(AnsiPanes, SplitPositions)
{
    EXPECT_EQ(200, AnsiPanes_SplitPixels(0x1230080, 400, false));
    EXPECT_EQ(2, AnsiPanes_SplitPixels(2, 400, false));
    // A packed position holds the column split in the low word and the row split in the high word;
    // the flag picks the row.
    EXPECT_EQ(30, AnsiPanes_SplitPixels(MAKELONG(10, 30), 400, true));
    EXPECT_EQ(10, AnsiPanes_SplitPixels(MAKELONG(10, 30), 400, false));
    // Valid pixels end before the extent, so 400 of 400 is already refused with -1.
    EXPECT_EQ(-1, AnsiPanes_SplitPixels(400, 400, false));
    EXPECT_EQ(-1, AnsiPanes_SplitPixels(0xFFFF, 400, false)); // -1 as a signed word
}

} // namespace

namespace {

TEST(AnsiPanes, CaretStaysVisibleAndOriginStopsHalfAPageBeyond)
{
    AnsiPaneLayout layout = MakeLayout();
    AnsiPanes_Layout(layout, 417, 416); // 40 columns, 20 whole rows
    // A 100-line text: the first visible line goes no further than 90.
    layout.firstLine[0] = 95;
    AnsiPanes_KeepCaretVisible(layout, 0, 0, false, 0, false, 100, 80);
    EXPECT_EQ(90, layout.firstLine[0]);

    // The caret one line below the page scrolls by one line.
    layout.firstLine[0] = 0;
    EXPECT_TRUE(AnsiPanes_KeepCaretVisible(layout, 0, 20, false, 1, true, 100, 80));
    EXPECT_EQ(1, layout.firstLine[0]);
    // A far jump with centring puts the caret half a page inside.
    EXPECT_TRUE(AnsiPanes_KeepCaretVisible(layout, 0, 60, false, 40, true, 100, 80));
    EXPECT_EQ(60 + 10 - 20 + 1, layout.firstLine[0]);
    EXPECT_TRUE(AnsiPanes_KeepCaretVisible(layout, 0, 5, false, -55, true, 100, 80));
    EXPECT_EQ(0, layout.firstLine[0]);

    // Columns: past the right edge a quarter window further, so that the
    // next keys need no scroll; back left of the origin exactly.
    EXPECT_TRUE(AnsiPanes_KeepCaretVisible(layout, 45, 5, true, 0, false, 100, 200));
    // Showing column 45 as the last of 40 needs origin 6; a quarter of 40 adds 10. Columns 16 to
    // 55 are then visible, which is why column 55 below causes no scroll.
    EXPECT_EQ(6 + 10, layout.firstColumn[0]);
    EXPECT_FALSE(AnsiPanes_KeepCaretVisible(layout, 55, 5, true, 0, false, 100, 200));
    EXPECT_EQ(6 + 10, layout.firstColumn[0]);
    EXPECT_TRUE(AnsiPanes_KeepCaretVisible(layout, 2, 5, true, 0, false, 100, 200));
    EXPECT_EQ(2, layout.firstColumn[0]);

    layout.style |= AVS_NO_VSCROLL;
    AnsiPanes_KeepCaretVisible(layout, 0, 80, false, 75, false, 100, 80);
    EXPECT_EQ(0, layout.firstLine[0]);
}

TEST(AnsiPanes, ScrollRangesFollowTheStyle)
{
    SCROLLINFO split = AnsiPanes_ScrollRange(100, 20, 5, AVS_SPLIT_ROWS | AVS_VSCROLL_TO_END, true);
    EXPECT_EQ(UINT(SIF_ALL | SIF_DISABLENOSCROLL), split.fMask);
    EXPECT_EQ(108, split.nMax);
    EXPECT_EQ(20u, split.nPage);
    EXPECT_EQ(5, split.nPos);
    EXPECT_TRUE(AnsiPanes_BarNeeded(split));

    // Windows lets a bar's position reach nMax - nPage + 1. Here that is 109 - 20 + 1 = 90, half a
    // page beyond the last full one; with nMax 100 it is 81.
    EXPECT_EQ(109, AnsiPanes_ScrollRange(100, 20, 0, 0, false).nMax);
    EXPECT_EQ(100, AnsiPanes_ScrollRange(100, 20, 0, AVS_HSCROLL_TO_END, false).nMax);
    SCROLLINFO empty = AnsiPanes_ScrollRange(100, 20, 0, AVS_HBAR_EMPTY, false);
    EXPECT_EQ(0, empty.nMax);
    EXPECT_FALSE(AnsiPanes_BarNeeded(empty));
    SCROLLINFO kept = AnsiPanes_ScrollRange(3, 20, 0, AVS_VBAR_KEEP, true);
    EXPECT_TRUE(AnsiPanes_BarNeeded(kept));
    EXPECT_FALSE(AnsiPanes_BarNeeded(AnsiPanes_ScrollRange(3, 20, 0, 0, true)));
}

TEST(AnsiPanes, PointToCell)
{
    AnsiPaneLayout layout = MakeLayout();
    layout.margin = 20;
    layout.columnSplit = true;
    layout.requestedSplitX = 150;
    AnsiPanes_Layout(layout, 417, 416);
    layout.firstColumn[1] = 30;
    layout.firstLine[0] = 10;
    int column = -1, line = -1;
    EXPECT_EQ(1, AnsiPanes_PointToCell(layout, 20 + 34, 45, 0, 100, column, line));
    EXPECT_EQ(3, column);
    EXPECT_EQ(12, line);
    EXPECT_EQ(1, AnsiPanes_PointToCell(layout, 20 + 36, 45, 1, 100, column, line)); // rounded
    EXPECT_EQ(4, column);
    EXPECT_EQ(2, AnsiPanes_PointToCell(layout, 5, 45, 0, 100, column, line));     // margin
    EXPECT_EQ(0, column);
    // The right pane starts at 157 and has a margin of its own: 15 pixels remain, hence cell 1,
    // plus its first column 30.
    EXPECT_EQ(1, AnsiPanes_PointToCell(layout, 157 + 20 + 15, 5, 0, 100, column, line));
    EXPECT_EQ(31, column);                                                         // right pane
    EXPECT_EQ(0, AnsiPanes_PointToCell(layout, 50, 399, 0, 15, column, line));     // below the text
    EXPECT_EQ(0, column);
    EXPECT_EQ(15, line);
}

} // namespace
