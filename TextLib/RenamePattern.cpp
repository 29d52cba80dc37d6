// Renaming by wildcard pattern.
//
// The rename pattern R is walked from its start.  Beside it runs the
// derived pattern M (each character of R its own '*', '.' or '?', and a
// substitution's old text), whose positions follow R's one for one outside
// the substitutions; M tells how much of the old name N the rest of the
// pattern still needs.  Literal characters replace as much of N as the
// rest of M allows, a '*' keeps as little as lets the rest of M match.
#include "TextLib/RenamePattern.h"

#include "TextLib/CaseMapTwins.h"
#include "TextLib/CharUnit.h"
#include "TextLib/PatternMatch.h"
#include "TextLib/Wildcard.h"

#include <stdlib.h>

namespace {

using textlib::CompareQ;

// Rename patterns up to this length derive M on the stack.
const int kStackPattern = 256;

bool WildMatches(const char *pattern, int m, const char *text, int n, bool noCase)
{
    return Wild_MatchA(pattern, m, text, n, noCase ? WILD_NO_CASE : 0) == 0;
}
bool WildMatches(const wchar_t *pattern, int m, const wchar_t *text, int n, bool noCase)
{
    return Wild_MatchW(pattern, m, text, n, noCase ? WILD_NO_CASE : 0) == 0;
}
int WildCovers(const char *pattern, int m, const char *text, int n)
{
    return Wild_MatchA(pattern, m, text, n, WILD_NO_CASE | WILD_PREFIX);
}
int WildCovers(const wchar_t *pattern, int m, const wchar_t *text, int n)
{
    return Wild_MatchW(pattern, m, text, n, WILD_NO_CASE | WILD_PREFIX);
}
bool PatMatches(const char *pattern, int m, const char *text, int n, bool noCase)
{
    return Pat_MatchA(pattern, m, text, n, noCase ? PAT_NO_CASE : 0) == 0;
}
bool PatMatches(const wchar_t *pattern, int m, const wchar_t *text, int n, bool noCase)
{
    return Pat_MatchW(pattern, m, text, n, noCase ? PAT_NO_CASE : 0) == 0;
}

template <class C> int Find(const C *text, int from, int end, C c)
{
    for (int i = from; i < end; i++)
        if (text[i] == c)
            return i;
    return -1;
}

template <class C> int FindLast(const C *text, int from, int end, C c)
{
    for (int i = end - 1; i >= from; i--)
        if (text[i] == c)
            return i;
    return -1;
}

template <class C> int Count(const C *text, int from, int end, C c)
{
    int count = 0;
    for (int i = from; i < end; i++)
        count += text[i] == c;
    return count;
}

// "|old|new|" at R[at]: old is [oldStart, oldEnd), new [oldEnd + 1,
// newEnd), and the walk goes on at newEnd + 1.
struct Substitution {
    int oldStart, oldEnd, newEnd;
};

template <class C> bool ReadSubstitution(const C *R, int rLength, int at, Substitution *sub)
{
    sub->oldStart = at + 1;
    sub->oldEnd = Find(R, at + 1, rLength, C('|'));
    sub->newEnd = sub->oldEnd < 0 ? -1 : Find(R, sub->oldEnd + 1, rLength, C('|'));
    return sub->newEnd >= 0;
}

// The derived pattern's writer: converted characters become stars, merged
// into one unless every character is to have its own.
template <class C> class Deriver {
public:
    Deriver(C *out, int size, unsigned flags) : out(out), limit(size - 1), flags(flags) {}

    int Run(const C *R)
    {
        int rLength = textlib::TextLength(R);
        for (int r = 0; r < rLength && t < limit;) {
            if (R[r] == '|') {
                Substitution sub;
                if (!ReadSubstitution(R, rLength, r, &sub) || !PutOld(R, sub))
                    break;
                r = sub.newEnd + 1;
                continue;
            }
            PutConverted(R[r++]);
        }
        out[t] = 0;
        return t;
    }

private:
    bool Literal() const { return (flags & REN_DERIVE_LITERAL) != 0; }

    void PutStar()
    {
        if ((flags & REN_DERIVE_STAR_EACH) || !inStarRun) {
            out[t++] = '*';
            inStarRun = true;
        }
    }

    void PutConverted(C c)
    {
        if (Literal() || c == '?' || (c == '.' && !(flags & REN_DERIVE_PLAIN_DOTS)))
            out[t++] = c;
        else
            PutStar();
    }

    // Old is written whole or not at all.
    bool PutOld(const C *R, const Substitution &sub)
    {
        int mark = t;
        bool runMark = inStarRun;
        for (int i = sub.oldStart; i < sub.oldEnd; i++) {
            if (t >= limit) {
                t = mark;
                inStarRun = runMark;
                return false;
            }
            if (R[i] == '*' && !Literal()) {
                PutStar();
            } else {
                out[t++] = R[i];
                inStarRun = false;
            }
        }
        return true;
    }

    C *out;
    const int limit;
    const unsigned flags;
    int t = 0;
    bool inStarRun = false;
};

template <class C> int Derive(const C *R, C *out, int size, unsigned flags)
{
    if (size < 2) {
        if (size == 1)
            out[0] = 0;
        return 0;
    }
    return Deriver<C>(out, size, flags).Run(R);
}

// The walk over R (position r), M (position p) and N (position j) that
// writes the new name.
template <class C> class Renamer {
public:
    Renamer(const C *R, int rLength, const C *M, int mLength, const C *N, int L, C *out,
            int size, unsigned flags)
        : R(R), rLength(rLength), M(M), mLength(mLength), N(N), L(L), out(out), limit(size - 1),
          noCase((flags & REN_NO_CASE) != 0), plainDots((flags & REN_PLAIN_DOTS) != 0)
    {
    }

    // The length of the new name, or -1.
    int Run()
    {
        while (r < rLength) {
            C c = R[r];
            bool done = c == '?'                 ? KeepOne()
                        : c == '*'               ? Star()
                        : c == '|'               ? Substitute()
                        : c == '.' && !plainDots ? Dot()
                                                 : Literal();
            if (!done)
                return -1;
        }
        out[t] = 0;
        return t;
    }

private:
    bool Write(const C *text, int n)
    {
        if (n > limit - t)
            return false;
        for (int i = 0; i < n; i++)
            out[t++] = text[i];
        return true;
    }

    bool Ends(C c, bool atDots) const { return c == '|' || (atDots && c == '.' && !plainDots); }

    // Characters of R from r up to a '|' (and a '.' unless dots are plain),
    // and also up to a '*' or '?' when `atWildcards`.
    int RunLength(int from, bool atWildcards) const
    {
        int v = from;
        while (v < rLength && !Ends(R[v], true) && !(atWildcards && (R[v] == '*' || R[v] == '?')))
            v++;
        return v - from;
    }

    // The boundaries of M from pm and of N from jn: without dots in M (or
    // with plain dots) the ends of both; with one dot M's dot and N's last
    // dot; with several the next dot of both.  N without such a dot ends at
    // its end.
    void Boundary(int pm, int jn, int *mb, int *nb) const
    {
        int dots = plainDots ? 0 : Count(M, pm, mLength, C('.'));
        *mb = mLength;
        *nb = L;
        if (dots == 0)
            return;
        int nDot;
        if (dots == 1) {
            *mb = FindLast(M, pm, mLength, C('.'));
            nDot = FindLast(N, jn, L, C('.'));
        } else {
            *mb = Find(M, pm, mLength, C('.'));
            nDot = Find(N, jn, L, C('.'));
        }
        if (nDot >= 0)
            *nb = nDot;
    }

    // '?': one character of N, never a dot unless dots are plain.
    bool KeepOne()
    {
        if (j >= L || (!plainDots && N[j] == '.') || !Write(N + j, 1))
            return false;
        j++;
        p++;
        r++;
        return true;
    }

    // A run of '*': keeps a stretch of N; the literal run after it is
    // written by the steps that follow.
    bool Star()
    {
        while (r < rLength && R[r] == '*') {
            r++;
            p++;
        }
        int v = RunLength(r, false);
        int keepEnd;
        if (r + v == rLength) {
            keepEnd = L; // the rest of the name
        } else if (R[r + v] == '.' && !plainDots) {
            // Up to N's next dot when M has another dot after this one, else
            // up to N's last dot.
            bool another = Find(M, p + v + 1, mLength, C('.')) >= 0;
            int dot = another ? Find(N, j, L, C('.')) : FindLast(N, j, L, C('.'));
            keepEnd = dot >= 0 ? dot : L;
        } else {
            return StarBeforeSubstitution();
        }
        if (!Write(N + j, keepEnd - j))
            return false;
        j = keepEnd;
        return true;
    }

    // A star whose literal run ends at a '|' (or at a plain dot): it keeps N
    // up to the first place from which the rest of M up to its boundary
    // matches.  The literal run is written and takes nothing of N.
    bool StarBeforeSubstitution()
    {
        int v = RunLength(r, true);
        int mb, nb;
        Boundary(p + v, j, &mb, &nb);
        int keepEnd = nb;
        if (mb > p + v) {
            for (int x = j; x < nb; x++) {
                if (WildMatches(M + p + v, mb - p - v, N + x, nb - x, noCase)) {
                    keepEnd = x;
                    break;
                }
            }
        }
        // Dots that end both the kept part and the run are written once.
        int common = 0;
        while (common < v && keepEnd - common > j && R[r + v - 1 - common] == '.' &&
               N[keepEnd - 1 - common] == '.')
            common++;
        if (!Write(N + j, keepEnd - j) || !Write(R + r, v - common))
            return false;
        j = keepEnd;
        r += v;
        p += v;
        return true;
    }

    // "|old|new|": old takes a stretch of N, new is written.
    bool Substitute()
    {
        Substitution sub;
        if (!ReadSubstitution(R, rLength, r, &sub))
            return false;
        const C *old = R + sub.oldStart;
        int ol = sub.oldEnd - sub.oldStart;
        int mb, nb;
        Boundary(p + ol, j, &mb, &nb);
        int take = -1;
        if (Find(old, 0, ol, C('*')) < 0) {
            if (ol <= L - j && CompareQ(old, N + j, ol, true) == 0)
                take = ol;
        } else if (p + ol == mb) {
            take = WildCovers(old, ol, N + j, nb - j);
            if (take <= 0 && ol != 1)
                take = -1;
        } else {
            // The longest stretch old matches that leaves the rest of N's
            // part to the rest of M.
            for (int k = nb - j; k >= 0 && take < 0; k--) {
                if (WildMatches(old, ol, N + j, k, true) &&
                    WildMatches(M + p + ol, mb - p - ol, N + j + k, nb - j - k, noCase))
                    take = k;
            }
        }
        if (take < 0 || !Write(R + sub.oldEnd + 1, sub.newEnd - sub.oldEnd - 1))
            return false;
        j += take;
        p += ol;
        r = sub.newEnd + 1;
        return true;
    }

    // '.': moves to N's next dot (when M has another dot later) or its last
    // dot, and writes a dot when the new name goes on after it.
    bool Dot()
    {
        bool another = Find(M, p + 1, mLength, C('.')) >= 0;
        int target = another ? Find(N, j, L, C('.')) : FindLast(N, j, L, C('.'));
        j = target >= 0 ? target : L;
        p++;
        r++;
        if (r == rLength)
            return true;
        int after = r;
        while (after < rLength && R[after] == '*')
            after++;
        if (j < L || after < rLength) {
            C dot = '.';
            if (!Write(&dot, 1))
                return false;
            if (j < L && N[j] == '.')
                j++;
        }
        return true;
    }

    // Literal characters: they replace the longest stretch of N's part that
    // leaves the rest to the rest of M.
    bool Literal()
    {
        int v = RunLength(r, true);
        int mb, nb;
        Boundary(p, j, &mb, &nb);
        if (mb - p < v)
            return false;
        int take = -1;
        for (int k = nb - j; k >= 0 && take < 0; k--) {
            if (WildMatches(M + p + v, mb - p - v, N + j + k, nb - j - k, noCase))
                take = k;
        }
        if (take < 0 || !Write(R + r, v))
            return false;
        j += take;
        r += v;
        p += v;
        return true;
    }

    const C *R;
    const int rLength;
    const C *M;
    const int mLength;
    const C *N;
    const int L;
    C *out;
    const int limit;
    const bool noCase, plainDots;
    int r = 0, p = 0, j = 0, t = 0;
};

template <class C>
int Apply(const C *R, int L, const C *N, C *out, int size, unsigned flags)
{
    if (size <= 0)
        return -1;
    out[0] = 0;
    if (L < 0)
        L = 0;
    int rLength = textlib::TextLength(R);
    C stackM[kStackPattern];
    C *M = stackM;
    if (rLength >= kStackPattern) {
        M = (C *)malloc(sizeof(C) * (size_t(rLength) + 1));
        if (!M)
            return -1;
    }
    int mLength = Derive(R, M, rLength + 1, REN_DERIVE_STAR_EACH | (flags & REN_DERIVE_LITERAL));
    int result = -1;
    if (!(flags & REN_MATCH_FIRST) || PatMatches(M, mLength, N, L, (flags & REN_NO_CASE) != 0))
        result = Renamer<C>(R, rLength, M, mLength, N, L, out, size, flags).Run();
    if (M != stackM)
        free(M);
    if (result < 0)
        out[0] = 0;
    return result;
}

} // namespace

int Ren_DerivePatternA(const char *pattern, char *out, int size, unsigned flags)
{
    return Derive(pattern, out, size, flags);
}

int Ren_DerivePatternW(const wchar_t *pattern, wchar_t *out, int size, unsigned flags)
{
    return Derive(pattern, out, size, flags);
}

int Ren_ApplyPatternA(const char *pattern, int length, const char *name, char *out, int size,
                      unsigned flags)
{
    return Apply(pattern, length, name, out, size, flags);
}

int Ren_ApplyPatternW(const wchar_t *pattern, int length, const wchar_t *name, wchar_t *out,
                      int size, unsigned flags)
{
    return Apply(pattern, length, name, out, size, flags);
}
