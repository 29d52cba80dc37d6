/*
 * Reads tokens, looks words up in lists and arrays, and picks out numbered fields, with one
 * template per task behind the char and wchar_t exports. For tokens, ReadToken finds a TokenSpan
 * without writing anything, and the exports return its end or pass it to CopyToken. For fields,
 * FieldWalk and ItemWalk offer the same Next interface, so VisitSelected can drive either one, and
 * copying and measuring differ only in the visitor they give it. Results that point to text point
 * into the caller's own buffers.
 */
#include "TextLib/StrToken.h"

#include "TextLib/CharClass.h"
#include "TextLib/CharUnit.h"
#include "TextLib/StrSearchCore.h"

#include <limits.h>

namespace {

using textlib::FoldAsciiLetter;
using textlib::MoveChars;
using textlib::TextLength;
using textlib::Unit;
using textlib::UnitMask;

// One bit per character: c >> 5 picks the 32-bit word and c & 31 the bit in it. ',' is 0x2C, so it
// sets bit 12 of word 1.
constexpr CharSet MakeTokenStopSet()
{
    CharSet set{};
    // Starts at 0, so the NUL is a member and ends a plain token like the other control
    // characters.
    for (unsigned c = 0; c <= 0x20; ++c)
        set.words[c >> 5] |= uint32_t(1) << (c & 31);
    set.words[',' >> 5] |= uint32_t(1) << (',' & 31);
    set.words[';' >> 5] |= uint32_t(1) << (';' & 31);
    return set;
}

// These overloads pick the A or W function by character type, which lets ReadToken stay a single
// template.
inline int StopSetSpan(const char *text, int n) { return CharSet_CSpanNA(text, &TokenStopSet, n); }
inline int StopSetSpan(const wchar_t *text, int n) { return CharSet_CSpanNW(text, &TokenStopSet, n); }
inline int ClassSpan(const char *text, uint32_t mask, int n) { return Str_SpanClassNA(text, mask, n); }
inline int ClassSpan(const wchar_t *text, uint32_t mask, int n) { return Str_SpanClassNW(text, mask, n); }

inline bool IsBlank(unsigned u)
{
    // The bound keeps wide units from indexing past the table; units above 255 are never blanks.
    return u < 256 && (CharClassTable[u] & (CC_SPACE | CC_TAB)) != 0;
}

unsigned ClosingChar(unsigned open)
{
    switch (open) {
    case '(': return ')';
    case '<': return '>';
    case '[': return ']';
    case '{': return '}';
    }
    // Every other character closes itself, as quotes do.
    return open;
}

// Bit 23 has to be clear because the key below it has only seven bits, 0 to 0x7F. A plain negative
// length such as -1 shifts to 0x1FF, not 0x1AE, and is not taken for a marked one.
inline bool HasKeyMark(int n)
{
    // Top byte 0xD7 with bit 23 clear; tested unsigned, as the value is
    // negative.
    return (uint32_t(n) >> 23) == (TOKEN_KEY_MARK >> 23);
}

// Where a token lies: the characters [start, start + length) are its text,
// `end` is the reader's result.
struct TokenSpan {
    int start = 0;
    int length = 0;
    // Stays 0 when the required key is missing or n gives no text to read.
    int end = 0;
};

// Tests the limit before reading, and returns `i` unchanged when it is already at or past the
// limit.
template <class C>
int SkipBlanks(const C *text, int i, int limit)
{
    while (i < limit && IsBlank(Unit(text[i])))
        ++i;
    return i;
}

// The inner text of a quoted token whose opening character is at `i`.
template <class C>
TokenSpan QuotedToken(const C *text, int i, int limit, unsigned escape, unsigned close)
{
    TokenSpan span;
    span.start = i + 1;
    int j = span.start;
    while (j < limit) {
        const unsigned u = Unit(text[j]);
        if (escape != 0 && u == escape) {
            // Without this test the step of two would jump over the NUL or the limit and go on
            // reading behind it.
            if (j + 1 >= limit || text[j + 1] == 0) {
                ++j; // a lone escape at the end ends the scan after itself
                break;
            }
            j += 2;
            continue;
        }
        if (u == 0 || u == '\n' || u == '\r')
            break;
        if (u == close) {
            span.length = j - span.start;
            // The closing character is left out of the length but passed by `end`, so reading can
            // resume behind it.
            span.end = j + 1;
            return span;
        }
        ++j;
    }
    // No closing character was found: the token is what was read so far, and `end` stays on the
    // NUL or line end, or at the limit.
    span.length = j - span.start;
    span.end = j;
    return span;
}

// Reads the token as the header describes.  A class mask of 0 selects the
// plain tokens ended by TokenStopSet.
template <class C>
TokenSpan ReadToken(const C *text, uint32_t mask, unsigned escape, unsigned open, int n)
{
    TokenSpan span;
    int limit = n;
    int i = 0;
    // Must come before the sign test: a marked length is negative as an int and would otherwise
    // count as no token.
    if (HasKeyMark(n)) {
        // For n = 0xD73D000A the limit is 10 and the key 0x3D, which is '='.
        limit = n & 0xFFFF;
        const unsigned key = (uint32_t(n) >> TOKEN_KEY_SHIFT) & 0x7F;
        i = SkipBlanks(text, 0, limit);
        // Returns the untouched span, so `end` is 0 and not the position after the blanks. A
        // caller can thus try another key from the same place.
        if (i >= limit || Unit(text[i]) != key)
            return span;
        i = SkipBlanks(text, i + 1, limit);
    } else if (n > 0) {
        i = SkipBlanks(text, 0, limit);
    } else {
        return span;
    }
    // Set before the limit test so that a text of blanks alone reports where reading stopped, with
    // length 0.
    span.start = span.end = i;
    if (i >= limit)
        return span;

    // Cut to the character width before the test for 0, so that bits above it can neither prevent
    // a match nor turn quoting on.
    open &= UnitMask<C>();
    if (open != 0 && Unit(text[i]) == open)
        return QuotedToken(text, i, limit, escape & UnitMask<C>(), ClosingChar(open));
    // Both spans count from text + i, so they get only the remaining length. In "  foo, bar" with
    // n = 10, i is 2, the length 3 and the end 5.
    span.length = mask != 0 ? ClassSpan(text + i, mask, limit - i) : StopSetSpan(text + i, limit - i);
    // When text[i] is itself a stop character such as ',', the length is 0 and `end` equals `i`; a
    // caller that reads token after token must step over it.
    span.end = i + span.length;
    return span;
}

// Cuts the copy to the buffer but still returns the end of the whole token: 5 characters with size
// 4 store 3 and the NUL, and `copied` gets 3.
template <class C>
int CopyToken(C *dest, const C *text, int *copied, int size, const TokenSpan &span)
{
    int count = 0;
    // A size below 1 leaves dest untouched and counts 0 characters.
    if (size >= 1) {
        count = span.length < size - 1 ? span.length : size - 1;
        MoveChars(dest, text + span.start, count);
        dest[count] = 0;
    }
    if (copied)
        *copied = count;
    return span.end;
}

// --- Word lists ---------------------------------------------------------------

template <class C>
bool SameText(const C *a, const C *b, int length, bool noCase)
{
    // Does not stop at a NUL, so both texts must hold `length` characters. IndexInList and
    // IndexInArray compare the lengths first.
    for (int i = 0; i < length; ++i) {
        unsigned x = Unit(a[i]), y = Unit(b[i]);
        if (noCase) {
            x = FoldAsciiLetter(x);
            y = FoldAsciiLetter(y);
        }
        if (x != y)
            return false;
    }
    return true;
}

// A word given by length: a negative length counts as 0.
inline int WordLength(int wordLength)
{
    // Unclamped, a negative length could equal no item length; as 0 it finds an empty item.
    return wordLength < 0 ? 0 : wordLength;
}

template <class C>
int IndexInList(const C *word, int wordLength, const C *list, unsigned separator, bool noCase)
{
    // Without this test the loop would see one empty item and report index 0 for an empty word.
    if (list[0] == 0)
        return -1;
    separator &= UnitMask<C>();
    wordLength = WordLength(wordLength);
    int start = 0;
    for (int index = 0;; ++index) {
        int end = start;
        // The NUL is tested first, so with a separator of 0 the whole list is one item.
        while (list[end] != 0 && Unit(list[end]) != separator)
            ++end;
        // Equal lengths are required first, so ab does not match the item abc.
        if (end - start == wordLength && SameText(list + start, word, wordLength, noCase))
            return index;
        // Comes after the comparison so that the last item is compared too, even an empty one: in
        // a,,b, an empty word is found at 1, and b at 2.
        if (list[end] == 0)
            return -1;
        start = end + 1;
    }
}

// Entries of an array until a null entry or `count` entries (a negative
// count: until the null entry).
template <class C>
int ArrayLength(const C *const *array, int count)
{
    // The count is tested before the entry is read, so array[count] is not touched. A count of 0
    // gives no entries.
    int n = 0;
    while ((count < 0 || n < count) && array[n] != nullptr)
        ++n;
    return n;
}

template <class C>
int IndexInArray(const C *word, int wordLength, const C *const *array, int count, bool noCase)
{
    wordLength = WordLength(wordLength);
    const int entries = ArrayLength(array, count);
    for (int k = 0; k < entries; ++k) {
        // The entry is measured no further than one past the word.
        const C *entry = array[k];
        // The cap has to be one more than the word: capped at 3, abcdef would measure 3 and match
        // abc, while capped at 4 it measures 4 and fails. The INT_MAX case keeps the addition from
        // overflowing.
        if (textlib::LenBound(entry, wordLength < INT_MAX ? wordLength + 1 : INT_MAX) == wordLength &&
            SameText(entry, word, wordLength, noCase))
            return k;
    }
    return -1;
}

// --- Field selection ------------------------------------------------------------

// Fields of a separated text, one after another.
template <class C>
class FieldWalk {
public:
    using Char = C;

