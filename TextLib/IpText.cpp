// IP address text.  One template serves both character types; the readers
// share the scanners of the two address forms, which the checker runs
// without testing values.
#include "TextLib/IpText.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/NumFormat.h"
#include "TextLib/NumParse.h"

#include <string.h>

namespace {

using textlib::Unit;

// Digits only: no sign, no blanks, no prefix.
const uint32_t kDigitsOnly = NUM_NO_MINUS | NUM_NO_LEADING_SPACE | NUM_NO_SPACE_AFTER_MINUS;
const int kMaxV4Prefix = 32;
const int kMaxV6Prefix = 128;

// Class of a character; a UTF-16 unit above 255 is CC_OTHER.
inline uint32_t ClassOf(unsigned c) { return c < 256 ? CharClassTable[c] : CC_OTHER; }
inline bool IsDigit(unsigned c) { return (ClassOf(c) & CC_DIGIT) != 0; }
inline bool IsHexDigit(unsigned c) { return (ClassOf(c) & (CC_DIGIT | CC_HEXLETTER)) != 0; }

template <typename Ch>
int SkipBlanks(const Ch *text, int i)
{
    while (ClassOf(Unit(text[i])) & (CC_SPACE | CC_TAB))
        i++;
    return i;
}

template <typename Ch>
int HexRun(const Ch *text)
{
    int n = 0;
    while (IsHexDigit(Unit(text[n])))
        n++;
    return n;
}

inline uint32_t ParseDigits(const char *text, uint32_t radix, int *used)
{
    return uint32_t(Num_ParseIntA(text, radix | kDigitsOnly, used));
}
inline uint32_t ParseDigits(const wchar_t *text, uint32_t radix, int *used)
{
    return uint32_t(Num_ParseIntW(text, radix | kDigitsOnly, used));
}

// One number of an address: its value, or -1 when it has more significant
// digits than maxDigits, where the reader's value would have wrapped.
template <typename Ch>
int64_t ReadPart(const Ch *text, uint32_t radix, int maxDigits, int *used)
{
    const uint32_t value = ParseDigits(text, radix, used);
    int zeros = 0;
    while (zeros < *used && Unit(text[zeros]) == '0')
        zeros++;
    return *used - zeros > maxDigits ? -1 : int64_t(value);
}

// What the scanners found.  With values off (the checker) only the form is
// tested and the groups stay unset.
struct Scan {
    int used;
    bool valid;
    bool v4;
    uint16_t groups[8];
};

// Four decimal numbers separated by '.'; an empty one reads as 0.  Reading
// stops at a missing '.' or after a number above 255.
template <typename Ch>
int ScanV4(const Ch *text, bool values, uint8_t bytes[4], bool *valid)
{
    *valid = false;
    int i = 0;
    for (int part = 0; part < 4; part++) {
        if (part > 0) {
            if (Unit(text[i]) != '.')
                return i;
            i++;
        }
        int used = 0;
        if (values) {
            const int64_t value = ReadPart(text + i, 10, 3, &used);
            i += used;
            if (value < 0 || value > 255)
                return i;
            bytes[part] = uint8_t(value);
        } else {
            while (IsDigit(Unit(text[i + used])))
                used++;
            i += used;
        }
    }
    *valid = true;
    return i;
}

// Up to eight groups of one to four hexadecimal digits separated by ':',
// one "::" standing for the zero groups that are missing, and the last two
// groups possibly written as a dotted IPv4 address.
template <typename Ch>
int ScanV6(const Ch *text, bool values, Scan *scan)
{
    uint16_t parts[8] = {};
    int count = 0, gap = -1, i = 0;
    scan->valid = false;
    if (Unit(text[0]) == ':') {
        if (Unit(text[1]) != ':')
            return 0;
        gap = 0;
        i = 2;
    }
    for (;;) {
        const bool afterGap = gap == count && i > 0;
        if (afterGap && Unit(text[i]) == ':')
            return i; // a third ':' in a row
        const int run = HexRun(text + i);
        if (run == 0) {
            if (!afterGap)
                return i; // a lone ':' where a group should be
            break;
        }
        if (Unit(text[i + run]) == '.') {
            if (count > 6 || (count < 6 && gap < 0))
                return i;
            uint8_t bytes[4];
            bool v4Valid;
            i += ScanV4(text + i, values, bytes, &v4Valid);
            if (!v4Valid)
                return i;
            parts[count++] = uint16_t(bytes[0] << 8 | bytes[1]);
            parts[count++] = uint16_t(bytes[2] << 8 | bytes[3]);
            break;
        }
        if (run > 4)
            return i;
        int used = 0;
        parts[count++] = values ? uint16_t(ParseDigits(text + i, 16, &used)) : 0;
        i += run;
        if (Unit(text[i]) != ':')
            break;
        if (count == 8)
            return i; // a ninth group
        if (Unit(text[i + 1]) == ':') {
            if (gap >= 0)
                return i; // a second "::"
            gap = count;
            i += 2;
        } else {
            i++;
        }
    }
    if (gap < 0 ? count != 8 : count > 7)
        return i;
    // The groups after the gap move to the end; zeros fill the gap.
    const int tail = gap < 0 ? 0 : count - gap;
    const int head = count - tail;
    for (int g = 0; g < 8; g++)
        scan->groups[g] = g < head ? parts[g] : g >= 8 - tail ? parts[g - (8 - count)] : 0;
    scan->valid = true;
    return i;
}

// An address of either form: IPv4 when the first run of hexadecimal
// characters is followed by '.'.
template <typename Ch>
Scan ScanAddress(const Ch *text, bool values)
{
    Scan scan = {};
    scan.v4 = Unit(text[HexRun(text)]) == '.';
    if (scan.v4) {
        uint8_t bytes[4] = {};
        scan.used = ScanV4(text, values, bytes, &scan.valid);
        const uint16_t mapped[8] = {0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0xFFFF,
                                    uint16_t(bytes[0] << 8 | bytes[1]),
                                    uint16_t(bytes[2] << 8 | bytes[3])};
        memcpy(scan.groups, mapped, sizeof mapped);
    } else {
        scan.used = ScanV6(text, values, &scan);
    }
    return scan;
}

// A suffix: the mark and at least one digit.  Returns the characters taken
// (0 when there is none) and the value, -1 when it has too many digits.
template <typename Ch>
int ReadSuffix(const Ch *text, unsigned mark, int maxDigits, int64_t *value)
{
    if (Unit(text[0]) != mark || !IsDigit(Unit(text[1])))
        return 0;
    int used = 0;
    *value = ReadPart(text + 1, 10, maxDigits, &used);
    return 1 + used;
}

// A mask of n leading one bits as a machine number; all ones for no or an
// invalid suffix.  The n of "/n" is a prefix length, as networks are
// written everywhere: 10.0.0.1/8 gives 255.0.0.0, the first 8 bits being
// the network.  Reading it as the number of low bits to clear instead
// (255.255.255.0 for /8) would give every usual notation another network.
uint32_t MaskOf(bool present, int64_t n)
{
    if (!present || n < 0 || n > kMaxV4Prefix)
        return 0xFFFFFFFFu;
    return n == 0 ? 0 : 0xFFFFFFFFu << (32 - n);
}

// A 32-bit value stored with its most significant byte first, or as the
// machine number.
uint32_t Ordered(uint32_t value, bool hostOrder)
{
    if (hostOrder)
        return value;
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8),
                              uint8_t(value)};
    uint32_t stored;
    memcpy(&stored, bytes, 4);
    return stored;
}

