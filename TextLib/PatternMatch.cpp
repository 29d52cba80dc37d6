// Extended pattern matching.
//
// The matcher walks pattern and text together.  Star runs, spans that may
// give back characters and "\|" runs are the places with alternatives: each
// alternative tries the rest of the pattern by a nested call, and the first
// one that succeeds ends the whole match.  Whether the rest of the pattern
// from pattern position p matches from text position s depends on (p, s)
// alone (the word state and the start anchor are read from the text), so a
// state that failed once is remembered and never tried again.  A star run
// that failed from s fails from every later position as well, since it only
// scans further; it keeps its lowest failed start.  This bounds the work by
// the product of the lengths instead of letting it grow exponentially with
// the number of stars.
#include "TextLib/PatternMatch.h"

#include "TextLib/CaseMapTwins.h"
#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/Literal.h"
#include "TextLib/NumParse.h"

#include <stdint.h>
#include <stdlib.h>

namespace {

using textlib::CompareCase;
using textlib::CompareQ;
using textlib::Unit;

const uint32_t kWordClasses =
    CC_DIGIT | CC_UPPER | CC_LOWER | CC_UNDERSCORE | CC_LATIN1_UPPER | CC_LATIN1_LOWER;
const uint32_t kBlankClasses = CC_SPACE | CC_TAB;
// The largest table of failed states the matcher allocates, in bits.
const uint64_t kMaxMemoBits = uint64_t(64) << 20;

uint32_t ClassOf(unsigned unit)
{
    return unit > 255 ? CC_OTHER : CharClassTable[unit];
}

bool IsWordUnit(unsigned unit)
{
    return (ClassOf(unit) & kWordClasses) != 0;
}

uint32_t ParseHex(const char *text, int length)
{
    return Num_ParseHexNA(text, length);
}
uint32_t ParseHex(const wchar_t *text, int length)
{
    return Num_ParseHexNW(text, length);
}
int DecodeEscape(const char *text, int *used)
{
    return Lit_DecodeEscapeA(text, used);
}
int DecodeEscape(const wchar_t *text, int *used)
{
    return Lit_DecodeEscapeW(text, used);
}

// The escape starting with the backslash at pattern[i], read without
// touching pattern[end] or beyond.  An escape the C language does not know
// stands for the character after the backslash.
template <class C> C DecodeBounded(const C *pattern, int i, int end, int *used)
{
    C escape[6];
    int n = 0;
    for (; n < 5 && i + n < end; n++)
        escape[n] = pattern[i + n];
    escape[n] = 0;
    C value = (C)DecodeEscape(escape, used);
    if (*used < 2 && n >= 2) {
        value = escape[1];
        *used = 2;
    }
    return value;
}

unsigned ClosingOf(unsigned code)
{
    switch (code) {
    case '#': case '$': case '&': case '|': return code;
    case '(': return ')';
    case '<': return '>';
    case '[': return ']';
    case '{': return '}';
    }
    return 0;
}

bool IsSetCode(unsigned code)
{
    return code == '(' || code == '<' || code == '[' || code == '{' || code == '|';
}

// How few characters backtracking leaves a span; 0 for sequences that do
// not backtrack.
int MinimumKept(unsigned code)
{
    switch (code) {
    case '#': case '$': case '(': case '<': case '|': case '+': case '.': return 1;
    case '_': case '-': return 2;
    }
    return 0;
}

// One backslash sequence of the pattern.
struct Sequence {
    unsigned code;     // the character after the backslash
    int argStart;      // set members or class mask digits
    int argEnd;        // the closing character (or the pattern's end)
    int end;           // the pattern position after the sequence
    bool unterminated; // a lone backslash or a set without its closing character
    unsigned value;    // a C escape's character
};

class FailureMemo {
public:
    FailureMemo() = default;
    FailureMemo(const FailureMemo &) = delete;
    FailureMemo &operator=(const FailureMemo &) = delete;
    ~FailureMemo() { free(failFrom); }

    // Allocates the tables on first use; without them the matcher runs
    // unremembered, with the same results.
    void Prepare(int m, int n)
    {
        if (prepared)
            return;
        prepared = true;
        uint64_t bits = (uint64_t(m) + 1) * (uint64_t(n) + 1);
        if ((uint64_t(m) + 1) * sizeof(int) > kMaxMemoBits / 8)
            return; // a pattern of millions of characters runs unremembered
        size_t words = bits <= kMaxMemoBits ? size_t((bits + 31) / 32) : 0;
        size_t starBytes = sizeof(int) * size_t(m + 1);
        void *block = calloc(1, starBytes + words * sizeof(uint32_t));
        if (!block && words) {
            words = 0;
            block = calloc(1, starBytes);
        }
        if (!block)
            return;
        failFrom = (int *)block;
        for (int p = 0; p <= m; p++)
            failFrom[p] = INT32_MAX;
        if (words)
            failed = (uint32_t *)((char *)block + starBytes);
        columns = size_t(n + 1);
    }

