// Text to integer: one parser family for every integer notation the system
// reads (decimal, C prefixes, assembler suffixes, based forms such as 16#FF,
// plain radices), plus readers of bare digit runs.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Digit value of a character code below 128: '0'-'9' 0-9, letters 10-35,
// everything else 127.  Codes of 128 and above are worth 127 as well.
extern const unsigned char DigitValueTable[128];

// Parse flags.  Bits 0-7 hold the mode: a plain radix 2-250 (above 36 with
// the 36 digits only) or one of these.
enum : uint32_t {
    NUM_MODE_PREFIX = 0,      // "0x", "0d", "0o", "0b" prefixes, else decimal
    NUM_MODE_SUFFIX = 1,      // "h", "b", "o" suffixes, else decimal
    NUM_MODE_ANY_OCTAL = 251, // prefixes, based forms and suffixes; leading 0 = octal
    NUM_MODE_ANY = 252,       // prefixes, based forms and suffixes
    NUM_MODE_BASED = 253,     // "16#", "10#", "8#", "2#", else decimal
    NUM_MODE_C_BINARY = 254,  // C notation plus "0b"
    NUM_MODE_C = 255,         // C notation: "0x" hexadecimal, leading 0 octal
    NUM_MODE_MASK = 0xFF,

    NUM_SEP_UNDERSCORE = 0x400,      // '_' may separate digits
    NUM_SEP_APOSTROPHE = 0x800,      // the apostrophe may separate digits
    NUM_EAT_TRAILING_SPACE = 0x1000, // the used count covers following blanks and line ends
    NUM_NO_SPACE_AFTER_MINUS = 0x2000,
    NUM_NO_MINUS = 0x4000,
    NUM_NO_LEADING_SPACE = 0x8000,
};

// Text to integer.  `used` (may be null) receives the characters consumed.
// Overflow wraps; text without digits gives 0.
int Num_ParseIntA(const char *text, uint32_t flags, int *used);
int Num_ParseIntW(const wchar_t *text, uint32_t flags, int *used);
int Num_ParseIntNA(const char *text, int length, uint32_t flags, int *used);
int Num_ParseIntNW(const wchar_t *text, int length, uint32_t flags, int *used);
// The same as a value that must fit an int: false, with `value` left as it
// is, for a number beyond INT_MIN to INT_MAX, however many digits it has.
bool Num_ParseIntCheckedA(const char *text, uint32_t flags, int *value);
bool Num_ParseIntCheckedW(const wchar_t *text, uint32_t flags, int *value);
int64_t Num_ParseInt64A(const char *text, uint32_t flags, int *used);
int64_t Num_ParseInt64W(const wchar_t *text, uint32_t flags, int *used);
int64_t Num_ParseInt64NA(const char *text, int length, uint32_t flags, int *used);
int64_t Num_ParseInt64NW(const wchar_t *text, int length, uint32_t flags, int *used);

// Skips blanks and tabs, then reads hexadecimal digits (no sign, no prefix).
uint32_t Num_ParseHexNA(const char *text, int length);
uint32_t Num_ParseHexNW(const wchar_t *text, int length);

// Reads up to `length` digits of `radix` into a 64-bit value and stores its
// low `destSize` bytes at `dest`; returns the characters read.
int Num_ParseDigitsNA(void *dest, const char *text, int radix, int length, int destSize);
int Num_ParseDigitsNW(void *dest, const wchar_t *text, int radix, int length, int destSize);

// Number of leading digits of `radix` (at most `length`); a negative radix
// also allows and counts one leading '-'.
int Num_CountDigitsNA(const char *text, int radix, int length);
int Num_CountDigitsNW(const wchar_t *text, int radix, int length);
