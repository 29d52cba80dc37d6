// A coloured C text in a real text view exported as HTML and RTF files (byte
// for byte as the fixtures), and its selection copied as RTF, HTML source
// and C literals onto the clipboard.
#include "Editor/Export/ViewExport.h"
#include "Editor/View/TextView.h"
#include "WinKit/Clipboard.h"

#include "tests/Editor/SchemeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace qwtest;

namespace {

// Fills a text view with the lines of a C source, colours them by a scheme and compares the
// exported bytes with fixture files and literal strings. SetUp runs the registry fixture first,
// because the view then reads its settings below that key. The selection tests mark a range
// through Select and fetch it through Selection or Literal, which copy the returned buffer into a
// string and free it.
class ViewExport : public SchemeRegistry {
protected:
    void SetUp() override
    {
        SchemeRegistry::SetUp();
        // Without WS_VISIBLE the parent stays hidden while the tests run.
        parent = CreateWindowExA(0, "STATIC", "Export", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(nullptr, parent);
        // The settings of "Text" lie below the fixture's key, where the
        // schemes are.
        view = new CTextView(2048, 50000, 0, "Text");
        RECT rect = {0, 0, 500, 400};
        ASSERT_TRUE(view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 100));
        view->LoadSettings(kSchemeTestRoot, 0);
        // The order of these entries shows in the expected RTF, which names colours by their place
        // in the table: the keyword colour, added first, is \cf5 there, and the brace colour,
        // added sixth, is \cf10.
        struct Entry {
            int id;
            COLORREF text, background;
            int style;
        } entries[] = {
            {10, RGB(0, 0, 160), COLOR_SYSTEM, COLOR_STYLE_BOLD},                 // keyword
            {11, RGB(0, 128, 0), COLOR_SYSTEM, COLOR_STYLE_ITALIC},               // comment
            {12, RGB(160, 0, 0), RGB(255, 255, 200), 0},                          // string
            {13, RGB(128, 0, 128), COLOR_SYSTEM, COLOR_STYLE_UNDERLINE},          // preprocessor
            {14, RGB(0, 128, 128), COLOR_SYSTEM, 0},                              // number
            {16, RGB(255, 0, 0), RGB(230, 230, 230), COLOR_STYLE_BOLD},           // brace
        };
        for (const Entry &e : entries)
            ASSERT_GE(view->AddColor(e.text, e.background, ("id" + std::to_string(e.id)).c_str(), e.id, e.style),
                      0);
        // The current line count as index appends each line at the end.
        for (const std::string &line : FixtureLines("editor/export.c"))
            ASSERT_EQ(1, view->InsertLine(view->GetLineStore().GetCount(), line.c_str(),
                                          static_cast<int>(line.size())));
        ASSERT_EQ(1, view->LoadScheme(".c"));
        // The expected output holds tabs as spaces up to stops four columns apart, so the width is
        // fixed here and the former one kept for TearDown.
        m_savedTabWidth = view->SetTabWidth(4);
    }
    // GoogleTest calls this even when an assertion in SetUp failed, hence the null checks. The tab
    // width goes back before DestroyWindow, which takes the view with it, and the registry fixture
    // ends last.
    void TearDown() override
    {
        if (view)
            view->SetTabWidth(m_savedTabWidth);
        if (parent)
            DestroyWindow(parent);
        SchemeRegistry::TearDown();
    }

    // Columns count with tabs expanded: at width 4, the s behind a leading tab and "char *" stands
    // in column 10, not 7. The anchor may lie behind the other end.
    void Select(int anchorColumn, int anchorLine, int column, int line)
    {
        view->MoveCursor(anchorColumn, anchorLine, false);
        view->SelectTo(column, line);
    }

    std::string Selection(bool rtf)
    {
        size_t length = 0;
        char *data = ViewExport_SelectionAlloc(*view, rtf, &length);
        // A null result reads as an empty string as long as length stays 0, and free accepts null.
        std::string bytes(data ? data : "", length);
        free(data);
        return bytes;
    }

    std::string Literal()
    {
        size_t length = 0;
        char *data = ViewExport_SelectionAsCLiteralAlloc(*view, &length);
        std::string bytes(data ? data : "", length);
        free(data);
        return bytes;
    }

