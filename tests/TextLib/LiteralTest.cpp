/*
 * Tests the reading and writing of C string and character literals, including cut output, UTF-8
 * and UTF-16. Fixed cases pin down the exact text, the lengths and the consumed counts.
 * CompilerReads is a second, independent reader: text from the writer goes through it as well as
 * through the library's own reader, and both must give the original bytes. This matters because a
 * compiler lets a hexadecimal escape run on over following digits, while the library's reader
 * stops after three.
 */
#include "TextLib/Literal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Reads adjacent C string literals the way a C compiler does: a hexadecimal
// escape takes every hexadecimal digit that follows.  Returns false for an
// escape whose value does not fit a byte.
bool CompilerReads(const std::string &source, std::string &bytes)
{
    bytes.clear();
    size_t i = 0;
    // isxdigit needs a value in the range of unsigned char; a plain char from 0x80 up may be
    // negative.
    auto hex = [](char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; };
    // Each pass reads one quoted literal. The next must start right after the closing quote, since
    // anything else between them returns false.
    while (i < source.size()) {
        if (source[i++] != '"')
            return false;
        while (i < source.size() && source[i] != '"') {
            char c = source[i++];
            if (c != '\\') {
                bytes += c;
                continue;
            }
            char e = source[i++];
            unsigned long value = 0;
            if (e == 'x') {
                size_t start = i;
                while (i < source.size() && hex(source[i]))
                    i++;
                // All the digits go into one value, so \x0015 is 0x15, but \x001 before a closing
                // quote is 1. std::stoul throws if no digit follows the x.
                value = std::stoul(source.substr(start, i - start), nullptr, 16);
            } else if (e >= '0' && e <= '7') {
                value = e - '0';
                // An octal escape ends after three digits: \0015 is the byte 1 and then the
                // character 5.
                for (int k = 0; k < 2 && source[i] >= '0' && source[i] <= '7'; k++)
                    value = value * 8 + (source[i++] - '0');
            } else {
                // The two strings match by position: the letter at index 3, n, stands for the
                // newline at index 3.
                const std::string from = "abtnvfr\"'?\\", to = "\a\b\t\n\v\f\r\"'?\\";
                size_t at = from.find(e);
                if (at == std::string::npos)
                    return false;
                value = static_cast<unsigned char>(to[at]);
            }
            // \777 is 511 and is refused here, while the library's decoder gives 0xFF for it.
            if (value > 0xFF)
                return false;
            bytes += char(value);
        }
        i++; // closing quote
    }
    return true;
}

// At most three hexadecimal digits are taken: \x4142 uses five characters for 0x414, of which the
// narrow form keeps the low byte, 0x14. An unknown escape yields the backslash alone and uses one
// character, so the next character is read on its own.
TEST(Literal, DecodeEscape)
{
    struct Case {
        const char *text;
        int value;
        int used;
    } cases[] = {
        {"a", 'a', 1},       {"\\q", '\\', 1},     {"\\x41", 65, 4},  {"\\x4142", 0x14, 5},
        {"\\101", 65, 4},    {"\\0", 0, 2},        {"\\08", 0, 2},    {"\\x", 0, 2},
        {"\\xg", 0, 2},      {"\\n", 10, 2},       {"\\\"", '"', 2},  {"\\?", '?', 2},
        {"\\777", 0xFF, 4},  {"\\XfF", 255, 4},    {"\\\xE4", '\\', 1}, {"\xE4", 0xE4, 1},
    };
    for (const Case &c : cases) {
        int used = -1;
        EXPECT_EQ(Lit_DecodeEscapeA(c.text, &used), c.value) << c.text;
        EXPECT_EQ(used, c.used) << c.text;
    }
    int used = -1;
    // The wide form has room for the full three-digit value.
    EXPECT_EQ(Lit_DecodeEscapeW(L"\\x4142", &used), 0x414);
    EXPECT_EQ(used, 5);
    EXPECT_EQ(Lit_DecodeEscapeW(L"\\777", &used), 0xFF);
    EXPECT_EQ(Lit_DecodeEscapeW(L"\x263A", nullptr), 0x263A);
}

