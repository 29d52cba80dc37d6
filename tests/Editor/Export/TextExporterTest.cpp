// The HTML and RTF writers on a memory sink: document heads and tails byte
// for byte, characters and tabs, colour runs, encodings, and sinks that
// fail.
#include "Editor/Export/HtmlExporter.h"
#include "Editor/Export/RtfExporter.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A memory sink that takes at most `limit` more bytes, then short writes.
struct Sink {
    std::string bytes;
    size_t limit = std::string::npos;
    int closed = 0;
};

int SinkWrite(void *sink, const void *bytes, int count)
{
    Sink &s = *static_cast<Sink *>(sink);
    const size_t room = s.limit == std::string::npos ? count : s.limit - s.bytes.size();
    const int taken = static_cast<int>(room < static_cast<size_t>(count) ? room : count);
    s.bytes.append(static_cast<const char *>(bytes), taken);
    return taken;
}

void SinkClose(void *sink)
{
    ++static_cast<Sink *>(sink)->closed;
}

const char kHtmlHead[] = "<HTML>\n"
                         "<META content=\"text/html; charset=windows-1252\" http-equiv=Content-Type>\n"
                         "<META name=Generator content=\"QW Editor\">\n\n"
                         "<BODY bgcolor=#FFFFFF text=#000000>\n<PRE>\n<FONT color=#000000>";
const char kHtmlTail[] = "</FONT></PRE>\n</BODY>\n</HTML>\n";

// The RTF head of a table of `entries` default colours.
std::string RtfHead(int entries)
{
    std::string head = "{\\rtf1\\ansi \\deff0\\deflang1024 \n{\\fonttbl {\\f0\\fmodern Courier;}}\n{\\colortbl;\n";
    for (int i = 0; i < entries; ++i)
        head += "\t\\red0\\green0\\blue0;\n";
    for (int i = 0; i < entries; ++i)
        head += "\t\\red255\\green255\\blue255;\n";
    return head + "}\n\\deflang1031\\pard\\plain\\uc1\\f0\\fs20\\cf1\\highlight" + std::to_string(entries + 1) +
           "\n\n\n\\par\n";
}
const char kRtfTail[] = "\\highlight0}\n";

// What an exporter writes between head and tail for one line of text.
std::string Body(CTextExporter &exporter, const std::string &text, int endOfLine = 1,
                 int encoding = EXPORT_TEXT_UTF8)
{
    Sink sink;
    EXPECT_EQ(1, exporter.Open(&sink, SinkWrite, nullptr));
    const size_t head = sink.bytes.size();
    EXPECT_NE(0, exporter.Write(text.data(), static_cast<int>(text.size()), nullptr, endOfLine, encoding));
    return sink.bytes.substr(head);
}

TEST(TextExporter, WholeDocumentsOfOneLine)
{
    CHtmlExporter html;
    Sink sink;
    ASSERT_EQ(1, html.Open(&sink, SinkWrite, SinkClose));
    EXPECT_EQ(kHtmlHead, sink.bytes);
    EXPECT_EQ(1, html.WriteUtf8("a<b", -1, nullptr, 1));
    EXPECT_EQ(1, html.Close());
    EXPECT_EQ(std::string(kHtmlHead) + "a&lt;b\n" + kHtmlTail, sink.bytes);
    EXPECT_EQ(1, sink.closed);
    EXPECT_FALSE(html.IsOpen());

    CRtfExporter rtf;
    Sink rtfSink;
    ASSERT_EQ(1, rtf.Open(&rtfSink, SinkWrite, nullptr));
    EXPECT_EQ(1, rtf.WriteUtf8("a<b", -1, nullptr, 1));
    EXPECT_EQ(1, rtf.Close());
    EXPECT_EQ(RtfHead(8) + "a<b\\par\n" + kRtfTail, rtfSink.bytes);
}

