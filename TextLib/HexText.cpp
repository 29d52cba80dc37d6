// Hexadecimal text, byte patterns and hex-dump lines.
#include "TextLib/HexText.h"

#include "TextLib/CharUnit.h"
#include "TextLib/NumFormat.h"
#include "TextLib/NumParse.h"

namespace {

using textlib::Unit;

// The index must be a nibble, 0 to 15, so the writers shift or mask a byte before each lookup.
const char kDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit, -1 for any other character.
int HexValue(unsigned c)
{
    // The range test has to come first, because a unit of the wide form can lie beyond the table.
    // Entries of 16 and above belong to no hexadecimal digit.
    return c < 128 && DigitValueTable[c] < 16 ? DigitValueTable[c] : -1;
}

bool IsBlank(unsigned c)
{
    return c == ' ' || c == '\t';
}

// Works with an index instead of a pointer, so that the readers can report the characters
// consumed. The terminator is not a blank and stops the walk.
template <class C> int SkipBlanks(const C *text, int at)
{
    while (IsBlank(Unit(text[at])))
        at++;
    return at;
}

// Serves both Hex_FromBytes forms and DumpLine. The room in the buffer is not checked here.
// Separators and blanks follow the output position i, not the index of the byte read, so reversing
// the bytes does not move them.
template <class C> int FromBytes(const unsigned char *bytes, C *buffer, int count,
                                 uint32_t flags)
{
    int group = flags & HEX_GROUP_MASK;
    C separator = (C)((flags >> HEX_SEPARATOR_SHIFT) & 0xFF);
    // The two unit bits give 1, 2, 4 or 8 bytes. Without a separator the unit is 0, which switches
    // off unit handling, so that HEX_REVERSED then turns the whole block around.
    int unit = separator ? 1 << ((flags >> HEX_UNIT_SHIFT) & 3) : 0;
    C groupSeparator = (flags & HEX_GROUP_END_BLANK) ? (C)' ' : separator;
    bool reversed = (flags & HEX_REVERSED) != 0;
    int n = 0;
    if (flags & HEX_COLON_PREFIX)
        buffer[n++] = ':';
    for (int i = 0; i < count; i++) {
        // Reversed: within each unit of two or more bytes, else the block.
        int from = i;
        // Six bytes in units of four: positions 0 to 3 read bytes 3, 2, 1, 0. The last unit has
        // only two bytes, so position 4 reads byte 4 + 2 - 1 - 0 = 5 and position 5 reads byte 4.
        if (reversed && unit >= 2) {
            int first = i - i % unit;
            int size = count - first < unit ? count - first : unit;
            from = first + size - 1 - (i - first);
        } else if (reversed) {
            from = count - 1 - i;
        }
        buffer[n++] = kDigits[bytes[from] >> 4];
        buffer[n++] = kDigits[bytes[from] & 15];
        bool last = i + 1 == count;
        bool unitEnd = unit && (i + 1) % unit == 0;
        bool groupEnd = group && (i + 1) % group == 0;
        // The blank of a group is written even after the last byte; HEX_NO_LAST_SEPARATOR holds
        // back only the separator in front of it. DumpLine counts on this when it takes the
        // trailing blanks back.
        if (groupEnd) {
            if (unitEnd && groupSeparator && !(last && (flags & HEX_NO_LAST_SEPARATOR)))
                buffer[n++] = groupSeparator;
            buffer[n++] = ' ';
        } else if (unitEnd && !(last && (flags & HEX_NO_LAST_SEPARATOR))) {
            buffer[n++] = separator;
        }
    }
    if (flags & HEX_TERMINATE)
        buffer[n] = 0;
    return n;
}

// Reading ends when the most bytes are stored or at the first character that fits no rule, which
// includes the terminator. That is not reported as an error; a caller sees it from the position in
// used.
template <class C> int ToBytes(unsigned char *buffer, uint32_t flags, const C *text, int *used)
{
    int most = flags & HEX_MOST_MASK;
    uint32_t separators = flags & (HEX_ALLOW_COLON | HEX_ALLOW_MINUS | HEX_ALLOW_DOT |
                                   HEX_ALLOW_COMMA);
    auto isSeparator = [&](unsigned c) {
        return (c == ':' && (separators & HEX_ALLOW_COLON)) ||
               (c == '-' && (separators & HEX_ALLOW_MINUS)) ||
               (c == '.' && (separators & HEX_ALLOW_DOT)) ||
               (c == ',' && (separators & HEX_ALLOW_COMMA));
    };
    int at = SkipBlanks(text, 0);
    // A colon kept by HEX_KEEP_COLON reaches the loop, where it passes only with HEX_ALLOW_COLON;
    // otherwise reading stops with nothing stored.
    if (!(flags & HEX_KEEP_COLON) && text[at] == ':')
        at++;
    int stored = 0;
    while (stored < most) {
        at = SkipBlanks(text, at);
        // One separator is passed per round, also before the first byte. In "1,,2" the second
        // comma is no digit, so reading stops there with one byte stored.
        if (isSeparator(Unit(text[at])))
            at = SkipBlanks(text, at + 1);
        unsigned c = Unit(text[at]);
        if (c == '"' && (flags & HEX_QUOTED)) {
            // A wide character keeps only its low eight bits. If the closing quote is missing, the
            // loop stops at the terminator, and the next round ends the reading.
            for (at++; text[at] != 0 && text[at] != '"' && stored < most; at++)
                buffer[stored++] = (unsigned char)Unit(text[at]);
            if (text[at] == '"')
                at++;
            continue;
        }
        int high = HexValue(c);
        if (high < 0)
            break;
        // Looking one unit ahead stays within the text, since the unit at this position is a digit
        // and so not the terminator. "123" gives the bytes 12 and 03.
        int low = HexValue(Unit(text[at + 1]));
        if (low >= 0) {
            buffer[stored++] = (unsigned char)(high << 4 | low);
            at += 2;
        } else {
            // A lone digit is a byte; a blank after it is skipped, anything
            // else is read again in the next round.
            buffer[stored++] = (unsigned char)high;
            at++;
            if (IsBlank(Unit(text[at])))
                at++;
        }
    }
    at = SkipBlanks(text, at);
    if (used)
        *used = at;
    // The cast keeps the low eight bits after the shift, which are flag bits 20 to 27. The return
    // value still counts only the bytes read from the text.
    if (flags & HEX_FILL) {
        for (int i = stored; i < most; i++)
            buffer[i] = (unsigned char)(flags >> HEX_FILL_SHIFT);
    }
    return stored;
}

// Shifts value and mask along together, digit by digit. A wildcard puts 0 bits into both, so a
// value bit whose mask bit is 0 is itself 0. Both arrays are written at the same index and need
// room for the most bytes.
template <class C> int ToPattern(unsigned char *values, unsigned char *masks, uint32_t flags,
                                 const C *text, int *used)
{
    int most = flags & 0xFFFFFFF;
    int at = SkipBlanks(text, 0);
    if (text[at] == ':')
        at++;
    int stored = 0;
    int bits = 0;            // bits of the byte being built
    unsigned value = 0, mask = 0;
    int width = 4;           // 4 hexadecimal, 1 binary
    // Ends the byte being built; its missing high bits are wildcards or
    // required to be 0.
    auto finish = [&](bool highBitsZero) {
        if (bits == 0)
            return;
        // A lone "5" at the end of the text has 4 bits and mask 0F; adding F0 makes the mask FF,
        // which matches 05 only. Before a blank the mask stays 0F, which matches 05, 15 and so on
        // to F5.
        if (highBitsZero)
            mask |= 0xFF & ~((1u << bits) - 1);
        values[stored] = (unsigned char)value;
        masks[stored] = (unsigned char)mask;
        stored++;
        bits = 0;
        value = mask = 0;
    };
    while (stored < most) {
        unsigned c = Unit(text[at]);
        if (IsBlank(c)) {
            finish(false);
            width = 4;
            at++;
            continue;
        }
        // A half-built byte is closed first, so that digits of both widths never mix in one byte.
        // The width stays 1 across byte ends: sixteen binary digits after one mark give two bytes.
        if (c == '#' || c == ':') {
            finish(false);
            width = 1;
            at++;
            continue;
        }
        if (c == '"' && (flags & HEX_QUOTED)) {
            // This may store the last byte allowed, which is why the loop below tests the count
            // again before its first character.
            finish(true);
            for (at++; text[at] != 0 && text[at] != '"' && stored < most; at++) {
                unsigned q = Unit(text[at]);
                // Inside quotes a '?' stands for a whole byte, not for a single digit.
                values[stored] = (unsigned char)(q == '?' ? 0 : q);
                masks[stored] = q == '?' ? 0 : 0xFF;
                stored++;
            }
            if (text[at] == '"')
                at++;
            width = 4;
            continue;
        }
        // After a binary mark only 0, 1 and '?' are digits; a '2' there ends the pattern.
        int digit = c == '?' ? 0 : width == 4 ? HexValue(c) : (c == '0' || c == '1') ? (int)(c - '0') : -1;
        if (digit < 0) {
            finish(true);
            break;
        }
        value = value << width | (unsigned)digit;
        // "A?" goes from value 0A, mask 0F to value A0, mask F0.
        mask = mask << width | (c == '?' ? 0 : (1u << width) - 1);
        bits += width;
        at++;
        // With all 8 bits present none is missing, so the argument makes no difference here.
        if (bits == 8)
            finish(false);
    }
    at = SkipBlanks(text, at);
    if (used)
        *used = at;
    return stored;
}

// A byte is written whole or not at all: the loop stops before one that does not fit. A separator
// or blank without room also stops it, and the byte before it stays.
template <class C> int FromPattern(C *buffer, int capacity, const unsigned char *values,
                                   const unsigned char *masks, int count, uint32_t flags,
                                   C bitMark)
{
    if (capacity <= 0)
        return 0;
    // Keeping n within room leaves a place for the terminator, even when the capacity is 1 and
    // nothing else fits.
    int room = (flags & HEX_TERMINATE) ? capacity - 1 : capacity;
    int group = flags & 0xFF;
    C separator = (C)((flags >> 8) & 0xFF);
    int n = 0;
    if ((flags & HEX_COLON_PREFIX) && capacity > 1 && n < room)
        buffer[n++] = ':';
    for (int i = 0; i < count; i++) {
        int k = (flags & HEX_REVERSED) ? count - 1 - i : i;
        unsigned value = values[k], mask = masks[k];
        if (mask == 0x00 || mask == 0x0F || mask == 0xF0 || mask == 0xFF) {
            if (room - n < 2)
                break;
            buffer[n++] = (mask & 0xF0) ? kDigits[value >> 4] : '?';
            buffer[n++] = (mask & 0x0F) ? kDigits[value & 15] : '?';
        } else {
            if (room - n < 9)
                break;
            buffer[n++] = bitMark;
            for (int bit = 7; bit >= 0; bit--)
                buffer[n++] = !(mask >> bit & 1) ? '?' : (value >> bit & 1) ? '1' : '0';
        }
        if (separator) {
            if (n >= room)
                break;
            buffer[n++] = separator;
        }
        if (group && (i + 1) % group == 0) {
            if (n >= room)
                break;
            buffer[n++] = ' ';
        }
    }
    // Has to run before the terminator is written, because it moves the end of the text back.
    if (flags & HEX_TRIM_END) {
        while (n > 0 && (buffer[n - 1] == ' ' || (separator && buffer[n - 1] == separator)))
            n--;
    }
    if (flags & HEX_TERMINATE)
        buffer[n] = 0;
    return n;
}

// Widens 8-bit text to the width of the buffer, so that one number formatter serves both dump
// forms. It writes no terminator; DumpLine does that once at its end.
template <class C> int Append(C *buffer, int n, const char *text, int length)
{
    for (int i = 0; i < length; i++)
        buffer[n + i] = (C)(unsigned char)text[i];
    return n + length;
}

template <class C> int Fill(C *buffer, int n, int count, uint32_t flags)
{
    for (int i = 0; i < count; i++)
        buffer[n++] = (flags & DUMP_FILL_TABS) ? '\t' : ' ';
    return n;
}

// Builds the line from left to right with n as the running length. No capacity is passed in, so
// the caller has to size the buffer from perLine and the flags.
template <class C> int DumpLine(C *buffer, uint32_t address, const unsigned char *bytes,
                                int available, int perLine, uint32_t flags)
{
    char number[72];
    int n = 0;
    int hexDigits = (flags >> DUMP_ADDRESS_DIGITS_SHIFT) & 0xF;
    // A digit count of 0 leaves out both the count and the limit on the digits.
    uint32_t hexStyle = NUMFMT_RADIX | 16 |
                        (hexDigits ? NUMFMT_COUNT(hexDigits) | NUMFMT_MAX_DIGITS : 0);
    n = Append(buffer, n, number, Num_FormatIntA((int32_t)address, number, hexStyle));
    if (flags & DUMP_ADDRESS_H)
        buffer[n++] = 'h';
    // The flags are unsigned, so the shift leaves 0 to 15. Either a digit count or one of the
    // three decimal flags is enough to bring in the decimal address.
    int decimalDigits = flags >> DUMP_DECIMAL_DIGITS_SHIFT;
    if (flags & (DUMP_DECIMAL_TAB | DUMP_DECIMAL_BLANK | DUMP_DECIMAL_PARENS) || decimalDigits) {
        if (flags & DUMP_DECIMAL_TAB)
            buffer[n++] = '\t';
        if (flags & DUMP_DECIMAL_BLANK)
            buffer[n++] = ' ';
        if (flags & DUMP_DECIMAL_PARENS)
            buffer[n++] = '(';
        uint32_t decimalStyle = NUMFMT_RADIX | 10 |
            (decimalDigits ? NUMFMT_COUNT(decimalDigits) | NUMFMT_MAX_DIGITS : 0);
        n = Append(buffer, n, number, Num_FormatIntA((int32_t)address, number, decimalStyle));
        if (flags & DUMP_DECIMAL_PARENS)
            buffer[n++] = ')';
    }
    n = Fill(buffer, n, (flags >> DUMP_FILL_BEFORE_SHIFT) & 0xF, flags);

    if (perLine < 0)
        perLine = 0;
    // Negative counts become 0, and the bytes are then not read at all.
    int shown = available < 0 ? 0 : available < perLine ? available : perLine;
    int group = flags & DUMP_GROUP_MASK;
    bool separator = (flags & DUMP_BLANK_SEPARATOR) != 0;
    int unit = separator ? 1 << ((flags >> HEX_UNIT_SHIFT) & 3) : 0;
    // Translates the dump flags for FromBytes; the unit bits have the same place in both sets.
    // Without DUMP_BLANK_SEPARATOR there are no units, so DUMP_UNITS_REVERSED turns around all the
    // bytes shown. HEX_NO_LAST_SEPARATOR stays unset, because the step below expects the trailing
    // blanks.
    uint32_t hexFlags = group | (separator ? ' ' << HEX_SEPARATOR_SHIFT : 0) |
                        (flags & (3u << HEX_UNIT_SHIFT)) |
                        ((flags & DUMP_UNITS_REVERSED) ? HEX_REVERSED : 0);
    n += FromBytes(bytes, buffer + n, shown, hexFlags);
    // Missing bytes take the room they would have taken, so the text column
    // stays in place.
    for (int i = shown; i < perLine; i++) {
        buffer[n++] = ' ';
        buffer[n++] = ' ';
        if (unit && (i + 1) % unit == 0)
            buffer[n++] = ' ';
        if (group && (i + 1) % group == 0)
            buffer[n++] = ' ';
    }
    // The blanks that follow the line's last byte are taken back.
    if (perLine > 0) {
        // Sixteen bytes in groups of eight take 32 digits and 2 blanks; one blank is taken back,
        // which leaves 33. Where a unit and a group end together, two blanks were written and both
        // go.
        if (unit && perLine % unit == 0)
            n--;
        if (group && perLine % group == 0)
            n--;
    }
    n = Fill(buffer, n, (flags >> DUMP_FILL_AFTER_SHIFT) & 0xF, flags);

    if (!(flags & DUMP_NO_TEXT)) {
        // Bytes below 32 become '.', all others are copied as they are. Blanks for the missing
        // bytes give a short last line the same length as a full one.
        for (int i = 0; i < perLine; i++)
            buffer[n++] = i < shown ? (bytes[i] >= 32 ? (C)bytes[i] : (C)'.') : (C)' ';
    }
    buffer[n] = 0;
    return n;
}

} // namespace

