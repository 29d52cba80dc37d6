// Matching names against wildcard patterns: '*' stands for any run of
// characters (also none), '?' for exactly one character.
#pragma once

#include <wchar.h>

const unsigned WILD_NO_CASE = 0x1;      // letters compare case-insensitively
const unsigned WILD_STAR_DOT_STAR = 0x2; // a trailing "*.*" matches like "*"
const unsigned WILD_PREFIX = 0x4;       // measure the text prefix the pattern covers
const unsigned WILD_PREFIX_FAIL = 0x20; // measure as WILD_PREFIX, failure is -1

// 0 when the pattern matches the whole text, 1 when not.  In the measuring
// modes the number of text characters the pattern covers (the shortest
// way), or on failure 0 (WILD_PREFIX) or -1 (WILD_PREFIX_FAIL).  Lengths of
// 0 or less are empty; an empty pattern matches only the empty text, or in
// a measuring mode covers 0 characters of any text.  Runs in time
// proportional to pattern length times text length.
int Wild_MatchA(const char *pattern, int patternLength, const char *text, int length,
                unsigned flags);
int Wild_MatchW(const wchar_t *pattern, int patternLength, const wchar_t *text, int length,
                unsigned flags);

// The 1-based number of the first pattern of the list that matches the text
// (by Wild_MatchA with the flags); -1 when none matches; 0 for a null or
// empty list.  Separator 0 reads the list as a double-NUL-terminated
// multi-string.
int Wild_MatchListA(const char *text, int length, const char *patterns, unsigned flags,
                    int separator);
int Wild_MatchListW(const wchar_t *text, int length, const wchar_t *patterns, unsigned flags,
                    int separator);

// Zero-terminated text and pattern: 0 when the pattern matches, non-zero
// otherwise.  The NoCase forms take the ASCII capitals as small letters.
int Wild_MatchSimpleA(const char *text, const char *pattern);
int Wild_MatchSimpleW(const wchar_t *text, const wchar_t *pattern);
int Wild_MatchSimpleNoCaseA(const char *text, const char *pattern);
int Wild_MatchSimpleNoCaseW(const wchar_t *text, const wchar_t *pattern);
