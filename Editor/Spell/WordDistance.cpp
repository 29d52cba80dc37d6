#include "Editor/Spell/WordDistance.h"

#include <string.h>

#include <vector>

namespace {

unsigned char WordFoldTable[256];

const int kPhraseWords = 8;
const int kPhraseLocal = 64;
const int kLocalWord = 128; // compacted words up to this length stay on the stack

void BuildBaseTable()
{
    memset(WordFoldTable, ' ', sizeof(WordFoldTable));
    for (int c = '0'; c <= '9'; ++c)
        WordFoldTable[c] = 0;
    for (int c = 'A'; c <= 'Z'; ++c) {
        WordFoldTable[c] = (unsigned char)c;
        WordFoldTable[c - 'A' + 'a'] = (unsigned char)c;
    }
    WordFoldTable['C'] = 'K';
    WordFoldTable['P'] = 'B';
    WordFoldTable['T'] = 'D';
    WordFoldTable['V'] = 'F';
    WordFoldTable['Y'] = 'I';
}

unsigned Unit(char c) { return (unsigned char)c; }
unsigned Unit(wchar_t c) { return (unsigned)c; }

template <typename Char> unsigned char Fold(Char c) { return WordFoldTable[Unit(c) & 0xFF]; }

template <typename Char> int Length(const Char *text)
{
    int n = 0;
    while (text[n])
        ++n;
    return n;
}

bool IsVowel(unsigned char c)
{
    return c >= 'A' && c <= 'Z' && ((0x104111u >> (c - 'A')) & 1);
}

// A compacted word with three zero characters after its end, on the stack
// for ordinary words.
class Compacted {
public:
    explicit Compacted(int capacity)
    {
        if (capacity + 3 > kLocalWord) {
            m_heap.assign(capacity + 3, 0);
            m_text = m_heap.data();
        } else {
            memset(m_local, 0, sizeof(m_local));
            m_text = m_local;
        }
    }
    unsigned char At(int i) const { return m_text[i]; }
    int Length() const { return m_length; }
    void Append(unsigned char c) { m_text[m_length++] = c; }
    void ReplaceLast(unsigned char c) { m_text[m_length - 1] = c; }

private:
    unsigned char m_local[kLocalWord];
    std::vector<unsigned char> m_heap;
    unsigned char *m_text;
    int m_length = 0;
};

// Reads the folded word once: runs of one character count once; leading
// blanks, a U after Q and most H are silent; T reads as D and P as B; a
// vowel after a vowel is dropped.
template <typename Char> void Compact(const Char *word, int length, Compacted &out)
{
    unsigned char last = 0;
    bool lastVowel = false;
    for (int i = 0; i < length;) {
        unsigned char c = Fold(word[i]);
        while (i < length && Fold(word[i]) == c)
            ++i;
        bool kept = out.Length() > 0;
        if (c == ' ' && !kept)
            continue;
        if (c == 'U' && kept && last == 'Q')
            continue;
        if (c == 'H' && kept) {
            // PH sounds as F; an H after a blank stays; any other is silent.
            if (last == 'P') {
                out.ReplaceLast('F');
                last = 'F';
                lastVowel = false;
                continue;
            }
            if (last != ' ')
                continue;
        }
        if (c == 'T')
            c = 'D';
        else if (c == 'P')
            c = 'B';
        bool vowel = IsVowel(c);
        if (vowel && kept && lastVowel)
            continue;
        out.Append(c);
        last = c;
        lastVowel = vowel;
    }
}

// Walks both compacted words from their third character and counts the
// errors, taking an extra character on either side or a substitution.
int AlignmentScore(const Compacted &ca, const Compacted &cb, int mn, int mx)
{
    const int m = ca.Length(), n = cb.Length();
    const int limit = mx / 8 + 2;
    int errors = 0;
    int i = 2, j = 2;
    while (i < m && j < n) {
        if (ca.At(i) == cb.At(j)) {
            ++i;
            ++j;
            continue;
        }
        if (++errors > limit)
            break;
        if (ca.At(i) == cb.At(j + 1) && ca.At(i + 1) == cb.At(j + 2)) {
            i += 1;
            j += 2;
        } else if (ca.At(i + 1) == cb.At(j) && ca.At(i + 2) == cb.At(j + 1)) {
            i += 2;
            j += 1;
        } else {
            ++i;
            ++j;
        }
    }
    int unmatched = (m - i) + (n - j) + errors;
    if (unmatched < limit && unmatched * 700 / mn < 250)
        return unmatched * 700 / mn + 1;
    return 255;
}

template <typename Char> int Distance(const Char *a, const Char *b)
{
    const int la = Length(a), lb = Length(b);
    const int common = la < lb ? la : lb;
    int rawDifferences = 0, foldedDifferences = 0, prefix = -1;
    for (int i = 0; i < common; ++i) {
        if (a[i] != b[i])
            ++rawDifferences;
        if (Fold(a[i]) != Fold(b[i])) {
            ++foldedDifferences;
            if (prefix < 0)
                prefix = i;
        }
    }
    if (prefix < 0)
        prefix = common;
    if (la == lb) {
        if (rawDifferences == 0)
            return 0;
        if (foldedDifferences == 0)
            return 1;
    }

    Compacted ca(la), cb(lb);
    Compact(a, la, ca);
    Compact(b, lb, cb);
    const int m = ca.Length(), n = cb.Length();
    int mn = m < n ? m : n;
    const int mx = m > n ? m : n;
    int d = 0;
    for (int i = 0; i < mn; ++i)
        if (ca.At(i) != cb.At(i))
            ++d;
    if (mn < 8)
        d += mx - mn;
    if (mn > 0) {
        if (prefix + 3 >= mx)
            mn += 3;
        d = d * 1000 / mn;
        if (d <= 250)
            return d + 1;
    }
    if (mn <= 2 || ca.At(0) != cb.At(0) || ca.At(1) != cb.At(1))
        return 255;
    return AlignmentScore(ca, cb, mn, mx);
}

template <typename Char> bool IsBlank(Char c) { return c == ' ' || c == '\t'; }

// Splits a phrase into at most eight words, each zero-terminated in `copy`.
template <typename Char> int SplitPhrase(Char *copy, const Char *words[kPhraseWords])
{
    int count = 0;
    Char *p = copy;
    while (*p && count < kPhraseWords) {
        while (IsBlank(*p))
            ++p;
        if (!*p)
            break;
        words[count++] = p;
        while (*p && !IsBlank(*p))
            ++p;
        if (*p)
            *p++ = 0;
    }
    return count;
}

// A phrase copied for splitting: a local buffer for short ones, the heap for
// longer ones.
template <typename Char> class PhraseCopy {
public:
    explicit PhraseCopy(const Char *text)
    {
        int length = Length(text);
        if (length >= kPhraseLocal) {
            m_heap.assign(text, text + length + 1);
            m_text = m_heap.data();
        } else {
            memcpy(m_local, text, (length + 1) * sizeof(Char));
            m_text = m_local;
        }
    }
    Char *Text() { return m_text; }

private:
    Char m_local[kPhraseLocal];
    std::vector<Char> m_heap;
    Char *m_text;
};

template <typename Char> int Phrase(const Char *a, const Char *b)
{
    while (IsBlank(*a))
        ++a;
    while (IsBlank(*b))
        ++b;
    if (!*a || !*b)
        return 255;
    PhraseCopy<Char> copyA(a), copyB(b);
    const Char *wordsA[kPhraseWords], *wordsB[kPhraseWords];
    int countA = SplitPhrase(copyA.Text(), wordsA);
    int countB = SplitPhrase(copyB.Text(), wordsB);
    int best = 255;
    for (int i = 0; i < countA; ++i)
        for (int j = 0; j < countB; ++j) {
            int d = Distance(wordsA[i], wordsB[j]);
            if (d < best)
                best = d;
        }
    return best > 250 ? 255 : best;
}

// `limit` bounds the units a pair may hold.
template <typename Char> void FoldInit(const Char *pairs, unsigned limit)
{
    BuildBaseTable();
    if (!pairs)
        return;
    for (; pairs[0] && pairs[1]; pairs += 2) {
        unsigned character = Unit(pairs[0]), sound = Unit(pairs[1]);
        if (character < limit && sound < limit)
            WordFoldTable[character] = (unsigned char)sound;
    }
}

// Until a spell check builds its own, distances use the table without pairs.
struct BaseTable {
    BaseTable() { BuildBaseTable(); }
} const baseTable;

} // namespace

void WordFoldInit(const char *pairs) { FoldInit(pairs, 256); }
void WordFoldInitW(const wchar_t *pairs) { FoldInit(pairs, 255); }
int WordDistance(const char *a, const char *b) { return Distance(a, b); }
int WordDistanceW(const wchar_t *a, const wchar_t *b) { return Distance(a, b); }
int PhraseDistance(const char *a, const char *b) { return Phrase(a, b); }
int PhraseDistanceW(const wchar_t *a, const wchar_t *b) { return Phrase(a, b); }