    FieldWalk(const C *text, unsigned separator) : m_text(text), m_separator(separator & UnitMask<C>()) {}

    // Hands out a pointer into the text and a length; the field is not terminated there. When it
    // returns false, both outputs are left as they were.
    bool Next(const C *&start, int &length)
    {
        // Ends the walk at the NUL, so a,b, has two fields here, although IndexInList sees three
        // items. An empty field between two separators still counts.
        if (m_text[m_pos] == 0)
            return false;
        int end = m_pos;
        while (m_text[end] != 0 && Unit(m_text[end]) != m_separator)
            ++end;
        start = m_text + m_pos;
        length = end - m_pos;
        // Steps over a separator but stays on the NUL, so a further call returns false and does
        // not read past the text.
        m_pos = m_text[end] != 0 ? end + 1 : end;
        return true;
    }

private:
    // Borrowed: the text must outlive the walk and every pointer taken from it.
    const C *m_text;
    unsigned m_separator;
    int m_pos = 0;
};

// Entries of an array, one after another.
template <class C>
class ItemWalk {
public:
    using Char = C;

    // The entries are counted once here, so Next meets no null entry.
    ItemWalk(const C *const *items, int count) : m_items(items), m_count(ArrayLength(items, count)) {}

    bool Next(const C *&start, int &length)
    {
        if (m_index >= m_count)
            return false;
        start = m_items[m_index++];
        length = TextLength(start);
        return true;
    }

private:
    const C *const *m_items;
    int m_count;
    int m_index = 0;
};

// Whether field `index` is selected, and the highest index that can be.
inline bool IsSelected(int select, int index)
{
    if (select >= 0)
        return index == select;
    // Bit 31 only marks the selector as a mask, so it stands for no field; the bound also keeps
    // the shift below 32. 0x80000005 selects fields 0 and 2.
    return index < 31 && (uint32_t(select) >> index) & 1;
}

inline int LastSelectable(int select)
{
    if (select >= 0)
        return select;
    // A mask without field bits keeps -1, and VisitSelected then walks nothing.
    int last = -1;
    for (int k = 0; k < 31; ++k)
        if ((uint32_t(select) >> k) & 1)
            last = k;
    return last;
}

// Calls visit(index, start, length) for each selected field of the walk and
// stops after the last field the selector can select; returns the number of
// fields walked.
template <class Walk, class Visit>
int VisitSelected(Walk walk, int select, Visit visit)
{
    const int last = LastSelectable(select);
    const typename Walk::Char *start;
    int length;
    int index = 0;
    // The index is tested first, so no field beyond the last selectable one is cut or measured.
    // `start` and `length` are set only when Next returns true.
    while (index <= last && walk.Next(start, length)) {
        if (IsSelected(select, index))
            visit(index, start, length);
        ++index;
    }
    return index;
}

template <class C, class Walk>
int SelectFields(C *dest, Walk walk, int size, int select)
{
    // With no room even for the NUL, dest is left alone.
    if (size < 1)
        return 0;
    const int cap = size - 1;
    int out = 0;
    VisitSelected(walk, select, [&](int, const C *start, int length) {
        // `out` never passes `cap`, which keeps room for the NUL. For ab,cd,ef with mask
        // 0x80000005 and size 4, ab is stored, then only e of ef, and the result is 3. Once dest
        // is full, later fields add 0 characters.
        const int count = length < cap - out ? length : cap - out;
        MoveChars(dest + out, start, count);
        out += count;
    });
    dest[out] = 0;
    return out;
}

// The total length of the selected fields of a walk and where the first of
// them lies.
template <class C>
struct FieldMeasure {
    int total = 0;
    // Stays -1, with a null firstStart, when nothing was selected. A total of 0 does not show
    // that, since selected fields may be empty.
    int firstIndex = -1;
    const C *firstStart = nullptr;
    int walked = 0;
};

// C occurs only in the return type, so callers must name it.
template <class C, class Walk>
FieldMeasure<C> MeasureFields(Walk walk, int select)
{
    FieldMeasure<C> m;
    m.walked = VisitSelected(walk, select, [&](int index, const C *start, int length) {
        // Fields are visited in rising order, so the first visit has the lowest index.
        if (m.firstIndex < 0) {
            m.firstIndex = index;
            m.firstStart = start;
        }
        m.total += length;
    });
    return m;
}

template <class C>
int MeasureTextFields(const C *text, int select, unsigned separator, int *firstOffset)
{
    const FieldMeasure<C> m = MeasureFields<C>(FieldWalk<C>(text, separator), select);
    // For ab,cd,ef with mask 0x80000006 the offset is 3 and the total 4.
    if (firstOffset)
        *firstOffset = m.firstStart ? int(m.firstStart - text) : TextLength(text);
    return m.total;
}

template <class C>
int MeasureItems(const C *const *items, int select, int count, int *firstIndex)
{
    const FieldMeasure<C> m = MeasureFields<C>(ItemWalk<C>(items, count), select);
    // Selector 5 on three items gives 3. A mask without field bits gives 0, as no item is walked.
    if (firstIndex)
        *firstIndex = m.firstIndex >= 0 ? m.firstIndex : m.walked;
    return m.total;
}

template <class C>
const C *GetField(const C *text, int index, unsigned separator, int *length, const C *defaultText)
{
    // The default is set first and replaced only when the field exists.
    const C *start = defaultText;
    int fieldLength = defaultText ? TextLength(defaultText) : 0;
    // A negative index would be taken for a bit mask by the selector functions, so it goes
    // straight to the default.
    if (index >= 0) {
        const FieldMeasure<C> m = MeasureFields<C>(FieldWalk<C>(text, separator), index);
        // The pointer, not the length, shows that the field exists: field 1 of a,,b is empty but
        // starts at offset 2, and so does not give the default.
        if (m.firstStart) {
            start = m.firstStart;
            fieldLength = m.total;
        }
    }
    if (length)
        *length = fieldLength;
    return start;
}

} // namespace

