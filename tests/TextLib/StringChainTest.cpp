// The string list's item layout, growth, positions and removal.
#include "TextLib/StringChain.h"

#include "tests/TextLib/AllocFailure.h"
#include "tests/TextLib/ChainTexts.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

TEST(StringChain, ItemLayoutHoldsLengthUserDataTextAndNul)
{
    CStringChain chain(8);
    EXPECT_EQ(chain.Insert("ab", -1, nullptr), 0);
    EXPECT_EQ(chain.GetUserInt(0), 0);
    EXPECT_EQ(chain.GetLength(0), 2);
    EXPECT_STREQ(chain.GetText(0), "ab");

    // The reference is the user data; the length lies just before it.
    const char data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Position 0 moves "ab" to index 1. The check of four text bytes below takes in the NUL behind
    // "xyz".
    chain.Insert("xyz", 0, data);
    char *item = (char *)chain.GetUserData(0, nullptr);
    int length;
    memcpy(&length, item - 4, 4);
    EXPECT_EQ(length, 3);
    EXPECT_EQ(memcmp(item, data, 8), 0);
    EXPECT_EQ(memcmp(item + 8, "xyz", 4), 0);

    // Counted texts keep embedded NULs.
    chain.InsertN(3, "a\0b", -1, nullptr);
    EXPECT_EQ(chain.GetLength(2), 3);
    EXPECT_STREQ(chain.GetText(2), "a");
    EXPECT_EQ(memcmp(chain.GetText(2), "a\0b", 4), 0);

    // Null text is the empty text.
    EXPECT_EQ(chain.Insert(nullptr), 3);
    EXPECT_EQ(chain.GetLength(3), 0);
    EXPECT_STREQ(chain.GetText(3), "");
}

TEST(StringChain, ReferenceArrayGrowsInSteps)
{
    // The capacities 17, 43, 82 and 140 are reached in steps of 17, 26, 39 and 58. The 83rd insert
    // no longer fits into 82 and forces the last one. At i = 15 and i = 41 the list holds 16 and
    // 42 items, one less than its capacity, so it must not have grown yet.
    CStringChain chain;
    EXPECT_EQ(chain.GetCapacity(), 0);
    std::vector<int> seen;
    for (int i = 0; i < 83; i++) {
        int before = chain.GetCapacity();
        chain.Insert("x");
        if (chain.GetCapacity() != before)
            seen.push_back(chain.GetCapacity());
        if (i == 15 || i == 41) {
            EXPECT_EQ(chain.GetCapacity(), before) << "grew too early at " << i;
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{17, 43, 82, 140}));

    // RemoveRange keeps the capacity, RemoveAll frees the array.
    chain.RemoveRange(0, -1);
    EXPECT_EQ(chain.GetCapacity(), 140);
    chain.Insert("x");
    EXPECT_EQ(chain.RemoveAll(), 1);
    EXPECT_EQ(chain.GetCapacity(), 0);
    EXPECT_EQ(chain.GetCount(), 0);
}

// A negative position and one beyond the count both append: with two items, 5, -1 and -7 all give
// 2. The list is built anew for each case because the insert changes it.
TEST(StringChain, PositionsPastTheEndMeanAtTheEnd)
{
    struct Case {
        int position;
        int expected;
    } cases[] = {{5, 2}, {-1, 2}, {-7, 2}, {0, 0}, {1, 1}, {2, 2}};
    for (const Case &c : cases) {
        CStringChain chain;
        Fill(chain, {"a", "b"});
        EXPECT_EQ(chain.Insert("new", c.position), c.expected) << c.position;
        EXPECT_STREQ(chain.GetText(c.expected), "new");
    }
}

