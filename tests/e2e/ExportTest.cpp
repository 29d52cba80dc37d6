// Export and the copies in other forms through the running editor: the
// export dialog proposes the text's name without its extension, writes HTML
// or, for an RTF name, RTF, and asks before it overwrites; the copies put
// their one format on the clipboard.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>

using namespace qwtest;

namespace {

std::string NameOf(HWND dialog)
{
    char name[MAX_PATH] = "";
    GetDlgItemTextA(dialog, FileDialogNameField(dialog), name, sizeof name);
    return name;
}

// Runs "E&xportieren" and waits for its dialog; null when none opened.
HWND OpenExportDialog(EditorProcess &editor, HWND frame)
{
    PostMessageA(frame, WM_COMMAND, ID_FILE_EXPORT, 0);
    return editor.WaitForDialog("Datei exportieren");
}

// Accepts the dialog with the name (empty: as proposed) and waits until it
// is gone.
bool Accept(HWND dialog, const std::string &name = std::string())
{
    if (!name.empty())
        SetDlgItemTextA(dialog, FileDialogNameField(dialog), name.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return WaitFor([&] { return !IsWindow(dialog); }, 10000);
}

// Exports onto the file at `html`, made anew with the text "keep", and
// waits for the question whether to replace it; null when it did not come.
HWND ExportOverAnExistingFile(EditorProcess &editor, HWND frame, const std::string &html)
{
    if (!WriteFileBytes(html, "keep"))
        return nullptr;
    HWND dialog = OpenExportDialog(editor, frame);
    if (!dialog || !Accept(dialog, html))
        return nullptr;
    return editor.WaitForDialog("Exportieren");
}

// The text of the PRE block of an exported page without its tags (the
// colours depend on the format the editor chose for the file).
std::string HtmlText(const std::string &html)
{
    const size_t start = html.find("<PRE>\n");
    const size_t end = html.find("</PRE>");
    if (start == std::string::npos || end == std::string::npos || end < start)
        return "(no PRE block)";
    std::string text;
    bool inTag = false;
    for (size_t i = start + 6; i < end; ++i) {
        if (html[i] == '<' || html[i] == '>')
            inTag = html[i] == '<';
        else if (!inTag)
            text += html[i];
    }
    return text;
}

// The text of an RTF document after the empty paragraph of its head:
// control words left out but \par, which ends a line, escaped characters
// as themselves, groups and the file's line breaks dropped.
std::string RtfText(const std::string &rtf)
{
    const size_t start = rtf.find("\\par\n");
    if (start == std::string::npos)
        return "(no paragraph)";
    std::string text;
    for (size_t i = start + 5; i < rtf.size(); ++i) {
        const char c = rtf[i];
        if (c == '\n' || c == '{' || c == '}')
            continue;
        if (c != '\\') {
            text += c;
        } else if (i + 1 < rtf.size() && !isalpha(static_cast<unsigned char>(rtf[i + 1]))) {
            text += rtf[++i];
        } else {
            size_t end = i + 1;
            while (end < rtf.size() && isalpha(static_cast<unsigned char>(rtf[end])))
                ++end;
            const bool paragraph = rtf.compare(i + 1, end - i - 1, "par") == 0;
            while (end < rtf.size() && (isdigit(static_cast<unsigned char>(rtf[end])) || rtf[end] == '-'))
                ++end;
            if (end < rtf.size() && rtf[end] == ' ')
                ++end;
            if (paragraph)
                text += '\n';
            i = end - 1;
        }
    }
    return text;
}

} // namespace

TEST(Export, WritesHtmlOrRtfAndAsksBeforeOverwriting)
{
    TempDir dir;
    const std::string path = dir.File("a.cpp");
    ASSERT_TRUE(WriteFileBytes(path, "int a<b;\r\n\tx & y\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);

    // The proposed name is the text's without its extension; accepted, it
    // gets the default extension.
    HWND dialog = OpenExportDialog(editor, frame);
    ASSERT_NE(dialog, nullptr);
    const std::string proposed = NameOf(dialog);
    EXPECT_TRUE(proposed == "a" || proposed == dir.File("a")) << proposed;
    ASSERT_TRUE(Accept(dialog));
    SendWithin(frame, WM_NULL, 0, 0); // answered once the export has run
    const std::string html = dir.File("a.html");
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(html, bytes));
    EXPECT_EQ(0u, bytes.find("<HTML>\n")) << bytes;
    EXPECT_EQ("int a&lt;b;\n    x &amp; y\n", HtmlText(bytes)) << bytes;
    const std::string htmlTail = "</FONT></PRE>\n</BODY>\n</HTML>\n";
    EXPECT_EQ(bytes.size() - htmlTail.size(), bytes.find(htmlTail)) << bytes;

    // An existing file: "No" leaves it untouched.
    HWND question = ExportOverAnExistingFile(editor, frame, html);
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDNO, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    SendWithin(frame, WM_NULL, 0, 0);
    ASSERT_TRUE(ReadFileBytes(html, bytes));
    EXPECT_EQ("keep", bytes);

    // An RTF name in capitals gets RTF.
    dialog = OpenExportDialog(editor, frame);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Accept(dialog, dir.File("B.RTF")));
    SendWithin(frame, WM_NULL, 0, 0);
    ASSERT_TRUE(ReadFileBytes(dir.File("B.RTF"), bytes));
    EXPECT_EQ(0u, bytes.find("{\\rtf1\\ansi ")) << bytes;
    EXPECT_EQ("int a<b;\n    x & y\n", RtfText(bytes)) << bytes;
    const std::string rtfTail = "\\highlight0}\n";
    EXPECT_EQ(bytes.size() - rtfTail.size(), bytes.find(rtfTail)) << bytes;
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Export, CopiesPutTheirFormatOnTheClipboard)
{
    TempDir dir;
    const std::string path = dir.File("copy.c");
    ASSERT_TRUE(WriteFileBytes(path, "say \"a\\b\"\r\n{x}\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_RTF, 0);
    EXPECT_EQ(1, ClipboardFormatCount());
    const std::string rtf = ClipboardData(RegisterClipboardFormatA("Rich Text Format"));
    EXPECT_EQ("say \"a\\b\"\n{x}\n", RtfText(rtf)) << rtf;

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_HTML, 0);
    EXPECT_EQ("say &quot;a\\b&quot;\n{x}\n", HtmlText(ClipboardData(CF_TEXT)));

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_CLITERAL, 0);
    EXPECT_EQ("\"say \\\"a\\\\b\\\"\\n\"\r\n\"{x}\\n\"\r\n", ClipboardData(CF_TEXT));

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_PATH, 0);
    EXPECT_EQ(path, ClipboardData(CF_TEXT));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// The export writes the text it was asked for.  Another program's open
// request that replaces that text while the export dialog is open closes
// the dialog, and nothing is written; one that comes while the export asks
// whether to replace an existing file is answered 0, so that "Ja" writes
// the text the question was about.
TEST(Export, WritesOnlyTheTextItWasOpenedFor)
{
    TempDir dir;
    const std::string one = dir.File("a.txt"), two = dir.File("b.txt"), html = dir.File("a.html");
    ASSERT_TRUE(WriteFileBytes(one, "zulu\r\nalpha\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "bravo\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartInFront("\"" + one + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    auto requestOpen = [&](const std::string &path) {
        const std::string name = path + '\0';
        return SendCopyData(frame, COPYDATA_OPEN_FILE, name.data(), static_cast<DWORD>(name.size()));
    };

    HWND dialog = OpenExportDialog(editor, frame);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(1, requestOpen(two));
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); })) << "the export dialog stayed open on the old text";
    if (IsWindow(dialog))
        EXPECT_TRUE(Accept(dialog)); // as the user would, to show what it writes
    SendWithin(frame, WM_NULL, 0, 0);
    EXPECT_EQ(two, RequestPath(frame).text);
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(html.c_str())) << "a.html was written";

    ASSERT_EQ(1, requestOpen(one));
    HWND question = ExportOverAnExistingFile(editor, frame, html);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(0, requestOpen(two));
    EXPECT_EQ(one, RequestPath(frame).text);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    SendWithin(frame, WM_NULL, 0, 0);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(html, bytes));
    EXPECT_EQ("zulu\nalpha\n", HtmlText(bytes)) << bytes;
    // After the dialog and the question the keys go to the text again.
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    EXPECT_TRUE(KeyReachesView(view));
    EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
}
