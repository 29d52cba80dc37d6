/*
 * Exports substring and key-value searches for char and wchar_t text through shared templates, so
 * both widths follow the same steps. The exported functions choose the width, the case mode and
 * how the text ends, then hand over to Find, FindTerminated or FindKeyValue. Those settle an empty
 * pattern or key themselves and leave the comparing to FindPattern, which expects at least one
 * pattern character. FindKeyValue calls it repeatedly, moving its start forward until a key with
 * its separator turns up or no candidate is left.
 */
#include "TextLib/StrSearch.h"

#include <limits.h>

#include "TextLib/CharClass.h"
#include "TextLib/StrSearchCore.h"

namespace {

using textlib::FindPattern;
using textlib::TextLength;
using textlib::Unit;

// A text that ends at its NUL or, when counted, also after `limit` characters.
template <class C>
struct Text {
    const C *chars;
    int limit;
    // Read by EmptyPatternResult alone; the searches go by `limit` and the NUL.
    bool counted;
};

// INT_MAX means no limit, so the same bound tests serve both kinds of text and the NUL does the
// stopping.
template <class C>
Text<C> Terminated(const C *text) { return Text<C>{text, INT_MAX, false}; }
template <class C>
Text<C> Counted(const C *text, int length) { return Text<C>{text, length, true}; }

// What an empty pattern or key finds: 0 in a counted text of a positive
// length or in a terminated text that is not empty, else -1.
template <class C>
int EmptyPatternResult(const Text<C> &text)
{
    // A counted text is judged by its length without reading it: length 3 with a NUL first still
    // gives 0.
    return (text.counted ? text.limit > 0 : text.chars[0] != 0) ? 0 : -1;
}

template <class C>
int Find(const Text<C> &text, const C *pattern, int patternLength, bool noCase)
{
    // Negative lengths must not reach FindPattern, where INT_MAX minus a negative length would
    // overflow.
    if (patternLength <= 0)
        return EmptyPatternResult(text);
    return FindPattern(text.chars, text.limit, pattern, patternLength, noCase);
}

// The terminated forms: an empty pattern is found at 0 even in an empty text.
template <class C>
int FindTerminated(const C *text, const C *pattern, bool noCase)
{
    const int patternLength = TextLength(pattern);
    if (patternLength == 0)
        return 0;
    return FindPattern(text, INT_MAX, pattern, patternLength, noCase);
}

inline uint32_t ClassOf(unsigned u)
{
    // The table is indexed only below 256, so wider units need the fixed class.
    return u < 256 ? CharClassTable[u] : CC_OTHER;
}

// A character whose class entry shares a bit with this mask counts as a word character before a
// key.
constexpr uint32_t kWordClasses = 0x3000001F;

// Tries each key that FindPattern reports: checks what stands before it, passes over a closing
// quote and blanks, then expects the separator. A failed candidate moves `from` forward and the
// search goes on.
template <class C>
int FindKeyValue(const Text<C> &t, unsigned flags, const C *key, unsigned separator,
                 int keyLength, bool noCase)
{
    if (keyLength <= 0)
        return EmptyPatternResult(t);
    const C *text = t.chars;
    const int textLimit = t.limit;
    const uint32_t blanks = (flags & KEYVALUE_LINE_ENDS) ? CC_TAB | CC_SPACE | CC_NEWLINE
                                                          : CC_TAB | CC_SPACE;
    int from = 0;
    for (;;) {
        // The result counts from text + from, and the limit shrinks by the same amount so that the
        // end of the text stays where it was.
        const int found = FindPattern(text + from, textLimit - from, key, keyLength, noCase);
        if (found < 0)
            return -1;
        const int i = from + found;
        int p = i + keyLength;
        // Quotes count only as a pair around the key. A key that itself starts with a quote is
        // matched as it stands. An accepted pair also skips the whole-word test, as the character
        // before the key is then the quote.
        const bool closingQuote = (flags & KEYVALUE_QUOTED) && p < textLimit && text[p] == '"' &&
                                  key[0] != '"' && i > 0 && text[i - 1] == '"';
        if (closingQuote) {
            ++p;
        } else if ((flags & KEYVALUE_WHOLE_WORD) && i > 0 &&
                   (ClassOf(Unit(text[i - 1])) & kWordClasses)) {
            from = p;
            continue;
        }
        while (p < textLimit && (ClassOf(Unit(text[p])) & blanks))
            ++p;
        // The end is tested before the separator, so a separator of 0 never matches the NUL.
        if (p >= textLimit || text[p] == 0)
            return -1;
        // With KEYVALUE_QUOTED, key id and separator ':', the text "id" : 5 (quotes included) has
        // i = 1; p goes from 3 past the quote to 4, past the blank to 5, and the result is 6.
        if (Unit(text[p]) == separator)
            return p + 1;
        // text[p] itself may start the next key, so it is not skipped: in k k=1 the first k fails
        // with p = 2, and the second is found there and gives 4.
        from = p;
    }
}

} // namespace

