// File names with a letter that windows-1252 lacks but for which the
// system's 8-bit conversion has a look-alike (Omega -> O, alpha -> a,
// L with stroke -> L).  Beside the named file lies the file of the
// look-alike name.  Given on the command line or in another program's
// UTF-16 open request, such a name is reported as a name outside the code
// page, and the look-alike's file is neither shown nor written.
#include "tests/e2e/EditorProcess.h"

#include "Editor/Messages/RequestCodes.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qwtest;

namespace {

const char kCause[] = "außerhalb der Codepage windows-1252";

struct LookAlike {
    const wchar_t *letter;  // in the name the user gives
    const char *lookAlike;  // what the system's 8-bit conversion makes of it
};
const LookAlike kLookAlikes[] = {{L"\u03A9", "O"}, {L"\u03B1", "a"}, {L"\u0141", "L"}};

std::wstring Widen(const std::string &ansi)
{
    wchar_t wide[MAX_PATH] = L"";
    const int length = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide, MAX_PATH);
    return length > 0 ? std::wstring(wide) : std::wstring();
}

std::string SystemAnsi(const std::wstring &wide)
{
    char ansi[MAX_PATH] = "";
    const int length = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, ansi, MAX_PATH, nullptr, nullptr);
    return length > 0 ? std::string(ansi) : std::string();
}

bool WriteWide(const std::wstring &path, const std::string &bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    return CloseHandle(file) && ok;
}

std::string ReadWide(const std::wstring &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "<missing>";
    char bytes[64];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes, sizeof bytes, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(bytes, read) : "<unreadable>";
}

// "a<letter>b.txt" holding "right file" and, beside it, the file that the
// system's conversion makes of its name, "a<look-alike>b.txt", holding
// "WRONG FILE".
class LookAlikeFiles {
public:
    explicit LookAlikeFiles(const LookAlike &letter)
        : right(Widen(dir.File("a")) + letter.letter + L"b.txt"), wrong(dir.File(std::string("a") + letter.lookAlike + "b.txt"))
    {
    }
    bool Write() { return WriteWide(right, "right file") && WriteFileBytes(wrong, "WRONG FILE"); }
    // Both files as they were, and no other file beside them.
    bool Untouched() const
    {
        std::string wrongBytes;
        return ReadWide(right) == "right file" && ReadFileBytes(wrong, wrongBytes) && wrongBytes == "WRONG FILE" &&
               FileNamesIn(dir.Path()).size() == 2;
    }

    TempDir dir;
    const std::wstring right;
    const std::string wrong;
};

std::string WindowTitle(HWND window)
{
    char title[512] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

// The whole text the editor shows, as its "Alles markieren" and "Kopieren"
// put it on the clipboard; the clipboard's old text when nothing was
// copied.
std::string ShownText(HWND frame)
{
    if (!PutClipboardText("<nothing copied>"))
        return "<clipboard busy>";
    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    SendWithin(frame, WM_COMMAND, ID_EDIT_COPY, 0);
    return ClipboardData(CF_TEXT);
}

// Closes the report the editor shows; its texts, empty when none came.
std::string CloseReport(EditorProcess &editor)
{
    HWND report = editor.WaitForDialog("Editor");
    if (!report)
        return std::string();
    const std::string texts = DialogTexts(report);
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(report); });
    return texts;
}

} // namespace

TEST(LookAlikeNames, AStartNameIsReportedAndTheEditorGoesOnWithAnUntitledText)
{
    for (const LookAlike &letter : kLookAlikes) {
        SCOPED_TRACE(letter.lookAlike);
        LookAlikeFiles files(letter);
        ASSERT_TRUE(files.Write());
        // The system's own conversion does make the look-alike's name.
        ASSERT_EQ(SystemAnsi(files.right), files.wrong);

        EditorProcess editor;
        ASSERT_TRUE(editor.StartWide(L"\"" + files.right + L"\""));
        const std::string texts = CloseReport(editor);
        EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
        EXPECT_NE(texts.find(files.dir.File("a?b.txt")), std::string::npos) << texts;
        HWND frame = editor.WaitForMainWindow();
        ASSERT_NE(frame, nullptr) << "the editor ended";
        EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Unbenannt", 0) == 0; })) << WindowTitle(frame);
        EXPECT_EQ(RequestPath(frame).text, "");
        EXPECT_EQ(ShownText(frame).find("WRONG"), std::string::npos);
        EXPECT_TRUE(editor.EndsByRequest(frame));
        EXPECT_TRUE(files.Untouched());
    }
}

// A letter the code page holds is no look-alike: such a name opens.
TEST(LookAlikeNames, AStartNameWithLettersOfTheCodePageOpens)
{
    TempDir dir;
    const std::string path = dir.File("Gr\xFC\xDF" "e \x80.txt");
    ASSERT_TRUE(WriteFileBytes(path, "right file\r\n"));
    EditorProcess editor;
    ASSERT_TRUE(editor.StartWide(L"-J:0:1 \"" + Widen(path) + L"\""));
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Gr\xFC\xDF" "e \x80.txt", 0) == 0; }))
        << WindowTitle(frame);
    EXPECT_EQ(RequestPath(frame).text, path);
    EXPECT_EQ(ShownText(frame), "right file\r\n");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(LookAlikeNames, AUnicodeOpenRequestIsReportedAndLeavesTheOpenText)
{
    TempDir other;
    const std::string text = other.File("Text.txt");
    ASSERT_TRUE(WriteFileBytes(text, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + text + "\"");
    ASSERT_NE(frame, nullptr);
    for (const LookAlike &letter : kLookAlikes) {
        SCOPED_TRACE(letter.lookAlike);
        LookAlikeFiles files(letter);
        ASSERT_TRUE(files.Write());
        LRESULT result = -1;
        std::thread sender([&] {
            const std::wstring payload = files.right + L'\0';
            result = SendCopyData(frame, COPYDATA_OPEN_FILE | COPYDATA_UNICODE, payload.data(),
                                  static_cast<DWORD>(payload.size() * sizeof(wchar_t)));
        });
        const std::string texts = CloseReport(editor);
        sender.join();
        EXPECT_NE(texts.find(kCause), std::string::npos) << texts;
        EXPECT_NE(texts.find(files.dir.File("a?b.txt")), std::string::npos) << texts;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(RequestPath(frame).text, text);
        EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Text.txt", 0) == 0; })) << WindowTitle(frame);
        EXPECT_EQ(ShownText(frame), "text\r\n");
        EXPECT_TRUE(files.Untouched());
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
