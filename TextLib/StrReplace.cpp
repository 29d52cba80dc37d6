/*
 * Replaces texts or single characters within a bounded output and rotates characters by a key.
 * Templates do the work for both character widths, and the public functions at the end only choose
 * the width, the case rule or the direction. Text replacement alternates between searching the
 * unread rest and appending to the output; the in-place form either runs directly on the buffer or
 * first moves the source to the heap. Character replacement prepares its values once and then
 * makes a single pass. Nothing is kept between calls.
 */
#include "TextLib/StrReplace.h"

#include <limits.h>

#include <memory>
#include <new>

#include "TextLib/StrSearchCore.h"

namespace {

using textlib::FindPattern;
using textlib::LenBound;
using textlib::MoveChars;
using textlib::TextLength;
using textlib::Unit;
using textlib::UnitMask;

// Works in place too as long as the replacement is not longer than the
// pattern: the output then never overtakes the text still to be read.
template <class C>
int ReplaceAll(C *dest, const C *text, const C *pattern, const C *replacement, int size,
               bool noCase)
{
    if (size < 1)
        return 0;
    const int cap = size - 1;
    // The lengths are measured once, but the characters of pattern and replacement are read again
    // in later rounds, so neither may lie inside dest.
    const int patternLength = TextLength(pattern);
    const int replacementLength = TextLength(replacement);
    int out = 0;
    const C *rest = text;
    for (;;) {
        // An empty pattern is never searched for; it would match at every position without moving
        // forward.
        const int at = patternLength > 0
                           ? FindPattern(rest, INT_MAX, pattern, patternLength, noCase)
                           : -1;
        if (at < 0) {
            const int count = LenBound(rest, cap - out);
            MoveChars(dest + out, rest, count);
            out += count;
            break;
        }
        // The match starts at or behind the cut, so at least cap - out characters stand before it
        // and can be copied without measuring the rest.
        if (out + at >= cap) {
            MoveChars(dest + out, rest, cap - out);
            out = cap;
            break;
        }
        MoveChars(dest + out, rest, at);
        out += at;
        // A replacement that does not fit is cut, not dropped. With "aXbXc", "X" to "--" and size
        // 6, the output reaches "a--b" with one place left and ends as "a--b-".
        if (replacementLength > cap - out) {
            MoveChars(dest + out, replacement, cap - out);
            out = cap;
            break;
        }
        MoveChars(dest + out, replacement, replacementLength);
        out += replacementLength;
        // The search goes on behind the match in the source, so inserted text is never examined.
        rest += at + patternLength;
    }
    dest[out] = 0;
    return out;
}

template <class C>
int ReplaceAllInPlace(C *buffer, const C *pattern, const C *replacement, int size, bool noCase)
{
    // A longer replacement would overwrite characters not yet read: turning 'a' into "xyz" in "ab"
    // destroys the 'b'. Only that case pays for a copy.
    if (TextLength(replacement) <= TextLength(pattern))
        return ReplaceAll(buffer, buffer, pattern, replacement, size, noCase);
    if (size < 1)
        return 0;
    // Only the part of the text that can reach the output is copied.
    const int length = LenBound(buffer, size - 1);
    // The nothrow form reports failure as null, which is handled before the buffer has been
    // changed.
    std::unique_ptr<C[]> copy(new (std::nothrow) C[length + 1]);
    if (!copy)
        return -1;
    MoveChars(copy.get(), buffer, length);
    copy[length] = 0;
    return ReplaceAll(buffer, copy.get(), pattern, replacement, size, noCase);
}

struct CharReplacement {
    unsigned from;
    unsigned alternative; // the other case of an ASCII letter, or from itself
    unsigned to;
};

// Masking brings the arguments to the range that Unit yields, so a negative char passed as
// unsigned can still match. The exclusive or switches the case in both directions, 'k' to 'K' and
// back; it is limited to letters because it would also pair '@' with '`'.
template <class C>
CharReplacement MakeCharReplacement(unsigned from, unsigned to, bool noCase)
{
    from &= UnitMask<C>();
    const unsigned folded = textlib::FoldAsciiLetter(from);
    const bool letter = folded >= 'a' && folded <= 'z';
    return CharReplacement{from, noCase && letter ? from ^ 0x20 : from, to & UnitMask<C>()};
}

// The index is tested before the character, so at most size-1 characters of text are read and no
// terminator is needed within them.
template <class C>
int ReplaceCharCopy(C *dest, const C *text, const CharReplacement &r, int size)
{
    if (size < 1)
        return 0;
    int i = 0;
    for (; i < size - 1 && text[i] != 0; ++i) {
        const unsigned u = Unit(text[i]);
        dest[i] = (u == r.from || u == r.alternative) ? static_cast<C>(r.to) : text[i];
    }
    dest[i] = 0;
    return i;
}

// Each character is tested for the end before it is replaced. With a `to` of 0 the pass therefore
// still runs to the original terminator and returns the original length. A `from` of 0 matches
// nothing.
template <class C>
int ReplaceChar(C *text, const CharReplacement &r)
{
    int i = 0;
    for (; text[i] != 0; ++i) {
        const unsigned u = Unit(text[i]);
        if (u == r.from || u == r.alternative)
            text[i] = static_cast<C>(r.to);
    }
    return i;
}

// Characters stay within minimum..255, and minimum is at least 1, so no new terminator arises. A
// negative length therefore measures the same text when scrambling and when unscrambling.
template <class C>
int Scramble(C *text, uint32_t key, int length, int minimum, bool forward)
{
    if (length < 0)
        length = TextLength(text);
    if (minimum <= 0)
        minimum = 1;
    if (minimum > 255)
        return length; // no character lies in the range
    const int range = 256 - minimum;
    // Each shift stays below the size of the range, so the rotation can be
    // undone; with a range of one value there is nothing to rotate.
    int shift[4];
    // The lowest key byte serves position 0. For a minimum of 32 the range has 224 values and
    // shifts from 223 up become 222, so a key byte of 240 acts as 222.
    for (int j = 0; j < 4; ++j) {
        shift[j] = int((key >> (8 * j)) & 0xFF);
        if (shift[j] >= 255 - minimum)
            shift[j] = 254 - minimum < 0 ? 0 : 254 - minimum;
    }
    for (int i = 0; i < length; ++i) {
        const int c = int(Unit(text[i]));
        // Skipped characters still advance i, so the key byte depends on the position alone. Both
        // directions must therefore start at the same character.
        if (c < minimum || c > 255)
            continue;
        int v;
        // One correction by the range is enough because the shift is smaller than it. With minimum
        // 32 and shift 16, 250 gives 266 and wraps to 42; backwards, 42 gives 26, which is below
        // 32 and returns to 250.
        if (forward) {
            v = c + shift[i % 4];
            if (v >= 256)
                v -= range;
        } else {
            v = c - shift[i % 4];
            if (v < minimum)
                v += range;
        }
        text[i] = static_cast<C>(v);
    }
    return length;
}

} // namespace

