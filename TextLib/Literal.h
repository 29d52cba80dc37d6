// C string and character literals: decoding backslash escapes, reading a
// whole literal into bytes, UTF-8 or UTF-16, and writing bytes, UTF-8 or
// UTF-16 text as a literal that a C compiler reads back to the same text.
#pragma once

#include <stdint.h>
#include <wchar.h>

// Literal flags: the high bits of Lit_Unescape's capacity argument and the
// flags of Lit_Escape.
enum : uint32_t {
    LIT_SHORT_HEX = 0x04000000,     // writing: \xHH instead of \x0HH
    LIT_UTF8 = 0x08000000,          // reading: UTF-8 output; writing: UTF-8 source
    LIT_UTF16 = 0x10000000,         // reading: UTF-16 output; writing: UTF-16 source
    LIT_NO_QUOTES = 0x20000000,     // no surrounding double quotes
    LIT_HEX_ESCAPES = 0x40000000,   // writing: every escape in hexadecimal
    LIT_BASIC_ESCAPES = 0x80000000, // writing: letter escapes only for \\ \" \r \n
    LIT_CAPACITY_MASK = 0x07FFFFFF,
};

// The character at `text`, or the value of the escape that starts there
// (letter escape, up to three octal digits, 'x' and up to three hexadecimal
// digits), cut to 8 bits (the wide form: hexadecimal escapes and characters
// to 16 bits).  `used` (may be null) receives the characters read.
int Lit_DecodeEscapeA(const char *text, int *used);
int Lit_DecodeEscapeW(const wchar_t *text, int *used);

// Decodes a literal from terminated text.  The low 27 bits of
// `capacityAndFlags` are the capacity in bytes; the output is bytes, or with
// LIT_UTF8 / LIT_UTF16 UTF-8 or UTF-16.  A quoted literal ends at its
// closing quote; literals written directly one after the other ("a""b")
// read as one.  A terminator follows only when room remains.  Returns the
// bytes written; `used` (may be null) receives the source characters read.
int Lit_UnescapeA(void *dest, uint32_t capacityAndFlags, const char *source, int *used);
int Lit_UnescapeW(void *dest, uint32_t capacityAndFlags, const wchar_t *source, int *used);

// Writes `sourceLength` bytes of source (bytes, or with LIT_UTF8 / LIT_UTF16
// UTF-8 or UTF-16 text) as one literal into `dest` of `destSize` characters,
// terminated when room remains.  Returns the characters written.  The 8-bit
// writer leaves out characters above U+00FF.
int Lit_EscapeA(char *dest, int destSize, const void *source, int sourceLength, uint32_t flags);
int Lit_EscapeW(wchar_t *dest, int destSize, const void *source, int sourceLength, uint32_t flags);

// Writes one character as a character literal (flags 0: with apostrophes)
// or in the form it takes inside a string literal (other flags), then a
// terminator.  Returns the characters written.
int Lit_FromCharA(unsigned ch, char *out, int flags);
int Lit_FromCharW(unsigned ch, wchar_t *out, int flags);
