/*
 * Checks the formatting of integers with unit prefixes, where a value is divided by 1000 or 1024
 * until its integer part fits a digit limit. Each row gives a value, a style, the exact text and
 * the index of the prefix reached. ExpectScaled runs it through the narrow and wide forms in
 * buffers that reveal writes behind the terminator. The style constants are joined with further
 * flags in the rows, so a field they already set has to be cleared before it gets another value.
 */
#include "TextLib/NumScaled.h"

#include "CanaryBuffer.h"
#include "WideText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

namespace {

// Sizes in bytes as a file list shows them: steps of 1024, below 1000,
// one fraction digit.
const uint32_t kBytes = NUMSCALE_STEP_1024 | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(1) |
                        NUMSCALE_UNIT | NUMSCALE_BLANK | NUMSCALE_INPUT_INDEX(8);
// Decimal steps, below 1000, one fraction digit, the prefix letter only;
// kDecimal counts plain units.
const uint32_t kDecimalAnyInput =
    NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(1) | NUMSCALE_UNIT | NUMSCALE_BLANK;
// The input index is added separately because the rows for other input units start from
// kDecimalAnyInput; joining a second index to the first would mix their bits.
const uint32_t kDecimal = kDecimalAnyInput | NUMSCALE_INPUT_INDEX(8);

// A row names its unit this way because the two forms need different string types. None passes a
// null pointer, which leaves only the prefix letter.
enum class Unit { None, Bytes, Hz };

struct Case {
    // Styles without NUMSCALE_SIGNED read the same 64 bits as unsigned, so -1 stands for 2^64 - 1.
    int64_t value;
    uint32_t style;
    Unit unit;
    const char *text; // Latin-1
    // The prefix index after scaling: 8 is the plain unit, 9 is 'k', 10 is 'M' and 14 is 'E';
    // below the plain unit, 7 is 'm'.
    int scale;
};

// Runs the case through both forms and checks that nothing is written
// behind the terminator.
void ExpectScaled(const Case &c)
{
    SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.value));
    const char *unitA = c.unit == Unit::Bytes ? NUMSCALE_BYTES_A
                        : c.unit == Unit::Hz  ? "Hz"
                                              : nullptr;
    const wchar_t *unitW = c.unit == Unit::Bytes ? NUMSCALE_BYTES_W
                           : c.unit == Unit::Hz  ? L"Hz"
                                                 : nullptr;
    // The eight units beyond the maximum text length leave room to notice an overrun without
    // damaging other memory.
    CanaryBuffer<char, NUMSCALE_TEXT_MAX + 8> narrow;
    CanaryBuffer<wchar_t, NUMSCALE_TEXT_MAX + 8> wide;
    int scaleA = -1, scaleW = -1;
    // The text has one byte per character, even for the micro sign, so the byte length is also the
    // length of the wide result.
    const int length = int(strlen(c.text));
    EXPECT_EQ(Num_FormatScaledA(c.value, narrow.units, c.style, unitA, &scaleA), length);
    EXPECT_EQ(Num_FormatScaledW(c.value, wide.units, c.style, unitW, &scaleW), length);
    EXPECT_STREQ(narrow.units, c.text);
    EXPECT_EQ(std::wstring(wide.units), Widen(c.text));
    EXPECT_TRUE(narrow.Intact(length + 1));
    EXPECT_TRUE(wide.Intact(length + 1));
    EXPECT_EQ(scaleA, c.scale);
    EXPECT_EQ(scaleW, c.scale);
}

