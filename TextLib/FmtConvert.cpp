// Conversion writers of the formatted output engine.  Every writer works in
// place in the driver's staging buffer and never allocates; the lengths are
// bounded so that each text fits the buffer (integer precision by the room
// left, floating-point digits at 900, dumps at 256 bytes and 1024
// characters, grouping widths at 1024).
#include "TextLib/FmtConvert.h"

#include <math.h>
#include <string.h>
#include <time.h>

// Turns integers, doubles, raw bytes and times into characters at dest and returns how many were
// written, without a closing NUL. Integer digits are produced from the right into a scratch array
// and copied out reversed, while floating-point digits are cut off one by one from the left after
// a rounding addend went in. The general form chooses between the fixed and the exponent writer
// and then trims what that writer left. Grouping runs after a conversion, because it takes the
// finished text apart and rebuilds it in the same buffer. The writers share no changing state; the
// dump alone alters the conv it is given.
const char FmtDigitsLower[19] = "0123456789abcdefxp";
// Positions 16 and 17 hold the hex prefix letter and the exponent letter, which Fmt_FormatHexFloat
// reads as digits[16] and digits[17]; both tables must keep this layout.
const char FmtDigitsUpper[19] = "0123456789ABCDEFXP";

namespace {

// ---------------------------------------------------------------- integers

// Digits of a value in a radix that is a power of two, least significant
// first, without leading zeros (none for 0).
int PowerDigits(uint64_t value, unsigned shift, const char *digits, char *reversed)
{
    const unsigned mask = (1u << shift) - 1;
    int count = 0;
    for (; value != 0; value >>= shift)
        reversed[count++] = digits[value & mask];
    return count;
}

// Least significant digit first and nothing for 0, like PowerDigits, so callers that want "0" add
// it themselves. The 64-bit division runs just until the rest fits 32 bits, where the cheaper
// division takes over.
int DecimalDigits(uint64_t value, char *reversed)
{
    int count = 0;
    for (; value > 0xFFFFFFFFu; value /= 10)
        reversed[count++] = char('0' + value % 10);
    for (uint32_t low = uint32_t(value); low != 0; low /= 10)
        reversed[count++] = char('0' + low % 10);
    return count;
}

// Writes sign or radix prefix, then precision zeros, then digits. Value 0 has no digits of its
// own, so its "0" comes from a precision of at least 1, or from binaryZeroDigit in the binary
// forms. `room` shortens the zeros and nothing else: sign, prefix and up to 64 digits are written
// whatever it says, so the caller must have space for them.
template <typename Ch>
int FormatInteger(uint64_t value, Ch *dest, const FmtConversion &conv, int precision, int room,
                  bool binaryZeroDigit)
{
    const char letter = conv.letter;
    Ch *out = dest;
    uint64_t magnitude = value;
    if (letter == 'd' || letter == 'i' || letter == 'D') {
        // The sign is tested on all 64 bits, so a narrower signed value must arrive sign-extended.
        if (int64_t(value) < 0) {
            *out++ = '-';
            // Unsigned negation wraps, which gives the lowest 64-bit integer its correct magnitude
            // of 2^63, where negating it as a signed value would overflow.
            magnitude = 0 - value;
        } else if (conv.sign) {
            *out++ = conv.sign;
        }
    }

    // 64 places are the worst case: a binary number with the top bit set.
    char reversed[64];
    int count;
    int prefixDigits = 0; // the octal '0' prefix counts as one digit of the precision
    switch (letter) {
    case 'o':
        count = PowerDigits(magnitude, 3, FmtDigitsLower, reversed);
        if (conv.alternate && magnitude != 0) {
            *out++ = '0';
            prefixDigits = 1;
        }
        break;
    case 'b':
    case 'B':
        count = PowerDigits(magnitude, 1, FmtDigitsLower, reversed);
        if (count == 0 && binaryZeroDigit)
            reversed[count++] = '0';
        if (conv.alternate && magnitude != 0) {
            *out++ = '0';
            *out++ = letter;
        }
        break;
    case 'x':
    case 'X':
    case 'p': {
        count = PowerDigits(magnitude, 4, letter == 'x' ? FmtDigitsLower : FmtDigitsUpper, reversed);
        if (conv.alternate && magnitude != 0) {
            // The prefix is "0x" for 'x' and "0X" for 'X' and 'p'; a plus or blank flag swaps the
            // case of the prefix letter and leaves the digits alone.
            bool upper = letter != 'x';
            if (conv.plus || conv.space)
                upper = !upper;
            *out++ = '0';
            *out++ = upper ? 'X' : 'x';
        }
        break;
    }
    default:
        count = DecimalDigits(magnitude, reversed);
        break;
    }

    // Octal 8 with the prefix and precision 5: two digits "10" and one prefix digit leave two
    // zeros, giving "00010". A negative result means no zeros.
    int zeros = precision - count - prefixDigits;
    const int free = room - int(out - dest) - count;
    if (zeros > free)
        zeros = free;
    for (; zeros > 0; zeros--)
        *out++ = '0';
    while (count > 0)
        *out++ = static_cast<unsigned char>(reversed[--count]);
    return int(out - dest);
}

// ---------------------------------------------------------- floating point

const double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

// Added before the digits are cut off: just below one half of the last
// place, so that an exact half rounds down.
const double kRoundingAddends[16] = {
    4.99999999999e-1,  4.99999999999e-2,  4.99999999999e-3,  4.99999999999e-4,
    4.99999999999e-5,  4.99999999999e-6,  4.99999999999e-7,  4.99999999999e-8,
    4.99999999999e-9,  4.99999999999e-10, 4.99999999999e-11, 4.99999999999e-12,
    4.99999999999e-13, 4.99999999999e-14, 4.99999999999e-15, 4.99999999999e-16};

const int kMaxDigits = 900;

// The table gives exact powers for the common small exponents; pow serves the rest, including
// negative ones.
double PowerOfTen(int k) { return k >= 0 && k < 16 ? kPowersOfTen[k] : pow(10.0, k); }
// p indexes the table and so must not be negative, which EffectivePrecision ensures.
double RoundingAddend(int p) { return p < 16 ? kRoundingAddends[p] : pow(10.0, -p); }

// A digit cut from a floating-point quotient, held to 0-9 against the
// errors of the arithmetic.
char DigitOf(double quotient)
{
    int digit = quotient <= 0 ? 0 : quotient >= 9 ? 9 : int(quotient);
    return char('0' + digit);
}

// Writes '-' for a set sign bit (else the conv's sign character) and returns
// the magnitude.
double WriteSign(double value, char *&out, const FmtConversion &conv)
{
    // The sign bit is tested rather than value < 0, so negative zero also gets its '-'.
    if (signbit(value)) {
        *out++ = '-';
        return -value;
    }
    if (conv.sign)
        *out++ = conv.sign;
    return value;
}

// "1.#INF" and "1.#NAN" of the fixed and exponent forms.
char *WriteNonFinite(char *out, bool infinite, int p, bool alternate)
{
    const char *text = infinite ? "1.#INF" : "1.#NAN";
    *out++ = '1';
    if (p <= 0) {
        if (alternate)
            *out++ = '.';
    } else if (p <= 3) {
        *out++ = '.';
        *out++ = '#';
        for (int i = 0; i < p; i++)
            *out++ = '$';
    } else {
        if (p > kMaxDigits)
            p = kMaxDigits;
        for (int i = 1; i < 6; i++)
            *out++ = text[i];
        for (int i = 6; i < 3 + p; i++)
            *out++ = '0';
    }
    return out;
}

// Truncated decimal logarithm of x >= 1 (0 below), corrected where log10
// lands on the wrong side of a power of ten.
int IntegerDigitsExponent(double x)
{
    if (!(x >= 1))
        return 0;
    int j = int(log10(x));
    // If log10 puts 1000 just under 3, j is cut to 2 and the comparison with 10^3 lifts it back.
    // The 308 bound avoids asking for 10^309, which a double cannot hold.
    if (j < 308 && x >= PowerOfTen(j + 1))
        j++;
    else if (j > 0 && x < PowerOfTen(j))
        j--;
    return j;
}

// Expects x below 1: each round moves one decimal place in front of the point, writes it and takes
// it off again. Digits past p are dropped, so rounding must have been done before the call.
char *WriteFraction(char *out, double x, int p)
{
    for (; p > 0; p--) {
        x *= 10;
        char digit = DigitOf(x);
        *out++ = digit;
        x -= digit - '0';
    }
    return out;
}

// No precision means 6; any other negative precision counts as 0.
int EffectivePrecision(int precision)
{
    return precision == FMT_NO_PRECISION ? 6 : precision < 0 ? 0 : precision;
}

// Removes the zeros before the exponent of "1.50000e+003", and the '.'
// when it becomes last.
int TrimExponentMantissa(char *text, int length)
{
    // Relies on the exponent being five characters long, as Fmt_FormatExp writes it; six
    // characters or fewer leave no fraction to trim.
    if (length <= 6 || (text[length - 5] != 'e' && text[length - 5] != 'E'))
        return length;
    int mantissaEnd = length - 5, k = mantissaEnd;
    while (k > 1 && text[k - 1] == '0')
        k--;
    if (text[k - 1] == '.')
        k--;
    // "1.50000e+003" has its exponent at 7 and k stops at 3, so the move gives "1.5e+003" with
    // length 8. Source and target can overlap, hence memmove.
    memmove(text + k, text + mantissaEnd, 5);
    return k + 5;
}

// Removes trailing zeros of a fixed text with a point (never below two
// characters) and the point when it becomes last.
int TrimFixedZeros(char *text, int length)
{
    // The text must contain a point, otherwise zeros of the integer part would go: "1200" would
    // become "12".
    while (length > 2 && text[length - 1] == '0')
        length--;
    if (text[length - 1] == '.')
        length--;
    return length;
}

// ---------------------------------------------------------------- time

char *PutNumber(char *out, int value)
{
    char reversed[12];
    int count = DecimalDigits(uint64_t(value), reversed);
    if (count == 0)
        reversed[count++] = '0';
    while (count > 0)
        *out++ = reversed[--count];
    return out;
}

char *PutTwoDigits(char *out, int value)
{
    *out++ = char('0' + value / 10 % 10);
    *out++ = char('0' + value % 10);
    return out;
}

// ---------------------------------------------------------------- grouping

const int kMaxGroupWidth = 1024;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

// The 8-bit form shows a binary zero as "0" even at precision 0; the UTF-16 form writes nothing
// there.
int Fmt_FormatIntegerA(uint64_t value, char *dest, const FmtConversion &conv, int precision, int room)
{
    return FormatInteger(value, dest, conv, precision, room, true);
}

int Fmt_FormatIntegerW(uint64_t value, wchar_t *dest, const FmtConversion &conv, int precision, int room)
{
    return FormatInteger(value, dest, conv, precision, room, false);
}

int Fmt_FormatFixed(double value, char *dest, const FmtConversion &conv, int precision)
{
    int p = EffectivePrecision(precision);
    char *out = dest;
    double x = WriteSign(value, out, conv);
    if (!isfinite(x))
        return int(WriteNonFinite(out, isinf(x), p, conv.alternate) - dest);

    // Rounding comes before the digit count, because a carry can add a digit: 9.996 at precision 2
    // becomes just over 10, so j is 1 and the text is "10.00".
    x += RoundingAddend(p);
    const int j = IntegerDigitsExponent(x);
    // Holds integer and fraction digits together to about kMaxDigits, since a large double alone
    // brings up to 309 digits before the point.
    if (p >= kMaxDigits - j)
        p = kMaxDigits - j;
    for (int k = j; k >= 0; k--) {
        double power = PowerOfTen(k);
        // The highest power goes first and its share is subtracted, so the remainder for the next
        // power stays below ten units of it, apart from rounding errors that DigitOf clamps.
        char digit = DigitOf(x / power);
        *out++ = digit;
        x -= (digit - '0') * power;
    }
    if (p > 0 || conv.alternate)
        *out++ = '.';
    return int(WriteFraction(out, x, p) - dest);
}

int Fmt_FormatExp(double value, char *dest, const FmtConversion &conv, int precision)
{
    int p = EffectivePrecision(precision);
    if (p > kMaxDigits)
        p = kMaxDigits;
    char *out = dest;
    double x = WriteSign(value, out, conv);
    if (!isfinite(x))
        return int(WriteNonFinite(out, isinf(x), p, conv.alternate) - dest);

    int e = 0;
    // Zero keeps exponent 0; its logarithm is minus infinity, which cannot be converted to an int.
    if (x != 0) {
        // floor rather than truncation, so that 0.05 gets exponent -2 and a mantissa of 5.
        e = int(floor(log10(x)));
        if (e >= 0)
            x /= PowerOfTen(e);
        else if (e >= -308)
            x *= PowerOfTen(-e);
        else
            x = x * 1e308 * PowerOfTen(-e - 308); // subnormal values
        // log10 may miss by one near a power of ten; this brings the mantissa back to at least 1
        // and below 10.
        if (x >= 10) {
            x /= 10;
            e++;
        } else if (x < 1) {
            x *= 10;
            e--;
        }
    }
    x += RoundingAddend(p);
    // Rounding can carry into a second digit: 9.9996 at precision 3 passes 10, so the mantissa
    // becomes 1.000 and the exponent rises by one.
    if (x >= 10) {
        x /= 10;
        e++;
    }
    char digit = DigitOf(x);
    *out++ = digit;
    x -= digit - '0';
    if (p > 0 || conv.alternate)
        *out++ = '.';
    out = WriteFraction(out, x, p);

    *out++ = conv.lowerExp ? 'e' : 'E';
    *out++ = e < 0 ? '-' : '+';
    // Three exponent digits are always written, which suffices for the double range down to about
    // 1e-324 and keeps the length TrimExponentMantissa counts on.
    int magnitude = e < 0 ? -e : e;
    *out++ = char('0' + magnitude / 100 % 10);
    out = PutTwoDigits(out, magnitude % 100);
    return int(out - dest);
}

// The precision counts significant digits here, not decimal places. Without the alternate flag
// trailing zeros and a bare point are removed.
int Fmt_FormatGeneral(double value, char *dest, const FmtConversion &conv, int precision)
{
    const int p = EffectivePrecision(precision);
    const double ax = fabs(value);
    if (!isfinite(value)) {
        int length = Fmt_FormatFixed(value, dest, conv, p);
        return conv.alternate ? length : TrimFixedZeros(dest, length);
    }
    // From 1 upward x is the number of integer digits: 123.456 gives 3. Below 1 the cast truncates
    // toward zero, so 0.5 gives 1 and 0.05 gives 0. Zero is set to 1 to keep it away from log10.
    int x = ax == 0 ? 1 : int(log10(ax)) + 1;
    // Too small, or more integer digits than p allows: 1234567 at precision 6 has x = 7 and
    // becomes "1.23457" with exponent 6. One digit stands before the point, hence p - 1.
    if (x < -2 || x > p) {
        int length = Fmt_FormatExp(value, dest, conv, p == 0 ? 0 : p - 1);
        return conv.alternate ? length : TrimExponentMantissa(dest, length);
    }
    double scaled = x >= 0 ? ax / PowerOfTen(x) : ax * PowerOfTen(-x);
    // Detects a carry into a new integer digit: 9.9999996 at precision 6 scales to 0.99999996, the
    // addend lifts it past 1 and x becomes 2, leaving one decimal place fewer.
    if (scaled + RoundingAddend(p) >= 1.0)
        x = int(log10(ax)) + 2;
    // The extra 1 below 1 offsets the truncation in x: 0.05 at precision 6 needs seven decimals to
    // show six significant digits. After a carry the result can be negative, as for 999999.7 with
    // x = 7, and is then held at 0.
    int fixedPrecision = p - x + (ax < 1 ? 1 : 0);
    if (fixedPrecision < 0)
        fixedPrecision = 0;
    int length = Fmt_FormatFixed(value, dest, conv, fixedPrecision);
    // With no decimals there is no point, and trimming would eat zeros of the integer part.
    if (!conv.alternate && fixedPrecision > 0)
        length = TrimFixedZeros(dest, length);
    return length;
}

// Takes sign, exponent and mantissa straight from the bits of the double, so the digits shown are
// exact; those beyond the precision are cut off without rounding.
int Fmt_FormatHexFloat(double value, char *dest, const FmtConversion &conv, int precision,
                       const char *digits)
{
    int p = EffectivePrecision(precision);
    uint64_t bits;
    memcpy(&bits, &value, sizeof bits);
    const int exponent = int(bits >> 52) & 0x7FF;
    const uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);

