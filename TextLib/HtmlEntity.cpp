/*
 * Turns the text after an '&' into a code point and a count of characters used. ParseEntity looks
 * at the first character: a letter leads to a binary search of the caller's table through
 * FindEntity and CompareName, a '#' leads to ReadCodePoint. An optional ';' is then counted for
 * both kinds. The 8-bit and wide functions share these templates, and the forms without a length
 * pass INT_MAX, so there the terminator has to end the reading. The result depends only on the
 * arguments and the constant tables.
 */
#include "TextLib/HtmlEntity.h"

#include "TextLib/CharUnit.h"
#include "TextLib/NumParse.h"

#include <limits.h>

// The order of the names and the stored lengths matter: the search halves the table by name, and
// the length, not a terminator, ends each comparison.
const HtmlEntity HtmlEntityTableSmall[HTML_ENTITY_SMALL_COUNT] = {
    {0x26, 3, "amp"}, {0x27, 4, "apos"}, {0x3E, 2, "gt"}, {0x3C, 2, "lt"}, {0x22, 4, "quot"},
};

// Sorted by byte value, so capitals come before small letters: "AElig" precedes "Aacute" because
// 'E' is below 'a'. A name put in the wrong place can make the search miss it or its neighbours.
const HtmlEntity HtmlEntityTableLarge[HTML_ENTITY_LARGE_COUNT] = {
    {0xC6, 5, "AElig"}, {0xC1, 6, "Aacute"}, {0xC2, 5, "Acirc"}, {0xC0, 6, "Agrave"},
    {0xC5, 5, "Aring"}, {0xC3, 6, "Atilde"}, {0xC4, 4, "Auml"}, {0xC7, 6, "Ccedil"},
    {0xD0, 3, "ETH"}, {0xC9, 6, "Eacute"}, {0xCA, 5, "Ecirc"}, {0xC8, 6, "Egrave"},
    {0xCB, 4, "Euml"}, {0xCD, 6, "Iacute"}, {0xCE, 5, "Icirc"}, {0xCC, 6, "Igrave"},
    {0xCF, 4, "Iuml"}, {0xD1, 6, "Ntilde"}, {0xD3, 6, "Oacute"}, {0xD4, 5, "Ocirc"},
    {0xD2, 6, "Ograve"}, {0xD8, 6, "Oslash"}, {0xD5, 6, "Otilde"}, {0xD6, 4, "Ouml"},
    {0xDE, 5, "THORN"}, {0xDA, 6, "Uacute"}, {0xDB, 5, "Ucirc"}, {0xD9, 6, "Ugrave"},
    {0xDC, 4, "Uuml"}, {0xDD, 6, "Yacute"}, {0xE1, 6, "aacute"}, {0xE2, 5, "acirc"},
    {0xB4, 5, "acute"}, {0xE6, 5, "aelig"}, {0xE0, 6, "agrave"}, {0x26, 3, "amp"},
    {0x27, 4, "apos"}, {0xE5, 5, "aring"}, {0xE3, 6, "atilde"}, {0xE4, 4, "auml"},
    {0xA6, 6, "brvbar"}, {0xE7, 6, "ccedil"}, {0xB8, 5, "cedil"}, {0xA2, 4, "cent"},
    {0xA9, 4, "copy"}, {0xA4, 6, "curren"}, {0xB0, 3, "deg"}, {0xF7, 6, "divide"},
    {0xE9, 6, "eacute"}, {0xEA, 5, "ecirc"}, {0xE8, 6, "egrave"}, {0xF0, 3, "eth"},
    {0xEB, 4, "euml"}, {0x20AC, 4, "euro"}, {0xBD, 6, "frac12"}, {0xBC, 6, "frac14"},
    {0xBE, 6, "frac34"}, {0x3E, 2, "gt"}, {0xED, 6, "iacute"}, {0xEE, 5, "icirc"},
    {0xA1, 5, "iexcl"}, {0xEC, 6, "igrave"}, {0xBF, 6, "iquest"}, {0xEF, 4, "iuml"},
    {0xAB, 5, "laquo"}, {0x3C, 2, "lt"}, {0xAF, 4, "macr"}, {0xB5, 5, "micro"},
    {0xB7, 6, "middot"}, {0xA0, 4, "nbsp"}, {0xAC, 3, "not"}, {0xF1, 6, "ntilde"},
    {0xF3, 6, "oacute"}, {0xF4, 5, "ocirc"}, {0xF2, 6, "ograve"}, {0xAA, 4, "ordf"},
    {0xBA, 4, "ordm"}, {0xF8, 6, "oslash"}, {0xF5, 6, "otilde"}, {0xF6, 4, "ouml"},
    {0xB6, 4, "para"}, {0xB1, 6, "plusmn"}, {0xA3, 5, "pound"}, {0x22, 4, "quot"},
    {0xBB, 5, "raquo"}, {0xAE, 3, "reg"}, {0xA7, 4, "sect"}, {0xAD, 3, "shy"},
    {0xB9, 4, "sup1"}, {0xB2, 4, "sup2"}, {0xB3, 4, "sup3"}, {0xDF, 5, "szlig"},
    {0xFE, 5, "thorn"}, {0xD7, 5, "times"}, {0xFA, 6, "uacute"}, {0xFB, 5, "ucirc"},
    {0xF9, 6, "ugrave"}, {0xA8, 3, "uml"}, {0xFC, 4, "uuml"}, {0xFD, 6, "yacute"},
    {0xA5, 3, "yen"}, {0xFF, 4, "yuml"},
};

