// CStringChain: linear finds, binary searches and sorts.
#include "TextLib/StringChain.h"

#include "TextLib/CaseMap.h"

namespace {

// Finds, binary-searches and sorts the items of a chain. The linear finds run through FindIf, the
// binary searches through Search and the sorts through SortRange; each public method supplies the
// comparison as a lambda. A binary search gives useful results just when the chain is already in
// the order its comparison defines, so sort and search must be chosen as a pair. The Compare
// methods at the end take a chain and two indexes, as the function given to Sort does.
int Sign(int64_t difference)
{
    return (difference > 0) - (difference < 0);
}

// Compares instead of subtracting, since a difference such as INT32_MIN - 1 would overflow.
template <class T> int CompareValues(T a, T b)
{
    return a < b ? -1 : a > b ? 1 : 0;
}

int CompareBytes(const char *a, const char *b, int n)
{
    // memcmp promises no more than a sign, which Sign reduces to -1, 0 or 1. Bytes count as
    // unsigned, so 0xE9 comes after 'z'.
    return Sign(memcmp(a, b, (size_t)n));
}

// Lets callers pass null for an empty text.
const char *TextOrEmpty(const char *text)
{
    return text ? text : "";
}

// A plain function pointer type, so that a comparison can be a template argument of CompareThen.
typedef int (*ChainCompare)(const CStringChain *chain, int i, int j);

// Orders by First; items First finds equal are ordered by Tie.
template <ChainCompare First, ChainCompare Tie>
int CompareThen(const CStringChain *chain, int i, int j)
{
    int r = First(chain, i, j);
    return r != 0 ? r : Tie(chain, i, j);
}

} // namespace

bool CStringChain::ClampRange(int &start, int &end) const
{
    if (start < 0)
        start = 0;
    // The cast turns a negative end into a huge number, so -1 means up to the end of the chain.
    // With count 5 the range (-3, -1) becomes 0 to 5.
    if ((unsigned)end > (unsigned)count)
        end = count;
    return start < end;
}

template <class T> T CStringChain::UserValue(int index, int offset) const
{
    T value = 0;
    // A value that doesn't lie wholly inside the user data reads as 0, so sorting by a missing
    // value makes all items equal. The sum is done in 64 bits to avoid overflow.
    if (offset >= 0 && (int64_t)offset + (int64_t)sizeof value <= (int64_t)userDataSize)
        memcpy(&value, (const char *)items[index] + offset, sizeof value);
    return value;
}

// Compares an item's text with a text of the same length under a find mode.
bool CStringChain::TextMatches(const void *item, int length, const char *text, int mode) const
{
    const char *itemText = TextOf(item);
    // The callers have already checked that the lengths match, so comparing length bytes stays
    // inside the item. Every mode but this one ignores ASCII case differences through the
    // comparison at the end.
    if (mode == CHAIN_FIND_EXACT)
        return memcmp(itemText, text, (size_t)length) == 0;
    if (mode == CHAIN_FIND_QUICK && length >= 4) {
        // Letters that differ only in case differ only in bit 5, so the
        // masked words turn most other texts away before the byte-wise
        // comparison, which alone decides.
        int words = length >= 8 ? 2 : 1;
        for (int w = 0; w < words; w++) {
            uint32_t a, b;
            memcpy(&a, itemText + 4 * w, 4);
            memcpy(&b, text + 4 * w, 4);
            // 'a' and 'A' differ by 0x20, which the mask clears, while 'a' and 'b' differ by 0x03
            // and are turned away. '@' and '`' also differ by 0x20, so passing this test doesn't
            // prove a match.
            if ((a ^ b) & 0xDFDFDFDFu)
                return false;
        }
    }
    return Str_CompareNoCaseNA(itemText, text, length) == 0;
}

template <class Match> int CStringChain::FindIf(int start, int end, Match match) const
{
    // An empty range gives -1, the same as no match; otherwise the lowest matching index wins.
    if (!ClampRange(start, end))
        return -1;
    for (int i = start; i < end; i++) {
        if (match(items[i]))
            return i;
    }
    return -1;
}

int CStringChain::FindN(int length, const char *text, int start, int end, int mode) const
{
    text = TextOrEmpty(text);
    if (length < 0)
        return -1;
    return FindIf(start, end, [&](const void *item) {
        // The length test comes first because it is cheap and because TextMatches relies on it.
        return ItemLength(item) == length && TextMatches(item, length, text, mode);
    });
}

int CStringChain::Find(const char *text, int start, int end, int mode) const
{
    // strlen ends the text at its first NUL; a text with NULs inside has to go through FindN.
    return FindN((int)strlen(TextOrEmpty(text)), text, start, end, mode);
}

