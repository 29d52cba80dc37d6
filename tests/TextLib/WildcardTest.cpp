// Wildcard matching of names: whole matches, measured prefixes, lists.
#include "TextLib/Wildcard.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

namespace {

// Takes the lengths from the terminators, so patterns and texts with a counted end call
// Wild_MatchA directly.
int Match(const char *pattern, const char *text, unsigned flags = 0)
{
    return Wild_MatchA(pattern, (int)strlen(pattern), text, (int)strlen(text), flags);
}

int MatchW(const wchar_t *pattern, const wchar_t *text, unsigned flags = 0)
{
    return Wild_MatchW(pattern, (int)wcslen(pattern), text, (int)wcslen(text), flags);
}

struct MatchCase {
    const char *pattern, *text;
    unsigned flags;
    // Without a measuring flag 0 means a match and 1 none. With flag 4 or 0x20 it is the length of
    // the matched prefix.
    int result;
};

template <size_t N> void ExpectMatches(const MatchCase (&cases)[N])
{
    for (const MatchCase &c : cases)
        EXPECT_EQ(Match(c.pattern, c.text, c.flags), c.result)
            << "'" << c.pattern << "' against '" << c.text << "' flags " << c.flags;
}

} // namespace

TEST(Wildcard, WholeMatches)
{
    // Flag 1 ignores case, and flag 2 lets "*.*" match a name without a dot. A star has to be
    // widened when the first fit fails: in "*a*b" against "xaybab" the first 'b' is not the end of
    // the text, so the second star goes on to the last one. In "*ab?d*" the "ab" at index 1 fails
    // at the 'd', and the one at index 4 succeeds.
    const MatchCase cases[] = {
        {"*.txt", "README.TXT", 1, 0},
        {"*.txt", "README.TXT", 0, 1},
        {"*.*", "noext", 2, 0},
        {"*.*", "noext", 0, 1},
        {"*.*", "a.b", 0, 0},
        {"a?c", "abc", 0, 0},
        {"??", "x", 0, 1},
        {"*", "", 0, 0},
        {"", "", 0, 0},
        {"", "x", 0, 1},
        {"abc", "ab", 0, 1},
        {"a*", "a", 0, 0},
        {"*a*b", "xab", 0, 0},
        {"*a*b", "aab", 0, 0},
        {"*a*b", "xaybab", 0, 0},
        {"*a*b", "abab", 0, 0},
        {"*a*b", "abax", 0, 1},
        {"*x*.c", "x.c.c", 0, 0},
        {"*?", "", 0, 1},
        {"a*?", "ab", 0, 0},
        {"a*?", "a", 0, 1},
        {"*?a", "ba", 0, 0},
        {"*?a", "a", 0, 1},
        {"*.c", "main.c.bak", 0, 1},
        {"*ab?d*", "aabxabcde", 0, 0},
        {"x*y*z", "xyz", 0, 0},
        {"x*y*z", "xzy", 0, 1},
    };
    ExpectMatches(cases);
}

TEST(Wildcard, MeasuredPrefixes)
{
    // An inner star takes as little as it can, so "a*c" measures 3 in "abcabc", but a star at the
    // end takes the whole rest. With flag 4 a failure gives 0, just like an empty match; 0x20
    // tells them apart by returning -1.
    const MatchCase cases[] = {
        {"a*", "abc", 4, 3},
        {"ab", "abc", 4, 2},
        {"a*c", "abcabc", 4, 3},
        {"*b", "aabxb", 4, 3},
        {"", "abc", 4, 0},
        {"", "abc", 0x20, 0},
        {"x", "abc", 4, 0},
        {"x", "abc", 0x20, -1},
        {"a*x", "abc", 0x20, -1},
        {"A?", "abc", 5, 2},
    };
    ExpectMatches(cases);
}

TEST(Wildcard, CountedLengthsBoundPatternAndText)
{
    // Four characters of "*.cpp" are "*.cp", which matches "x.cp".
    EXPECT_EQ(Wild_MatchA("*.cpp", 4, "x.cp", 4, 0), 0);
    EXPECT_EQ(Wild_MatchA("a*", 2, "abc", 1, 0), 0);
    EXPECT_EQ(Wild_MatchA("a*", 0, "abc", 0, 0), 0);
}

