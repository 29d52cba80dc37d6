/*
 * Checks searches that return the index of a match, or -1 when there is none. The first test
 * covers plain patterns, with the lengths of text and pattern given by terminators or by counts.
 * The second covers a key followed by a separator, where the result is the index just past the
 * separator, so a caller can read the value from there. Flags decide what may stand around the key
 * and before the separator.
 */
#include "TextLib/StrSearch.h"

#include <gtest/gtest.h>

namespace {

TEST(StrSearch, FindsFirstOccurrence)
{
    EXPECT_EQ(Str_FindA("hello", "lo"), 3);
    EXPECT_EQ(Str_FindA("hello", "xyz"), -1);
    EXPECT_EQ(Str_FindA("hello", ""), 0);
    EXPECT_EQ(Str_FindA("", ""), 0);
    // The attempt at index 0 fails on its third unit, and the search must go on at index 1 rather
    // than after the units already compared.
    EXPECT_EQ(Str_FindA("aaab", "aab"), 1);
    EXPECT_EQ(Str_FindA("ab", "abc"), -1);
    EXPECT_EQ(Str_FindA("x\xE4y", "\xE4"), 1);

    // The pattern count takes only "lo" from "lox", and a count of 0 makes it an empty pattern,
    // which is found at 0.
    EXPECT_EQ(Str_FindPA("hello", "lox", 2), 3);
    EXPECT_EQ(Str_FindPA("hello", "lo", 0), 0);
    EXPECT_EQ(Str_FindPA("", "lo", -1), -1);

    // The text count comes before the pattern count. Four units cover "hell", so a match of "lo"
    // at index 3 would run past the end.
    EXPECT_EQ(Str_FindNPA("hello", "lo", 4, 2), -1);
    EXPECT_EQ(Str_FindNPA("hello", "lo", 5, 2), 3);
    EXPECT_EQ(Str_FindNPA("hello", "", 5, 0), 0);
    // An empty pattern is not found in a counted text of length 0, unlike in the empty terminated
    // text above.
    EXPECT_EQ(Str_FindNPA("hello", "", 0, 0), -1);
    EXPECT_EQ(Str_FindNA("hel\0lo", "lo", 6), -1); // a NUL also ends a counted text
    EXPECT_EQ(Str_FindNA("hello", "l", 3), 2);

    EXPECT_EQ(Str_FindNoCaseA("hello", "LO"), 3);
    EXPECT_EQ(Str_FindNoCaseA("\xE4", "\xC4"), -1); // only ASCII letters fold
    EXPECT_EQ(Str_FindNoCasePA("HeLLo", "lLx", 2), 2);
    EXPECT_EQ(Str_FindNoCaseNA("HELLO", "lo", 4), -1);
    EXPECT_EQ(Str_FindNoCaseNPA("HELLO", "lo", 5, 2), 3);

    EXPECT_EQ(Str_FindW(L"a\x20AC" L"b", L"\x20AC" L"b"), 1);
    EXPECT_EQ(Str_FindNoCaseW(L"ABC", L"bc"), 1);
    EXPECT_EQ(Str_FindNPW(L"abc", L"c", 2, 1), -1);
    EXPECT_EQ(Str_FindNoCaseNPW(L"aBc", L"C", 3, 1), 2);
    EXPECT_EQ(Str_FindPW(L"abc", L"", 0), 0);
    EXPECT_EQ(Str_FindNW(L"abc", L"bc", 3), 1);
    EXPECT_EQ(Str_FindNoCaseNW(L"abc", L"BC", 2), -1);
    EXPECT_EQ(Str_FindNoCasePW(L"abc", L"Bx", 1), 1);
}

TEST(StrSearch, KeyValue)
{
    struct Case {
        const char *text;
        unsigned flags;
        int expected;
    };
    // In "width = 80" the key takes 0 to 4, the blank 5 and the separator 6, which gives 7. A key
    // without a separator behind it does not end the search: "width 80; width=1" goes on to the
    // second key and gives 16. The whole-word flag likewise passes over the "width" in "maxwidth".
    const Case cases[] = {
        {"width = 80", 0, 7},
        {"width\t=80", 0, 7},
        {"maxwidth=1; width=2", 0, 9},
        {"maxwidth=1; width=2", KEYVALUE_WHOLE_WORD, 18},
        {"\"width\" = 3", KEYVALUE_QUOTED, 9},
        {"\"width\" = 3", 0, -1},
        {"width 80", 0, -1},
        {"width 80; width=1", 0, 16},
        {"width\n= 1", 0, -1},
        {"width\n= 1", KEYVALUE_LINE_ENDS, 7},
        {"width", 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Str_FindKeyValueA(c.text, c.flags, "width", '=', 5), c.expected)
            << c.text << " flags " << c.flags;

    EXPECT_EQ(Str_FindKeyValueA("WIDTH=1", 0, "width", '=', 5), -1);
    EXPECT_EQ(Str_FindKeyValueNoCaseA("WIDTH=1", 0, "width", '=', 5), 6);
    EXPECT_EQ(Str_FindKeyValueA("a:b", 0, "a", ':', 1), 2);
    // An empty key gives 0 in a text that has units, without a separator, but -1 in an empty text.
    EXPECT_EQ(Str_FindKeyValueA("abc", 0, "a", '=', 0), 0);
    EXPECT_EQ(Str_FindKeyValueA("", 0, "a", '=', 0), -1);

    // Counted: blanks that reach the end of the count end the search.
    EXPECT_EQ(Str_FindKeyValueNA("width = 80", 0, "width", '=', 10, 5), 7);
    // The separator at index 6 is the last counted unit, so the result equals the count and may
    // point just past the range.
    EXPECT_EQ(Str_FindKeyValueNA("width = 80", 0, "width", '=', 7, 5), 7);
    EXPECT_EQ(Str_FindKeyValueNA("width = 80", 0, "width", '=', 6, 5), -1);
    // Six units end before the closing quote, so the quoted key is incomplete.
    EXPECT_EQ(Str_FindKeyValueNA("\"width\"=1", KEYVALUE_QUOTED, "width", '=', 6, 5), -1);
    EXPECT_EQ(Str_FindKeyValueNA("abc", 0, "x", '=', 0, 0), -1);
    EXPECT_EQ(Str_FindKeyValueNoCaseNA("Key: v", 0, "KEY", ':', 6, 3), 4);

    // The unit 0x20AC is no part of a word, so the key after it still counts as a whole word.
    EXPECT_EQ(Str_FindKeyValueW(L"\x20AC" L"width=2", KEYVALUE_WHOLE_WORD, L"width", L'=', 5), 7);
    EXPECT_EQ(Str_FindKeyValueNoCaseW(L"Width=2", 0, L"width", L'=', 5), 6);
    EXPECT_EQ(Str_FindKeyValueNW(L"w = 1", 0, L"w", L'=', 3, 1), 3);
    EXPECT_EQ(Str_FindKeyValueNoCaseNW(L"W = 1", 0, L"w", L'=', 2, 1), -1);
}

} // namespace
