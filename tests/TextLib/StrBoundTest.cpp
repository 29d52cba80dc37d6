/*
 * Exercises copying, appending, trimming, prepending and splicing of strings under a capacity that
 * counts the terminator. Most narrow cases write into a guarded buffer and compare three things:
 * the returned count, the text, and the units from the given capacity on. The wide twins run fewer
 * cases on plain arrays, some filled with a marker character to show stray writes. The tests share
 * no state, but some calls within a test build on the text left by the one before.
 */
#include "TextLib/StrBound.h"

#include <gtest/gtest.h>

#include "tests/TextLib/CanaryBuffer.h"

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <string>

namespace {

using Dest = CanaryBuffer<char>;

TEST(StrBound, LenAndCopyRespectCapacityAndMaximum)
{
    // The length stops at the maximum even when more text follows, so at most that many characters
    // are counted.
    EXPECT_EQ(Str_LenBoundA("abcdef", 4), 4);
    EXPECT_EQ(Str_LenBoundA("ab", 4), 2);
    EXPECT_EQ(Str_LenBoundA("ab", 0), 0);
    EXPECT_EQ(Str_LenBoundA("ab", -1), 0);

    const char *ten = "0123456789";
    // The sizes lie around each edge: nothing to write, the terminator alone, one below and one
    // above the 11 units that the ten digits need.
    for (int size : {-1, 0, 1, 2, 4, 9, 10, 11, 12}) {
        Dest d;
        // One unit goes to the terminator, so size 4 gives 3 characters and size 11 is the first
        // to give all ten.
        const int expected = size <= 0 ? 0 : (size - 1 < 10 ? size - 1 : 10);
        EXPECT_EQ(Str_CopyBoundA(d.units, ten, size), expected) << size;
        EXPECT_TRUE(d.Intact(size)) << size;
        // For sizes of 0 and below no terminator is written, so the buffer may not be read as a
        // string.
        if (size > 0) {
            EXPECT_EQ(std::string(d.units), std::string(ten, expected));
        }
    }
    Dest d;
    // A maximum of 0 still writes the terminator, as the capacity allows it.
    EXPECT_EQ(Str_CopyBoundNA(d.units, ten, 8, 0), 0);
    EXPECT_EQ(d.units[0], 0);
    EXPECT_EQ(Str_CopyBoundNA(d.units, ten, 8, 3), 3);
    EXPECT_STREQ(d.units, "012");
    // The smaller limit wins: capacity 3 leaves two characters although five are allowed.
    EXPECT_EQ(Str_CopyBoundNA(d.units, ten, 3, 5), 2);
    EXPECT_EQ(Str_CopyBoundNA(d.units, ten, 8, -4), 0);
    EXPECT_TRUE(d.Intact(8));

    wchar_t wide[6];
    wmemset(wide, L'#', 6);
    // The literal is split because b to f are hex digits and would otherwise be read as part of
    // the escape.
    EXPECT_EQ(Str_CopyBoundW(wide, L"\x20AC" L"bcdef", 4), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20AC" L"bc");
    EXPECT_EQ(wide[4], L'#');
    EXPECT_EQ(Str_CopyBoundNW(wide, L"abc", 6, 2), 2);
    EXPECT_EQ(Str_LenBoundW(L"abc", 2), 2);
}

TEST(StrBound, CatAppendsWithinCapacity)
{
    Dest d("ab");
    // The capacity covers the whole result, not just the added part: two characters are there, two
    // more fit, and the fifth unit is the terminator.
    EXPECT_EQ(Str_CatBoundA(d.units, "cdef", 5), 4);
    EXPECT_STREQ(d.units, "abcd");
    EXPECT_TRUE(d.Intact(5));

    // No terminator within the capacity: nothing changes.
    Dest full;
    memcpy(full.units, "vwxyz", 5);
    // The returned 5 equals the capacity, which a terminated result could never reach, so a caller
    // can recognise this case.
    EXPECT_EQ(Str_CatBoundA(full.units, "abc", 5), 5);
    EXPECT_EQ(memcmp(full.units, "vwxyz", 5), 0);
    EXPECT_TRUE(full.Intact(5));

    Dest exact("abc");
    // Three characters and the terminator already fill the four units, so the old length comes
    // back.
    EXPECT_EQ(Str_CatBoundA(exact.units, "d", 4), 3);
    EXPECT_STREQ(exact.units, "abc");
    EXPECT_EQ(Str_CatBoundA(exact.units, "d", 0), 0);
    // The maximum limits the appended text only: two of its characters join the three present.
    EXPECT_EQ(Str_CatBoundNA(exact.units, "defgh", 16, 2), 5);
    EXPECT_STREQ(exact.units, "abcde");

    wchar_t wide[8] = L"ab";
    EXPECT_EQ(Str_CatBoundW(wide, L"cdefghij", 6), 5);
    EXPECT_EQ(std::wstring(wide), L"abcde");
    EXPECT_EQ(Str_CatBoundNW(wide, L"xyz", 8, 1), 6);
    EXPECT_EQ(std::wstring(wide), L"abcdex");
}

TEST(StrBound, TrimCutsFirstThenTrims)
{
    Dest d;
    // Leading blanks do not use up capacity. They are skipped, "ab " is what fits in 4 units, and
    // the trailing blank then goes.
    EXPECT_EQ(Str_TrimCopyBoundA(d.units, "  ab  ", 4), 2);
    EXPECT_STREQ(d.units, "ab");
    EXPECT_TRUE(d.Intact(4));
    EXPECT_EQ(Str_TrimCopyBoundA(d.units, "\t\r\n a b \n", 16), 3);
    EXPECT_STREQ(d.units, "a b");
    // Text made only of blanks becomes an empty string.
    EXPECT_EQ(Str_TrimCopyBoundA(d.units, "   ", 16), 0);
    EXPECT_STREQ(d.units, "");
    EXPECT_EQ(Str_TrimCopyBoundA(d.units, "abcdef", 4), 3);
    EXPECT_STREQ(d.units, "abc");
    Dest none;
    EXPECT_EQ(Str_TrimCopyBoundA(none.units, " a ", 0), 0);
    EXPECT_TRUE(none.Intact(0));

    // In place.
    char inPlace[] = "  moved  ";
    // Source and destination are the same, so characters move left by two. The copy must run
    // forwards, or it would overwrite what it has yet to read.
    EXPECT_EQ(Str_TrimCopyA(inPlace, inPlace), 5);
    EXPECT_STREQ(inPlace, "moved");

    wchar_t wide[8];
    EXPECT_EQ(Str_TrimCopyW(wide, L" \x20AC x\t"), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20AC x");
    EXPECT_EQ(Str_TrimCopyBoundW(wide, L"  abc", 3), 2);
    EXPECT_EQ(std::wstring(wide), L"ab");
}

TEST(StrBound, PrependReturnsDifferentCounts)
{
    char buffer[16] = "abc";
    // The unbounded form trusts that the buffer has room, here 6 of 16 units. Its count includes
    // the terminator, unlike the bound forms below.
    EXPECT_EQ(Str_PrependA(buffer, "xy"), 6); // the new length plus one
    EXPECT_STREQ(buffer, "xyabc");

    // The bound forms return the new length, cut to the capacity.
    struct Case {
        const char *prefix;
        int size, result;
        const char *expected;
    } const cases[] = {
        {"xy", 5, 4, "xyab"},
        {"xy", 6, 5, "xyabc"},
        {"uvwxyz", 4, 3, "uvw"}, // the prefix itself cut
        {"x", 0, 0, "abc"},
    };
    for (const Case &c : cases) {
        // A fresh buffer for each case keeps one result from becoming the next input.
        Dest d("abc");
        EXPECT_EQ(Str_PrependBoundA(d.units, c.prefix, c.size), c.result) << c.prefix << " " << c.size;
        EXPECT_STREQ(d.units, c.expected);
        EXPECT_TRUE(d.Intact(c.size));
    }

    wchar_t wide[8] = L"c";
    EXPECT_EQ(Str_PrependW(wide, L"ab"), 4);
    EXPECT_EQ(std::wstring(wide), L"abc");
    // The prefix and "ab" fill three units, so the c is pushed out.
    EXPECT_EQ(Str_PrependBoundW(wide, L"\x20AC", 4), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20AC" L"ab");
}

// The range is clipped to the text before anything moves. Position -2 with count 3 ends at 1, so
// only the h of hello is replaced; position 9 becomes the end and appends.
TEST(StrBound, SpliceNormalisesTheRangeAndCutsAtCapacity)
{
    struct Case {
        const char *buffer;
        int pos, count;
        const char *text;
        int size;
        const char *expected;
        int result;
    };
    const Case cases[] = {
        {"hello", 1, 3, "EY", 16, "hEYo", 4},
        {"hello", 9, 2, "EY", 16, "helloEY", 7},
        {"hello", -2, 3, "EY", 16, "EYello", 6},
        {"hel", 1, 0, "EY", 4, "hEY", 3},
        {"hello", 1, 0, "EY", 7, "hEYell", 6},
        {"hello", 1, 2, "EY", 16, "hEYlo", 5},            // same length: overwrite
        {"hello", 3, 99, "", 16, "hel", 3},               // count beyond the end
        {"hello", 2, -5, "X", 16, "heXllo", 6},           // negative count inserts
        {"hello", 4, 0, "ABCDEFG", 8, "hellABC", 7},      // text itself cut
        {"hello", 0, 0, "abc", 1, "", 0},
        // A count of INT_MAX is "to the end": pos + count must not overflow.
        {"hello", 1, INT_MAX, "X", 16, "hX", 2},
        {"hello", 2, INT_MAX - 1, "X", 16, "heX", 3},
        {"hello", 0, INT_MAX, "", 16, "", 0},
        {"hello", 5, INT_MAX, "XY", 7, "helloX", 6},
        {"hello", -3, INT_MIN, "X", 16, "Xhello", 6}, // pos + count below INT_MIN
        {"hello", -1, INT_MAX, "X", 16, "X", 1},
    };
    for (const Case &c : cases) {
        Dest d(c.buffer);
        // The last argument, 99, is above the length of each text in the table, so only the
        // capacity cuts here.
        EXPECT_EQ(Str_SpliceA(d.units, c.pos, c.count, c.text, c.size, 99), c.result)
            << c.buffer << " " << c.pos << " " << c.count << " " << c.size;
        EXPECT_STREQ(d.units, c.expected);
        EXPECT_TRUE(d.Intact(c.size));
    }
    Dest none("hello");
    EXPECT_EQ(Str_SpliceA(none.units, 0, 1, "x", 0, 99), 0);
    EXPECT_STREQ(none.units, "hello");

    // textMax and bufferMax limit what is taken.
    Dest limited("hello");
    // Only two characters of the text may be taken, so Z is left out although the buffer has room
    // for it.
    EXPECT_EQ(Str_SpliceA(limited.units, 5, 0, "XYZ", 16, 2), 7);
    EXPECT_STREQ(limited.units, "helloXY");
    Dest counted("hello world");
    // The argument after position and count limits the buffer text to "hello". Position 9 is
    // therefore clipped to 5, and " world" is lost.
    EXPECT_EQ(Str_SpliceNA(counted.units, 9, 0, 5, "!", 16, 99), 6);
    EXPECT_STREQ(counted.units, "hello!");

    // The text may be part of the buffer itself.
    Dest self("abcdef");
    // The tail bcdef moves from index 1 to 3, over the text being inserted. Reading the text only
    // after that move would insert bcd instead of def.
    EXPECT_EQ(Str_SpliceA(self.units, 0, 1, self.units + 3, 16, 3), 8);
    EXPECT_STREQ(self.units, "defbcdef");

    wchar_t wide[8] = L"hello";
    EXPECT_EQ(Str_SpliceW(wide, 1, 3, L"\x20AC", 8, 99), 3);
    EXPECT_EQ(std::wstring(wide), L"h\x20AC" L"o");
    // Only the first two units count as the text here. The second is replaced, and the o behind
    // them is dropped.
    EXPECT_EQ(Str_SpliceNW(wide, 1, 1, 2, L"xy", 8, 99), 3);
    EXPECT_EQ(std::wstring(wide), L"hxy");

    // The N and wide forms cut an INT_MAX count the same way.
    Dest toEnd("hello world");
    EXPECT_EQ(Str_SpliceNA(toEnd.units, 2, INT_MAX, 5, "Y", 16, 99), 3);
    EXPECT_STREQ(toEnd.units, "heY");
    EXPECT_TRUE(toEnd.Intact(16));
    wchar_t wideToEnd[12] = L"hello";
    // Marks the units behind the terminator of "hello". Units 6 and 7 lie within the capacity of
    // 8, so the check at the end also shows that a shorter result leaves the rest of the buffer
    // alone.
    std::fill(wideToEnd + 6, wideToEnd + 12, L'#');
    EXPECT_EQ(Str_SpliceW(wideToEnd, 1, INT_MAX, L"\x20AC", 8, 99), 2);
    EXPECT_EQ(std::wstring(wideToEnd), L"h\x20AC");
    EXPECT_EQ(Str_SpliceNW(wideToEnd, 1, INT_MAX - 1, INT_MAX, L"z", 8, 99), 2);
    EXPECT_EQ(std::wstring(wideToEnd), L"hz");
    EXPECT_TRUE(std::all_of(wideToEnd + 6, wideToEnd + 12, [](wchar_t c) { return c == L'#'; }));
}

} // namespace
