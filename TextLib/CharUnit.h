// Shared helpers of the text units that implement one algorithm for 8-bit and
// UTF-16 text: the value of a character as an unsigned number and the mask
// that cuts a character argument to the character type.
#pragma once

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

} // namespace textlib
