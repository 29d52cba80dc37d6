// The string list's linear finds, binary searches and sorts.
#include "TextLib/StringChain.h"

#include "tests/TextLib/ChainTexts.h"

#include "TextLib/CaseMap.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// The comparisons a sort asked for, so that its order of growth shows
// without a clock.
long long g_comparisons = 0;

// Hands the comparison on unchanged, so a sort that uses it puts items in the same order as
// CompareUserInt. The counter runs on from one sort to the next until the caller sets it back to
// zero.
int CountedCompareUserInt(const CStringChain *chain, int i, int j)
{
    ++g_comparisons;
    return CStringChain::CompareUserInt(chain, i, j);
}

// Appends one item with empty text per value, in list order. Insert gets the address of a single
// int, so the chain must have been built with 4 bytes of user data; a larger size would make it
// read past that int.
void FillInts(CStringChain &chain, std::initializer_list<int> values)
{
    for (int value : values)
        chain.Insert("", -1, &value);
}

std::vector<int> Ints(const CStringChain &chain)
{
    std::vector<int> values;
    for (int i = 0; i < chain.GetCount(); i++)
        values.push_back(chain.GetUserInt(i));
    return values;
}

} // namespace

// The flags add up: 2 asks for the first of a run of equal keys, 4 for the position just after the
// last, and 8 for the insert position when the key is missing. In {1, 2, 2, 2, 3}, searching 2
// gives 1 with flag 2, 4 with flag 4, and 2 with no flag, the middle index that is probed first.
// Ends are exclusive, an end of -1 means the count and a negative start means 0, so start -3 with
// end 2 and flag 4 stops at 2.
TEST(StringChainSearch, BinarySearchFlagsOverRunsOfEqualKeys)
{
    CStringChain chain(4);
    FillInts(chain, {1, 2, 2, 2, 3});
    struct Case {
        int value, start, end;
        unsigned flags;
        int result;
    } cases[] = {
        {2, 0, -1, 2, 1},  {2, 0, -1, 4, 4},  {2, 0, -1, 0, 2},
        {0, 0, -1, 8, 0},  {4, 0, -1, 8, 5},  {0, 0, -1, 0, -1},  {4, 0, -1, 0, -1},
        {1, 0, -1, 2, 0},  {3, 0, -1, 4, 5},  {2, 2, 2, 8, -1},   {2, 5, -1, 8, 5},
        {2, -3, 2, 4, 2},  {3, 0, 3, 8, 3},   {3, 0, 3, 0, -1},   {2, 3, -1, 2, 3},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chain.BinarySearchUserInt(c.value, c.start, c.end, c.flags), c.result)
            << "value " << c.value << " [" << c.start << "," << c.end << ") flags " << c.flags;

    // With flag 8 an empty list still has an insert position, 0. The next list has 2 bytes of user
    // data, too few for an int, so its result is -1 although flag 8 is set.
    CStringChain empty(4);
    EXPECT_EQ(empty.BinarySearchUserInt(1, 0, -1, 8), 0);
    CStringChain small(2);
    small.Insert("a");
    EXPECT_EQ(small.BinarySearchUserInt(0, 0, -1, 8), -1);
    EXPECT_EQ(chain.BinarySearchUserIntAt(2, 1, 0, -1, 8), -1) << "offset past the user data";
}

// The search must compare the way the list was sorted. Signed order is {-1, 5}; unsigned, -1 is
// 0xFFFFFFFF and moves behind 5, so after the unsigned sort it is found at index 1, and with flag
// 1.
TEST(StringChainSearch, BinarySearchSignedAndUnsigned)
{
    CStringChain chain(4);
    FillInts(chain, {-1, 5});
    EXPECT_EQ(chain.BinarySearchUserInt(-1, 0, -1, 0), 0);
    chain.Sort(0, -1, CStringChain::CompareUserUInt);
    EXPECT_EQ(Ints(chain), (std::vector<int>{5, -1}));
    EXPECT_EQ(chain.BinarySearchUserInt(-1, 0, -1, 1), 1);

    // The value sits at byte offset 8 of 16, with zeros before it. 1 << 40 and 3 << 40 have the
    // same low 32 bits, so a comparison cut to an int could not tell them apart.
    CStringChain wide(16);
    for (int64_t value : {-5LL, 1LL << 40, 3LL << 40}) {
        char data[16] = {};
        memcpy(data + 8, &value, 8);
        wide.Insert("", -1, data);
    }
    EXPECT_EQ(wide.BinarySearchUserInt64At(1LL << 40, 8, 0, -1, 0), 1);
    // 2 << 40 is missing and belongs between indexes 1 and 2, so flag 8 gives 2. Offset 9 fails
    // because 9 + 8 exceeds the 16 bytes.
    EXPECT_EQ(wide.BinarySearchUserInt64At(2LL << 40, 8, 0, -1, 8), 2);
    EXPECT_EQ(wide.BinarySearchUserInt64At(0, 9, 0, -1, 8), -1);
    EXPECT_EQ(wide.FindUserInt64At(3LL << 40, 8), 2);
    EXPECT_EQ(wide.FindUserInt64At(3LL << 40, 0), -1);
}

