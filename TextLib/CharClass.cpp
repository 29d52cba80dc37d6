/*
 * Sorts the 256 byte values into classes and scans narrow and wide text by class or for a single
 * character. The loops are templates over the character type, and the exported functions are thin
 * calls that choose the bound, the sense of the test and the search options. Forms without a count
 * pass INT_MAX, so something in the text has to end their scan. Units above 255 lie outside the
 * table, and spans and class-bounded searches each give them a class of their own. The table is
 * constant and the scans keep no state, so calls are independent of each other.
 */
#include "TextLib/CharClass.h"

#include <limits.h>

#include "TextLib/CharUnit.h"

namespace {

using textlib::Unit;
using textlib::UnitMask;

// Takes a byte value, 0 to 255. The tests run from special to general: tab and the newlines must
// come before the test for the other control characters. Only digits and the letters A to F in
// either case can carry more than one bit.
constexpr uint32_t ComputeClass(unsigned c)
{
    if (c == 0)
        return CC_NUL;
    if (c == '\t')
        return CC_TAB;
    if (c == '\n' || c == '\r')
        return CC_NEWLINE;
    if (c < 0x20)
        return CC_OTHER;
    // '1' gets all three bits, '7' the digit and octal bits, '9' the digit bit alone. A mask for
    // hexadecimal digits needs CC_DIGIT as well as CC_HEXLETTER, which covers just the letters.
    if (c >= '0' && c <= '9')
        return CC_DIGIT | (c <= '1' ? CC_BINDIGIT : 0) | (c <= '7' ? CC_OCTDIGIT : 0);
    if (c >= 'A' && c <= 'Z')
        return CC_UPPER | (c <= 'F' ? CC_HEXLETTER : 0);
    if (c >= 'a' && c <= 'z')
        return CC_LOWER | (c <= 'f' ? CC_HEXLETTER : 0);
    switch (c) {
    case ' ': return CC_SPACE;
    case '"': return CC_QUOTE;
    case '#': return CC_HASH;
    case '$': return CC_DOLLAR;
    case '%': return CC_PERCENT;
    case '&': return CC_AMPERSAND;
    case '\'': return CC_APOSTROPHE;
    case '*': return CC_STAR;
    case '+': return CC_PLUS;
    case ',': return CC_COMMA;
    case '-': return CC_MINUS;
    case '.': return CC_DOT;
    case '/': return CC_SLASH;
    case ':': return CC_COLON;
    case ';': return CC_SEMICOLON;
    case '?': return CC_QUESTION;
    case '@': return CC_AT;
    case '\\': return CC_BACKSLASH;
    case '_': return CC_UNDERSCORE;
    default: break;
    }
    if (c < 0x80)
        return CC_OTHER; // the remaining ASCII punctuation and DEL
    // 0xDE, 0xFE and 0xFF are taken out here, so the ranges below do not count them as letters.
    if (c < 0xC0 || c == 0xDE || c == 0xFE || c == 0xFF)
        return CC_HIGH;
    // Leaves 0xC0 to 0xDD as upper and 0xDF to 0xFD as lower. The multiplication sign 0xD7 and the
    // division sign 0xF7 fall into these ranges too.
    return c <= 0xDD ? CC_LATIN1_UPPER : CC_LATIN1_LOWER;
}

constexpr std::array<uint32_t, 256> MakeClassTable()
{
    // The braces are needed: before C++20 a constexpr function may not leave a local variable
    // uninitialised.
    std::array<uint32_t, 256> table{};
    for (unsigned c = 0; c < 256; ++c)
        table[c] = ComputeClass(c);
    return table;
}

// Class of a character in the span functions: a UTF-16 unit above 255 is
// CC_OTHER.
inline uint32_t SpanClassOf(unsigned u)
{
    // A negative span thus runs over units above 255 unless the mask holds CC_OTHER.
    return u < 256 ? CharClassTable[u] : CC_OTHER;
}

// Class of a character in the class-bounded searches: a UTF-16 unit above
// 255 is a member of every class.
inline uint32_t SearchClassOf(unsigned u)
{
    return u < 256 ? CharClassTable[u] : 0xFFFFFFFFu;
}

// Whether the character ends a class-bounded scan before it is looked at
// further.  Stop mode ends at a class that meets the stop class, and at a
// unit above 255 whatever the mask: the stop class of the mask CC_NUL alone
// is empty, which no class meets.  While mode ends at a class that misses
// the mask.
inline bool EndsScan(unsigned u, uint32_t mask, uint32_t stopClass, bool whileMode)
{
    const uint32_t cls = SearchClassOf(u);
    // A unit above 255 has all bits set, so in while mode it continues the scan for any mask but
    // 0.
    if (whileMode)
        return (cls & mask) == 0;
    return u > 255 || (cls & stopClass) != 0;
}

// Forward span: `meets` selects whether characters whose class meets the
// mask continue the span (positive span) or stop it (negative span).  The
// negative span toggles CC_NUL so that NUL stops both kinds unless the mask
// holds CC_NUL.
template <class C>
int SpanClass(const C *text, uint32_t mask, int n, bool meets)
{
    if (!meets)
        mask ^= CC_NUL;
    int i = 0;
    // The bound is tested first, so text[n] is never read. For "ab,c" and CC_COMMA the negative
    // span is 2, the positive span 0.
    while (i < n && ((SpanClassOf(Unit(text[i])) & mask) != 0) == meets)
        ++i;
    return i;
}

template <class C>
int SpanClassBack(const C *end, uint32_t mask, int n, bool meets)
{
    int count = 0;
    // Reading starts one character before end, which itself is not read. The mask is not toggled
    // here, so a negative span runs over NUL unless the mask holds CC_NUL.
    while (count < n && ((SpanClassOf(Unit(end[-1 - count])) & mask) != 0) == meets)
        ++count;
    return count;
}

// What a single-character search looks for; ch and escape are cut to the
// character type where they are compared.
struct CharSearch {
    // For a class-bounded search the top byte may hold CLASS_WHILE_MARK, so the value is kept
    // uncut here.
    unsigned ch;
    // A separate flag, so that 0 in escape is not taken for an escape character.
    bool hasEscape;
    unsigned escape;
    // Adds one to the index of a match only; a scan ended by NUL or by a class gives the plain
    // index.
    bool skipPast;
};

template <class C>
int FindChar(const C *text, int n, const CharSearch &s)
{
    if (n <= 0)
        return 0;
    // A negative char passed as ch arrives sign-extended, such as 0xFFFFFFE9 for 0xE9; without the
    // cut it would match nothing.
    const unsigned target = s.ch & UnitMask<C>();
    const unsigned escape = s.escape & UnitMask<C>();
    int i = 0;
    while (i < n) {
        const unsigned u = Unit(text[i]);
        // Comes before the target test, so a search for 0 gives the index of the NUL even when
        // skipPast is set.
        if (u == 0)
            return i;
        // Tested before the target, so when both are the same character it acts as an escape and
        // is never found.
        if (s.hasEscape && u == escape) {
            if (i + 1 >= n)
                return n;
            // An escaped NUL still ends the text.
            if (Unit(text[i + 1]) == 0)
                return i + 1;
            // In the text a\,b,c a search for the comma with a backslash as escape jumps from
            // index 1 to 3 and finds the comma at 4.
            i += 2;
            continue;
        }
        if (u == target)
            return s.skipPast ? i + 1 : i;
        ++i;
    }
    return n;
}

// The order of the tests for each character decides the result: class first, then escape, then
// target. An escape or target below 256 whose own class ends the scan therefore stops it at its
// own index and has no further effect.
template <class C>
int FindCharClass(uint32_t mask, const C *text, int n, bool whileMarkAllowed, const CharSearch &s)
{
    if (n <= 0)
        return 0;
    // Looks at the uncut ch because the target below has lost the mark. When the mark is not
    // allowed it is simply cut away.
    const bool whileMode = whileMarkAllowed && (s.ch & 0xFF000000u) == CLASS_WHILE_MARK;
    const unsigned target = s.ch & UnitMask<C>();
    const unsigned escape = s.escape & UnitMask<C>();
    // The mask CC_SPACE stops at a space or a NUL; CC_SPACE | CC_NUL stops at a space only.
    const uint32_t stopClass = mask ^ CC_NUL;
    // Whether a NUL would end the scan; an escaped NUL then still does.
    const bool nulEnds = (mask & CC_NUL) == 0;
    int i = 0;
    while (i < n) {
        const unsigned u = Unit(text[i]);
        // A unit above 255 would end the scan as a member of every class; this exception lets it
        // be found as the target and lets skipPast add its one.
        const bool wideTarget = u > 255 && u == target;
        // In while mode a byte-range target must belong to the mask to be found. Skipping past a
        // comma in "12,3" gives 2 with CC_DIGIT, but 3 with CC_DIGIT | CC_COMMA.
        if (!wideTarget && EndsScan(u, mask, stopClass, whileMode))
            return i;
        if (s.hasEscape && u == escape) {
            if (i + 1 >= n)
                return n;
            // Right for both modes: without CC_NUL in the mask, NUL meets the stop class and also
            // misses the mask.
            if (nulEnds && Unit(text[i + 1]) == 0)
                return i + 1;
            i += 2;
            continue;
        }
        // Bounded by CC_NEWLINE, skipping past a comma gives 3 for "ab,c"; with a newline in place
        // of the b, the scan ends at 1.
        if (u == target)
            return s.skipPast ? i + 1 : i;
        ++i;
    }
    return n;
}

template <class C>
int LastIndexOfChar(const C *text, unsigned ch, int n)
{
    const unsigned target = ch & UnitMask<C>();
    // A count of 0 or less never enters the loop and gives -1.
    for (int i = n - 1; i >= 0; --i)
        if (Unit(text[i]) == target)
            return i;
    return -1;
}

CharSearch Plain(unsigned ch, bool skipPast)
{
    return CharSearch{ch, false, 0, skipPast};
}

CharSearch Escaped(unsigned ch, unsigned escape, bool skipPast)
{
    return CharSearch{ch, true, escape, skipPast};
}

} // namespace

