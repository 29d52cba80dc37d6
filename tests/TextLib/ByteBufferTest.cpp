// CByteBuffer: growth steps, range edits, block moves and refused growth.
#include "TextLib/ByteBuffer.h"

#include "tests/TextLib/AllocFailure.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <string>

namespace {

// Takes as many bytes as the buffer reports, so embedded NULs are kept and no terminator is
// needed.
std::string Contents(const CByteBuffer &buffer)
{
    return std::string((const char *)buffer.Data(), (size_t)buffer.Length());
}

void Fill(CByteBuffer &buffer, const std::string &bytes)
{
    // Freeing first lets one buffer be filled repeatedly. A failed ASSERT leaves only this helper;
    // the calling test goes on.
    buffer.Free();
    ASSERT_EQ((int)bytes.size(), buffer.Append(bytes.data(), (int)bytes.size()));
}

// Letters repeating over the alphabet, so that moved regions stay apart.
std::string Pattern(int n, char first)
{
    std::string bytes;
    for (int i = 0; i < n; i++)
        bytes += char(first + i % 26);
    return bytes;
}

} // namespace

TEST(ByteBuffer, GrowsByHalfOfTheNeededSizeWithAFloor)
{
    CByteBuffer buffer;
    EXPECT_EQ(0, buffer.Capacity());
    char bytes[2000] = {};
    EXPECT_EQ(10, buffer.Append(bytes, 10));
    // Half on top of 10 would be 15, so the floor of 1536 applies. The next append needs exactly
    // 1536 bytes and must not grow the buffer.
    EXPECT_EQ(1536, buffer.Capacity());
    EXPECT_EQ(1536, buffer.Append(bytes, 1526));
    EXPECT_EQ(1536, buffer.Capacity());
    buffer.Free();
    EXPECT_EQ(2000, buffer.Append(bytes, 2000));
    // 2000 needed bytes plus half of them is above the floor.
    EXPECT_EQ(3000, buffer.Capacity());

    CByteBuffer sized(12);
    // The constructor takes the capacity as given, without the floor. The floor comes in once the
    // length of 15 passes 12.
    EXPECT_EQ(12, sized.Capacity());
    EXPECT_EQ(10, sized.Extend(10));
    EXPECT_EQ(15, sized.Extend(5));
    EXPECT_EQ(1536, sized.Capacity());
}

TEST(ByteBuffer, GrowthKeepsTheContents)
{
    CByteBuffer buffer;
    std::string expected;
    // One byte at a time up to 5000 passes the first capacity of 1536 and several later ones, so
    // the contents must survive repeated growth.
    for (int i = 0; i < 5000; i++) {
        char c = char('a' + i % 26);
        buffer.Append(&c, 1);
        expected += c;
    }
    EXPECT_EQ(expected, Contents(buffer));
}

TEST(ByteBuffer, RefusedGrowthLeavesTheContents)
{
    CByteBuffer buffer;
    Fill(buffer, "abc");
    // length + n would pass the largest size a buffer can have.
    EXPECT_EQ(3, buffer.Extend(INT32_MAX));
    EXPECT_EQ(3, buffer.Append("x", INT32_MAX));
    // 3 + (INT32_MAX - 2) is one more than an int can hold. The source has far fewer bytes than
    // the count claims, so the refusal must come before any copying.
    EXPECT_EQ(3, buffer.InsertAt("x", INT32_MAX - 2, 0));
    // Removing the three old bytes would make the final length fit, but the growth check does not
    // count them off.
    EXPECT_EQ(3, buffer.Replace("x", INT32_MAX - 2, 3, 0));
    EXPECT_EQ("abc", Contents(buffer));
    char bytes[2000] = {};
    // The results are stored and checked after the inner scope, because a failing EXPECT needs
    // memory for its message.
    int results[5];
    {
        // Only the buffer allocates while memory is short.
        CAllocFailure outOfMemory(2000);
        results[0] = buffer.Grow(2000);
        results[1] = buffer.Append(bytes, 2000);
        results[2] = buffer.Extend(2000);
        results[3] = buffer.InsertAt(bytes, 2000, 1);
        results[4] = buffer.Replace(bytes, 2000, 1, 1);
    }
    // Grow reports failure as 0, while the editing calls return the unchanged length of 3.
    EXPECT_EQ(0, results[0]);
    for (int i = 1; i < 5; i++)
        EXPECT_EQ(3, results[i]) << i;
    EXPECT_EQ(1536, buffer.Capacity());
    // With nothing to add the result is 0, not the current length, so a caller cannot read the
    // length from such a call.
    EXPECT_EQ(0, buffer.Append("x", 0));
    EXPECT_EQ(0, buffer.Extend(-1));
}

