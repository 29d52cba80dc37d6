// Hexadecimal text: bytes to hex digits with grouping and separators and
// back, byte patterns with wildcard nibbles or bits, and hex-dump lines.
// Digits are written as '0' to '9' and 'A' to 'F'.  Every function has an
// 8-bit (A) and a UTF-16 (W) form that differ only in the text's width.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Hex_FromBytes flags.  Bits 0-7: group length in bytes (a blank after
// every group); bits 8-15: separator character after every unit (0: none);
// bits 25-26: unit size 1 << n bytes (used only with a separator).
const uint32_t HEX_GROUP_MASK = 0xFF;
const uint32_t HEX_SEPARATOR_SHIFT = 8;
const uint32_t HEX_UNIT_SHIFT = 25;
const uint32_t HEX_GROUP_END_BLANK = 0x8000000;  // a blank instead of the separator at group ends
const uint32_t HEX_NO_LAST_SEPARATOR = 0x10000000;
const uint32_t HEX_COLON_PREFIX = 0x20000000;
const uint32_t HEX_REVERSED = 0x40000000;        // units (or the whole block) last byte first
const uint32_t HEX_TERMINATE = 0x80000000;

// Writes count bytes as hex text; returns the characters written (the
// terminator not counted).  The buffer must hold three characters per byte
// plus the prefix, group blanks and the terminator.
int Hex_FromBytesA(const void *bytes, char *buffer, int count, uint32_t flags);
int Hex_FromBytesW(const void *bytes, wchar_t *buffer, int count, uint32_t flags);

// Hex_ToBytes flags.  Bits 0-15: the most bytes to store; bits 16-19:
// separators allowed between bytes; bits 20-27: fill byte (with HEX_FILL).
const uint32_t HEX_MOST_MASK = 0xFFFF;
const uint32_t HEX_ALLOW_COLON = 0x10000;
const uint32_t HEX_ALLOW_MINUS = 0x20000;
const uint32_t HEX_ALLOW_DOT = 0x40000;
const uint32_t HEX_ALLOW_COMMA = 0x80000;
const uint32_t HEX_FILL_SHIFT = 20;
const uint32_t HEX_QUOTED = 0x10000000;    // "text" gives one byte per character
const uint32_t HEX_KEEP_COLON = 0x20000000; // a leading ':' is not skipped
const uint32_t HEX_FILL = 0x40000000;      // fill the rest up to the most bytes

// Reads hex text into bytes; returns the bytes stored (without the fill).
// used (may be null) receives the characters consumed, trailing blanks and
// tabs included.  Pairs of digits make a byte; a lone digit is a byte of
// its own.
int Hex_ToBytesA(void *buffer, uint32_t flags, const char *text, int *used);
int Hex_ToBytesW(void *buffer, uint32_t flags, const wchar_t *text, int *used);

// Reads pattern text into values and masks (a mask bit 0 matches anything);
// returns the pattern bytes.  flags: bits 0-27 the most bytes, HEX_QUOTED.
// Hex digits, '?' for a wildcard digit, '#' or ':' for binary digits up to
// the next blank.
int Hex_ToPatternA(void *values, void *masks, uint32_t flags, const char *text, int *used);
int Hex_ToPatternW(void *values, void *masks, uint32_t flags, const wchar_t *text, int *used);

// Hex_FromPattern flags: bits 0-7 group length, bits 8-15 separator after
// every byte, HEX_PATTERN_COLON ':' instead of '#' before bit patterns (8-bit
// form only), HEX_TRIM_END, HEX_COLON_PREFIX, HEX_REVERSED, HEX_TERMINATE.
const uint32_t HEX_PATTERN_COLON = 0x1000000;
const uint32_t HEX_TRIM_END = 0x10000000;

// Writes a byte pattern as text within capacity characters (one of them
// kept for the terminator with HEX_TERMINATE); returns the characters
// written.  A byte whose mask is whole nibbles takes two characters, any
// other nine ('#' and eight binary digits).
int Hex_FromPatternA(char *buffer, int capacity, const void *values, const void *masks,
                     int count, uint32_t flags);
int Hex_FromPatternW(wchar_t *buffer, int capacity, const void *values, const void *masks,
                     int count, uint32_t flags);

// Hex_DumpLine flags.
const uint32_t DUMP_GROUP_MASK = 0x3F;         // bytes per group
const uint32_t DUMP_UNITS_REVERSED = 0x40;
const uint32_t DUMP_ADDRESS_H = 0x80;          // 'h' after the address
const uint32_t DUMP_ADDRESS_DIGITS_SHIFT = 8;  // bits 8-11: hex address digits
const uint32_t DUMP_DECIMAL_TAB = 0x1000;      // tab before the decimal address
const uint32_t DUMP_DECIMAL_BLANK = 0x2000;    // blank before the decimal address
const uint32_t DUMP_NO_TEXT = 0x4000;          // no text column
const uint32_t DUMP_FILL_TABS = 0x8000;        // fills are tabs, not blanks
const uint32_t DUMP_FILL_BEFORE_SHIFT = 16;    // bits 16-19: fills before the bytes
const uint32_t DUMP_FILL_AFTER_SHIFT = 20;     // bits 20-23: fills after the bytes
const uint32_t DUMP_BLANK_SEPARATOR = 0x1000000;
const uint32_t DUMP_DECIMAL_PARENS = 0x8000000;
const uint32_t DUMP_DECIMAL_DIGITS_SHIFT = 28; // bits 28-31: decimal address digits

// Writes one dump line: the address, min(available, perLine) bytes padded
// to perLine, and the text column; returns its length.  The line is
// terminated; the buffer must hold it (about 4 characters per byte plus
// the addresses and fills).
int Hex_DumpLineA(char *buffer, uint32_t address, const void *bytes, int available,
                  int perLine, uint32_t flags);
int Hex_DumpLineW(wchar_t *buffer, uint32_t address, const void *bytes, int available,
                  int perLine, uint32_t flags);