// The initialiser is a constant expression, so the table is filled before any dynamic initialiser
// could use it.
const std::array<uint32_t, 256> CharClassTable = MakeClassTable();

// With CC_NUL in the mask a NUL does not end this span, so the text must hold a character outside
// the mask.
int Str_SpanClassA(const char *text, uint32_t mask) { return SpanClass(text, mask, INT_MAX, true); }
int Str_SpanClassW(const wchar_t *text, uint32_t mask) { return SpanClass(text, mask, INT_MAX, true); }
int Str_SpanClassNA(const char *text, uint32_t mask, int n) { return SpanClass(text, mask, n, true); }
int Str_SpanClassNW(const wchar_t *text, uint32_t mask, int n) { return SpanClass(text, mask, n, true); }
int Str_SpanNotClassA(const char *text, uint32_t mask) { return SpanClass(text, mask, INT_MAX, false); }
int Str_SpanNotClassW(const wchar_t *text, uint32_t mask) { return SpanClass(text, mask, INT_MAX, false); }
int Str_SpanNotClassNA(const char *text, uint32_t mask, int n) { return SpanClass(text, mask, n, false); }
int Str_SpanNotClassNW(const wchar_t *text, uint32_t mask, int n) { return SpanClass(text, mask, n, false); }

// The caller passes the address just past the last character and must have n readable characters
// before it.
int Str_SpanClassBackNA(const char *end, uint32_t mask, int n) { return SpanClassBack(end, mask, n, true); }
int Str_SpanClassBackNW(const wchar_t *end, uint32_t mask, int n) { return SpanClassBack(end, mask, n, true); }
int Str_SpanNotClassBackNA(const char *end, uint32_t mask, int n) { return SpanClassBack(end, mask, n, false); }
int Str_SpanNotClassBackNW(const wchar_t *end, uint32_t mask, int n) { return SpanClassBack(end, mask, n, false); }