template <typename Ch>
int ParseV4(const Ch *text, uint32_t *address, uint32_t *number, unsigned flags)
{
    const bool hostOrder = (flags & IP_HOST_ORDER) != 0;
    int i = flags & IP_BLANK_BEFORE ? SkipBlanks(text, 0) : 0;
    uint8_t bytes[4];
    bool valid;
    i += ScanV4(text + i, true, bytes, &valid);

    int64_t suffix = 0;
    int suffixLength = 0;
    if (valid) {
        const bool port = (flags & IP_READ_PORT) != 0;
        if (port || (flags & IP_SUFFIX))
            suffixLength = ReadSuffix(text + i, port ? ':' : '/', port ? 9 : 3, &suffix);
        i += suffixLength;
        if (flags & IP_BLANK_AFTER)
            i = SkipBlanks(text, i);
    }
    if (address)
        *address =
            valid ? Ordered(uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3],
                            hostOrder)
                  : 0xFFFFFFFFu;
    if (number) {
        if (valid && (flags & (IP_PORT | IP_READ_PORT)))
            *number = suffix < 0 ? 0xFFFFFFFFu : uint32_t(suffix);
        else
            *number = Ordered(valid ? MaskOf(suffixLength > 0, suffix) : 0xFFFFFFFFu, hostOrder);
    }
    return i;
}

