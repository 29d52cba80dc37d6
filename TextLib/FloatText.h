// Floating-point text: where a number written as text begins and ends, and
// its value as a double.  Beside the C forms (sign, digits, point, fraction,
// exponent) the measure knows the special forms "1.#INF", "1.#IND" and
// "1.#QNAN", and on request the German decimal comma and digit grouping by
// blanks, points or underscores.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Measure flags of Num_MeasureFloatExNA/W and Num_ParseDoubleA/W.
enum : uint32_t {
    FLT_SIGN = 0x1,              // one leading '+' or '-'
    FLT_EXPONENT = 0x2,          // 'E' or 'e', an optional sign and digits
    FLT_DECIMAL_COMMA = 0x4,     // ',' is a decimal point as well as '.'
    FLT_SPECIAL = 0x8,           // "#INF", "#IND", "#QNAN" after the point
    FLT_SPACE_AFTER_SIGN = 0x10, // blanks and tabs between sign and digits
    FLT_GROUP_SPACE = 0x20,      // a blank may separate integer digits
    FLT_GROUP_DOT = 0x40,        // a '.' may separate integer digits (with FLT_DECIMAL_COMMA only)
    FLT_GROUP_UNDERSCORE = 0x80, // a '_' may separate integer digits
    FLT_EAT_TRAILING_SPACE = 0x100, // blanks and tabs after the number are counted
    FLT_NO_LEADING_SPACE = 0x200,   // leading blanks and tabs are not skipped
};

// Where the parts of a measured number stand.  Each byte is 1 plus the index
// of the place in the text (255 for every index from 254 on), 0 when the
// part is absent.
struct FloatPositions {
    uint8_t sign;
    uint8_t integer;  // first digit of the integer part
    uint8_t fraction; // first fraction digit, or the '#' of a special form
    uint8_t exponent; // the character after the exponent letter
};

// Length of the floating-point literal at the start of the text: leading
// blanks, a sign, the point '.', the special forms and an exponent are taken
// unconditionally, and nothing else.  No digit is required (a lone '.'
// measures 1).  The N forms never read at or beyond the length and give 0
// for a length of 0 or less.
int Num_MeasureFloatA(const char *text);
int Num_MeasureFloatW(const wchar_t *text);
int Num_MeasureFloatNA(const char *text, int length);
int Num_MeasureFloatNW(const wchar_t *text, int length);

// The measure under the FLT_ flags, filling `positions` when it is not null.
// A text without a digit in its integer part or fraction measures 0 and
// leaves all positions 0.
int Num_MeasureFloatExNA(const char *text, int length, uint32_t flags, FloatPositions *positions);
int Num_MeasureFloatExNW(const wchar_t *text, int length, uint32_t flags,
                         FloatPositions *positions);

// Text to double: measures at most NUM_DOUBLE_TEXT_MAX characters under the
// flags, drops the group separators, and converts with the C library in the
// "C" locale.  A special form gives the digits before its point.  `used`
// (may be null) receives the measured length; text without a number gives 0.
constexpr int NUM_DOUBLE_TEXT_MAX = 63;
double Num_ParseDoubleA(const char *text, int *used, uint32_t flags);
double Num_ParseDoubleW(const wchar_t *text, int *used, uint32_t flags);