int CStringChain::FindKeyedN(int key, int length, const char *text, int start, int end,
                             int mode) const
{
    text = TextOrEmpty(text);
    // The key is the first 4 bytes of an item's user data. With fewer bytes there is no key to
    // read, so nothing can match.
    if (userDataSize < 4 || length < 0)
        return -1;
    return FindIf(start, end, [&](const void *item) {
        int value;
        memcpy(&value, item, sizeof value);
        // The key is tested first, so most items with another key cost no text comparison.
        return value == key && ItemLength(item) == length &&
               TextMatches(item, length, text, mode);
    });
}

int CStringChain::FindKeyed64N(int64_t key, int length, const char *text, int start, int end,
                               int mode) const
{
    text = TextOrEmpty(text);
    if (userDataSize < 8 || length < 0)
        return -1;
    return FindIf(start, end, [&](const void *item) {
        int64_t value;
        memcpy(&value, item, sizeof value);
        return value == key && ItemLength(item) == length &&
               TextMatches(item, length, text, mode);
    });
}

int CStringChain::FindUserInt(int value, int start, int end) const
{
    return FindUserIntAt(value, 0, start, end);
}

int CStringChain::FindUserInt64(int64_t value, int start, int end) const
{
    return FindUserInt64At(value, 0, start, end);
}

int CStringChain::FindUserIntAt(int value, int offset, int start, int end) const
{
    // The whole value must lie inside the user data: with 8 bytes of it, offsets 0 to 4 are
    // accepted. The 64-bit sum keeps a large offset from wrapping round.
    if (offset < 0 || (int64_t)offset + 4 > userDataSize)
        return -1;
    return FindIf(start, end, [&](const void *item) {
        int stored;
        memcpy(&stored, (const char *)item + offset, sizeof stored);
        return stored == value;
    });
}

int CStringChain::FindUserInt64At(int64_t value, int offset, int start, int end) const
{
    if (offset < 0 || (int64_t)offset + 8 > userDataSize)
        return -1;
    return FindIf(start, end, [&](const void *item) {
        int64_t stored;
        memcpy(&stored, (const char *)item + offset, sizeof stored);
        return stored == value;
    });
}

// The key text against an item's text in text order.
int CStringChain::CompareTextOrder(const void *item, int length, const char *text,
                                   unsigned flags) const
{
    int itemLength = ItemLength(item);
    // Just the shared length is compared first; the lengths decide when that part is equal.
    int n = length < itemLength ? length : itemLength;
    int r = (flags & BSEARCH_NO_CASE) ? Str_CompareNoCaseNA(text, TextOf(item), n)
                                      : CompareBytes(text, TextOf(item), n);
    if (r != 0 || length == itemLength)
        return r;
    // Key "ab" against item "abc" gives -1, so a prefix comes first. BSEARCH_PREFIX_LAST turns
    // this into 1 and puts "abc" ahead of "ab".
    int shorterFirst = length < itemLength ? -1 : 1;
    return (flags & BSEARCH_PREFIX_LAST) ? -shorterFirst : shorterFirst;
}

// The compare function gets one item and returns a negative value when the key belongs before it
// and a positive one when it belongs after it.
template <class Compare>
int CStringChain::Search(int start, int end, unsigned flags, Compare compare) const
{
    if (start < 0)
        start = 0;
    return searchsort::BinarySearch(start, end, count, flags,
                                    [&](int mid) { return compare(items[mid]); });
}

int CStringChain::BinarySearchN(int length, const char *text, int start, int end,
                                unsigned flags) const
{
    text = TextOrEmpty(text);
    if (length < 0)
        return -1;
    // Without flags this is the order Sort produces with CompareText, as long as no text has a NUL
    // inside.
    return Search(start, end, flags, [&](const void *item) {
        return CompareTextOrder(item, length, text, flags);
    });
}

int CStringChain::BinarySearch(const char *text, int start, int end, unsigned flags) const
{
    return BinarySearchN((int)strlen(TextOrEmpty(text)), text, start, end, flags);
}

int CStringChain::BinarySearchKeyedN(int key, int length, const char *text, int start,
                                     int end, unsigned flags) const
{
    text = TextOrEmpty(text);
    if (userDataSize < 4 || length < 0)
        return -1;
    return Search(start, end, flags, [&](const void *item) {
        uint32_t value;
        memcpy(&value, item, sizeof value);
        // Keys compare as unsigned, so -1 counts as 4294967295 and comes last. A chain with
        // negative keys must therefore be sorted with an unsigned comparison such as
        // CompareUserUIntText, not CompareUserIntText.
        int r = CompareValues((uint32_t)key, value);
        return r != 0 ? r : CompareTextOrder(item, length, text, flags);
    });
}