TEST(Literal, UnescapeQuotesCapacityAndOutputForms)
{
    char out[16];
    int used = -1;
    // Capacity and flags share one argument. The result leaves out the terminator, and used ends
    // after the closing quote, before " more".
    EXPECT_EQ(Lit_UnescapeA(out, sizeof out, "\"a\\\"b\" more", &used), 3);
    EXPECT_EQ(std::string(out), "a\"b");
    EXPECT_EQ(used, 6);

    EXPECT_EQ(Lit_UnescapeA(out, sizeof out | LIT_NO_QUOTES, "\"a\\tb\"", &used), 5);
    EXPECT_EQ(std::string(out), "\"a\tb\"");
    EXPECT_EQ(used, 6);

    // Literals written one after the other read as one.
    EXPECT_EQ(Lit_UnescapeA(out, sizeof out, "\"\\x01\"\"5\"x", &used), 2);
    EXPECT_EQ(std::string(out), "\x01" "5");
    EXPECT_EQ(used, 9);

    memset(out, '#', sizeof out);
    EXPECT_EQ(Lit_UnescapeA(out, 3, "abcde", &used), 3);
    EXPECT_EQ(std::string(out, 4), "abc#"); // filled: no terminator
    EXPECT_EQ(used, 3);

    // The raw byte and the escape both stand for U+00E4, and each takes two bytes in UTF-8, which
    // fills the capacity exactly.
    EXPECT_EQ(Lit_UnescapeA(out, 4 | LIT_UTF8, "\xE4\\xE4", &used), 4);
    EXPECT_EQ(std::string(out, 4), "\xC3\xA4\xC3\xA4");
    // A character whose UTF-8 sequence does not fit is not cut: it ends the output.
    memset(out, '#', sizeof out);
    EXPECT_EQ(Lit_UnescapeA(out, 3 | LIT_UTF8, "ab\xE4z", &used), 2);
    EXPECT_EQ(std::string(out, 4), std::string("ab\0#", 4));
    EXPECT_EQ(used, 2);

    uint16_t units[4];
    memset(units, 0xEE, sizeof units);
    // Capacity and result are in bytes even for UTF-16: three units give 6. The 0xEE filling shows
    // that the zero in the fourth unit was written.
    EXPECT_EQ(Lit_UnescapeW(units, sizeof units | LIT_UTF16, L"\"\x263A\\x41\\n\"", &used), 6);
    EXPECT_EQ(units[0], 0x263A);
    EXPECT_EQ(units[1], 0x41);
    EXPECT_EQ(units[2], 10);
    EXPECT_EQ(units[3], 0);
    // Without an output flag a wide character is cut to its low byte: 0x263A becomes 0x3A.
    EXPECT_EQ(Lit_UnescapeW(out, 8, L"\x263Ax", nullptr), 2);
    EXPECT_EQ(std::string(out), "\x3Ax");
    EXPECT_EQ(Lit_UnescapeW(out, 8 | LIT_UTF8, L"\x263A", nullptr), 3);
    EXPECT_EQ(std::string(out), "\xE2\x98\xBA");
}

