// Reading text files into a line store and writing them back, over memory:
// what the file holds comes back byte for byte, or the reader says what
// cannot.
#include "Editor/Doc/TextFile.h"
#include "Editor/Edit/LineStore.h"

#include "tests/Support/TestSupport.h"
#include "tests/TextLib/AllocFailure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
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
    bool Rewind() override
    {
        m_pos = 0;
        ++rewinds;
        return true;
    }
    int rewinds = 0;

private:
    std::string m_bytes;
    int m_step;
    size_t m_pos = 0;
};

int FormFlags(TextLineForm form)
{
    return form == TEXT_LINE_UTF16 ? TEXT_UTF16 : form == TEXT_LINE_UTF8 ? TEXT_UTF8 : 0;
}

// The lines in a line store, as the view holds them.
class Lines : public TextLineSink, public TextLineSource {
public:
    Lines(int maxLength, int maxCount) : store(maxLength, maxCount) {}
    int AppendLine(const void *text, int bytes, TextLineForm form) override
    {
        int caretLine = 0;
        return store.InsertText(text, 0, store.GetCount(), TEXT_AS_LINES | FormFlags(form), bytes, caretLine)
            .newLines;
    }
    int GetLineCount() override { return store.GetCount(); }
    const char *GetLineUtf8(int line, int &length) override { return store.GetLineText(line, &length); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < store.GetCount(); ++i) {
            int length = 0;
            const char *text = store.GetLineText(i, &length);
            texts.emplace_back(text, length);
        }
        return texts;
    }
    CLineStore store;
};

class MemoryWriter : public TextByteWriter {
public:
    void Write(const void *data, int count) override { bytes.append(static_cast<const char *>(data), count); }
    std::string bytes;
};

struct Loaded {
    explicit Loaded(int maxLength = LINE_LENGTH_MAX, int maxCount = LINE_COUNT_MAX)
        : lines(new Lines(maxLength, maxCount))
    {
    }
    unsigned lost = 0;
    int rewinds = 0;
    TextFileFormat format = {};
    std::unique_ptr<Lines> lines;
};

void Load(const std::string &bytes, int decodeMode, Loaded &out)
{
    MemoryReader reader(bytes);
    out.lost = TextFile_Read(reader, *out.lines, decodeMode, out.format);
    out.rewinds = reader.rewinds;
}

