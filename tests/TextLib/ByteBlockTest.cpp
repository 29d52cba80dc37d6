// Byte-block comparison, fills and in-place buffer editing.
#include "TextLib/ByteBlock.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

TEST(ByteBlock, Comparisons)
{
    const unsigned char a[] = {0x12, 0x34}, b[] = {0x1F, 0x34};
    const unsigned char upperNibble[] = {0xF0, 0xFF}, all[] = {0xFF, 0xFF};
    // Under the mask 0xF0 the first bytes 0x12 and 0x1F both become 0x10, so they match. With the
    // full mask the result is their plain difference, 18 - 31 = -13. A count of zero compares
    // nothing and gives 0.
    EXPECT_EQ(Mem_CompareMasked(a, b, upperNibble, 2), 0);
    EXPECT_EQ(Mem_CompareMasked(a, b, all, 2), -13);
    EXPECT_EQ(Mem_CompareMasked(a, b, all, 0), 0);

    // Differences wrap at 16 bits: units far apart compare reversed.
    const wchar_t high[] = {0xFFFF}, one[] = {0x0001};
    // 0xFFFF - 0x0001 is 0xFFFE, which reads as -2 in a signed 16-bit value, so the higher unit
    // comes out as the smaller one.
    EXPECT_EQ(Mem_CompareW(high, one, 1), -2);
    EXPECT_EQ(Mem_CompareW(L"abc", L"abd", 3), -1);
    EXPECT_EQ(Mem_CompareW(L"abc", L"abd", 2), 0);
    EXPECT_EQ(Mem_CompareNoCaseW(L"abc", L"ABD", 3), -1);
    EXPECT_EQ(Mem_CompareNoCaseW(L"Zz", L"zZ", 2), 0);
    EXPECT_NE(Mem_CompareNoCaseW(L"\x00E4", L"\x00C4", 1), 0) << "only ASCII folds";
}

TEST(ByteBlock, SwapAndFills)
{
    char a[] = "hello", b[] = "world";
    Mem_Swap(a, b, 5);
    EXPECT_STREQ(a, "world");
    EXPECT_STREQ(b, "hello");

    wchar_t units[4] = {9, 9, 9, 9};
    // The fill returns its unit repeated in both halves of a 32-bit value. units[3] lies just
    // behind the three units filled and must keep its 9.
    EXPECT_EQ(Mem_FillW(units, 0x1234, 3), 0x12341234u);
    EXPECT_EQ(units[2], 0x1234);
    EXPECT_EQ(units[3], 9);

    int values[5] = {0, 0, 0, 0, 7};
    Mem_FillInt32(values, -3, 4);
    EXPECT_EQ(values[3], -3);
    EXPECT_EQ(values[4], 7);
    // The last argument counts pairs, not ints: two pairs fill values[0] to values[3], and the 7
    // behind them shows that nothing more is written. The result equals the first value of the
    // pair.
    EXPECT_EQ(Mem_FillPair(values, 1, 2, 2), 1);
    EXPECT_EQ(std::vector<int>(values, values + 5), (std::vector<int>{1, 2, 1, 2, 7}));
}

