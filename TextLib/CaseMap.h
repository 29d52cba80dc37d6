// Letter case through optional process-wide case maps: case-insensitive
// comparison, comparison with '?' wildcards, and case conversion in place.
//
// A case map is a table of 0x3000 16-bit entries; entry c is what unit c
// becomes.  8-bit functions use the low byte of entry c for byte c, wide
// functions map units below 0x3000 and leave the others alone.  Without
// installed maps only the ASCII letters change case.
//
// All case-insensitive orderings fold to small letters, narrow and wide
// alike, so that a list sorted with one of these comparisons is found again
// by a search with another ('_' sorts before the letters).  Counted
// comparisons compare all n characters, embedded NULs included.
#pragma once

#include <stdint.h>
#include <wchar.h>

struct CaseMapTables {
    const uint16_t *upper;
    const uint16_t *lower;
};

const int CASEMAP_SIZE = 0x3000;

// Installs both maps of the pair, or removes both when given null.
void Str_SetCaseTables(const CaseMapTables *tables);

// Negative, 0 or positive: a before, equal to or after b.  A count of 0 or
// less compares equal.  Exact comparisons: narrow -1/0/1 over unsigned
// bytes, wide Mem_CompareW.
int Str_CompareCaseNA(const char *a, const char *b, int n, bool noCase);
int Str_CompareCaseNW(const wchar_t *a, const wchar_t *b, int n, bool noCase);
int Str_CompareNoCaseNA(const char *a, const char *b, int n);
int Str_CompareNoCaseNW(const wchar_t *a, const wchar_t *b, int n);
int Str_CompareNoCaseA(const char *a, const char *b);
int Str_CompareNoCaseW(const wchar_t *a, const wchar_t *b);

// The first argument is a pattern piece in which '?' matches any character;
// 0 when all n positions agree, else the difference of the first differing
// pair.
int Str_CompareQNA(const char *pattern, const char *text, int n, bool noCase);
int Str_CompareQNW(const wchar_t *pattern, const wchar_t *text, int n, bool noCase);
int Str_CompareQExactNA(const char *pattern, const char *text, int n);
int Str_CompareQExactNW(const wchar_t *pattern, const wchar_t *text, int n);

// Case conversion in place; each returns its text.
char *Str_UpperA(char *text);
wchar_t *Str_UpperW(wchar_t *text);
char *Str_UpperNA(char *text, int n);
wchar_t *Str_UpperNW(wchar_t *text, int n);
char *Str_LowerA(char *text);
wchar_t *Str_LowerW(wchar_t *text);
char *Str_LowerNA(char *text, int n);
wchar_t *Str_LowerNW(wchar_t *text, int n);
