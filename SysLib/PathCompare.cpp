// Path comparison and collation, written once as a template over the
// character type.
#include "SysLib/PathCompare.h"

#include "SysLib/PathNormalise.h"
#include "SysLib/PathText.h"
#include "TextLib/NumParse.h"

using namespace pathtext;

namespace {

// Latin-1 letters 0xC0 to 0xDF: each sorts directly after its base letter,
// the low byte numbering the accent.
constexpr WORD kAccentedNoCase[32] = {
    0x6101, 0x6102, 0x6103, 0x6104, 0x6105, 0x6106, 0x6107, 0x6701, 0x6501, 0x6502, 0x6503,
    0x6504, 0x6901, 0x6902, 0x6903, 0x6904, 0x6401, 0x6E01, 0x6F01, 0x6F02, 0x6F03, 0x6F04,
    0x6F05, 0xF700, 0xF800, 0x7501, 0x7502, 0x7503, 0x7504, 0xFD00, 0x7901, 0xDF00};
// Keeps capitals apart from small letters: 0x4101 falls between A (0x4100) and B (0x4200), while
// small letters from 0xE0 up take their weights from the table above in both collations.
constexpr WORD kAccentedCase[32] = {
    0x4101, 0x4102, 0x4103, 0x4104, 0x4105, 0x4106, 0x4107, 0x6701, 0x4501, 0x4502, 0x4503,
    0x4504, 0x4901, 0x4902, 0x4903, 0x4904, 0x4401, 0x4E01, 0x4F01, 0x4F02, 0x4F03, 0x4F04,
    0x4F05, 0xD700, 0xD800, 0x5501, 0x5502, 0x5503, 0x5504, 0xDD00, 0x5901, 0xDF00};

struct CollationTable {
    WORD w[256];
};

// A result of 0 means no special weight, and Build then derives one from the code. Both separators
// share weight 1, so a/b and a\b compare equal.
constexpr WORD Punctuation(int c)
{
    switch (c) {
    case '\\': case '/': return 0x0001;
    case '.': return 0x0002;
    case ' ': return 0x0003;
    case '_': return 0x0004;
    case '(': return 0x0008;
    case '[': return 0x0009;
    case '{': return 0x000A;
    case '<': return 0x000B;
    case ')': return 0x000C;
    case ']': return 0x000D;
    case '}': return 0x000E;
    case '>': return 0x000F;
    case ':': return 0x0101;
    case ';': return 0x0102;
    case ',': return 0x0103;
    case '|': return 0x0104;
    default: return 0;
    }
}

constexpr CollationTable Build(bool noCase)
{
    CollationTable t = {};
    for (int c = 0; c < 256; ++c) {
        // The code goes into the high byte: a becomes 0x6100, and the low byte stays free for
        // accents. Code 0 keeps weight 0, which Compare reads as the end of terminated text.
        WORD w = WORD(c << 8);
        // Digits get the bit 0x80, so 7 becomes 0x3780; no other weight carries it, and Compare
        // finds numbers by that bit alone. Codes from 0xE0 reuse the slots of 0xC0 to 0xDF, except
        // 0xFF, whose slot holds the weight of 0xDF.
        if (Punctuation(c))
            w = Punctuation(c);
        else if (c >= '0' && c <= '9')
            w = WORD(c << 8 | 0x80);
        else if (c >= 'A' && c <= 'Z' && noCase)
            w = WORD((c + 32) << 8);
        else if (c >= 0xC0 && c < 0xE0)
            w = noCase ? kAccentedNoCase[c - 0xC0] : kAccentedCase[c - 0xC0];
        else if (c >= 0xE0)
            w = c == 0xFF ? WORD(0xFF00) : kAccentedNoCase[c - 0xE0];
        t.w[c] = w;
    }
    return t;
}

constexpr CollationTable kNoCase = Build(true);
constexpr CollationTable kCase = Build(false);

template <typename C> int Weight(const WORD *table, C c)
{
    // Without the unsigned step a signed char such as 0xE4 would index before the table. Codes
    // from 256 up get at least 0x10000, so they sort after the 8-bit ones, and case is not folded
    // for them.
    unsigned code = unsigned(std::make_unsigned_t<C>(c));
    return code < 256 ? table[code] : int(code) << 8;
}

inline int ParseNumber(const char *text, int length, int *used)
{
    return length < 0 ? Num_ParseIntA(text, NUM_MODE_PREFIX, used)
                      : Num_ParseIntNA(text, length, NUM_MODE_PREFIX, used);
}
inline int ParseNumber(const wchar_t *text, int length, int *used)
{
    return length < 0 ? Num_ParseIntW(text, NUM_MODE_PREFIX, used)
                      : Num_ParseIntNW(text, length, NUM_MODE_PREFIX, used);
}

// One side of a comparison: terminated text (length < 0) or counted.
template <typename C> struct Side {
    const C *text;
    int length;
    // Stays false for terminated text, so a loop over such text has to stop on weight 0 instead.
    bool Ended(int i) const { return length >= 0 && i >= length; }
};

// Weight of the first end or separator from position i: how the current
// component goes on.
template <typename C> int Terminator(const WORD *table, const Side<C> &s, int i)
{
    for (;; ++i) {
        if (s.Ended(i))
            return 0;
        int w = Weight(table, s.text[i]);
        if (w == 0 || w == 1)
            return w;
    }
}

// Two number texts of equal value compared without regard to case.
template <typename C> int CompareNumberTexts(const Side<C> &a, int ia, int ua, const Side<C> &b, int ib, int ub)
{
    // Reached when the values agree but the lengths differ: 007 against 7 gives '0' - '7', so 007
    // comes first. Counted text stops at the shorter number and falls back on the lengths;
    // terminated text runs on to a difference or the terminator.
    bool counted = a.length >= 0;
    int n = counted ? (ua < ub ? ua : ub) : -1;
    for (int k = 0; n < 0 || k < n; ++k) {
        int ca = ToLower(a.text[ia + k]), cb = ToLower(b.text[ib + k]);
        if (ca != cb)
            return ca - cb;
        if (!counted && ca == 0)
            return 0;
    }
    return ua - ub;
}

template <typename C> int Compare(const WORD *table, Side<C> a, Side<C> b, bool natural)
{
    // Only the first side is asked, so both sides must be of the same kind, as the two callers
    // below ensure.
    bool counted = a.length >= 0;
    int ia = 0, ib = 0, result;
    for (;;) {
        // At least one remainder is 0 here, so the difference gives the sign: abc against abc\d
        // yields -2, and two texts that end together yield 0.
        if (counted && (a.Ended(ia) || b.Ended(ib)))
            return (a.length - ia) - (b.length - ib);
        int wa = Weight(table, a.text[ia]), wb = Weight(table, b.text[ib]);
        // Numbers are read only where both sides stand on a digit. File2 then sorts before file10,
        // although the weight of 2 is above that of 1.
        if (natural && (wa & 0x80) && (wb & 0x80)) {
            int ua = 0, ub = 0;
            int va = ParseNumber(a.text + ia, counted ? a.length - ia : -1, &ua);
            int vb = ParseNumber(b.text + ib, counted ? b.length - ib : -1, &ub);
            if (va != vb) {
                // Compared, not subtracted: the difference of two large
                // values would overflow.
                result = va < vb ? -1 : 1;
            } else if (ua != ub) {
                result = CompareNumberTexts(a, ia, ua, b, ib, ub);
            } else {
                // Same value and same length: go on behind both numbers. The parser must report at
                // least one character used here, or the loop would stand still.
                ia += ua;
                ib += ub;
                continue;
            }
            // Moves past the differing numbers, so that the search for the end of the component
            // starts behind them.
            ia += ua;
            ib += ub;
            break;
        }
        if (wa == wb) {
            if (!counted && wa == 0)
                return 0;
            ++ia;
            ++ib;
            continue;
        }
        // Terminated text that ends here is a prefix of the other and comes first, without a look
        // at the components.
        if (!counted && (wa == 0 || wb == 0))
            return wa - wb;
        result = wa - wb;
        break;
    }
    // The rest of the component outweighs the differing character. For a\z\x against a\b.txt the
    // first side meets a separator (1) and the second its end (0), so the result is 1 and the file
    // in the nearer folder comes first. With equal ends the difference found above decides.
    int ta = Terminator(table, a, ia), tb = Terminator(table, b, ib);
    return ta == tb ? result : ta - tb;
}

template <typename C> int CompareTerminated(const WORD *table, const C *a, const C *b, bool natural)
{
    return Compare(table, Side<C>{a, -1}, Side<C>{b, -1}, natural);
}

template <typename C>
int CompareCounted(const WORD *table, const C *a, const C *b, int la, int lb, bool natural)
{
    // A negative length becomes 0, since Compare would take it for terminated text and read on
    // past the caller's range.
    return Compare(table, Side<C>{a, la < 0 ? 0 : la}, Side<C>{b, lb < 0 ? 0 : lb}, natural);
}

inline int Normalise(char *dest, const char *source) { return Path_NormaliseA(dest, source, MAX_PATH); }
inline int Normalise(wchar_t *dest, const wchar_t *source)
{
    return Path_NormaliseW(dest, source, MAX_PATH);
}

// The path as the flags prepare it; as written where a step fails.
template <typename C> const C *Prepare(const C *path, bool full, bool normalise, C (&fullBuf)[MAX_PATH],
                                       C (&normBuf)[MAX_PATH])
{
    // The full path is made first, so that normalising works on it and not on the relative form.
    if (full && FullPathFitting(path, fullBuf))
        path = fullBuf;
    if (normalise && Normalise(normBuf, path) >= 0)
        path = normBuf;
    return path;
}

template <typename C> int CompareEx(const C *a, const C *b, int flags)
{
    // Prepare may return a pointer into these buffers, so they must live until the comparison is
    // done, and each path needs its own pair.
    C fa[MAX_PATH], na[MAX_PATH], fb[MAX_PATH], nb[MAX_PATH];
    bool normalise = (flags & 0x10) != 0;
    a = Prepare(a, (flags & 1) != 0, normalise, fa, na);
    b = Prepare(b, (flags & 2) != 0, normalise, fb, nb);
    return CompareTerminated((flags & 4) ? kNoCase.w : kCase.w, a, b, (flags & 8) != 0);
}

} // namespace

