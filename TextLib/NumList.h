// Number lists: integers read from text into an array of 1- to 4-byte
// elements, from separated values, quoted C array initialisers and
// hexadecimal dump lines with an address or a bracketed label at the start
// of each line, continued over several lines.
#pragma once

#include <stdint.h>
#include <wchar.h>

// List flags.  The fields are built by the functions below.
enum : uint32_t {
    NUMLIST_FILL_ZERO = 0x400,              // the rest of the array is set to 0 bytes
    NUMLIST_FILL_FF = 0x800,                // ... or to 0xFF bytes (without NUMLIST_FILL_ZERO)
    NUMLIST_EOL_CONTINUES = 0x100000,       // a line end continues the list
    NUMLIST_BACKSLASH_CONTINUES = 0x200000, // a backslash before the line end continues it
    NUMLIST_QUOTED = 0x400000,              // the list may start with a double quote
    NUMLIST_NEGATIVE = 0x800000,            // a '-' before a value negates it
};

// Values per line, 0 for any number on one line; any other count reads dump
// lines (an address or a [label] first) in radix 16.
constexpr uint32_t NUMLIST_PER_LINE(int count) { return uint32_t(count) & 0xFF; }
// Element size in bytes, 1 to 4.
constexpr uint32_t NUMLIST_SIZE(int bytes) { return (uint32_t(bytes - 1) & 3) << 8; }
// Radix index: 0 prefixes ("0x", "0b" ...), 1 binary, 2 decimal, 3 octal,
// 4 hexadecimal; 5 to 7 as 0.
constexpr uint32_t NUMLIST_RADIX(int index) { return (uint32_t(index) & 7) << 12; }
// Separator index: 0 none required (blanks, tabs, ':', ';', ',' and '.' are
// skipped between values), 1 ';', 2 '.', 3 ':', 4 ',', 5 none, 6 '-', 7 tab.
constexpr uint32_t NUMLIST_SEPARATOR(int index) { return (uint32_t(index) & 7) << 16; }

// Reads the list into `destination` (capacity elements, stored in the
// machine's byte order, each the low bytes of the value) and returns the
// count stored; values beyond the capacity are read and dropped.  `used`
// (may be null) receives the characters read.
int Num_ParseListA(const char *text, void *destination, int capacity, uint32_t flags, int *used);
int Num_ParseListW(const wchar_t *text, void *destination, int capacity, uint32_t flags, int *used);
