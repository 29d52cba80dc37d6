// Renaming by wildcard pattern, in the manner of a command-line rename: in
// the rename pattern '*' keeps a stretch of the old name, '?' keeps one
// character, other characters are written as they stand, and dots align
// the parts before and after the next (or the last) dot of the old name.
// A substitution "|old|new|" replaces a stretch of the old name that
// matches old ('*' and '?' allowed, compared case-insensitively) by new.
//
// Examples: "*.bak" makes "file.bak" of "file.txt", "???.txt" makes
// "fil.txt" of "file.txt", "*|txt|doc|" makes "file.doc" of "file.txt".
#pragma once

#include <wchar.h>

// Flags of Ren_DerivePattern.
const unsigned REN_DERIVE_PLAIN_DOTS = 0x2; // dots are converted like other characters
const unsigned REN_DERIVE_STAR_EACH = 0x4;  // every converted character is its own '*'
const unsigned REN_DERIVE_LITERAL = 0x8;    // characters are copied as they stand

// Flags of Ren_ApplyPattern.
const unsigned REN_NO_CASE = 0x1;      // the wildcard tests against the old name ignore case
const unsigned REN_PLAIN_DOTS = 0x2;   // no dot alignment; a '?' may copy a dot
const unsigned REN_MATCH_FIRST = 0x8;  // the old name must match the pattern as a wildcard
                                       // pattern (Pat_Match) or the call fails

// Writes the wildcard pattern that the names a rename pattern applies to
// must match: a substitution contributes its old text, '.' and '?' stay,
// every other character becomes '*' (a run of them one '*' unless
// REN_DERIVE_STAR_EACH).  "*.bak" derives "*.", "x|a|b|y" derives "*a*".
// Returns the length written; the output is cut to its size and always
// terminated when the size is at least 1; a size below 2 returns 0.
int Ren_DerivePatternA(const char *pattern, char *out, int size, unsigned flags);
int Ren_DerivePatternW(const wchar_t *pattern, wchar_t *out, int size, unsigned flags);

// Makes the new name of the old name (length characters) by the rename
// pattern.  Returns its length, or -1 with the empty text when the pattern
// cannot be applied or the new name and its terminator do not fit in size
// characters; a new name is never cut, so a size of 1 holds only an empty
// new name.  A size of 0 or less writes nothing and returns -1.
int Ren_ApplyPatternA(const char *pattern, int length, const char *name, char *out, int size,
                      unsigned flags);
int Ren_ApplyPatternW(const wchar_t *pattern, int length, const wchar_t *name, wchar_t *out,
                      int size, unsigned flags);