int Str_IndexOfCharA(const char *text, unsigned ch) { return FindChar(text, INT_MAX, Plain(ch, false)); }
int Str_IndexOfCharW(const wchar_t *text, unsigned ch) { return FindChar(text, INT_MAX, Plain(ch, false)); }
int Str_IndexOfCharNA(const char *text, unsigned ch, int n) { return FindChar(text, n, Plain(ch, false)); }
int Str_IndexOfCharNW(const wchar_t *text, unsigned ch, int n) { return FindChar(text, n, Plain(ch, false)); }
// "a,b" and "ab" both give 2 for a comma, so the result alone does not tell a match from the end
// of the text.
int Str_SkipPastCharA(const char *text, unsigned ch) { return FindChar(text, INT_MAX, Plain(ch, true)); }
int Str_SkipPastCharW(const wchar_t *text, unsigned ch) { return FindChar(text, INT_MAX, Plain(ch, true)); }
int Str_SkipPastCharNA(const char *text, unsigned ch, int n) { return FindChar(text, n, Plain(ch, true)); }
int Str_SkipPastCharNW(const wchar_t *text, unsigned ch, int n) { return FindChar(text, n, Plain(ch, true)); }
int Str_LastIndexOfCharNA(const char *text, unsigned ch, int n) { return LastIndexOfChar(text, ch, n); }
int Str_LastIndexOfCharNW(const wchar_t *text, unsigned ch, int n) { return LastIndexOfChar(text, ch, n); }

