// Extended pattern matching: the wildcards '*' (any run) and '?' (any one
// character) plus backslash sequences for character classes, sets, white
// space, line ends, word boundaries and anchors:
//
//   \#hex#  characters of the class mask (zero or more)   \$hex$  one or none
//   \&hex&  exactly one character of the class mask
//   \(set)  one member or none      \<set>  members, zero or more
//   \[set]  exactly one member      \{set}  exactly one non-member
//   \|set|  any run up to the first member, or to where the rest matches
//   \+  blanks, tabs and line ends  \.  blanks and tabs (zero or more)
//   \_  blanks and tabs, \-  line ends: at least one except at the start
//   \a  start of text   \e  end of text   \f  word end   \g  word start
//   \h  hex digit   \m  letter or '_'   \o  letter, digit or '_'   \p  digit
//   \q  a line end (CR LF) or one character from 10 up
//   \w  a whole word   \z  a word starting with a digit
//   \*  \?  \\  the character itself; any other escape is a C escape.
//
// Inside a set, "\" and the closing character stands for that character and
// other backslash escapes are C escapes.  Class masks are CC_ bits in
// hexadecimal; word characters are digits, letters (Latin-1 included) and
// '_'.  A sequence that a span may take less of (\# \$ \( \< \| \+ \. and, two
// characters at least, \_ \-) gives back characters when the rest of the
// pattern needs them.
#pragma once

#include <wchar.h>

const unsigned PAT_NO_CASE = 0x1;         // literals, '?' runs and sets ignore case
const unsigned PAT_DROP_DOT_STAR = 0x2;   // a trailing ".*" is dropped (pattern of 3 or more)
const unsigned PAT_MEASURE = 0x4;         // measure the covered prefix, 0 on failure
const unsigned PAT_NOT_AT_START = 0x8;    // the text does not start a line or field
const unsigned PAT_AFTER_WORD = 0x10;     // the character before the text is a word character
const unsigned PAT_MEASURE_FAIL = 0x20;   // measure as PAT_MEASURE, failure is -1

// 0 when the pattern matches the whole text, 1 when not; measuring: the
// number of characters the pattern covers, or 0 (PAT_MEASURE) or -1
// (PAT_MEASURE_FAIL) on failure.  An empty pattern matches only the empty
// text, or covers 0 characters of any text when measuring.  Lengths of 0 or
// less are empty.  Neither text nor pattern needs a terminator.
//
// The time is polynomial in the lengths: states that failed once are
// remembered (a heap table of one bit per pattern and text position, used
// up to 8 MB).  A pattern that nests more than PAT_MAX_DEPTH alternatives
// (star runs or spans that give back characters) does not match.
const int PAT_MAX_DEPTH = 1000;
int Pat_MatchA(const char *pattern, int patternLength, const char *text, int length,
               unsigned flags);
int Pat_MatchW(const wchar_t *pattern, int patternLength, const wchar_t *text, int length,
               unsigned flags);
