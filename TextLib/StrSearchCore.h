// The substring search shared by the search and replacement units.
#pragma once

#include "TextLib/CharUnit.h"

namespace textlib {

inline unsigned FoldAsciiLetter(unsigned u)
{
    return u >= 'A' && u <= 'Z' ? u + 0x20 : u;
}

// Index of the first occurrence of a non-empty pattern in the text, which
// ends at its NUL or at textLimit; -1 when absent.  The pattern never matches
// across the text's NUL.
template <class C>
int FindPattern(const C *text, int textLimit, const C *pattern, int patternLength, bool noCase)
{
    for (int i = 0; i <= textLimit - patternLength; ++i) {
        if (text[i] == 0)
            return -1;
        int k = 0;
        while (k < patternLength && text[i + k] != 0) {
            unsigned t = Unit(text[i + k]);
            unsigned p = Unit(pattern[k]);
            if (noCase) {
                t = FoldAsciiLetter(t);
                p = FoldAsciiLetter(p);
            }
            if (t != p)
                break;
            ++k;
        }
        if (k == patternLength)
            return i;
        if (text[i + k] == 0)
            return -1; // the text ends before any later start could match
    }
    return -1;
}

} // namespace textlib
