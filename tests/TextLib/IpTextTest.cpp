/*
 * Runs tables of IPv4 and IPv6 texts through the parsers, the checker and the formatters,
 * comparing values, text and character counts. In these tables the narrow and wide forms get the
 * same input, converted by Widen, and must meet one expected result. FromGroups, Mapped and
 * Invalid build the expected 16-byte records, and Bytes4 the IPv4 values, in network byte order.
 * The last test closes the loop by formatting random addresses and parsing the text again. The
 * static-buffer test depends on the exact number of calls made before each check.
 */
#include "TextLib/IpText.h"

#include "WideText.h"

#include <gtest/gtest.h>

#include <string.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Expected in two roles: the address left by a failed IPv4 parse, and the number when neither a
// suffix nor a port was asked for.
const uint32_t kAllOnes = 0xFFFFFFFFu;

// Copies the bytes in written order, so the value is in network order on any machine; on a
// little-endian one Bytes4(1, 2, 3, 4) is 0x04030201. Cases with IP_HOST_ORDER use plain literals
// such as 0xC0A8010A instead.
uint32_t Bytes4(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t value;
    memcpy(&value, bytes, 4);
    return value;
}

// Stores each group high byte first, so 0xFE80 becomes the bytes FE, 80. Groups left off the end
// stay zero, which makes FromGroups({1}) the record of "1::"; groups after the eighth are ignored.
IpAddress16 FromGroups(const std::vector<uint16_t> &groups)
{
    IpAddress16 record = {};
    for (size_t g = 0; g < 8 && g < groups.size(); g++) {
        record.bytes[2 * g] = uint8_t(groups[g] >> 8);
        record.bytes[2 * g + 1] = uint8_t(groups[g]);
    }
    return record;
}

// Sixteen FF bytes are what the 16-byte parsers must leave behind for a text they reject.
IpAddress16 Invalid()
{
    IpAddress16 record;
    memset(record.bytes, 0xFF, 16);
    return record;
}

// Builds ::ffff:a.b.c.d, the record the 16-byte parsers give for plain IPv4 text. Two parts share
// a group: 1 and 2 become 0x0102.
IpAddress16 Mapped(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return FromGroups({0, 0, 0, 0, 0, 0xFFFF, uint16_t(a << 8 | b), uint16_t(c << 8 | d)});
}