TEST(TextExporter, CharactersAndTabs)
{
    struct Case {
        const char *text; // UTF-8
        const char *html;
        const char *rtf;
    } cases[] = {
        {"a\tb\tc", "a   b   c", "a   b   c"},
        {"\xC3\xA4\xC3\x96\xC3\x9F", "&auml;&Ouml;&szlig;", "\\'e4\\'d6\\'df"},
        {"\xE2\x82\xAC", "&#8364;", "\\u8364?"},
        {"\xC4\x80", "&#256;", "\\u0256?"},
        {"\xEF\xBF\xBD", "&#65533;", "\\u-003?"},                        // above U+7FFF: negative in RTF
        {"\xF0\x9F\x98\x80", "&#128512;", "\\u-10179?\\u-8704?"},         // a surrogate pair in RTF
        {"{\\}&\"'>", "{\\}&amp;&quot;'&gt;", "\\{\\\\\\}&\"'>"},
        {"\x01" "B", "&#1;B", "\\'01B"},
        {"\xC3(", "&#195;(", "\\'c3("},                                    // a lead byte without its follower
        {"\xF4\x90\x80\x80", "&#244;&#144;&#128;&#128;", "\\'f4\\'90\\'80\\'80"}, // beyond U+10FFFF
    };
    for (const Case &c : cases) {
        CHtmlExporter html;
        CRtfExporter rtf;
        EXPECT_EQ(std::string(c.html) + "\n", Body(html, c.text)) << c.text;
        EXPECT_EQ(std::string(c.rtf) + "\\par\n", Body(rtf, c.text)) << c.text;
    }

    // The tab stops count characters, not bytes, and start again on each line.
    CHtmlExporter html;
    Sink sink;
    ASSERT_EQ(1, html.Open(&sink, SinkWrite, nullptr));
    EXPECT_EQ(4, html.SetTabWidth(40)); // cut to 32
    EXPECT_EQ(32, html.SetTabWidth(0)); // raised to 1
    html.SetTabWidth(32);
    const size_t head = sink.bytes.size();
    EXPECT_EQ(1, html.WriteUtf8("\t", -1, nullptr, 1));
    EXPECT_EQ(1, html.WriteUtf8("\xE2\x82\xAC\t|", -1, nullptr, 0));
    EXPECT_EQ(std::string(32, ' ') + "\n&#8364;" + std::string(31, ' ') + "|", sink.bytes.substr(head));
}

TEST(TextExporter, EncodingsOfTheText)
{
    CRtfExporter rtf;
    // 8-bit text: every byte is its own character.
    EXPECT_EQ("\\'e4\\'c3\\'a4\\par\n", Body(rtf, "\xE4\xC3\xA4", 1, EXPORT_TEXT_8BIT));
    // UTF-16: a surrogate pair is one character and one column, a lone
    // surrogate stays a unit of its own.
    const wchar_t wide[] = L"\xD83D\xDE00\t\xD83D!";
    Sink sink;
    CHtmlExporter html;
    ASSERT_EQ(1, html.Open(&sink, SinkWrite, nullptr));
    const size_t head = sink.bytes.size();
    EXPECT_EQ(1, html.Write(wide, -1, nullptr, 0, EXPORT_TEXT_UTF16));
    EXPECT_EQ("&#128512;   &#55357;!", sink.bytes.substr(head));
    EXPECT_EQ(0, html.Write("x", 1, nullptr, 0, 3));
    EXPECT_EQ(1, html.Write("abc", 2, nullptr, 0, EXPORT_TEXT_8BIT));
    EXPECT_EQ("ab", sink.bytes.substr(sink.bytes.size() - 2));
}

// A table of eight entries: 0 plain, 1 red bold, 2 blue bold, 3 and 4 green
// on yellow, 5 italic underlined.
void SetTestColors(CTextExporter &exporter)
{
    exporter.SetColor(1, RGB(255, 0, 0), RGB(255, 255, 255), EXPORT_STYLE_BOLD);
    exporter.SetColor(2, RGB(0, 0, 255), static_cast<COLORREF>(-1), EXPORT_STYLE_BOLD);
    exporter.SetColor(3, RGB(0, 128, 0), RGB(255, 255, 0), 0);
    exporter.SetColor(4, RGB(0, 128, 0), RGB(255, 255, 0), -5); // a negative style is none
    exporter.SetColor(5, RGB(0x12, 0x34, 0x56), RGB(255, 255, 255), EXPORT_STYLE_ITALIC | EXPORT_STYLE_UNDERLINE);
}

