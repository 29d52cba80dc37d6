#include "Editor/Export/CLiteral.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(CLiteral, TextBecomesLiteralsThatReadBackToIt)
{
    struct Case {
        std::string text;
        std::string literal;
    } cases[] = {
        {"abc", "\"abc\""},
        {"", "\"\""},
        {"say \"hi\" \\o/", "\"say \\\"hi\\\" \\\\o/\""},
        {"???", "\"\\???\""},
        {"a??b", "\"a??b\""},
        {"\t\a\b\v\f", "\"\\t\\a\\b\\v\\f\""},
        // Octal escapes end after three digits: the B and the 7 stay letters.
        {"\x01" "B\x1F" "7", "\"\\001B\\0377\""},
        {std::string("\0" "1", 2), "\"\\0001\""},
        {"\xC3\xA4\x80", "\"\xC3\xA4\x80\""},
        // A line break ends the literal; the next begins on a new line, and
        // one that would stay empty is left out.
        {"abc\r\n", "\"abc\\n\"\r\n"},
        {"abc\n", "\"abc\\n\"\r\n"},
        {"a\r\nb", "\"a\\n\"\r\n\"b\""},
        {"a\r\n\r\nb\r", "\"a\\n\"\r\n\"\\n\"\r\n\"b\\r\""},
    };
    for (const Case &c : cases) {
        size_t length = 99;
        char *literal = CLiteral_FromTextAlloc(c.text.data(), c.text.size(), &length);
        ASSERT_NE(nullptr, literal);
        EXPECT_EQ(c.literal, std::string(literal, length)) << c.text;
        EXPECT_EQ(0, literal[length]);
        free(literal);
    }
}

} // namespace
