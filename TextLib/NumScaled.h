// Numbers with decimal prefix letters: a 64-bit count written short, the way
// file sizes and rates are shown (512 Byte, 1.5 kB, 2.5 M).  The value is
// divided by 1000 (or 1024) until its integer part is below 10^k; the
// remainder gives the fraction digits, truncated, and the number of
// divisions together with the unit the input counts in gives the prefix.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Style word.
enum : uint32_t {
    NUMSCALE_SIGNED = 0x1,           // the value is signed
    NUMSCALE_TRIM_ZEROS = 0x2,       // drop trailing fraction zeros (never in fixed width)
    NUMSCALE_UNIT = 0x4,             // append the prefix letter and the unit
    NUMSCALE_BLANK = 0x8,            // a blank between the number and the prefix
    NUMSCALE_FIXED_WIDTH = 0x800000, // integer field of k digits, units of equal width
    NUMSCALE_STEP_1024 = 0x80000000, // steps of 1024 instead of 1000
};

// Fields of the style word.
constexpr uint32_t NUMSCALE_FRACTION(int digits) { return (uint32_t(digits) & 0xF) << 4; }
constexpr uint32_t NUMSCALE_LIMIT(int k) { return (uint32_t(k) & 0xF) << 8; }
constexpr uint32_t NUMSCALE_INPUT_INDEX(int index) { return (uint32_t(index) & 0xF) << 12; }
constexpr uint32_t NUMSCALE_POINT(unsigned ch) { return (ch & 0x7F) << 16; }     // 0: '.'
constexpr uint32_t NUMSCALE_SEPARATOR(unsigned ch) { return (ch & 0x7F) << 24; } // 0: none

// Scale indexes: 0 'y' ... 6 the micro sign (0xB5), 7 'm', 8 none, 9 'k',
// 10 'M' ... 14 'E'.  Plain units count at index 8, thousands at 9, nano-units
// at 5.  Scaling stops at 'E'; an input index of 15 has the prefix '?'.
constexpr int NUMSCALE_INDEX_PLAIN = 8;

// The unit argument that stands for byte counts: "Byte" without a prefix,
// "B" after one.
inline const char *const NUMSCALE_BYTES_A = reinterpret_cast<const char *>(1);
inline const wchar_t *const NUMSCALE_BYTES_W = reinterpret_cast<const wchar_t *>(1);

// The buffer holds this many characters plus the length of the unit text.
constexpr int NUMSCALE_TEXT_MAX = 64;

// Writes the value under the style with the unit (a text, NUMSCALE_BYTES_A/W
// or null for none) and returns the length, the terminator not counted.
// `scale` (may be null) receives the final scale index.
int Num_FormatScaledA(int64_t value, char *buffer, uint32_t style, const char *unit, int *scale);
int Num_FormatScaledW(int64_t value, wchar_t *buffer, uint32_t style, const wchar_t *unit,
                      int *scale);