TEST(StringChain, InvalidIndexesAreRefused)
{
    // Index 2 equals the count; Insert takes it as a position, but there is no item to read or
    // change there. The buffer and the pointer start with other contents to show that a refused
    // read resets them to empty text and null, so a caller cannot mistake old contents for a
    // result.
    CStringChain chain(4);
    Fill(chain, {"a", "b"});
    char buffer[8] = "zz";
    for (int index : {2, -1, 100}) {
        EXPECT_EQ(chain.GetText(index), nullptr);
        EXPECT_EQ(chain.GetLength(index), 0);
        EXPECT_EQ(chain.GetAt(index, buffer, 8), -1);
        EXPECT_STREQ(buffer, "");
        char *copy = (char *)"sentinel";
        EXPECT_EQ(chain.GetAtAlloc(index, &copy), -1);
        EXPECT_EQ(copy, nullptr);
        EXPECT_EQ(chain.SetAt("x", index), -1);
        EXPECT_EQ(chain.SetUserInt(index, 5), 0);
        EXPECT_EQ(chain.DetachAt(index), nullptr);
        EXPECT_EQ(chain.RemoveAt(index), 0);
    }
    EXPECT_EQ(Texts(chain), (Strings{"a", "b"}));
}

// "abc" needs four bytes. With three, the text is not cut short: the call gives -1 and writes one
// NUL at the front, which leaves the 'z' behind it. With four it returns the length, 3.
TEST(StringChain, GetAtNeedsRoomForTheTerminator)
{
    CStringChain chain;
    chain.Insert("abc");
    char buffer[8];
    memset(buffer, 'z', sizeof buffer);
    EXPECT_EQ(chain.GetAt(0, buffer, 3), -1);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 'z');
    EXPECT_EQ(chain.GetAt(0, buffer, 4), 3);
    EXPECT_STREQ(buffer, "abc");

    // The copy belongs to the caller, who releases it with free.
    char *copy = nullptr;
    EXPECT_EQ(chain.GetAtAlloc(0, &copy), 3);
    EXPECT_STREQ(copy, "abc");
    free(copy);
}

TEST(StringChain, SetAtReplacesTextAndKeepsUserDataWhenNoneGiven)
{
    // Null user data means keep what is there, so 7 survives the longer text, while SetAtN writes
    // 9. The count 2 takes "xy" from "xyz". Unlike Insert, SetAt does not append at an index equal
    // to the count.
    CStringChain chain(4);
    int seven = 7, nine = 9;
    chain.Insert("old", -1, &seven);
    EXPECT_EQ(chain.SetAt("longer text", 0), 0);
    EXPECT_STREQ(chain.GetText(0), "longer text");
    EXPECT_EQ(chain.GetUserInt(0), 7);
    EXPECT_EQ(chain.SetAtN(2, "xyz", 0, &nine), 0);
    EXPECT_STREQ(chain.GetText(0), "xy");
    EXPECT_EQ(chain.GetUserInt(0), 9);
    EXPECT_EQ(chain.SetAt("x", chain.GetCount()), -1);
}

TEST(StringChain, AppendTextExtendsOrAppendsANewItem)
{
    CStringChain chain(4);
    int seven = 7, nine = 9;
    chain.Insert("a", -1, &seven);
    chain.Insert("b");
    // Index 0 exists, so the text is joined on and the user data passed in is ignored. Index 7
    // does not exist, so the call appends a new item at 2, and there the same argument is stored.
    EXPECT_EQ(chain.AppendText("xy", 0, &nine), 0);
    EXPECT_STREQ(chain.GetText(0), "axy");
    EXPECT_EQ(chain.GetLength(0), 3);
    EXPECT_EQ(chain.GetUserInt(0), 7) << "the item keeps its user data";

    EXPECT_EQ(chain.AppendText("new", 7, &nine), 2);
    EXPECT_STREQ(chain.GetText(2), "new");
    EXPECT_EQ(chain.GetUserInt(2), 9);

    // Empty text, null text and a count of 0 add nothing and still return the index. The three
    // counted bytes after that include a NUL, so "b" grows to length 4; comparing five bytes takes
    // in the terminator.
    EXPECT_EQ(chain.AppendText("", 0), 0);
    EXPECT_EQ(chain.AppendText(nullptr, 1), 1);
    EXPECT_EQ(chain.AppendTextN(0, "zz", 1), 1);
    EXPECT_EQ(chain.AppendTextN(3, "a\0b", 1), 1);
    EXPECT_EQ(chain.GetLength(1), 4);
    EXPECT_EQ(memcmp(chain.GetText(1), "ba\0b", 5), 0);
    EXPECT_EQ(chain.GetCount(), 3);
}