TEST(NumScaled, ByteSizes)
{
    // The limit counts decimal digits although the step is 1024. Thus 1000 is already too long for
    // three digits and becomes 1000 / 1024 = 0.97, cut to "0.9 kB". The row with 1023 clears the
    // limit field before setting 4, since 3 | 4 would give 7. Unscaled bytes show no fraction
    // unless the width is fixed.
    const Case cases[] = {
        {512, kBytes, Unit::Bytes, "512 Byte", 8},
        {1536, kBytes, Unit::Bytes, "1.5 kB", 9},
        {1048576, kBytes, Unit::Bytes, "1.0 MB", 10},
        {1023, kBytes, Unit::Bytes, "0.9 kB", 9},
        {1023, (kBytes & ~NUMSCALE_LIMIT(15)) | NUMSCALE_LIMIT(4), Unit::Bytes, "1023 Byte", 8},
        {999, kBytes, Unit::Bytes, "999 Byte", 8},
        {1000, kBytes, Unit::Bytes, "0.9 kB", 9},
        {0, kBytes, Unit::Bytes, "0 Byte", 8},
        {-1000, kBytes | NUMSCALE_SIGNED, Unit::None, "-0.9 k", 9},
        {-5, kBytes | NUMSCALE_SIGNED, Unit::Bytes, "-5 Byte", 8},
        // Fixed width: the integer field is k wide and both unit forms take
        // four characters, so sizes line up in a column.
        {512, kBytes | NUMSCALE_FIXED_WIDTH, Unit::Bytes, "512.0 Byte", 8},
        {1536, kBytes | NUMSCALE_FIXED_WIDTH, Unit::Bytes, "  1.5 kB  ", 9},
        {-1000, kBytes | NUMSCALE_FIXED_WIDTH | NUMSCALE_SIGNED, Unit::Bytes, " -0.9 kB  ", 9},
    };
    for (const Case &c : cases)
        ExpectScaled(c);
}

TEST(NumScaled, PrefixBoundariesTruncateWithoutCarry)
{
    // Digits are cut, not rounded: 999999 is 999.999 k and shows as 999.9 k. With steps of 1024,
    // one less than 1024 * 1024 is still 1023.99 k, which exceeds three digits, so it moves on to
    // 0.9 M. The blank stays even when there is no prefix to follow it.
    const Case cases[] = {
        {999, kDecimal, Unit::None, "999.0 ", 8},
        {1000, kDecimal, Unit::None, "1.0 k", 9},
        {999949, kDecimal, Unit::None, "999.9 k", 9},
        {999999, kDecimal, Unit::None, "999.9 k", 9}, // truncated: never 1000.0 k
        {1000000, kDecimal, Unit::None, "1.0 M", 10},
        {999999999, kDecimal, Unit::None, "999.9 M", 10},
        {1000000000, kDecimal, Unit::None, "1.0 G", 11},
        {1000000000000, kDecimal, Unit::None, "1.0 T", 12},
        {1000000000000000, kDecimal, Unit::None, "1.0 P", 13},
        {1000000000000000000, kDecimal, Unit::None, "1.0 E", 14},
        {1023, kDecimal | NUMSCALE_STEP_1024, Unit::None, "0.9 k", 9},
        {1024 * 1024 - 1, kDecimal | NUMSCALE_STEP_1024, Unit::None, "0.9 M", 10},
        {1024 * 1024, kDecimal | NUMSCALE_STEP_1024, Unit::None, "1.0 M", 10},
        {1500, kDecimal, Unit::Hz, "1.5 kHz", 9},
        {15, kDecimal | NUMSCALE_FIXED_WIDTH, Unit::Hz, " 15.0 Hz ", 8},
        {15, kDecimal | NUMSCALE_FIXED_WIDTH, Unit::None, " 15.0  ", 8},
    };
    for (const Case &c : cases)
        ExpectScaled(c);
}

TEST(NumScaled, InputUnitsBelowAndAbovePlain)
{
    // The input index says what one unit of the value is. At index 5, 2500 takes one step to 2.5
    // at index 6, and 2500000 takes two steps to index 7. Index 15 has no prefix letter: it prints
    // '?' and does not scale.
    const Case cases[] = {
        {2500, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(5), Unit::None, "2.5 \xB5",
         6}, // nano to micro
        {2500000, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(5), Unit::None, "2.5 m", 7},
        {7, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(0), Unit::None, "7.0 y", 0},
        {1500, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(9), Unit::None, "1.5 M", 10},
        {5, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(9), Unit::Bytes, "5.0 kB", 9},
        // Scaling stops at 'E': the integer part may then reach 10^k.
        {5000, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(14), Unit::None, "5000.0 E", 14},
        {5, kDecimalAnyInput | NUMSCALE_INPUT_INDEX(15), Unit::None, "5.0 ?", 15},
    };
    for (const Case &c : cases)
        ExpectScaled(c);
}

