// Text to integer.  All parse functions share one template over the character
// type and the accumulator width; the terminated forms are the bounded ones
// with an endless length, since every step stops at the NUL anyway.
#include "TextLib/NumParse.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"

#include <limits.h>
#include <string.h>

#define D_ 127
const unsigned char DigitValueTable[128] = {
    D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_,
    D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_,
    D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_, D_,
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  D_, D_, D_, D_, D_, D_,
    D_, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, D_, D_, D_, D_, D_,
    D_, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, D_, D_, D_, D_, D_,
};
#undef D_

namespace {

using textlib::Unit;

// Class of a character; a UTF-16 unit above 255 is CC_OTHER.
inline uint32_t ClassOf(unsigned c) { return c < 256 ? CharClassTable[c] : CC_OTHER; }

inline unsigned DigitOf(unsigned c) { return c < 128 ? DigitValueTable[c] : 127; }
// Radices above 36 have no digits beyond the 36 numbers and letters: the
// value 127 of every other character must not count as a digit of them.
inline bool IsDigitOf(unsigned digit, int radix) { return digit < 36 && static_cast<int>(digit) < radix; }
inline bool IsBlank(unsigned c) { return (ClassOf(c) & (CC_SPACE | CC_TAB)) != 0; }
inline bool IsBlankOrLineEnd(unsigned c) { return (ClassOf(c) & (CC_SPACE | CC_TAB | CC_NEWLINE)) != 0; }
inline bool IsHexDigit(unsigned c) { return DigitOf(c) < 16; }
inline unsigned Lower(unsigned c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Text bounded by a length; every position at or past the length reads as NUL.
template <typename Ch>
struct Text {
    const Ch *chars;
    int length;
    unsigned At(int i) const { return i < length ? Unit(chars[i]) : 0; }
};

// The radix a '0' and the letter after it select, or 0 when the letter
// is no prefix letter.
unsigned PrefixRadix(unsigned letter)
{
    switch (Lower(letter)) {
    case 'x': return 16;
    case 'd': return 10;
    case 'o': return 8;
    case 'b': return 2;
    }
    return 0;
}

// "16#", "10#", "8#" and "2#": the radix and the form's length, or 0.
template <typename Ch>
unsigned BasedForm(const Text<Ch> &t, int i, int *formLength)
{
    // The second character is read only after a first that can begin a
    // form: a text that ends at i has nothing after its terminator.
    const unsigned c0 = t.At(i);
    if (c0 != '1' && c0 != '8' && c0 != '2')
        return 0;
    const unsigned c1 = t.At(i + 1);
    if (c0 == '1' && (c1 == '6' || c1 == '0') && t.At(i + 2) == '#') {
        *formLength = 3;
        return c1 == '6' ? 16 : 10;
    }
    if ((c0 == '8' || c0 == '2') && c1 == '#') {
        *formLength = 2;
        return c0 - '0';
    }
    return 0;
}

// The assembler suffixes: a run of digits followed by 'h', 'b' or 'o'.
// Returns the radix the suffix selects, or 0 when there is none.
template <typename Ch>
unsigned SuffixRadix(const Text<Ch> &t, int i)
{
    int j = i;
    while (IsHexDigit(t.At(j)))
        j++;
    if (Lower(t.At(j)) == 'h')
        return 16;
    for (j = i; t.At(j) == '0' || t.At(j) == '1'; j++) {
    }
    if (Lower(t.At(j)) == 'b')
        return 2;
    for (j = i; t.At(j) >= '0' && t.At(j) <= '7'; j++) {
    }
    if (Lower(t.At(j)) == 'o')
        return 8;
    return 0;
}

// What a parse saw besides its value: a minus sign, and digits beyond the
// value type's range (the value then wrapped).
struct ParseInfo {
    bool negative = false;
    bool overflow = false;
};

template <typename U, typename Ch>
U ParseInt(const Ch *chars, int length, uint32_t flags, int *used, ParseInfo *info = nullptr)
{
    Text<Ch> t{chars, length};
    const unsigned mode = flags & NUM_MODE_MASK;
    uint32_t separators = (flags & NUM_SEP_UNDERSCORE ? CC_UNDERSCORE : 0) |
                          (flags & NUM_SEP_APOSTROPHE ? CC_APOSTROPHE : 0);

    int i = 0;
    if (!(flags & NUM_NO_LEADING_SPACE))
        while (IsBlank(t.At(i)))
            i++;
    bool negative = false;
    if (t.At(i) == '-' && !(flags & NUM_NO_MINUS)) {
        negative = true;
        i++;
        if (!(flags & (NUM_NO_SPACE_AFTER_MINUS | NUM_NO_LEADING_SPACE)))
            while (IsBlank(t.At(i)))
                i++;
    }

    // In the bounded forms the modes that also read suffixes take a prefix
    // only when at least one character follows it within the length.
    const bool needsMore = mode == NUM_MODE_PREFIX || mode == NUM_MODE_ANY_OCTAL ||
                           mode == NUM_MODE_ANY;
    auto prefixFits = [&](int n) { return needsMore ? i + n < length : i + n <= length; };

    unsigned radix = 10;
    bool trySuffix = false;
    int formLength = 0;
    unsigned r;
    switch (mode) {
    case NUM_MODE_PREFIX:
        if (t.At(i) == '0' && (r = PrefixRadix(t.At(i + 1))) != 0 && prefixFits(2)) {
            radix = r;
            i += 2;
        }
        break;
    case NUM_MODE_SUFFIX:
        trySuffix = true;
        break;
    case NUM_MODE_BASED:
        if ((r = BasedForm(t, i, &formLength)) != 0 && prefixFits(formLength)) {
            radix = r;
            i += formLength;
            separators |= CC_UNDERSCORE;
        }
        break;
    case NUM_MODE_ANY_OCTAL:
    case NUM_MODE_ANY:
        if (t.At(i) == '0') {
            // "0bah" and "0D15h" are hexadecimal with a suffix, the way the
            // integer formatter writes them, not a 'b' or 'd' prefix.
            r = PrefixRadix(t.At(i + 1));
            if ((r == 2 || r == 10) && SuffixRadix(t, i) == 16)
                r = 0;
            if (r != 0 && prefixFits(2)) {
                radix = r;
                i += 2;
            } else {
                i++;
                radix = mode == NUM_MODE_ANY_OCTAL ? 8 : 10;
                trySuffix = true;
            }
        } else if ((r = BasedForm(t, i, &formLength)) != 0 && prefixFits(formLength)) {
            radix = r;
            i += formLength;
            separators |= CC_UNDERSCORE;
        } else {
            trySuffix = true;
        }
        break;
    case NUM_MODE_C_BINARY:
    case NUM_MODE_C:
        if (t.At(i) == '0') {
            unsigned letter = Lower(t.At(i + 1));
            if (letter == 'x' || (letter == 'b' && mode == NUM_MODE_C_BINARY)) {
                radix = letter == 'x' ? 16 : 2;
                i += 2;
            } else {
                radix = 8;
                i += 1;
            }
        }
        break;
    default:
        radix = mode;
        break;
    }

    bool suffix = false;
    if (trySuffix && (r = SuffixRadix(t, i)) != 0) {
        radix = r;
        suffix = true;
    }

    U value = 0;
    for (;;) {
        unsigned c = t.At(i);
        unsigned digit = DigitOf(c);
        if (IsDigitOf(digit, static_cast<int>(radix))) {
            if (info && value > (static_cast<U>(~U(0)) - digit) / radix)
                info->overflow = true;
            value = value * radix + digit;
        }
        else if (!(ClassOf(c) & separators))
            break;
        i++;
    }
    if (negative)
        value = U(0) - value;
    if (info)
        info->negative = negative;

    if (suffix)
        i++;
    if (flags & NUM_EAT_TRAILING_SPACE)
        while (IsBlankOrLineEnd(t.At(i)))
            i++;
    if (used)
        *used = i;
    return value;
}

template <typename U, typename Ch>
U ParseIntN(const Ch *chars, int length, uint32_t flags, int *used)
{
    if (length <= 0) {
        if (used)
            *used = 0;
        return 0;
    }
    return ParseInt<U>(chars, length, flags, used);
}

template <typename Ch>
uint32_t ParseHexN(const Ch *chars, int length)
{
    Text<Ch> t{chars, length};
    int i = 0;
    while (IsBlank(t.At(i)))
        i++;
    uint32_t value = 0;
    for (unsigned digit; (digit = DigitOf(t.At(i))) < 16; i++)
        value = value * 16 + digit;
    return value;
}

template <typename Ch>
int ParseDigitsN(void *dest, const Ch *chars, int radix, int length, int destSize)
{
    uint64_t value = 0;
    int i = 0;
    for (; i < length; i++) {
        const unsigned digit = DigitOf(Unit(chars[i]));
        if (!IsDigitOf(digit, radix))
            break;
        value = value * static_cast<unsigned>(radix) + digit;
    }
    // The machine is little-endian: the low bytes come first.
    if (destSize > 0)
        memcpy(dest, &value, destSize < 8 ? destSize : 8);
    return i;
}

template <typename Ch>
int CountDigitsN(const Ch *chars, int radix, int length)
{
    int i = 0;
    if (radix < 0) {
        radix = -radix;
        if (length > 0 && Unit(chars[0]) == '-')
            i = 1;
    }
    while (i < length && IsDigitOf(DigitOf(Unit(chars[i])), radix))
        i++;
    return i;
}

template <typename Ch>
bool ParseIntChecked(const Ch *text, uint32_t flags, int *value)
{
    ParseInfo info;
    const uint64_t read = ParseInt<uint64_t>(text, INT_MAX, flags, nullptr, &info);
    const uint64_t magnitude = info.negative ? uint64_t(0) - read : read;
    const uint64_t limit = info.negative ? uint64_t(INT_MAX) + 1 : uint64_t(INT_MAX);
    if (info.overflow || magnitude > limit)
        return false;
    *value = info.negative ? static_cast<int>(-static_cast<int64_t>(magnitude)) : static_cast<int>(magnitude);
    return true;
}

} // namespace

bool Num_ParseIntCheckedA(const char *text, uint32_t flags, int *value)
{
    return ParseIntChecked(text, flags, value);
}
bool Num_ParseIntCheckedW(const wchar_t *text, uint32_t flags, int *value)
{
    return ParseIntChecked(text, flags, value);
}

int Num_ParseIntA(const char *text, uint32_t flags, int *used)
{
    return static_cast<int>(ParseInt<uint32_t>(text, INT_MAX, flags, used));
}
int Num_ParseIntW(const wchar_t *text, uint32_t flags, int *used)
{
    return static_cast<int>(ParseInt<uint32_t>(text, INT_MAX, flags, used));
}
int Num_ParseIntNA(const char *text, int length, uint32_t flags, int *used)
{
    return static_cast<int>(ParseIntN<uint32_t>(text, length, flags, used));
}
int Num_ParseIntNW(const wchar_t *text, int length, uint32_t flags, int *used)
{
    return static_cast<int>(ParseIntN<uint32_t>(text, length, flags, used));
}
int64_t Num_ParseInt64A(const char *text, uint32_t flags, int *used)
{
    return static_cast<int64_t>(ParseInt<uint64_t>(text, INT_MAX, flags, used));
}
int64_t Num_ParseInt64W(const wchar_t *text, uint32_t flags, int *used)
{
    return static_cast<int64_t>(ParseInt<uint64_t>(text, INT_MAX, flags, used));
}
int64_t Num_ParseInt64NA(const char *text, int length, uint32_t flags, int *used)
{
    return static_cast<int64_t>(ParseIntN<uint64_t>(text, length, flags, used));
}
int64_t Num_ParseInt64NW(const wchar_t *text, int length, uint32_t flags, int *used)
{
    return static_cast<int64_t>(ParseIntN<uint64_t>(text, length, flags, used));
}

uint32_t Num_ParseHexNA(const char *text, int length) { return ParseHexN(text, length); }
uint32_t Num_ParseHexNW(const wchar_t *text, int length) { return ParseHexN(text, length); }

int Num_ParseDigitsNA(void *dest, const char *text, int radix, int length, int destSize)
{
    return ParseDigitsN(dest, text, radix, length, destSize);
}
int Num_ParseDigitsNW(void *dest, const wchar_t *text, int radix, int length, int destSize)
{
    return ParseDigitsN(dest, text, radix, length, destSize);
}

int Num_CountDigitsNA(const char *text, int radix, int length)
{
    return CountDigitsN(text, radix, length);
}
int Num_CountDigitsNW(const wchar_t *text, int radix, int length)
{
    return CountDigitsN(text, radix, length);
}
