#include "TextLib/StrBound.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

constexpr char kCanary = '#';

// A destination filled with canaries behind its initial text; Intact(size)
// checks that nothing was written at or beyond the capacity.
struct Dest {
    char bytes[32];
    int initialEnd = 0;
    Dest() { memset(bytes, kCanary, sizeof bytes); }
    explicit Dest(const char *text)
    {
        memset(bytes, kCanary, sizeof bytes);
        initialEnd = int(strlen(text)) + 1;
        memcpy(bytes, text, initialEnd);
    }
    bool Intact(int size) const
    {
        for (int i = size > initialEnd ? size : initialEnd; i < int(sizeof bytes); ++i)
            if (bytes[i] != kCanary)
                return false;
        return true;
    }
};

TEST(StrBound, LenAndCopyRespectCapacityAndMaximum)
{
    EXPECT_EQ(Str_LenBoundA("abcdef", 4), 4);
    EXPECT_EQ(Str_LenBoundA("ab", 4), 2);
    EXPECT_EQ(Str_LenBoundA("ab", 0), 0);
    EXPECT_EQ(Str_LenBoundA("ab", -1), 0);

    const char *ten = "0123456789";
    for (int size : {-1, 0, 1, 2, 4, 9, 10, 11, 12}) {
        Dest d;
        const int expected = size <= 0 ? 0 : (size - 1 < 10 ? size - 1 : 10);
        EXPECT_EQ(Str_CopyBoundA(d.bytes, ten, size), expected) << size;
        EXPECT_TRUE(d.Intact(size)) << size;
        if (size > 0) {
            EXPECT_EQ(std::string(d.bytes), std::string(ten, expected));
        }
    }
    Dest d;
    EXPECT_EQ(Str_CopyBoundNA(d.bytes, ten, 8, 0), 0);
    EXPECT_EQ(d.bytes[0], 0);
    EXPECT_EQ(Str_CopyBoundNA(d.bytes, ten, 8, 3), 3);
    EXPECT_STREQ(d.bytes, "012");
    EXPECT_EQ(Str_CopyBoundNA(d.bytes, ten, 3, 5), 2);
    EXPECT_EQ(Str_CopyBoundNA(d.bytes, ten, 8, -4), 0);
    EXPECT_TRUE(d.Intact(8));

    wchar_t wide[6];
    wmemset(wide, L'#', 6);
    EXPECT_EQ(Str_CopyBoundW(wide, L"\x20AC" L"bcdef", 4), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20AC" L"bc");
    EXPECT_EQ(wide[4], L'#');
    EXPECT_EQ(Str_CopyBoundNW(wide, L"abc", 6, 2), 2);
    EXPECT_EQ(Str_LenBoundW(L"abc", 2), 2);
}

TEST(StrBound, CatAppendsWithinCapacity)
{
    Dest d("ab");
    EXPECT_EQ(Str_CatBoundA(d.bytes, "cdef", 5), 4);
    EXPECT_STREQ(d.bytes, "abcd");
    EXPECT_TRUE(d.Intact(5));

    // No terminator within the capacity: nothing changes.
    Dest full;
    memcpy(full.bytes, "vwxyz", 5);
    EXPECT_EQ(Str_CatBoundA(full.bytes, "abc", 5), 5);
    EXPECT_EQ(memcmp(full.bytes, "vwxyz", 5), 0);
    EXPECT_TRUE(full.Intact(5));

    Dest exact("abc");
    EXPECT_EQ(Str_CatBoundA(exact.bytes, "d", 4), 3);
    EXPECT_STREQ(exact.bytes, "abc");
    EXPECT_EQ(Str_CatBoundA(exact.bytes, "d", 0), 0);
    EXPECT_EQ(Str_CatBoundNA(exact.bytes, "defgh", 16, 2), 5);
    EXPECT_STREQ(exact.bytes, "abcde");

    wchar_t wide[8] = L"ab";
    EXPECT_EQ(Str_CatBoundW(wide, L"cdefghij", 6), 5);
    EXPECT_EQ(std::wstring(wide), L"abcde");
    EXPECT_EQ(Str_CatBoundNW(wide, L"xyz", 8, 1), 6);
    EXPECT_EQ(std::wstring(wide), L"abcdex");
}

TEST(StrBound, TrimCutsFirstThenTrims)
{
    Dest d;
    EXPECT_EQ(Str_TrimCopyBoundA(d.bytes, "  ab  ", 4), 2);
    EXPECT_STREQ(d.bytes, "ab");
    EXPECT_TRUE(d.Intact(4));
    EXPECT_EQ(Str_TrimCopyBoundA(d.bytes, "\t\r\n a b \n", 16), 3);
    EXPECT_STREQ(d.bytes, "a b");
    EXPECT_EQ(Str_TrimCopyBoundA(d.bytes, "   ", 16), 0);
    EXPECT_STREQ(d.bytes, "");
    EXPECT_EQ(Str_TrimCopyBoundA(d.bytes, "abcdef", 4), 3);
    EXPECT_STREQ(d.bytes, "abc");
    Dest none;
    EXPECT_EQ(Str_TrimCopyBoundA(none.bytes, " a ", 0), 0);
    EXPECT_TRUE(none.Intact(0));

    // In place.
    char inPlace[] = "  moved  ";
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
    EXPECT_EQ(Str_PrependA(buffer, "xy"), 6); // the new length plus one
    EXPECT_STREQ(buffer, "xyabc");

    Dest d("abc");
    EXPECT_EQ(Str_PrependBoundA(d.bytes, "xy", 5), 4);
    EXPECT_STREQ(d.bytes, "xyab");
    EXPECT_TRUE(d.Intact(5));
    Dest room("abc");
    EXPECT_EQ(Str_PrependBoundA(room.bytes, "xy", 6), 5);
    EXPECT_STREQ(room.bytes, "xyabc");
    Dest longText("abc");
    EXPECT_EQ(Str_PrependBoundA(longText.bytes, "uvwxyz", 4), 3);
    EXPECT_STREQ(longText.bytes, "uvw");
    EXPECT_TRUE(longText.Intact(4));
    Dest zero("abc");
    EXPECT_EQ(Str_PrependBoundA(zero.bytes, "x", 0), 0);
    EXPECT_STREQ(zero.bytes, "abc");

    wchar_t wide[8] = L"c";
    EXPECT_EQ(Str_PrependW(wide, L"ab"), 4);
    EXPECT_EQ(std::wstring(wide), L"abc");
    EXPECT_EQ(Str_PrependBoundW(wide, L"\x20AC", 4), 3);
    EXPECT_EQ(std::wstring(wide), L"\x20AC" L"ab");
}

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
    };
    for (const Case &c : cases) {
        Dest d(c.buffer);
        EXPECT_EQ(Str_SpliceA(d.bytes, c.pos, c.count, c.text, c.size, 99), c.result)
            << c.buffer << " " << c.pos << " " << c.count << " " << c.size;
        EXPECT_STREQ(d.bytes, c.expected);
        EXPECT_TRUE(d.Intact(c.size));
    }
    Dest none("hello");
    EXPECT_EQ(Str_SpliceA(none.bytes, 0, 1, "x", 0, 99), 0);
    EXPECT_STREQ(none.bytes, "hello");

    // textMax and bufferMax limit what is taken.
    Dest limited("hello");
    EXPECT_EQ(Str_SpliceA(limited.bytes, 5, 0, "XYZ", 16, 2), 7);
    EXPECT_STREQ(limited.bytes, "helloXY");
    Dest counted("hello world");
    EXPECT_EQ(Str_SpliceNA(counted.bytes, 9, 0, 5, "!", 16, 99), 6);
    EXPECT_STREQ(counted.bytes, "hello!");

    // The text may be part of the buffer itself.
    Dest self("abcdef");
    EXPECT_EQ(Str_SpliceA(self.bytes, 0, 1, self.bytes + 3, 16, 3), 8);
    EXPECT_STREQ(self.bytes, "defbcdef");

    wchar_t wide[8] = L"hello";
    EXPECT_EQ(Str_SpliceW(wide, 1, 3, L"\x20AC", 8, 99), 3);
    EXPECT_EQ(std::wstring(wide), L"h\x20AC" L"o");
    EXPECT_EQ(Str_SpliceNW(wide, 1, 1, 2, L"xy", 8, 99), 3);
    EXPECT_EQ(std::wstring(wide), L"hxy");
}

} // namespace