// The writers return the old value and also 0 when they refuse, so a 0 alone proves nothing. The
// next write tells the two apart: after the refused 33s, writing 12 and 23 returns 11 and 22, so
// nothing was overwritten.
TEST(StringChain, UserValueWritersCheckTheUserDataSize)
{
    CStringChain small(2);
    small.Insert("a");
    EXPECT_EQ(small.SetUserInt(0, 5), 0);
    EXPECT_EQ(small.GetUserInt(0), 0);
    EXPECT_EQ(small.SetUserPtr(0, &small), nullptr);
    // The low byte comes first in memory, so 0x5678 is stored as 78 56 and offset 1 holds 0x56.
    // Short column 1 would need bytes 2 and 3, which the 2 bytes of user data lack.
    EXPECT_EQ(small.SetUserShort(0, 0x1234), 0);
    EXPECT_EQ(small.SetUserShort(0, 0x5678), 0x1234);
    EXPECT_EQ(small.SetUserByteAt(0, 0xAB, 1), 0x56) << "high byte of 0x5678";
    EXPECT_EQ(small.SetUserByteAt(0, 1, 2), 0) << "offset past the user data";
    EXPECT_EQ(small.SetUserShortAt(0, 1, 1), 0);

    CStringChain chain(8);
    chain.Insert("a");
    EXPECT_EQ(chain.SetUserInt(0, 11), 0);
    EXPECT_EQ(chain.SetUserIntAt(0, 22, 1), 0);
    EXPECT_EQ(chain.SetUserIntAt(0, 33, 2), 0) << "column 2 lies past 8 bytes";
    EXPECT_EQ(chain.SetUserIntAt(0, 33, -1), 0);
    EXPECT_EQ(chain.SetUserInt(0, 12), 11);
    EXPECT_EQ(chain.SetUserIntAt(0, 23, 1), 22);
    // The ints 12 and 23 lie side by side, so read as one 64-bit value they give 23 in the high
    // half and 12 in the low half.
    EXPECT_EQ(chain.SetUserInt64(0, 0x123456789LL), (int64_t)23 << 32 | 12);
    EXPECT_EQ(chain.SetUserInt64At(0, 1, 1), 0);
    EXPECT_EQ(chain.SetUserInt64At(0, 5, 0), 0x123456789LL);
    // Short column 3 is bytes 6 and 7, the top of the 64-bit value 5, hence the old value 0. The
    // -1 stored there comes back as 0xFFFF without sign extension, and the int in bytes 0 to 3 is
    // still 5.
    EXPECT_EQ(chain.SetUserShortAt(0, -1, 3), 0);
    EXPECT_EQ(chain.SetUserShortAt(0, 0, 3), 0xFFFF) << "old value in the low 16 bits";
    EXPECT_EQ(chain.GetUserInt(0), 5);

    // Null data writes nothing and returns the item's reference. raw stays 0 although the item
    // begins with 5, so the answer of GetUserData is its return value.
    int raw[2] = {0, 0};
    EXPECT_EQ(chain.SetUserData(0, nullptr), chain.GetUserData(0, raw));
    EXPECT_EQ(chain.GetUserData(0, raw), chain.GetUserData(0, nullptr));
    EXPECT_EQ(raw[0], 0);
}