// A text sorts behind its own prefix here: "aa" falls between "a" and "ab", which makes 1 its
// insert position. The counted form looks at one character of "bz" and so finds "b".
TEST(StringChainSearch, TextOrderAndPrefixes)
{
    CStringChain chain;
    for (const char *text : {"a", "ab", "b"})
        chain.Insert(text);
    EXPECT_EQ(chain.BinarySearch("ab", 0, -1, 0), 1);
    EXPECT_EQ(chain.BinarySearch("aa", 0, -1, 8), 1);
    EXPECT_EQ(chain.BinarySearch("aa", 0, -1, 0), -1);
    EXPECT_EQ(chain.BinarySearch("", 0, -1, 8), 0);
    EXPECT_EQ(chain.BinarySearch("AB", 0, -1, 1), 1);
    EXPECT_EQ(chain.BinarySearchN(1, "bz", 0, -1, 0), 2);

    // Flag 0x10 turns the prefix rule round, so the longer text comes first and the list has to be
    // filled in that order. With 0x18 the missing "abc" goes before "ab", at 0.
    CStringChain prefixLast;
    for (const char *text : {"ab", "a"})
        prefixLast.Insert(text);
    EXPECT_EQ(prefixLast.BinarySearch("ab", 0, -1, 0x10), 0);
    EXPECT_EQ(prefixLast.BinarySearch("a", 0, -1, 0x10), 1);
    EXPECT_EQ(prefixLast.BinarySearch("abc", 0, -1, 0x18), 0);

    // The callback search orders a prefix after the longer text.
    CStringChain longerFirst;
    for (const char *text : {"abc", "ab", "b"})
        longerFirst.Insert(text);
    EXPECT_EQ(longerFirst.BinarySearchFnN(2, "ab", 0, -1, 0, Str_CompareNoCaseNA), 1);
    // "a" is a prefix of both "abc" and "ab", so it belongs behind them, at 2. A negative count is
    // refused with -1, even with flag 8.
    EXPECT_EQ(longerFirst.BinarySearchFnN(1, "a", 0, -1, 8, Str_CompareNoCaseNA), 2);
    EXPECT_EQ(longerFirst.BinarySearchFnN(-1, "a", 0, -1, 8, Str_CompareNoCaseNA), -1);
    EXPECT_EQ(longerFirst.BinarySearchFnText("b", 0, -1, 0, strcmp), 2);
}

TEST(StringChainSearch, KeyedSearchesCompareKeyThenText)
{
    // Insert copies 8 bytes from the start of an Entry, which are key and extra; the order of
    // these two fields therefore matters. Items must be sorted by key as unsigned, then by text.
    CStringChain chain(8);
    struct Entry {
        uint32_t key, extra;
        const char *text;
    } entries[] = {{1, 9, "b"}, {2, 0, "a"}, {2, 7, "c"}, {0x80000000u, 0, "a"}};
    for (const Entry &e : entries)
        chain.Insert(e.text, -1, &e);
    EXPECT_EQ(chain.BinarySearchKeyedN(2, 1, "c", 0, -1, 0), 2);
    // Key 2 with "b" lies between (2, "a") at 1 and (2, "c") at 2, so its insert position is 2.
    EXPECT_EQ(chain.BinarySearchKeyedN(2, 1, "b", 0, -1, 8), 2);
    EXPECT_EQ(chain.BinarySearchKeyedN((int)0x80000000u, 1, "a", 0, -1, 0), 3)
        << "keys compare unsigned";
    // The 64-bit key covers both ints of the entry: the low half is the key 2, the high half the
    // extra value 7.
    EXPECT_EQ(chain.BinarySearchKeyed64N(((int64_t)7 << 32) | 2, 1, "c", 0, -1, 0), 2);
    EXPECT_EQ(chain.FindKeyedN(1, 1, "b", 0, -1, 0), 0) << "the key alone, not the extra data";
    EXPECT_EQ(chain.FindKeyedN(2, 1, "C", 0, -1, 1), 2);
    EXPECT_EQ(chain.FindKeyedN(2, 1, "C", 0, -1, 0), -1);
    EXPECT_EQ(chain.FindKeyed64N(((int64_t)9 << 32) | 1, 1, "b", 0, -1, 0), 0);

    CStringChain small(2);
    small.Insert("a");
    EXPECT_EQ(small.FindKeyedN(0, 1, "a", 0, -1, 0), -1);
    EXPECT_EQ(small.BinarySearchKeyedN(0, 1, "a", 0, -1, 8), -1);
}