std::string Save(Loaded &loaded)
{
    MemoryWriter writer;
    EXPECT_TRUE(TextFile_Write(*loaded.lines, writer, loaded.format));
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
        unsigned lost;
        std::string saved; // empty: the bytes themselves
    } cases[] = {
        {"CR LF, last line unended", "a\r\nb", 0, {"a", "b"}, 0, 0, 0, 0, ""},
        {"CR and LF", "a\rb\nc\n", 0, {"a", "b", "c"}, 0, 1, 0, TEXT_LOST_LINE_ENDS, "a\nb\nc\n"},
        {"LF then CR", "a\n\rb", 0, {"a", "", "b"}, 0, 1, 0, TEXT_LOST_LINE_ENDS, "a\n\nb"},
        {"CR LF and LF", "a\r\nb\n", 0, {"a", "b"}, 0, 0, 0, TEXT_LOST_LINE_ENDS, "a\r\nb\r\n"},
        {"empty", "", 0, {}, 0, 1, 0, 0, ""},
        {"one line end", "\n", 0, {""}, 0, 1, 0, 0, ""},
        {"NUL is a blank", std::string("a\0b\n", 4), 0, {"a b"}, 0, 1, 0, TEXT_LOST_NUL, "a b\n"},
        {"windows-1252", "\x80\x84\xE4\x93\x81\n", 0, {"\xE2\x82\xAC\xE2\x80\x9E\xC3\xA4\xE2\x80\x9C\xC2\x81"}, 0, 1,
         0, 0, ""},
        {"ASCII stays 8-bit", "abc\n", 0, {"abc"}, 0, 1, 0, 0, ""},
        {"8-bit beside ASCII lines", "plain ASCII line\nlong 8-bit\xE4 line\n\xE4\nx", 0,
         {"plain ASCII line", "long 8-bit\xC3\xA4 line", "\xC3\xA4", "x"}, 0, 1, 0, 0, ""},
        {"unmarked UTF-8", "\xC3\xA4\xE2\x82\xAC\n", 0, {"\xC3\xA4\xE2\x82\xAC"}, 1, 1, 0, 0, ""},
        {"no UTF-8 after all", "\xC3\xA4 \xE4\n", 0, {"\xC3\x83\xC2\xA4 \xC3\xA4"}, 0, 1, 0, 0, ""},
        {"surrogate in UTF-8 form", "\xED\xA0\x80\n", 0, {"\xC3\xAD\xC2\xA0\xE2\x82\xAC"}, 0, 1, 0, 0, ""},
        {"UTF-8 by switch", "\xC3\xA4\n", 1, {"\xC3\xA4"}, 1, 1, 0, 0, ""},
        {"UTF-8 mark", "\xEF\xBB\xBF\xC3\xA4\r\n", 0, {"\xC3\xA4"}, 1, 0, 1, 0, ""},
        {"mark undecoded", "\xEF\xBB\xBFx\r\n", 2, {"\xEF\xBB\xBFx"}, 1, 0, 1, 0, ""},
        {"UTF-16 LE", "\xFF\xFE" + qwtest::Utf16Bytes(L"a\u20AC\r\nb\r\n", false), 0, {"a\xE2\x82\xAC", "b"}, 2, 0, 1,
         0, ""},
        {"UTF-16 BE", "\xFE\xFF" + qwtest::Utf16Bytes(L"a\nb", true), 0, {"a", "b"}, 3, 1, 1, 0, ""},
        {"UTF-16 pair", "\xFF\xFE" + qwtest::Utf16Bytes(L"\xD83D\xDE00\n", false), 0, {"\xF0\x9F\x98\x80"}, 2, 1, 1,
         0, ""},
        {"UTF-16 NUL", "\xFF\xFE" + qwtest::Utf16Bytes(std::wstring(L"a\0b", 3), false), 0, {"a b"}, 2, 1, 1,
         TEXT_LOST_NUL, "\xFF\xFE" + qwtest::Utf16Bytes(L"a b", false)},
        {"UTF-16 odd length", "\xFF\xFE" + qwtest::Utf16Bytes(L"ab", false) + "c", 0, {"ab"}, 2, 1, 1,
         TEXT_LOST_ODD_BYTE, "\xFF\xFE" + qwtest::Utf16Bytes(L"ab", false)},
        {"bare BE mark", "\xFE\xFF", 0, {}, 3, 1, 1, 0, ""},
    };
    for (Case &c : cases) {
        Loaded loaded;
        Load(c.bytes, c.decodeMode, loaded);
        EXPECT_EQ(loaded.lost, c.lost) << c.name;
        EXPECT_EQ(loaded.lines->Texts(), c.lines) << c.name;
        EXPECT_EQ(loaded.format.encoding, c.encoding) << c.name;
        EXPECT_EQ(loaded.format.lfOnly, c.lfOnly) << c.name;
        EXPECT_EQ(loaded.format.bom, c.bom) << c.name;
        EXPECT_EQ(Save(loaded), c.saved.empty() ? c.bytes : c.saved) << c.name;
    }
}