// Built from a constexpr function, so it is filled in before any code runs and other static
// initializers can use it. The header's extern declaration gives this const object external
// linkage.
const CharSet TokenStopSet = MakeTokenStopSet();

// --- Tokens -------------------------------------------------------------------

int Str_TokenEndNA(const char *text, unsigned escape, unsigned open, int n) { return ReadToken(text, 0, escape, open, n).end; }
int Str_TokenEndNW(const wchar_t *text, unsigned escape, unsigned open, int n) { return ReadToken(text, 0, escape, open, n).end; }
// A mask of 0 makes the class forms behave like the plain ones.
int Str_TokenEndClassNA(uint32_t mask, const char *text, unsigned escape, unsigned open, int n)
{
    return ReadToken(text, mask, escape, open, n).end;
}
int Str_TokenEndClassNW(uint32_t mask, const wchar_t *text, unsigned escape, unsigned open, int n)
{
    return ReadToken(text, mask, escape, open, n).end;
}
int Str_GetTokenNA(char *dest, const char *text, int size, unsigned escape, unsigned open, int n)
{
    // The token is located before CopyToken writes to dest.
    return CopyToken(dest, text, nullptr, size, ReadToken(text, 0, escape, open, n));
}
int Str_GetTokenNW(wchar_t *dest, const wchar_t *text, int size, unsigned escape, unsigned open,
                   int n)
{
    return CopyToken(dest, text, nullptr, size, ReadToken(text, 0, escape, open, n));
}
int Str_GetTokenExNA(char *dest, const char *text, int *copied, int size, unsigned escape,
                     unsigned open, int n)
{
    return CopyToken(dest, text, copied, size, ReadToken(text, 0, escape, open, n));
}
int Str_GetTokenExNW(wchar_t *dest, const wchar_t *text, int *copied, int size, unsigned escape,
                     unsigned open, int n)
{
    return CopyToken(dest, text, copied, size, ReadToken(text, 0, escape, open, n));
}
int Str_GetTokenClassNA(uint32_t mask, char *dest, const char *text, int size, unsigned escape,
                        unsigned open, int n)
{
    return CopyToken(dest, text, nullptr, size, ReadToken(text, mask, escape, open, n));
}
int Str_GetTokenClassNW(uint32_t mask, wchar_t *dest, const wchar_t *text, int size,
                        unsigned escape, unsigned open, int n)
{
    return CopyToken(dest, text, nullptr, size, ReadToken(text, mask, escape, open, n));
}
int Str_GetTokenClassExNA(uint32_t mask, char *dest, const char *text, int *copied, int size,
                          unsigned escape, unsigned open, int n)
{
    return CopyToken(dest, text, copied, size, ReadToken(text, mask, escape, open, n));
}
int Str_GetTokenClassExNW(uint32_t mask, wchar_t *dest, const wchar_t *text, int *copied,
                          int size, unsigned escape, unsigned open, int n)
{
    return CopyToken(dest, text, copied, size, ReadToken(text, mask, escape, open, n));
}

