// Shared helpers of the text units that implement one algorithm for 8-bit and
// UTF-16 text: the value of a character as an unsigned number and the mask
// that cuts a character argument to the character type.
#pragma once

#include <string.h>

namespace textlib {

inline unsigned Unit(char c)
{
    return static_cast<unsigned char>(c);
}

inline unsigned Unit(wchar_t c)
{
    return static_cast<unsigned short>(c);
}

template <class C> constexpr unsigned UnitMask();
template <> constexpr unsigned UnitMask<char>() { return 0xFF; }
template <> constexpr unsigned UnitMask<wchar_t>() { return 0xFFFF; }

// Length of a terminated text in characters.
template <class C>
int TextLength(const C *text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

// Length of the text, at most max; never reads at or beyond max.
template <class C>
int LenBound(const C *text, int max)
{
    int n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

// Moves count characters; the areas may overlap.
template <class C>
void MoveChars(C *dest, const C *source, int count)
{
    if (count > 0)
        memmove(dest, source, sizeof(C) * count);
}

} // namespace textlib
