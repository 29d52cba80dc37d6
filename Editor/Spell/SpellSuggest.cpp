/*
 * Ranks dictionary words by their distance from a misspelt word and offers the closest in a menu.
 * A request clears the one shared list, picks the likely first letters, scans the matching range
 * of each dictionary and keeps the results ordered by distance. The dictionaries have to be set
 * first and must outlive their use, since just the pointers are kept. The list stays filled after
 * the call, so a chosen command can be turned back into its word until the next request.
 */
#include "Editor/Spell/SpellSuggest.h"

#include "Editor/Spell/Dictionary.h"
#include "Editor/Spell/SpellWord.h"
#include "Editor/Spell/WordDistance.h"

#include "TextLib/CaseMap.h"
#include "TextLib/StringChain.h"
#include "TextLib/Utf.h"

namespace {

// The umlauts fold to their vowels and sharp s to S.
const char kFoldPairs[] = "\xC4" "E\xE4" "E\xD6" "O\xF6" "O\xDC" "U\xFC" "U\xDF" "S";
// The context search stops after this many candidates within the limit.
const int kContextCandidates = 241;

struct References {
    CDictionary *main = nullptr;
    CDictionary *personal = nullptr;
    bool folded = false;
} s_refs;

// Upper and lower case lie 32 apart in both ranges, so 0xE4 gives 0xC4. Sharp s (0xDF) falls
// outside them and yields -1, as do digits.
int OtherCase(unsigned char c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xE0 && c <= 0xFD)
        return c - 32;
    if (c >= 0xC0 && c <= 0xDD)
        return c + 32;
    return -1;
}

// Inserts the word by its distance: before the entry a binary search meets
// among equal ones; the ninth entry goes.
void InsertByDistance(CStringChain &list, const char *word, int distance)
{
    // Finds the first entry whose distance is not smaller. With 10, 40, 40, 90 and a new 40 the
    // search ends at index 1, ahead of both equal entries.
    int low = 0, high = list.GetCount();
    while (low < high) {
        int middle = (low + high) / 2;
        if (list.GetUserInt(middle) < distance)
            low = middle + 1;
        else
            high = middle;
    }
    list.Insert(word, low, &distance);
    if (list.GetCount() > SPELL_CONTEXT_MAX)
        list.RemoveAt(SPELL_CONTEXT_MAX);
}

bool HoldsNoCase(const CStringChain &list, const char *word)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (Str_CompareNoCaseA(list.GetText(i), word) == 0)
            return true;
    return false;
}

// Fills the suggestion list for an 8-bit word.
void CollectContextSuggestions(const char *word)
{
    CStringChain &list = SpellSuggestionList();
    // The words are read letter by letter through the first-letter index,
    // which a text list gets with its sorting.
    DictSort(s_refs.main);
    DictSort(s_refs.personal);
    unsigned char letters[8];
    int letterCount = SpellFirstLetters((unsigned char)word[0], letters);
    int candidates = 0;
    for (int l = 0; l < letterCount && candidates < kContextCandidates; ++l) {
        for (int personal = 1; personal >= 0 && candidates < kContextCandidates; --personal) {
            CDictionary *dictionary = personal ? s_refs.personal : s_refs.main;
            const int first = DictGetFirstIndex(dictionary, letters[l]);
            const int count = DictGetFirstCount(dictionary, letters[l]);
            for (int i = first; i < first + count && candidates < kContextCandidates; ++i) {
                const char *candidate = DictGetWord(dictionary, i);
                if (!candidate)
                    break;
                int distance = WordDistance(candidate, word);
                if (distance > SPELL_DISTANCE_LIMIT)
                    continue;
                // Skips a main word that differs at most in case from an entry still in the list;
                // it does not use up a candidate.
                if (!personal && HoldsNoCase(list, candidate))
                    continue;
                // Counts words accepted, including those InsertByDistance drops again at once, so
                // the limit bounds the search and not the list length.
                ++candidates;
                InsertByDistance(list, candidate, distance);
            }
        }
    }
}

} // namespace

void SpellSuggest_SetDictionaries(CDictionary *main, CDictionary *personal)
{
    s_refs.main = main;
    s_refs.personal = personal;
}

CDictionary *SpellSuggest_Main() { return s_refs.main; }
CDictionary *SpellSuggest_Personal() { return s_refs.personal; }

void SpellSuggest_InitFold()
{
    if (s_refs.folded)
        return;
    WordFoldInit(kFoldPairs);
    s_refs.folded = true;
}

int SpellFirstLetters(unsigned char first, unsigned char letters[8])
{
    int n = 0;
    letters[n++] = first;
    int other = OtherCase(first);
    if (other >= 0)
        letters[n++] = (unsigned char)other;
    // Each set leaves out the letter's own two cases, so no range is scanned twice. The longest
    // result is six: 0xC4 gives itself, 0xE4, E, e, A and a.
    const char *alike = "";
    switch (first) {
    case 'C': alike = "kK"; break;
    case 'K': case 'k': alike = "cC"; break;
    case 0xDF: alike = "Ss"; break;
    case 'M': case 'm': alike = "Nn"; break;
    case 'N': case 'n': alike = "Mm"; break;
    case 0xC4: case 0xE4: alike = "EeAa"; break;
    case 'V': case 'v': alike = "Ff"; break;
    case 'P': case 'p': alike = "Ff"; break;
    case 'F': case 'f': alike = "PpVv"; break;
    default: break;
    }
    for (const char *p = alike; *p && n < 8; ++p)
        letters[n++] = (unsigned char)*p;
    return n;
}

CStringChain &SpellSuggestionList()
{
    static CStringChain list(sizeof(int));
    return list;
}

int SpellContextSuggestions(HMENU menu, const char *word, UINT firstId, int flags)
{
    SpellSuggest_InitFold();
    CStringChain &list = SpellSuggestionList();
    // Emptied before the word is tested, so a null or empty word leaves no old suggestions behind.
    list.RemoveAll();
    if (!word || !*word)
        return 0;
    char latin1[SPELL_WORD_MAX + 1];
    if (flags & SPELL_UTF8) {
        Utf8_ToLatin1(latin1, word, sizeof(latin1));
        word = latin1;
    }
    CollectContextSuggestions(word);
    const int count = list.GetCount();
    if (count == 0 || !menu)
        return count;
    // The id offset equals the list index, which lets a command be mapped back to its text.
    for (int i = 0; i < count; ++i)
        AppendMenuA(menu, MF_STRING, firstId + i, list.GetText(i));
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    return count;
}

int SpellContextSuggestionsW(HMENU menu, const wchar_t *word, UINT firstId, int flags)
{
    char latin1[SPELL_WORD_MAX + 1];
    Utf16_ToLatin1N(latin1, word ? word : L"", sizeof(latin1), word ? (int)wcslen(word) : 0);
    // The text is 8-bit by now; with the flag left set it would be converted a second time.
    return SpellContextSuggestions(menu, latin1, firstId, flags & ~SPELL_UTF8);
}
