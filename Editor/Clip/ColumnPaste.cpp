/*
 * Counts up the number at the start of a text, keeping its prefix, its digit count as a minimum
 * width and whatever follows it.
 */
#include "Editor/Clip/ColumnPaste.h"

#include <cstdio>
#include <cstring>

namespace {

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool ColumnPaste_NextNumber(const char *text, char *out, int capacity)
{
    if (!text || !out || capacity <= 0 || text[0] < '0' || text[0] > '9')
        return false;
    // The prefix counts only with a hex digit after it: "0xg" is read as decimal 0 and becomes
    // "1xg".
    const bool hex = text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && DigitValue(text[2], true) >= 0;
    const char *digits = hex ? text + 2 : text;
    unsigned long long value = 0;
    int count = 0;
    bool lowerCase = false;
    // Fifteen digits, even hexadecimal ones, fit into 64 bits, so value + 1 cannot overflow.
    for (; count < COLUMN_PASTE_TEXT_MAX && DigitValue(digits[count], hex) >= 0; ++count) {
        value = value * (hex ? 16 : 10) + (unsigned)DigitValue(digits[count], hex);
        lowerCase |= digits[count] >= 'a';
    }
    const char *format = hex ? (lowerCase ? "%.*s%0*llx%s" : "%.*s%0*llX%s") : "%.*s%0*llu%s";
    // Zero padding to the old width turns "009" into "010", while "99" grows to "100".
    const int written = std::snprintf(out, (size_t)capacity, format, hex ? 2 : 0, text, count, value + 1,
                                      digits + count);
    return written > 0 && written < capacity;
}
