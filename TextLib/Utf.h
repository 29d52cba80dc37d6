// UTF-8, UTF-16 and Latin-1 code units and whole-text conversions.
//
// Nothing is ever rejected: a byte that does not start a valid UTF-8
// sequence stands for the Latin-1 character of its value, an unpaired
// surrogate for a code point of its own, and narrowing to Latin-1 maps code
// points above 255 to 0xFF.  The decoder checks only the bit patterns of the
// sequences, so overlong forms and values up to 0x1FFFFF are taken as they
// stand.
#pragma once

#include <string>

// --- Code-unit primitives (no terminators written) ---------------------------

// Decodes the sequence at text; returns its length (1-4) and stores the code
// point.  A NUL decodes to 0 with length 1.
int Utf8_Decode(const char *text, unsigned &codePoint);
// Decodes the sequence that ends at end, looking back no further than start;
// returns its length (1-4), or 0 (code point 0) when end is start.
int Utf8_DecodePrev(const char *start, const char *end, unsigned &codePoint);
// Length of the sequence at text by the rules of Utf8_Decode.
int Utf8_SequenceLength(const char *text);
// The same, taking every byte at or beyond n as not continuing a sequence;
// 0 when n <= 0.
int Utf8_SequenceLengthN(const char *text, int n);
// 1 below 0x80, 2 below 0x800, 3 below 0x10000, else 4.
int Utf8_EncodedLength(unsigned codePoint);
// Writes 1-4 bytes; returns the count.
int Utf8_Encode(char *out, unsigned codePoint);

// Decodes the character at text; returns the units used (1 or 2).  A
// surrogate that is not part of a pair decodes to 0x10000 + ((u & 0x3FF) << 10).
int Utf16_Decode(const wchar_t *text, unsigned &codePoint);
// Decodes the character that ends at end, looking back no further than
// start; returns its units (1 or 2), or 0 (code point 0) when end is start.
int Utf16_DecodePrev(const wchar_t *start, const wchar_t *end, unsigned &codePoint);
// 2 for a high surrogate followed by a low surrogate, else 1.
int Utf16_SequenceLength(const wchar_t *text);
// The same within n units (a pair cut by n counts 1); 0 when n <= 0.
int Utf16_SequenceLengthN(const wchar_t *text, int n);
// 1 below 0x10000 (and above 0x10FFFF, see Utf16_Encode), else 2.
int Utf16_EncodedLength(unsigned codePoint);
// Writes one unit, or a surrogate pair from 0x10000 to 0x10FFFF; returns the
// count.  Values above 0x10FFFF, which UTF-16 cannot express, become the
// replacement character U+FFFD.
int Utf16_Encode(wchar_t *out, unsigned codePoint);

// --- Whole-text conversions ---------------------------------------------------
//
// size is the output capacity in bytes or units including the terminator; the
// input ends at a NUL and, in the N forms, after n bytes or units, which are
// never read beyond.  The result is the output length without the
// terminator.  A size of 0 or below writes nothing and returns 0 (the Count
// forms then store 0 too); any size of at least 1 receives the terminator.
// Characters that do not fit are left out at the end, never cut in the middle:
// UTF-8 output starts a character only while at least 5 bytes are free,
// UTF-16 output only while 3 units are free, Latin-1 output while 2 bytes are
// free.

int Utf8_FromLatin1(char *buffer, const char *text, int size);
int Utf8_FromLatin1N(char *buffer, const char *text, int size, int n);
// used receives the number of input characters converted.
int Utf8_FromLatin1Count(char *buffer, const char *text, int size, int &used);
int Utf8_FromLatin1CountN(char *buffer, const char *text, int size, int &used, int n);

// A surrogate pair becomes one 4-byte sequence; every other unit, a lone
// surrogate included, is encoded as its own value.
int Utf8_FromUtf16(char *buffer, const wchar_t *text, int size);
int Utf8_FromUtf16N(char *buffer, const wchar_t *text, int size, int n);
// count receives the number of characters (code points) converted.
int Utf8_FromUtf16Count(char *buffer, const wchar_t *text, int size, int &count);
int Utf8_FromUtf16CountN(char *buffer, const wchar_t *text, int size, int &count, int n);

// The input ends where a code point 0 is decoded.
int Utf8_ToLatin1(char *buffer, const char *text, int size);
int Utf8_ToLatin1N(char *buffer, const char *text, int size, int n);
int Utf8_ToUtf16(wchar_t *dest, const char *text, int size);
int Utf8_ToUtf16N(wchar_t *dest, const char *text, int size, int n);

// The same for whole strings (the UTF-8 input ends at a NUL).
std::string Utf8_FromUtf16String(const std::wstring &text);
std::wstring Utf8_ToUtf16String(const std::string &text);

// Unit by unit: each unit above 255, surrogates included, becomes 0xFF.
int Utf16_ToLatin1N(char *buffer, const wchar_t *text, int size, int n);
int Utf16_FromLatin1N(wchar_t *dest, const char *text, int size, int n);
