/*
 * Checks how text is measured and converted as a floating-point number. The plain measure accepts
 * a fixed syntax, the flagged one lets the caller choose signs, exponents, grouping and the
 * decimal comma and also reports where the parts begin, and the parser takes the same flags and
 * returns a double with the count used. Narrow and wide forms are held to the same results.
 * Rounding is checked bit by bit, against fixed patterns and against the C library.
 */
#include "TextLib/FloatText.h"

#include "WideText.h"

#include <gtest/gtest.h>

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>

namespace {

// Comparing bits tells 0.0 from -0.0, which == does not, and shows a difference in the last place.
// The memcpy reads the representation without breaking the aliasing rules.
uint64_t Bits(double value)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(FloatText, PlainMeasureInAllForms)
{
    // The plain measure does not ask for a digit: ".", "-" and "e" each count 1, and "1e" counts
    // its bare exponent letter. An unknown special form falls back to the part before '#', so
    // "1.#X" gives 2.
    struct Case {
        const char *text;
        int length;
    } const cases[] = {
        {"3.25", 4},    {"  -1.5e+10", 10}, {"1.#INF", 6}, {"1.#ind", 6}, {"1.#QNAN", 7},
        {"1.#X", 2},    {"12abc", 2},       {"1e", 2},     {".", 1},      {"e", 1},
        {"+.5E-3x", 6}, {"1,5", 1},         {"", 0},       {"-", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::wstring wide = Widen(c.text);
        const int n = int(strlen(c.text));
        EXPECT_EQ(Num_MeasureFloatA(c.text), c.length);
        EXPECT_EQ(Num_MeasureFloatW(wide.c_str()), c.length);
        EXPECT_EQ(Num_MeasureFloatNA(c.text, n), c.length);
        EXPECT_EQ(Num_MeasureFloatNW(wide.c_str(), n), c.length);
    }
}

TEST(FloatText, PlainMeasureStopsAtTheLength)
{
    // The texts are not terminated within the length: a measure that read
    // past it would count the characters behind.
    EXPECT_EQ(Num_MeasureFloatNA("3.25", 3), 3);
    EXPECT_EQ(Num_MeasureFloatNA("1.#INF", 5), 2); // the special form must fit wholly
    // The cut falls right after the 'e', which still counts.
    EXPECT_EQ(Num_MeasureFloatNA("1.5e+7", 4), 4);
    EXPECT_EQ(Num_MeasureFloatNW(L"1.5", 0), 0);
    EXPECT_EQ(Num_MeasureFloatNA("1.5", -3), 0);
}

struct FlaggedCase {
    const char *text;
    uint32_t flags;
    int length;
    // Positions count from 1 and name the first character of a part, with 0 for a part that is
    // absent. In "-1.5e3" the sign is at 1, the integer at 2, the fraction at 4 and the exponent
    // digits at 6.
    FloatPositions positions;
};

void ExpectFlagged(const FlaggedCase &c)
{
    SCOPED_TRACE(std::string("\"") + c.text + "\" flags " + std::to_string(c.flags));
    const std::wstring wide = Widen(c.text);
    const int n = int(strlen(c.text));
    // Filled with 9 so that a field left unwritten is noticed, above all where no number is found
    // and all four must become 0.
    FloatPositions narrow = {9, 9, 9, 9}, wideFound = {9, 9, 9, 9};
    EXPECT_EQ(Num_MeasureFloatExNA(c.text, n, c.flags, &narrow), c.length);
    EXPECT_EQ(Num_MeasureFloatExNW(wide.c_str(), n, c.flags, &wideFound), c.length);
    for (const FloatPositions &p : {narrow, wideFound}) {
        EXPECT_EQ(p.sign, c.positions.sign);
        EXPECT_EQ(p.integer, c.positions.integer);
        EXPECT_EQ(p.fraction, c.positions.fraction);
        EXPECT_EQ(p.exponent, c.positions.exponent);
    }
}

TEST(FloatText, FlaggedMeasureAndPositions)
{
    const uint32_t SE = FLT_SIGN | FLT_EXPONENT;
    // An exponent letter without digits is still taken and reported: "2e" has length 2 and
    // exponent position 3, one past its end. With the special forms allowed, the fraction position
    // points at the '#'.
    const FlaggedCase cases[] = {
        {"-1.5e3", SE, 6, {1, 2, 4, 6}},
        {"1,5", SE, 1, {0, 1, 0, 0}},
        {"1,5", SE | FLT_DECIMAL_COMMA, 3, {0, 1, 3, 0}},
        {"1.234.567,5", FLT_DECIMAL_COMMA | FLT_GROUP_DOT, 11, {0, 1, 11, 0}},
        {"1.234", FLT_GROUP_DOT, 5, {0, 1, 3, 0}}, // group dots need the decimal comma
        {"1 000 000", FLT_GROUP_SPACE, 9, {0, 1, 0, 0}},
        {"1_000_", FLT_GROUP_UNDERSCORE, 6, {0, 1, 0, 0}},
        {"1 000", 0, 1, {0, 1, 0, 0}},
        {"2e5", 0, 1, {0, 1, 0, 0}},
        {"2e", FLT_EXPONENT, 2, {0, 1, 0, 3}},
        {"1.", 0, 1, {0, 1, 0, 0}}, // a point that ends the text is not counted
        {"1.x", 0, 2, {0, 1, 0, 0}},
        {"+.5", FLT_SIGN, 3, {1, 0, 3, 0}},
        {"- 5", FLT_SIGN | FLT_SPACE_AFTER_SIGN, 3, {1, 3, 0, 0}},
        {"  5  x", FLT_EAT_TRAILING_SPACE, 5, {0, 3, 0, 0}},
        {" 5", FLT_NO_LEADING_SPACE, 0, {0, 0, 0, 0}},
        {"1.#INF", FLT_SPECIAL, 6, {0, 1, 3, 0}},
        {"1.#X", FLT_SPECIAL, 2, {0, 1, 3, 0}},
        {"1.#INF", 0, 2, {0, 1, 0, 0}},
        // No digit: no number and no positions.
        {"- 5", FLT_SIGN, 0, {0, 0, 0, 0}},
        {"-.e5", SE, 0, {0, 0, 0, 0}},
        {".#INF", FLT_SPECIAL, 0, {0, 0, 0, 0}},
        {",5", 0, 0, {0, 0, 0, 0}},
        {"abc", SE, 0, {0, 0, 0, 0}},
    };
    for (const FlaggedCase &c : cases)
        ExpectFlagged(c);
}

TEST(FloatText, PositionsSaturateAt255AndBoundsHold)
{
    // After 300 blanks the sign would be at 301 and the fraction at 304. Both are held to 255,
    // while the returned length is not limited.
    std::string text(300, ' ');
    text += "-2.5";
    FloatPositions p;
    EXPECT_EQ(Num_MeasureFloatExNA(text.c_str(), int(text.size()), FLT_SIGN, &p), 304);
    EXPECT_EQ(p.sign, 255);
    EXPECT_EQ(p.fraction, 255);

    // The length 4 ends just before the 'e', so the exponent must be reported as absent.
    EXPECT_EQ(Num_MeasureFloatExNA("12.5e3", 4, FLT_EXPONENT, &p), 4);
    EXPECT_EQ(p.exponent, 0);
    EXPECT_EQ(Num_MeasureFloatExNA("12.5", 0, 0, &p), 0);
    EXPECT_EQ(Num_MeasureFloatExNA("12.5", 4, 0, nullptr), 4);
}

TEST(FloatText, WideUnitsAbove255EndTheNumber)
{
    // 0x131 and 0x12E have the low bytes of '1' and '.'.
    EXPECT_EQ(Num_MeasureFloatW(L"12\x0131"), 2);
    const wchar_t pointAbove255[] = {'1', 0x012E, '5', 0};
    EXPECT_EQ(Num_MeasureFloatW(pointAbove255), 1);
    EXPECT_EQ(Num_MeasureFloatExNW(L"1 \x0130", 3, FLT_GROUP_SPACE, nullptr), 2);
    int used = 0;
    EXPECT_EQ(Num_ParseDoubleW(L"2.5\x0135", &used, 0), 2.5);
    EXPECT_EQ(used, 3);
}

TEST(FloatText, ParseDouble)
{
    // "1.#INF" is consumed whole but its value is the 1 before the point, not infinity. Overflow
    // gives a signed HUGE_VAL and underflow gives 0, and in both cases the full text still counts
    // as used.
    struct Case {
        const char *text;
        uint32_t flags;
        double value;
        int used;
    } const cases[] = {
        {"1.234.567,5", FLT_DECIMAL_COMMA | FLT_GROUP_DOT, 1234567.5, 11},
        {"1 000 000", FLT_GROUP_SPACE, 1e6, 9},
        {"1_000.25", FLT_GROUP_UNDERSCORE, 1000.25, 8},
        {"2e5", 0, 2, 1},
        {"2e5", FLT_EXPONENT, 2e5, 3},
        {"-1,5", FLT_SIGN | FLT_DECIMAL_COMMA, -1.5, 4},
        {"-\t2.5", FLT_SIGN | FLT_SPACE_AFTER_SIGN, -2.5, 5},
        {"1.#INF", FLT_SPECIAL, 1, 6},
        {"  .5 ", FLT_EAT_TRAILING_SPACE, 0.5, 5},
        {"abc", FLT_SIGN, 0, 0},
        {"", 0, 0, 0},
        {"1e400", FLT_EXPONENT, HUGE_VAL, 5},
        {"-1e400", FLT_SIGN | FLT_EXPONENT, -HUGE_VAL, 6},
        {"1e-400", FLT_EXPONENT, 0, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::wstring wide = Widen(c.text);
        int used = -1;
        EXPECT_EQ(Num_ParseDoubleA(c.text, &used, c.flags), c.value);
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(Num_ParseDoubleW(wide.c_str(), &used, c.flags), c.value);
        EXPECT_EQ(used, c.used);
    }
    EXPECT_EQ(Num_ParseDoubleA("7.5", nullptr, 0), 7.5);
}

TEST(FloatText, ParseDoubleReadsAtMost63Characters)
{
    const std::string digits(70, '1');
    int used = 0;
    const double value = Num_ParseDoubleA(digits.c_str(), &used, 0);
    EXPECT_EQ(used, NUM_DOUBLE_TEXT_MAX);
    // The expected value comes from the same shortened prefix, so the digits beyond the limit are
    // dropped and do not scale the result.
    EXPECT_EQ(value, strtod(digits.substr(0, NUM_DOUBLE_TEXT_MAX).c_str(), nullptr));
}

TEST(FloatText, ParseDoubleIsCorrectlyRounded)
{
    // The last two cases lie just above and just below half of the smallest subnormal, so one
    // rounds up to it and the other down to 0.
    struct Case {
        const char *text;
        uint64_t bits;
    } const cases[] = {
        {"0.1", 0x3FB999999999999AULL},
        {"9007199254740993", 0x4340000000000000ULL}, // a tie: rounds to even, 2^53
        {"9007199254740995", 0x4340000000000002ULL}, // a tie: rounds to even, 2^53 + 4
        {"1.7976931348623157e308", 0x7FEFFFFFFFFFFFFFULL},
        {"2.2250738585072011e-308", 0x000FFFFFFFFFFFFFULL},
        {"4.9406564584124654e-324", 0x0000000000000001ULL},
        {"2.4703282292062328e-324", 0x0000000000000001ULL},
        {"2.4703282292062327e-324", 0x0000000000000000ULL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Bits(Num_ParseDoubleA(c.text, nullptr, FLT_EXPONENT)), c.bits) << c.text;
}

// Random finite doubles written with 17 significant digits read back to the
// same bits; random short decimals read as the C library reads them, also
// when written the German way with grouping dots and a decimal comma.
TEST(FloatText, ParseDoubleMatchesTheCLibraryOnRandomValues)
{
    // A fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937_64 random(20261214);
    for (int i = 0; i < 4000; i++) {
        double value;
        // Random bits can also form an infinity or a NaN, which have no decimal digits to read
        // back, so those are drawn again.
        do {
            uint64_t bits = random();
            memcpy(&value, &bits, sizeof value);
        } while (!isfinite(value));
        char text[40];
        snprintf(text, sizeof text, "%.17g", value);
        int used = 0;
        ASSERT_EQ(Bits(Num_ParseDoubleA(text, &used, FLT_SIGN | FLT_EXPONENT)), Bits(value))
            << text;
        ASSERT_EQ(used, int(strlen(text)));
    }
    for (int i = 0; i < 4000; i++) {
        const unsigned long long integer = random() % 10000000000ULL;
        const unsigned long long fraction = random() % 1000000ULL;
        char plain[40], german[48];
        // The fraction is padded to six digits, since 42 stands for .000042 here and would
        // otherwise become .42.
        snprintf(plain, sizeof plain, "%llu.%06llu", integer, fraction);
        // German: groups of three integer digits, decimal comma.
        std::string digits = std::to_string(integer);
        std::string grouped;
        for (size_t d = 0; d < digits.size(); d++) {
            // A dot goes in wherever the digits still to come are a multiple of three: 1234567
            // gets one before index 1 and one before index 4, giving 1.234.567.
            if (d > 0 && (digits.size() - d) % 3 == 0)
                grouped += '.';
            grouped += digits[d];
        }
        snprintf(german, sizeof german, "%s,%06llu", grouped.c_str(), fraction);
        // Both spellings are compared with the C library's reading of the plain one, as strtod
        // knows no grouping dots.
        const double expected = strtod(plain, nullptr);
        ASSERT_EQ(Bits(Num_ParseDoubleA(plain, nullptr, 0)), Bits(expected)) << plain;
        ASSERT_EQ(Bits(Num_ParseDoubleA(german, nullptr, FLT_DECIMAL_COMMA | FLT_GROUP_DOT)),
                  Bits(expected))
            << german;
    }
}

} // namespace
