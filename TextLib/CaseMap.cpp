// Case maps, case-insensitive comparison and case conversion.
#include "TextLib/CaseMap.h"

#include "TextLib/ByteBlock.h"
#include "TextLib/CharUnit.h"

namespace {

// Shared by the folding and conversion functions here without a lock. It holds pointers only, so
// the maps themselves must stay valid for as long as they are installed.
CaseMapTables g_tables = {nullptr, nullptr};

using textlib::Unit;

// How a case map applies to a character of each text width.
struct Narrow {
    using Char = char;
    static unsigned Map(const uint16_t *map, unsigned c) { return map[c] & 0xFF; }
};

struct Wide {
    using Char = wchar_t;
    static unsigned Map(const uint16_t *map, unsigned c)
    {
        // The bound check keeps units from 0x3000 upwards from indexing past the end of the map.
        return c < (unsigned)CASEMAP_SIZE ? map[c] : c;
    }
};

unsigned AsciiLower(unsigned c)
{
    return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
}

unsigned AsciiUpper(unsigned c)
{
    return c >= 'a' && c <= 'z' ? c - 0x20 : c;
}

// The key by which case-insensitive comparisons order a character.
template <class T> unsigned Fold(unsigned c)
{
    // Only the upper map matters for comparison; the lower map is used by conversion alone.
    // Without it 'B' and 'b' both get the key 0x62; with it the order follows the map's entries.
    return g_tables.upper ? T::Map(g_tables.upper, c) : AsciiLower(c);
}

template <class T> int CompareNoCase(const typename T::Char *a, const typename T::Char *b, int n)
{
    for (int i = 0; i < n; i++) {
        unsigned x = Fold<T>(Unit(a[i])), y = Fold<T>(Unit(b[i]));
        // The result is the difference of the keys, not of the characters: without maps 'a'
        // against 'B' gives 0x61 - 0x62 = -1.
        if (x != y)
            return (int)x - (int)y;
    }
    return 0;
}

template <class T> int CompareNoCaseZ(const typename T::Char *a, const typename T::Char *b)
{
    for (;; a++, b++) {
        unsigned x = Fold<T>(Unit(*a)), y = Fold<T>(Unit(*b));
        if (x != y)
            return (int)x - (int)y;
        // Testing one text is enough because the keys were equal: without maps only NUL has the
        // key 0, so both texts end here. An installed upper map must likewise keep the key 0 for
        // NUL alone.
        if (*a == 0)
            return 0;
    }
}

template <class T>
int CompareQ(const typename T::Char *pattern, const typename T::Char *text, int n, bool noCase)
{
    for (int i = 0; i < n; i++) {
        unsigned p = Unit(pattern[i]);
        // Tested before folding and in the pattern only; a '?' in the text is an ordinary
        // character. "a?c" against "abd" passes the second position and returns 'c' - 'd' = -1.
        if (p == '?')
            continue;
        unsigned t = Unit(text[i]);
        if (noCase) {
            p = Fold<T>(p);
            t = Fold<T>(t);
        }
        if (p != t)
            return (int)p - (int)t;
    }
    return 0;
}

// A negative n means text ended by NUL, otherwise exactly n characters are converted. Each unit is
// replaced by one unit, so the length of the text stays the same.
template <class T> typename T::Char *Convert(typename T::Char *text, int n, bool upper)
{
    const uint16_t *map = upper ? g_tables.upper : g_tables.lower;
    for (int i = 0; n < 0 ? text[i] != 0 : i < n; i++) {
        unsigned c = Unit(text[i]);
        // The map for the chosen direction is tested by itself, so a pair with one null map uses
        // the ASCII rule for that direction only.
        c = map ? T::Map(map, c) : upper ? AsciiUpper(c) : AsciiLower(c);
        text[i] = (typename T::Char)c;
    }
    return text;
}

} // namespace

void Str_SetCaseTables(const CaseMapTables *tables)
{
    // The pair is copied, the maps are not. Changing the upper map can change the comparison
    // order, so lists sorted earlier may need sorting again.
    g_tables = tables ? *tables : CaseMapTables{nullptr, nullptr};
}

// Callers can rely on the sign only, since the case-insensitive branch returns a difference of
// keys and the exact one -1, 0 or 1.
int Str_CompareCaseNA(const char *a, const char *b, int n, bool noCase)
{
    if (noCase)
        return CompareNoCase<Narrow>(a, b, n);
    for (int i = 0; i < n; i++) {
        // Unsigned bytes make values from 0x80 upwards sort after ASCII even where char is signed.
        unsigned char x = (unsigned char)a[i], y = (unsigned char)b[i];
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

int Str_CompareCaseNW(const wchar_t *a, const wchar_t *b, int n, bool noCase)
{
    return noCase ? CompareNoCase<Wide>(a, b, n) : Mem_CompareW(a, b, n);
}

int Str_CompareNoCaseNA(const char *a, const char *b, int n)
{
    return CompareNoCase<Narrow>(a, b, n);
}

int Str_CompareNoCaseNW(const wchar_t *a, const wchar_t *b, int n)
{
    return CompareNoCase<Wide>(a, b, n);
}

int Str_CompareNoCaseA(const char *a, const char *b)
{
    return CompareNoCaseZ<Narrow>(a, b);
}

int Str_CompareNoCaseW(const wchar_t *a, const wchar_t *b)
{
    return CompareNoCaseZ<Wide>(a, b);
}

int Str_CompareQNA(const char *pattern, const char *text, int n, bool noCase)
{
    return CompareQ<Narrow>(pattern, text, n, noCase);
}

int Str_CompareQNW(const wchar_t *pattern, const wchar_t *text, int n, bool noCase)
{
    return CompareQ<Wide>(pattern, text, n, noCase);
}

int Str_CompareQExactNA(const char *pattern, const char *text, int n)
{
    // With noCase false no character is folded, so the result does not depend on the installed
    // maps.
    return CompareQ<Narrow>(pattern, text, n, false);
}

int Str_CompareQExactNW(const wchar_t *pattern, const wchar_t *text, int n)
{
    return CompareQ<Wide>(pattern, text, n, false);
}

char *Str_UpperA(char *text)
{
    return Convert<Narrow>(text, -1, true);
}

wchar_t *Str_UpperW(wchar_t *text)
{
    return Convert<Wide>(text, -1, true);
}

char *Str_UpperNA(char *text, int n)
{
    // The guard keeps a negative count from reaching Convert, which would take it as text ended by
    // NUL.
    return n > 0 ? Convert<Narrow>(text, n, true) : text;
}

wchar_t *Str_UpperNW(wchar_t *text, int n)
{
    return n > 0 ? Convert<Wide>(text, n, true) : text;
}

char *Str_LowerA(char *text)
{
    return Convert<Narrow>(text, -1, false);
}

wchar_t *Str_LowerW(wchar_t *text)
{
    return Convert<Wide>(text, -1, false);
}

char *Str_LowerNA(char *text, int n)
{
    return n > 0 ? Convert<Narrow>(text, n, false) : text;
}

wchar_t *Str_LowerNW(wchar_t *text, int n)
{
    // A NUL inside the count does not end the conversion; it goes through the map like the other
    // units.
    return n > 0 ? Convert<Wide>(text, n, false) : text;
}
