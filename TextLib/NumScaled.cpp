// Numbers with prefix letters.  One template serves both character types.
#include "TextLib/NumScaled.h"

#include "TextLib/NumFormat.h"

namespace {

// Prefix letters by scale index; index 8 has none.  0xB5 is the micro sign.
const char kPrefixes[] = "yzafpn\xB5m kMGTPE";
const int kTopIndex = 14;

const uint64_t kPowersOf10[16] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
};

// An unsigned 128-bit number: the unit value of the largest scales (1000^7,
// 1024^7) and ten times a remainder below it exceed 64 bits.
struct Uint128 {
    uint64_t high;
    uint64_t low;
};

// a times a factor below 2^31.
Uint128 Multiply(Uint128 a, uint32_t factor)
{
    const uint64_t lowPart = (a.low & 0xFFFFFFFFu) * factor;
    const uint64_t highPart = (a.low >> 32) * factor;
    const uint64_t low = lowPart + (highPart << 32);
    const uint64_t carry = (highPart >> 32) + (low < lowPart ? 1 : 0);
    return {a.high * factor + carry, low};
}

bool Less(Uint128 a, Uint128 b) { return a.high != b.high ? a.high < b.high : a.low < b.low; }

Uint128 Subtract(Uint128 a, Uint128 b)
{
    return {a.high - b.high - (a.low < b.low ? 1 : 0), a.low - b.low};
}

inline int FormatUnsigned(uint64_t value, char *out)
{
    return Num_FormatInt64A(int64_t(value), out, NUMFMT_UNSIGNED);
}
inline int FormatUnsigned(uint64_t value, wchar_t *out)
{
    return Num_FormatInt64W(int64_t(value), out, NUMFMT_UNSIGNED);
}

// The integer part: the sign, the digits grouped by the separator from the
// right, and with a width blanks on the left up to a field of that many
// digits, a blank standing in for each separator of the field.
template <typename Ch>
Ch *WriteInteger(Ch *out, uint64_t integer, bool negative, int width, unsigned separator)
{
    Ch digits[24];
    const int count = FormatUnsigned(integer, digits);
    const int field = width + (separator && width > 0 ? (width - 1) / 3 : 0);
    const int length = (negative ? 1 : 0) + count + (separator ? (count - 1) / 3 : 0);
    for (int i = length; i < field; i++)
        *out++ = ' ';
    if (negative)
        *out++ = '-';
    for (int i = 0; i < count; i++) {
        if (separator && i > 0 && (count - i) % 3 == 0)
            *out++ = Ch(separator);
        *out++ = digits[i];
    }
    return out;
}

// The fraction: `count` digits of remainder / unitValue, truncated; with
// `trim` the trailing zeros go, and the point with them when none is left.
template <typename Ch>
Ch *WriteFraction(Ch *out, uint64_t remainder, Uint128 unitValue, int count, bool trim,
                  unsigned point)
{
    char digits[16];
    Uint128 rest = {0, remainder};
    for (int i = 0; i < count; i++) {
        rest = Multiply(rest, 10);
        char digit = '0';
        for (; !Less(rest, unitValue); digit++)
            rest = Subtract(rest, unitValue);
        digits[i] = digit;
    }
    if (trim)
        while (count > 0 && digits[count - 1] == '0')
            count--;
    if (count > 0) {
        *out++ = Ch(point);
        for (int i = 0; i < count; i++)
            *out++ = Ch(digits[i]);
    }
    return out;
}

// Copies a terminated text: the caller's unit, or a fixed ASCII one.
template <typename Ch, typename From>
Ch *Append(Ch *out, const From *text)
{
    while (*text)
        *out++ = Ch(*text++);
    return out;
}

template <typename Ch>
int FormatScaled(int64_t value, Ch *buffer, uint32_t style, const Ch *unit, int *scale)
{
    const int fractionDigits = (style >> 4) & 0xF;
    const int limit = (style >> 8) & 0xF;
    const int inputIndex = (style >> 12) & 0xF;
    const unsigned point = (style >> 16) & 0x7F ? (style >> 16) & 0x7F : '.';
    const unsigned separator = (style >> 24) & 0x7F;
    const bool fixed = (style & NUMSCALE_FIXED_WIDTH) != 0;
    const bool bytes = unit == reinterpret_cast<const Ch *>(1);
    const uint32_t step = style & NUMSCALE_STEP_1024 ? 1024 : 1000;

    const bool negative = (style & NUMSCALE_SIGNED) && value < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(value) : uint64_t(value);

    // Scaling stops at the largest prefix, even when the integer part is
    // still at or above 10^k there.
    uint64_t integer = magnitude;
    Uint128 unitValue = {0, 1};
    int index = inputIndex;
    while (integer >= kPowersOf10[limit] && index < kTopIndex) {
        integer /= step;
        unitValue = Multiply(unitValue, step);
        index++;
    }
    if (scale)
        *scale = index;
    // A unit value beyond 64 bits leaves an integer part of 0.
    const uint64_t remainder = unitValue.high ? magnitude : magnitude - integer * unitValue.low;

    const bool trim =
        !fixed && ((style & NUMSCALE_TRIM_ZEROS) || (bytes && index == NUMSCALE_INDEX_PLAIN));
    Ch *out = WriteInteger(buffer, integer, negative, fixed ? limit : 0, separator);
    out = WriteFraction(out, remainder, unitValue, fractionDigits, trim, point);
    if (style & NUMSCALE_BLANK)
        *out++ = ' ';
    if (style & NUMSCALE_UNIT) {
        if (index != NUMSCALE_INDEX_PLAIN) {
            *out++ = Ch(index <= kTopIndex ? static_cast<unsigned char>(kPrefixes[index]) : '?');
            if (bytes)
                out = Append(out, fixed ? "B  " : "B");
            else if (unit)
                out = Append(out, unit);
        } else if (bytes) {
            out = Append(out, "Byte");
        } else {
            if (unit)
                out = Append(out, unit);
            if (fixed)
                *out++ = ' '; // in place of the prefix letter
        }
    }
    *out = 0;
    return int(out - buffer);
}

} // namespace

int Num_FormatScaledA(int64_t value, char *buffer, uint32_t style, const char *unit, int *scale)
{
    return FormatScaled(value, buffer, style, unit, scale);
}
int Num_FormatScaledW(int64_t value, wchar_t *buffer, uint32_t style, const wchar_t *unit,
                      int *scale)
{
    return FormatScaled(value, buffer, style, unit, scale);
}