int Str_FindA(const char *text, const char *pattern) { return FindTerminated(text, pattern, false); }
int Str_FindW(const wchar_t *text, const wchar_t *pattern) { return FindTerminated(text, pattern, false); }
int Str_FindPA(const char *text, const char *pattern, int patternLength) { return Find(Terminated(text), pattern, patternLength, false); }
int Str_FindPW(const wchar_t *text, const wchar_t *pattern, int patternLength) { return Find(Terminated(text), pattern, patternLength, false); }
// The N forms count the text but measure the pattern up to its NUL; an empty pattern goes through
// EmptyPatternResult here, not through the fixed 0 of FindTerminated.
int Str_FindNA(const char *text, const char *pattern, int textLength) { return Find(Counted(text, textLength), pattern, TextLength(pattern), false); }
int Str_FindNW(const wchar_t *text, const wchar_t *pattern, int textLength) { return Find(Counted(text, textLength), pattern, TextLength(pattern), false); }
int Str_FindNPA(const char *text, const char *pattern, int textLength, int patternLength) { return Find(Counted(text, textLength), pattern, patternLength, false); }
int Str_FindNPW(const wchar_t *text, const wchar_t *pattern, int textLength, int patternLength) { return Find(Counted(text, textLength), pattern, patternLength, false); }
int Str_FindNoCaseA(const char *text, const char *pattern) { return FindTerminated(text, pattern, true); }
int Str_FindNoCaseW(const wchar_t *text, const wchar_t *pattern) { return FindTerminated(text, pattern, true); }
int Str_FindNoCasePA(const char *text, const char *pattern, int patternLength) { return Find(Terminated(text), pattern, patternLength, true); }
int Str_FindNoCasePW(const wchar_t *text, const wchar_t *pattern, int patternLength) { return Find(Terminated(text), pattern, patternLength, true); }
int Str_FindNoCaseNA(const char *text, const char *pattern, int textLength) { return Find(Counted(text, textLength), pattern, TextLength(pattern), true); }
int Str_FindNoCaseNW(const wchar_t *text, const wchar_t *pattern, int textLength) { return Find(Counted(text, textLength), pattern, TextLength(pattern), true); }
int Str_FindNoCaseNPA(const char *text, const char *pattern, int textLength, int patternLength) { return Find(Counted(text, textLength), pattern, patternLength, true); }
int Str_FindNoCaseNPW(const wchar_t *text, const wchar_t *pattern, int textLength, int patternLength) { return Find(Counted(text, textLength), pattern, patternLength, true); }

int Str_FindKeyValueA(const char *text, unsigned flags, const char *key, unsigned separator,
                      int keyLength)
{
    // The mask cuts the separator to one character, so a sign-extended 0xFFFFFFE9 is compared as
    // 0xE9. The W forms keep 16 bits for the same reason.
    return FindKeyValue(Terminated(text), flags, key, separator & 0xFF, keyLength, false);
}

int Str_FindKeyValueW(const wchar_t *text, unsigned flags, const wchar_t *key,
                      unsigned separator, int keyLength)
{
    return FindKeyValue(Terminated(text), flags, key, separator & 0xFFFF, keyLength, false);
}

int Str_FindKeyValueNoCaseA(const char *text, unsigned flags, const char *key,
                            unsigned separator, int keyLength)
{
    return FindKeyValue(Terminated(text), flags, key, separator & 0xFF, keyLength, true);
}

int Str_FindKeyValueNoCaseW(const wchar_t *text, unsigned flags, const wchar_t *key,
                            unsigned separator, int keyLength)
{
    return FindKeyValue(Terminated(text), flags, key, separator & 0xFFFF, keyLength, true);
}

int Str_FindKeyValueNA(const char *text, unsigned flags, const char *key, unsigned separator,
                       int textLength, int keyLength)
{
    return FindKeyValue(Counted(text, textLength), flags, key, separator & 0xFF, keyLength, false);
}

int Str_FindKeyValueNW(const wchar_t *text, unsigned flags, const wchar_t *key,
                       unsigned separator, int textLength, int keyLength)
{
    return FindKeyValue(Counted(text, textLength), flags, key, separator & 0xFFFF, keyLength, false);
}

int Str_FindKeyValueNoCaseNA(const char *text, unsigned flags, const char *key,
                             unsigned separator, int textLength, int keyLength)
{
    return FindKeyValue(Counted(text, textLength), flags, key, separator & 0xFF, keyLength, true);
}

int Str_FindKeyValueNoCaseNW(const wchar_t *text, unsigned flags, const wchar_t *key,
                             unsigned separator, int textLength, int keyLength)
{
    return FindKeyValue(Counted(text, textLength), flags, key, separator & 0xFFFF, keyLength, true);
}
