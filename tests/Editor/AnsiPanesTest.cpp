/*
 * Checks the geometry of a view that can be split into up to four panes. Each test fills an
 * AnsiPaneLayout with sizes and requested splits, lets AnsiPanes_Layout compute the derived
 * fields, and compares those or passes the layout on to the hit test. In a pane number, bit 0
 * means right and bit 1 means bottom. Bars 0 and 2 are the horizontal ones of the left and right
 * columns, bars 1 and 3 the vertical ones of the top and bottom rows.
 */
#include "AnsiPanes.h"

#include <gtest/gtest.h>

namespace {

// The bar sizes make a 417 by 416 window leave a pane area of exactly 400 by 400, which is 40
// columns by 20 rows.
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
    // The result tells whether the layout changed, hence true here and false for the same size
    // again below.
    EXPECT_TRUE(AnsiPanes_Layout(layout, 417, 416));
    EXPECT_EQ(400, layout.areaWidth);
    EXPECT_EQ(400, layout.areaHeight);
    EXPECT_EQ(40, layout.visibleColumns[0]); // (400 + 10 - 5 - 1) / 10
    EXPECT_TRUE(layout.partialColumn[0]);     // the margin takes part of the last column
    EXPECT_EQ(20, layout.visibleRows[0]);
    EXPECT_FALSE(layout.partialRow[0]);
    // The bars start after the split boxes.
    EXPECT_EQ(7, layout.barRect[0].left);
    EXPECT_EQ(400, layout.barRect[0].top);
    EXPECT_EQ(7, layout.barRect[1].top);
    EXPECT_FALSE(layout.barVisible[2]);
    EXPECT_FALSE(AnsiPanes_Layout(layout, 417, 416)); // nothing changed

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
    // The value gives half the size, 200 of 400, and neither of its words (0x80 is 128, 0x123 is
    // 291).
    layout.requestedSplitY = AnsiPanes_SplitPixels(0x1230080, 400, true);
    EXPECT_EQ(200, layout.requestedSplitY);
    AnsiPanes_Layout(layout, 417, 416);
    EXPECT_EQ(150, layout.splitX);
    EXPECT_EQ(200, layout.splitY);
    EXPECT_EQ(15, layout.visibleColumns[0]);
    // The split bar is 7 pixels wide, so the right pane starts at 157 and keeps 400 - 157 = 243.
    // That is 24 whole columns and a partial one, counted as 25.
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
    // 400 less the 7 pixels of the split bar.
    EXPECT_EQ(393, layout.splitX);

    // Removing the column split moves an active right pane to the left.
    layout.activePane = 3;
    // Pane 3 is bottom right; with the row split still there it becomes pane 2, bottom left.
    layout.columnSplit = false;
    AnsiPanes_Layout(layout, 417, 416);
    EXPECT_EQ(2, layout.activePane);
    EXPECT_FALSE(layout.barVisible[2]);
}

TEST(AnsiPanes, HitTest)
{
    AnsiPaneLayout layout = MakeLayout();
    AnsiPanes_Layout(layout, 417, 416);
    POINT origin;
    EXPECT_EQ(HIT_PANE, AnsiPanes_HitTest(layout, 100, 100, &origin));
    EXPECT_EQ(HIT_COLUMN_SPLIT, AnsiPanes_HitTest(layout, 3, 405, &origin)); // the column split box
    EXPECT_EQ(HIT_ROW_SPLIT, AnsiPanes_HitTest(layout, 405, 3, &origin));    // the row split box
    EXPECT_EQ(HIT_NOWHERE, AnsiPanes_HitTest(layout, -1, 5, &origin));
    AnsiPaneLayout noBoxes = MakeLayout(0);
    AnsiPanes_Layout(noBoxes, 417, 416);
    // Without the split styles there is no box at the point that hit one above.
    EXPECT_EQ(HIT_NOWHERE, AnsiPanes_HitTest(noBoxes, 3, 405, &origin));

    layout.columnSplit = layout.rowSplit = true;
    layout.requestedSplitX = 150;
    layout.requestedSplitY = 200;
    AnsiPanes_Layout(layout, 417, 416);
    struct Case { int x, y, result; LONG ox, oy; };
    // With splits at 150 and 200 the split bars cover 150 to 156 across and 200 to 206 down. Where
    // they cross, both split flags are set; 405 lies in the scroll bar's strip.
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
        // Reset for each case, so that an origin left by the case before cannot pass for a result.
        origin = {-1, -1};
        EXPECT_EQ(c.result, AnsiPanes_HitTest(layout, c.x, c.y, &origin)) << c.x << "," << c.y;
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
    // Logical bars 0 and 1 belong to the active pane, 2 and 3 to the opposite side. A right pane
    // therefore swaps bars 0 and 2, a bottom pane swaps 1 and 3, and pane 3 does both.
    const int expected[4][4] = {{0, 1, 2, 3}, {2, 1, 0, 3}, {0, 3, 2, 1}, {2, 3, 0, 1}};
    for (int pane = 0; pane < 4; ++pane) {
        for (int logical = 0; logical < 4; ++logical)
            EXPECT_EQ(expected[pane][logical], AnsiPanes_BarOfLogical(logical, pane));
        // An index past the table gives bar 3 for each pane; it is not wrapped to logical 3, which
        // would be bar 1 for pane 2.
        EXPECT_EQ(3, AnsiPanes_BarOfLogical(7, pane));
    }

    AnsiPaneLayout layout = MakeLayout();
    layout.columnSplit = layout.rowSplit = true;
    layout.activePane = 0;
    // False steps forward and true backward, wrapping at the ends and passing over panes that the
    // current splits do not create.
    EXPECT_EQ(1, AnsiPanes_NextPane(layout, false));
    EXPECT_EQ(3, AnsiPanes_NextPane(layout, true));
    layout.activePane = 3;
    EXPECT_EQ(0, AnsiPanes_NextPane(layout, false));
    layout.rowSplit = false;
    layout.activePane = 1;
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
    // A row split is read from the high word and a column split from the low word, as in a packed
    // mouse position.
    EXPECT_EQ(30, AnsiPanes_SplitPixels(MAKELONG(10, 30), 400, true));
    EXPECT_EQ(10, AnsiPanes_SplitPixels(MAKELONG(10, 30), 400, false));
    // A position must be less than the size; the size itself is already outside.
    EXPECT_EQ(-1, AnsiPanes_SplitPixels(400, 400, false));
    EXPECT_EQ(-1, AnsiPanes_SplitPixels(0xFFFF, 400, false)); // -1 as a signed word
}

} // namespace
