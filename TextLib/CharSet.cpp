/*
 * Scans text against a 256-bit set, with each algorithm written once as a template and exposed in
 * 8-bit and wide forms. A caller fills a CharSet with CharSet_BuildA/W first, and the scans then
 * only read it. Characters pass through Unit and then SetValue, so that signed chars and wide
 * units both land on an index from 0 to 255. The Str_FindLast functions need no prior build: they
 * make a private set on the stack from their own string of characters.
 */
#include "TextLib/CharSet.h"

#include <limits.h>

#include "TextLib/CharUnit.h"

namespace {

using textlib::TextLength;
using textlib::Unit;

// Keeps the index inside the eight words: 0x20AC becomes 255, which is word 7, bit 31, whereas
// unclamped it would select word 261.
inline unsigned SetValue(unsigned u)
{
    return u > 255 ? 255 : u;
}

inline bool IsMember(const CharSet *set, unsigned u)
{
    const unsigned v = SetValue(u);
    // For 'A' (65) this tests bit 1 of word 2, since 65 >> 5 is 2 and 65 & 31 is 1.
    return (set->words[v >> 5] >> (v & 31)) & 1;
}

// The terminator ends the list, so value 0 cannot be added or removed here; a caller that wants
// NUL as a member must set bit 0 of words[0] itself.
template <class C>
void Build(CharSet *set, const C *chars, unsigned flags)
{
    // With CHARSET_KEEP the old words are read and modified, so the set must already be
    // initialised. CHARSET_REMOVE without it leaves an empty set.
    if ((flags & CHARSET_KEEP) == 0)
        for (uint32_t &word : set->words)
            word = 0;
    for (; *chars; ++chars) {
        const unsigned v = SetValue(Unit(*chars));
        const uint32_t bit = uint32_t(1) << (v & 31);
        // A wide unit above 255 acts on bit 255, so removing one such unit removes them all,
        // together with 0xFF.
        if (flags & CHARSET_REMOVE)
            set->words[v >> 5] &= ~bit;
        else
            set->words[v >> 5] |= bit;
    }
}

// Leading characters that are members (`members` true) or non-members; NUL
// always stops.
template <class C>
int Span(const C *text, const CharSet *set, int n, bool members)
{
    int i = 0;
    // The bound is tested before the read. The NUL test is separate from membership because NUL is
    // normally a non-member, and a CSpan would otherwise run on past the terminator.
    while (i < n && text[i] != 0 && IsMember(set, Unit(text[i])) == members)
        ++i;
    return i;
}

// `end` points just past the last character, so the first one read is end[-1]. NUL does not stop
// this scan: n must not exceed the number of characters that precede `end`.
template <class C>
int SpanBack(const C *end, const CharSet *set, int n, bool members)
{
    int count = 0;
    while (count < n && IsMember(set, Unit(end[-1 - count])) == members)
        ++count;
    return count;
}

template <class C>
int SkipPast(const C *text, const CharSet *set, int n)
{
    // Without this a negative n would come back as the result through the final return.
    if (n <= 0)
        return 0;
    for (int i = 0; i < n; ++i) {
        const unsigned u = Unit(text[i]);
        // Tested before membership, so that a set containing 0 still yields the index of the NUL
        // and not the position after it.
        if (u == 0)
            return i;
        if (IsMember(set, u))
            return i + 1;
    }
    return n;
}

// There is no NUL test, so with INT_MAX as n the text must contain a member, or the set must
// contain 0. A miss returns n, and a zero or negative n returns 0.
template <class C>
int Find(const C *text, const CharSet *set, int n)
{
    int i = 0;
    while (i < n && !IsMember(set, Unit(text[i])))
        ++i;
    return i;
}

// Whether a character is among `chars`.  A wide unit above 255 is looked up in
// the characters themselves, since the set holds them all as 255.
template <class C>
bool InChars(const CharSet &set, const C *chars, unsigned u)
{
    if (u <= 255)
        return IsMember(&set, u);
    // Reached only by wide text, since an 8-bit unit never exceeds 255. FindLast leaves these
    // units out of the set, so the list itself has to be searched.
    for (; *chars; ++chars)
        if (Unit(*chars) == u)
            return true;
    return false;
}

// Walks from the last character down to `lowest` and returns the index of the
// first character whose membership in `chars` equals `among`, else `none`.
template <class C>
int FindLast(const C *text, const C *chars, int length, bool among, int lowest, int none)
{
    // Any negative length, not just -1, has the terminated text measured.
    if (length < 0)
        length = TextLength(text);
    // Units above 255 stay out of the set: they are matched by value in
    // `chars`, so that they do not stand in for 0xFF.
    CharSet set = {};
    for (const C *c = chars; *c; ++c) {
        const unsigned u = Unit(*c);
        if (u <= 255)
            set.words[u >> 5] |= uint32_t(1) << (u & 31);
    }
    // An empty text skips the loop and gives `none`. For "a/b" with "/" and `among` true, index 2
    // fails and index 1 is returned. With an empty `chars` every character counts as not among
    // them, so a NotOf search returns the last index.
    for (int i = length - 1; i >= lowest; --i)
        if (InChars(set, chars, Unit(text[i])) == among)
            return i;
    return none;
}

} // namespace