TEST(NumScaled, SeparatorsPointsAndTrimming)
{
    const uint32_t comma = NUMSCALE_SEPARATOR(',');
    const uint32_t plain = NUMSCALE_INPUT_INDEX(8);
    // A fixed width makes room for the separators too: nine digits and two commas give 11
    // characters, so "12" gets nine blanks. It also overrides the trimming of zeros. Trimming
    // removes the point when no fraction digit is left, as in "1k". Without NUMSCALE_UNIT only the
    // returned scale tells that 1234 was divided to 1.23. INT64_MIN checks a magnitude of 2^63,
    // which a signed 64-bit integer cannot hold.
    const Case cases[] = {
        {1234567, plain | NUMSCALE_LIMIT(9) | comma, Unit::None, "1,234,567", 8},
        {1234567, plain | NUMSCALE_LIMIT(9) | comma | NUMSCALE_FIXED_WIDTH, Unit::None,
         "  1,234,567", 8},
        {12, plain | NUMSCALE_LIMIT(9) | comma | NUMSCALE_FIXED_WIDTH, Unit::None, "         12",
         8},
        {-1234, plain | NUMSCALE_LIMIT(9) | comma | NUMSCALE_SIGNED, Unit::None, "-1,234", 8},
        {123, plain | NUMSCALE_LIMIT(9) | comma, Unit::None, "123", 8},
        {1536, kBytes | NUMSCALE_POINT(','), Unit::Bytes, "1,5 kB", 9},
        {1500,
         plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(3) | NUMSCALE_TRIM_ZEROS | NUMSCALE_UNIT,
         Unit::None, "1.5k", 9},
        {1000,
         plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(3) | NUMSCALE_TRIM_ZEROS | NUMSCALE_UNIT,
         Unit::None, "1k", 9},
        {1000,
         plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(3) | NUMSCALE_TRIM_ZEROS |
             NUMSCALE_FIXED_WIDTH | NUMSCALE_UNIT,
         Unit::None, "  1.000k", 9},
        {1234, plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(2), Unit::None, "1.23", 9},
        // Without NUMSCALE_SIGNED the value is unsigned.
        {-1, plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(2) | NUMSCALE_UNIT, Unit::None, "18.44E",
         14},
        {-1, plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(2) | NUMSCALE_UNIT | NUMSCALE_STEP_1024,
         Unit::None, "15.99E", 14},
        {INT64_MIN,
         plain | NUMSCALE_LIMIT(3) | NUMSCALE_FRACTION(1) | NUMSCALE_SIGNED | NUMSCALE_UNIT,
         Unit::None, "-9.2E", 14},
    };
    for (const Case &c : cases)
        ExpectScaled(c);
}

// Seven steps make a unit value beyond 64 bits: the fraction digits stay exact.
TEST(NumScaled, FifteenDigitsOfTheLargestScales)
{
    const uint32_t style = NUMSCALE_LIMIT(1) | NUMSCALE_FRACTION(15) | NUMSCALE_INPUT_INDEX(7);
    // From index 7 to 14 the divisor is 10^21 or 2^70, both beyond 64 bits. With steps of 1024,
    // (2^64 - 1) / 2^70 lies just below 1/64 = 0.015625, so a rounded calculation would show that
    // number instead of 0.015624999999999.
    const Case cases[] = {
        {-1, style, Unit::None, "0.018446744073709", 14},
        {-1, style | NUMSCALE_STEP_1024, Unit::None, "0.015624999999999", 14},
        {int64_t(12345678901234567890ULL), style, Unit::None, "0.012345678901234", 14},
    };
    for (const Case &c : cases)
        ExpectScaled(c);
    char buffer[NUMSCALE_TEXT_MAX];
    // A buffer of exactly NUMSCALE_TEXT_MAX is enough, and both the unit and the scale pointer may
    // be null.
    EXPECT_EQ(Num_FormatScaledA(5, buffer, NUMSCALE_LIMIT(3), nullptr, nullptr), 1);
    EXPECT_STREQ(buffer, "5");
}

} // namespace