TEST(Literal, EscapeForms)
{
    char out[64];
    const char bytes[] = {'A', '\r', '\n', 0x01, '5'};
    // After a hexadecimal escape a hexadecimal digit starts a new literal.
    EXPECT_EQ(Lit_EscapeA(out, sizeof out, bytes, 5, 0), 15);
    EXPECT_STREQ(out, "\"A\\r\\n\\x001\"\"5\"");
    EXPECT_EQ(Lit_EscapeA(out, sizeof out, bytes, 5, LIT_SHORT_HEX), 14);
    EXPECT_STREQ(out, "\"A\\r\\n\\x01\"\"5\"");
    // g is no hexadecimal digit, so the literal goes on after \x001. The byte 0xE4 is copied as it
    // is.
    EXPECT_EQ(Lit_EscapeA(out, sizeof out, "\x01g\t\"\\\xE4", 6, 0), 15);
    EXPECT_STREQ(out, "\"\\x001g\\t\\\"\\\\\xE4\"");
    // With LIT_BASIC_ESCAPES a tab becomes hexadecimal, while \r and the quote keep their short
    // escapes.
    EXPECT_EQ(Lit_EscapeA(out, sizeof out, "\t\r\"", 3, LIT_BASIC_ESCAPES | LIT_NO_QUOTES), 9);
    EXPECT_STREQ(out, "\\x009\\r\\\"");
    EXPECT_EQ(Lit_EscapeA(out, sizeof out, "\\\n", 2, LIT_HEX_ESCAPES | LIT_SHORT_HEX), 10);
    EXPECT_STREQ(out, "\"\\x5C\\x0A\"");

    // UTF-8 and UTF-16 sources; the 8-bit writer leaves out what it cannot hold.
    EXPECT_EQ(Lit_EscapeA(out, sizeof out, "a\xC3\xA4\xE2\x82\xAC" "b", 7, LIT_UTF8), 5);
    EXPECT_STREQ(out, "\"a\xE4" "b\"");
    const wchar_t wide[] = L"\x263A\n";
    wchar_t wout[16];
    EXPECT_EQ(Lit_EscapeW(wout, 16, wide, 5, LIT_UTF16), 5); // the odd last byte is ignored
    EXPECT_STREQ(wout, L"\"\x263A\\n\"");
    // A code point beyond U+FFFF is written as its surrogate pair.
    EXPECT_EQ(Lit_EscapeW(wout, 16, "\xF0\x9F\x98\x80", 4, LIT_UTF8 | LIT_NO_QUOTES), 2);
    EXPECT_STREQ(wout, L"\xD83D\xDE00");
}

TEST(Literal, EscapeNeverOverrunsOrBreaksAnEscape)
{
    // Both control bytes come before a hexadecimal digit, c and 7, so the cut can also fall where
    // one literal ends and the next begins.
    const char text[] = "ab\x01" "cd\n\x02" "7";
    for (uint32_t flags : {0u, uint32_t(LIT_SHORT_HEX), uint32_t(LIT_NO_QUOTES)}) {
        for (int size = 0; size < 24; size++) {
            char out[32];
            memset(out, '#', sizeof out);
            int length = Lit_EscapeA(out, size, text, 8, flags);
            SCOPED_TRACE("size " + std::to_string(size) + " flags " + std::to_string(flags));
            ASSERT_LE(length, size > 0 ? size - 1 : 0);
            // The byte just past the given size must keep its filling.
            EXPECT_EQ(out[size], '#');
            if (size == 0)
                continue;
            EXPECT_EQ(out[length], 0);
            std::string written(out, length);
            if (!(flags & LIT_NO_QUOTES)) {
                // Two quotes and a terminator need three characters; with less room the result is
                // an empty string.
                if (size < 3) {
                    EXPECT_EQ(length, 0);
                    continue;
                }
                ASSERT_GE(length, 2);
                EXPECT_EQ(written.back(), '"');
                std::string decoded;
                EXPECT_TRUE(CompilerReads(written, decoded)) << written;
                // Cut output must still decode to a prefix of the source, so no character is
                // written in part.
                EXPECT_EQ(decoded, std::string(text, decoded.size())) << written;
            }
            // An odd run of backslashes at the end would be half an escape. If there is no other
            // character, npos wraps around and the result is the whole length.
            size_t backslashes = written.size() - written.find_last_not_of('\\') - 1;
            EXPECT_EQ(backslashes % 2, 0u) << written;
        }
    }
}