    char *out = dest;
    // Called for the sign character alone; the returned magnitude is not needed.
    WriteSign(value, out, conv);
    *out++ = '0';
    *out++ = digits[16];
    if (exponent == 0x7FF) {
        const char *tail = mantissa == 0 ? "#INF" : "#QNAN";
        const int tailLength = int(strlen(tail));
        *out++ = '1';
        *out++ = '.';
        if (p < tailLength) {
            for (int i = 0; i < p; i++)
                *out++ = '$';
        } else {
            memcpy(out, tail, tailLength);
            out += tailLength;
            for (int i = tailLength; i < p && i < kMaxDigits; i++)
                *out++ = '0';
        }
        *out++ = digits[17];
        *out++ = '+';
        *out++ = '0';
        return int(out - dest);
    }

    *out++ = exponent == 0 ? '0' : '1';
    *out++ = '.';
    // The 52 mantissa bits make 13 hex digits, the first at shift 48 and the last at shift 0;
    // later places are '0'. For 1.5 the first digit is 8.
    if (p < kMaxDigits)
        for (int i = 0; i < p; i++)
            *out++ = i < 13 ? digits[(mantissa >> (48 - 4 * i)) & 15] : '0';
    *out++ = digits[17];
    if (exponent == 1023 || (exponent == 0 && mantissa == 0)) {
        *out++ = '+';
        *out++ = '0';
    } else {
        // Subnormal numbers have a stored exponent of 0 but the scale of stored exponent 1, so
        // they show a leading 0 and -1022.
        int e = (exponent == 0 ? 1 : exponent) - 1023;
        *out++ = e < 0 ? '-' : '+';
        out = PutNumber(out, e < 0 ? -e : e);
    }
    return int(out - dest);
}

