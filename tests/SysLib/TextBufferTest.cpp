// Tests of the window readers of CTextBuffer.
#include "SysLib/TextBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens short literal texts in a CTextBuffer and checks, call by call, what its length, read and
// case-changing methods return and copy. The tests call Open, which readies a text at its first
// byte, then read at that position and move on with Advance or a skip of -1. A read without a skip
// leaves the position alone, so the same place can be read again with other arguments. The last
// test sets up a reader of its own instead.
class TextBufferTest : public ::testing::Test {
protected:
    void Open(const std::string &text)
    {
        // The reader is given a pointer into m_text, so the bytes must sit in a member that
        // outlasts this call. A failed ASSERT below leaves just Open; the test body still runs on.
        m_text = text;
        ASSERT_TRUE(m_reader.OpenMemory(&m_text[0], static_cast<int>(m_text.size()), 0, nullptr));
        ASSERT_GE(m_reader.Advance(0, nullptr, -1), 0);
    }
    std::string m_text;
    CTextBuffer m_reader;
    char m_out[32];
    int m_length = -1;
};

TEST_F(TextBufferTest, Lines)
{
    Open("one\r\ntwo\rthree\n");
    // The line is "one\r\n": 3 bytes without its ending, 5 with it. The last argument caps the
    // result, hence 2 in the third call.
    EXPECT_EQ(3, m_reader.LineLength(true, 100));
    EXPECT_EQ(5, m_reader.LineLength(false, 100));
    EXPECT_EQ(2, m_reader.LineLength(false, 2));
    EXPECT_EQ(5, m_reader.ReadLine(m_out, sizeof m_out, &m_length, 0));
    EXPECT_STREQ("one\r\n", m_out);
    EXPECT_EQ(5, m_length);
    // The position stays at the copied line; skip -1 moves past it.
    EXPECT_EQ(4, m_reader.ReadLine(m_out, sizeof m_out, nullptr, -1));
    EXPECT_STREQ("two\r", m_out);
    const BYTE *line = nullptr;
    // A lone \r ended the second line, so skipping it leaves the 6 bytes of "three\n".
    int available = m_reader.NextLine(&line, -1, &m_length, -1);
    EXPECT_EQ(6, available);
    EXPECT_EQ(6, m_length);
    EXPECT_EQ(0, memcmp(line, "three\n", 6));
    EXPECT_EQ(3, m_reader.ReadLine(m_out, 4, nullptr, 0));  // cut to the size
    EXPECT_STREQ("thr", m_out);
    EXPECT_EQ(0, m_reader.NextLine(&line, -1, &m_length, -1));
    EXPECT_EQ(0, m_length);
}

TEST_F(TextBufferTest, QuotedAndDelimited)
{
    Open("  \"a\\\"b\"  next");
    // The result counts 2 blanks, 6 characters from quote to quote and 2 blanks behind them. The
    // copy drops the outer quotes but keeps the backslash.
    EXPECT_EQ(10, m_reader.ReadQuoted(m_out, sizeof m_out, &m_length, true));
    EXPECT_STREQ("a\\\"b", m_out);
    EXPECT_EQ(4, m_length);
    // Without escapes the backslash's quote closes the text.
    EXPECT_EQ(6, m_reader.ReadQuoted(m_out, sizeof m_out, &m_length, false));
    EXPECT_STREQ("a\\", m_out);
    EXPECT_EQ(10, m_reader.ReadQuoted(m_out, 3, &m_length, true));  // cut to the size
    EXPECT_STREQ("a\\", m_out);

    Open(" \"open\r\nx");
    // The line end stops an unclosed quote: 1 blank, the quote and 4 letters make 6, and nothing
    // is copied.
    EXPECT_EQ(6, m_reader.ReadQuoted(m_out, sizeof m_out, &m_length, true));
    EXPECT_STREQ("", m_out);
    Open("  word");
    EXPECT_EQ(2, m_reader.ReadQuoted(m_out, sizeof m_out, &m_length, true));
    EXPECT_STREQ("", m_out);

    Open(" [sec]  x");
    EXPECT_EQ(8, m_reader.ReadDelimited(m_out, sizeof m_out, '[', ']', &m_length));
    EXPECT_STREQ("sec", m_out);
    EXPECT_EQ(1, m_reader.ReadDelimited(m_out, sizeof m_out, '(', ')', &m_length));
    EXPECT_STREQ("", m_out);
    // With 0 for both delimiters all 9 bytes are taken, the leading blank included.
    EXPECT_EQ(9, m_reader.ReadDelimited(m_out, sizeof m_out, 0, 0, &m_length));
    EXPECT_STREQ(" [sec]  x", m_out);
    Open("[open\n]");
    EXPECT_EQ(5, m_reader.ReadDelimited(m_out, sizeof m_out, '[', ']', &m_length));
    EXPECT_STREQ("", m_out);
}