namespace {

using textlib::Unit;

// The range also takes in the six characters between 'Z' and 'a', such as '_', but no digits.
inline bool InNameRange(unsigned u)
{
    return u >= 0x41 && u <= 0x7A;
}

inline bool IsAsciiLetter(unsigned u)
{
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// The text is read no further than n characters; what lies beyond counts as
// the end of the text.
template <class C>
int CompareName(const C *text, int n, const HtmlEntity &entry)
{
    // A text that ends early yields 0 here, which is below any name character, so the comparison
    // returns before anything past the terminator is read.
    for (int k = 0; k < entry.nameLength; ++k) {
        const unsigned t = k < n ? Unit(text[k]) : 0;
        const unsigned e = static_cast<unsigned char>(entry.name[k]);
        if (t != e)
            return t < e ? -1 : 1;
    }
    // "amp;" and "amp=" match amp, while "ampere" gives 1 because an 'e' follows. Digits do not
    // prevent a match: "sup12" matches sup1.
    const unsigned next = entry.nameLength < n ? Unit(text[entry.nameLength]) : 0;
    return InNameRange(next) ? 1 : 0;
}

// Both bounds are inclusive, so a count of 0 starts with high at -1 and finds nothing.
template <class C>
const HtmlEntity *FindEntity(const C *text, int n, const HtmlEntity *table, int count)
{
    int low = 0, high = count - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int order = CompareName(text, n, table[middle]);
        if (order == 0)
            return &table[middle];
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Reads the digits of a numeric reference; returns how many.  The value
// saturates instead of wrapping, so that a long number can never come out as
// a small code point, and a value that no character has becomes U+FFFD.
template <class C>
int ReadCodePoint(const C *text, int n, unsigned radix, unsigned *value)
{
    constexpr unsigned kBeyond = 0x110000;
    unsigned v = 0;
    int k = 0;
    for (; k < n; ++k) {
        const unsigned u = Unit(text[k]);
        // 127 is above both radixes used, so a character outside ASCII ends the number without a
        // table lookup.
        const unsigned digit = u < 128 ? DigitValueTable[u] : 127;
        if (digit >= radix)
            break;
        // Since v is held at 0x110000 or less, the largest step is 0x110000 * 16 + 15, which fits
        // in 32 bits. Digits after the limit is reached are still counted, so the whole number is
        // consumed.
        v = v * radix + digit;
        if (v > kBeyond)
            v = kBeyond;
    }
    *value = (v >= kBeyond || (v >= 0xD800 && v <= 0xDFFF)) ? 0xFFFD : v;
    return k;
}

// Returning 0 with '&' as the code point lets a caller put out the ampersand itself and go on with
// the text unchanged.
template <class C>
int ParseEntity(const C *text, int n, unsigned *codePoint, const HtmlEntity *table, int count)
{
    unsigned value = '&';
    int used = 0;
    const unsigned first = n > 0 ? Unit(text[0]) : 0;
    if (IsAsciiLetter(first)) {
        if (const HtmlEntity *entry = FindEntity(text, n, table, count)) {
            value = entry->codePoint;
            used = entry->nameLength;
        }
    } else if (first == '#') {
        // "#x41;" starts its digits at 2 and reads two of them, so used is 4, or 5 with the ';',
        // and the value is 0x41. "#65" starts at 1 and uses 3.
        const bool hex = n > 1 && (Unit(text[1]) == 'x' || Unit(text[1]) == 'X');
        const int start = hex ? 2 : 1;
        const int digits = ReadCodePoint(text + start, n - start, hex ? 16 : 10, &value);
        // ReadCodePoint has already stored 0 when it finds no digits, as in "#x;", so the value
        // must be set back to '&'.
        if (digits > 0)
            used = start + digits;
        else
            value = '&';
    }
    // Only a recognised reference takes the ';'; without one the semicolon remains ordinary text.
    if (used > 0 && used < n && Unit(text[used]) == ';')
        ++used;
    if (codePoint)
        *codePoint = value;
    return used;
}

} // namespace

// With INT_MAX as the length only the terminator bounds the text, so it has to be present.
int Html_CompareEntityName(const char *text, const HtmlEntity *entry)
{
    return CompareName(text, INT_MAX, *entry);
}
int Html_CompareEntityNameW(const wchar_t *text, const HtmlEntity *entry)
{
    return CompareName(text, INT_MAX, *entry);
}
int Html_ParseEntityA(const char *text, unsigned *codePoint, const HtmlEntity *table, int count)
{
    return ParseEntity(text, INT_MAX, codePoint, table, count);
}
int Html_ParseEntityW(const wchar_t *text, unsigned *codePoint, const HtmlEntity *table,
                      int count)
{
    return ParseEntity(text, INT_MAX, codePoint, table, count);
}
// Here n bounds every read, so the text needs no terminator; n of 0 or less uses nothing.
int Html_ParseEntityNA(const char *text, int n, unsigned *codePoint, const HtmlEntity *table,
                       int count)
{
    return ParseEntity(text, n, codePoint, table, count);
}
int Html_ParseEntityNW(const wchar_t *text, int n, unsigned *codePoint, const HtmlEntity *table,
                       int count)
{
    return ParseEntity(text, n, codePoint, table, count);
}
