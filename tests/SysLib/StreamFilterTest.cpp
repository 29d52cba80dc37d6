// Tests of the text encoding filters between a stream and its back end.
#include "SysLib/StreamFilter.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using qwtest::ReadFileBytes;
using qwtest::TempDir;
using qwtest::WriteFileBytes;

namespace {

TEST(StreamFilter, Utf16FileReadsAsEightBitText)
{
    TempDir dir;
    std::string path = dir.File("wide.txt");
    // "AB", a Cyrillic letter, CR LF, "cd".
    ASSERT_TRUE(WriteFileBytes(path, std::string("A\0B\0\x3A\x04\r\0\n\0c\0d\0", 14)));
    CFileBuffer stream(512);
    ASSERT_TRUE(stream.OpenFilteredA(path.c_str(), 0, false, &Utf16TextFilter));
    char line[16];
    ASSERT_EQ(3, stream.ReadLineA(line, sizeof line));
    EXPECT_STREQ("AB\xFF", line);
    EXPECT_EQ(5, stream.Tell());
    // Asking for more than is left gives what remains, one byte per unit.
    EXPECT_EQ(2, stream.Read(line, 10));
    EXPECT_EQ("cd", std::string(line, 2));
    EXPECT_EQ(7, stream.GetLength());
    EXPECT_EQ(14, stream.GetSourceLength());

    // Seeks count in 8-bit characters.
    EXPECT_EQ(7, stream.Seek(1, SEEK_SET));
    EXPECT_EQ(1, stream.Read(line, 1));
    EXPECT_EQ('B', line[0]);
    ASSERT_TRUE(stream.Close());
}

// A half unit at the end of a UTF-16 file is no character: once the end was
// read, positions still count whole units from the start, and a seek from
// the end counts from the last whole unit.
TEST(StreamFilter, Utf16FileWithAnOddLastByteSeeksByWholeUnits)
{
    std::string wide;
    for (int i = 0; i < 750; ++i)
        wide += std::string(1, static_cast<char>('a' + i % 26)) + '\0';
    const struct {
        std::string bytes;
        long seek;
        int origin;
    } cases[] = {
        {std::string("a\0b\0c\0", 6), 1, SEEK_SET},
        {std::string("a\0b\0c\0X", 7), 1, SEEK_SET},
        {std::string("a\0b\0c\0X", 7), 0, SEEK_SET},
        {std::string("a\0b\0c\0X", 7), 2, SEEK_SET},
        {std::string("a\0b\0c\0X", 7), 3, SEEK_SET},
        {std::string("a\0b\0c\0", 6), -1, SEEK_END},
        {std::string("a\0b\0c\0X", 7), -1, SEEK_END},
        {std::string("a\0b\0c\0X", 7), -3, SEEK_END},
        {std::string("a\0b\0c\0X", 7), 0, SEEK_END},
        // Read past the stream's buffer, straight from the file.
        {wide + "X", 1, SEEK_SET},
        {wide + "X", 749, SEEK_SET},
        {wide + "X", -700, SEEK_END},
    };
    TempDir dir;
    std::string path = dir.File("odd.txt");
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        CFileBuffer stream(512);
        ASSERT_TRUE(stream.OpenFilteredA(path.c_str(), 0, false, &Utf16TextFilter));
        const int units = static_cast<int>(c.bytes.size() / 2);
        std::string all(units + 8, '\0'), rest(units + 8, '\0');
        ASSERT_EQ(units, stream.Read(&all[0], units + 8)) << c.bytes.size();
        all.resize(units);
        EXPECT_EQ(units, stream.Tell()) << c.bytes.size();
        const long target = c.origin == SEEK_END ? units + c.seek : c.seek;
        EXPECT_EQ(units, stream.Seek(c.seek, c.origin)) << c.bytes.size() << " " << c.seek;
        EXPECT_EQ(target, stream.Tell()) << c.bytes.size() << " " << c.seek;
        const int n = stream.Read(&rest[0], units + 8);
        ASSERT_GE(n, 0);
        rest.resize(n);
        EXPECT_EQ(all.substr(target), rest) << c.bytes.size() << " " << c.seek;
        ASSERT_TRUE(stream.Close());
    }
}