// Move takes the item out and puts it back so that it ends at the target index: moving "d" from 0
// to 2 in {d, a, b, c} gives {a, b, d, c}. For Move -1 means the last item, but an index equal to
// the count is refused with -1.
TEST(StringChain, SwapAndMove)
{
    CStringChain chain;
    Fill(chain, {"a", "b", "c", "d"});
    EXPECT_EQ(chain.Move(-1, 0), 0);
    EXPECT_EQ(Texts(chain), (Strings{"d", "a", "b", "c"}));
    EXPECT_EQ(chain.Move(0, 2), 2);
    EXPECT_EQ(Texts(chain), (Strings{"a", "b", "d", "c"}));
    EXPECT_EQ(chain.Move(2, 2), 2);
    EXPECT_EQ(chain.Move(1, 4), -1);
    EXPECT_EQ(chain.Move(4, 1), -1);
    EXPECT_EQ(Texts(chain), (Strings{"a", "b", "d", "c"}));

    // Swap is more lenient than Move: index 9 stands for the last item, so "a" and "c" change
    // places. On an empty list it does nothing.
    chain.Swap(0, 9);
    EXPECT_EQ(Texts(chain), (Strings{"c", "b", "d", "a"}));
    chain.Swap(1, 2);
    EXPECT_EQ(Texts(chain), (Strings{"c", "d", "b", "a"}));

    CStringChain empty;
    empty.Swap(0, 1);
    EXPECT_EQ(empty.Move(0, 1), 0);
}

TEST(StringChain, RemoveRangeClampsItsEnds)
{
    // The end is exclusive, so 1 to 3 removes "b" and "c". A negative start becomes 0, and an end
    // of -1 or beyond the count becomes the count. A start at or behind the end removes nothing.
    struct Case {
        int start, end, removed;
        Strings rest;
    } cases[] = {
        {-5, -1, 4, {}},
        {1, 3, 2, {"a", "d"}},
        {2, 100, 2, {"a", "b"}},
        {3, 1, 0, {"a", "b", "c", "d"}},
        {4, -1, 0, {"a", "b", "c", "d"}},
    };
    for (const Case &c : cases) {
        CStringChain chain;
        Fill(chain, {"a", "b", "c", "d"});
        EXPECT_EQ(chain.RemoveRange(c.start, c.end), c.removed) << c.start << "," << c.end;
        EXPECT_EQ(Texts(chain), c.rest) << c.start << "," << c.end;
    }
}