// Writes bytes as hex pairs. The alternate flag asks for shortening to the width; on return it is
// still set if the text was cut and cleared if everything fitted.
int Fmt_FormatDump(const void *pointer, char *dest, FmtConversion &conv, int precision,
                   const char *digits)
{
    if (!pointer) {
        memcpy(dest, "(null)", 6);
        return 6;
    }
    int n = precision == FMT_NO_PRECISION ? 16 : precision;
    if (n <= 0)
        return 0;
    if (n > 256)
        n = 256;
    const int group = conv.size == FMT_SIZE_64   ? 8
                      : conv.size == FMT_SIZE_32 ? 4
                      : conv.size == FMT_SIZE_16 ? 2
                                                 : 0;
    const char separator = conv.space ? 0 : conv.plus ? ':' : 0;
    int estimate = (conv.plus || conv.space) ? 3 * n - 1 : 2 * n;
    if (group)
        estimate += (n + 1) / 4;
    // Read before conv.width may be reduced below, so the zero filling still works toward the
    // width that was requested.
    const int width = conv.hasWidth ? conv.width : 0;

    bool cut = false;
    if (conv.alternate) {
        if (estimate > width) {
            if (width <= 0)
                return 0;
            // Only the bytes that fit before the "..." are dumped.
            const int entry = separator ? 3 : 2;
            // The "..." takes three places. Ungrouped, width 16 leaves 13, room for 6 bytes. In
            // groups the last one has no blank after it, hence width - 2: with 4-byte groups,
            // width 20 gives 18 / 9 = 2 groups, and 8 bytes, one blank and the dots fill it
            // exactly.
            int fitting = group ? (width - 2) % (entry * group + 1) / entry +
                                      group * ((width - 2) / (entry * group + 1))
                                : (width - 3) / entry;
            if (fitting < n)
                n = fitting;
            cut = true;
        } else {
            conv.alternate = false;
            if (estimate < width && !conv.left)
                conv.width = estimate;
        }
    }

    // Between two bytes: the separator, and a blank after every group.
    auto putGap = [&](char *out, int index) {
        if (separator)
            *out++ = separator;
        if (group && index % group == 0)
            *out++ = ' ';
        return out;
    };
    const unsigned char *bytes = static_cast<const unsigned char *>(pointer);
    char *out = dest;
    for (int i = 0; i < n; i++) {
        if (i > 0)
            out = putGap(out, i);
        *out++ = digits[bytes[i] >> 4];
        *out++ = digits[bytes[i] & 15];
    }
    const int limit = width < kMaxGroupWidth ? width : kMaxGroupWidth;
    if (cut) {
        memcpy(out, "...", 3);
        out += 3;
        while (out - dest < limit)
            *out++ = ' ';
    } else if (conv.zeroFlag || conv.zeroPad) {
        for (int i = n;; i++) {
            // Holds the largest entry: separator, blank and two zeros.
            char entry[4];
            char *end = i > 0 ? putGap(entry, i) : entry;
            *end++ = '0';
            *end++ = '0';
            // Entries are added whole and the text stays shorter than the limit: two bytes at
            // width 8 get one "00" and end at 6 characters.
            if (out - dest + (end - entry) >= limit)
                break;
            memcpy(out, entry, end - entry);
            out += end - entry;
        }
    }
    return int(out - dest);
}

