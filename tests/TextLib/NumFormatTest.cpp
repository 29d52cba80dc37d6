/*
 * Checks how integers are written in many notations, with minimum and maximum digit counts and
 * padded widths, in 32 and 64 bits. A table fixes the exact text for the narrow and wide forms.
 * Random values then go through the formatter and back through the number parser, which must
 * return the same value and consume the whole text.
 */
#include "TextLib/NumFormat.h"
#include "TextLib/NumParse.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct FormatCase {
    int32_t value;
    // The low byte selects the notation, or the radix with NUMFMT_RADIX; NUMFMT_COUNT adds a digit
    // count or width.
    uint32_t style;
    const char *text;
};

// The h form puts a 0 before a leading letter, 0FFh but 1Fh, unless a maximum cuts the digits.
// With NUMFMT_WIDTH, blanks pad the number without its prefix or suffix: a count of 4 gives three
// blanks and the 5, with 0x in between. A minus sign does count.
TEST(NumFormat, StylesCountsAndWidths)
{
    const FormatCase cases[] = {
        {-5, NUMFMT_SIGNED, "-5"},
        {0, NUMFMT_SIGNED, "0"},
        {-12, NUMFMT_SIGNED | NUMFMT_COUNT(5), "-0012"},
        {-1, NUMFMT_SIGNED | NUMFMT_COUNT(2), "-01"},
        {255, NUMFMT_0X, "0xFF"},
        {255, NUMFMT_0B, "0b11111111"},
        {8, NUMFMT_0O, "0o10"},
        {255, NUMFMT_H, "0FFh"},
        {10, NUMFMT_H, "0Ah"},
        {0x1F, NUMFMT_H, "1Fh"},
        {0, NUMFMT_H, "0h"},
        {255, NUMFMT_B, "11111111b"},
        {8, NUMFMT_O, "10o"},
        {255, NUMFMT_16HASH, "16#FF"},
        {5, NUMFMT_2HASH, "2#101"},
        {15, NUMFMT_8HASH, "8#17"},
        {255, NUMFMT_10HASH, "10#255"},
        {0, NUMFMT_0B | NUMFMT_COUNT(8), "0b00000000"},
        {-1, NUMFMT_UNSIGNED, "4294967295"},
        {-1, NUMFMT_SIGNED, "-1"},
        {-1, 200, "4294967295"},
        {INT32_MIN, NUMFMT_SIGNED, "-2147483648"},
        {419, NUMFMT_RADIX | NUMFMT_MAX_DIGITS | 16 | NUMFMT_COUNT(2), "A3"},
        {0x1234, 0xC010 | NUMFMT_COUNT(8), "00001234"},
        {-1, 0xC010 | NUMFMT_COUNT(8), "FFFFFFFF"},
        {1234567, 0xC00A | NUMFMT_COUNT(3), "567"},
        {35, NUMFMT_RADIX | 36, "Z"},
        {-1, NUMFMT_RADIX | 10, "4294967295"},
        {5, NUMFMT_0X | NUMFMT_WIDTH | NUMFMT_COUNT(4), "   0x5"},
        {-7, NUMFMT_SIGNED | NUMFMT_WIDTH | NUMFMT_COUNT(5), "   -7"},
        {255, NUMFMT_H | NUMFMT_WIDTH | NUMFMT_COUNT(5), "  0FFh"},
        // A maximum cuts the most significant digits; the suffix keeps its place.
        {0x1FF, NUMFMT_H | NUMFMT_MAX_DIGITS | NUMFMT_COUNT(2), "FFh"},
        {0xA, NUMFMT_H | NUMFMT_MAX_DIGITS | NUMFMT_COUNT(1), "Ah"},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.text);
        char narrow[80];
        wchar_t wide[80];
        int length = int(strlen(c.text));
        EXPECT_EQ(Num_FormatIntA(c.value, narrow, c.style), length);
        EXPECT_STREQ(narrow, c.text);
        EXPECT_EQ(Num_FormatIntW(c.value, wide, c.style), length);
        EXPECT_EQ(std::wstring(wide), std::wstring(c.text, c.text + length));
        // The 64-bit forms agree for values of 32 bits (signed style only,
        // since the unsigned styles read the full 64-bit value).
        if (c.value >= 0 || (c.style & 0xFF) == NUMFMT_SIGNED) {
            EXPECT_EQ(Num_FormatInt64A(c.value, narrow, c.style), length);
            EXPECT_STREQ(narrow, c.text);
        }
    }
}

TEST(NumFormat, SixtyFourBitValues)
{
    char narrow[80];
    wchar_t wide[80];
    EXPECT_EQ(Num_FormatInt64A(INT64_C(1) << 40, narrow, NUMFMT_RADIX | 2), 41);
    EXPECT_EQ(std::string(narrow), "1" + std::string(40, '0'));
    EXPECT_EQ(Num_FormatInt64W(-1, wide, NUMFMT_RADIX | 2), 64);
    EXPECT_EQ(Num_FormatInt64A(-1, narrow, NUMFMT_UNSIGNED), 20);
    EXPECT_STREQ(narrow, "18446744073709551615");
    EXPECT_EQ(Num_FormatInt64A(INT64_MIN, narrow, NUMFMT_SIGNED), 20);
    EXPECT_STREQ(narrow, "-9223372036854775808");
    // 64 binary digits and the suffix b make 65.
    EXPECT_EQ(Num_FormatInt64A(-1, narrow, NUMFMT_B), 65);
    // Ten digits, the 0 before the leading A and the h make 12.
    EXPECT_EQ(Num_FormatInt64A(INT64_C(0xABCDEF0123), narrow, NUMFMT_H), 12);
    EXPECT_STREQ(narrow, "0ABCDEF0123h");
}

// Every notation the formatter writes is read back by the parser's
// all-notations mode with the same value.
TEST(NumFormat, ParserReadsBackEveryNotation)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 500; round++) {
        int32_t value = int32_t(random());
        // Shifting by 0 to 30 bits brings in short numbers, which full random values seldom give.
        if (round % 3 == 0)
            value >>= random() % 31;
        // Relies on the notation styles being numbered without gaps from NUMFMT_SIGNED to
        // NUMFMT_10HASH.
        for (uint32_t style = NUMFMT_SIGNED; style <= NUMFMT_10HASH; style++) {
            char text[80];
            int length = Num_FormatIntA(value, text, style);
            int used = -1;
            int parsed = Num_ParseIntA(text, NUM_MODE_ANY, &used);
            // Unsigned styles write -1 as 4294967295, so the parser must wrap such values back to
            // negative ones.
            ASSERT_EQ(parsed, value) << text;
            ASSERT_EQ(used, length) << text;
        }
        char text[80];
        // The cast comes before the multiplication, so the product is computed in 64 bits, where
        // it fits: it stays below 2 to the power 52.
        Num_FormatInt64A(int64_t(value) * 1000003, text, NUMFMT_0X);
        ASSERT_EQ(Num_ParseInt64A(text, NUM_MODE_C, nullptr), int64_t(value) * 1000003) << text;
    }
}

} // namespace