TEST(ByteBuffer, InsertReplaceRemoveRead)
{
    // For Remove, source is null and removeCount is the count. The Replace rows show that a
    // negative count removes nothing, that a position past the end appends, and that an empty
    // source leaves even the bytes named for removal.
    struct Case {
        const char *start;
        enum { Insert, Replace, Remove } op;
        const char *source;
        int removeCount, position;
        const char *result;
    } cases[] = {
        {"abcdef", Case::Replace, "XYZ", 1, 2, "abXYZdef"},
        {"abcdef", Case::Replace, "XYZ", 10, 2, "abXYZ"},
        {"abcdef", Case::Replace, "XYZ", -1, 2, "abXYZcdef"},
        {"abcdef", Case::Replace, "XYZ", 2, 9, "abcdefXYZ"},
        {"abcdef", Case::Replace, "", 2, 1, "abcdef"},
        {"abc", Case::Insert, "XY", 0, 0, "XYabc"},
        {"abc", Case::Insert, "XY", 0, 2, "abXYc"},
        {"abc", Case::Insert, "XY", 0, 7, "abcXY"},
        {"abcde", Case::Remove, nullptr, 4, 3, "abc"},
        {"abcde", Case::Remove, nullptr, 2, 1, "ade"},
        {"abcde", Case::Remove, nullptr, 2, 5, "abcde"},
        {"abcde", Case::Remove, nullptr, 0, 1, "abcde"},
    };
    for (const Case &c : cases) {
        CByteBuffer buffer;
        Fill(buffer, c.start);
        int n = c.source ? (int)strlen(c.source) : c.removeCount;
        int result = c.op == Case::Insert    ? buffer.InsertAt(c.source, n, c.position)
                     : c.op == Case::Replace ? buffer.Replace(c.source, n, c.removeCount, c.position)
                                             : buffer.Remove(n, c.position);
        EXPECT_EQ((int)strlen(c.result), result) << c.start << " -> " << c.result;
        EXPECT_EQ(c.result, Contents(buffer)) << c.start << " -> " << c.result;
    }

    CByteBuffer buffer;
    Fill(buffer, "abcdef");
    // Read copies only the two bytes left from position 4 and the zeroed array terminates them for
    // the string comparison.
    char out[10] = {};
    EXPECT_EQ(2, buffer.Read(out, 10, 4));
    EXPECT_STREQ("ef", out);
    EXPECT_EQ(0, buffer.Read(out, 10, 6));
    EXPECT_EQ(0, buffer.Read(out, 0, 0));
    EXPECT_EQ(0, buffer.Read(out, 3, -1));
}

TEST(ByteBuffer, MoveBlockRotatesTheRegions)
{
    // The target counts positions with the block removed: taking "AB" from "ABCDE" leaves "CDE",
    // and 3 is its end. A target of 4 would put the block's end at 6, past the length of 5, and
    // gives -1 with the bytes untouched.
    struct Case {
        int from, n, to, result;
        const char *after;
    } cases[] = {
        {0, 2, 3, 3, "CDEAB"},
        {3, 2, 0, 0, "DEABC"},
        {1, 1, 3, 3, "ACDBE"},
        {2, 0, 4, 4, "ABCDE"},
        {2, 3, 2, 2, "ABCDE"},
        {3, 3, 0, -1, "ABCDE"},
        {0, 2, 4, -1, "ABCDE"},
        {-1, 1, 0, -1, "ABCDE"},
        {0, -1, 0, -1, "ABCDE"},
    };
    for (const Case &c : cases) {
        CByteBuffer buffer;
        Fill(buffer, "ABCDE");
        EXPECT_EQ(c.result, buffer.MoveBlock(c.from, c.n, c.to)) << c.from << "," << c.n << "," << c.to;
        EXPECT_EQ(c.after, Contents(buffer)) << c.from << "," << c.n << "," << c.to;
    }

    CByteBuffer empty;
    EXPECT_EQ(0, empty.MoveBlock(0, 0, 0));
    // In an empty buffer 0 is the only target an empty block can have.
    EXPECT_EQ(-1, empty.MoveBlock(0, 0, 1));
}

TEST(ByteBuffer, MoveBlockOfLargeRegionsUsesTheHeap)
{
    // Both regions above 1024 bytes, in both directions and both orders of
    // size.
    const std::string a = Pattern(3000, 'a'), b = Pattern(1500, 'A');
    // In the first case the 1500 bytes passed over are the smaller region, in the other two the
    // block itself is.
    struct Case {
        int from, n, to;
        std::string after;
    } cases[] = {
        {0, 3000, 1500, b + a},
        {0, 1500, 3000, a.substr(1500) + b + a.substr(0, 1500)},
        {3000, 1500, 0, b + a},
    };
    for (const Case &c : cases) {
        CByteBuffer buffer;
        Fill(buffer, a + b);
        EXPECT_EQ(c.to, buffer.MoveBlock(c.from, c.n, c.to));
        // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of 4500 bytes.
        EXPECT_TRUE(c.after == Contents(buffer)) << c.from << "," << c.n << "," << c.to;
    }

    // Without memory for the smaller region the block stays where it is.
    CByteBuffer buffer;
    Fill(buffer, a + b);
    int moved;
    {
        CAllocFailure outOfMemory(1025);
        moved = buffer.MoveBlock(0, 3000, 1500);
    }
    // Lack of memory gives the same -1 as a bad range, so the result alone does not tell them
    // apart.
    EXPECT_EQ(-1, moved);
    EXPECT_TRUE(a + b == Contents(buffer));
}