// Writes local time, with the date in front when datePart is set. The precision is the number of
// fill characters between the two.
int Fmt_FormatTime(int64_t time, char *dest, const FmtConversion &conv, int precision)
{
    struct tm local;
    __time64_t value = time;
    // Fails for times it cannot represent, such as negative ones; `local` is then not usable.
    if (_localtime64_s(&local, &value) != 0) {
        memcpy(dest, "(null)", 6);
        return 6;
    }
    char *out = dest;
    if (conv.datePart) {
        // 5 March 2024 is "5.3.2024" here and "2024-03-05" otherwise. tm_mon counts from 0 and
        // tm_year from 1900.
        if (conv.alternate) {
            out = PutNumber(out, local.tm_mday);
            *out++ = '.';
            out = PutNumber(out, local.tm_mon + 1);
            *out++ = '.';
            out = PutNumber(out, local.tm_year + 1900);
        } else {
            out = PutNumber(out, local.tm_year + 1900);
            *out++ = '-';
            out = PutTwoDigits(out, local.tm_mon + 1);
            *out++ = '-';
            out = PutTwoDigits(out, local.tm_mday);
        }
        int separators = precision == FMT_NO_PRECISION || precision < 0 ? 1
                         : precision > 256                              ? 256
                                                                        : precision;
        // A precision of 0 asks for the date alone.
        if (separators == 0)
            return int(out - dest);
        for (; separators > 0; separators--)
            *out++ = conv.space ? '_' : ' ';
    }
    out = PutTwoDigits(out, local.tm_hour);
    if (!conv.zeroFlag)
        *out++ = ':';
    out = PutTwoDigits(out, local.tm_min);
    if (!conv.plus) {
        if (!conv.zeroFlag)
            *out++ = ':';
        out = PutTwoDigits(out, local.tm_sec);
    }
    return int(out - dest);
}

