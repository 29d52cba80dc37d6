#include "Editor/Edit/AnsiDirty.h"

#include <gtest/gtest.h>

namespace {

TEST(DirtyWord, MarksMergeOrBecomeEverything)
{
    struct Case { unsigned before; char op; int a; int b; unsigned after; };
    const Case cases[] = {
        {0, 'L', 7, 0, DIRTY_ONE_LINE | 7},
        {DIRTY_CARET, 'L', 7, 0, DIRTY_CARET | DIRTY_ONE_LINE | 7},   // flags above the line stay
        {DIRTY_ONE_LINE | 3, 'L', 7, 0, DIRTY_ALL},
        {0, 'R', 12, 10, DIRTY_LINE_RANGE | 10 | (2u << 17)},
        {0, 'R', 10, 41, DIRTY_LINE_RANGE | 10 | (31u << 17)},
        {0, 'R', 10, 42, DIRTY_FROM_LINE | 10},                        // distance 32
        {0, 'R', 0x20000, 0x20001, DIRTY_FROM_LINE | 0x20000},          // beyond the range field
        {DIRTY_ALL, 'R', 1, 2, DIRTY_ALL},
        {0, 'F', 10, 0, DIRTY_FROM_LINE | 10},
        {DIRTY_FROM_LINE | 5, 'F', 10, 0, DIRTY_FROM_LINE | 5},
        {DIRTY_FROM_LINE | 10, 'F', 5, 0, DIRTY_FROM_LINE | 5},
        {DIRTY_BATCH | DIRTY_ONE_LINE | 4, 'F', 5, 0, DIRTY_BATCH | DIRTY_ALL},
        // Lines beyond the line field repaint everything rather than another line.
        {0, 'L', 0x400001, 0, DIRTY_ALL},
        {DIRTY_CARET, 'F', 5000000, 0, DIRTY_CARET | DIRTY_ALL},
        {0, 'R', 0x400000, 0x400002, DIRTY_ALL},
    };
    for (const Case &c : cases) {
        unsigned word = c.before;
        if (c.op == 'L')
            Dirty_MarkLine(word, c.a);
        else if (c.op == 'R')
            Dirty_MarkLines(word, c.a, c.b);
        else
            Dirty_MarkFromLine(word, c.a);
        EXPECT_EQ(c.after, word) << std::hex << c.before << " " << c.op << " " << c.a;
    }
}

TEST(DirtyWord, MergedWordsMarkTheUnionOfTheirLines)
{
    // An edit's word added to the view's: or-ing two line fields would name
    // other lines (FROM 6 | ONE 7 read as from line 7).
    struct Case { unsigned held; unsigned added; unsigned after; };
    const Case cases[] = {
        {DIRTY_ONE_LINE | 7, DIRTY_FROM_LINE | 6 | DIRTY_CARET, DIRTY_FROM_LINE | 6 | DIRTY_CARET},
        {DIRTY_FROM_LINE | 7, DIRTY_ONE_LINE | 6, DIRTY_FROM_LINE | 6},
        {DIRTY_ONE_LINE | 9, DIRTY_LINE_RANGE | 4 | (2u << 17), DIRTY_LINE_RANGE | 4 | (5u << 17)},
        {DIRTY_ONE_LINE | 3, DIRTY_ONE_LINE | 50, DIRTY_FROM_LINE | 3}, // too far apart for a range
        {DIRTY_CARET_LINE, DIRTY_ONE_LINE | 5, DIRTY_CARET_LINE | DIRTY_ONE_LINE | 5},
        {DIRTY_ONE_LINE | 5, DIRTY_CARET, DIRTY_ONE_LINE | 5 | DIRTY_CARET},
        {DIRTY_ALL, DIRTY_ONE_LINE | 5, DIRTY_ALL},
        {DIRTY_BATCH | DIRTY_ONE_LINE | 8, DIRTY_ONE_LINE | 8, DIRTY_BATCH | DIRTY_ONE_LINE | 8},
    };
    for (const Case &c : cases) {
        unsigned word = c.held;
        Dirty_Merge(word, c.added);
        EXPECT_EQ(c.after, word) << std::hex << c.held << " + " << c.added;
    }
}

TEST(DirtyWord, LineSpans)
{
    int first = 0, last = 0;
    EXPECT_FALSE(Dirty_LineSpan(DIRTY_ALL | DIRTY_CARET, first, last));
    ASSERT_TRUE(Dirty_LineSpan(DIRTY_LINE_RANGE | 10 | (3u << 17), first, last));
    EXPECT_EQ(10, first);
    EXPECT_EQ(13, last);
    ASSERT_TRUE(Dirty_LineSpan(DIRTY_FROM_LINE | 0x30000, first, last));
    EXPECT_EQ(0x30000, first);
    EXPECT_EQ(-1, last);
}

} // namespace

namespace {

TEST(DirtyWord, RowsOfAPane)
{
    // A pane showing lines 10 to 29 from column 0, the caret at (5, 15).
    struct Case { unsigned word; int first, last, caretRow, cellsRow; };
    const Case cases[] = {
        {DIRTY_ALL, 0, 19, -1, -1},
        {DIRTY_ONE_LINE | 12, 2, 2, -1, -1},
        {DIRTY_ONE_LINE | 40, 0, -1, -1, -1},                // not visible
        {DIRTY_FROM_LINE | 25, 15, 19, -1, -1},
        {DIRTY_LINE_RANGE | 8 | (4u << 17), 0, 2, -1, -1},    // clipped at the top
        {DIRTY_ONE_LINE | 12 | DIRTY_BELOW_CARET, 2, 19, -1, -1},
        {DIRTY_BELOW_CARET, 6, 19, -1, -1},
        {DIRTY_ONE_LINE | 12 | DIRTY_CARET_LINE, 2, 2, 5, -1},
        {DIRTY_FROM_LINE | 12 | DIRTY_CARET_LINE, 2, 19, -1, -1}, // already in the range
        {DIRTY_CARET_CELLS, 0, -1, -1, 5},
    };
    for (const Case &c : cases) {
        DirtyRows rows = Dirty_RowsOfPane(c.word, 10, 20, 0, 5, 15);
        if (c.first <= c.last) {
            EXPECT_EQ(c.first, rows.first) << std::hex << c.word;
            EXPECT_EQ(c.last, rows.last) << std::hex << c.word;
        } else {
            EXPECT_GT(rows.first, rows.last) << std::hex << c.word;
        }
        EXPECT_EQ(c.caretRow, rows.caretRow) << std::hex << c.word;
        EXPECT_EQ(c.cellsRow, rows.caretCellsRow) << std::hex << c.word;
    }
    DirtyRows cells = Dirty_RowsOfPane(DIRTY_CARET_CELLS, 10, 20, 0, 5, 15);
    EXPECT_EQ(3, cells.caretCellsColumn);
    // With the caret in column 1 the cells to repaint start left of the
    // pane: the whole caret line is repainted.
    DirtyRows whole = Dirty_RowsOfPane(DIRTY_CARET_CELLS, 10, 20, 0, 1, 15);
    EXPECT_EQ(5, whole.caretRow);
    EXPECT_EQ(-1, whole.caretCellsRow);
}

} // namespace