// The extern declarations in the header give these const pointers external linkage; without them
// they would be local to this source.
const WORD *const PathCollateNoCase = kNoCase.w;
const WORD *const PathCollate = kCase.w;

int Path_CompareNoCaseA(const char *a, const char *b) { return CompareTerminated(kNoCase.w, a, b, false); }
int Path_CompareNoCaseW(const wchar_t *a, const wchar_t *b)
{
    return CompareTerminated(kNoCase.w, a, b, false);
}
// The lengths bound the reading, so the text needs no terminator, and a zero inside it is compared
// like another character.
int Path_CompareNoCaseNA(const char *a, const char *b, int lengthA, int lengthB)
{
    return CompareCounted(kNoCase.w, a, b, lengthA, lengthB, false);
}
int Path_CompareNoCaseNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB)
{
    return CompareCounted(kNoCase.w, a, b, lengthA, lengthB, false);
}
int Path_CompareA(const char *a, const char *b) { return CompareTerminated(kCase.w, a, b, false); }
int Path_CompareW(const wchar_t *a, const wchar_t *b) { return CompareTerminated(kCase.w, a, b, false); }
int Path_CompareNA(const char *a, const char *b, int lengthA, int lengthB)
{
    return CompareCounted(kCase.w, a, b, lengthA, lengthB, false);
}
int Path_CompareNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB)
{
    return CompareCounted(kCase.w, a, b, lengthA, lengthB, false);
}
int Path_CompareNaturalNoCaseA(const char *a, const char *b)
{
    return CompareTerminated(kNoCase.w, a, b, true);
}
int Path_CompareNaturalNoCaseW(const wchar_t *a, const wchar_t *b)
{
    return CompareTerminated(kNoCase.w, a, b, true);
}
int Path_CompareNaturalNoCaseNA(const char *a, const char *b, int lengthA, int lengthB)
{
    return CompareCounted(kNoCase.w, a, b, lengthA, lengthB, true);
}
int Path_CompareNaturalNoCaseNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB)
{
    return CompareCounted(kNoCase.w, a, b, lengthA, lengthB, true);
}
int Path_CompareNaturalA(const char *a, const char *b) { return CompareTerminated(kCase.w, a, b, true); }
int Path_CompareNaturalW(const wchar_t *a, const wchar_t *b)
{
    return CompareTerminated(kCase.w, a, b, true);
}
int Path_CompareNaturalNA(const char *a, const char *b, int lengthA, int lengthB)
{
    return CompareCounted(kCase.w, a, b, lengthA, lengthB, true);
}
int Path_CompareNaturalNW(const wchar_t *a, const wchar_t *b, int lengthA, int lengthB)
{
    return CompareCounted(kCase.w, a, b, lengthA, lengthB, true);
}
// The character type of the arguments selects the template instance, so both forms read the flags
// alike.
int Path_CompareExA(const char *a, const char *b, int flags) { return CompareEx(a, b, flags); }
int Path_CompareExW(const wchar_t *a, const wchar_t *b, int flags) { return CompareEx(a, b, flags); }