    bool Failed(int p, int s) const
    {
        size_t bit = size_t(p) * columns + size_t(s);
        return failed && (failed[bit / 32] >> (bit % 32) & 1);
    }
    void MarkFailed(int p, int s)
    {
        size_t bit = size_t(p) * columns + size_t(s);
        if (failed)
            failed[bit / 32] |= uint32_t(1) << (bit % 32);
    }
    bool StarFailed(int p, int s) const { return failFrom && s >= failFrom[p]; }
    void MarkStarFailed(int p, int s)
    {
        if (failFrom && s < failFrom[p])
            failFrom[p] = s;
    }

private:
    bool prepared = false;
    int *failFrom = nullptr;
    uint32_t *failed = nullptr;
    size_t columns = 0;
};

template <class C> class Matcher {
public:
    Matcher(const C *pattern, int m, const C *text, int n, unsigned flags)
        : P(pattern), m(m), T(text), n(n), noCase((flags & PAT_NO_CASE) != 0),
          measuring((flags & (PAT_MEASURE | PAT_MEASURE_FAIL)) != 0),
          notAtStart((flags & PAT_NOT_AT_START) != 0), afterWord((flags & PAT_AFTER_WORD) != 0)
    {
    }

    // Characters covered from 0, or -1.
    int Run()
    {
        int covered = MatchFrom(0, 0, 0);
        return tooDeep ? -1 : covered;
    }

private:
    // Matches the pattern from p against the text from s.  Measuring: the
    // characters covered from s; otherwise n - s when the pattern reaches
    // the end of the text.  -1 on failure.
    int MatchFrom(int p, int s, int depth)
    {
        const int start = s;
        while (p < m) {
            unsigned c = Unit(P[p]);
            if (c == '*') {
                int covered = StarRun(p, s, depth);
                return covered < 0 ? -1 : s - start + covered;
            }
            if (c != '\\') {
                int j = LiteralRun(p);
                if (j > n - s || CompareQ(P + p, T + s, j, noCase) != 0)
                    return -1;
                p += j;
                s += j;
                continue;
            }
            Sequence seq = Parse(p);
            if (seq.unterminated) {
                // The rest of the pattern is plain text.
                int rest = m - p;
                if (rest > n - s || CompareCase(P + p, T + s, rest, noCase) != 0)
                    return -1;
                s += rest;
                break;
            }
            if (seq.code == '|') {
                int stop = s + SkipLength(seq, s);
                if (seq.end < m) {
                    for (int x = s; x <= stop; x++) {
                        int covered = Alternative(seq.end, x, depth);
                        if (covered >= 0)
                            return x - start + covered;
                    }
                    return -1; // the rest was tried at the stop already
                }
                s = stop;
                p = seq.end;
                continue;
            }
            int f = MatchSequence(seq, s);
            if (f < 0)
                return -1;
            int least = MinimumKept(seq.code);
            if (least > 0 && f >= least && seq.end < m) {
                // Measuring keeps the longest take that works.  A whole
                // match is the same whichever take succeeds; trying the
                // short takes first lets each failure remembered further
                // on cover the longer ones.
                for (int i = 0; i <= f - least; i++) {
                    int take = measuring ? f - i : least + i;
                    int covered = Alternative(seq.end, s + take, depth);
                    if (covered >= 0)
                        return s + take - start + covered;
                }
                return -1;
            }
            s += f;
            p = seq.end;
        }
        if (measuring)
            return s - start;
        return s == n ? n - start : -1;
    }

    // A run of '*' and '?' at p: the '?' take one character each, the stars
    // as few as let the rest match.  Characters covered from s, or -1.
    int StarRun(int p, int s, int depth)
    {
        if (memo.StarFailed(p, s))
            return -1;
        int q = p, k = 0;
        for (; q < m && (P[q] == '*' || P[q] == '?'); q++)
            k += P[q] == '?';
        if (k > n - s) {
            memo.MarkStarFailed(p, s);
            return -1;
        }
        if (q == m)
            return n - s; // trailing stars take the rest of the text
        int l = LiteralRun(q), next = q + l;
        int x = s + k;
        if (next == m && !measuring && x < n - l)
            x = n - l; // a last run must end at the end of the text
        for (; x <= n - l; x++) {
            if (CompareQ(P + q, T + x, l, noCase) != 0)
                continue;
            if (next == m)
                return x + l - s;
            int covered = Alternative(next, x + l, depth);
            if (covered >= 0)
                return x + l - s + covered;
            if (tooDeep)
                break;
        }
        memo.MarkStarFailed(p, s);
        return -1;
    }

    // The rest of the pattern from p tried at s as one alternative.
    int Alternative(int p, int s, int depth)
    {
        if (depth >= PAT_MAX_DEPTH)
            tooDeep = true;
        if (tooDeep)
            return -1;
        memo.Prepare(m, n);
        bool star = P[p] == '*';
        if (!star && memo.Failed(p, s))
            return -1;
        int covered = MatchFrom(p, s, depth + 1);
        if (covered < 0 && !star)
            MarkFailedRun(p, s);
        return covered;
    }

    // Marks the failed state (p, s).  A span that takes a maximal run, and
    // a "\|" run, end at the same place from every position inside their
    // run and try fewer alternatives from there, so the states from s up to
    // that end have failed as well.
    void MarkFailedRun(int p, int s)
    {
        int end = s + 1;
        if (P[p] == '\\') {
            Sequence seq = Parse(p);
            int f = seq.unterminated    ? 0
                    : seq.code == '|'   ? SkipLength(seq, s)
                    : TakesMaximalRun(seq.code) ? MatchSequence(seq, s)
                                        : 0;
            if (f > 0)
                end = s + f;
        }
        for (int x = s; x < end; x++)
            memo.MarkFailed(p, x);
    }

    static bool TakesMaximalRun(unsigned code)
    {
        return code == '#' || code == '<' || code == '+' || code == '.' || code == '_' ||
               code == '-';
    }

    // The characters before the first member of a "\|" set from s (or up
    // to the end of the text).
    int SkipLength(const Sequence &seq, int s) const
    {
        int x = s;
        while (x < n && !InSet(seq, Unit(T[x])))
            x++;
        return x - s;
    }

    // Length of the literal characters from p up to a '*' or a backslash.
    int LiteralRun(int p) const
    {
        int j = p;
        while (j < m && P[j] != '*' && P[j] != '\\')
            j++;
        return j - p;
    }

    // The member at i of a set closed by `closing`; advances i.
    unsigned NextMember(int &i, unsigned closing) const
    {
        if (P[i] != '\\')
            return Unit(P[i++]);
        if (i + 1 < m && Unit(P[i + 1]) == closing) {
            i += 2;
            return closing;
        }
        int used;
        unsigned value = Unit(DecodeBounded(P, i, m, &used));
        i += used;
        return value;
    }

    Sequence Parse(int p) const
    {
        Sequence seq = {};
        seq.end = p + 2;
        if (p + 1 >= m) {
            seq.unterminated = true;
            return seq;
        }
        seq.code = Unit(P[p + 1]);
        unsigned closing = ClosingOf(seq.code);
        if (closing) {
            seq.argStart = p + 2;
            int i = seq.argStart;
            bool isSet = IsSetCode(seq.code);
            while (i < m && Unit(P[i]) != closing) {
                if (isSet)
                    NextMember(i, closing);
                else
                    i++;
            }
            seq.argEnd = i < m ? i : m;
            seq.end = i < m ? i + 1 : m;
            // Only a set needs its closing character; a class mask may
            // run to the end of the pattern.
            seq.unterminated = isSet && i >= m;
        } else if (!IsPlainCode(seq.code)) {
            int used;
            seq.value = Unit(DecodeBounded(P, p, m, &used));
            seq.end = p + used;
        }
        return seq;
    }

    static bool IsPlainCode(unsigned code)
    {
        switch (code) {
        case '*': case '?': case '\\': case '+': case '.': case '_': case '-': case 'a':
        case 'e': case 'f': case 'g': case 'h': case 'm': case 'o': case 'p': case 'q':
        case 'w': case 'z':
            return true;
        }
        return false;
    }

    bool InSet(const Sequence &seq, unsigned unit) const
    {
        unsigned closing = ClosingOf(seq.code);
        C ch = (C)unit;
        for (int i = seq.argStart; i < seq.argEnd;) {
            C member = (C)NextMember(i, closing);
            if (CompareCase(&member, &ch, 1, noCase) == 0)
                return true;
        }
        return false;
    }

    // Characters from s whose class meets the mask.
    int Span(int s, uint32_t mask) const
    {
        int i = s;
        while (i < n && (ClassOf(Unit(T[i])) & mask))
            i++;
        return i - s;
    }

    int SetSpan(const Sequence &seq, int s) const
    {
        int i = s;
        while (i < n && InSet(seq, Unit(T[i])))
            i++;
        return i - s;
    }

    bool WordBefore(int s) const { return s > 0 ? IsWordUnit(Unit(T[s - 1])) : afterWord; }
    bool WordAt(int s) const { return s < n && IsWordUnit(Unit(T[s])); }
    bool AtStart(int s) const { return s == 0 && !notAtStart; }
    // 1 when a character at s has a class of the mask, else -1.
    int OneOfClass(int s, uint32_t mask) const
    {
        return s < n && (ClassOf(Unit(T[s])) & mask) ? 1 : -1;
    }

    // Characters the sequence takes at s (as many as it can), or -1.
    int MatchSequence(const Sequence &seq, int s) const
    {
        switch (seq.code) {
        case '#':
            return Span(s, ClassMask(seq));
        case '$':
            return OneOfClass(s, ClassMask(seq)) > 0 ? 1 : 0;
        case '&':
            return OneOfClass(s, ClassMask(seq));
        case '(':
            return s < n && InSet(seq, Unit(T[s])) ? 1 : 0;
        case '<':
            return SetSpan(seq, s);
        case '[':
            return s < n && InSet(seq, Unit(T[s])) ? 1 : -1;
        case '{':
            return s < n && !InSet(seq, Unit(T[s])) ? 1 : -1;
        case '*': case '?': case '\\':
            return s < n && Unit(T[s]) == seq.code ? 1 : -1;
        case '+':
            return Span(s, kBlankClasses | CC_NEWLINE);
        case '.':
            return Span(s, kBlankClasses);
        case '_':
        case '-': {
            int f = Span(s, seq.code == '_' ? kBlankClasses : CC_NEWLINE);
            return f > 0 || AtStart(s) ? f : -1;
        }
        case 'a':
            return AtStart(s) ? 0 : -1;
        case 'e':
            return s == n ? 0 : -1;
        case 'f':
            return WordBefore(s) && !WordAt(s) ? 0 : -1;
        case 'g':
            return !WordBefore(s) && WordAt(s) ? 0 : -1;
        case 'h':
            return OneOfClass(s, CC_DIGIT | CC_HEXLETTER);
        case 'm':
            return OneOfClass(s, CC_UPPER | CC_LOWER | CC_UNDERSCORE);
        case 'o':
            return OneOfClass(s, CC_DIGIT | CC_UPPER | CC_LOWER | CC_UNDERSCORE);
        case 'p':
            return OneOfClass(s, CC_DIGIT);
        case 'q':
            return LineEndOrCharacter(s);
        case 'w':
        case 'z': {
            if (WordBefore(s) || !WordAt(s))
                return -1;
            if (seq.code == 'z' && !(Unit(T[s]) >= '0' && Unit(T[s]) <= '9'))
                return -1;
            return Span(s, kWordClasses);
        }
        }
        C expected = (C)seq.value;
        return s < n && CompareCase(&expected, T + s, 1, noCase) == 0 ? 1 : -1;
    }

    uint32_t ClassMask(const Sequence &seq) const
    {
        return ParseHex(P + seq.argStart, seq.argEnd - seq.argStart);
    }

    // "\q": CR LF counts as one line end; any other character from 10 up
    // counts as one.
    int LineEndOrCharacter(int s) const
    {
        if (s >= n || Unit(T[s]) < 10)
            return -1;
        return Unit(T[s]) == '\r' && s + 1 < n && Unit(T[s + 1]) == '\n' ? 2 : 1;
    }

    const C *P;
    const int m;
    const C *T;
    const int n;
    const bool noCase, measuring, notAtStart, afterWord;
    bool tooDeep = false;
    FailureMemo memo;
};

template <class C> int Match(const C *pattern, int m, const C *text, int n, unsigned flags)
{
    bool measuring = (flags & (PAT_MEASURE | PAT_MEASURE_FAIL)) != 0;
    int failure = !measuring ? 1 : (flags & PAT_MEASURE_FAIL) ? -1 : 0;
    if (n < 0)
        n = 0;
    if (m <= 0)
        return n == 0 || measuring ? 0 : 1;
    if ((flags & PAT_DROP_DOT_STAR) && m >= 3 && pattern[m - 2] == '.' && pattern[m - 1] == '*')
        m -= 2;
    Matcher<C> matcher(pattern, m, text, n, flags);
    int covered = matcher.Run();
    if (covered < 0)
        return failure;
    return measuring ? covered : 0;
}

} // namespace

int Pat_MatchA(const char *pattern, int patternLength, const char *text, int length,
               unsigned flags)
{
    return Match(pattern, patternLength, text, length, flags);
}

int Pat_MatchW(const wchar_t *pattern, int patternLength, const wchar_t *text, int length,
               unsigned flags)
{
    return Match(pattern, patternLength, text, length, flags);
}
