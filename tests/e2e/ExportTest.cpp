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
    return WaitFor([&] { return !IsWindow(dialog); });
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
    if (IsWindow(dialog)) {
        EXPECT_TRUE(Accept(dialog)); // as the user would, to show what it writes
    }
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

namespace {

// Another program that clicks a dialog's OK button at a moment its caller
// picks: ChildProgram started to post IDOK to the dialog once told.
class OkClicker {
public:
    explicit OkClicker(HWND dialog)
    {
        const std::string tag = std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_count);
        const std::string readyName = "QwOkClickerReady-" + tag, goName = "QwOkClickerGo-" + tag;
        m_ready = CreateEventA(nullptr, TRUE, FALSE, readyName.c_str());
        m_go = CreateEventA(nullptr, TRUE, FALSE, goName.c_str());
        std::string commandLine = "\"" + BinDir() + "\\ChildProgram.exe\" post " +
                                  std::to_string(reinterpret_cast<UINT_PTR>(dialog)) + " " +
                                  std::to_string(WM_COMMAND) + " " + std::to_string(IDOK) + " " + readyName + " " +
                                  goName;
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        if (m_ready && m_go &&
            CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                           &startup, &info)) {
            CloseHandle(info.hThread);
            m_process = info.hProcess;
        }
    }
    ~OkClicker()
    {
        for (HANDLE handle : {m_process, m_ready, m_go}) {
            if (handle)
                CloseHandle(handle);
        }
    }
    OkClicker(const OkClicker &) = delete;
    OkClicker &operator=(const OkClicker &) = delete;

    // Whether the program has started and waits to be told.
    bool Ready() const { return m_process && WaitForSingleObject(m_ready, kEventWaitMs) == WAIT_OBJECT_0; }
    // Tells it to click.
    void Click() const { SetEvent(m_go); }
    // Waits for it to end: true when it posted the click, or found the
    // dialog already gone.
    bool Ended() const
    {
        DWORD code = 1;
        return WaitForSingleObject(m_process, kEventWaitMs) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(m_process, &code) && (code == 0 || code == 4);
    }

private:
    static int s_count;
    HANDLE m_process = nullptr;
    HANDLE m_ready = nullptr;
    HANDLE m_go = nullptr;
};

int OkClicker::s_count = 0;

} // namespace

// Another program confirms the export dialog in the same instant as this
// one asks the editor to open another file: whichever the editor takes
// first wins.  Either the export writes the text it was opened on, and the
// request is answered as it comes, or the request cancels the export and
// opens its file; the editor answers afterwards in every case.  The request
// follows the click by a little more each round, so that the rounds meet
// the dialog before, during and after its OK.
TEST(Export, ConfirmedAsAnotherProgramRequestsAFileEndsOneWayOrTheOther)
{
    TempDir dir;
    const std::string one = dir.File("a.txt"), two = dir.File("b.txt"), html = dir.File("a.html");
    ASSERT_TRUE(WriteFileBytes(one, "zulu\r\nalpha\r\n"));
    ASSERT_TRUE(WriteFileBytes(two, "bravo\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + one + "\"");
    ASSERT_NE(frame, nullptr);
    auto requestOpen = [&](const std::string &path, bool *answered = nullptr) {
        const std::string name = path + '\0';
        COPYDATASTRUCT record = {COPYDATA_OPEN_FILE, static_cast<DWORD>(name.size()), const_cast<char *>(name.data())};
        return SendWithin(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), answered);
    };
    for (DWORD round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DeleteFileA(html.c_str());
        if (RequestPath(frame).text != one) {
            ASSERT_EQ(1, requestOpen(one));
        }
        HWND dialog = OpenExportDialog(editor, frame);
        ASSERT_NE(dialog, nullptr);
        OkClicker clicker(dialog);
        ASSERT_TRUE(clicker.Ready());
        clicker.Click();
        Sleep(round * 3);
        bool answered = false;
        const LRESULT result = requestOpen(two, &answered);
        ASSERT_TRUE(answered) << "the editor did not answer the open request";
        EXPECT_TRUE(clicker.Ended());
        SendWithin(frame, WM_NULL, 0, 0, &answered);
        ASSERT_TRUE(answered) << "the editor stopped answering";
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
        const std::string path = RequestPath(frame).text;
        EXPECT_EQ(result == 1 ? two : one, path);
        std::string bytes;
        if (ReadFileBytes(html, bytes))
            EXPECT_EQ("zulu\nalpha\n", HtmlText(bytes)) << bytes;
        else
            EXPECT_EQ(two, path) << "neither exported nor opened";
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