TEST(StringChainSearch, LinearFindModes)
{
    CStringChain chain(4);
    for (const char *text : {"ab", "x[1]", "SEARCH", "search", "12345678Ab", "at@x"})
        chain.Insert(text);
    // Mode 0 is exact and skips "SEARCH" at 2 for "search" at 3, while mode 1 ignores case and
    // stops at 2. The quick mode ignores case too, and "12345678aB" puts the case difference
    // behind the eighth character. "\x11" is a separate literal because the hex escape would
    // otherwise swallow the digits after it.
    struct Case {
        const char *text;
        int mode, start, result;
    } cases[] = {
        {"search", 0, 0, 3},
        {"search", 1, 0, 2},
        {"search", CHAIN_FIND_QUICK, 0, 2},
        {"Search", CHAIN_FIND_QUICK, 3, 3},
        {"AB", CHAIN_FIND_QUICK, 0, 0},
        {"a", CHAIN_FIND_QUICK, 0, -1},
        {"12345678aB", CHAIN_FIND_QUICK, 0, 4},
        // Characters that differ in bit 5 but are not letters stay apart.
        {"x{1}", CHAIN_FIND_QUICK, 0, -1},
        {"at`x", CHAIN_FIND_QUICK, 0, -1},
        {"\x11" "2345678Ab", CHAIN_FIND_QUICK, 0, -1},
        {"X[1]", 7, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(chain.Find(c.text, c.start, -1, c.mode), c.result)
            << c.text << " mode " << c.mode;

    EXPECT_EQ(chain.FindN(2, "abc", 0, -1, 0), 0);
    EXPECT_EQ(chain.Find("ab", 1, -1, 0), -1);
    EXPECT_EQ(chain.Find("ab", -4, 1, 0), 0);
    // The item at index 3 lies outside an end of 3, and an int at offset 1 would run past the 4
    // bytes of user data; both finds give -1.
    chain.SetUserInt(3, 77);
    EXPECT_EQ(chain.FindUserInt(77), 3);
    EXPECT_EQ(chain.FindUserInt(77, 0, 3), -1);
    EXPECT_EQ(chain.FindUserIntAt(77, 1), -1);
}

TEST(StringChainSearch, SortedInserts)
{
    // Flag 8 supplies the position for a new text and 4 puts it behind its equals; 13 adds 1 for
    // ignoring case. With {a, b, b, c}, the next "b" lands at 3. Flags 1 | 2 | 8 put "B" before
    // the first equal text, at 1.
    CStringChain chain(4);
    int one = 1, two = 2, three = 3;
    for (const char *text : {"b", "a", "c", "b"})
        chain.InsertSorted(text, 8 | 4, &one);
    EXPECT_EQ(Texts(chain), (Strings{"a", "b", "b", "c"}));
    EXPECT_EQ(chain.InsertSorted("b", 13, &two), 3) << "after the last equal text";
    EXPECT_EQ(chain.GetUserInt(3), 2);
    EXPECT_EQ(chain.InsertSorted("B", 1 | 2 | 8, &three), 1);
    EXPECT_EQ(chain.InsertSorted("d", 0, nullptr), 6) << "not found appends";

    // The sort key is read from the user data passed in, so null data leaves nothing to sort by
    // and gives -1.
    CStringChain byValue(4);
    for (int value : {5, 1, 3})
        byValue.InsertSortedByUserInt("", 8, &value);
    EXPECT_EQ(Ints(byValue), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(byValue.InsertSortedByUserInt("", 8, nullptr), -1);
}

TEST(StringChainSearch, SortWithComparators)
{
    CStringChain chain(4);
    struct Item {
        int value;
        const char *text;
    } items[] = {{2, "b"}, {-1, "B"}, {2, "a"}, {7, "ccc"}, {-1, "A"}};
    for (const Item &item : items)
        chain.Insert(item.text, -1, &item.value);

    // Equal values are ordered by text, so -1 gives "A", "B" and 2 gives "a", "b". In the unsigned
    // sort after it -1 is the largest value, and the reversed order puts it first.
    chain.Sort(0, -1, CStringChain::CompareUserIntText);
    EXPECT_EQ(Texts(chain), (Strings{"A", "B", "a", "b", "ccc"}));
    chain.Sort(0, -1, CStringChain::CompareUserUIntText, true);
    EXPECT_EQ(Texts(chain), (Strings{"B", "A", "ccc", "b", "a"}));
    // Ignoring case, "A" and "a" compare equal and may come out in either order, so the longest
    // text is the one checked.
    chain.Sort(0, -1, CStringChain::CompareLengthTextNoCase);
    EXPECT_EQ(Texts(chain)[4], "ccc");
    chain.Sort(1, 3, CStringChain::CompareText, true);
    chain.SortText(Str_CompareNoCaseA, 0, -1);
    EXPECT_EQ(Texts(chain)[4], "ccc");

    // Sorting by a field: offset = user-data size hands over the texts.
    chain.SortFieldCtx([](void *, const void *a, const void *b) {
        return strcmp((const char *)a, (const char *)b);
    }, nullptr, 4, 0, -1);
    EXPECT_EQ(Texts(chain), (Strings{"A", "B", "a", "b", "ccc"}));

    // Ranges of fewer than two items call no comparison.
    chain.Sort(2, 3, [](const CStringChain *, int, int) -> int {
        ADD_FAILURE() << "compared";
        return 0;
    });
    chain.Sort(4, 2, [](const CStringChain *, int, int) -> int {
        ADD_FAILURE() << "compared";
        return 0;
    });
}

TEST(StringChainSearch, SortedNoCaseListIsFoundByNoCaseSearch)
{
    // The characters between 'Z' and 'a', such as '_', sort before or after the letters depending
    // on whether case is folded down or up. Sort and search must fold the same way, or the search
    // turns the wrong way at such a text.
    std::mt19937 random(99);
    const char alphabet[] = "aAbBzZ_[`{~09";
    CStringChain chain;
    for (int i = 0; i < 500; i++) {
        std::string text;
        for (int n = 1 + (int)(random() % 5); n > 0; n--)
            text += alphabet[random() % (sizeof alphabet - 1)];
        chain.Insert(text.c_str());
    }
    chain.Sort(0, -1, CStringChain::CompareTextNoCase);
    for (int i = 0; i < chain.GetCount(); i++) {
        // Short texts repeat, so the index found may be that of another equal item; the texts are
        // compared instead of the indexes.
        int found = chain.BinarySearchN(chain.GetLength(i), chain.GetText(i), 0, -1, 1);
        ASSERT_GE(found, 0) << chain.GetText(i);
        EXPECT_EQ(Str_CompareNoCaseA(chain.GetText(found), chain.GetText(i)), 0);
    }
}

TEST(StringChainSearch, QuickSortStaysFastOnOrderedAndEqualInput)
{
    const int n = 100000;
    struct Input {
        const char *what;
        int (*value)(int);
    } inputs[] = {
        {"equal", [](int) { return 7; }},
        {"sorted", [](int i) { return i; }},
        {"reversed", [](int i) { return n - i; }},
        {"organ pipe", [](int i) { return i < n / 2 ? i : n - i; }},
    };
    for (const Input &input : inputs) {
        CStringChain chain(4);
        for (int i = 0; i < n; i++) {
            int value = input.value(i);
            chain.Insert("", -1, &value);
        }
        g_comparisons = 0;
        // The sort is descending, so the "sorted" input is the one that has to be turned round
        // completely and "reversed" is already in order.
        chain.Sort(0, -1, CountedCompareUserInt, true);
        for (int i = 1; i < n; i++)
            ASSERT_GE(chain.GetUserInt(i - 1), chain.GetUserInt(i)) << input.what << " at " << i;
        // A quicksort whose pivots fail on such input needs n * n / 2
        // comparisons; this one stays well below a tenth of that (the organ
        // pipe costs it the most, about n * n / 80).
        EXPECT_LT(g_comparisons, 1LL * n * n / 20) << input.what;
    }
}
