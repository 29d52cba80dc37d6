// Integer to text in the notations the integer parser reads: decimal,
// prefixed and suffixed hexadecimal, binary and octal, the based forms and
// plain radices, with minimum, maximum and field widths.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Format style.  Bits 0-7 hold the style (or the radix with NUMFMT_RADIX),
// bits 8-13 a count n whose meaning the flags choose.
enum : uint32_t {
    NUMFMT_SIGNED = 0,    // decimal, '-' before a negative value
    NUMFMT_0X = 1,        // "0x" hexadecimal
    NUMFMT_0B = 2,        // "0b" binary
    NUMFMT_0O = 3,        // "0o" octal
    NUMFMT_H = 4,         // hexadecimal with 'h' (and a leading 0 before a letter)
    NUMFMT_B = 5,         // binary with 'b'
    NUMFMT_O = 6,         // octal with 'o'
    NUMFMT_16HASH = 7,    // "16#" hexadecimal
    NUMFMT_2HASH = 8,     // "2#" binary
    NUMFMT_8HASH = 9,     // "8#" octal
    NUMFMT_10HASH = 10,   // "10#" decimal
    NUMFMT_UNSIGNED = 15, // 11-255: unsigned decimal
    NUMFMT_STYLE_MASK = 0xFF,

    NUMFMT_COUNT_SHIFT = 8,
    NUMFMT_COUNT_MASK = 0x3F00,
    NUMFMT_MAX_DIGITS = 0x4000, // n is also the maximum number of digits
    NUMFMT_RADIX = 0x8000,      // no prefix or suffix; bits 0-7 are the radix (2-36)
    NUMFMT_WIDTH = 0x10000,     // n is a field width padded with blanks on the left
};

// The count field of a style word (1-63).
constexpr uint32_t NUMFMT_COUNT(int n) { return (uint32_t(n) << NUMFMT_COUNT_SHIFT) & NUMFMT_COUNT_MASK; }

// Write `value` to `buffer` (which must hold the longest result of the style,
// at most 70 characters) and return the length, the terminator not counted.
int Num_FormatIntA(int32_t value, char *buffer, uint32_t style);
int Num_FormatIntW(int32_t value, wchar_t *buffer, uint32_t style);
int Num_FormatInt64A(int64_t value, char *buffer, uint32_t style);
int Num_FormatInt64W(int64_t value, wchar_t *buffer, uint32_t style);
