// Replacement of every occurrence of a text or of one character, with a
// bounded output, and a reversible in-place scrambler of text.
//
// Outputs are cut at their capacity (size, the terminator included) and
// terminated whenever size >= 1; size < 1 gives 0 and writes nothing.  The
// NoCase forms fold the ASCII letters only.
#pragma once

#include <stdint.h>

// Copies text to dest with every occurrence of pattern replaced, left to
// right; replacements are not searched again.  An empty pattern replaces
// nothing.  Returns the output length.
int Str_ReplaceAllA(char *dest, const char *text, const char *pattern, const char *replacement,
                    int size);
int Str_ReplaceAllW(wchar_t *dest, const wchar_t *text, const wchar_t *pattern,
                    const wchar_t *replacement, int size);
int Str_ReplaceAllNoCaseA(char *dest, const char *text, const char *pattern,
                          const char *replacement, int size);
int Str_ReplaceAllNoCaseW(wchar_t *dest, const wchar_t *text, const wchar_t *pattern,
                          const wchar_t *replacement, int size);

// The same with the buffer as text and destination.  A replacement longer
// than the pattern works from a heap copy of the text; if that copy cannot
// be made the buffer is left as it is and -1 is returned.
int Str_ReplaceAllInPlaceA(char *buffer, const char *pattern, const char *replacement, int size);
int Str_ReplaceAllInPlaceW(wchar_t *buffer, const wchar_t *pattern, const wchar_t *replacement,
                           int size);
int Str_ReplaceAllNoCaseInPlaceA(char *buffer, const char *pattern, const char *replacement,
                                 int size);
int Str_ReplaceAllNoCaseInPlaceW(wchar_t *buffer, const wchar_t *pattern,
                                 const wchar_t *replacement, int size);

// Copies at most size-1 characters of text with every `from` replaced by
// `to`; returns the length copied.  The NoCase forms replace both cases of
// an ASCII letter.
int Str_ReplaceCharCopyA(char *dest, const char *text, unsigned from, unsigned to, int size);
int Str_ReplaceCharCopyW(wchar_t *dest, const wchar_t *text, unsigned from, unsigned to,
                         int size);
int Str_ReplaceCharCopyNoCaseA(char *dest, const char *text, unsigned from, unsigned to,
                               int size);
int Str_ReplaceCharCopyNoCaseW(wchar_t *dest, const wchar_t *text, unsigned from, unsigned to,
                               int size);

// In place up to the NUL; returns the text's length.
int Str_ReplaceCharA(char *text, unsigned from, unsigned to);
int Str_ReplaceCharW(wchar_t *text, unsigned from, unsigned to);
int Str_ReplaceCharNoCaseA(char *text, unsigned from, unsigned to);
int Str_ReplaceCharNoCaseW(wchar_t *text, unsigned from, unsigned to);

// Rotates every character of minimum..255 within that range by a shift taken
// from the key's bytes in turn (byte i % 4 for the character at i); other
// characters stay.  This hides text from a casual look and protects nothing.
// A length below 0 measures the terminated text; a minimum of 0 or below
// counts as 1.  Returns the length processed.  Unscrambling with the same key
// and minimum restores the text.
int Str_ScrambleA(char *text, uint32_t key, int length, int minimum);
int Str_ScrambleW(wchar_t *text, uint32_t key, int length, int minimum);
int Str_UnscrambleA(char *text, uint32_t key, int length, int minimum);
int Str_UnscrambleW(wchar_t *text, uint32_t key, int length, int minimum);
