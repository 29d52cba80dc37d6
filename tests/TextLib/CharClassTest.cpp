#include "TextLib/CharClass.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ClassRange {
    unsigned first, last;
    uint32_t mask;
};

// The class table written out by ranges, independently of how the library
// produces it.
const ClassRange kExpectedClasses[] = {
    {0x00, 0x00, CC_NUL},
    {0x01, 0x08, CC_OTHER},
    {0x09, 0x09, CC_TAB},
    {0x0A, 0x0A, CC_NEWLINE},
    {0x0B, 0x0C, CC_OTHER},
    {0x0D, 0x0D, CC_NEWLINE},
    {0x0E, 0x1F, CC_OTHER},
    {' ', ' ', CC_SPACE},
    {'!', '!', CC_OTHER},
    {'"', '"', CC_QUOTE},
    {'#', '#', CC_HASH},
    {'$', '$', CC_DOLLAR},
    {'%', '%', CC_PERCENT},
    {'&', '&', CC_AMPERSAND},
    {'\'', '\'', CC_APOSTROPHE},
    {'(', ')', CC_OTHER},
    {'*', '*', CC_STAR},
    {'+', '+', CC_PLUS},
    {',', ',', CC_COMMA},
    {'-', '-', CC_MINUS},
    {'.', '.', CC_DOT},
    {'/', '/', CC_SLASH},
    {'0', '1', CC_DIGIT | CC_BINDIGIT | CC_OCTDIGIT},
    {'2', '7', CC_DIGIT | CC_OCTDIGIT},
    {'8', '9', CC_DIGIT},
    {':', ':', CC_COLON},
    {';', ';', CC_SEMICOLON},
    {'<', '>', CC_OTHER},
    {'?', '?', CC_QUESTION},
    {'@', '@', CC_AT},
    {'A', 'F', CC_UPPER | CC_HEXLETTER},
    {'G', 'Z', CC_UPPER},
    {'[', '[', CC_OTHER},
    {'\\', '\\', CC_BACKSLASH},
    {']', '^', CC_OTHER},
    {'_', '_', CC_UNDERSCORE},
    {'`', '`', CC_OTHER},
    {'a', 'f', CC_LOWER | CC_HEXLETTER},
    {'g', 'z', CC_LOWER},
    {'{', 0x7F, CC_OTHER},
    {0x80, 0xBF, CC_HIGH},
    {0xC0, 0xDD, CC_LATIN1_UPPER},
    {0xDE, 0xDE, CC_HIGH},
    {0xDF, 0xFD, CC_LATIN1_LOWER},
    {0xFE, 0xFF, CC_HIGH},
};

TEST(CharClassTable, EveryByteHasItsClasses)
{
    unsigned next = 0;
    for (const ClassRange &r : kExpectedClasses) {
        ASSERT_EQ(next, r.first) << "ranges must cover every byte once";
        for (unsigned c = r.first; c <= r.last; ++c)
            EXPECT_EQ(CharClassTable[c], r.mask) << "byte 0x" << std::hex << c;
        next = r.last + 1;
    }
    EXPECT_EQ(next, 256u);
    // The multiplication and division signs are letters of the table.
    EXPECT_EQ(CharClassTable[0xD7], CC_LATIN1_UPPER);
    EXPECT_EQ(CharClassTable[0xF7], CC_LATIN1_LOWER);
}