template <typename Ch>
int Parse(const Ch *text, IpAddress16 *record, uint32_t *number, unsigned flags)
{
    int i = flags & IP_BLANK_BEFORE ? SkipBlanks(text, 0) : 0;
    const bool bracket = (flags & IP_BRACKETS) && Unit(text[i]) == '[';
    if (bracket)
        i++;
    Scan scan = ScanAddress(text + i, true);
    i += scan.used;

    uint32_t value = 0;
    if (scan.valid && (flags & IP_SUFFIX) && !(flags & IP_READ_PORT)) {
        int64_t prefix = 0;
        const int length = ReadSuffix(text + i, '/', 3, &prefix);
        i += length;
        if (length > 0 && prefix >= 0 && prefix <= (scan.v4 ? kMaxV4Prefix : kMaxV6Prefix))
            value = uint32_t(prefix);
    }
    if (scan.valid && bracket) {
        if (Unit(text[i]) == ']')
            i++;
        else
            scan.valid = false;
    }
    if (scan.valid && (flags & IP_READ_PORT) && (bracket || scan.v4)) {
        int64_t port = 0;
        i += ReadSuffix(text + i, ':', 9, &port);
        value = port > 0 ? uint32_t(port) : 0;
    }
    if (scan.valid && (flags & IP_BLANK_AFTER))
        i = SkipBlanks(text, i);

    if (record) {
        if (!scan.valid)
            memset(record->bytes, 0xFF, sizeof record->bytes);
        for (int g = 0; scan.valid && g < 8; g++) {
            const uint16_t group = scan.groups[g];
            if (flags & IP_HOST_ORDER) {
                memcpy(record->bytes + 2 * g, &group, 2);
            } else {
                record->bytes[2 * g] = uint8_t(group >> 8);
                record->bytes[2 * g + 1] = uint8_t(group);
            }
        }
    }
    if (number)
        *number = scan.valid ? value : 0;
    return i;
}

template <typename Ch>
uint32_t Check(const Ch *text, unsigned flags)
{
    int i = flags & IP_BLANK_BEFORE ? SkipBlanks(text, 0) : 0;
    uint32_t kind = 0;
    const bool bracket = (flags & IP_BRACKETS) && Unit(text[i]) == '[';
    if (bracket) {
        i++;
        kind |= IP_KIND_BRACKETS;
    }
    const Scan scan = ScanAddress(text + i, false);
    i += scan.used;
    // A letter or digit right after the address makes it part of a word.
    const bool ends = !(ClassOf(Unit(text[i])) & (CC_UPPER | CC_LOWER | CC_DIGIT));
    if (scan.valid && ends) {
        kind |= scan.v4 ? IP_KIND_V4 : IP_KIND_V6;
        int64_t ignored;
        int length = ReadSuffix(text + i, '/', INT32_MAX, &ignored);
        if (length > 0)
            kind |= IP_KIND_SUFFIX;
        i += length;
        if (bracket) {
            if (Unit(text[i]) == ']')
                i++;
            else
                kind = 0;
        }
        length = kind && (bracket || scan.v4) ? ReadSuffix(text + i, ':', INT32_MAX, &ignored) : 0;
        if (length > 0)
            kind |= IP_KIND_PORT;
        i += length;
        if (kind && (flags & IP_BLANK_AFTER))
            i = SkipBlanks(text, i);
    }
    if (i > int(IP_CHECK_COUNT_MASK))
        return IP_CHECK_COUNT_MASK; // only blanks can make a text this long: no address
    return uint32_t(i) | (kind & (IP_KIND_V4 | IP_KIND_V6) ? kind : 0);
}

