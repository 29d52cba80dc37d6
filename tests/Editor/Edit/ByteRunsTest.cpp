// The word-at-a-time scans and copies against byte-by-byte answers: one
// special byte at every position of texts of every length around the word
// size, so that the word steps and the overlapping last word both meet it.
#include "Editor/Edit/ByteRuns.h"

#include <gtest/gtest.h>

#include <string>

TEST(ByteRuns, AgreeWithByteByByteAnswers)
{
    // Breaks, a tab, bytes above 127 (two of them a break's byte with the
    // high bit set) and NUL.
    const char specials[] = {'\r', '\n', '\t', '\x80', '\xE4', '\x8D', '\x8A', '\0'};
    for (int length = 0; length <= 40; ++length) {
        for (int at = -1; at < length; ++at) {
            for (char special : specials) {
                std::string text(length, 'a');
                for (int i = 0; i < length; ++i)
                    text[i] = static_cast<char>('a' + i % 26);
                if (at >= 0)
                    text[at] = special;
                const std::string where = std::to_string(length) + "/" + std::to_string(at) + "/" +
                                          std::to_string(static_cast<unsigned char>(special));

                int expectBreak = 0;
                while (expectBreak < length && text[expectBreak] != '\r' && text[expectBreak] != '\n')
                    ++expectBreak;
                EXPECT_EQ(expectBreak, ByteRuns::FindBreak(text.data(), length)) << where;

                int expectAscii = 0;
                while (expectAscii < length && static_cast<unsigned char>(text[expectAscii]) < 0x80)
                    ++expectAscii;
                std::string out(length + 8, '#');
                bool tab = true;
                EXPECT_EQ(expectAscii, ByteRuns::CopyAscii(&out[0], text.data(), length, tab)) << where;
                EXPECT_EQ(text.substr(0, expectAscii) + std::string(length + 8 - expectAscii, '#'), out) << where;
                EXPECT_EQ(text.substr(0, expectAscii).find('\t') != std::string::npos, tab) << where;

                std::string copy(length + 8, '#');
                ByteRuns::Copy(&copy[0], text.data(), length);
                EXPECT_EQ(text + std::string(8, '#'), copy) << where;
            }
        }
    }
}