int CStringChain::BinarySearchKeyed64N(int64_t key, int length, const char *text, int start,
                                       int end, unsigned flags) const
{
    text = TextOrEmpty(text);
    if (userDataSize < 8 || length < 0)
        return -1;
    return Search(start, end, flags, [&](const void *item) {
        uint64_t value;
        memcpy(&value, item, sizeof value);
        // Unsigned as in the 32-bit form; without flags the matching sort is the one by
        // CompareUserUInt64Text.
        int r = CompareValues((uint64_t)key, value);
        return r != 0 ? r : CompareTextOrder(item, length, text, flags);
    });
}

int CStringChain::BinarySearchUserInt(int value, int start, int end, unsigned flags) const
{
    return BinarySearchUserIntAt(value, 0, start, end, flags);
}

int CStringChain::BinarySearchUserInt64(int64_t value, int start, int end,
                                        unsigned flags) const
{
    return BinarySearchUserInt64At(value, 0, start, end, flags);
}

int CStringChain::BinarySearchUserIntAt(int value, int offset, int start, int end,
                                        unsigned flags) const
{
    if (offset < 0 || (int64_t)offset + 4 > userDataSize)
        return -1;
    return Search(start, end, flags, [&](const void *item) {
        int stored;
        memcpy(&stored, (const char *)item + offset, sizeof stored);
        // There is no text here, so BSEARCH_NO_CASE serves as the switch to unsigned order. Value
        // -1 against a stored 1 gives -1 when signed and 1 when unsigned; the flag must agree with
        // how the chain was sorted.
        return (flags & BSEARCH_NO_CASE) ? CompareValues((uint32_t)value, (uint32_t)stored)
                                         : CompareValues(value, stored);
    });
}

int CStringChain::BinarySearchUserInt64At(int64_t value, int offset, int start, int end,
                                          unsigned flags) const
{
    if (offset < 0 || (int64_t)offset + 8 > userDataSize)
        return -1;
    return Search(start, end, flags, [&](const void *item) {
        int64_t stored;
        memcpy(&stored, (const char *)item + offset, sizeof stored);
        // The same use of the flag as in the 32-bit search.
        return (flags & BSEARCH_NO_CASE) ? CompareValues((uint64_t)value, (uint64_t)stored)
                                         : CompareValues(value, stored);
    });
}

int CStringChain::BinarySearchFn(const void *key, int start, int end, unsigned flags,
                                 ChainItemCompareFn compare) const
{
    // The callback gets the key first and then the item pointer, which is where the item's user
    // data starts.
    return Search(start, end, flags, [&](const void *item) { return compare(key, item); });
}

int CStringChain::BinarySearchFnCtx(void *context, const void *key, int start, int end,
                                    unsigned flags, ChainItemCompareCtxFn compare) const
{
    // The context comes last here, while SortFieldCtx passes it first, so one callback can't serve
    // both.
    return Search(start, end, flags,
                  [&](const void *item) { return compare(key, item, context); });
}

int CStringChain::BinarySearchFnText(const char *key, int start, int end, unsigned flags,
                                     ChainTextCompareFn compare) const
{
    // The key goes to the callback untouched, even when null, so the callback must accept whatever
    // the caller passes.
    return Search(start, end, flags,
                  [&](const void *item) { return compare(key, TextOf(item)); });
}

int CStringChain::BinarySearchFnN(int length, const char *key, int start, int end,
                                  unsigned flags, ChainTextCompareNFn compare) const
{
    if (length < 0)
        return -1;
    return Search(start, end, flags, [&](const void *item) {
        int itemLength = ItemLength(item);
        // The callback is given the shorter of the two lengths, so it need not look beyond either
        // text.
        int r = compare(key, TextOf(item), length < itemLength ? length : itemLength);
        if (r != 0 || length == itemLength)
            return r;
        // Key "abc" against item "ab" gives -1, so the longer text comes first. This is the order
        // CompareTextOrder has with BSEARCH_PREFIX_LAST, but here it applies whatever the flags
        // say.
        return length > itemLength ? -1 : 1;
    });
}

template <class Compare>
void CStringChain::SortRange(int start, int end, bool descending, Compare compare)
{
    if (!ClampRange(start, end))
        return;
    // QuickSort takes the index of the last item, not one past it, hence end - 1; ClampRange has
    // already ruled out an empty range.
    searchsort::QuickSort(start, end - 1, descending, compare, [this](int i, int j) {
        // Swaps just the pointers, so items keep their addresses while their indexes change.
        void *item = items[i];
        items[i] = items[j];
        items[j] = item;
    });
}

void CStringChain::Sort(int start, int end, ChainSortFn compare, bool descending)
{
    // The indexes describe the chain as it stands at that call; since items move during the sort,
    // the callback must not remember them.
    SortRange(start, end, descending, [&](int i, int j) { return compare(this, i, j); });
}

