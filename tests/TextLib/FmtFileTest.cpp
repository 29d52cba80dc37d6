// File front ends: 8-bit, UTF-8 and UTF-16 output from both engines.
#include "TextLib/FmtFile.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FmtFile : public ::testing::Test {
protected:
    std::string Path() const { return m_dir.File("out.txt"); }
    FILE *Open(const char *mode) { return fopen(Path().c_str(), mode); }
    std::string Contents() const
    {
        std::string bytes;
        EXPECT_TRUE(qwtest::ReadFileBytes(Path(), bytes));
        return bytes;
    }

    qwtest::TempDir m_dir;
};

TEST_F(FmtFile, EightBitUtf8AndUtf16FromEightBitText)
{
    FILE *file = Open("wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Fmt_FilePrintA(file, "%s%d", "a\xE4", 1), 3);
    EXPECT_EQ(Fmt_FilePrintUtf8A(file, "\xE4%c", 0xFF), 4);
    EXPECT_EQ(Fmt_FilePrintUtf16A(file, "\xE4z"), 2);
    fclose(file);
    EXPECT_EQ(Contents(), std::string("a\xE4" "1" "\xC3\xA4\xC3\xBF" "\xE4\0z\0", 11));

    // A long text through the UTF-16 sink: every byte becomes one unit.
    file = Open("wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Fmt_FilePrintUtf16A(file, "%s", std::string(600, 'q').c_str()), 600);
    fclose(file);
    EXPECT_EQ(Contents().size(), 1200u);

    file = Open("wb");
    ASSERT_NE(file, nullptr);
    std::string upper(1000, '\xFC');
    EXPECT_EQ(Fmt_FilePrintUtf8A(file, "%s", upper.c_str()), 2000);
    fclose(file);
    std::string expected;
    for (int i = 0; i < 1000; i++)
        expected += "\xC3\xBC";
    EXPECT_EQ(Contents(), expected);
}

TEST_F(FmtFile, UnicodeText)
{
    FILE *file = Open("wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Fmt_FilePrintW(file, L"a\x263A%s", L"\xE4"), 2);             // 8-bit: units above 255 dropped
    EXPECT_EQ(Fmt_FilePrintUtf8W(file, L"\xE4\x20AC\xD83D\xDE00"), 9);     // 2 + 3 + 4 bytes
    EXPECT_EQ(Fmt_FilePrintUtf16W(file, L"%d", 7), 1);
    fclose(file);
    EXPECT_EQ(Contents(), std::string("a\xE4" "\xC3\xA4" "\xE2\x82\xAC" "\xF0\x9F\x98\x80" "7\0", 13));
}

// A surrogate pair that the engine's runs would split still reaches the file
// as one four-byte character, also through a write-only stream.
TEST_F(FmtFile, SurrogatePairsAreNeverSplit)
{
    std::wstring text(1123, L'a');
    text += L"\xD83D\xDE00";
    text += std::wstring(10, L'b');
    FILE *file = Open("wb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Fmt_FilePrintUtf8W(file, text.c_str()), 1123 + 4 + 10);
    fclose(file);
    EXPECT_EQ(Contents(), std::string(1123, 'a') + "\xF0\x9F\x98\x80" + std::string(10, 'b'));
}

// Runs that split a pair by themselves (the high half ends one call of the
// sink, the low half starts the next) are repaired in a stream that can be
// read back.
TEST_F(FmtFile, SplitPairIsRepairedInReadWriteStream)
{
    FILE *file = Open("w+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FmtFileUtf8SinkW(file, L"x\xD83D", 2), 5);
    EXPECT_EQ(FmtFileUtf8SinkW(file, L"\xDE00y", 2), 1);
    fclose(file);
    EXPECT_EQ(Contents(), "x\xF0\x9F\x98\x80y");

    // A low half that completes nothing is dropped.
    file = Open("w+b");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FmtFileUtf8SinkW(file, L"\xDE00z\xDE00", 3), 1);
    fclose(file);
    EXPECT_EQ(Contents(), "z");
}

} // namespace