TEST(CharClassSpan, ForwardSpansStopAtNulUnlessTheMaskHoldsIt)
{
    EXPECT_EQ(Str_SpanClassA("  \tx", 0xA0), 3);
    EXPECT_EQ(Str_SpanNotClassA("abc", 0xA0), 3);
    EXPECT_EQ(Str_SpanNotClassA("ab c", 0xA0), 2);
    const char withNul[] = {' ', 0, ' ', 'x'};
    EXPECT_EQ(Str_SpanClassNA(withNul, CC_NUL | 0xA0, 4), 3);
    EXPECT_EQ(Str_SpanClassNA(withNul, 0xA0, 4), 1);
    EXPECT_EQ(Str_SpanClassNA("   ", 0xA0, 2), 2);
    EXPECT_EQ(Str_SpanClassNA("   ", 0xA0, 0), 0);
    EXPECT_EQ(Str_SpanClassNA("   ", 0xA0, -3), 0);
    // A negative span with CC_NUL in its mask runs across NULs.
    const char text[] = {'a', 0, 'b', ' '};
    EXPECT_EQ(Str_SpanNotClassNA(text, 0xA0, 4), 1);
    EXPECT_EQ(Str_SpanNotClassNA(text, 0xA0 | CC_NUL, 4), 3);
    // Latin-1 bytes are unsigned: 0xE4 is a letter.
    EXPECT_EQ(Str_SpanClassA("\xE4\xDF" "b-", 0x3000000F), 3);
}

TEST(CharClassSpan, WideUnitsAbove255AreOther)
{
    const wchar_t high[] = {0x20AC, 0x4E2D, 0xFFFF, 0};
    EXPECT_EQ(Str_SpanClassW(high, CC_OTHER), 3);
    EXPECT_EQ(Str_SpanClassW(high, 0x3000000F), 0);
    EXPECT_EQ(Str_SpanNotClassW(high, 0x3000000F), 3);
    EXPECT_EQ(Str_SpanNotClassNW(high, CC_OTHER, 3), 0);
    const wchar_t mixed[] = {L'a', 0x100, L'b', 0};
    EXPECT_EQ(Str_SpanClassW(mixed, 0x6), 1);
    EXPECT_EQ(Str_SpanClassBackNW(mixed + 3, CC_OTHER | CC_LOWER, 3), 3);
}

TEST(CharClassSpan, BackwardSpansTakeNulAsOrdinary)
{
    const char text[] = "ab  ";
    EXPECT_EQ(Str_SpanClassBackNA(text + 4, 0xA0, 4), 2);
    EXPECT_EQ(Str_SpanClassBackNA(text + 4, 0xA0, 1), 1);
    EXPECT_EQ(Str_SpanNotClassBackNA(text + 2, 0xA0, 2), 2);
    EXPECT_EQ(Str_SpanNotClassBackNA(text + 4, 0xA0, 4), 0);
    const char withNul[] = {'x', 0, 0};
    EXPECT_EQ(Str_SpanClassBackNA(withNul + 3, CC_NUL, 3), 2);
    EXPECT_EQ(Str_SpanNotClassBackNA(withNul + 3, 0xA0, 3), 3);
}

TEST(CharSearch, SingleCharacterSearches)
{
    const char abNulC[] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(Str_IndexOfCharNA(abNulC, 'c', 4), 2);
    EXPECT_EQ(Str_IndexOfCharNA("abc", 'x', 3), 3);
    EXPECT_EQ(Str_IndexOfCharNA("abc", 'a', 0), 0);
    EXPECT_EQ(Str_SkipPastCharNA("abc", 'x', -2), 0);
    EXPECT_EQ(Str_SkipPastCharClassNA(CC_SPACE, "abc", 'x', -2), 0);
    EXPECT_EQ(Str_IndexOfCharEscNA("abc", 'x', -1, '\\'), 0);
    EXPECT_EQ(Str_IndexOfCharA("abc", 'c'), 2);
    EXPECT_EQ(Str_IndexOfCharA("abc", 'x'), 3);
    EXPECT_EQ(Str_SkipPastCharNA("abc", 'x', 3), 3);
    EXPECT_EQ(Str_SkipPastCharA("abc", 'b'), 2);
    EXPECT_EQ(Str_SkipPastCharA("abc", 'x'), 3);
    // Only the low byte of the argument counts; bytes compare unsigned.
    EXPECT_EQ(Str_IndexOfCharA("ab\xE4", 0x1E4), 2);
    EXPECT_EQ(Str_LastIndexOfCharNA("a/b/c", '/', 5), 3);
    EXPECT_EQ(Str_LastIndexOfCharNA("a/b/c", '/', 3), 1);
    EXPECT_EQ(Str_LastIndexOfCharNA(abNulC, 0, 4), 2);
    EXPECT_EQ(Str_LastIndexOfCharNA("abc", 'x', 3), -1);

    const wchar_t wide[] = {L'a', 0x20AC, L'b', 0};
    EXPECT_EQ(Str_IndexOfCharW(wide, 0x20AC), 1);
    EXPECT_EQ(Str_IndexOfCharW(wide, 0xAC), 3);
    EXPECT_EQ(Str_SkipPastCharNW(wide, 0x20AC, 3), 2);
    EXPECT_EQ(Str_LastIndexOfCharNW(wide, 0x120AC, 3), 1);
}