    HWND parent = nullptr;
    CTextView *view = nullptr; // destroyed with its window
    int m_savedTabWidth = 4;
};


// The path alone selects the format, and the upper-case name shows that the case of the extension
// does not matter. A missing folder makes the export fail.
TEST_F(ViewExport, WholeTextAsHtmlAndRtfFiles)
{
    TempDir dir;
    const struct {
        const char *name;
        const char *fixture;
    } files[] = {
        {"export.html", "editor/export.c.html"},
        {"EXPORT.RTF", "editor/export.c.rtf"},
    };
    for (const auto &file : files) {
        ASSERT_TRUE(ViewExport_ToFile(*view, dir.File(file.name).c_str())) << file.name;
        std::string written, expected;
        ASSERT_TRUE(ReadFileBytes(dir.File(file.name), written));
        ASSERT_TRUE(ReadFileBytes(FixturePath(file.fixture), expected));
        EXPECT_EQ(expected, written) << file.name;
    }
    EXPECT_FALSE(ViewExport_ToFile(*view, dir.File("missing\\export.html").c_str()));
}

// Only the last extension of the file name counts, so neither an earlier ".rtf" nor one in a
// folder's name makes an RTF path.
TEST(ViewExportPaths, RtfPathsByTheirExtension)
{
    const struct {
        const char *path;
        bool rtf;
    } cases[] = {
        {"C:\\T\\a.rtf", true}, {"a.RTF", true},      {"a.Rtf", true},         {"a.html", false},
        {"a.rtf.html", false},  {"C:\\x.rtf\\a", false}, {"rtf", false},       {"a.rtfx", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rtf, ViewExport_IsRtfPath(c.path)) << c.path;
}

TEST_F(ViewExport, SelectionsInEitherDirection)
{
    // Nothing without a selection.
    view->MoveCursor(0, 0, false);
    EXPECT_EQ("", Selection(true));
    EXPECT_EQ("", Literal());

    // Within one line: no end of line; the tab stops count from the start
    // of the copy.
    Select(10, 4, 34, 4);
    // In the view the tab behind the semicolon runs from column 28 to 32. In the copy the s stands
    // in column 0 and the tab in column 18, so it reaches the stop at 20 and becomes two spaces.
    const std::string html = Selection(false);
    EXPECT_NE(std::string::npos, html.find("<FONT color=#000000>s = </font><font color=#A00000><span "
                                           "style=background:#FFFFC8>&quot;a&lt;b &amp; c&gt;d\\\\&quot;</span>"
                                           "</font><font color=#000000>;  </font><font color=#008000><i>//</i>"
                                           "</FONT></PRE>\n"))
        << html;
    Select(34, 4, 10, 4);
    EXPECT_EQ(html, Selection(false));
    // The literal keeps the tab as an escape instead of spaces, and the two backslashes of the
    // source become four.
    EXPECT_EQ("\"s = \\\"a<b & c>d\\\\\\\\\\\";\\t//\"", Literal());

    // Over lines: the first from its column, the last up to its column.
    Select(18, 5, 0, 3);
    // The table has sixteen entries here, so entry n has text colour n + 1 and background 17 + n:
    // plain text, entry 0, gives \cf1 and \highlight17, the brace, entry 9, gives \cf10 and
    // \highlight26.
    const std::string rtf = Selection(true);
    EXPECT_NE(std::string::npos, rtf.find("\\highlight17\n\n\n\\par\n\\highlight26\\cf10 \\b \\{\\par\n"
                                          "\\b0 \\highlight17\\cf1     \\cf5 \\b char"))
        << rtf;
    // The last line ends inside the text, so the closing \highlight0 follows the brace without a
    // \par.
    EXPECT_NE(std::string::npos, rtf.find("// Tab\\par\n\\i0 \\cf1     \\cf5 \\b if\\b0 \\cf1  (s[0] == "
                                          "'\\highlight26\\cf10 \\b \\{\\highlight0}\n"))
        << rtf;
    Select(0, 3, 18, 5);
    EXPECT_EQ(rtf, Selection(true));
    // Three lines give two line breaks: each ends its literal with \n, and the partial last line
    // has none.
    EXPECT_EQ("\"{\\n\"\r\n\"\\tchar *s = \\\"a<b & c>d\\\\\\\\\\\";\\t// Tab\\n\"\r\n\"\\tif (s[0] == '{\"", Literal());
}

TEST_F(ViewExport, TheClipboardHoldsOnlyTheFormatCopied)
{
    // The older text must disappear with the next put; otherwise the count of formats below would
    // be 2.
    ASSERT_EQ(CLIPPUT_OK, Clip_PutBytes(parent, CF_TEXT, "old", 3));
    Select(0, 1, 0, 2);
    size_t length = 0;
    char *rtf = ViewExport_SelectionAlloc(*view, true, &length);
    ASSERT_NE(nullptr, rtf);
    const UINT format = RegisterClipboardFormatA(RTF_CLIPBOARD_FORMAT);
    EXPECT_EQ(CLIPPUT_OK, Clip_PutBytes(parent, format, rtf, length));
    EXPECT_EQ(1, ClipboardFormatCount());
    EXPECT_EQ(std::string(rtf, length), ClipboardData(format));
    free(rtf);

    // Zero is no clipboard format, so the put is refused; the one after it still succeeds.
    EXPECT_EQ(CLIPPUT_REFUSED, Clip_PutBytes(parent, 0, "x", 1));
    EXPECT_EQ(CLIPPUT_OK, Clip_PutBytes(parent, CF_TEXT, "path", 4));
    EXPECT_EQ("path", ClipboardData(CF_TEXT));
}

} // namespace