TEST(ByteBlock, EditingInPlace)
{
    // Runs one operation on a fresh copy of the start text and returns the text together with the
    // length reported. The text is cut by that length, so the operations need not write a
    // terminator. A negative length gives an empty string, because converted to size_t it would
    // ask for a huge one.
    auto edit = [](const char *start, auto operation) {
        char buffer[16] = {};
        strcpy(buffer, start);
        int length = operation(buffer);
        return std::make_pair(std::string(buffer, length < 0 ? 0 : length), length);
    };
    auto check = [](std::pair<std::string, int> got, const char *expected, int length,
                    const char *what) {
        EXPECT_EQ(got.first, expected) << what;
        EXPECT_EQ(got.second, length) << what;
    };
    // The numbers after the inserted text are the buffer's length, the text's length and the
    // position. The bounded form adds the capacity as a last argument.
    check(edit("abc", [](char *b) { return Buf_Insert(b, "XY", 3, 2, 1); }), "aXYbc", 5,
          "insert");
    check(edit("abc", [](char *b) { return Buf_Insert(b, "XY", 3, 2, 9); }), "abcXY", 5,
          "insert past the end appends");
    check(edit("abc", [](char *b) { return Buf_Insert(b, "XY", 3, 0, 1); }), "abc", 3,
          "insert nothing");
    // The full result "aXYbc" needs five bytes. With a capacity of 4 the inserted text stays whole
    // and the tail loses its 'c'.
    check(edit("abc", [](char *b) { return Buf_InsertBounded(b, "XY", 3, 2, 1, 4); }), "aXYb",
          4, "bounded insert drops the tail's end");
    check(edit("abc", [](char *b) { return Buf_InsertBounded(b, "XYZ", 3, 3, 1, 3); }), "aXY",
          3, "bounded insert cuts the text");
    check(edit("abc", [](char *b) { return Buf_InsertBounded(b, "XY", 3, 2, 3, 2); }), "", 0,
          "no room at all");
    // Replace takes the number of bytes to remove before the position: one byte at 1, the 'b',
    // gives way to "XY".
    check(edit("abc", [](char *b) { return Buf_Replace(b, "XY", 3, 2, 1, 1); }), "aXYc", 4,
          "replace");
    // An empty replacement returns early in effect: the one byte named for removal stays, so this
    // call cannot serve as a delete.
    check(edit("abc", [](char *b) { return Buf_Replace(b, "XY", 3, 0, 1, 1); }), "abc", 3,
          "replace with nothing changes nothing");
    check(edit("abcd", [](char *b) { return Buf_Replace(b, "X", 4, 1, 9, 1); }), "aX", 2,
          "replace past the end");
    check(edit("abc", [](char *b) { return Buf_Replace(b, "XY", 3, 2, 1, 3); }), "abcXY", 5,
          "replace at the end appends");
    // Unbounded, the result would be the six bytes "aXYZcd"; the capacity of 5 drops the 'd'.
    check(edit("abcd", [](char *b) { return Buf_ReplaceBounded(b, "XYZ", 4, 3, 1, 1, 5); }),
          "aXYZc", 5, "bounded replace");
    // The range is clipped, not shifted: two bytes from -1 cover positions -1 and 0, so only 'a'
    // goes.
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, 2, -1); }), "bc", 2,
          "delete before the start");
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, 5, 1); }), "a", 1,
          "delete to the end");
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, 1, 3); }), "abc", 3,
          "delete at the end");
    // A count that the negative position would take below INT_MIN deletes
    // nothing; one that reaches past the end is cut there.
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, INT_MIN, -1); }), "abc", 3,
          "the most negative count before the start");
    // Count plus position is one below INT_MIN here, so adding them in an int would overflow.
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, INT_MIN + 5, -6); }), "abc", 3,
          "a negative count just above the bound");
    // INT_MAX + INT_MIN is -1, so the range ends before the first byte and nothing is deleted.
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, INT_MAX, INT_MIN); }), "abc", 3,
          "the whole range before the start");
    check(edit("abc", [](char *b) { return Buf_Delete(b, 3, INT_MAX, -1); }), "", 0,
          "the largest count from before the start");
}

TEST(ByteBlock, MoveShiftsTheBytesBetween)
{
    char text[] = "abcd";
    // The target is an index into the text left after the block is taken out. Moving "bc" to 2
    // leaves "ad" and puts the block behind it, "adbc". A successful move returns the target.
    EXPECT_EQ(Buf_Move(text, 1, 2, 0), 0);
    EXPECT_STREQ(text, "bcad");
    strcpy(text, "abcd");
    EXPECT_EQ(Buf_Move(text, 1, 2, 2), 2);
    EXPECT_STREQ(text, "adbc");
    EXPECT_EQ(Buf_Move(text, -1, 2, 2), -1);
    // An empty block moves nothing, yet the call still returns the target.
    EXPECT_EQ(Buf_Move(text, 1, 0, 3), 3);
    EXPECT_STREQ(text, "adbc");

    // The bounded form wants both the block and its target within the size: 2 + 2 = 4 just fits,
    // while 3 + 2 = 5 is refused with -1, whether the 3 is target or source.
    EXPECT_EQ(Buf_MoveBounded(text, 1, 2, 2, 4), 2);
    EXPECT_EQ(Buf_MoveBounded(text, 1, 2, 3, 4), -1);
    EXPECT_EQ(Buf_MoveBounded(text, 3, 2, 0, 4), -1);
    EXPECT_EQ(Buf_MoveBounded(text, 0, 0, 0, 0), 0);
    EXPECT_EQ(Buf_MoveBounded(text, 0, 0, 1, 0), -1);
    EXPECT_EQ(Buf_MoveBounded(text, 0, 1, 0, 0), -1);
}

TEST(ByteBlock, MoveMatchesAReferenceOnLargeAndSmallBlocks)
{
    // Parts over 1024 bytes take the heap path.
    std::mt19937 random(1234);
    const int size = 5000;
    std::vector<unsigned char> buffer(size);
    for (int round = 0; round < 300; round++) {
        for (auto &byte : buffer)
            byte = (unsigned char)random();
        // Odd rounds draw blocks of up to 2999 bytes, even rounds up to 39, zero included. The
        // fixed seed repeats the same moves on each run.
        int count = (int)(random() % (round % 2 ? 3000 : 40));
        int from = (int)(random() % (size - count + 1));
        // The target has the same upper limit as the source, since it counts positions with the
        // block removed.
        int to = (int)(random() % (size - count + 1));
        std::vector<unsigned char> expected = buffer;
        std::vector<unsigned char> block(expected.begin() + from,
                                         expected.begin() + from + count);
        // The expected bytes come from cutting the block out and inserting it again. The order
        // matters: the target is only valid once the block is gone.
        expected.erase(expected.begin() + from, expected.begin() + from + count);
        expected.insert(expected.begin() + to, block.begin(), block.end());

        ASSERT_EQ(Buf_Move(buffer.data(), from, count, to), to);
        ASSERT_EQ(buffer, expected) << "from " << from << " count " << count << " to " << to;
    }
}
