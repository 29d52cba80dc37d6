// The formatted output engine: a printf-like driver with the system's own
// format language.  It reads a format and an argument list and hands the
// produced text in runs to a write callback together with an opaque target.
//
// Beyond the C language: '~' takes the argument and prints nothing, '@A' to
// '@L' name argument positions 1 to 12, '#' escapes or dots control
// characters and cuts strings with "...", and the conversions 'b' (binary),
// 'D', 'U', 'F' (grouped digits), 'm', 'M' (hexadecimal dumps) and 'k', 'K'
// (local time stamps); size letters "I64", "I32", "q", "j", "t", "w", "z".
#pragma once

#include <stdarg.h>
#include <wchar.h>

// Takes `count` characters for `target`; returns how many it counts as taken.
typedef int (*FmtWriteFn)(void *target, const char *chars, int count);
typedef int (*FmtWriteFnW)(void *target, const wchar_t *chars, int count);

// Classes (bits 0-4) and flag codes (bits 5-7) of the format characters below 128.
extern const unsigned char FmtClassTable[128];
// Kind 0-22 of each conversion letter (0xFF for other characters).
extern const unsigned char FmtConversionMap[128];
// Escape letter (or low hexadecimal digit) of each control character 0-31.
extern const char FmtEscapeLetters[33];

// Returns the sum of the write results.  An empty format writes nothing.
int Fmt_VPrintA(void *target, FmtWriteFn write, const char *format, va_list args);
int Fmt_PrintA(void *target, FmtWriteFn write, const char *format, ...);

// The UTF-16 twin: format, output and counts in UTF-16 units; 's' and 'c'
// take UTF-16 text, 'S' and 'C' 8-bit text.
int Fmt_VPrintW(void *target, FmtWriteFnW write, const wchar_t *format, va_list args);
int Fmt_PrintW(void *target, FmtWriteFnW write, const wchar_t *format, ...);