TEST_F(TextBufferTest, Tokens)
{
    Open("  Wort_1\xE4 += 0x1Fg \"q\\\"x\" 'a");
    // 2 blanks and 7 word bytes; the blank behind the word is not counted, unlike after quoted
    // text.
    EXPECT_EQ(9, m_reader.ReadWord(m_out, sizeof m_out, &m_length));
    EXPECT_STREQ("Wort_1\xE4", m_out);
    EXPECT_EQ(7, m_length);
    EXPECT_EQ(0, m_reader.WordLength(100));  // blanks at the position
    EXPECT_EQ(2, m_reader.SkipBlanks(false));
    m_reader.Advance(9, nullptr, -1);
    char c = 0;
    EXPECT_EQ(2, m_reader.ReadPunct(&c));
    EXPECT_EQ('+', c);
    EXPECT_EQ(3, m_reader.ReadSymbol(m_out, sizeof m_out, &m_length));
    EXPECT_STREQ("+=", m_out);
    m_reader.Advance(3, nullptr, -1);
    // With 0 as last argument the number ends before the x, with 2 it runs on to the g. Both
    // results include the leading blank.
    EXPECT_EQ(2, m_reader.ReadNumber(m_out, sizeof m_out, &m_length, 0));
    EXPECT_STREQ("0", m_out);
    EXPECT_EQ(5, m_reader.ReadNumber(m_out, sizeof m_out, &m_length, 2));
    EXPECT_STREQ("0x1F", m_out);
    m_reader.Advance(1, nullptr, -1);
    EXPECT_EQ(1, m_reader.NumberLength(1, 100));  // "0", then 'x' is no hex digit
    EXPECT_EQ(4, m_reader.NumberLength(2, 100));
    EXPECT_EQ(5, m_reader.WordLength(100));
    EXPECT_EQ(3, m_reader.WordLength(3));
    m_reader.Advance(6, nullptr, -1);
    EXPECT_EQ(6, m_reader.QuotedLength(true, 100));
    EXPECT_EQ(4, m_reader.QuotedLength(false, 100));
    EXPECT_EQ(6, m_reader.TokenLength(true, 100));
    EXPECT_EQ(4, m_reader.ReadWordOrQuoted(m_out, sizeof m_out, &m_length, false));
    EXPECT_STREQ("q\\", m_out);
    m_reader.Advance(7, nullptr, -1);
    EXPECT_EQ(2, m_reader.QuotedLength(true, 100));  // unclosed: up to the end
    EXPECT_EQ(1, m_reader.SymbolLength(100));
    char none = 'x';
    m_reader.Advance(1, nullptr, -1);
    EXPECT_EQ(0, m_reader.ReadPunct(&none));
    EXPECT_EQ(0, none);
}

TEST_F(TextBufferTest, CaseChangesInTheBuffer)
{
    Open("abc-\xE4Z");
    EXPECT_EQ(3, m_reader.UpperCase(3));
    // The cap of 100 comes down to the 6 bytes present. UpperCase did not move the position, so
    // this also turns its ABC back.
    EXPECT_EQ(6, m_reader.LowerCase(100) + 0);
    m_reader.Advance(0, nullptr, -1);
    EXPECT_EQ(0, memcmp(m_reader.Window(), "abc-\xE4z", 6));
    EXPECT_EQ(2, m_reader.UpperCase(2));
    EXPECT_EQ(0, memcmp(m_reader.Window(), "ABc-", 4));
}

TEST_F(TextBufferTest, LinesFromAFileCrossTheWindow)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::string(i % 50, 'k') + "\r\n";
    // The 300 lines of 2 to 51 bytes add up to 7950 bytes, far more than the 512 given here.
    CTextBuffer reader(512);
    ASSERT_TRUE(reader.OpenMemory(&text[0], static_cast<int>(text.size()), 0, nullptr));
    int lines = 0;
    int length = 0;
    const BYTE *line = nullptr;
    // The first call skips nothing; the later ones pass -1 to step over the line just read.
    for (int available = reader.NextLine(&line, -1, &length, 0); available > 0;
         available = reader.NextLine(&line, -1, &length, -1)) {
        EXPECT_EQ(lines % 50 + 2, length);
        ++lines;
    }
    EXPECT_EQ(300, lines);
}

} // namespace
