/*
 * Checks sets that hold one bit for each character code from 0 to 255, and the searches made with
 * them. The first two tests rebuild one set over and over, so the order of the build calls decides
 * what the later expectations see. The last test passes its sets as plain text and searches from
 * the end.
 */
#include "TextLib/CharSet.h"

#include <gtest/gtest.h>

namespace {

bool Has(const CharSet &set, unsigned c)
{
    // Code c must be below 256. It lives in word c / 32 at bit c % 32, so 'a' (97) is bit 1 of
    // word 3.
    return (set.words[c / 32] >> (c % 32)) & 1;
}

TEST(CharSet, BuildClearsKeepsAndRemoves)
{
    CharSet set;
    // With every bit set beforehand, a build that failed to clear the old contents would show up
    // below.
    for (uint32_t &w : set.words)
        w = 0xFFFFFFFF;
    CharSet_BuildA(&set, "a\xFF", 0);
    for (unsigned c = 0; c < 256; ++c)
        EXPECT_EQ(Has(set, c), c == 'a' || c == 0xFF) << c;
    CharSet_BuildA(&set, "b ", CHARSET_KEEP);
    EXPECT_TRUE(Has(set, 'a') && Has(set, 'b') && Has(set, ' '));
    CharSet_BuildA(&set, "a", CHARSET_KEEP | CHARSET_REMOVE);
    EXPECT_FALSE(Has(set, 'a'));
    EXPECT_TRUE(Has(set, 'b'));
    // Removing without CHARSET_KEEP starts from the empty set.
    CharSet_BuildA(&set, "b", CHARSET_REMOVE);
    for (uint32_t w : set.words)
        EXPECT_EQ(w, 0u);

    const wchar_t wide[] = {L'x', 0x4E2D, 0};
    // 0x4E2D has to land on bit 255 and not on its low byte 0x2D, which is '-'.
    CharSet_BuildW(&set, wide, 0);
    EXPECT_TRUE(Has(set, 'x'));
    EXPECT_TRUE(Has(set, 255));
    EXPECT_FALSE(Has(set, 0x2D));
}

TEST(CharSet, ScansForwardsAndBackwards)
{
    CharSet set;
    CharSet_BuildA(&set, "b", 0);
    const char text[] = {'a', 0, 'b'};
    // The zero at index 1 does not stop a Find, which goes on to 'b' at 2, while the CSpan below
    // ends at it.
    EXPECT_EQ(CharSet_FindNA(text, &set, 3), 2);
    EXPECT_EQ(CharSet_FindNA(text, &set, 2), 2);
    EXPECT_EQ(CharSet_FindNA(text, &set, 0), 0);
    EXPECT_EQ(CharSet_CSpanNA(text, &set, 3), 1);
    EXPECT_EQ(CharSet_FindA(text, &set), 2);

    CharSet_BuildA(&set, " \t", 0);
    EXPECT_EQ(CharSet_SpanA(" \t x", &set), 3);
    EXPECT_EQ(CharSet_SpanNA(" \t x", &set, 2), 2);
    EXPECT_EQ(CharSet_SpanA("   ", &set), 3);
    EXPECT_EQ(CharSet_CSpanA("ab c", &set), 2);
    EXPECT_EQ(CharSet_CSpanA("abc", &set), 3);
    EXPECT_EQ(CharSet_SkipPastA("ab c", &set), 3);
    EXPECT_EQ(CharSet_SkipPastA("abc", &set), 3);
    EXPECT_EQ(CharSet_SkipPastNA("abc d", &set, 2), 2);
    EXPECT_EQ(CharSet_SkipPastNA("abc d", &set, -1), 0);
    const char line[] = "key  ";
    // The backward forms take a pointer just past the text and count towards its start, here the
    // two blanks after "key".
    EXPECT_EQ(CharSet_SpanBackNA(line + 5, &set, 5), 2);
    EXPECT_EQ(CharSet_CSpanBackNA(line + 3, &set, 3), 3);
    EXPECT_EQ(CharSet_CSpanBackNA(line + 5, &set, 5), 0);

    // Wide units above 255 share the membership of 0xFF.
    CharSet_BuildA(&set, "\xFF", 0);
    const wchar_t wide[] = {0x20AC, 0x00FF, L'a', 0x4E2D, 0};
    EXPECT_EQ(CharSet_SpanW(wide, &set), 2);
    EXPECT_EQ(CharSet_FindW(wide + 2, &set), 1);
    EXPECT_EQ(CharSet_SkipPastNW(wide + 2, &set, 2), 2);
    EXPECT_EQ(CharSet_SpanBackNW(wide + 4, &set, 4), 1);
}

TEST(CharSet, FindLastOfASet)
{
    EXPECT_EQ(Str_FindLastOfA("a/b\\c", "/\\", -1), 3);
    EXPECT_EQ(Str_FindLastOfA("a/b\\c", "/\\", 3), 1);
    EXPECT_EQ(Str_FindLastOfA("abc", "/", -1), -1);
    EXPECT_EQ(Str_FindLastOfA("/abc", "/", 0), -1);
    // The OrZero forms return 0 both for a match at index 0 and for no match.
    EXPECT_EQ(Str_FindLastOfOrZeroA("/abc", "/", -1), 0);
    EXPECT_EQ(Str_FindLastOfOrZeroA("abc", "/", -1), 0);
    EXPECT_EQ(Str_FindLastOfOrZeroA("a/c/", "/", -1), 3);
    EXPECT_EQ(Str_FindLastOfOrZeroA("/", "/", 1), 0);
    EXPECT_EQ(Str_FindLastNotOfA("ab  ", " ", -1), 1);
    EXPECT_EQ(Str_FindLastNotOfA("   ", " ", -1), -1);
    EXPECT_EQ(Str_FindLastNotOfOrZeroA("x  ", " ", -1), 0);
    EXPECT_EQ(Str_FindLastNotOfOrZeroA("xy ", " ", -1), 1);

    // A wide unit above 255 matches only the same unit, not 0xFF or another
    // unit above 255.
    const wchar_t text[] = {L'a', 0x20AC, L'b', 0x4E2D, 0x00FF, 0};
    const wchar_t euro[] = {0x20AC, 0};
    EXPECT_EQ(Str_FindLastOfW(text, euro, -1), 1);
    EXPECT_EQ(Str_FindLastNotOfW(text, L"\xFF", -1), 3);
    const wchar_t notEuro[] = {0x20AC, 0xFF, L'b', 0};
    EXPECT_EQ(Str_FindLastNotOfW(text, notEuro, -1), 3);
    EXPECT_EQ(Str_FindLastOfOrZeroW(text, L"a", -1), 0);
}

} // namespace