int Str_IndexOfCharEscNA(const char *text, unsigned ch, int n, unsigned escape)
{
    return FindChar(text, n, Escaped(ch, escape, false));
}

int Str_IndexOfCharEscNW(const wchar_t *text, unsigned ch, int n, unsigned escape)
{
    return FindChar(text, n, Escaped(ch, escape, false));
}

int Str_SkipPastCharEscNA(const char *text, unsigned ch, int n, unsigned escape)
{
    return FindChar(text, n, Escaped(ch, escape, true));
}

int Str_SkipPastCharEscNW(const wchar_t *text, unsigned ch, int n, unsigned escape)
{
    return FindChar(text, n, Escaped(ch, escape, true));
}

int Str_IndexOfCharClassA(uint32_t mask, const char *text, unsigned ch)
{
    // The false makes a while mark in ch count for nothing. With CC_NUL in the mask the text needs
    // ch or a stopping character, as NUL does not end the scan.
    return FindCharClass(mask, text, INT_MAX, false, Plain(ch, false));
}

int Str_IndexOfCharClassW(uint32_t mask, const wchar_t *text, unsigned ch)
{
    return FindCharClass(mask, text, INT_MAX, false, Plain(ch, false));
}

int Str_IndexOfCharClassNA(uint32_t mask, const char *text, unsigned ch, int n)
{
    return FindCharClass(mask, text, n, false, Plain(ch, false));
}

int Str_IndexOfCharClassNW(uint32_t mask, const wchar_t *text, unsigned ch, int n)
{
    return FindCharClass(mask, text, n, false, Plain(ch, false));
}

int Str_IndexOfCharClassEscNA(uint32_t mask, const char *text, unsigned ch, int n, unsigned escape)
{
    // The character after an escape is not tested against the class either, so an escaped newline
    // does not stop a scan bounded by CC_NEWLINE.
    return FindCharClass(mask, text, n, false, Escaped(ch, escape, false));
}

int Str_IndexOfCharClassEscNW(uint32_t mask, const wchar_t *text, unsigned ch, int n,
                              unsigned escape)
{
    return FindCharClass(mask, text, n, false, Escaped(ch, escape, false));
}

int Str_SkipPastCharClassA(uint32_t mask, const char *text, unsigned ch)
{
    return FindCharClass(mask, text, INT_MAX, true, Plain(ch, true));
}

int Str_SkipPastCharClassW(uint32_t mask, const wchar_t *text, unsigned ch)
{
    return FindCharClass(mask, text, INT_MAX, true, Plain(ch, true));
}

int Str_SkipPastCharClassNA(uint32_t mask, const char *text, unsigned ch, int n)
{
    return FindCharClass(mask, text, n, true, Plain(ch, true));
}

int Str_SkipPastCharClassNW(uint32_t mask, const wchar_t *text, unsigned ch, int n)
{
    return FindCharClass(mask, text, n, true, Plain(ch, true));
}

int Str_SkipPastCharClassEscNA(uint32_t mask, const char *text, unsigned ch, int n,
                               unsigned escape)
{
    // In while mode the mask must also include the class of the escape, such as CC_BACKSLASH, or
    // the scan ends at the escape itself.
    return FindCharClass(mask, text, n, true, Escaped(ch, escape, true));
}

int Str_SkipPastCharClassEscNW(uint32_t mask, const wchar_t *text, unsigned ch, int n,
                               unsigned escape)
{
    return FindCharClass(mask, text, n, true, Escaped(ch, escape, true));
}