// Writing.
char *PutDecimal(char *out, uint32_t value)
{
    return out + Num_FormatIntA(int32_t(value), out, NUMFMT_UNSIGNED);
}
wchar_t *PutDecimal(wchar_t *out, uint32_t value)
{
    return out + Num_FormatIntW(int32_t(value), out, NUMFMT_UNSIGNED);
}
char *PutHex(char *out, unsigned value)
{
    return out + Num_FormatIntA(int32_t(value), out, NUMFMT_RADIX | 16);
}
wchar_t *PutHex(wchar_t *out, unsigned value)
{
    return out + Num_FormatIntW(int32_t(value), out, NUMFMT_RADIX | 16);
}

template <typename Ch>
Ch *PutV4(Ch *out, const uint8_t bytes[4], bool lastFirst)
{
    for (int k = 0; k < 4; k++) {
        if (k > 0)
            *out++ = '.';
        out = PutDecimal(out, bytes[lastFirst ? 3 - k : k]);
    }
    return out;
}

// The prefix, the closing bracket and the port, as far as they are asked for.
template <typename Ch>
Ch *PutSuffix(Ch *out, uint32_t number, unsigned flags, bool bracket)
{
    if (number && (flags & IP_SUFFIX) && !(flags & IP_PORT)) {
        *out++ = '/';
        out = PutDecimal(out, number);
    }
    if (bracket)
        *out++ = ']';
    if (number && (flags & IP_PORT)) {
        *out++ = ':';
        out = PutDecimal(out, number & 0xFFFF);
    }
    return out;
}

// The blank before, the address written by `body`, the suffix, the blank
// after and the terminator.
template <typename Ch, typename Body>
int Write(Ch *buffer, uint32_t number, unsigned flags, Body body)
{
    Ch *out = buffer;
    if (flags & IP_BLANK_BEFORE)
        *out++ = ' ';
    bool bracket = false;
    out = body(out, &bracket);
    out = PutSuffix(out, number, flags, bracket);
    if (flags & IP_BLANK_AFTER)
        *out++ = ' ';
    *out = 0;
    return int(out - buffer);
}

template <typename Ch>
int FormatV4(Ch *buffer, uint32_t address, uint32_t number, unsigned flags)
{
    return Write(buffer, number, flags, [&](Ch *out, bool *) {
        uint8_t bytes[4];
        memcpy(bytes, &address, 4);
        return PutV4(out, bytes, (flags & IP_HOST_ORDER) != 0);
    });
}

template <typename Ch>
int FormatV4Mask(Ch *buffer, uint32_t address, const uint32_t *mask, unsigned flags)
{
    uint32_t length = 0;
    if (mask) {
        uint32_t value = *mask;
        if (!(flags & IP_HOST_ORDER)) {
            uint8_t bytes[4];
            memcpy(bytes, mask, 4);
            value = uint32_t(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
        }
        for (; length < 32 && (value & (0x80000000u >> length)); length++) {
        }
    }
    return FormatV4(buffer, address, length, flags);
}

// The first of the longest runs of zero groups (a single one counts), or
// a length of 0 when there is none.
void LongestZeroRun(const uint16_t groups[8], int *start, int *length)
{
    *start = 0;
    *length = 0;
    for (int g = 0; g < 8;) {
        int n = 0;
        while (g + n < 8 && groups[g + n] == 0)
            n++;
        if (n > *length) {
            *start = g;
            *length = n;
        }
        g += n > 0 ? n : 1;
    }
}

template <typename Ch>
Ch *PutV6(Ch *out, const uint8_t *bytes)
{
    uint16_t groups[8];
    for (int g = 0; g < 8; g++)
        groups[g] = uint16_t(bytes[2 * g] << 8 | bytes[2 * g + 1]);
    int start, length;
    LongestZeroRun(groups, &start, &length);
    for (int g = 0; g < 8; g++) {
        if (length > 0 && g == start) {
            *out++ = ':';
            *out++ = ':';
            g += length - 1;
            continue;
        }
        if (g > 0 && !(length > 0 && g == start + length))
            *out++ = ':';
        out = PutHex(out, groups[g]);
    }
    return out;
}

template <typename Ch>
int Format(Ch *buffer, const IpAddress16 *record, uint32_t number, unsigned flags)
{
    return Write(buffer, number, flags, [&](Ch *out, bool *bracket) {
        static const uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        uint32_t tag;
        memcpy(&tag, record->bytes, 4);
        if (tag == IP_V4_TAG)
            return PutV4(out, record->bytes + 4, false);
        if (memcmp(record->bytes, kMappedPrefix, sizeof kMappedPrefix) == 0)
            return PutV4(out, record->bytes + 12, false);
        *bracket = (flags & (IP_BRACKETS | IP_PORT)) != 0;
        if (*bracket)
            *out++ = '[';
        return PutV6(out, record->bytes);
    });
}

// The next of the eight rotating buffers of the character type.
template <typename Ch>
Ch *NextStaticBuffer()
{
    static Ch buffers[8][IP_TEXT_MAX];
    static unsigned counter;
    return buffers[++counter % 8];
}

} // namespace

