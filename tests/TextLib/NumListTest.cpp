/*
 * Checks the narrow and wide forms of the list parser against tables of texts and flags. A row
 * gives the expected bytes, value count and characters read, and ExpectList runs it through both
 * forms. The tests supply only the rows, so a new case needs no code. Rows depend on neither each
 * other nor their order, as the array is built afresh for each call.
 */
#include "TextLib/NumList.h"

#include "WideText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

struct ListCase {
    const char *text;
    uint32_t flags;
    int capacity;
    // Only the leading bytes need listing, since ExpectList pads the rest with 0xEE. Elements are
    // low byte first: 258 in two bytes is 0x02, 0x01.
    std::vector<unsigned char> bytes; // the whole array after the call
    // Counts the values stored, not those read: "1, 2, 3" with capacity 2 gives 2, although used
    // is 7.
    int count;
    int used;
};

// Runs the case through both forms over an array of 0xEE bytes.
void ExpectList(const ListCase &c)
{
    SCOPED_TRACE(std::string("\"") + c.text + "\" flags " + std::to_string(c.flags));
    // Bits 8 and 9 of the flags hold the element size less one, so flags without a size mean one
    // byte.
    const int size = int((c.flags >> 8) & 3) + 1;
    const std::wstring wide = Widen(c.text);
    for (int form = 0; form < 2; form++) {
        // The four extra bytes lie behind the capacity and must keep 0xEE, which exposes a write
        // or a fill that runs too far.
        std::vector<unsigned char> array(size_t(c.capacity * size) + 4, 0xEE);
        int used = -1;
        const int count =
            form == 0 ? Num_ParseListA(c.text, array.data(), c.capacity, c.flags, &used)
                      : Num_ParseListW(wide.c_str(), array.data(), c.capacity, c.flags, &used);
        EXPECT_EQ(count, c.count) << "form " << form;
        EXPECT_EQ(used, c.used) << "form " << form;
        std::vector<unsigned char> expected = c.bytes;
        expected.resize(array.size(), 0xEE);
        EXPECT_EQ(array, expected) << "form " << form;
    }
}

const uint32_t kComma = NUMLIST_SEPARATOR(4);

TEST(NumList, SeparatedValues)
{
    const ListCase cases[] = {
        {"1, 2, 3", kComma, 3, {1, 2, 3}, 3, 7},
        {"1, 2, 3; 4", kComma, 4, {1, 2, 3}, 3, 7},
        {"1,2 3", kComma, 4, {1, 2}, 2, 4}, // a missing separator ends the list
        {"10 20 30", NUMLIST_RADIX(4), 3, {0x10, 0x20, 0x30}, 3, 8},
        {"0x10, 0b11, 7", kComma, 3, {0x10, 3, 7}, 3, 13},
        {"101 11", NUMLIST_RADIX(1), 2, {5, 3}, 2, 6},
        {"1;2.3:4", 0, 4, {1, 2, 3, 4}, 4, 7}, // index 0 skips all these
        {"1;2;3", NUMLIST_SEPARATOR(1), 3, {1, 2, 3}, 3, 5},
        {"1\t2\t3", NUMLIST_SEPARATOR(7), 3, {1, 2, 3}, 3, 5},
        {"258, 65539", kComma | NUMLIST_SIZE(2), 2, {0x02, 0x01, 0x03, 0x00}, 2, 10},
        {"0x123456", NUMLIST_SIZE(3), 1, {0x56, 0x34, 0x12}, 1, 8},
        {"-1", NUMLIST_SIZE(4) | NUMLIST_NEGATIVE, 1, {0xFF, 0xFF, 0xFF, 0xFF}, 1, 2},
        {"", kComma, 2, {}, 0, 0},
        {"x", kComma, 2, {}, 0, 0},
    };
    for (const ListCase &c : cases)
        ExpectList(c);
}

TEST(NumList, CapacityFillAndNegation)
{
    // Filling covers only the elements up to the capacity, and zero wins when both fill flags are
    // set. A stored -5 is 256 - 5 = 0xFB.
    const ListCase cases[] = {
        {"1, 2, 3", kComma, 2, {1, 2}, 2, 7}, // all three read, two stored
        {"7", kComma | NUMLIST_FILL_FF, 4, {7, 0xFF, 0xFF, 0xFF}, 1, 1},
        {"7", kComma | NUMLIST_FILL_ZERO | NUMLIST_FILL_FF, 3, {7, 0, 0}, 1, 1},
        {"7", kComma | NUMLIST_FILL_ZERO | NUMLIST_SIZE(2), 2, {7, 0, 0, 0}, 1, 1},
        {"-5", kComma, 2, {}, 0, 0},
        {"-5", kComma | NUMLIST_NEGATIVE, 2, {0xFB}, 1, 2},
        {"1, -5", kComma | NUMLIST_NEGATIVE, 2, {1, 0xFB}, 2, 5},
        {"1, - 5", kComma | NUMLIST_NEGATIVE, 2, {1}, 1, 3},
        {"1.-5", NUMLIST_SEPARATOR(2), 2, {1, 0xFB}, 2, 4}, // the reader's own minus
    };
    for (const ListCase &c : cases)
        ExpectList(c);
}

TEST(NumList, DumpLinesAndContinuation)
{
    const uint32_t dump4 = NUMLIST_PER_LINE(4);
    // The address before the colon is no value, and once a line has its full number of values the
    // rest of it is skipped. That is why "ab" in the two-per-line row is not read as a third byte.
    const ListCase cases[] = {
        {"0000: 12 34 56 78", dump4, 4, {0x12, 0x34, 0x56, 0x78}, 4, 17},
        // With two-byte elements a four-character run is the first value.
        {"0000: 12 34 56 78", dump4 | NUMLIST_SIZE(2), 4, {0, 0, 0x12, 0, 0x34, 0, 0x56, 0}, 4, 15},
        {"[data] 12 34", dump4, 4, {0x12, 0x34}, 2, 12},
        {"0000: 01 02 03 04 ....\r\n0004: 05 06",
         dump4 | NUMLIST_EOL_CONTINUES,
         8,
         {1, 2, 3, 4, 5, 6},
         6,
         35},
        {"0000: 01 02 03 04 ....\n0004: 05 06", dump4, 8, {1, 2, 3, 4}, 4, 22},
        {"1, 2,\n\t3", kComma | NUMLIST_EOL_CONTINUES, 4, {1, 2, 3}, 3, 8},
        {"1, 2, \\\r\n3", kComma | NUMLIST_BACKSLASH_CONTINUES, 4, {1, 2, 3}, 3, 10},
        {"1, 2,\n3", kComma | NUMLIST_BACKSLASH_CONTINUES, 4, {1, 2}, 2, 5},
        {"0000: 01 02 ab\\\n0002: 03",
         NUMLIST_PER_LINE(2) | NUMLIST_BACKSLASH_CONTINUES,
         4,
         {1, 2, 3},
         3,
         24},
        {"1, 2\n\n3", NUMLIST_EOL_CONTINUES | kComma, 4, {1, 2, 3}, 3, 7}, // an empty line too
        {"1, 2\n", NUMLIST_EOL_CONTINUES | kComma, 4, {1, 2}, 2, 5},
        {"\"1, 2, 3\"", kComma | NUMLIST_QUOTED, 4, {1, 2, 3}, 3, 8},
        {"\"1, 2\"", kComma, 4, {}, 0, 0},
    };
    for (const ListCase &c : cases)
        ExpectList(c);
}

} // namespace
