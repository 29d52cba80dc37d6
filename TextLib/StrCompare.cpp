/*
 * Changes the case of texts and orders them, with one template for each algorithm that serves both
 * character widths and short public functions at the end that pick the width and options. Unit
 * turns characters into unsigned numbers before table lookups and subtractions. The case changer
 * derives letter masks from the flags, tests its condition on the whole text or by segment, and
 * writes one character for each one read. The comparers walk both texts from the front until a
 * difference, a terminator or the limit decides; the natural and path forms apply sort keys only
 * where the raw values differ. The tables are constant, so no state passes from one call to the
 * next.
 */
#include "TextLib/StrCompare.h"

#include <limits.h>

#include <array>

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"

namespace {

using textlib::Unit;

// ---------------------------------------------------------------------------
// Case change

constexpr unsigned kMultiplicationSign = 0xD7;
constexpr unsigned kDivisionSign = 0xF7;
constexpr unsigned kSharpS = 0xDF;

// Turns the flags into class masks once per call, so each character needs only a table lookup.
// Without CASE_LATIN1 the Latin-1 letters are not word characters either: they stay unchanged, and
// a letter behind one counts as the start of a word.
class CaseRules {
public:
    explicit CaseRules(unsigned flags)
    {
        const bool latin1 = (flags & CASE_LATIN1) != 0;
        m_upper = CC_UPPER | (latin1 ? CC_LATIN1_UPPER : 0);
        m_lower = CC_LOWER | (latin1 ? CC_LATIN1_LOWER : 0);
        m_word = CC_DIGIT | m_upper | m_lower;
    }

    // The two signs among the Latin-1 letters would turn into each other,
    // so they are not taken as letters.
    bool IsCapital(unsigned u) const { return Has(u, m_upper) && u != kMultiplicationSign; }
    bool IsSmall(unsigned u) const { return Has(u, m_lower) && u != kDivisionSign; }
    bool IsWord(unsigned u) const { return Has(u, m_word); }

    // The two cases lie 0x20 apart: 0x61 gives 0x41 and, under CASE_LATIN1, 0xE9 gives 0xC9. The
    // sharp s needs its own branch because 0xDF - 0x20 is 0xBF, which is no letter.
    unsigned ToCapital(unsigned u) const
    {
        if (!IsSmall(u))
            return u;
        return u == kSharpS ? 'S' : u - 0x20; // no Latin-1 capital of the sharp s
    }
    unsigned ToSmall(unsigned u) const { return IsCapital(u) ? u + 0x20 : u; }

private:
    // The bound comes first because a wide unit can be larger than the last index this lookup may
    // use, 255.
    static bool Has(unsigned u, uint32_t mask) { return u < 256 && (CharClassTable[u] & mask); }