void CharSet_BuildA(CharSet *set, const char *chars, unsigned flags) { Build(set, chars, flags); }
void CharSet_BuildW(CharSet *set, const wchar_t *chars, unsigned flags) { Build(set, chars, flags); }

// INT_MAX stands for "no limit" in the forms without n, leaving the terminator to end the scan.
int CharSet_SpanA(const char *text, const CharSet *set) { return Span(text, set, INT_MAX, true); }
int CharSet_SpanW(const wchar_t *text, const CharSet *set) { return Span(text, set, INT_MAX, true); }
int CharSet_SpanNA(const char *text, const CharSet *set, int n) { return Span(text, set, n, true); }
int CharSet_SpanNW(const wchar_t *text, const CharSet *set, int n) { return Span(text, set, n, true); }
int CharSet_CSpanA(const char *text, const CharSet *set) { return Span(text, set, INT_MAX, false); }
int CharSet_CSpanW(const wchar_t *text, const CharSet *set) { return Span(text, set, INT_MAX, false); }
int CharSet_CSpanNA(const char *text, const CharSet *set, int n) { return Span(text, set, n, false); }
int CharSet_CSpanNW(const wchar_t *text, const CharSet *set, int n) { return Span(text, set, n, false); }

int CharSet_SkipPastA(const char *text, const CharSet *set) { return SkipPast(text, set, INT_MAX); }
int CharSet_SkipPastW(const wchar_t *text, const CharSet *set) { return SkipPast(text, set, INT_MAX); }
int CharSet_SkipPastNA(const char *text, const CharSet *set, int n) { return SkipPast(text, set, n); }
int CharSet_SkipPastNW(const wchar_t *text, const CharSet *set, int n) { return SkipPast(text, set, n); }

int CharSet_FindA(const char *text, const CharSet *set) { return Find(text, set, INT_MAX); }
int CharSet_FindW(const wchar_t *text, const CharSet *set) { return Find(text, set, INT_MAX); }
int CharSet_FindNA(const char *text, const CharSet *set, int n) { return Find(text, set, n); }
int CharSet_FindNW(const wchar_t *text, const CharSet *set, int n) { return Find(text, set, n); }

int CharSet_SpanBackNA(const char *end, const CharSet *set, int n) { return SpanBack(end, set, n, true); }
int CharSet_SpanBackNW(const wchar_t *end, const CharSet *set, int n) { return SpanBack(end, set, n, true); }
int CharSet_CSpanBackNA(const char *end, const CharSet *set, int n) { return SpanBack(end, set, n, false); }
int CharSet_CSpanBackNW(const wchar_t *end, const CharSet *set, int n) { return SpanBack(end, set, n, false); }

int Str_FindLastOfA(const char *text, const char *chars, int length) { return FindLast(text, chars, length, true, 0, -1); }
int Str_FindLastOfW(const wchar_t *text, const wchar_t *chars, int length) { return FindLast(text, chars, length, true, 0, -1); }
int Str_FindLastNotOfA(const char *text, const char *chars, int length) { return FindLast(text, chars, length, false, 0, -1); }
int Str_FindLastNotOfW(const wchar_t *text, const wchar_t *chars, int length) { return FindLast(text, chars, length, false, 0, -1); }
// A lowest index of 1 with 0 for none makes a match at index 0 and no match look alike: "/ab" and
// "abc" both give 0 for "/".
int Str_FindLastOfOrZeroA(const char *text, const char *chars, int length) { return FindLast(text, chars, length, true, 1, 0); }
int Str_FindLastOfOrZeroW(const wchar_t *text, const wchar_t *chars, int length) { return FindLast(text, chars, length, true, 1, 0); }
int Str_FindLastNotOfOrZeroA(const char *text, const char *chars, int length) { return FindLast(text, chars, length, false, 1, 0); }
int Str_FindLastNotOfOrZeroW(const wchar_t *text, const wchar_t *chars, int length) { return FindLast(text, chars, length, false, 1, 0); }