TEST(IpText, ParseV4)
{
    struct Case {
        const char *text;
        unsigned flags;
        uint32_t address;
        // With IP_SUFFIX this is a mask in the byte order of the address, with IP_PORT added the
        // bare prefix length (8 for /8), and with IP_READ_PORT the port. A suffix over 32 gives
        // all ones but does not spoil the address.
        uint32_t number;
        int used;
    } const cases[] = {
        {"192.168.1.10", 0, Bytes4(0xC0, 0xA8, 1, 10), kAllOnes, 12},
        {"192.168.1.10", IP_HOST_ORDER, 0xC0A8010A, kAllOnes, 12},
        {"1..2.3", 0, Bytes4(1, 0, 2, 3), kAllOnes, 6}, // an empty part reads as 0
        {"1.2.3", 0, kAllOnes, kAllOnes, 5},
        {"1.2.3.256", 0, kAllOnes, kAllOnes, 9},
        {"1.2.3.4294967297", 0, kAllOnes, kAllOnes, 16}, // would wrap to 1
        {"  1.2.3.4", 0, kAllOnes, kAllOnes, 0},
        {"  1.2.3.4 \t x", IP_BLANK_BEFORE | IP_BLANK_AFTER, Bytes4(1, 2, 3, 4), kAllOnes, 12},
        // Masks as in the usual notation: /8 is 255.0.0.0.
        {"10.0.0.1/8", IP_SUFFIX, Bytes4(10, 0, 0, 1), Bytes4(0xFF, 0, 0, 0), 10},
        {"10.0.0.1/24", IP_SUFFIX | IP_HOST_ORDER, 0x0A000001, 0xFFFFFF00, 11},
        {"10.0.0.1/0", IP_SUFFIX, Bytes4(10, 0, 0, 1), 0, 10},
        {"10.0.0.1/32", IP_SUFFIX, Bytes4(10, 0, 0, 1), kAllOnes, 11},
        {"10.0.0.1/33", IP_SUFFIX, Bytes4(10, 0, 0, 1), kAllOnes, 11},
        {"10.0.0.1/8", 0, Bytes4(10, 0, 0, 1), kAllOnes, 8},
        {"10.0.0.1/8", IP_SUFFIX | IP_PORT, Bytes4(10, 0, 0, 1), 8, 10},
        {"10.0.0.1:80", IP_READ_PORT, Bytes4(10, 0, 0, 1), 80, 11},
        {"10.0.0.1:", IP_READ_PORT, Bytes4(10, 0, 0, 1), 0, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::wstring wide = Widen(c.text);
        // Zero differs from the all-ones results, so a parser that fails without writing its
        // outputs is noticed.
        uint32_t address = 0, number = 0, wideAddress = 0, wideNumber = 0;
        EXPECT_EQ(Ip_ParseV4A(c.text, &address, &number, c.flags), c.used);
        EXPECT_EQ(Ip_ParseV4W(wide.c_str(), &wideAddress, &wideNumber, c.flags), c.used);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(wideAddress, c.address);
        EXPECT_EQ(wideNumber, c.number);
    }
    // Both outputs are optional; the count alone then reports the result.
    EXPECT_EQ(Ip_ParseV4A("1.2.3.4", nullptr, nullptr, 0), 7);
}

TEST(IpText, ParseBothKinds)
{
    struct Case {
        const char *text;
        unsigned flags;
        IpAddress16 record;
        // Unlike in the IPv4-only parser, IP_SUFFIX gives a prefix length and not a mask, and the
        // value is 0 when there is no number or it is out of range, as for /33 or /129.
        uint32_t number;
        // For rejected text this is the stopping point: "1:2:3:4:5:6:7:8:9" stops after the eighth
        // group, at 15. A port after an IPv6 address needs brackets, since in "fe80::1:8080" the
        // 8080 is read as the last group.
        int used;
    } const cases[] = {
        {"::1", 0, FromGroups({0, 0, 0, 0, 0, 0, 0, 1}), 0, 3},
        {"1::", 0, FromGroups({1}), 0, 3},
        {"::", 0, FromGroups({}), 0, 2},
        {"fe80::12:abcd", 0, FromGroups({0xFE80, 0, 0, 0, 0, 0, 0x12, 0xABCD}), 0, 13},
        {"1:2:3:4:5:6:7:8", 0, FromGroups({1, 2, 3, 4, 5, 6, 7, 8}), 0, 15},
        {"::ffff:1.2.3.4", 0, Mapped(1, 2, 3, 4), 0, 14},
        {"1:2:3:4:5:6:1.2.3.4", 0, FromGroups({1, 2, 3, 4, 5, 6, 0x102, 0x304}), 0, 19},
        {"1.2.3.4", 0, Mapped(1, 2, 3, 4), 0, 7},
        {" [1.2.3.4]:80 ", IP_BLANK_BEFORE | IP_BLANK_AFTER | IP_BRACKETS | IP_READ_PORT,
         Mapped(1, 2, 3, 4), 80, 14},
        {"1.2.3.4:80", IP_READ_PORT, Mapped(1, 2, 3, 4), 80, 10},
        {"10.0.0.1/8", IP_SUFFIX, Mapped(10, 0, 0, 1), 8, 10},
        {"10.0.0.1/33", IP_SUFFIX, Mapped(10, 0, 0, 1), 0, 11},
        {"[fe80::1]:8080", IP_BRACKETS | IP_READ_PORT, FromGroups({0xFE80, 0, 0, 0, 0, 0, 0, 1}),
         8080, 14},
        {"fe80::1:8080", IP_READ_PORT, FromGroups({0xFE80, 0, 0, 0, 0, 0, 1, 0x8080}), 0, 12},
        // IPv6 prefixes reach 128.
        {"2001:db8::/64", IP_SUFFIX, FromGroups({0x2001, 0xDB8}), 64, 13},
        {"2001:db8::/129", IP_SUFFIX, FromGroups({0x2001, 0xDB8}), 0, 14},
        {"[2001:db8::/48]", IP_SUFFIX | IP_BRACKETS, FromGroups({0x2001, 0xDB8}), 48, 15},
        // Invalid forms.
        {"1:2:3:4:5:6:7:8:9", 0, Invalid(), 0, 15},
        {"1:2:3:4:5:6:7", 0, Invalid(), 0, 13},
        {"1:2:3:4:5:6:7::8", 0, Invalid(), 0, 16},
        {"1::2::3", 0, Invalid(), 0, 4},
        {":::", 0, Invalid(), 0, 2},
        {":1::", 0, Invalid(), 0, 0},
        {"1:", 0, Invalid(), 0, 2},
        {"12345::1", 0, Invalid(), 0, 0}, // a group of five digits
        {"1:2:3:4:5:6:7:1.2.3.4", 0, Invalid(), 0, 14},
        {"::1.2.3.256", 0, Invalid(), 0, 11},
        {"[fe80::1", IP_BRACKETS, Invalid(), 0, 8},
        {"1.2.3", 0, Invalid(), 0, 5},
        {"xyz", 0, Invalid(), 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const std::wstring wide = Widen(c.text);
        // The records start unset, so the comparisons hold only if the parser writes all 16 bytes,
        // for invalid text too.
        IpAddress16 record, wideRecord;
        // 99 is no expected result, so a 0 shows that the parser wrote the number.
        uint32_t number = 99, wideNumber = 99;
        EXPECT_EQ(Ip_ParseA(c.text, &record, &number, c.flags), c.used);
        EXPECT_EQ(Ip_ParseW(wide.c_str(), &wideRecord, &wideNumber, c.flags), c.used);
        EXPECT_EQ(memcmp(record.bytes, c.record.bytes, 16), 0);
        EXPECT_EQ(memcmp(wideRecord.bytes, c.record.bytes, 16), 0);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(wideNumber, c.number);
    }

    // Host order: each group as a machine 16-bit value.
    IpAddress16 record;
    Ip_ParseA("::102", &record, nullptr, IP_HOST_ORDER);
    uint16_t last;
    // The last group starts at byte 14. In network order its bytes would be 01, 02, which a
    // little-endian machine reads as 0x201.
    memcpy(&last, record.bytes + 14, 2);
    EXPECT_EQ(last, 0x102);
}

TEST(IpText, Check)
{
    struct Case {
        const char *text;
        unsigned flags;
        uint32_t result;
    } const cases[] = {
        {"1.2.3.4", 0, 7 | IP_KIND_V4},
        {"1.2.3.999 and more", 0, 9 | IP_KIND_V4}, // the form only
        {"::1", 0, 3 | IP_KIND_V6},
        {"1::", 0, 3 | IP_KIND_V6},
        {"::", 0, 2 | IP_KIND_V6},
        {"1:2:3:4:5:6:7:8", 0, 15 | IP_KIND_V6},
        {"::ffff:1.2.3.4", 0, 14 | IP_KIND_V6},
        {"1.2.3.4/24", 0, 10 | IP_KIND_V4 | IP_KIND_SUFFIX},
        {"1.2.3.4:80 ", IP_BLANK_AFTER, 11 | IP_KIND_V4 | IP_KIND_PORT},
        {" [::1]:80", IP_BLANK_BEFORE | IP_BRACKETS,
         9 | IP_KIND_V6 | IP_KIND_BRACKETS | IP_KIND_PORT},
        {":::", 0, 2},
        {"1.2.3.4x", 0, 7},
        {"1.2.3", 0, 5},
        {"1:2", 0, 3},
        {"abc", 0, 3},
        {"1::2::3", 0, 4},
        {"[::1", IP_BRACKETS, 4},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Ip_CheckA(c.text, c.flags), c.result) << c.text;
        EXPECT_EQ(Ip_CheckW(Widen(c.text).c_str(), c.flags), c.result) << c.text;
    }
}

// The longest run of zero groups becomes "::", the first one on a tie, even if it is a single
// group: 1:0:2:0:3:0:4:0 is written 1::2:0:3:0:4:0. A port puts an IPv6 address in brackets by
// itself, a suffix number of 0 is left out, and IPv4 text ignores IP_BRACKETS. A port keeps its
// low 16 bits, so 0x10050 prints as 80.
TEST(IpText, Format)
{
    struct Case {
        IpAddress16 record;
        uint32_t number;
        unsigned flags;
        const char *text;
    } const cases[] = {
        {FromGroups({0, 0, 0, 0, 0, 0, 0, 1}), 0, 0, "::1"},
        {FromGroups({}), 0, 0, "::"},
        {FromGroups({1, 0, 0, 2, 0, 0, 0, 3}), 0, 0, "1:0:0:2::3"},
        {FromGroups({1, 0, 2, 0, 3, 0, 4, 0}), 0, 0, "1::2:0:3:0:4:0"},
        {FromGroups({1, 2, 3, 4, 5, 6, 7, 8}), 0, 0, "1:2:3:4:5:6:7:8"},
        {FromGroups({0xFE80, 0, 0, 0, 0, 0, 0, 0xABCD}), 80, IP_PORT, "[FE80::ABCD]:80"},
        {FromGroups({0x2001, 0xDB8}), 64, IP_SUFFIX, "2001:DB8::/64"},
        {FromGroups({0x2001, 0xDB8}), 64, IP_SUFFIX | IP_BRACKETS, "[2001:DB8::/64]"},
        {FromGroups({0x2001, 0xDB8}), 0, IP_SUFFIX | IP_BRACKETS, "[2001:DB8::]"},
        {FromGroups({0, 0, 0, 0, 0, 0, 0, 1}), 0, IP_BLANK_BEFORE | IP_BLANK_AFTER, " ::1 "},
        {Mapped(1, 2, 3, 4), 0, IP_BRACKETS, "1.2.3.4"},
        {Mapped(1, 2, 3, 4), 0x10050, IP_PORT, "1.2.3.4:80"},
        {FromGroups({0xD93B, 0x3BD9}), 0, 0, "0.0.0.0"},
    };
    for (const Case &c : cases) {
        char narrow[IP_TEXT_MAX];
        wchar_t wide[IP_TEXT_MAX];
        // The formatters return the length without the terminator, as strlen does.
        const int length = int(strlen(c.text));
        EXPECT_EQ(Ip_FormatA(narrow, &c.record, c.number, c.flags), length) << c.text;
        EXPECT_STREQ(narrow, c.text);
        EXPECT_EQ(Ip_FormatW(wide, &c.record, c.number, c.flags), length) << c.text;
        EXPECT_EQ(std::wstring(wide), Widen(c.text));
    }

    // A tagged record holds an IPv4 address in bytes 4 to 7.
    IpAddress16 tagged = {};
    memcpy(tagged.bytes, &IP_V4_TAG, 4);
    const uint8_t address[4] = {9, 8, 7, 6};
    memcpy(tagged.bytes + 4, address, 4);
    char text[IP_TEXT_MAX];
    // The tag makes the record print as IPv4, so the brackets are dropped here as they are for a
    // mapped address.
    Ip_FormatA(text, &tagged, 24, IP_SUFFIX | IP_BRACKETS);
    EXPECT_STREQ(text, "9.8.7.6/24");
}

TEST(IpText, FormatV4)
{
    char text[IP_TEXT_MAX];
    wchar_t wide[IP_TEXT_MAX];
    struct Case {
        uint32_t address;
        uint32_t number;
        // IP_PORT wins when IP_SUFFIX is also set: 0x12345 is cut to 0x2345, which is 9029.
        unsigned flags;
        const char *text;
    } const cases[] = {
        {Bytes4(192, 168, 1, 10), 0, 0, "192.168.1.10"},
        {0xC0A8010A, 0, IP_HOST_ORDER, "192.168.1.10"},
        {Bytes4(1, 2, 3, 4), 24, IP_SUFFIX, "1.2.3.4/24"},
        {Bytes4(1, 2, 3, 4), 24, 0, "1.2.3.4"},
        {Bytes4(1, 2, 3, 4), 0x12345, IP_PORT | IP_SUFFIX, "1.2.3.4:9029"}, // the low 16 bits
        {Bytes4(255, 255, 255, 255), 0, IP_BLANK_BEFORE | IP_BLANK_AFTER, " 255.255.255.255 "},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(Ip_FormatV4A(text, c.address, c.number, c.flags), int(strlen(c.text)));
        EXPECT_STREQ(text, c.text);
        Ip_FormatV4W(wide, c.address, c.number, c.flags);
        EXPECT_EQ(std::wstring(wide), Widen(c.text));
    }

    // The suffix of a mask is its length in the usual notation.
    const uint32_t mask24 = Bytes4(0xFF, 0xFF, 0xFF, 0), mask16 = 0xFFFF0000, zero = 0;
    const uint32_t net = Bytes4(10, 0, 0, 0);
    Ip_FormatV4MaskA(text, net, &mask24, IP_SUFFIX);
    EXPECT_STREQ(text, "10.0.0.0/24");
    Ip_FormatV4MaskW(wide, 0x0A000000, &mask16, IP_SUFFIX | IP_HOST_ORDER);
    EXPECT_EQ(std::wstring(wide), L"10.0.0.0/16");
    // A null mask means no suffix. The zero mask below prints the same text, so "/0" is not
    // written.
    Ip_FormatV4MaskA(text, net, nullptr, IP_SUFFIX);
    EXPECT_STREQ(text, "10.0.0.0");
    Ip_FormatV4MaskA(text, net, &zero, IP_SUFFIX);
    EXPECT_STREQ(text, "10.0.0.0");
}

TEST(IpText, StaticFormsRotateThroughEightBuffers)
{
    const char *first = Ip_FormatV4StaticA(Bytes4(1, 1, 1, 1), 0, 0);
    const IpAddress16 loopback = FromGroups({0, 0, 0, 0, 0, 0, 0, 1});
    // The first call and these seven fill the eight buffers, which the IPv4 and the 16-byte narrow
    // forms share.
    for (int i = 0; i < 7; i++)
        Ip_FormatStaticA(&loopback, 0, 0);
    EXPECT_STREQ(first, "1.1.1.1");
    // The ninth call comes back to the first buffer and overwrites it. A returned pointer
    // therefore keeps its text through the next seven calls only.
    EXPECT_EQ(Ip_FormatStaticA(&loopback, 0, 0), first);
    EXPECT_STREQ(first, "::1");

    const wchar_t *wide = Ip_FormatStaticW(&loopback, 0, 0);
    EXPECT_EQ(std::wstring(wide), L"::1");
    EXPECT_EQ(std::wstring(Ip_FormatV4StaticW(Bytes4(1, 2, 3, 4), 8, IP_SUFFIX)), L"1.2.3.4/8");
    // The IPv4 call in between took another buffer, so the earlier wide result is intact.
    EXPECT_EQ(std::wstring(wide), L"::1");
}

// Random addresses, with runs of zero groups of every length, read back from
// their text to the same record; the checker takes the whole text.
TEST(IpText, FormatAndParseRoundTrip)
{
    // A fixed seed repeats the same addresses in each run, so a failure can be reproduced.
    std::mt19937 random(1452);
    for (int i = 0; i < 3000; i++) {
        std::vector<uint16_t> groups(8);
        for (uint16_t &g : groups)
            g = uint16_t(random() % 3 == 0 ? 0 : random() & 0xFFFF);
        const IpAddress16 record = FromGroups(groups);
        const uint32_t port = random() % 65536;
        char text[IP_TEXT_MAX];
        // IP_PORT brackets IPv6 but not IPv4 text, which lets the first character tell the two
        // apart below.
        const int length = Ip_FormatA(text, &record, port, IP_PORT);
        IpAddress16 back;
        uint32_t number = 0;
        ASSERT_EQ(Ip_ParseA(text, &back, &number, IP_BRACKETS | IP_READ_PORT), length) << text;
        const bool mapped = text[0] != '[';
        // IPv4 text reads back as a mapped record, while the formatter also accepts tagged ones,
        // so the bytes are compared for IPv6 only.
        if (!mapped) {
            ASSERT_EQ(memcmp(back.bytes, record.bytes, 16), 0) << text;
        }
        ASSERT_EQ(number, port) << text;
        // The mask strips the IP_KIND flags and leaves the count.
        ASSERT_EQ(Ip_CheckA(text, IP_BRACKETS) & IP_CHECK_COUNT_MASK, uint32_t(length)) << text;

        const uint32_t v4 = uint32_t(random());
        Ip_FormatV4A(text, v4, 0, 0);
        uint32_t v4Back = 0;
        ASSERT_EQ(Ip_ParseV4A(text, &v4Back, nullptr, 0), int(strlen(text)));
        ASSERT_EQ(v4Back, v4) << text;
    }
}

} // namespace
