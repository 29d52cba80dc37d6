// Reading text files into lines and writing them back, over memory.
#include "Editor/Doc/TextFile.h"

#include "TextLib/Utf.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Hands the bytes out in small reads, so that refilling is exercised.
class MemoryReader : public TextByteReader {
public:
    MemoryReader(const std::string &bytes, int step = 777) : m_bytes(bytes), m_step(step) {}
    int Read(void *buffer, int count) override
    {
        int n = std::min({count, m_step, static_cast<int>(m_bytes.size() - m_pos)});
        memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    std::string m_bytes;
    int m_step;
    size_t m_pos = 0;
};

// Lines held as UTF-8, as the view's line store holds them.
class Lines : public TextLineSink, public TextLineSource {
public:
    explicit Lines(int limit = 1 << 30) : m_limit(limit) {}
    bool AppendLine(const void *text, int bytes, TextLineForm form) override
    {
        if (static_cast<int>(lines.size()) >= m_limit)
            return false;
        std::string utf8(4 * bytes + 8, '\0');
        int n;
        if (form == TEXT_LINE_UTF16)
            n = Utf8_FromUtf16N(&utf8[0], static_cast<const wchar_t *>(text), static_cast<int>(utf8.size()), bytes / 2);
        else if (form == TEXT_LINE_LATIN1)
            n = Utf8_FromLatin1N(&utf8[0], static_cast<const char *>(text), static_cast<int>(utf8.size()), bytes);
        else
            n = bytes, utf8.assign(static_cast<const char *>(text), bytes);
        utf8.resize(n);
        lines.push_back(utf8);
        return true;
    }
    int GetLineCount() override { return static_cast<int>(lines.size()); }
    void GetLineText(int line, TextLineForm form, std::string &text) override
    {
        const std::string &utf8 = lines[line];
        if (form == TEXT_LINE_UTF8) {
            text = utf8;
        } else if (form == TEXT_LINE_LATIN1) {
            text.assign(utf8.size() + 1, '\0');
            text.resize(Utf8_ToLatin1N(&text[0], utf8.data(), static_cast<int>(text.size()), static_cast<int>(utf8.size())));
        } else {
            std::wstring units(utf8.size() + 3, L'\0');
            units.resize(Utf8_ToUtf16N(&units[0], utf8.data(), static_cast<int>(units.size()), static_cast<int>(utf8.size())));
            text.assign(reinterpret_cast<const char *>(units.data()), units.size() * 2);
        }
    }
    std::vector<std::string> lines;

private:
    int m_limit;
};

class MemoryWriter : public TextByteWriter {
public:
    void Write(const void *data, int count) override { bytes.append(static_cast<const char *>(data), count); }
    std::string bytes;
};

struct Loaded {
    bool complete;
    TextFileFormat format;
    Lines lines;
};

void Load(const std::string &bytes, int decodeMode, Loaded &out, int limit = 1 << 30)
{
    out.lines = Lines(limit);
    MemoryReader reader(bytes);
    out.complete = TextFile_Read(reader, out.lines, decodeMode, out.format);
}

std::string Save(Loaded &loaded)
{
    MemoryWriter writer;
    TextFile_Write(loaded.lines, writer, loaded.format);
    return writer.bytes;
}

} // namespace

TEST(TextFile, LineEndsAndEncodings)
{
    struct Case {
        const char *name;
        std::string bytes;
        int decodeMode;
        std::vector<std::string> lines; // as UTF-8
        int encoding, lfOnly, bom;
        std::string saved;
    } cases[] = {
        {"CR LF", "a\r\nb", 0, {"a", "b"}, 0, 0, 0, "a\r\nb\r\n"},
        {"CR and LF", "a\rb\nc", 0, {"a", "b", "c"}, 0, 1, 0, "a\nb\nc\n"},
        {"LF then CR", "a\n\rb", 0, {"a", "", "b"}, 0, 1, 0, "a\n\nb\n"},
        {"empty", "", 0, {}, 0, 1, 0, ""},
        {"NUL is a blank", std::string("a\0b\n", 4), 0, {"a b"}, 0, 1, 0, "a b\n"},
        {"Latin-1", "\xC3\xA4\n", 0, {"\xC3\x83\xC2\xA4"}, 0, 1, 0, "\xC3\xA4\n"},
        {"UTF-8 by switch", "\xC3\xA4\n", 1, {"\xC3\xA4"}, 1, 1, 0, "\xC3\xA4\n"},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA4\r\n", 0, {"\xC3\xA4"}, 1, 0, 1, "\xEF\xBB\xBF\xC3\xA4\r\n"},
        {"mark undecoded", "\xEF\xBB\xBFx\r\n", 2, {"\xEF\xBB\xBFx"}, 1, 0, 1, "\xEF\xBB\xBFx\r\n"},
        {"UTF-16 LE", "\xFF\xFE" + qwtest::Utf16Bytes(L"a\u20AC\r\nb\r\n", false), 0, {"a\xE2\x82\xAC", "b"}, 2, 0, 1,
         "\xFF\xFE" + qwtest::Utf16Bytes(L"a\u20AC\r\nb\r\n", false)},
        {"UTF-16 BE", "\xFE\xFF" + qwtest::Utf16Bytes(L"a\nb\n", true), 0, {"a", "b"}, 3, 1, 1,
         "\xFE\xFF" + qwtest::Utf16Bytes(L"a\nb\n", true)},
        {"UTF-16 pair", "\xFF\xFE" + qwtest::Utf16Bytes(L"\xD83D\xDE00\n", false), 0, {"\xF0\x9F\x98\x80"}, 2, 1, 1,
         "\xFF\xFE" + qwtest::Utf16Bytes(L"\xD83D\xDE00\n", false)},
        {"UTF-16 odd length", "\xFF\xFE" + qwtest::Utf16Bytes(L"ab", false) + "c", 0, {"ab"}, 2, 1, 1,
         "\xFF\xFE" + qwtest::Utf16Bytes(L"ab\n", false)},
        {"bare BE mark", "\xFE\xFF", 0, {}, 3, 1, 1, "\xFE\xFF"},
    };
    for (Case &c : cases) {
        Loaded loaded;
        Load(c.bytes, c.decodeMode, loaded);
        EXPECT_TRUE(loaded.complete) << c.name;
        EXPECT_EQ(loaded.lines.lines, c.lines) << c.name;
        EXPECT_EQ(loaded.format.encoding, c.encoding) << c.name;
        EXPECT_EQ(loaded.format.lfOnly, c.lfOnly) << c.name;
        EXPECT_EQ(loaded.format.bom, c.bom) << c.name;
        EXPECT_EQ(Save(loaded), c.saved) << c.name;
    }
}

