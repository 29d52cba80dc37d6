// Hexadecimal text, byte patterns and dump lines.
#include "TextLib/HexText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Each byte may need four characters: two digits, a separator and a group blank. The spare 8 cover
// a leading colon and the terminator. The text is cut by the returned length, since without
// HEX_TERMINATE no NUL may be relied on.
std::string FromBytes(const Bytes &bytes, uint32_t flags)
{
    std::vector<char> buffer(bytes.size() * 4 + 8, 'Z');
    int n = Hex_FromBytesA(bytes.data(), buffer.data(), (int)bytes.size(), flags);
    if (flags & HEX_TERMINATE) {
        EXPECT_EQ(buffer[n], '\0');
    }
    return std::string(buffer.data(), (size_t)n);
}

// Each byte uses up at least one character of text, so strlen + 8 is enough even when the capacity
// in the flags is larger. That does not hold for flags that fill the rest of the capacity, as in
// the fill check of TextToBytes, which uses its own array.
Bytes ToBytes(const char *text, uint32_t flags, int *used = nullptr)
{
    Bytes buffer(strlen(text) + 8);
    buffer.resize((size_t)Hex_ToBytesA(buffer.data(), flags, text, used));
    return buffer;
}

} // namespace

TEST(HexText, BytesToText)
{
    const Bytes abcd = {0x0A, 0x0B, 0x0C, 0x0D};
    // The low bits of the flags give the bytes per blank-separated group and bits 8 and up the
    // separator. 0x10000000 drops the separator after the last byte but not the group's blank.
    // 0x40000000 reverses the bytes: all four without a unit size, or within each pair with 1 <<
    // 25, so 0A0B0C0D becomes 0B0A 0D0C.
    struct Case {
        Bytes bytes;
        uint32_t flags;
        const char *text;
    } cases[] = {
        {abcd, 0x80000000, "0A0B0C0D"},
        {abcd, ',' << 8 | 0x10000000, "0A,0B,0C,0D"},
        {abcd, ',' << 8, "0A,0B,0C,0D,"},
        {abcd, 2, "0A0B 0C0D "},
        {abcd, 0xC0000000, "0D0C0B0A"},
        {{0, 0, 1, 2}, 0xC0000000, "02010000"},
        {abcd, 0x20000000 | '-' << 8 | 1u << 25 | 0x10000000, ":0A0B-0C0D"},
        {abcd, 0x40000000 | ' ' << 8 | 1u << 25 | 0x10000000, "0B0A 0D0C"},
        {abcd, 2 | ',' << 8 | 0x10000000, "0A,0B, 0C,0D "},
        {abcd, 2 | ',' << 8 | 0x8000000 | 0x10000000, "0A,0B  0C,0D "},
        {{}, 0x80000000, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FromBytes(c.bytes, c.flags), c.text) << std::hex << c.flags;

    wchar_t wide[16];
    EXPECT_EQ(Hex_FromBytesW(abcd.data(), wide, 4, 0xC0000000), 8);
    EXPECT_STREQ(wide, L"0D0C0B0A");
}

TEST(HexText, TextToBytes)
{
    // The low bits of the flags limit the number of bytes, and used tells how many characters were
    // consumed. A lone digit is a byte of its own: abc gives AB and 0C. Reading stops at the first
    // character that the flags do not admit, so without 0x20000 the '-' in :0a 0B-0c ends it after
    // 6 characters. A single comma is accepted between bytes, so 1,,2 ends before the second one.
    struct Case {
        const char *text;
        uint32_t flags;
        Bytes bytes;
        int used;
    } cases[] = {
        {":0a 0B-0c", 16 | 0x20000, {0x0A, 0x0B, 0x0C}, 9},
        {":0a 0B-0c", 16, {0x0A, 0x0B}, 6},
        {"a b", 16, {0x0A, 0x0B}, 3},
        {"abc", 16, {0xAB, 0x0C}, 3},
        {"\"abc\"", 16 | 0x10000000, {0x61, 0x62, 0x63}, 5},
        {"\"abc\"", 16, {}, 0},
        {"  12 34  x", 16, {0x12, 0x34}, 9},
        {"123456", 2, {0x12, 0x34}, 4},
        {":12", 16 | 0x20000000, {}, 0},
        {"1,2.3:4", 16 | 0x10000 | 0x40000 | 0x80000, {1, 2, 3, 4}, 7},
        {"1 , 2", 16 | 0x80000, {1, 2}, 5},
        {"1,,2", 16 | 0x80000, {1}, 2},
    };
    for (const Case &c : cases) {
        // Starts at -1, a value no case expects, so a call that leaves it unset fails.
        int used = -1;
        EXPECT_EQ(ToBytes(c.text, c.flags, &used), c.bytes) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }

    unsigned char filled[4] = {};
    // The result counts the one byte read from the text, not the three that were filled with 0xFF.
    EXPECT_EQ(Hex_ToBytesA(filled, 4 | 0x40000000 | 0xFF << 20, "01", nullptr), 1);
    EXPECT_EQ(Bytes(filled, filled + 4), (Bytes{0x01, 0xFF, 0xFF, 0xFF}));

    unsigned char wide[4];
    EXPECT_EQ(Hex_ToBytesW(wide, 4 | 0x10000000, L"\"\x4E41\" 7f", nullptr), 2);
    EXPECT_EQ(Bytes(wide, wide + 2), (Bytes{0x41, 0x7F})) << "quoted units keep 8 bits";
}

TEST(HexText, BytesRoundTripThroughText)
{
    // The fixed seed makes a failure repeatable.
    std::mt19937 random(42);
    for (int length = 0; length <= 100; length++) {
        Bytes bytes((size_t)length);
        for (auto &b : bytes)
            b = (unsigned char)random();
        // Picks a group size from 0 to 4 and perhaps a blank as separator. The reader skips blanks
        // without further flags, so each of these layouts can be read back.
        uint32_t layout = (uint32_t)(random() % 5) | ((random() % 2) ? ' ' << 8 : 0);
        std::string text = FromBytes(bytes, layout | 0x80000000);
        int used = 0;
        ASSERT_EQ(ToBytes(text.c_str(), 0xFFFF, &used), bytes) << text;
        // Trailing blanks must be consumed as well, otherwise used falls short of the text.
        EXPECT_EQ(used, (int)text.size());
    }
}

TEST(HexText, Patterns)
{
    struct Case {
        const char *text;
        uint32_t flags;
        Bytes values, masks;
    } cases[] = {
        {"4A ?1", 16, {0x4A, 0x01}, {0xFF, 0x0F}},
        {"#1??0", 16, {0x08}, {0xF9}},
        {"#1??0 ", 16, {0x08}, {0x09}},
        {"4 ", 16, {0x04}, {0x0F}},
        {"4", 16, {0x04}, {0xFF}},
        {"#10101010 ff", 16, {0xAA, 0xFF}, {0xFF, 0xFF}},
        {"12#11", 16, {0x12, 0x03}, {0xFF, 0xFF}},
        {"A#1 ", 16, {0x0A, 0x01}, {0x0F, 0x01}},
        {"\"a?\"1", 16 | 0x10000000, {'a', 0, 0x01}, {0xFF, 0, 0xFF}},
        {"12 34 56", 2, {0x12, 0x34}, {0xFF, 0xFF}},
        {"12x34", 16, {0x12}, {0xFF}},
    };
    for (const Case &c : cases) {
        unsigned char values[16], masks[16];
        int n = Hex_ToPatternA(values, masks, c.flags, c.text, nullptr);
        EXPECT_EQ(Bytes(values, values + n), c.values) << c.text;
        EXPECT_EQ(Bytes(masks, masks + n), c.masks) << c.text;
    }
}

TEST(HexText, PatternsToText)
{
    auto write = [](Bytes values, Bytes masks, int capacity, uint32_t flags) {
        char buffer[128];
        memset(buffer, 'Z', sizeof buffer);
        int n = Hex_FromPatternA(buffer, capacity, values.data(), masks.data(),
                                 (int)values.size(), flags);
        if (flags & HEX_TERMINATE) {
            EXPECT_EQ(buffer[n], '\0');
        }
        return std::string(buffer, (size_t)n);
    };
    EXPECT_EQ(write({0x0A}, {0x0F}, 10, 0x80000000), "?A");
    // Mask 09 fixes only some bits of a digit, which a hexadecimal digit cannot express, so the
    // byte is written as eight binary places. Mask 0F in the case before works per digit and gives
    // ?A.
    EXPECT_EQ(write({0x08}, {0x09}, 20, 0x80000000), "#????1??0");
    EXPECT_EQ(write({0x08}, {0x09}, 20, 0x81000000), ":????1??0");
    EXPECT_EQ(write({0x08}, {0x09}, 1, 0x80000000), "");
    EXPECT_EQ(write({0x12, 0x34, 0x56}, {0xFF, 0xF0, 0xFF}, 64, 2 | ',' << 8), "12,3?, 56,");
    EXPECT_EQ(write({0x12, 0x34}, {0xFF, 0xFF}, 64, 1 | ',' << 8 | 0x10000000), "12, 34");
    EXPECT_EQ(write({0x12, 0x34}, {0xFF, 0xFF}, 64, 0x60000000), ":3412");
    EXPECT_EQ(write({0x12, 0x34, 0x56}, {0xFF, 0xFF, 0xFF}, 5, 0x80000000), "1234")
        << "an item that does not fit ends the text";

    // Text written from a pattern reads back as the same pattern.
    std::mt19937 random(5);
    for (int round = 0; round < 200; round++) {
        Bytes values(8), masks(8);
        for (int i = 0; i < 8; i++) {
            // Even rounds draw from 00, 55, AA and FF, which mixes fully open, fully fixed and
            // bitwise masks; odd rounds use arbitrary ones.
            masks[i] = (unsigned char)(round % 2 ? random() : (random() % 4) * 0x55 & 0xFF);
            // Open bits must be zero in the value, because the reader returns zero for them and
            // the comparison covers whole bytes.
            values[i] = (unsigned char)(random() & masks[i]);
        }
        std::string text = write(values, masks, 128, ' ' << 8 | 0x80000000);
        unsigned char v[8], m[8];
        ASSERT_EQ(Hex_ToPatternA(v, m, 8, text.c_str(), nullptr), 8) << text;
        EXPECT_EQ(Bytes(m, m + 8), masks) << text;
        EXPECT_EQ(Bytes(v, v + 8), values) << text;
    }
}

TEST(HexText, DumpLines)
{
    const unsigned char data[] = "Hi\x01\xFFzz";
    char line[128];
    // 0x400 gives the address four hexadecimal digits and 0x2000 adds it in decimal: 1A0 is 416.
    // The control byte 01 shows as a dot, while FF is kept as it is.
    int length = Hex_DumpLineA(line, 0x1A0, data, 4, 4,
                               0x400 | 0x2000 | DUMP_BLANK_SEPARATOR | 1 << 16 | 1 << 20);
    EXPECT_EQ(length, (int)strlen(line));
    EXPECT_STREQ(line, "01A0 416 48 69 01 FF Hi.\xFF");

    // A short last line is padded so that its text column lines up.
    Hex_DumpLineA(line, 0x1A4, data + 4, 2, 4, 0x400 | DUMP_BLANK_SEPARATOR | 1 << 16 | 1 << 20);
    EXPECT_STREQ(line, "01A4 7A 7A       zz  ");

    // Three of four bytes are present; two blanks stand in for the missing one, so the closing tab
    // comes where it would on a full line.
    Hex_DumpLineA(line, 0x10, data, 3, 4, 2 | 0x200 | DUMP_ADDRESS_H | DUMP_DECIMAL_PARENS |
                  3u << 28 | DUMP_FILL_TABS | 1 << 16 | 1 << 20 | DUMP_NO_TEXT);
    EXPECT_STREQ(line, "10h(016)\t4869 01  \t");

    // A negative byte count gives a line without bytes, still padded to full length.
    Hex_DumpLineA(line, 0, data, -1, 2, 0x100);
    EXPECT_STREQ(line, "0      ");

    wchar_t wide[64];
    Hex_DumpLineW(wide, 0xFF, data, 2, 2, 0x200 | 1 << 16);
    EXPECT_STREQ(wide, L"FF 4869Hi");
}
