/*
 * Checks the number parsers: 32-bit and 64-bit, terminated and bounded, narrow and wide, along
 * with the range-checked, hexadecimal, digit-count and raw-digit functions. Tables of ParseCase
 * rows go through ExpectAllForms, which demands the same value and the same number of characters
 * read from the four 32-bit forms. The remaining tests call single functions where the forms
 * differ, such as at a length limit, at a guard page or on overflow.
 */
#include "TextLib/NumParse.h"

#include <gtest/gtest.h>

#include "tests/TextLib/GuardedText.h"

#include <climits>
#include <string>

namespace {

// One text with the result that the 32-bit forms must agree on. The used count includes blanks,
// sign, prefix and suffix, so "  -12" has 5.
struct ParseCase {
    const char *text;
    uint32_t flags;
    int value;
    int used;
};

// Each case runs through all four 32-bit forms: terminated and bounded,
// narrow and wide (the bounded forms get the whole text as their length).
void ExpectAllForms(const ParseCase &c)
{
    std::string narrow = c.text;
    // Each char is converted by value. Where char is signed, '\xE4' becomes a unit far above ASCII
    // rather than U+00E4, which does not matter here because either one ends the number.
    std::wstring wide(narrow.begin(), narrow.end());
    int used = -99;
    SCOPED_TRACE(std::string("text \"") + c.text + "\" flags " + std::to_string(c.flags));
    EXPECT_EQ(Num_ParseIntA(c.text, c.flags, &used), c.value);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(Num_ParseIntW(wide.c_str(), c.flags, &used), c.value);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(Num_ParseIntNA(c.text, int(narrow.size()), c.flags, &used), c.value);
    EXPECT_EQ(used, c.used);
    EXPECT_EQ(Num_ParseIntNW(wide.c_str(), int(wide.size()), c.flags, &used), c.value);
    EXPECT_EQ(used, c.used);
}

TEST(NumParse, PrefixModeSignsAndBlanks)
{
    // Overflow wraps modulo 2^32 while every digit is still read: 2147483648 becomes INT32_MIN and
    // 4294967296 becomes 0, both with 10 characters used. A lone minus is consumed although no
    // number follows, whereas a plus is not accepted at all. Forbidding leading blanks also
    // forbids them after the minus, so "- 5" stops after one character. A leading 0 does not
    // select octal in this mode.
    const ParseCase cases[] = {
        {"0x1F", NUM_MODE_PREFIX, 31, 4},
        {"0X1f", NUM_MODE_PREFIX, 31, 4},
        {"0d19", NUM_MODE_PREFIX, 19, 4},
        {"0o17", NUM_MODE_PREFIX, 15, 4},
        {"0b101", NUM_MODE_PREFIX, 5, 5},
        {"017", NUM_MODE_PREFIX, 17, 3},
        {"  -12", NUM_MODE_PREFIX, -12, 5},
        {"- 12", NUM_MODE_PREFIX, -12, 4},
        {"\t-\t12x", NUM_MODE_PREFIX, -12, 5},
        {"-", NUM_MODE_PREFIX, 0, 1},
        {"-0", NUM_MODE_PREFIX, 0, 2},
        {"abc", NUM_MODE_PREFIX, 0, 0},
        {"+5", NUM_MODE_PREFIX, 0, 0},
        {"- 12", NUM_MODE_PREFIX | NUM_NO_SPACE_AFTER_MINUS, 0, 1},
        {"-5", NUM_MODE_PREFIX | NUM_NO_MINUS, 0, 0},
        {" 5", NUM_MODE_PREFIX | NUM_NO_LEADING_SPACE, 0, 0},
        {"- 5", NUM_MODE_PREFIX | NUM_NO_LEADING_SPACE, 0, 1},
        {"12 \r\nx", NUM_MODE_PREFIX | NUM_EAT_TRAILING_SPACE, 12, 5},
        {"12 \r\nx", NUM_MODE_PREFIX, 12, 2},
        {"2147483648", NUM_MODE_PREFIX, INT32_MIN, 10},
        {"4294967296", NUM_MODE_PREFIX, 0, 10},
    };
    for (const ParseCase &c : cases)
        ExpectAllForms(c);
}

TEST(NumParse, Separators)
{
    // Only a separator whose flag is set is skipped: "1'0_0" stops at the underscore after three
    // characters unless both flags are given. A separator may also follow the prefix directly or
    // end the number, as in "0x_F_", where all five characters are used.
    const ParseCase cases[] = {
        {"1_000_000", NUM_MODE_PREFIX | NUM_SEP_UNDERSCORE, 1000000, 9},
        {"1_000_000", NUM_MODE_PREFIX, 1, 1},
        {"1'000", NUM_MODE_PREFIX | NUM_SEP_APOSTROPHE, 1000, 5},
        {"1'0_0", NUM_MODE_PREFIX | NUM_SEP_APOSTROPHE, 10, 3},
        {"1'0_0", NUM_MODE_PREFIX | NUM_SEP_APOSTROPHE | NUM_SEP_UNDERSCORE, 100, 5},
        {"0x_F_", NUM_MODE_PREFIX | NUM_SEP_UNDERSCORE, 15, 5},
    };
    for (const ParseCase &c : cases)
        ExpectAllForms(c);
}

TEST(NumParse, SuffixAnyAndBasedModes)
{
    // A suffix decides how the digits before it are read, so the end of the run matters before its
    // start. "1b" is binary 1, but "1bh" is hexadecimal 27, and "0bah" is 0xBA although it begins
    // like a binary prefix. A blank breaks the link: "0b1 h" is binary 1. Before a '#' only some
    // radices count, so "12#3" is just 12 with two characters used. After the '#' an underscore is
    // skipped without any flag, while "1_1" stops at it.
    const ParseCase cases[] = {
        {"1Ah", NUM_MODE_SUFFIX, 26, 3},
        {"101b", NUM_MODE_SUFFIX, 5, 4},
        {"17o", NUM_MODE_SUFFIX, 15, 3},
        {"17O ", NUM_MODE_SUFFIX | NUM_EAT_TRAILING_SPACE, 15, 4},
        {"1b", NUM_MODE_SUFFIX, 1, 2},
        {"1bh", NUM_MODE_SUFFIX, 27, 3},
        {"12", NUM_MODE_SUFFIX, 12, 2},
        {"1A", NUM_MODE_SUFFIX, 1, 1},
        {"h", NUM_MODE_SUFFIX, 0, 1},
        {"b", NUM_MODE_ANY, 0, 1},
        {"o", NUM_MODE_ANY_OCTAL, 0, 1},
        {"0d12", NUM_MODE_ANY, 12, 4},
        {"0x10", NUM_MODE_ANY, 16, 4},
        {"012", NUM_MODE_ANY, 12, 3},
        {"0FFh", NUM_MODE_ANY, 255, 4},
        {"16#FF", NUM_MODE_ANY, 255, 5},
        {"16#F_F", NUM_MODE_ANY, 255, 6},
        {"2#101", NUM_MODE_ANY, 5, 5},
        {"8#17", NUM_MODE_ANY, 15, 4},
        {"8#27", NUM_MODE_ANY, 23, 4},
        {"12#3", NUM_MODE_ANY, 12, 2},
        {"0bah", NUM_MODE_ANY, 0xBA, 4},
        {"0D1h", NUM_MODE_ANY_OCTAL, 0xD1, 4},
        {"0b1 h", NUM_MODE_ANY, 1, 3},
        {"-0x10", NUM_MODE_ANY, -16, 5},
        {"012", NUM_MODE_ANY_OCTAL, 10, 3},
        {"0", NUM_MODE_ANY_OCTAL, 0, 1},
        {"10#16", NUM_MODE_BASED, 16, 5},
        {"12#3", NUM_MODE_BASED, 12, 2},
        {"2#1_1", NUM_MODE_BASED, 3, 5},
        {"1_1", NUM_MODE_BASED, 1, 1},
        {"0x10", NUM_MODE_BASED, 0, 1},
    };
    for (const ParseCase &c : cases)
        ExpectAllForms(c);
}

TEST(NumParse, CModesAndPlainRadix)
{
    // In the C modes a leading 0 selects octal, so "09" is the digit 0 followed by a character
    // that ends the number. A plain radix knows no prefix, hence "0x10" in radix 16 also stops
    // after the 0. Eight F digits fill all 32 bits and come back as -1.
    const ParseCase cases[] = {
        {"0x10", NUM_MODE_C, 16, 4},
        {"010", NUM_MODE_C, 8, 3},
        {"0b11", NUM_MODE_C, 0, 1},
        {"0x10", NUM_MODE_C_BINARY, 16, 4},
        {"010", NUM_MODE_C_BINARY, 8, 3},
        {"0b11", NUM_MODE_C_BINARY, 3, 4},
        {"09", NUM_MODE_C, 0, 1},
        {"0x", NUM_MODE_C, 0, 2},
        {"FFFFFFFF", 16 | NUM_NO_MINUS | NUM_NO_LEADING_SPACE, -1, 8},
        {"0x10", 16, 0, 1},
        {"zZ", 36, 35 * 36 + 35, 2},
        {"777", 8, 511, 3},
        {"78", 8, 7, 1},
    };
    for (const ParseCase &c : cases)
        ExpectAllForms(c);
}

// Radices 37 to 250 have the 36 digits and no more: every other character,
// the terminator and codes of 128 and above too, ends the number.
TEST(NumParse, RadicesAbove36TakeOnlyTheThirtySixDigits)
{
    // The radix still weighs the digits even though no digit exceeds 35: "12 " in radix 128 is 1 *
    // 128 + 2 = 130, and "-1_1" in radix 250 is -(250 + 1).
    const ParseCase cases[] = {
        {"12 ", 128, 130, 2},
        {"10", 37, 37, 2},
        {"zZ!", 250, 35 * 250 + 35, 2},
        {"1\x7f", 200, 1, 1},
        {"7\xE4", 200, 7, 1},
        {"-1_1", 250 | NUM_SEP_UNDERSCORE, -251, 4},
    };
    for (const ParseCase &c : cases)
        ExpectAllForms(c);

    int used = -1;
    EXPECT_EQ(Num_ParseIntNA("12 ", 3, 128, &used), 130);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(Num_ParseInt64NW(L"12 ", 3, 128, &used), 130);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(Num_ParseInt64A("z", 250, &used), 35);
    EXPECT_EQ(used, 1);

    uint64_t value = 0;
    // Here the radix comes before the length, and the last argument is the size of the destination
    // in bytes. The result is the number of digits taken; the value goes through the pointer.
    EXPECT_EQ(Num_ParseDigitsNA(&value, "12 ", 128, 3, 8), 2);
    EXPECT_EQ(value, 130u);
    EXPECT_EQ(Num_ParseDigitsNW(&value, L"z\x0100", 200, 2, 8), 1);
    EXPECT_EQ(value, 35u);
    EXPECT_EQ(Num_CountDigitsNA("12 ", 128, 3), 2);
    // A negative radix permits a leading minus and counts it, so "-z!" gives 2.
    EXPECT_EQ(Num_CountDigitsNW(L"-z!", -250, 3), 2);
}

// Blanks and a sign with no digit after them: each form reads up to the
// terminator (or the length) and not one character further, which the
// no-access page right behind the text proves.
TEST(NumParse, BlanksAndASignAloneReadNothingPastTheText)
{
    GuardedText page;
    // Without the guard page the loop below would prove nothing, so the test ends here.
    ASSERT_TRUE(page.Ok());
    // Plain radices and named modes share one argument, and both kinds must treat a number without
    // digits alike.
    const uint32_t modes[] = {NUM_MODE_PREFIX,    NUM_MODE_SUFFIX, 10,
                              36,                 128,             250,
                              NUM_MODE_ANY_OCTAL, NUM_MODE_ANY,    NUM_MODE_BASED,
                              NUM_MODE_C_BINARY,  NUM_MODE_C};
    for (const std::string text : {"", "  ", "-", " - "}) {
        const std::wstring wide(text.begin(), text.end());
        // The whole text must be consumed, including the blank behind the minus in " - ". The
        // length leaves out the terminator; appending '\0' makes it part of the string's size, so
        // that it is placed against the guard page with the rest.
        const int n = int(text.size());
        for (uint32_t mode : modes) {
            SCOPED_TRACE("text \"" + text + "\" mode " + std::to_string(mode));
            int used = -1;
            // The terminator is the last readable character.
            EXPECT_EQ(Num_ParseIntA(page.Place(text + '\0'), mode, &used), 0);
            EXPECT_EQ(used, n);
            EXPECT_EQ(Num_ParseInt64A(page.Place(text + '\0'), mode, &used), 0);
            EXPECT_EQ(used, n);
            EXPECT_EQ(Num_ParseIntW(page.Place(wide + L'\0'), mode, &used), 0);
            EXPECT_EQ(used, n);
            EXPECT_EQ(Num_ParseInt64W(page.Place(wide + L'\0'), mode, &used), 0);
            EXPECT_EQ(used, n);
            // The bounded forms get no terminator at all.
            EXPECT_EQ(Num_ParseIntNA(page.Place(text), n, mode, &used), 0);
            EXPECT_EQ(used, n);
            EXPECT_EQ(Num_ParseInt64NA(page.Place(text), n, mode, &used), 0);
            EXPECT_EQ(used, n);
            EXPECT_EQ(Num_ParseIntNW(page.Place(wide), n, mode, &used), 0);
            EXPECT_EQ(used, n);
            EXPECT_EQ(Num_ParseInt64NW(page.Place(wide), n, mode, &used), 0);
            EXPECT_EQ(used, n);
        }
    }
}

TEST(NumParse, BoundedFormsStopAtTheLength)
{
    int used = -1;
    // A lone "0x" is a prefix without digits in the terminated form, but
    // "0x" that ends the length is the digit 0 followed by an 'x'.
    EXPECT_EQ(Num_ParseIntA("0x", NUM_MODE_PREFIX, &used), 0);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(Num_ParseIntNA("0x1F", 2, NUM_MODE_PREFIX, &used), 0);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(Num_ParseIntNA("0x1F", 3, NUM_MODE_PREFIX, &used), 1);
    EXPECT_EQ(used, 3);
    // The C modes need no character after the prefix.
    EXPECT_EQ(Num_ParseIntNA("0x1F", 2, NUM_MODE_C, &used), 0);
    EXPECT_EQ(used, 2);
    // A suffix outside the length is not seen.
    EXPECT_EQ(Num_ParseIntNA("1Ah", 2, NUM_MODE_SUFFIX, &used), 1);
    EXPECT_EQ(used, 1);
    // The length cuts the text to "16#". With no digit behind it the '#' is not taken, and 16 is
    // an ordinary decimal number.
    EXPECT_EQ(Num_ParseIntNA("16#FF", 3, NUM_MODE_ANY, &used), 16);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(Num_ParseIntNA("1234", 2, NUM_MODE_PREFIX, &used), 12);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(Num_ParseIntNA("12  ", 3, NUM_MODE_PREFIX | NUM_EAT_TRAILING_SPACE, &used), 12);
    EXPECT_EQ(used, 3);
    EXPECT_EQ(Num_ParseIntNW(L"12", 0, NUM_MODE_PREFIX, &used), 0);
    EXPECT_EQ(used, 0);
    // A negative length reads as an empty text, and the used count may be left out with a null
    // pointer.
    EXPECT_EQ(Num_ParseIntNA("12", -1, NUM_MODE_PREFIX, nullptr), 0);
}

TEST(NumParse, WideUnitsAboveLatin1EndTheNumber)
{
    // The literals are split because a hex escape takes as many hex digits as follow: without the
    // split the '3' would join \x0132. The low byte of U+0132 is '2', so a parser that narrowed
    // its units would read on.
    int used = -1;
    EXPECT_EQ(Num_ParseIntW(L"12\x0132" L"3", NUM_MODE_PREFIX, &used), 12);
    EXPECT_EQ(used, 2);
    // U+0130 must not be taken for '0' by its low byte.
    EXPECT_EQ(Num_ParseIntW(L"\x0130" L"5", NUM_MODE_PREFIX, &used), 0);
    EXPECT_EQ(used, 0);
    EXPECT_EQ(Num_ParseIntW(L"\x2009" L"5", NUM_MODE_PREFIX, &used), 0);
    EXPECT_EQ(used, 0);
}

TEST(NumParse, SixtyFourBitForms)
{
    int used = -1;
    // The largest unsigned 64-bit number has all bits set and therefore returns as -1.
    EXPECT_EQ(Num_ParseInt64A("18446744073709551615", NUM_MODE_PREFIX, &used), -1);
    EXPECT_EQ(used, 20);
    EXPECT_EQ(Num_ParseInt64W(L"4294967296", NUM_MODE_PREFIX, &used), INT64_C(4294967296));
    EXPECT_EQ(Num_ParseInt64NA("0x123456789AB", 13, NUM_MODE_PREFIX, &used),
              INT64_C(0x123456789AB));
    EXPECT_EQ(used, 13);
    // The minus stands before the radix and negates the whole number: one sign, "16#" and ten
    // digits make up the 14 characters.
    EXPECT_EQ(Num_ParseInt64NW(L"-16#FFFFFFFFFF", 14, NUM_MODE_ANY, &used),
              -INT64_C(0xFFFFFFFFFF));
    EXPECT_EQ(used, 14);
}

// The checked form refuses what does not fit an int, however many digits
// the number has, where the plain form wraps.
TEST(NumParse, CheckedFormRefusesWhatDoesNotFit)
{
    // The rows at 2^32 + 50 and 2^64 + 50 would both pass as 50 if the range were tested after
    // wrapping at 32 or 64 bits. The magnitude 2^31 fits only with a minus, and an empty text
    // counts as 0 that fits.
    const struct {
        const char *text;
        bool fits;
        int value;
    } cases[] = {
        {"100", true, 100},
        {"  -7", true, -7},
        {"0x7FFFFFFF", true, 2147483647},
        {"-2147483648", true, INT_MIN},
        {"", true, 0},
        {"2147483648", false, 0},
        {"-2147483649", false, 0},
        {"4294967346", false, 0},                    // 2^32 + 50
        {"18446744073709551666", false, 0},          // 2^64 + 50
        {"000000000000000000000000000042", true, 42}, // leading zeros are no digits of its size
        {"0x100000032", false, 0},
    };
    for (const auto &c : cases) {
        // The start value appears in no row, so it shows that a refused number leaves the
        // destination untouched.
        int value = -12345;
        EXPECT_EQ(c.fits, Num_ParseIntCheckedA(c.text, NUM_MODE_PREFIX, &value)) << c.text;
        EXPECT_EQ(c.fits ? c.value : -12345, value) << c.text;
    }
    int value = 0;
    EXPECT_FALSE(Num_ParseIntCheckedW(L"4294967396", NUM_MODE_PREFIX, &value));
    EXPECT_TRUE(Num_ParseIntCheckedW(L"250", NUM_MODE_PREFIX, &value));
    EXPECT_EQ(250, value);
    EXPECT_EQ(50, Num_ParseIntA("4294967346", NUM_MODE_PREFIX, nullptr)) << "the plain form wraps";
}

TEST(NumParse, HexDigitsAndCounts)
{
    // Leading blanks are skipped and count towards the length, but a sign ends the number at once
    // and gives 0.
    EXPECT_EQ(Num_ParseHexNA(" \t1fA0", 6), 0x1FA0u);
    EXPECT_EQ(Num_ParseHexNA("1fA0", 2), 0x1Fu);
    EXPECT_EQ(Num_ParseHexNA("-1", 2), 0u);
    EXPECT_EQ(Num_ParseHexNA("   ", 3), 0u);
    EXPECT_EQ(Num_ParseHexNA("12", 0), 0u);
    EXPECT_EQ(Num_ParseHexNW(L"FFFFFFFF", 8), 0xFFFFFFFFu);

    EXPECT_EQ(Num_CountDigitsNA("1011x", 2, 10), 4);
    EXPECT_EQ(Num_CountDigitsNA("1012", 2, 10), 3);
    EXPECT_EQ(Num_CountDigitsNA("-123", 10, 10), 0);
    EXPECT_EQ(Num_CountDigitsNA("-123", -10, 10), 4);
    EXPECT_EQ(Num_CountDigitsNA("-123", -10, 3), 3);
    // The low byte of U+0146 is 'F', yet the unit must not be counted as a hex digit.
    EXPECT_EQ(Num_CountDigitsNW(L"7F\x0146", 16, 10), 2);
}

TEST(NumParse, DigitsIntoSizedDestination)
{
    // The destination size is 4, so bytes[4] has to keep 0xEE. The value 0x12345678 is stored low
    // byte first, which puts 0x78 in front.
    unsigned char bytes[9];
    memset(bytes, 0xEE, sizeof bytes);
    EXPECT_EQ(Num_ParseDigitsNA(bytes, "12345678zz", 16, 10, 4), 8);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(bytes[4], 0xEE);

    uint16_t half = 0xEEEE;
    EXPECT_EQ(Num_ParseDigitsNW(&half, L"123456", 10, 3, 2), 3);
    EXPECT_EQ(half, 123);

    uint64_t whole = 1;
    // Eighteen hex digits are 72 bits. All are counted, but only the low 64 bits are kept.
    EXPECT_EQ(Num_ParseDigitsNA(&whole, "ffffffffffffffffff", 16, 18, 8), 18);
    EXPECT_EQ(whole, UINT64_MAX);
    // A length of zero still stores a value: the destination held all ones and is now 0.
    EXPECT_EQ(Num_ParseDigitsNA(&whole, "12", 10, 0, 8), 0);
    EXPECT_EQ(whole, 0u);
    // No sign, blank or prefix is read.
    EXPECT_EQ(Num_ParseDigitsNA(&whole, " 12", 10, 3, 8), 0);
}

} // namespace