std::string ColouredBody(CTextExporter &exporter, const char *text, const unsigned char *attributes,
                         std::string *whole = nullptr)
{
    Sink sink;
    SetTestColors(exporter);
    EXPECT_EQ(1, exporter.Open(&sink, SinkWrite, nullptr));
    const size_t head = sink.bytes.size();
    EXPECT_EQ(1, exporter.WriteUtf8(text, -1, attributes, 0));
    EXPECT_EQ(1, exporter.Close());
    if (whole)
        *whole = sink.bytes;
    return sink.bytes.substr(head);
}

TEST(TextExporter, ColourRunsInHtmlStayNested)
{
    // Every run closes its style elements and background span before the
    // font closes; the last span closes before the page's font.
    const unsigned char attributes[] = {0, 1, 2, 3, 4, 5, 0, 9};
    CHtmlExporter html;
    EXPECT_EQ("a</font><font color=#FF0000><b>b</b></font><font color=#0000FF><b>c</b>"
              "</font><font color=#008000><span style=background:#FFFF00>d</span>"
              "</font><font color=#008000><span style=background:#FFFF00>e</span>"
              "</font><font color=#123456><u><i>f</i></u></font><font color=#000000>g"
              "h" // entry 9 lies outside the table: entry 0
              "</FONT></PRE>\n</BODY>\n</HTML>\n",
              ColouredBody(html, "abcdefgh", attributes));

    const unsigned char endInSpan[] = {3};
    CHtmlExporter spanAtEnd;
    EXPECT_EQ("</font><font color=#008000><span style=background:#FFFF00>x</span></FONT></PRE>\n</BODY>\n</HTML>\n",
              ColouredBody(spanAtEnd, "x", endInSpan));
}

TEST(TextExporter, ColourRunsInRtf)
{
    const unsigned char attributes[] = {0, 1, 2, 3, 4, 5, 0};
    CRtfExporter rtf;
    std::string whole;
    EXPECT_EQ("a\\cf2 \\b b\\cf3 c\\b0 \\highlight12\\cf4 d\\cf5 e\\highlight14\\cf6 \\ul \\i f"
              "\\i0 \\ul0 \\cf1 g\\highlight0}\n",
              ColouredBody(rtf, "abcdefg", attributes, &whole));
    // The colour table: text colours 1 to 8, backgrounds 9 to 16.
    EXPECT_NE(std::string::npos, whole.find("{\\colortbl;\n\t\\red0\\green0\\blue0;\n\t\\red255\\green0\\blue0;\n"
                                            "\t\\red0\\green0\\blue255;\n\t\\red0\\green128\\blue0;\n"));
    EXPECT_NE(std::string::npos, whole.find("\t\\red255\\green255\\blue0;\n\t\\red255\\green255\\blue0;\n"
                                            "\t\\red255\\green255\\blue255;\n\t\\red255\\green255\\blue255;\n"
                                            "\t\\red255\\green255\\blue255;\n}\n"));
    EXPECT_NE(std::string::npos, whole.find("\\cf1\\highlight9\n"));
}

TEST(TextExporter, TheTableGrowsByEightEntries)
{
    CRtfExporter rtf;
    EXPECT_EQ(0, rtf.SetColor(256, 0, 0, 0));
    EXPECT_EQ(0, rtf.SetColor(-1, 0, 0, 0));
    EXPECT_EQ(1, rtf.SetColor(8, RGB(1, 2, 3), RGB(4, 5, 6), 0));
    Sink sink;
    ASSERT_EQ(1, rtf.Open(&sink, SinkWrite, nullptr));
    // Sixteen entries; entry 8 holds the colours set, its background has
    // the index 16 + 1 + 8.
    std::string expected = RtfHead(16);
    const std::string black = "\t\\red0\\green0\\blue0;\n", white = "\t\\red255\\green255\\blue255;\n";
    expected.replace(expected.find(black) + 8 * black.size(), black.size(), "\t\\red1\\green2\\blue3;\n");
    expected.replace(expected.find(white) + 8 * white.size(), white.size(), "\t\\red4\\green5\\blue6;\n");
    EXPECT_EQ(expected, sink.bytes);
}

