/*
 * Checks the packed word that records which lines need repainting. Marks are applied to a starting
 * word and the whole result is compared, so flags that must survive are covered too; a second test
 * reads line spans back out of such words.
 */
#include "AnsiDirty.h"

#include <gtest/gtest.h>

namespace {

TEST(DirtyWord, MarksMergeOrBecomeEverything)
{
    // `b` matters only for 'R', which takes two lines.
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

TEST(DirtyWord, LineSpans)
{
    int first = 0, last = 0;
    EXPECT_FALSE(Dirty_LineSpan(DIRTY_ALL | DIRTY_CARET, first, last));
    ASSERT_TRUE(Dirty_LineSpan(DIRTY_LINE_RANGE | 10 | (3u << 17), first, last));
    EXPECT_EQ(10, first);
    EXPECT_EQ(13, last);
    // An open end comes back as -1, and the line may be larger here than the range form can hold.
    ASSERT_TRUE(Dirty_LineSpan(DIRTY_FROM_LINE | 0x30000, first, last));
    EXPECT_EQ(0x30000, first);
    EXPECT_EQ(-1, last);
}

} // namespace