TEST(CharSearch, EscapeSkipsTheNextCharacter)
{
    EXPECT_EQ(Str_SkipPastCharEscNA("a\\,b,c", ',', 6, '\\'), 5);
    EXPECT_EQ(Str_IndexOfCharEscNA("a\\,b,c", ',', 6, '\\'), 4);
    // An escaped escape does not escape what follows it.
    EXPECT_EQ(Str_IndexOfCharEscNA("\\\\,", ',', 3, '\\'), 2);
    // The escape itself is never a match, and an escape at the end of the
    // range gives n.
    EXPECT_EQ(Str_IndexOfCharEscNA("ab\\", '\\', 3, '\\'), 3);
    EXPECT_EQ(Str_IndexOfCharEscNA("ab\\,", ',', 3, '\\'), 3);
    // A NUL ends the text, also right after an escape.
    const char escapedNul[] = {'a', '\\', 0, ',', 0};
    EXPECT_EQ(Str_IndexOfCharEscNA(escapedNul, ',', 4, '\\'), 2);
    const wchar_t wide[] = {L'"', 0x20AC, L'\\', L'"', L'x', L'"', 0};
    EXPECT_EQ(Str_SkipPastCharEscNW(wide + 1, L'"', 5, L'\\'), 5);
}

TEST(CharClassSearch, StopAndWhileModes)
{
    struct Case {
        const char *text;
        uint32_t mask;
        unsigned ch;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"1F#x", 0x70001 | CC_HASH, '#' | CLASS_WHILE_MARK, 4, 3},
        {"1G#x", 0x70001 | CC_HASH, '#' | CLASS_WHILE_MARK, 4, 1},
        {"1F#x", 0x70001, '#' | CLASS_WHILE_MARK, 4, 2},
        {"1F", 0x70001, '#' | CLASS_WHILE_MARK, 2, 2},
        // Stop mode: the stop class ends the scan before the target is seen.
        {"ab c", CC_SPACE, 'c', 4, 2},
        {"abc d", CC_SPACE, 'c', 5, 3},
        {"abc", CC_SPACE, 'x', 3, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Str_SkipPastCharClassNA(c.mask, c.text, c.ch, c.n), c.expected) << c.text;

    EXPECT_EQ(Str_IndexOfCharClassA(CC_SPACE, "ab,c d", ','), 2);
    EXPECT_EQ(Str_IndexOfCharClassA(CC_SPACE, "ab c,d", ','), 2);
    EXPECT_EQ(Str_IndexOfCharClassA(CC_SPACE, "abcd", ','), 4);
    EXPECT_EQ(Str_SkipPastCharClassA(CC_NEWLINE, "key=v\n", '='), 4);
    // Stop mode ignores the marker where it is not offered.
    EXPECT_EQ(Str_IndexOfCharClassNA(CC_SPACE, "a b#", '#' | CLASS_WHILE_MARK, 4), 1);
    // NUL ends the scan unless the mask holds CC_NUL.
    const char withNul[] = {'a', 0, 'b', ';'};
    EXPECT_EQ(Str_IndexOfCharClassNA(CC_SPACE, withNul, ';', 4), 1);
    EXPECT_EQ(Str_IndexOfCharClassNA(CC_SPACE | CC_NUL, withNul, ';', 4), 3);
}