// The bytes are viewed as unsigned, since the shared code uses their nibbles as table indexes and
// a negative char would index before the table.
int Hex_FromBytesA(const void *bytes, char *buffer, int count, uint32_t flags)
{
    return FromBytes((const unsigned char *)bytes, buffer, count, flags);
}

int Hex_FromBytesW(const void *bytes, wchar_t *buffer, int count, uint32_t flags)
{
    return FromBytes((const unsigned char *)bytes, buffer, count, flags);
}

int Hex_ToBytesA(void *buffer, uint32_t flags, const char *text, int *used)
{
    return ToBytes((unsigned char *)buffer, flags, text, used);
}

int Hex_ToBytesW(void *buffer, uint32_t flags, const wchar_t *text, int *used)
{
    return ToBytes((unsigned char *)buffer, flags, text, used);
}

// Both arrays need room for the number of bytes in flag bits 0 to 27, as the text alone decides
// how many are stored.
int Hex_ToPatternA(void *values, void *masks, uint32_t flags, const char *text, int *used)
{
    return ToPattern((unsigned char *)values, (unsigned char *)masks, flags, text, used);
}

int Hex_ToPatternW(void *values, void *masks, uint32_t flags, const wchar_t *text, int *used)
{
    return ToPattern((unsigned char *)values, (unsigned char *)masks, flags, text, used);
}

int Hex_FromPatternA(char *buffer, int capacity, const void *values, const void *masks,
                     int count, uint32_t flags)
{
    return FromPattern(buffer, capacity, (const unsigned char *)values,
                       (const unsigned char *)masks, count, flags,
                       (flags & HEX_PATTERN_COLON) ? ':' : '#');
}

int Hex_FromPatternW(wchar_t *buffer, int capacity, const void *values, const void *masks,
                     int count, uint32_t flags)
{
    return FromPattern(buffer, capacity, (const unsigned char *)values,
                       (const unsigned char *)masks, count, flags, L'#');
}

int Hex_DumpLineA(char *buffer, uint32_t address, const void *bytes, int available,
                  int perLine, uint32_t flags)
{
    return DumpLine(buffer, address, (const unsigned char *)bytes, available, perLine, flags);
}

int Hex_DumpLineW(wchar_t *buffer, uint32_t address, const void *bytes, int available,
                  int perLine, uint32_t flags)
{
    return DumpLine(buffer, address, (const unsigned char *)bytes, available, perLine, flags);
}