void CStringChain::SortFieldCtx(FieldCompareFn compare, void *context, int offset, int start,
                                int end, bool descending)
{
    SortRange(start, end, descending, [&](int i, int j) {
        // The offset is applied without a check, so the caller must keep the whole field inside
        // the user data.
        return compare(context, (const char *)items[i] + offset,
                       (const char *)items[j] + offset);
    });
}

void CStringChain::SortText(ChainTextCompareFn compare, int start, int end, bool descending)
{
    // The callback sees the texts without their lengths and has to rely on the NUL.
    SortRange(start, end, descending,
              [&](int i, int j) { return compare(TextOf(items[i]), TextOf(items[j])); });
}

int CStringChain::CompareText(const CStringChain *chain, int i, int j)
{
    // strcmp stops at the first NUL, so texts that differ just after a NUL inside them count as
    // equal.
    return strcmp(chain->GetText(i), chain->GetText(j));
}

int CStringChain::CompareTextNoCase(const CStringChain *chain, int i, int j)
{
    return Str_CompareNoCaseA(chain->GetText(i), chain->GetText(j));
}

template <class T> int CStringChain::CompareUserValue(const CStringChain *chain, int i, int j)
{
    // T decides between signed and unsigned order. Through UserValue, a chain whose user data is
    // smaller than T gives 0 for both items and so a tie.
    return CompareValues(chain->UserValue<T>(i, 0), chain->UserValue<T>(j, 0));
}

int CStringChain::CompareUserInt(const CStringChain *chain, int i, int j)
{
    // Signed order puts -1 before 0, which suits BinarySearchUserInt without BSEARCH_NO_CASE.
    return CompareUserValue<int32_t>(chain, i, j);
}

int CStringChain::CompareUserIntText(const CStringChain *chain, int i, int j)
{
    // BinarySearchKeyedN can search this order if no value is negative, as it compares keys as
    // unsigned.
    return CompareThen<CompareUserInt, CompareText>(chain, i, j);
}

int CStringChain::CompareUserIntTextNoCase(const CStringChain *chain, int i, int j)
{
    return CompareThen<CompareUserInt, CompareTextNoCase>(chain, i, j);
}

int CStringChain::CompareUserUInt(const CStringChain *chain, int i, int j)
{
    // Unsigned order puts -1 last, which suits BinarySearchUserInt with BSEARCH_NO_CASE.
    return CompareUserValue<uint32_t>(chain, i, j);
}

int CStringChain::CompareUserUIntText(const CStringChain *chain, int i, int j)
{
    // This is the order BinarySearchKeyedN expects when called without flags.
    return CompareThen<CompareUserUInt, CompareText>(chain, i, j);
}

int CStringChain::CompareUserUIntTextNoCase(const CStringChain *chain, int i, int j)
{
    return CompareThen<CompareUserUInt, CompareTextNoCase>(chain, i, j);
}

int CStringChain::CompareUserInt64(const CStringChain *chain, int i, int j)
{
    // Needs 8 bytes of user data; with just 4, every value reads as 0 and all items tie.
    return CompareUserValue<int64_t>(chain, i, j);
}

int CStringChain::CompareUserInt64Text(const CStringChain *chain, int i, int j)
{
    // When the 64-bit values tie, including when they are missing, the text alone sets the order.
    return CompareThen<CompareUserInt64, CompareText>(chain, i, j);
}

int CStringChain::CompareUserInt64TextNoCase(const CStringChain *chain, int i, int j)
{
    return CompareThen<CompareUserInt64, CompareTextNoCase>(chain, i, j);
}

int CStringChain::CompareUserUInt64(const CStringChain *chain, int i, int j)
{
    // Suits BinarySearchUserInt64 with BSEARCH_NO_CASE.
    return CompareUserValue<uint64_t>(chain, i, j);
}

int CStringChain::CompareUserUInt64Text(const CStringChain *chain, int i, int j)
{
    return CompareThen<CompareUserUInt64, CompareText>(chain, i, j);
}

int CStringChain::CompareUserUInt64TextNoCase(const CStringChain *chain, int i, int j)
{
    return CompareThen<CompareUserUInt64, CompareTextNoCase>(chain, i, j);
}

int CStringChain::CompareLength(const CStringChain *chain, int i, int j)
{
    return CompareValues(chain->GetLength(i), chain->GetLength(j));
}

int CStringChain::CompareLengthText(const CStringChain *chain, int i, int j)
{
    // The length outranks the text, so "b" comes before "aa", and "aa" before "ab". The text
    // searches above don't follow this order.
    return CompareThen<CompareLength, CompareText>(chain, i, j);
}

int CStringChain::CompareLengthTextNoCase(const CStringChain *chain, int i, int j)
{
    return CompareThen<CompareLength, CompareTextNoCase>(chain, i, j);
}