TEST(CharClassSearch, EscapeComesAfterTheClassTest)
{
    EXPECT_EQ(Str_IndexOfCharClassEscNA(CC_NEWLINE, "a\\\"b\"", '"', 5, '\\'), 4);
    EXPECT_EQ(Str_SkipPastCharClassEscNA(CC_NEWLINE, "a\\\"b\"", '"', 5, '\\'), 5);
    // The escaped character is passed over even when it is in the stop class.
    EXPECT_EQ(Str_IndexOfCharClassEscNA(CC_NEWLINE, "a\\\nb\"", '"', 5, '\\'), 4);
    // An escape in the stop class stops before it can escape anything.
    EXPECT_EQ(Str_IndexOfCharClassEscNA(CC_SPACE, "a \"", '"', 3, ' '), 1);
    EXPECT_EQ(Str_IndexOfCharClassEscNA(CC_NEWLINE, "ab\\", '"', 3, '\\'), 3);
    // A NUL after an escape still ends a scan whose mask lacks CC_NUL.
    const char escapedNul[] = {'a', '\\', 0, '"', 0};
    EXPECT_EQ(Str_IndexOfCharClassEscNA(CC_NEWLINE, escapedNul, '"', 4, '\\'), 2);
    EXPECT_EQ(Str_IndexOfCharClassEscNA(CC_NEWLINE | CC_NUL, escapedNul, '"', 4, '\\'), 3);
    // While mode with an escape.
    EXPECT_EQ(Str_SkipPastCharClassEscNA(CC_LOWER | CC_BACKSLASH, "ab\\Xc1", 'c' | CLASS_WHILE_MARK,
                                         6, '\\'),
              5);
}

TEST(CharClassSearch, WideUnitsAbove255AreInEveryClass)
{
    const wchar_t text[] = {L'a', L'b', 0x20AC, L'c', L' ', 0};
    // Stop mode: the unit above 255 stops the scan whatever the mask, also
    // a mask of CC_NUL alone, whose stop class is empty.
    for (uint32_t mask : {CC_SPACE, 0u, CC_DIGIT, CC_NUL, CC_NUL | CC_DIGIT}) {
        EXPECT_EQ(Str_IndexOfCharClassW(mask, text, L'c'), 2) << mask;
        EXPECT_EQ(Str_IndexOfCharClassNW(mask, text, L'c', 5), 2) << mask;
        EXPECT_EQ(Str_SkipPastCharClassNW(mask, text, L'c', 5), 2) << mask;
        EXPECT_EQ(Str_IndexOfCharClassEscNW(mask, text, L'c', 5, L'\\'), 2) << mask;
    }
    // While mode passes over it.
    EXPECT_EQ(Str_SkipPastCharClassW(CC_LOWER, text, L'c' | CLASS_WHILE_MARK), 4);
    EXPECT_EQ(Str_SkipPastCharClassNW(CC_LOWER, text, L' ' | CLASS_WHILE_MARK, 5), 4);
    // A unit above 255 that is the target itself is found, in both modes.
    EXPECT_EQ(Str_IndexOfCharClassW(CC_SPACE, text, 0x20AC), 2);
    EXPECT_EQ(Str_SkipPastCharClassW(CC_SPACE, text, 0x20AC), 3);
    EXPECT_EQ(Str_SkipPastCharClassW(CC_LOWER, text, 0x20AC | CLASS_WHILE_MARK), 3);
    EXPECT_EQ(Str_SkipPastCharClassEscNW(CC_SPACE, text, 0x20AC, 5, L'\\'), 3);
}

} // namespace