// --- Word lists and arrays ------------------------------------------------------

int Str_IndexInListA(const char *word, const char *list, unsigned separator) { return IndexInList(word, TextLength(word), list, separator, false); }
// The forms without a length measure the word up to its NUL, then share the path of the N forms.
int Str_IndexInListW(const wchar_t *word, const wchar_t *list, unsigned separator) { return IndexInList(word, TextLength(word), list, separator, false); }
int Str_IndexInListNoCaseA(const char *word, const char *list, unsigned separator) { return IndexInList(word, TextLength(word), list, separator, true); }
int Str_IndexInListNoCaseW(const wchar_t *word, const wchar_t *list, unsigned separator) { return IndexInList(word, TextLength(word), list, separator, true); }
int Str_IndexInListNA(const char *word, const char *list, int wordLength, unsigned separator)
{
    return IndexInList(word, wordLength, list, separator, false);
}
int Str_IndexInListNW(const wchar_t *word, const wchar_t *list, int wordLength,
                      unsigned separator)
{
    return IndexInList(word, wordLength, list, separator, false);
}
int Str_IndexInListNoCaseNA(const char *word, const char *list, int wordLength,
                            unsigned separator)
{
    return IndexInList(word, wordLength, list, separator, true);
}
int Str_IndexInListNoCaseNW(const wchar_t *word, const wchar_t *list, int wordLength,
                            unsigned separator)
{
    return IndexInList(word, wordLength, list, separator, true);
}
int Str_IndexInArrayA(const char *word, const char *const *array, int count) { return IndexInArray(word, TextLength(word), array, count, false); }
int Str_IndexInArrayW(const wchar_t *word, const wchar_t *const *array, int count) { return IndexInArray(word, TextLength(word), array, count, false); }
int Str_IndexInArrayNoCaseA(const char *word, const char *const *array, int count) { return IndexInArray(word, TextLength(word), array, count, true); }
int Str_IndexInArrayNoCaseW(const wchar_t *word, const wchar_t *const *array, int count) { return IndexInArray(word, TextLength(word), array, count, true); }
// The word length and the count are both int, so swapping them would still compile; the template
// takes the length right after the word.
int Str_IndexInArrayNA(const char *word, const char *const *array, int wordLength, int count)
{
    return IndexInArray(word, wordLength, array, count, false);
}
int Str_IndexInArrayNW(const wchar_t *word, const wchar_t *const *array, int wordLength,
                       int count)
{
    return IndexInArray(word, wordLength, array, count, false);
}
int Str_IndexInArrayNoCaseNA(const char *word, const char *const *array, int wordLength,
                             int count)
{
    return IndexInArray(word, wordLength, array, count, true);
}
int Str_IndexInArrayNoCaseNW(const wchar_t *word, const wchar_t *const *array, int wordLength,
                             int count)
{
    return IndexInArray(word, wordLength, array, count, true);
}