// Rewrites a converted number in place with a separator every three digits and returns the new
// length, which may be larger; `text` needs room for the width and for the added characters.
int Fmt_GroupDigits(int length, char *text, const FmtConversion &conv, int precision, int width)
{
    // An integer conversion can leave no characters for zero. This must precede the next test,
    // which reads the last character.
    if (length == 0)
        text[length++] = '0';
    if (precision <= 0 && text[length - 1] == '.')
        length--;

    // sign | integer digits | fraction (from the point on)
    int point = 0;
    while (point < length && text[point] != '.')
        point++;
    int digitsStart = point;
    while (digitsStart > 0 && IsDigit(text[digitsStart - 1]))
        digitsStart--;

    // Both parts are copied out because the rebuilt text overwrites them.
    char integer[kMaxGroupWidth + 8];
    char fraction[kMaxGroupWidth + 8];
    int integerLength = point - digitsStart;
    memcpy(integer, text + digitsStart, integerLength);
    int fractionLength = length - point;
    memcpy(fraction, text + point, fractionLength);

    if (precision >= 1 && precision <= 127) {
        // The last `precision` digits become decimal places.
        char places[140];
        int placesLength = 0;
        places[placesLength++] = '.';
        // 12345 at precision 2 splits into "123" and ".45". With too few digits, zeros fill the
        // places: 5 becomes ".05" with "0" before it.
        if (integerLength > precision) {
            memcpy(places + 1, integer + integerLength - precision, precision);
            integerLength -= precision;
        } else {
            memset(places + 1, '0', precision - integerLength);
            memcpy(places + 1 + precision - integerLength, integer, integerLength);
            integer[0] = '0';
            integerLength = 1;
        }
        placesLength += precision;
        memmove(fraction + placesLength, fraction, fractionLength);
        memcpy(fraction, places, placesLength);
        fractionLength += placesLength;
    }

    const char separator = conv.alternate ? '.' : ' ';
    const int signLength = digitsStart;
    if (width > kMaxGroupWidth)
        width = kMaxGroupWidth;

    // The grouped integer part is built from the right.
    char grouped[2 * kMaxGroupWidth];
    char *start = grouped + sizeof grouped;
    int digitCount = 0;
    auto prependDigit = [&](char digit) {
        // The separator goes in just before a fourth, seventh or later digit, so the number cannot
        // begin with one: 1234567 becomes "1 234 567".
        if (digitCount > 0 && digitCount % 3 == 0)
            *--start = separator;
        *--start = digit;
        digitCount++;
    };
    for (int i = integerLength - 1; i >= 0; i--)
        prependDigit(integer[i]);
    // Computed anew at each call, since prependDigit moves `start`.
    auto total = [&]() { return signLength + int(grouped + sizeof grouped - start) + fractionLength; };

    int blanks = 0;
    if (!conv.left && total() < width) {
        if (conv.zeroPad) {
            // Zeros after the sign, the grouping running on through them.
            while (total() < width) {
                bool needsSeparator = digitCount % 3 == 0;
                // A zero that opens a new group takes two places. If one is left, a blank fills
                // it: 123 at width 8 becomes " 000 123".
                if (needsSeparator && total() + 2 > width)
                    break;
                prependDigit('0');
            }
        }
        blanks = width - total();
    }

    char *out = text;
    // Must come before the blanks are set, as they cover the sign's old place.
    memmove(out + blanks, text, signLength); // the sign stays after the blanks
    memset(out, ' ', blanks);
    out += blanks + signLength;
    int groupedLength = int(grouped + sizeof grouped - start);
    memcpy(out, start, groupedLength);
    out += groupedLength;
    memcpy(out, fraction, fractionLength);
    out += fractionLength;
    return int(out - text);
}
