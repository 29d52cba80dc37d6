// A 256-bit set of byte values and the scans over it; also the searches for
// the last character of a set given as a string of characters.
//
// Wide functions look every UTF-16 unit above 255 up as the value 255, so all
// such units share the membership of 0xFF.
#pragma once

#include <stdint.h>

// Value c is a member when bit (c % 32) of words[c / 32] is set.
struct CharSet {
    uint32_t words[8];
};

// Flags of CharSet_BuildA/W.
constexpr unsigned CHARSET_KEEP = 1;   // change the set as it is, without clearing it first
constexpr unsigned CHARSET_REMOVE = 2; // remove the characters instead of adding them

void CharSet_BuildA(CharSet *set, const char *chars, unsigned flags);
void CharSet_BuildW(CharSet *set, const wchar_t *chars, unsigned flags);

// Leading members (Span) or non-members (CSpan); NUL always stops.
int CharSet_SpanA(const char *text, const CharSet *set);
int CharSet_SpanW(const wchar_t *text, const CharSet *set);
int CharSet_SpanNA(const char *text, const CharSet *set, int n);
int CharSet_SpanNW(const wchar_t *text, const CharSet *set, int n);
int CharSet_CSpanA(const char *text, const CharSet *set);
int CharSet_CSpanW(const wchar_t *text, const CharSet *set);
int CharSet_CSpanNA(const char *text, const CharSet *set, int n);
int CharSet_CSpanNW(const wchar_t *text, const CharSet *set, int n);

// Index just past the first member; index of a NUL met first; n when neither.
int CharSet_SkipPastA(const char *text, const CharSet *set);
int CharSet_SkipPastW(const wchar_t *text, const CharSet *set);
int CharSet_SkipPastNA(const char *text, const CharSet *set, int n);
int CharSet_SkipPastNW(const wchar_t *text, const CharSet *set, int n);

// Index of the first member.  NUL is an ordinary character: the terminated
// forms stop at the end of the text only when value 0 is a member.
int CharSet_FindA(const char *text, const CharSet *set);
int CharSet_FindW(const wchar_t *text, const CharSet *set);
int CharSet_FindNA(const char *text, const CharSet *set, int n);
int CharSet_FindNW(const wchar_t *text, const CharSet *set, int n);

// Members (non-members) before `end`, at most n, counted backwards.
int CharSet_SpanBackNA(const char *end, const CharSet *set, int n);
int CharSet_SpanBackNW(const wchar_t *end, const CharSet *set, int n);
int CharSet_CSpanBackNA(const char *end, const CharSet *set, int n);
int CharSet_CSpanBackNW(const wchar_t *end, const CharSet *set, int n);

// Last character of `text` that is (Of) or is not (NotOf) among the
// characters of the terminated text `chars`; -1 when none.  `length` is the
// text's length, -1 measures the terminated text.  In the wide forms a unit
// above 255 matches only the same unit in `chars`.
int Str_FindLastOfA(const char *text, const char *chars, int length);
int Str_FindLastOfW(const wchar_t *text, const wchar_t *chars, int length);
int Str_FindLastNotOfA(const char *text, const char *chars, int length);
int Str_FindLastNotOfW(const wchar_t *text, const wchar_t *chars, int length);
// As above, but index 0 is never tested and 0 is the result for none.
int Str_FindLastOfOrZeroA(const char *text, const char *chars, int length);
int Str_FindLastOfOrZeroW(const wchar_t *text, const wchar_t *chars, int length);
int Str_FindLastNotOfOrZeroA(const char *text, const char *chars, int length);
int Str_FindLastNotOfOrZeroW(const wchar_t *text, const wchar_t *chars, int length);