    uint32_t m_upper, m_lower, m_word;
};

struct LetterCases {
    bool capital = false;
    bool small = false;
};

template <class C>
LetterCases CasesIn(const C *text, int begin, int end, const CaseRules &rules)
{
    LetterCases seen;
    for (int i = begin; i < end; ++i) {
        seen.capital |= rules.IsCapital(Unit(text[i]));
        seen.small |= rules.IsSmall(Unit(text[i]));
    }
    return seen;
}

// Whether a text or segment with these letters is changed under the
// condition flags.
bool PassesCaseCondition(unsigned condition, const LetterCases &seen)
{
    // The value holds just the two condition bits, so 0 reaches the default and passes. Equal
    // marks mean either mixed case or no letters at all; a text without letters therefore fails
    // CASE_IF_ONE_CASE but passes the other two tests.
    switch (condition) {
    case CASE_IF_NO_CAPITAL: return !seen.capital;
    case CASE_IF_NO_SMALL: return !seen.small;
    case CASE_IF_ONE_CASE: return seen.capital != seen.small;
    default: return true;
    }
}

// Working in place is possible because each character is read before its position is written, and
// a segment is scanned before any of it is converted. The segment flags have an effect only
// together with a condition flag; without one, the first word character starts a single run that
// reaches the end of the text.
template <class C>
void ChangeCase(C *dest, const C *source, unsigned flags)
{
    const CaseRules rules(flags);
    const bool segmented = (flags & (CASE_PATH_SEGMENTS | CASE_WORD_SEGMENTS)) != 0;
    const unsigned condition = flags & CASE_IF_ONE_CASE;
    const int length = textlib::TextLength(source);

    // A condition on the whole text is decided once, before anything is written. If it fails, a
    // separate dest still needs the text, and the loop runs to i <= length so that the terminator
    // is copied too.
    if (!segmented && !PassesCaseCondition(condition, CasesIn(source, 0, length, rules))) {
        if (dest != source)
            for (int i = 0; i <= length; ++i)
                dest[i] = source[i];
        return;
    }

    auto isDelimiter = [&](unsigned u) {
        if ((flags & CASE_PATH_SEGMENTS) && (u == '\\' || u == '/'))
            return true;
        return (flags & CASE_WORD_SEGMENTS) && !rules.IsWord(u);
    };
    const bool capitalise = (flags & (CASE_UPPER | CASE_LOWER)) == 0;
    LetterCases seenSoFar; // under CASE_IF_ONE_CASE never reset between segments
    int lastDot = -1;
    int i = 0;
    while (i < length) {
        const unsigned u = Unit(source[i]);
        // Characters between words are copied singly, so a run below starts at a word character.
        // That character is no delimiter, so the segment scan moves forward and the outer loop
        // makes progress.
        if (!rules.IsWord(u)) {
            if (u == '.')
                lastDot = i;
            dest[i] = source[i];
            ++i;
            continue;
        }
        int end = length;
        bool convert = true;
        if (segmented && condition) {
            end = i;
            while (end < length && !isDelimiter(Unit(source[end])))
                ++end;
            const LetterCases seen = CasesIn(source, i, end, rules);
            // The marks gather over all segments for CASE_IF_ONE_CASE. In "abc\DEF" with path
            // segments the first segment shows only small letters and is converted; the second
            // adds capitals, both marks are then set, and it is copied unchanged.
            seenSoFar.capital |= seen.capital;
            seenSoFar.small |= seen.small;
            convert = PassesCaseCondition(condition, condition == CASE_IF_ONE_CASE ? seenSoFar : seen);
        }
        if (!convert) {
            for (; i < end; ++i)
                dest[i] = source[i];
            continue;
        }
        // Capitalising looks at the previous character of the source, which
        // is taken as a blank at the start of a segment.
        unsigned previous = ' ';
        for (; i < end; ++i) {
            const unsigned c = Unit(source[i]);
            unsigned out = c;
            // CASE_UPPER wins over CASE_LOWER. With neither, "heLLO wORLD" becomes "Hello World":
            // 'h' follows the assumed blank and 'w' a real one, while the other letters follow a
            // word character. CASE_KEEP_FIRST would give "hello world".
            if (flags & CASE_UPPER)
                out = rules.ToCapital(c);
            else if (flags & CASE_LOWER)
                out = rules.ToSmall(c);
            else if (rules.IsWord(previous))
                out = rules.ToSmall(c);
            else if ((flags & CASE_KEEP_FIRST) == 0)
                out = rules.ToCapital(c);
            if (capitalise && c == '.')
                lastDot = i;
            dest[i] = static_cast<C>(out);
            // The unconverted character is kept in a variable because, in place, its position has
            // just been overwritten.
            previous = c;
        }
    }
    dest[length] = 0;
    // This must follow the terminator: if the dot is the last character, the position behind it is
    // the terminator, which stays 0. Capitalising "FILE.TXT" first gives "File.Txt", and this step
    // makes it "File.txt".
    if ((flags & CASE_LAST_DOT_SMALL) && lastDot >= 0)
        dest[lastDot + 1] = static_cast<C>(rules.ToSmall(Unit(dest[lastDot + 1])));
}

// ---------------------------------------------------------------------------
// Natural comparison

struct FoldRange {
    unsigned first, last, letter;
};

// Both ends of a range are included. The ranges must stay within 0x80-0xFF, since the table index
// is the byte minus 0x80, and they do not overlap, so their order has no effect. Base letters keep
// their case: 0xE9 gives 'e' and 0xC9 gives 'E'.
constexpr FoldRange kFoldRanges[] = {
    {0x81, 0x81, 'u'}, {0x96, 0x97, 'u'}, {0xA3, 0xA3, 'u'}, {0xF9, 0xFC, 'u'},
    {0x82, 0x82, 'e'}, {0x88, 0x8A, 'e'}, {0xE8, 0xEB, 'e'},
    {0x83, 0x86, 'a'}, {0xA0, 0xA0, 'a'}, {0xE0, 0xE6, 'a'},
    {0x8B, 0x8D, 'i'}, {0xA1, 0xA1, 'i'}, {0xEC, 0xEF, 'i'},
    {0x8E, 0x8F, 'A'}, {0xC0, 0xC6, 'A'},
    {0x90, 0x90, 'E'}, {0xC8, 0xCB, 'E'},
    {0x94, 0x95, 'o'}, {0xA2, 0xA2, 'o'}, {0xF2, 0xF6, 'o'},
    {0x99, 0x99, 'U'}, {0xD9, 0xDC, 'U'},
    {0xA4, 0xA4, 'n'}, {0xF1, 0xF1, 'n'},
    {0xA5, 0xA5, 'N'}, {0xD1, 0xD1, 'N'},
    {0xC7, 0xC7, 'C'}, {0xCC, 0xCF, 'I'}, {0xD0, 0xD0, 'D'}, {0xD2, 0xD6, 'O'},
    {0xDD, 0xDD, 'Y'}, {0xDF, 0xDF, 's'}, {0xE7, 0xE7, 'c'}, {0xF0, 0xF0, 'd'},
    {0xFD, 0xFD, 'y'}, {0xFF, 0xFF, 'y'}, {0xFE, 0xFE, 0xDE},
};

constexpr std::array<unsigned char, 128> MakeFoldTable()
{
    std::array<unsigned char, 128> table{};
    for (unsigned c = 0x80; c <= 0xFF; ++c)
        table[c - 0x80] = static_cast<unsigned char>(c);
    for (const FoldRange &r : kFoldRanges)
        for (unsigned c = r.first; c <= r.last; ++c)
            table[c - 0x80] = static_cast<unsigned char>(r.letter);
    return table;
}

inline bool IsDigit(unsigned u) { return u >= '0' && u <= '9'; }

// Capital letters (ASCII and Latin-1, the multiplication sign excepted)
// become small ones.
inline unsigned FoldCapital(unsigned u)
{
    if (u < 256 && (CharClassTable[u] & (CC_UPPER | CC_LATIN1_UPPER)) && u != kMultiplicationSign)
        return u | 0x20;
    return u;
}

// Different characters can share a key and then count as equal: '_' and a blank both give 32, so
// "a_b" equals "a b". Wide units above 0xFF keep their own value and sort behind all byte values.
inline int NaturalKey(unsigned u)
{
    if (u >= 0x80 && u <= 0xFF)
        return NaturalFoldTable[u - 0x80];
    switch (u) {
    case '.': return 1;
    case '/':
    case '\\': return 0;
    case '_': return ' ';
    default: return int(u);
    }
}

// A terminator is no digit, so the run ends there even when the limit is INT_MAX.
template <class C>
int DigitRun(const C *text, int limit)
{
    int n = 0;
    while (n < limit && IsDigit(Unit(text[n])))
        ++n;
    return n;
}

template <class C>
int LeadingZeros(const C *text, int length)
{
    int n = 0;
    while (n < length && text[n] == '0')
        ++n;
    return n;
}

// Compares two digit runs by their decimal value, whatever their length; of
// two runs of equal value the one with more leading zeros comes first.
template <class C>
int CompareDigitRuns(const C *a, int lengthA, const C *b, int lengthB)
{
    // Without leading zeros the longer run is the larger number, so no value is computed and
    // nothing can overflow: "12" beats "9" by two digits to one. "007" and "7" tie on their
    // digits, and the greater total length puts "007" first. A run of zeros has no significant
    // digits and sorts below any other value.
    const int zerosA = LeadingZeros(a, lengthA);
    const int zerosB = LeadingZeros(b, lengthB);
    const int significantA = lengthA - zerosA;
    const int significantB = lengthB - zerosB;
    if (significantA != significantB)
        return significantA < significantB ? -1 : 1;
    for (int i = 0; i < significantA; ++i) {
        const unsigned da = Unit(a[zerosA + i]);
        const unsigned db = Unit(b[zerosB + i]);
        if (da != db)
            return da < db ? -1 : 1;
    }
    if (lengthA != lengthB)
        return lengthA > lengthB ? -1 : 1;
    return 0;
}

template <class C>
int CompareNatural(const C *a, const C *b, int steps, bool noCase)
{
    while (steps > 0) {
        unsigned ca = Unit(*a);
        unsigned cb = Unit(*b);
        if (noCase) {
            ca = FoldCapital(ca);
            cb = FoldCapital(cb);
        }
        // The end is tested on the raw values, before the keys, because a separator also has key
        // 0. This way "a" sorts before "a/", and neither pointer moves past its terminator.
        if (ca == 0 || cb == 0)
            return int(ca) - int(cb);
        if (IsDigit(ca) && IsDigit(cb)) {
            // The remaining steps limit the run, yet a whole run costs one step. With n = 2, "123"
            // and "124" first compare as "12" and "12", and the second step still compares '3'
            // with '4'.
            const int lengthA = DigitRun(a, steps);
            const int lengthB = DigitRun(b, steps);
            const int result = CompareDigitRuns(a, lengthA, b, lengthB);
            if (result != 0)
                return result;
            a += lengthA;
            b += lengthB;
        } else {
            if (ca != cb) {
                // Capitals were folded before this point, so without case 0xC9 becomes 0xE9 and
                // then 'e'. With case it maps directly to 'E'.
                const int keyA = NaturalKey(ca);
                const int keyB = NaturalKey(cb);
                if (keyA != keyB)
                    return keyA - keyB;
            }
            ++a;
            ++b;
        }
        --steps;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Path and wide/narrow comparison

inline unsigned FoldAscii(unsigned u)
{
    return u >= 'A' && u <= 'Z' ? u + 0x20 : u;
}

inline int PathKey(unsigned u, bool noCase)
{
    if (u == '\\' || u == '/')
        return 0;
    if (u == '.')
        return 1;
    return int(noCase ? FoldAscii(u) : u);
}

template <class C>
int PathCompareSimple(const C *a, const C *b, int n, bool noCase)
{
    for (int i = 0; i < n; ++i) {
        const unsigned ca = Unit(a[i]);
        const unsigned cb = Unit(b[i]);
        if (ca == cb) {
            if (ca == 0)
                return 0;
            continue;
        }
        // Both end tests must precede the keys. A terminator against a separator would otherwise
        // give 0 on both sides, and the loop would read on behind the end of the shorter text.
        if (ca == 0)
            return -1;
        if (cb == 0)
            return 1;
        // The low keys put "dir\x" before "dir.txt", and both before "dir x".
        const int keyA = PathKey(ca, noCase);
        const int keyB = PathKey(cb, noCase);
        if (keyA != keyB)
            return keyA - keyB;
    }
    return 0;
}

// Compares plain numbers without any code page conversion, so the byte 0xE9 matches only the unit
// 0x00E9. One zero test is enough, since the two values are equal when it is reached.
int CompareWideNarrow(const wchar_t *wide, const char *narrow, int n, bool noCase)
{
    for (int i = 0; i < n; ++i) {
        unsigned w = Unit(wide[i]);
        unsigned c = Unit(narrow[i]);
        if (noCase) {
            w = FoldAscii(w);
            c = FoldAscii(c);
        }
        if (w != c)
            return int(w) - int(c);
        if (w == 0)
            return 0;
    }
    return 0;
}

} // namespace

// The initialiser is a constant expression, so the table is filled before any dynamic initialiser
// runs and can be used from one.
const std::array<unsigned char, 128> NaturalFoldTable = MakeFoldTable();

void Str_ChangeCaseA(char *dest, const char *source, unsigned flags) { ChangeCase(dest, source, flags); }
void Str_ChangeCaseW(wchar_t *dest, const wchar_t *source, unsigned flags) { ChangeCase(dest, source, flags); }

// The forms without a count pass INT_MAX steps and thus rely on both texts being terminated. A
// count of 0 or below in the N forms gives 0 without reading anything.
int Str_CompareNaturalA(const char *a, const char *b) { return CompareNatural(a, b, INT_MAX, false); }
int Str_CompareNaturalW(const wchar_t *a, const wchar_t *b) { return CompareNatural(a, b, INT_MAX, false); }
int Str_CompareNaturalNA(const char *a, const char *b, int n) { return CompareNatural(a, b, n, false); }
int Str_CompareNaturalNW(const wchar_t *a, const wchar_t *b, int n) { return CompareNatural(a, b, n, false); }
int Str_CompareNaturalNoCaseA(const char *a, const char *b) { return CompareNatural(a, b, INT_MAX, true); }
int Str_CompareNaturalNoCaseW(const wchar_t *a, const wchar_t *b) { return CompareNatural(a, b, INT_MAX, true); }
int Str_CompareNaturalNoCaseNA(const char *a, const char *b, int n) { return CompareNatural(a, b, n, true); }
int Str_CompareNaturalNoCaseNW(const wchar_t *a, const wchar_t *b, int n) { return CompareNatural(a, b, n, true); }

int Path_CompareSimpleNA(const char *a, const char *b, int n) { return PathCompareSimple(a, b, n, false); }
int Path_CompareSimpleNW(const wchar_t *a, const wchar_t *b, int n) { return PathCompareSimple(a, b, n, false); }
int Path_CompareSimpleNoCaseNA(const char *a, const char *b, int n) { return PathCompareSimple(a, b, n, true); }
int Path_CompareSimpleNoCaseNW(const wchar_t *a, const wchar_t *b, int n) { return PathCompareSimple(a, b, n, true); }

int Str_CompareWideNarrowN(const wchar_t *wide, const char *narrow, int n)
{
    return CompareWideNarrow(wide, narrow, n, false);
}

int Str_CompareWideNarrowNoCaseN(const wchar_t *wide, const char *narrow, int n)
{
    return CompareWideNarrow(wide, narrow, n, true);
}