TEST(StreamFilter, EightBitWritesBecomeUtf16)
{
    TempDir dir;
    std::string path = dir.File("out.txt");
    CFileBuffer stream(512);
    ASSERT_TRUE(stream.OpenFilteredA(path.c_str(), 2, false, &Utf16TextFilter));
    ASSERT_EQ(3, stream.Write("abc", 3));
    std::string big(3000, '\xE4');  // more than the buffer: written straight through
    ASSERT_EQ(3000, stream.Write(big.data(), 3000));
    ASSERT_TRUE(stream.Close());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    ASSERT_EQ(6u + 6000u, bytes.size());
    EXPECT_EQ(std::string("a\0b\0c\0", 6), bytes.substr(0, 6));
    EXPECT_EQ(std::string("\xE4\0", 2), bytes.substr(6000, 2));
}

TEST(StreamFilter, MemoryImages)
{
    // A read-only UTF-16 block shows as 8-bit text.
    std::wstring wide = L"x\u00FCy\u0100";
    CFileBuffer reader;
    ASSERT_TRUE(reader.OpenMemory(&wide[0], static_cast<int>(wide.size() * 2), 0, &Utf16TextFilter));
    char text[8] = {};
    ASSERT_EQ(4, reader.Read(text, 8));
    EXPECT_EQ(std::string("x\xFCy\xFF", 4), std::string(text, 4));
    ASSERT_TRUE(reader.Close());
    EXPECT_EQ(L"x\u00FCy\u0100", wide);  // the caller's data is untouched

    // A growable stream collects 8-bit text and hands out its UTF-16 image.
    CFileBuffer writer;
    ASSERT_TRUE(writer.OpenGrowable(&Utf16TextFilter));
    std::string text2(5000, 'q');
    text2[0] = '\xE9';
    ASSERT_EQ(5000, writer.Write(text2.data(), 5000));
    EXPECT_EQ(10000, writer.GetSourceLength());
    const wchar_t *image = reinterpret_cast<const wchar_t *>(writer.GetBuffer());
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(L'\u00E9', image[0]);
    EXPECT_EQ(L'q', image[4999]);
    EXPECT_EQ(0, image[5000]);
    // Rewriting after a seek shows in the image too.
    writer.Seek(0, SEEK_SET);
    writer.Write("Z", 1);
    image = reinterpret_cast<const wchar_t *>(writer.GetBuffer());
    EXPECT_EQ(L'Z', image[0]);
    ASSERT_TRUE(writer.Close());
    free(const_cast<wchar_t *>(image));
}

TEST(StreamFilter, NarrowFilterShowsEightBitAsUtf16)
{
    TempDir dir;
    std::string path = dir.File("narrow.txt");
    ASSERT_TRUE(WriteFileBytes(path, "ab\xFC\r\nz"));
    CFileBuffer stream(512);
    ASSERT_TRUE(stream.OpenFilteredA(path.c_str(), 0, false, &NarrowTextFilter));
    wchar_t line[8];
    ASSERT_EQ(3, stream.ReadLineW(line, 8));
    EXPECT_STREQ(L"ab\u00FC", line);
    ASSERT_EQ(1, stream.ReadLineW(line, 8));
    EXPECT_STREQ(L"z", line);
    ASSERT_TRUE(stream.Close());

    // Writing UTF-16 stores one byte per unit, 0xFF above 255, also when a
    // unit is split between two writes.
    ASSERT_TRUE(stream.OpenFilteredA(path.c_str(), 2, false, &NarrowTextFilter));
    const wchar_t units[] = L"h\u20ACi";
    ASSERT_EQ(3, stream.Write(units, 3));
    ASSERT_EQ(3, stream.Write(reinterpret_cast<const char *>(units) + 3, 3));
    ASSERT_TRUE(stream.Close());
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ("h\xFFi", bytes);

    // The same over memory: 8-bit data read as units, units collected into
    // an 8-bit image.
    char narrow[] = "ok\xE9";
    ASSERT_TRUE(stream.OpenMemory(narrow, 3, 0, &NarrowTextFilter));
    ASSERT_EQ(3, stream.ReadLineW(line, 8));
    EXPECT_STREQ(L"ok\u00E9", line);
    ASSERT_TRUE(stream.OpenGrowable(&NarrowTextFilter));
    ASSERT_EQ(6, stream.Write(L"x\u20ACy", 6));
    EXPECT_EQ(3, stream.GetSourceLength());
    char *image = reinterpret_cast<char *>(stream.GetBuffer());
    EXPECT_EQ(std::string("x\xFFy\0", 4), std::string(image, 4));
    ASSERT_TRUE(stream.Close());
    free(image);
}

} // namespace
