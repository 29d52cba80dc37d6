// Conversion writers of the formatted output engine: integers with signs,
// prefixes and precision, floating point ('f', 'e', 'g', 'a'), digit
// grouping ('D', 'U', 'F'), memory dumps ('m', 'M') and time stamps
// ('k', 'K').  The driver parses a conversion into an FmtConversion and lets one
// writer put its text into the staging buffer; the driver pads it.
#pragma once

#include <limits.h>
#include <stdint.h>
#include <wchar.h>

// The driver's staging buffer and the level at which it is written out.
enum : int {
    FMT_STAGE_SIZE = 2248,
    FMT_FLUSH_LEVEL = 1124,
};

// Argument sizes of a conversion.
enum FmtSize : unsigned char {
    FMT_SIZE_NONE,
    FMT_SIZE_64, // ll, q, I64
    FMT_SIZE_32, // l, L, j, t, w, z, I, I32
    FMT_SIZE_16, // h
    FMT_SIZE_8,  // hh
};

// The options of one conversion, reset at every '%'.
struct FmtConversion {
    unsigned char size;  // FmtSize
    bool zeroFlag;       // '0' given
    bool zeroPad;        // '0' given and no '-'
    bool left;           // '-'
    bool alternate;      // '#'
    bool plus;           // '+' given
    bool space;          // blank given
    bool discard;        // '~'
    char sign;           // 0, '+' or ' ' ('+' wins)
    bool hasWidth;
    bool hasPrecision;
    int width;
    int precision;
    bool lowerExp;       // 'e' and 'g'
    bool datePart;       // 'K'
    int position;        // 0, or 1 to 12 for '@A' to '@L'
    char letter;         // the conversion letter
};

// Precision argument of the writers when the conversion gave none.
enum : int { FMT_NO_PRECISION = INT_MIN };

// Digits 0-15, then the prefix letter (16) and the binary exponent letter (17).
extern const char FmtDigitsLower[19];
extern const char FmtDigitsUpper[19];

// Integer conversions 'd', 'i', 'D', 'u', 'U', 'o', 'b', 'B', 'x', 'X', 'p'.
// `value` is the argument already cut to its size (sign-extended for the
// signed letters).  Writes the sign, the '#' prefix and at least `precision`
// digits (the grouped 'D' and 'U' take no precision and pass 1), never more than
// `room` characters in all.  Returns the length.  The UTF-16 twin differs in
// that a 32-bit binary 0 has no digit of its own.
int Fmt_FormatIntegerA(uint64_t value, char *dest, const FmtConversion &conv, int precision, int room);
int Fmt_FormatIntegerW(uint64_t value, wchar_t *dest, const FmtConversion &conv, int precision, int room);

// Floating point; `precision` is FMT_NO_PRECISION for the default of 6.
int Fmt_FormatFixed(double value, char *dest, const FmtConversion &conv, int precision);
int Fmt_FormatExp(double value, char *dest, const FmtConversion &conv, int precision);
int Fmt_FormatGeneral(double value, char *dest, const FmtConversion &conv, int precision);
int Fmt_FormatHexFloat(double value, char *dest, const FmtConversion &conv, int precision,
                       const char *digits);

// Hexadecimal dump of the bytes at `pointer`.  With '#' it fits the dump to
// the width; it may clear conv.alternate and lower conv.width, which the
// driver then pads by.
int Fmt_FormatDump(const void *pointer, char *dest, FmtConversion &conv, int precision,
                   const char *digits);

// Local time stamp of `time` (seconds since 1970); "K" (conv.datePart)
// writes the date first.
int Fmt_FormatTime(int64_t time, char *dest, const FmtConversion &conv, int precision);

// Regroups the number of `length` characters at `text` in place (blanks or,
// with '#', dots every three digits; decimal places by `precision`; right or
// zero padding up to `width`, at most 1024).  Returns the new length.
int Fmt_GroupDigits(int length, char *text, const FmtConversion &conv, int precision, int width);
