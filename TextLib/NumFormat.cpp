// Integer to text.  One template serves both value widths and character types.
#include "TextLib/NumFormat.h"

#include <type_traits>

namespace {

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

struct Notation {
    unsigned radix;
    const char *prefix;
    char suffix;
};

Notation NotationOf(uint32_t style)
{
    if (style & NUMFMT_RADIX) {
        // Radices outside 2-36 have no digits of their own; they are held
        // to the nearest one that has, so that no value can loop or divide by 0.
        unsigned radix = style & NUMFMT_STYLE_MASK;
        return {radix < 2 ? 2 : radix > 36 ? 36 : radix, "", 0};
    }
    switch (style & NUMFMT_STYLE_MASK) {
    case NUMFMT_0X: return {16, "0x", 0};
    case NUMFMT_0B: return {2, "0b", 0};
    case NUMFMT_0O: return {8, "0o", 0};
    case NUMFMT_H: return {16, "", 'h'};
    case NUMFMT_B: return {2, "", 'b'};
    case NUMFMT_O: return {8, "", 'o'};
    case NUMFMT_16HASH: return {16, "16#", 0};
    case NUMFMT_2HASH: return {2, "2#", 0};
    case NUMFMT_8HASH: return {8, "8#", 0};
    case NUMFMT_10HASH: return {10, "10#", 0};
    }
    return {10, "", 0};
}

template <typename Ch, typename S>
int FormatInt(S value, Ch *buffer, uint32_t style)
{
    typedef typename std::make_unsigned<S>::type U;
    const int bits = sizeof(S) * 8;
    const Notation notation = NotationOf(style);
    const bool isSigned = !(style & NUMFMT_RADIX) && (style & NUMFMT_STYLE_MASK) == NUMFMT_SIGNED;
    const bool negative = isSigned && value < 0;
    U magnitude = negative ? U(0) - U(value) : U(value);

    int minPlaces = 1, maxPlaces = bits, width = 0;
    int n = (style & NUMFMT_COUNT_MASK) >> NUMFMT_COUNT_SHIFT;
    if (n != 0) {
        if (negative && n > 2)
            n--; // the sign takes one of the places
        if (style & NUMFMT_WIDTH)
            width = n;
        else
            minPlaces = n;
        if (style & NUMFMT_MAX_DIGITS)
            maxPlaces = n;
    }
    // Digits from the least significant up; a suffix is the first place.
    char places[72];
    int count = 0;
    if (notation.suffix) {
        places[count++] = notation.suffix;
        minPlaces++;
        maxPlaces++;
    }
    while ((count < minPlaces || magnitude != 0) && count < maxPlaces) {
        places[count++] = kDigits[magnitude % notation.radix];
        magnitude /= notation.radix;
    }
    // "0FFh": a hexadecimal number with a suffix must not start with a letter.
    const bool leadingZero = notation.suffix == 'h' && places[count - 1] > '9' && count < maxPlaces;

    Ch *out = buffer;
    for (int i = count; i < width; i++)
        *out++ = ' ';
    if (negative)
        *out++ = '-';
    for (const char *p = notation.prefix; *p; p++)
        *out++ = *p;
    if (leadingZero)
        *out++ = '0';
    while (count > 0)
        *out++ = static_cast<unsigned char>(places[--count]);
    *out = 0;
    return static_cast<int>(out - buffer);
}

} // namespace

int Num_FormatIntA(int32_t value, char *buffer, uint32_t style)
{
    return FormatInt(value, buffer, style);
}
int Num_FormatIntW(int32_t value, wchar_t *buffer, uint32_t style)
{
    return FormatInt(value, buffer, style);
}
int Num_FormatInt64A(int64_t value, char *buffer, uint32_t style)
{
    return FormatInt(value, buffer, style);
}
int Num_FormatInt64W(int64_t value, wchar_t *buffer, uint32_t style)
{
    return FormatInt(value, buffer, style);
}
