// Export and the copies in other forms through the running editor: the
// export dialog proposes the text's name without its extension, writes HTML
// or, for an RTF name, RTF, and asks before it overwrites; the copies put
// their one format on the clipboard.
#include "tests/e2e/EditorProcess.h"

#include "Editor/resource.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlgs.h>

using namespace qwtest;

namespace {

// The name field of the system's file dialog: the combo box cmb13 in newer
// dialogs, the edit field edt1 in older ones.
int NameField(HWND dialog)
{
    return GetDlgItem(dialog, cmb13) ? cmb13 : edt1;
}

std::string NameOf(HWND dialog)
{
    char name[MAX_PATH] = "";
    GetDlgItemTextA(dialog, NameField(dialog), name, sizeof name);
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
        SetDlgItemTextA(dialog, NameField(dialog), name.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return WaitFor([&] { return !IsWindow(dialog); }, 10000);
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
    EXPECT_NE(std::string::npos, bytes.find(">int a&lt;b;\n    x &amp; y\n</FONT></PRE>\n</BODY>\n</HTML>\n"))
        << bytes;

    // An existing file: "No" leaves it untouched.
    ASSERT_TRUE(WriteFileBytes(html, "keep"));
    dialog = OpenExportDialog(editor, frame);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(Accept(dialog, html));
    HWND question = editor.WaitForDialog("Exportieren");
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
    EXPECT_NE(std::string::npos, bytes.find("int a<b;\\par\n    x & y\\par\n\\highlight0}\n")) << bytes;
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
    EXPECT_NE(std::string::npos, rtf.find("\\par\nsay \"a\\\\b\"\\par\n\\{x\\}\\par\n\\highlight0}\n")) << rtf;

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_HTML, 0);
    EXPECT_NE(std::string::npos, ClipboardData(CF_TEXT).find(">say &quot;a\\b&quot;\n{x}\n</FONT>"));

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_CLITERAL, 0);
    EXPECT_EQ("\"say \\\"a\\\\b\\\"\\n\"\r\n\"{x}\\n\"\r\n", ClipboardData(CF_TEXT));

    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY_PATH, 0);
    EXPECT_EQ(path, ClipboardData(CF_TEXT));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