int Ip_ParseV4A(const char *text, uint32_t *address, uint32_t *number, unsigned flags)
{
    return ParseV4(text, address, number, flags);
}
int Ip_ParseV4W(const wchar_t *text, uint32_t *address, uint32_t *number, unsigned flags)
{
    return ParseV4(text, address, number, flags);
}
int Ip_ParseA(const char *text, IpAddress16 *record, uint32_t *number, unsigned flags)
{
    return Parse(text, record, number, flags);
}
int Ip_ParseW(const wchar_t *text, IpAddress16 *record, uint32_t *number, unsigned flags)
{
    return Parse(text, record, number, flags);
}
uint32_t Ip_CheckA(const char *text, unsigned flags) { return Check(text, flags); }
uint32_t Ip_CheckW(const wchar_t *text, unsigned flags) { return Check(text, flags); }

int Ip_FormatV4A(char *buffer, uint32_t address, uint32_t number, unsigned flags)
{
    return FormatV4(buffer, address, number, flags);
}
int Ip_FormatV4W(wchar_t *buffer, uint32_t address, uint32_t number, unsigned flags)
{
    return FormatV4(buffer, address, number, flags);
}
int Ip_FormatV4MaskA(char *buffer, uint32_t address, const uint32_t *mask, unsigned flags)
{
    return FormatV4Mask(buffer, address, mask, flags);
}
int Ip_FormatV4MaskW(wchar_t *buffer, uint32_t address, const uint32_t *mask, unsigned flags)
{
    return FormatV4Mask(buffer, address, mask, flags);
}
const char *Ip_FormatV4StaticA(uint32_t address, uint32_t number, unsigned flags)
{
    char *buffer = NextStaticBuffer<char>();
    FormatV4(buffer, address, number, flags);
    return buffer;
}
const wchar_t *Ip_FormatV4StaticW(uint32_t address, uint32_t number, unsigned flags)
{
    wchar_t *buffer = NextStaticBuffer<wchar_t>();
    FormatV4(buffer, address, number, flags);
    return buffer;
}
int Ip_FormatA(char *buffer, const IpAddress16 *record, uint32_t number, unsigned flags)
{
    return Format(buffer, record, number, flags);
}
int Ip_FormatW(wchar_t *buffer, const IpAddress16 *record, uint32_t number, unsigned flags)
{
    return Format(buffer, record, number, flags);
}
const char *Ip_FormatStaticA(const IpAddress16 *record, uint32_t number, unsigned flags)
{
    char *buffer = NextStaticBuffer<char>();
    Format(buffer, record, number, flags);
    return buffer;
}
const wchar_t *Ip_FormatStaticW(const IpAddress16 *record, uint32_t number, unsigned flags)
{
    wchar_t *buffer = NextStaticBuffer<wchar_t>();
    Format(buffer, record, number, flags);
    return buffer;
}
