// The configuration shipped beside the program: every kind of file it names
// gets a format whose scheme colours its words in the intended entries.
#include "Editor/Doc/TextDoc.h"
#include "Editor/View/TextView.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>

using namespace qwtest;

namespace {

// The shipped file with its machine key moved to the test's key.
std::string ShippedConfiguration()
{
    std::string text;
    EXPECT_TRUE(ReadFileBytes(FixturePath("../../Editor/Config/QW_Editor_Formats.reg"), text));
    const std::string from = "HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor";
    const std::string to = std::string("HKEY_LOCAL_MACHINE\\") + kFormatTestApp;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

class ShippedFormats : public FormatRegistry {
protected:
    void SetUp() override
    {
        FormatRegistry::SetUp();
        std::string text = ShippedConfiguration();
        CRegExportFile file;
        ASSERT_TRUE(file.ImportText(text.c_str(), static_cast<int>(text.size())));
        m_view = new CTextView;
        // The machine's colour table and format key, as the running editor reads them.
        m_view->LoadSettings(kFormatTestApp, 1);
        // The document lives in the fixture: losing its view must not
        // make it delete itself.
        m_doc.m_bAutoDelete = FALSE;
        m_doc.AddView(m_view);
    }
    void TearDown() override
    {
        m_doc.RemoveView(m_view);
        delete m_view;
        FormatRegistry::TearDown();
    }

    CTextDoc m_doc;
    CTextView *m_view = nullptr;
};

} // namespace

TEST_F(ShippedFormats, ColourEachKindOfFile)
{
    const int keyword = 10, comment = 11, string = 12, variable = 17, label = 18;
    struct Case {
        const char *format;
        const char *line;
        int offset;
        int id; // 0: the plain entry
    } cases[] = {
        {".c", "int x; /* c */", 0, keyword},   {".c", "int x; /* c */", 8, comment},
        {".c", "int x; /* c */", 4, 0},         {".h", "class A {};", 0, keyword},
        {".cpp", "s = \"t\";", 5, string},      {".cs", "foreach (var v in l)", 0, keyword},
        {"#Makefile", "# all", 2, comment},     {".bat", "echo %PATH%", 0, keyword},
        {".bat", "echo %PATH%", 6, variable},   {".bat", ":end", 1, label},
        {".html", "<!-- c -->", 5, comment},    {".py", "def f(): # c", 0, keyword},
        {".py", "def f(): # c", 11, comment},   {".a51", "  mov a, #1 ; c", 2, keyword},
        {".a51", "  mov a, #1 ; c", 14, comment}, {".txt", "int x; // c", 0, 0},
        {".unknown", "int x; // c", 8, 0},
        // C++ sources and headers under their other common names.
        {".hh", "class A {};", 0, keyword},     {".hxx", "class A {};", 0, keyword},
        {".h++", "class A {};", 0, keyword},    {".inl", "class A {};", 0, keyword},
        {".ipp", "class A {};", 0, keyword},    {".tcc", "class A {};", 0, keyword},
        {".cppm", "class A {};", 0, keyword},   {".ixx", "class A {};", 0, keyword},
        {".mpp", "class A {};", 0, keyword},
    };
    for (const Case &c : cases) {
        m_view->DeleteAll();
        ASSERT_GE(m_view->InsertTextZ(c.line, 0, 0, 0), 0);
        m_doc.SelectFormat(c.format);
        int expected = c.id ? m_view->MapColor(c.id) : m_view->GetColorAt(0, 1);
        EXPECT_EQ(expected, m_view->GetColorAt(c.offset, 0)) << c.format << " " << c.line << " @" << c.offset;
    }
}

// The colours of a line's bytes, one letter each: K keyword, S string or
// character, N number, B brace, '.' anything else.
std::string LineLetters(CTextView &view, int length)
{
    const struct {
        int id;
        char letter;
    } kinds[] = {{10, 'K'}, {12, 'S'}, {14, 'N'}, {16, 'B'}};
    std::string letters;
    for (int offset = 0; offset < length; ++offset) {
        char letter = '.';
        for (const auto &kind : kinds)
            if (view.GetColorAt(offset, 0) == view.MapColor(kind.id))
                letter = kind.letter;
        letters += letter;
    }
    return letters;
}

// A ' inside a number of any base is a digit separator: the number keeps
// its colour and the rest of the line is no character literal, while the
// character literals with and without prefix stay what they are.
TEST_F(ShippedFormats, DigitSeparatorsStayInsideTheirNumber)
{
    const struct {
        const char *line;
        const char *letters;
    } cases[] = {
        {"return 0x10'00; }", "KKKKKK.NNNNNNN..B"},
        {"x = 0b1000'0000u + 1'000'000;", "....NNNNNNNNNNNN...NNNNNNNNN."},
        {"c = u8'c' + L'x' + '1' + 'a';", "......SSS....SSS...SSS...SSS."},
        {"f(1,'a'); g(0xAB'CDull, 1.5e1'0f)", "..N.SSS.....NNNNNNNNNN..N.NNNNNN."},
    };
    for (const char *format : {".cpp", ".c"}) {
        for (const auto &c : cases) {
            m_view->DeleteAll();
            ASSERT_GE(m_view->InsertTextZ(c.line, 0, 0, 0), 0);
            m_doc.SelectFormat(format);
            EXPECT_EQ(c.letters, LineLetters(*m_view, static_cast<int>(strlen(c.line)))) << format << " " << c.line;
        }
    }
}

// The words of the newer C++ standards are keywords of C++ files.
TEST_F(ShippedFormats, NewerCppWordsAreKeywords)
{
    for (const char *word : {"concept", "requires", "co_await", "co_yield", "co_return", "consteval", "constinit",
                             "char8_t", "export", "module", "import"}) {
        const std::string line = std::string(word) + " x;";
        m_view->DeleteAll();
        ASSERT_GE(m_view->InsertTextZ(line.c_str(), 0, 0, 0), 0);
        m_doc.SelectFormat(".cpp");
        EXPECT_EQ(std::string(strlen(word), 'K') + "...", LineLetters(*m_view, static_cast<int>(line.size()))) << word;
    }
}
