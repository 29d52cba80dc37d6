// Wildcard matching.
//
// Wild_Match splits the pattern at its star runs into literal runs (which
// may hold '?').  The first run must match at the start of the text; each
// further run is placed at the first position where it matches, because an
// earlier place never spoils a later run; only a last run that is not
// followed by a star must lie at the very end of the text.  This finds every
// match without backtracking.
//
// Every text the pattern describes matches: '*a*b' takes 'xaybab' and
// 'abab', whose last 'b' lies beyond an earlier one.  Taking the shortest
// place for the runs after a star and then asking the rest to end the text
// would turn such names away: a directory listing or tree walk filtered by
// the pattern would leave out files it names, and Wild_MatchSimple (which
// tries every place) would disagree with Wild_Match about the same name.
#include "TextLib/Wildcard.h"

#include "TextLib/CaseMap.h"
#include "TextLib/CharUnit.h"

namespace {

int CompareQ(const char *pattern, const char *text, int n, bool noCase)
{
    return Str_CompareQNA(pattern, text, n, noCase);
}

int CompareQ(const wchar_t *pattern, const wchar_t *text, int n, bool noCase)
{
    return Str_CompareQNW(pattern, text, n, noCase);
}

template <class Char> int RunLength(const Char *pattern, int from, int end)
{
    int j = from;
    while (j < end && pattern[j] != '*')
        j++;
    return j - from;
}

template <class Char>
int Match(const Char *pattern, int m, const Char *text, int n, unsigned flags)
{
    bool measuring = (flags & (WILD_PREFIX | WILD_PREFIX_FAIL)) != 0;
    int failure = !measuring ? 1 : (flags & WILD_PREFIX_FAIL) ? -1 : 0;
    if (n < 0)
        n = 0;
    if (m <= 0)
        return n == 0 || measuring ? 0 : 1;
    if ((flags & WILD_STAR_DOT_STAR) && m >= 3 && pattern[m - 3] == '*' &&
        pattern[m - 2] == '.' && pattern[m - 1] == '*')
        m -= 2;
    bool trail = false;
    while (m > 0 && pattern[m - 1] == '*') {
        m--;
        trail = true;
    }
    bool noCase = (flags & WILD_NO_CASE) != 0;

    int p = 0, s = 0;
    int lead = RunLength(pattern, 0, m);
    if (lead > n || CompareQ(pattern, text, lead, noCase) != 0)
        return failure;
    p = s = lead;

    while (p < m) {
        // A star run: its '?' need one character each.
        int k = 0;
        for (; p < m && (pattern[p] == '*' || pattern[p] == '?'); p++)
            k += pattern[p] == '?';
        if (k > n - s)
            return failure;
        s += k;
        if (p == m) {
            trail = true;
            break;
        }
        int l = RunLength(pattern, p, m);
        if (l > n - s)
            return failure;
        if (p + l == m && !trail && !measuring)
            return CompareQ(pattern + p, text + n - l, l, noCase) == 0 ? 0 : 1;
        while (CompareQ(pattern + p, text + s, l, noCase) != 0) {
            if (++s > n - l)
                return failure;
        }
        p += l;
        s += l;
    }
    if (measuring)
        return trail ? n : s;
    return s == n || trail ? 0 : 1;
}

template <class Char>
int MatchList(const Char *text, int length, const Char *patterns, unsigned flags,
              int separator)
{
    if (!patterns)
        return 0;
    if (patterns[0] == (Char)separator || patterns[0] == 0) {
        if (separator != 0 || patterns[1] == 0)
            return 0;
    }
    for (int number = 1;; number++) {
        int end = 0;
        while (patterns[end] != 0 && (separator == 0 || patterns[end] != (Char)separator))
            end++;
        // With separator 0 the empty string ends the list.
        if (separator == 0 && end == 0)
            return -1;
        if (Match(patterns, end, text, length, flags) == 0)
            return number;
        if (separator != 0 && patterns[end] == 0)
            return -1;
        patterns += end + 1;
    }
}

unsigned SimpleFold(unsigned c, bool noCase)
{
    return noCase && c >= 'A' && c <= 'Z' ? c + 0x20 : c;
}

// Walks pattern and text together and on a mismatch goes back to the last
// star, which then takes one more character; earlier stars never need to
// take more, so this runs without recursion.
template <class Char> int MatchSimple(const Char *text, const Char *pattern, bool noCase)
{
    const Char *star = nullptr, *starText = nullptr;
    while (*text) {
        if (*pattern == '*') {
            star = ++pattern;
            starText = text;
            continue;
        }
        unsigned p = SimpleFold(textlib::Unit(*pattern), noCase);
        unsigned t = SimpleFold(textlib::Unit(*text), noCase);
        if (p != 0 && (p == '?' || p == t)) {
            pattern++;
            text++;
        } else if (star) {
            pattern = star;
            text = ++starText;
        } else {
            return p != 0 ? (int)p - (int)t : 1;
        }
    }
    while (*pattern == '*')
        pattern++;
    return *pattern != 0 ? 1 : 0;
}

} // namespace

int Wild_MatchA(const char *pattern, int patternLength, const char *text, int length,
                unsigned flags)
{
    return Match(pattern, patternLength, text, length, flags);
}

int Wild_MatchW(const wchar_t *pattern, int patternLength, const wchar_t *text, int length,
                unsigned flags)
{
    return Match(pattern, patternLength, text, length, flags);
}

int Wild_MatchListA(const char *text, int length, const char *patterns, unsigned flags,
                    int separator)
{
    return MatchList(text, length, patterns, flags, separator);
}

int Wild_MatchListW(const wchar_t *text, int length, const wchar_t *patterns, unsigned flags,
                    int separator)
{
    return MatchList(text, length, patterns, flags, separator);
}

int Wild_MatchSimpleA(const char *text, const char *pattern)
{
    return MatchSimple(text, pattern, false);
}

int Wild_MatchSimpleW(const wchar_t *text, const wchar_t *pattern)
{
    return MatchSimple(text, pattern, false);
}

int Wild_MatchSimpleNoCaseA(const char *text, const char *pattern)
{
    return MatchSimple(text, pattern, true);
}

int Wild_MatchSimpleNoCaseW(const wchar_t *text, const wchar_t *pattern)
{
    return MatchSimple(text, pattern, true);
}
