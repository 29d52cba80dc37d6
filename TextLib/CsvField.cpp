/*
 * Converts single CSV fields in both directions, with one template for reading and one for
 * writing, shared by both character widths. The reader counts consumed and stored characters
 * separately, so a field too long for dest is still passed over whole and the next call can start
 * at text plus the result. The writer decides on quoting first, then cuts the field to leave room
 * for what must follow it.
 */
#include "TextLib/CsvField.h"

#include "TextLib/CharUnit.h"

namespace {

using textlib::LenBound;
using textlib::MoveChars;
using textlib::Unit;
using textlib::UnitMask;

inline bool IsLineEndOrNul(unsigned u)
{
    return u == 0 || u == '\n' || u == '\r';
}

// Stores characters up to a capacity and counts what it stored.
template <class C>
struct FieldOutput {
    C *dest;
    int cap;
    int stored = 0;

    void Put(C c)
    {
        // Excess characters are dropped silently while the caller's input index moves on. With a
        // size of 0 the capacity is -1, so nothing is ever stored.
        if (stored < cap)
            dest[stored++] = c;
    }
};

template <class C>
int ReadField(const C *text, int *length, C *dest, int size, int n, unsigned separator)
{
    // Cuts a sign-extended char argument to the range that Unit returns; otherwise a separator
    // above 0x7F would never compare equal.
    separator &= UnitMask<C>();
    FieldOutput<C> out{dest, size - 1};
    int i = 0;
    if (n > 0 && Unit(text[0]) == '"') {
        i = 1;
        while (i < n && text[i] != 0) {
            if (Unit(text[i]) == '"') {
                // The bound on i + 1 keeps the look-ahead within n, so a quote in the last
                // permitted position counts as the closing one. Reading "a""b",c stores a"b and
                // consumes 7 characters, separator included.
                if (i + 1 < n && Unit(text[i + 1]) == '"') {
                    out.Put(text[i]);
                    i += 2;
                    continue;
                }
                ++i; // the closing quote
                break;
            }
            out.Put(text[i++]);
        }
    } else {
        while (i < n && !IsLineEndOrNul(Unit(text[i])) && Unit(text[i]) != separator)
            out.Put(text[i++]);
    }
    // Up to and including the separator; a line end or NUL stays.
    while (i < n && !IsLineEndOrNul(Unit(text[i]))) {
        // The index advances before the comparison, which is what consumes the separator.
        if (Unit(text[i++]) == separator)
            break;
    }
    if (size >= 1)
        dest[out.stored] = 0;
    if (length)
        *length = out.stored;
    return i;
}

inline bool IsBlankOrLineEnd(unsigned u)
{
    return u == ' ' || u == '\t' || u == '\r' || u == '\n';
}

template <class C>
bool NeedsQuotes(const C *text, int length, unsigned separator)
{
    // Also protects text[length - 1] below from an index of -1.
    if (length == 0)
        return false;
    if (IsBlankOrLineEnd(Unit(text[0])) || IsBlankOrLineEnd(Unit(text[length - 1])))
        return true;
    for (int i = 0; i < length; ++i) {
        const unsigned u = Unit(text[i]);
        if (u == separator || u == '"' || u == '\t' || u == '\r' || u == '\n' || u > 255)
            return true;
    }
    return false;
}

template <class C>
int WriteField(const C *text, C *dest, int size, int n, unsigned separator)
{
    if (size <= 1) {
        if (size == 1)
            dest[0] = 0;
        return 0;
    }
    separator &= UnitMask<C>();
    const int cap = size - 1;
    const int length = n > 0 ? LenBound(text, n) : 0;
    int out = 0;
    if (!NeedsQuotes(text, length, separator)) {
        // The separator always stays; it takes the place of the last
        // character that would have fitted.
        out = length < cap - 1 ? length : cap - 1;
        MoveChars(dest, text, out);
    } else if (size > 3) {
        // With a size of 8, cap is 7 and limit is 5: a"b" is written as "a""b" plus the separator,
        // 7 characters in all, and the last quote is dropped because its pair would reach 7.
        const int limit = cap - 2; // room for the closing quote and the separator
        dest[out++] = C('"');
        for (int i = 0; i < length; ++i) {
            const bool quote = Unit(text[i]) == '"';
            if (out + (quote ? 2 : 1) > limit)
                break;
            dest[out++] = text[i];
            if (quote)
                dest[out++] = text[i];
        }
        dest[out++] = C('"');
    }
    // Shared by all paths, including a quoted field with no room for quotes, where out is still 0.
    // Each path leaves out at cap - 1 or less, so the terminator fits.
    dest[out++] = C(separator);
    dest[out] = 0;
    return out;
}

} // namespace

int Csv_ReadFieldA(const char *text, int *length, char *dest, int size, int n, unsigned separator)
{
    return ReadField(text, length, dest, size, n, separator);
}
int Csv_ReadFieldW(const wchar_t *text, int *length, wchar_t *dest, int size, int n,
                   unsigned separator)
{
    return ReadField(text, length, dest, size, n, separator);
}
// The result counts the separator but not the terminator, so a following field can be written at
// dest plus the result.
int Csv_WriteFieldA(const char *text, char *dest, int size, int n, unsigned separator)
{
    return WriteField(text, dest, size, n, separator);
}
int Csv_WriteFieldW(const wchar_t *text, wchar_t *dest, int size, int n, unsigned separator)
{
    return WriteField(text, dest, size, n, separator);
}