// Everything the writer produces is read back to the same bytes, by the
// library's reader and by a compiler's reading of hexadecimal escapes.
TEST(Literal, RoundTripOverAllBytes)
{
    std::string all;
    for (int c = 0; c < 256; c++)
        all += char(c);
    std::string mixed;
    std::mt19937 random(42);
    // Mostly hexadecimal digits mixed with characters that need escapes, so that digits often
    // follow an escape and force a new literal.
    const char hexish[] = "0123456789abcdefABCDEFgx\x01\x1F\t\"\\";
    for (int i = 0; i < 2000; i++)
        mixed += i % 3 ? hexish[random() % (sizeof hexish - 1)] : char(random() % 256);

    for (const std::string &bytes : {all, mixed}) {
        for (uint32_t flags : {0u, uint32_t(LIT_SHORT_HEX), uint32_t(LIT_HEX_ESCAPES),
                               uint32_t(LIT_BASIC_ESCAPES | LIT_SHORT_HEX)}) {
            // A byte needs at most an escape such as \x001 and a literal break, 5 + 2 characters;
            // the 3 covers the outer quotes and the terminator.
            std::vector<char> literal(bytes.size() * 8 + 3);
            int length = Lit_EscapeA(literal.data(), int(literal.size()), bytes.data(),
                                     int(bytes.size()), flags);
            std::string text(literal.data(), length);
            std::string compiled;
            ASSERT_TRUE(CompilerReads(text, compiled)) << flags;
            EXPECT_EQ(compiled, bytes) << flags;

            std::vector<char> back(bytes.size() + 1);
            int used = -1;
            int n = Lit_UnescapeA(back.data(), uint32_t(back.size()), literal.data(), &used);
            EXPECT_EQ(std::string(back.data(), n), bytes) << flags;
            // The reader must go through all the adjacent literals, not just the first.
            EXPECT_EQ(used, length);
        }
    }
}

// Flag 0 writes a whole character constant in single quotes, flag 1 the inside of a string literal
// without quotes. Each form escapes just its own kind of quote.
TEST(Literal, FromChar)
{
    struct Case {
        unsigned ch;
        int flags;
        const char *text;
    } cases[] = {
        {9, 0, "'\\t'"},     {'a', 0, "'a'"},  {'\'', 0, "'\\''"}, {'"', 1, "\\\""},
        {'\\', 1, "\\\\"},   {1, 0, "'\\x01'"}, {0x1B, 0, "'\\x1B'"}, {0xE4, 1, "\xE4"},
        // Inside a string literal: octal, which no following digit extends.
        {1, 1, "\\001"},     {0x1B, 1, "\\033"}, {0, 1, "\\000"},   {13, 1, "\\r"},
    };
    for (const Case &c : cases) {
        char out[8];
        EXPECT_EQ(Lit_FromCharA(c.ch, out, c.flags), int(strlen(c.text))) << c.text;
        EXPECT_STREQ(out, c.text);
    }
    wchar_t wide[8];
    EXPECT_EQ(Lit_FromCharW(0x263A, wide, 0), 3);
    EXPECT_STREQ(wide, L"'\x263A'");

    // Characters written one after the other form a literal a compiler reads right.
    std::string literal = "\"";
    // Each control byte but the newline comes before a hexadecimal digit. The 7 after 0x1B is an
    // octal digit too, but \033 already has its three.
    const std::string bytes = "\x01" "B\x1B" "7\x02" "f\n";
    for (char c : bytes) {
        char out[8];
        // The cast keeps a negative char from turning into a huge character code.
        Lit_FromCharA(static_cast<unsigned char>(c), out, 1);
        literal += out;
    }
    literal += "\"";
    std::string compiled;
    ASSERT_TRUE(CompilerReads(literal, compiled));
    EXPECT_EQ(compiled, bytes);
}

} // namespace