// --- Field selection --------------------------------------------------------------

int Str_SelectFieldsA(char *dest, const char *text, int size, int select, unsigned separator)
{
    // The walk is passed by value, so each call starts at field 0. FieldWalk cuts the separator to
    // the character width itself.
    return SelectFields(dest, FieldWalk<char>(text, separator), size, select);
}
int Str_SelectFieldsW(wchar_t *dest, const wchar_t *text, int size, int select,
                      unsigned separator)
{
    return SelectFields(dest, FieldWalk<wchar_t>(text, separator), size, select);
}
int Str_SelectItemsA(char *dest, const char *const *items, int size, int select, int count)
{
    return SelectFields(dest, ItemWalk<char>(items, count), size, select);
}
int Str_SelectItemsW(wchar_t *dest, const wchar_t *const *items, int size, int select,
                     int count)
{
    return SelectFields(dest, ItemWalk<wchar_t>(items, count), size, select);
}
const char *Str_GetFieldA(const char *text, int index, unsigned separator, int *length,
                          const char *defaultText)
{
    return GetField(text, index, separator, length, defaultText);
}
const wchar_t *Str_GetFieldW(const wchar_t *text, int index, unsigned separator, int *length,
                             const wchar_t *defaultText)
{
    return GetField(text, index, separator, length, defaultText);
}
int Str_MeasureFieldsA(const char *text, int select, unsigned separator, int *firstOffset)
{
    return MeasureTextFields(text, select, separator, firstOffset);
}
int Str_MeasureFieldsW(const wchar_t *text, int select, unsigned separator, int *firstOffset)
{
    return MeasureTextFields(text, select, separator, firstOffset);
}
int Str_MeasureItemsA(const char *const *items, int select, int count, int *firstIndex)
{
    return MeasureItems(items, select, count, firstIndex);
}
int Str_MeasureItemsW(const wchar_t *const *items, int select, int count, int *firstIndex)
{
    return MeasureItems(items, select, count, firstIndex);
}
