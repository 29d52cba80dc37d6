// Floating-point text.  One measuring template serves the plain and the
// flagged measure on both character types; the plain measure differs only in
// counting a point that ends the text and in needing no digit.
#include "TextLib/FloatText.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"

#include <limits.h>
#include <stdlib.h>

namespace {

using textlib::LenBound;
using textlib::Unit;

// Class of a character; a UTF-16 unit above 255 is CC_OTHER.
inline uint32_t ClassOf(unsigned c) { return c < 256 ? CharClassTable[c] : CC_OTHER; }

inline bool IsDigit(unsigned c) { return (ClassOf(c) & CC_DIGIT) != 0; }
inline bool IsBlank(unsigned c) { return (ClassOf(c) & (CC_SPACE | CC_TAB)) != 0; }
inline bool IsSign(unsigned c) { return (ClassOf(c) & (CC_PLUS | CC_MINUS)) != 0; }
inline unsigned Upper(unsigned c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Text bounded by a length; every position at or past the length reads as NUL.
template <typename Ch>
struct Text {
    const Ch *chars;
    int length;
    unsigned At(int i) const { return i < length ? Unit(chars[i]) : 0; }
};

template <typename Ch>
int SkipBlanks(const Text<Ch> &t, int i)
{
    while (IsBlank(t.At(i)))
        i++;
    return i;
}

template <typename Ch>
int SkipDigits(const Text<Ch> &t, int i)
{
    while (IsDigit(t.At(i)))
        i++;
    return i;
}

// Length of the special form ("#INF", "#IND", "#QNAN", letters in either
// case) that starts at i, or 0 when none lies wholly within the text there.
template <typename Ch>
int SpecialFormLength(const Text<Ch> &t, int i)
{
    static const char *const kForms[] = {"#INF", "#IND", "#QNAN"};
    for (const char *form : kForms) {
        int n = 0;
        while (form[n] && Upper(t.At(i + n)) == unsigned(form[n]))
            n++;
        if (!form[n])
            return n;
    }
    return 0;
}

inline uint8_t PositionByte(int index) { return index >= 254 ? 255 : uint8_t(index + 1); }

// The plain measure counts a point that ends the text and needs no digit.
enum class Rules { Plain, Flagged };

// The result of a measure that ended at i: the flagged measure gives 0 and
// no positions when it met no digit.
int Result(const FloatPositions &found, bool digits, int i, Rules rules, FloatPositions *positions)
{
    if (!digits && rules == Rules::Flagged) {
        *positions = {};
        return 0;
    }
    *positions = found;
    return i;
}

template <typename Ch>
int Measure(const Text<Ch> &t, uint32_t flags, Rules rules, FloatPositions *positions)
{
    if (!(flags & FLT_DECIMAL_COMMA))
        flags &= ~uint32_t(FLT_GROUP_DOT);
    const uint32_t groups = (flags & FLT_GROUP_SPACE ? CC_SPACE : 0) |
                            (flags & FLT_GROUP_DOT ? CC_DOT : 0) |
                            (flags & FLT_GROUP_UNDERSCORE ? CC_UNDERSCORE : 0);
    FloatPositions found = {};
    bool digits = false;

    int i = 0;
    if (!(flags & FLT_NO_LEADING_SPACE))
        i = SkipBlanks(t, i);
    if ((flags & FLT_SIGN) && IsSign(t.At(i))) {
        found.sign = PositionByte(i++);
        if (flags & FLT_SPACE_AFTER_SIGN)
            i = SkipBlanks(t, i);
    }
    if (IsDigit(t.At(i))) {
        found.integer = PositionByte(i);
        digits = true;
        // A group separator is taken even when no digit follows it.
        while (IsDigit(t.At(i)) || (ClassOf(t.At(i)) & groups))
            i++;
    }

    const unsigned point = t.At(i);
    const bool pointEndsText = i + 1 >= t.length;
    if ((point == '.' || (point == ',' && (flags & FLT_DECIMAL_COMMA))) &&
        !(pointEndsText && rules == Rules::Flagged)) {
        i++;
        if ((flags & FLT_SPECIAL) && t.At(i) == '#') {
            found.fraction = PositionByte(i);
            const int special = SpecialFormLength(t, i);
            if (special == 0)
                return Result(found, digits, i, rules, positions);
            i += special;
        }
        if (IsDigit(t.At(i))) {
            if (!found.fraction)
                found.fraction = PositionByte(i);
            digits = true;
            i = SkipDigits(t, i);
        }
    }

    if ((flags & FLT_EXPONENT) && Upper(t.At(i)) == 'E') {
        found.exponent = PositionByte(++i);
        if (IsSign(t.At(i)))
            i++;
        i = SkipDigits(t, i);
    }
    if (flags & FLT_EAT_TRAILING_SPACE)
        i = SkipBlanks(t, i);
    return Result(found, digits, i, rules, positions);
}

const uint32_t kPlainFlags = FLT_SIGN | FLT_EXPONENT | FLT_SPECIAL;

template <typename Ch>
int MeasurePlain(const Ch *chars, int length)
{
    if (length <= 0)
        return 0;
    FloatPositions ignored;
    return Measure(Text<Ch>{chars, length}, kPlainFlags, Rules::Plain, &ignored);
}

template <typename Ch>
int MeasureFlagged(const Ch *chars, int length, uint32_t flags, FloatPositions *positions)
{
    FloatPositions ignored;
    if (!positions)
        positions = &ignored;
    if (length <= 0) {
        *positions = {};
        return 0;
    }
    return Measure(Text<Ch>{chars, length}, flags, Rules::Flagged, positions);
}

template <typename Ch>
double ParseDouble(const Ch *chars, int *used, uint32_t flags)
{
    const int length = LenBound(chars, NUM_DOUBLE_TEXT_MAX);
    const int measured = MeasureFlagged(chars, length, flags, nullptr);
    const bool dotGroups =
        (flags & (FLT_DECIMAL_COMMA | FLT_GROUP_DOT)) == (FLT_DECIMAL_COMMA | FLT_GROUP_DOT);

    // The clean copy holds what the C library reads: no group separators,
    // '.' as the only point, and the special forms cut off after the point.
    char copy[NUM_DOUBLE_TEXT_MAX + 1];
    int n = 0;
    for (int i = 0; i < measured; i++) {
        unsigned c = Unit(chars[i]);
        if (c == '#')
            break;
        if (IsBlank(c) || c == '_' || (c == '.' && dotGroups))
            continue;
        copy[n++] = c == ',' ? '.' : char(c);
    }
    copy[n] = 0;
    if (used)
        *used = measured;
    return n > 0 ? strtod(copy, nullptr) : 0.0;
}

} // namespace

int Num_MeasureFloatA(const char *text) { return MeasurePlain(text, INT_MAX); }
int Num_MeasureFloatW(const wchar_t *text) { return MeasurePlain(text, INT_MAX); }
int Num_MeasureFloatNA(const char *text, int length) { return MeasurePlain(text, length); }
int Num_MeasureFloatNW(const wchar_t *text, int length) { return MeasurePlain(text, length); }

int Num_MeasureFloatExNA(const char *text, int length, uint32_t flags, FloatPositions *positions)
{
    return MeasureFlagged(text, length, flags, positions);
}
int Num_MeasureFloatExNW(const wchar_t *text, int length, uint32_t flags, FloatPositions *positions)
{
    return MeasureFlagged(text, length, flags, positions);
}

double Num_ParseDoubleA(const char *text, int *used, uint32_t flags)
{
    return ParseDouble(text, used, flags);
}
double Num_ParseDoubleW(const wchar_t *text, int *used, uint32_t flags)
{
    return ParseDouble(text, used, flags);
}