int Str_ReplaceAllA(char *dest, const char *text, const char *pattern, const char *replacement, int size)
{
    return ReplaceAll(dest, text, pattern, replacement, size, false);
}

int Str_ReplaceAllW(wchar_t *dest, const wchar_t *text, const wchar_t *pattern,
                    const wchar_t *replacement, int size)
{
    return ReplaceAll(dest, text, pattern, replacement, size, false);
}

int Str_ReplaceAllNoCaseA(char *dest, const char *text, const char *pattern,
                          const char *replacement, int size)
{
    return ReplaceAll(dest, text, pattern, replacement, size, true);
}

int Str_ReplaceAllNoCaseW(wchar_t *dest, const wchar_t *text, const wchar_t *pattern,
                          const wchar_t *replacement, int size)
{
    return ReplaceAll(dest, text, pattern, replacement, size, true);
}

int Str_ReplaceAllInPlaceA(char *buffer, const char *pattern, const char *replacement, int size)
{
    return ReplaceAllInPlace(buffer, pattern, replacement, size, false);
}

int Str_ReplaceAllInPlaceW(wchar_t *buffer, const wchar_t *pattern, const wchar_t *replacement,
                           int size)
{
    return ReplaceAllInPlace(buffer, pattern, replacement, size, false);
}

int Str_ReplaceAllNoCaseInPlaceA(char *buffer, const char *pattern, const char *replacement,
                                 int size)
{
    return ReplaceAllInPlace(buffer, pattern, replacement, size, true);
}

int Str_ReplaceAllNoCaseInPlaceW(wchar_t *buffer, const wchar_t *pattern,
                                 const wchar_t *replacement, int size)
{
    return ReplaceAllInPlace(buffer, pattern, replacement, size, true);
}

// The character type is named explicitly in these calls because MakeCharReplacement has no
// parameter from which it could be deduced.
int Str_ReplaceCharCopyA(char *dest, const char *text, unsigned from, unsigned to, int size)
{
    return ReplaceCharCopy(dest, text, MakeCharReplacement<char>(from, to, false), size);
}

int Str_ReplaceCharCopyW(wchar_t *dest, const wchar_t *text, unsigned from, unsigned to, int size)
{
    return ReplaceCharCopy(dest, text, MakeCharReplacement<wchar_t>(from, to, false), size);
}

int Str_ReplaceCharCopyNoCaseA(char *dest, const char *text, unsigned from, unsigned to, int size)
{
    return ReplaceCharCopy(dest, text, MakeCharReplacement<char>(from, to, true), size);
}

int Str_ReplaceCharCopyNoCaseW(wchar_t *dest, const wchar_t *text, unsigned from, unsigned to,
                               int size)
{
    return ReplaceCharCopy(dest, text, MakeCharReplacement<wchar_t>(from, to, true), size);
}

int Str_ReplaceCharA(char *text, unsigned from, unsigned to) { return ReplaceChar(text, MakeCharReplacement<char>(from, to, false)); }
int Str_ReplaceCharW(wchar_t *text, unsigned from, unsigned to) { return ReplaceChar(text, MakeCharReplacement<wchar_t>(from, to, false)); }
int Str_ReplaceCharNoCaseA(char *text, unsigned from, unsigned to) { return ReplaceChar(text, MakeCharReplacement<char>(from, to, true)); }
int Str_ReplaceCharNoCaseW(wchar_t *text, unsigned from, unsigned to) { return ReplaceChar(text, MakeCharReplacement<wchar_t>(from, to, true)); }

int Str_ScrambleA(char *text, uint32_t key, int length, int minimum) { return Scramble(text, key, length, minimum, true); }
int Str_ScrambleW(wchar_t *text, uint32_t key, int length, int minimum) { return Scramble(text, key, length, minimum, true); }
int Str_UnscrambleA(char *text, uint32_t key, int length, int minimum) { return Scramble(text, key, length, minimum, false); }
int Str_UnscrambleW(wchar_t *text, uint32_t key, int length, int minimum) { return Scramble(text, key, length, minimum, false); }