// DetachAt takes the item out of its list without freeing it, and InsertItem hands it to the other
// one. An item does not record its user data size, so both lists must use the same one, or the
// text would be looked for at the wrong offset. Position 3 in the empty list becomes 0.
TEST(StringChain, DetachedItemsMoveBetweenLists)
{
    CStringChain from(4), to(4);
    int key = 42;
    from.Insert("one", -1, &key);
    from.Insert("two");
    void *item = from.DetachAt(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(Texts(from), (Strings{"two"}));
    EXPECT_EQ(to.InsertItem(item, 3), 0);
    EXPECT_STREQ(to.GetText(0), "one");
    EXPECT_EQ(to.GetUserInt(0), 42);
    EXPECT_EQ(to.InsertItem(nullptr, 0), -1);

    // AllocItem returns the reference to the user data, so the text starts 4 bytes on. An item
    // that goes into no list must be released with FreeItem, even one without text and user data;
    // null is accepted there.
    void *made = CStringChain::AllocItem(2, "xyz", 4, &key);
    EXPECT_EQ(memcmp((char *)made + 4, "xy", 3), 0);
    EXPECT_EQ(to.InsertItem(made, 0), 0);
    EXPECT_EQ(Texts(to), (Strings{"xy", "one"}));
    CStringChain::FreeItem(CStringChain::AllocItem(0, nullptr, 0, nullptr));
    CStringChain::FreeItem(nullptr);
}

TEST(StringChain, InsertRangeCopiesTextsAndUserData)
{
    // The arguments are source, target position, start and exclusive end. Items 1 to 3 go in
    // before "x", and "d" at index 2 brings its user value 3 along. An empty range such as 2 to 2
    // gives -1, as does a null source.
    CStringChain source(4), target(4);
    for (int i = 0; i < 4; i++) {
        char text[2] = {(char)('a' + i), 0};
        source.Insert(text, -1, &i);
    }
    target.Insert("x");
    EXPECT_EQ(target.InsertRange(&source, 0, 1, -1), 0);
    EXPECT_EQ(Texts(target), (Strings{"b", "c", "d", "x"}));
    EXPECT_EQ(target.GetUserInt(2), 3);
    EXPECT_EQ(target.InsertRange(&source, 0, 2, 2), -1);
    EXPECT_EQ(target.InsertRange(nullptr, 0, 0, -1), -1);

    // A range of the list itself is copied as it stood before the insert.
    EXPECT_EQ(source.InsertRange(&source, 1, 0, 3), 1);
    EXPECT_EQ(Texts(source), (Strings{"a", "a", "b", "c", "b", "c", "d"}));
}

TEST(StringChain, AssignmentCopiesEverything)
{
    CStringChain source(4), target(0);
    int five = 5;
    source.Insert("a", -1, &five);
    source.Insert("b");
    target.Insert("old");
    // The target takes over the user data size as well, from 0 to 4; without it the copied values
    // would have no room. Assigning a list to itself must not empty it before the copy.
    target = source;
    EXPECT_EQ(Texts(target), (Strings{"a", "b"}));
    EXPECT_EQ(target.SetUserDataSize(-1), 4);
    EXPECT_EQ(target.GetUserInt(0), 5);
    target = target;
    EXPECT_EQ(Texts(target), (Strings{"a", "b"}));
}

// The size decides where the text starts in an item, so it is fixed while the list holds items.
// Passing -1 asks for the current size; -2 is refused.
TEST(StringChain, UserDataSizeChangesOnlyWhileEmpty)
{
    CStringChain chain(4);
    EXPECT_EQ(chain.SetUserDataSize(-1), 4);
    EXPECT_EQ(chain.SetUserDataSize(-2), -1);
    EXPECT_EQ(chain.SetUserDataSize(12), 12);
    chain.Insert("a");
    EXPECT_EQ(chain.SetUserDataSize(4), -1);
    EXPECT_EQ(chain.SetUserDataSize(-1), 12);
}

TEST(StringChain, PopHandsOutTextAndUserData)
{
    CStringChain chain(4);
    int one = 1, two = 2;
    chain.Insert("first", -1, &one);
    chain.Insert("second", -1, &two);

    // "second" needs 7 bytes. With 6 the call fails and the item stays in the list, so it can be
    // popped again with more room, but the user data has already been handed out.
    char buffer[8];
    int data = 0;
    EXPECT_EQ(chain.PopBack(6, buffer, &data), -1);
    EXPECT_EQ(data, 2) << "user data is copied before the size check";
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(chain.GetCount(), 2);
    EXPECT_EQ(chain.PopBack(7, buffer, nullptr), 6);
    EXPECT_STREQ(buffer, "second");

    char *text = nullptr;
    EXPECT_EQ(chain.PopFrontAlloc(&text, &data), 5);
    EXPECT_STREQ(text, "first");
    EXPECT_EQ(data, 1);
    free(text);

    // On the empty list the allocating form leaves both outputs as they were, whereas the buffer
    // form still sets its buffer to empty text.
    text = (char *)"untouched";
    data = 77;
    EXPECT_EQ(chain.PopBackAlloc(&text, &data), -1);
    EXPECT_STREQ(text, "untouched");
    EXPECT_EQ(data, 77);
    strcpy(buffer, "full");
    EXPECT_EQ(chain.PopFront(8, buffer, nullptr), -1);
    EXPECT_STREQ(buffer, "");
}

TEST(StringChain, AllocationFailureLeavesTheListUnchanged)
{
    CStringChain chain;
    chain.Insert("a");
    // The text is twice as long as the limit handed to CAllocFailure. It is built before the block
    // so that its own memory is not affected, and the block ends before the remaining checks
    // allocate again.
    const std::string big(1 << 20, 'x');
    {
        CAllocFailure outOfMemory(1 << 19);
        EXPECT_EQ(chain.InsertN((int)big.size(), big.c_str(), 0), -1);
        EXPECT_EQ(chain.SetAtN((int)big.size(), big.c_str(), 0), -1);
        EXPECT_EQ(chain.AppendTextN((int)big.size(), big.c_str(), 0), -1);
    }
    EXPECT_EQ(chain.InsertN(-1, "x", 0), -1);
    EXPECT_EQ(Texts(chain), (Strings{"a"}));
}