TEST(TextExporter, SinksThatFail)
{
    // A head that is cut short: the sink is closed and the exporter stays closed.
    CHtmlExporter html;
    Sink shortHead;
    shortHead.limit = 20;
    EXPECT_EQ(0, html.Open(&shortHead, SinkWrite, SinkClose));
    EXPECT_EQ(1, shortHead.closed);
    EXPECT_FALSE(html.IsOpen());
    EXPECT_EQ(0, html.Close());
    EXPECT_EQ(0, html.Open(nullptr, SinkWrite, SinkClose));
    EXPECT_EQ(0, html.WriteUtf8("x", 1, nullptr, 0));

    // A line that is cut short: Write fails and the output stops; Close
    // fails too and still closes the sink.
    CRtfExporter rtf;
    Sink shortLine;
    shortLine.limit = RtfHead(8).size() + 3;
    ASSERT_EQ(1, rtf.Open(&shortLine, SinkWrite, SinkClose));
    EXPECT_EQ(0, rtf.WriteUtf8("abcdef", -1, nullptr, 1));
    EXPECT_EQ(RtfHead(8) + "abc", shortLine.bytes);
    EXPECT_EQ(0, rtf.Close());
    EXPECT_EQ(1, shortLine.closed);

    // An exporter destroyed while open closes its sink without a tail.
    Sink open;
    {
        CRtfExporter dropped;
        ASSERT_EQ(1, dropped.Open(&open, SinkWrite, SinkClose));
    }
    EXPECT_EQ(1, open.closed);
    EXPECT_EQ(RtfHead(8), open.bytes);

    // Opening again closes the first sink with its tail.
    CHtmlExporter twice;
    Sink first, second;
    ASSERT_EQ(1, twice.Open(&first, SinkWrite, SinkClose));
    ASSERT_EQ(1, twice.Open(&second, SinkWrite, SinkClose));
    EXPECT_EQ(std::string(kHtmlHead) + kHtmlTail, first.bytes);
    EXPECT_EQ(1, first.closed);
    EXPECT_EQ(0, second.closed);
}

TEST(TextExporter, Files)
{
    qwtest::TempDir dir;
    const std::string path = dir.File("out.html");
    CHtmlExporter html;
    ASSERT_EQ(1, html.OpenFile(path.c_str()));
    EXPECT_EQ(1, html.WriteUtf8("x", -1, nullptr, 1));
    EXPECT_EQ(1, html.Close());
    std::string bytes;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, bytes));
    EXPECT_EQ(std::string(kHtmlHead) + "x\n" + kHtmlTail, bytes);

    const std::wstring widePath = std::wstring(dir.Path().begin(), dir.Path().end()) + L"\\wide.rtf";
    CRtfExporter rtf;
    ASSERT_EQ(1, rtf.OpenFileW(widePath.c_str()));
    EXPECT_EQ(1, rtf.Close());
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(widePath.c_str()));
    DeleteFileW(widePath.c_str());

    EXPECT_EQ(0, html.OpenFile(dir.File("missing\\out.html").c_str()));
    EXPECT_FALSE(html.IsOpen());
}

TEST(TextExporter, DecodeUtf8)
{
    struct Case {
        const char *bytes;
        int length;
        unsigned codePoint;
        int used;
    } cases[] = {
        {"A", 1, 'A', 1},
        {"\xC3\xA4", 2, 0xE4, 2},
        {"\xE2\x82\xAC", 3, 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
        {"\xE2\x82\xAC", 2, 0xE2, 1}, // the text ends inside the sequence
        {"\xE2\x41\xAC", 3, 0xE2, 1},
        {"\xA4", 1, 0xA4, 1},
        {"\xF8\x88\x80\x80\x80", 5, 0xF8, 1},
    };
    for (const Case &c : cases) {
        unsigned codePoint = 0;
        EXPECT_EQ(c.used, CTextExporter::DecodeUtf8(reinterpret_cast<const unsigned char *>(c.bytes), c.length,
                                                     codePoint))
            << c.bytes;
        EXPECT_EQ(c.codePoint, codePoint) << c.bytes;
    }
}

} // namespace