// Typing a character into a file and deleting it again leaves one empty
// line: a file that had no line gets back exactly its bytes, one that had
// an empty line keeps its line end.
TEST(TextFile, TypedAndDeletedLineWritesTheFileUnchanged)
{
    const std::string cases[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\n", "\r\n", "\xEF\xBB\xBF\r\n"};
    for (const std::string &bytes : cases) {
        Loaded loaded;
        Load(bytes, 0, loaded);
        if (loaded.lines->store.GetCount() == 0) {
            ASSERT_EQ(1, loaded.lines->AppendLine("", 0, TEXT_LINE_ANSI));
        }
        ASSERT_EQ(1, loaded.lines->store.GetCount());
        EXPECT_TRUE(Save(loaded) == bytes) << bytes.size() << " bytes";
    }
}

TEST(TextFile, TextsOfManyWriteBlocksComeBackWhole)
{
    // A few megabytes of short lines, written in several blocks, in each
    // form the writer converts to; a line with an umlaut and a tab now and
    // then.
    std::wstring wide;
    for (int i = 0; i < 120000; ++i)
        wide += i % 1000 == 7 ? L"\tgr\u00FC\u00DF " + std::to_wstring(i) + L"\r\n"
                              : L"line " + std::to_wstring(i) + L" of the text;\r\n";
    std::string ansi, utf8;
    for (wchar_t unit : wide) {
        ansi += unit == L'\u00FC' ? '\xFC' : unit == L'\u00DF' ? '\xDF' : static_cast<char>(unit);
        utf8 += unit == L'\u00FC' ? "\xC3\xBC" : unit == L'\u00DF' ? "\xC3\x9F" : std::string(1, static_cast<char>(unit));
    }
    const std::string cases[] = {ansi, "\xEF\xBB\xBF" + utf8, "\xFF\xFE" + qwtest::Utf16Bytes(wide, false),
                                 "\xFE\xFF" + qwtest::Utf16Bytes(wide, true)};
    for (const std::string &bytes : cases) {
        Loaded loaded;
        Load(bytes, 0, loaded);
        EXPECT_EQ(loaded.lost, 0u);
        EXPECT_EQ(loaded.lines->store.GetCount(), 120000);
        EXPECT_TRUE(Save(loaded) == bytes) << loaded.format.encoding;
    }
}

TEST(TextFile, BigTextsOfLongLinesComeBackWholeOrSayMemoryRanShort)
{
    // Lines of several hundred bytes, written in several blocks; the last
    // line has no line end.
    std::string bytes;
    for (int i = 0; i < 40000; ++i)
        bytes += std::to_string(i) + std::string(200 + i % 300, static_cast<char>('a' + i % 26)) + "\r\n";
    bytes += "end";
    Loaded loaded;
    Load(bytes, 0, loaded);
    EXPECT_EQ(loaded.lost, 0u);
    ASSERT_EQ(loaded.lines->store.GetCount(), 40001);
    EXPECT_EQ(loaded.format.finalLineEnd, 0);
    EXPECT_TRUE(Save(loaded) == bytes);

    // Without memory for a block the writer says so, whichever thread
    // converts, and writes no more than what came before.
    CAllocFailure noMemory(1024 * 1024);
    MemoryWriter writer;
    EXPECT_FALSE(TextFile_Write(*loaded.lines, writer, loaded.format));
    EXPECT_EQ(0, bytes.compare(0, writer.bytes.size(), writer.bytes));
}

// Lines that the test makes up as the writer asks for them, without a line
// store, so that a text is cheaply as long as the writer converts with
// threads: line i is one of a few texts, some with characters beyond ASCII
// and now and then one longer than a write block.  The texts never change,
// so the converting threads may ask for them at once.
class MadeUpLines : public TextLineSource {
public:
    explicit MadeUpLines(int count) : m_count(count), m_long(1536 * 1024, 'x') {}
    int GetLineCount() override { return m_count; }
    const char *GetLineUtf8(int line, int &length) override
    {
        const std::string &text = Text(line);
        length = static_cast<int>(text.size());
        return text.c_str();
    }
    // Line i as the 8-bit text holds it.
    std::string Ansi(int line) const
    {
        const std::string &text = Text(line);
        return &text == &m_umlauts ? std::string("gr\xFC\xDF\xE4") : text;
    }

private:
    const std::string &Text(int line) const
    {
        if (line % 1000003 == 500000)
            return m_long;
        if (line % 997 == 3)
            return m_umlauts;
        if (line % 13 == 0)
            return m_empty;
        return m_short[line % 3];
    }

    int m_count;
    std::string m_long;
    std::string m_umlauts = "gr\xC3\xBC\xC3\x9F\xC3\xA4";
    std::string m_empty;
    std::string m_short[3] = {"int n = 0;", "    return value_1 + value_2;", "}"};
};

TEST(TextFile, TextsOfThreadedLengthAreWrittenInOrderOrSayMemoryRanShort)
{
    // Long enough for the converting threads, with lines longer than a write
    // block among them, in 8-bit text with CR LF and without a final line
    // end.
    MadeUpLines lines(TEXT_WRITE_THREADED_LINES + 12345);
    std::string expected;
    expected.reserve(static_cast<size_t>(lines.GetLineCount()) * 24 + 8 * 1024 * 1024);
    for (int i = 0; i < lines.GetLineCount(); ++i) {
        expected += lines.Ansi(i);
        if (i + 1 < lines.GetLineCount())
            expected += "\r\n";
    }
    TextFileFormat format = TEXT_FORMAT_DEFAULT;
    format.finalLineEnd = 0;
    MemoryWriter writer;
    writer.bytes.reserve(expected.size());
    EXPECT_TRUE(TextFile_Write(lines, writer, format));
    EXPECT_TRUE(writer.bytes == expected) << writer.bytes.size() << " bytes of " << expected.size();

    // Without memory for a block the converting threads say so, and nothing
    // is written.
    CAllocFailure noMemory(1024 * 1024);
    MemoryWriter none;
    EXPECT_FALSE(TextFile_Write(lines, none, format));
    EXPECT_TRUE(none.bytes.empty());
}

TEST(TextFile, LongLinesLoadWhole)
{
    // Lines far longer than a read block, with the CR of a CR LF as the
    // last byte of the first block.
    std::string line;
    for (int i = 0; i < TEXT_READ_BLOCK - 1; ++i)
        line += static_cast<char>('a' + i % 26);
    std::string longer(3 * TEXT_READ_BLOCK + 5, '\xE4');
    const std::string bytes = line + "\r\n" + longer + "\r\nnext";
    Loaded loaded;
    Load(bytes, 0, loaded);
    EXPECT_EQ(loaded.lost, 0u);
    ASSERT_EQ(loaded.lines->store.GetCount(), 3);
    EXPECT_EQ(loaded.lines->Texts()[0], line);
    EXPECT_EQ(loaded.lines->store.GetLine(1)->length, 2 * static_cast<int>(longer.size()));
    EXPECT_EQ(CLineStore::DisplayWidth(loaded.lines->store.GetLine(1)), static_cast<int>(longer.size()));
    EXPECT_EQ(loaded.format.lfOnly, 0);
    EXPECT_TRUE(Save(loaded) == bytes);

    // UTF-16 with a surrogate pair across the block's end.
    std::wstring units(TEXT_READ_BLOCK / 2 - 2, L'x');
    units += L"\xD83D\xDE00" + std::wstring(40000, L'\u00E4') + L"\r\n";
    const std::string wide = "\xFF\xFE" + qwtest::Utf16Bytes(units, false);
    Loaded utf16;
    Load(wide, 0, utf16);
    EXPECT_EQ(utf16.lost, 0u);
    ASSERT_EQ(utf16.lines->store.GetCount(), 1);
    EXPECT_EQ(CLineStore::DisplayWidth(utf16.lines->store.GetLine(0)), static_cast<int>(units.size()) - 3);
    EXPECT_TRUE(Save(utf16) == wide);
}

TEST(TextFile, LinesTooLongForTheStoreAreSaidToBeSplit)
{
    Loaded loaded(64);
    Load(std::string(100, 'x') + "\n", 0, loaded);
    EXPECT_EQ(loaded.lost, TEXT_LOST_SPLIT);
    EXPECT_GT(loaded.lines->store.GetCount(), 1);

    // A line longer than the reader keeps, plain ASCII up to 8-bit letters
    // at the piece where it is split: every piece is converted as 8-bit.
    const size_t plain = LINE_LENGTH_MAX - 100;
    Loaded split;
    Load(std::string(plain, 'a') + std::string(200, '\xE4') + "\n", 0, split);
    EXPECT_EQ(split.lost, TEXT_LOST_SPLIT);
    std::string joined;
    for (const std::string &text : split.lines->Texts())
        joined += text;
    std::string umlauts;
    for (int i = 0; i < 200; ++i)
        umlauts += "\xC3\xA4";
    EXPECT_EQ(joined.size(), plain + umlauts.size());
    EXPECT_TRUE(joined.compare(plain, std::string::npos, umlauts) == 0);
}

// Unmarked text that starts with a block of plain ASCII is decided at its
// first line beyond ASCII: the rest of the file is checked from there and
// the reading goes on where it was (one rewind), or without a rewind when
// that line is in the last block.  A first block with UTF-8 characters is
// decided by reading the whole text first.
TEST(TextFile, Utf8IsRecognisedBeyondTheFirstBlock)
{
    const std::string ascii(TEXT_READ_BLOCK + 100, 'a');
    const std::string later(2 * TEXT_READ_BLOCK, 'b');
    struct Case {
        const char *name;
        std::string bytes;
        int encoding;
        int rewinds;
    } cases[] = {
        {"UTF-8 late", ascii + "\xC3\xA4\n", TEXT_ENCODING_UTF8, 0},
        {"8-bit late", ascii + "\xE4\n", TEXT_ENCODING_ANSI, 0},
        {"UTF-8 late, more after it", ascii + "\n\xC3\xA4\n" + later + "\n", TEXT_ENCODING_UTF8, 1},
        {"UTF-8 late, 8-bit later on", ascii + "\n\xC3\xA4\n" + later + "\xE4\n", TEXT_ENCODING_ANSI, 1},
        {"UTF-8, then an 8-bit byte", "\xC3\xA4\n" + ascii + "\xE4\n", TEXT_ENCODING_ANSI, 1},
        {"ASCII only", ascii + "\n" + later, TEXT_ENCODING_ANSI, 0},
    };
    for (const Case &c : cases) {
        Loaded loaded;
        Load(c.bytes, 0, loaded);
        EXPECT_EQ(loaded.format.encoding, c.encoding) << c.name;
        EXPECT_EQ(loaded.rewinds, c.rewinds) << c.name;
        EXPECT_EQ(loaded.lost, 0u) << c.name;
        EXPECT_TRUE(Save(loaded) == c.bytes) << c.name;
    }
    // An 8-bit byte in the first block decides without reading twice.
    Loaded early;
    Load("\xE4\n" + ascii, 0, early);
    EXPECT_EQ(early.rewinds, 0);
    EXPECT_EQ(early.format.encoding, TEXT_ENCODING_ANSI);
}

TEST(TextFile, RefusedLineEndsTheReading)
{
    Loaded loaded(LINE_LENGTH_MAX, 2);
    Load("1\n2\n3\n4\n", 0, loaded);
    EXPECT_EQ(loaded.lost, TEXT_LOST_REST);
    EXPECT_EQ(loaded.lines->Texts(), (std::vector<std::string>{"1", "2"}));
}

// A store at its memory limit keeps the lines that fit the room it has and
// refuses the next: the reading stops and says the rest is missing, and
// what was read is the file's start.
TEST(TextFile, StoreAtItsMemoryLimitEndsTheReading)
{
    std::string bytes;
    std::vector<std::string> all;
    for (int i = 0; bytes.size() < 3 * 1024 * 1024; ++i) {
        all.push_back("    int value_" + std::to_string(i) + " = compute(alpha, beta);");
        bytes += all.back() + "\r\n";
    }
    Loaded loaded;
    loaded.lines->AppendLine("first", 5, TEXT_LINE_UTF8);
    loaded.lines->store.SetMemoryLimit(2 * 1024 * 1024);
    Load(bytes, 0, loaded);
    EXPECT_EQ(loaded.lost, TEXT_LOST_REST);
    std::vector<std::string> texts = loaded.lines->Texts();
    ASSERT_GT(texts.size(), 1000u);
    ASSERT_LT(texts.size(), all.size());
    EXPECT_EQ("first", texts[0]);
    EXPECT_TRUE(std::equal(texts.begin() + 1, texts.end(), all.begin()));

    // With room again the emptied store takes the whole file.
    loaded.lines->store.SetMemoryLimit(CLineStore::DefaultMemoryLimit());
    loaded.lines->store.DeleteAllLines();
    Load(bytes, 0, loaded);
    EXPECT_EQ(loaded.lost, 0u);
    EXPECT_EQ(loaded.lines->Texts(), all);
}

TEST(TextFile, AnsiSaveNarrowsWideCharacters)
{
    Loaded loaded;
    Load("\xEF\xBB\xBF\xE2\x82\xAC\xC3\xA4\xE4\xB8\x80\n", 0, loaded);
    loaded.format = TEXT_FORMAT_DEFAULT;
    EXPECT_EQ(Save(loaded), "\x80\xE4\xFF\r\n");
}

TEST(TextFile, BinaryBytesRoundTrip)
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
    EXPECT_EQ(loaded.lost, 0u);
    EXPECT_EQ(loaded.format.encoding, TEXT_ENCODING_ANSI);
    EXPECT_TRUE(Save(loaded) == bytes);
}
