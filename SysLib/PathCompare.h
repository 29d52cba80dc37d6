// Path comparison in the order of file lists: separators before every other
// character, a path that ends before one that goes on into a deeper folder,
// accented letters next to their base letters, and optionally numbers by
// value.  Results are negative, 0 or positive; only the sign matters.
#pragma once

#include <windows.h>

// Collation weights (256 each) by 8-bit code: 0 the end of the text, 1 a
// separator, below 0x200 punctuation, digits carry the bit 0x80.
extern const WORD *const PathCollateNoCase;
extern const WORD *const PathCollate;

int Path_CompareNoCaseA(const char *a, const char *b);
int Path_CompareNoCaseW(const wchar_t *a, const wchar_t *b);
int Path_CompareNoCaseNA(const char *a, const char *b, int lengthA, int lengthB);
int Path_CompareNoCaseNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB);
int Path_CompareA(const char *a, const char *b);
int Path_CompareW(const wchar_t *a, const wchar_t *b);
int Path_CompareNA(const char *a, const char *b, int lengthA, int lengthB);
int Path_CompareNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB);
int Path_CompareNaturalNoCaseA(const char *a, const char *b);
int Path_CompareNaturalNoCaseW(const wchar_t *a, const wchar_t *b);
int Path_CompareNaturalNoCaseNA(const char *a, const char *b, int lengthA, int lengthB);
int Path_CompareNaturalNoCaseNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB);
int Path_CompareNaturalA(const char *a, const char *b);
int Path_CompareNaturalW(const wchar_t *a, const wchar_t *b);
int Path_CompareNaturalNA(const char *a, const char *b, int lengthA, int lengthB);
int Path_CompareNaturalNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB);

// Flags: 1 the first path and 2 the second made full paths first, 0x10
// both normalised, 4 without regard to case, 8 numbers by value.  A path
// whose full or normalised form cannot be had is compared as written.
int Path_CompareExA(const char *a, const char *b, int flags);
int Path_CompareExW(const wchar_t *a, const wchar_t *b, int flags);
