/*
 * Checks which class bits of a character remain under a mask, first through a table of single
 * characters, then with arguments wider than a byte.
 */
#include "TextLib/CharInClass.h"

#include <gtest/gtest.h>

namespace {

struct InClassCase {
    unsigned ch;
    uint32_t mask;
    uint32_t expected;
};

} // namespace

TEST(CharInClass, GivesTheCharactersClassBitsUnderTheMask)
{
    // '1' returns three bits at once, so the result is a set of bits, not a yes or no. NUL gives 0
    // under 0x7FFFFFFF, as its class is the top bit.
    const InClassCase cases[] = {
        {'7', CC_DIGIT | CC_UPPER, CC_DIGIT},
        {'1', 0x70001, CC_DIGIT | CC_BINDIGIT | CC_OCTDIGIT},
        {'c', 0x70001, CC_HEXLETTER},
        {'g', 0x70001, 0},
        {'\t', CC_TAB | CC_SPACE, CC_TAB},
        {'\\', CC_BACKSLASH | CC_SLASH, CC_BACKSLASH},
        {0xD7, CC_LATIN1_UPPER | CC_LATIN1_LOWER, CC_LATIN1_UPPER},
        {0xF7, CC_LATIN1_UPPER | CC_LATIN1_LOWER, CC_LATIN1_LOWER},
        {0xFE, 0x3000001F, CC_HIGH},
        {0, CC_NUL | CC_OTHER, CC_NUL},
        {0, 0x7FFFFFFF, 0},
    };
    for (const InClassCase &c : cases)
        EXPECT_EQ(Char_InClass(c.ch, c.mask), c.expected) << "character " << c.ch;
}

TEST(CharInClass, LooksUpOnlyTheLowByte)
{
    // A signed char above 0x7F arrives sign-extended; it must still be read
    // as its byte value, never outside the table.
    const char eAcute = static_cast<char>(0xE9);
    EXPECT_EQ(Char_InClass(eAcute, 0xFFFFFFFF), CC_LATIN1_LOWER);
    // The low byte of 0x5741 is 0x41, 'A'; the upper byte is ignored.
    EXPECT_EQ(Char_InClass(0x5741u, CC_UPPER), CC_UPPER);
}
