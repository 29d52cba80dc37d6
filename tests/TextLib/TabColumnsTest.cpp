/*
 * Checks the conversions between a position in a line and its screen column, with tabs running to
 * the next multiple of the tab width, and the building of indents from tabs and spaces. Fixed
 * cases pin down the byte, UTF-8, UTF-16 and wide forms. Random lines then check the column walk
 * against the index search. The start column is part of the input because it decides how far the
 * first tab reaches.
 */
#include "TextLib/TabColumns.h"

#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>

#include "TextLib/Utf.h"

namespace {

TEST(TabColumns, ColumnAfterText)
{
    // From column 0, 'a' ends at 1, the tab at 4 and 'b' at 5. From column 3, 'a' ends at 4, so
    // the tab takes its full width to 8 and 'b' ends at 9.
    EXPECT_EQ(Tab_ColumnA("a\tb", 4, 0), 5);
    EXPECT_EQ(Tab_ColumnA("a\tb", 4, 3), 9);
    EXPECT_EQ(Tab_ColumnA("", 4, 7), 7);
    EXPECT_EQ(Tab_ColumnNA(1, "\t", 8, 8), 16);
    // In the counted form a NUL takes one column like other characters: 1, 2, then the tab to 4.
    const char withNul[] = {'a', 0, '\t'};
    EXPECT_EQ(Tab_ColumnNA(3, withNul, 4, 0), 4);
    EXPECT_EQ(Tab_ColumnUtf8N(3, "\xC3\xA4\t", 4, 0), 4);
    EXPECT_EQ(Tab_ColumnUtf8("\xE2\x82\xAC\xF0\x9F\x98\x80x", 4, 0), 3);
    // A sequence cut by n counts byte by byte.
    EXPECT_EQ(Tab_ColumnUtf8N(2, "\xE2\x82\xAC", 4, 0), 2);
    // After the tab to 4, the UTF-16 form counts the surrogate pair as one column and ends at 6.
    // The wide form counts units and ends at 7.
    const wchar_t pair[] = {L'\t', 0xD83D, 0xDE00, L'x', 0};
    EXPECT_EQ(Tab_ColumnUtf16(pair, 4, 0), 6);
    EXPECT_EQ(Tab_ColumnUtf16N(2, pair, 4, 0), 5);
    EXPECT_EQ(Tab_ColumnW(pair, 4, 0), 7);
    EXPECT_EQ(Tab_ColumnNW(1, pair, 3, 1), 3);
    // A tab width below 1 (say from a damaged setting) counts as 1.
    EXPECT_EQ(Tab_ColumnA("\t\t", 0, 0), 2);
    EXPECT_EQ(Tab_ColumnA("\t\t", -4, 5), 7);
}

TEST(TabColumns, IndexAtColumn)
{
    EXPECT_EQ(Tab_IndexAtColumnA(3, "abcdef", 4, 0), 3);
    // Columns 0 to 3 belong to the tab, so column 1 gives index 0 and column 4 gives 'x'. A column
    // past the end gives the length, one before the start column gives 0.
    EXPECT_EQ(Tab_IndexAtColumnA(1, "\tx", 4, 0), 0);
    EXPECT_EQ(Tab_IndexAtColumnA(4, "\tx", 4, 0), 1);
    EXPECT_EQ(Tab_IndexAtColumnA(10, "ab", 4, 0), 2);
    EXPECT_EQ(Tab_IndexAtColumnA(2, "abc", 4, 5), 0);
    EXPECT_EQ(Tab_IndexAtColumnNA(10, 3, "abcdef", 4, 0), 3);
    // The characters take 2 and 3 bytes, so column 1 starts at byte 2 and column 2 at byte 5.
    EXPECT_EQ(Tab_IndexAtColumnUtf8(1, "\xC3\xA4\xE2\x82\xAC" "x", 4, 0), 2);
    EXPECT_EQ(Tab_IndexAtColumnUtf8(2, "\xC3\xA4\xE2\x82\xAC" "x", 4, 0), 5);
    EXPECT_EQ(Tab_IndexAtColumnUtf8N(9, 4, "\xC3\xA4\xE2\x82\xAC" "x", 4, 0), 4);
    const wchar_t pair[] = {0xD83D, 0xDE00, L'x', 0};
    EXPECT_EQ(Tab_IndexAtColumnUtf16(1, pair, 4, 0), 2);
    EXPECT_EQ(Tab_IndexAtColumnUtf16N(1, 1, pair, 4, 0), 1);
    EXPECT_EQ(Tab_IndexAtColumnW(1, pair, 4, 0), 1);
    EXPECT_EQ(Tab_IndexAtColumnNW(5, 2, pair, 4, 0), 2);
}

// Over random UTF-8 lines: the character found for a column covers it, and
// the column walk and the index search agree.
TEST(TabColumns, IndexAndColumnAgreeOnUtf8Lines)
{
    // The last piece is a lone continuation byte, so damaged text is covered too.
    const char *pieces[] = {"a", "\t", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", " ", "\x80"};
    std::mt19937 random(1214);
    for (int line = 0; line < 200; ++line) {
        std::string text;
        const int count = int(random() % 12);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % 7];
        const int width = 1 + int(random() % 8);
        const int start = int(random() % 5);
        const int n = int(text.size());
        const int endColumn = Tab_ColumnUtf8N(n, text.c_str(), width, start);
        ASSERT_EQ(Tab_ColumnUtf8(text.c_str(), width, start), endColumn);
        for (int c = start; c < endColumn + 3; ++c) {
            const int index = Tab_IndexAtColumnUtf8N(c, n, text.c_str(), width, start);
            ASSERT_EQ(Tab_IndexAtColumnUtf8(c, text.c_str(), width, start), index);
            if (c >= endColumn) {
                ASSERT_EQ(index, n);
                continue;
            }
            const int before = Tab_ColumnUtf8N(index, text.c_str(), width, start);
            const int after = Tab_ColumnUtf8N(index + Utf8_SequenceLength(text.c_str() + index),
                                              text.c_str(), width, start);
            ASSERT_LE(before, c) << text << " column " << c;
            ASSERT_LT(c, after) << text << " column " << c;
        }
    }
}

TEST(TabColumns, MakeIndent)
{
    struct Case {
        int from, to, width;
        const char *expected;
    };
    // A single column is filled with a space, even where a tab would do: 3 to 8 becomes a space to
    // 4 and a tab to 8. From 1 to 10, tabs reach 4 and 8 and two spaces follow. A width below 1
    // gives spaces alone, and a target at or before the start gives empty text.
    const Case cases[] = {
        {0, 8, 4, "\t\t"},    {3, 8, 4, " \t"},   {1, 10, 4, "\t\t  "}, {5, 7, 4, "  "},
        {0, 5, 0, "     "},   {0, 3, -2, "   "},  {6, 2, 4, ""},        {4, 4, 4, ""},
        {2, 4, 4, "\t"},      {0, 1, 1, " "},     {7, 9, 8, "  "},
    };
    for (const Case &c : cases) {
        char buffer[16];
        memset(buffer, '#', sizeof buffer);
        const int count = Tab_MakeIndentA(buffer, c.from, c.to, c.width);
        EXPECT_EQ(std::string(buffer), c.expected) << c.from << "->" << c.to << " w" << c.width;
        EXPECT_EQ(count, int(strlen(c.expected)));
        // The result spans exactly the columns asked for.
        if (c.to > c.from && c.width > 0) {
            EXPECT_EQ(Tab_ColumnA(buffer, c.width, c.from), c.to);
        }
    }
    wchar_t wide[8];
    EXPECT_EQ(Tab_MakeIndentW(wide, 1, 10, 4), 4);
    EXPECT_EQ(std::wstring(wide), L"\t\t  ");
}

} // namespace