TEST(TextFile, LongLinesArePiecedWithoutLoss)
{
    // 8-bit: 5000 bytes give 2047, 2047 and 906.
    std::string line;
    for (int i = 0; i < 5000; ++i)
        line += static_cast<char>('a' + i % 26);
    Loaded loaded;
    Load(line + "\r\nnext\r\n", 0, loaded);
    ASSERT_EQ(loaded.lines.lines.size(), 4u);
    EXPECT_EQ(loaded.lines.lines[0].size(), 2047u);
    EXPECT_EQ(loaded.lines.lines[1].size(), 2047u);
    EXPECT_EQ(loaded.lines.lines[2].size(), 906u);
    EXPECT_EQ(loaded.lines.lines[0] + loaded.lines.lines[1] + loaded.lines.lines[2], line);
    EXPECT_EQ(loaded.lines.lines[3], "next");

    // A piece of exactly the limit followed by its line end adds no empty line.
    Load(std::string(2047, 'x') + "\r\ny\r\n", 0, loaded);
    EXPECT_EQ(loaded.lines.lines.size(), 2u);
    EXPECT_EQ(Save(loaded), std::string(2047, 'x') + "\r\ny\r\n");

    // UTF-16: 1500 units stay one line.
    std::wstring units(1500, L'\u00E4');
    Load("\xFF\xFE" + qwtest::Utf16Bytes(units + L"\r\n", false), 0, loaded);
    ASSERT_EQ(loaded.lines.lines.size(), 1u);
    EXPECT_EQ(loaded.lines.lines[0].size(), 3000u);
}

TEST(TextFile, PiecesNeverSplitACharacter)
{
    // UTF-8 two-byte characters after one ASCII byte: byte 2047 would split one.
    std::string utf8 = "a";
    for (int i = 0; i < 1500; ++i)
        utf8 += "\xC3\xA4";
    Loaded loaded;
    Load("\xEF\xBB\xBF" + utf8 + "\n", 0, loaded);
    ASSERT_EQ(loaded.lines.lines.size(), 2u);
    EXPECT_EQ(loaded.lines.lines[0].size(), 2047u);
    EXPECT_EQ(loaded.lines.lines[0] + loaded.lines.lines[1], utf8);

    utf8 = "ab" + utf8.substr(1);
    Load(utf8 + "\n", 1, loaded);
    ASSERT_EQ(loaded.lines.lines.size(), 2u);
    EXPECT_EQ(loaded.lines.lines[0].size(), 2046u);
    EXPECT_EQ(loaded.lines.lines[0] + loaded.lines.lines[1], utf8);

    // UTF-16: a surrogate pair across unit 2047 moves to the next piece.
    std::wstring units(2046, L'x');
    units += L"\xD83D\xDE00yz";
    Load("\xFF\xFE" + qwtest::Utf16Bytes(units, false), 0, loaded);
    ASSERT_EQ(loaded.lines.lines.size(), 2u);
    EXPECT_EQ(loaded.lines.lines[0], std::string(2046, 'x'));
    EXPECT_EQ(loaded.lines.lines[1], "\xF0\x9F\x98\x80yz");
}

TEST(TextFile, RefusedLineEndsTheReading)
{
    Loaded loaded;
    Load("1\n2\n3\n4\n", 0, loaded, 2);
    EXPECT_FALSE(loaded.complete);
    EXPECT_EQ(loaded.lines.lines, (std::vector<std::string>{"1", "2"}));
}

TEST(TextFile, LatinSaveNarrowsWideCharacters)
{
    Loaded loaded;
    Load("\xEF\xBB\xBF\xE2\x82\xAC\xC3\xA4\n", 0, loaded);
    loaded.format = TextFileFormat{TEXT_ENCODING_ANSI, 0, 0, 0};
    EXPECT_EQ(Save(loaded), "\xFF\xE4\r\n");
}

TEST(TextFile, BinaryBytesRoundTripAsLatin1)
{
    std::string bytes;
    for (int i = 0; i < 256 * 40; ++i) {
        char c = static_cast<char>((i * 7919) & 0xFF);
        bytes += c == '\0' || c == '\r' || c == '\n' ? 'z' : c;
        if (i % 97 == 0)
            bytes += '\n';
    }
    bytes += '\n';
    Loaded loaded;
    Load(bytes, 0, loaded);
    EXPECT_EQ(Save(loaded), bytes);
}