TEST(Wildcard, WideMatchesUnitsAbove255)
{
    EXPECT_EQ(MatchW(L"*.\x4E00", L"name.\x4E00"), 0);
    EXPECT_EQ(MatchW(L"?", L"\x4E00"), 0);
    EXPECT_EQ(MatchW(L"*.TXT", L"read.txt", 1), 0);
    EXPECT_EQ(MatchW(L"*a*b", L"xaybab"), 0);
    EXPECT_EQ(MatchW(L"a*", L"abc", 4), 3);
}

TEST(Wildcard, ManyStarsStayFast)
{
    std::string pattern;
    for (int i = 0; i < 100; i++)
        pattern += "*a";
    pattern += "*b";
    std::string text(10000, 'a');
    // The unsigned difference of two tick counts stays right even when the counter wraps in
    // between.
    DWORD start = GetTickCount();
    EXPECT_EQ(Match(pattern.c_str(), text.c_str()), 1);
    EXPECT_EQ(Match(pattern.c_str(), (text + "b").c_str()), 0);
    // The simple form takes the text first and the pattern second, the reverse of Match.
    EXPECT_EQ(Wild_MatchSimpleA(text.c_str(), pattern.c_str()), 1);
    EXPECT_EQ(Wild_MatchSimpleA((text + "b").c_str(), pattern.c_str()), 0);
    // Backtracking over a hundred stars would not end in years; the bound
    // only has to tell that apart on a busy machine.
    EXPECT_LT(GetTickCount() - start, qwtest::kEventWaitMs);
}

TEST(Wildcard, Lists)
{
    // The result is the position of the first matching pattern, counted from 1, and -1 if none
    // matches. An empty or null list gives 0, so callers must not take 0 for a failure.
    EXPECT_EQ(Wild_MatchListA("main.c", 6, "*.h;*.c", 0, ';'), 2);
    EXPECT_EQ(Wild_MatchListA("main.c", 6, "*.h", 0, ';'), -1);
    EXPECT_EQ(Wild_MatchListA("main.c", 6, "", 0, ';'), 0);
    EXPECT_EQ(Wild_MatchListA("main.c", 6, nullptr, 0, ';'), 0);
    EXPECT_EQ(Wild_MatchListA("MAIN.C", 6, "*.h;*.c", 3, ';'), 2);
    // The empty pattern between the two separators matches the empty text and keeps its position
    // in the count.
    EXPECT_EQ(Wild_MatchListA("", 0, "*.h;;x", 0, ';'), 2) << "an inner empty pattern";
    EXPECT_EQ(Wild_MatchListA("noext", 5, "*.h;*.*", 3, ';'), 2);

    // With separator 0 each pattern ends at a NUL and an empty one ends the list, as in the file
    // dialog filters of Windows.
    EXPECT_EQ(Wild_MatchListA("b.c", 3, "*.h\0*.c\0\0", 0, 0), 2);
    EXPECT_EQ(Wild_MatchListA("b.x", 3, "*.h\0*.c\0\0", 0, 0), -1);
    EXPECT_EQ(Wild_MatchListA("b.x", 3, "\0\0", 0, 0), 0);
    EXPECT_EQ(Wild_MatchListW(L"b.c", 3, L"*.h|*.C", 1, '|'), 2);
}

TEST(Wildcard, SimpleMatching)
{
    EXPECT_EQ(Wild_MatchSimpleA("abc", "a*"), 0);
    // The whole text has to match: the star reaches the 'b', but the 'c' is left over.
    EXPECT_NE(Wild_MatchSimpleA("abc", "*b"), 0);
    EXPECT_EQ(Wild_MatchSimpleA("abc", "?b?"), 0);
    EXPECT_NE(Wild_MatchSimpleA("abc", "ABC"), 0);
    EXPECT_NE(Wild_MatchSimpleA("ab", "abc"), 0);
    EXPECT_NE(Wild_MatchSimpleA("abc", "ab"), 0);
    EXPECT_EQ(Wild_MatchSimpleA("", "**"), 0);
    EXPECT_EQ(Wild_MatchSimpleA("abab", "*a*b"), 0);
    EXPECT_EQ(Wild_MatchSimpleNoCaseA("ReadMe.TXT", "*.txt"), 0);
    // 0xC4 and 0xE4 are the two cases of one Latin-1 letter, but this comparison keeps them apart.
    EXPECT_NE(Wild_MatchSimpleNoCaseA("\xC4", "\xE4"), 0);
    EXPECT_EQ(Wild_MatchSimpleW(L"\x4E00x", L"?x"), 0);
    EXPECT_EQ(Wild_MatchSimpleNoCaseW(L"ABC", L"a*c"), 0);
}
