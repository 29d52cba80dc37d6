// Loading and saving text files through the running editor: every encoding
// and line-end form comes back byte for byte, write protection is asked
// about, and a text that cannot give its file back is not taken for it.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {


bool Open(HWND frame, const std::string &path)
{
    return SendCopyData(frame, COPYDATA_OPEN_FILE, path.c_str(), static_cast<DWORD>(path.size() + 1)) == 1;
}


} // namespace

TEST(TextDocument, EveryEncodingSavesAsItWasRead)
{
    struct Case {
        const char *name;
        std::string bytes;
        std::string saved; // empty: the bytes themselves
    } cases[] = {
        {"ansi_crlf.txt", "Gr\xFC\xDF" "e\r\n\r\nzwei\tTab\r\n", ""},
        {"ansi_lf.txt", "a\nb\n", ""},
        {"utf8_bom.txt", "\xEF\xBB\xBF\xE2\x82\xAC uro\r\nx\r\n", ""},
        {"utf16le.txt", "\xFF\xFE" + qwtest::Utf16Bytes(L"a\u20AC\r\n\xD83D\xDE00\r\n", false), ""},
        {"utf16be.txt", "\xFE\xFF" + qwtest::Utf16Bytes(L"a\u20AC\nb\n", true), ""},
        {"binary.bin", std::string("\x01\x02\x7F\x80\xFF\n", 6), ""},
        {"utf8_invalid.txt", "\xEF\xBB\xBF" "a\xC3(\xFF\xE2\x82\r\n", ""},
        {"empty.txt", "", ""},
    };
    TempDir dir;
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    for (const Case &c : cases) {
        std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        ASSERT_TRUE(Open(frame, path)) << c.name;
        std::string expected = c.saved.empty() ? c.bytes : c.saved;
        EXPECT_EQ(SaveOver(frame, path), expected) << c.name;
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(TextDocument, UnmarkedUtf8ReadByTheSwitchStaysUtf8)
{
    TempDir dir;
    std::string path = dir.File("utf8.txt");
    const std::string bytes = "\xC3\xA4\xE2\x82\xAC\n";
    ASSERT_TRUE(WriteFileBytes(path, bytes));
    EditorProcess editor;
    HWND frame = editor.StartShown("-U \"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SaveOver(frame, path, ID_FILE_SAVE_KEY), bytes);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(TextDocument, WriteProtectedFileIsOverwrittenOnlyWhenConfirmed)
{
    TempDir dir;
    std::string path = dir.File("protected.txt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);

    // Cancel: nothing is written and the protection stays.
    const std::string unsaved = OverwriteUnnoticed(path);
    ASSERT_FALSE(unsaved.empty());
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    HWND question = editor.WaitForDialog("Frage");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    SendWithin(frame, WM_NULL, 0, 0);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, unsaved);
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    // Yes: the text is written, and the file is write-protected again.  The
    // bytes the test wrote over the file show in its change time: the save
    // asks whether to overwrite another program's change, and gets "Ja".
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    question = editor.WaitForDialog("Frage");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    question = editor.WaitForDialog("Editor");
    ASSERT_NE(question, nullptr) << "the test's change of the file was not asked about";
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    SendWithin(frame, WM_NULL, 0, 0); // answered once the save has run
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "text\r\n");
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(editor.EndsByRequest(frame));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A character typed into a file without lines and deleted again leaves the
// file as it was: no line end appears.
TEST(TextDocument, TypedAndDeletedCharacterLeavesAnEmptyFileAsItWas)
{
    TempDir dir;
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    const std::string cases[] = {"", "\xEF\xBB\xBF", "\xFF\xFE"};
    for (const std::string &bytes : cases) {
        const std::string path = dir.File("empty" + std::to_string(bytes.size()) + ".txt");
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        ASSERT_TRUE(Open(frame, path));
        SendWithin(view, WM_CHAR, 'x', 1);
        SendWithin(view, WM_CHAR, '\b', 1);
        EXPECT_TRUE(SaveOver(frame, path) == bytes) << bytes.size() << " bytes";
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

namespace {

// A file whose NUL bytes the text holds as blanks; the editor started on
// it with its note about what a save would change answered.
class ChangedOnLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.File("zeros.bin");
        bytes = std::string("x\0y\n", 4);
        ASSERT_TRUE(WriteFileBytes(path, bytes));
        ASSERT_TRUE(editor.Start("\"" + path + "\""));
        HWND note = editor.WaitForDialog("Editor");
        ASSERT_NE(note, nullptr) << "no note about what a save would change";
        PostMessageA(note, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(note); }));
        frame = editor.WaitForMainWindow();
        ASSERT_NE(frame, nullptr);
    }

    // The question about changing the file: its text, and whether "Nein" is
    // its default button.
    HWND WaitForChangeQuestion(std::string &text, bool &noIsDefault)
    {
        HWND box = editor.WaitForDialog("Editor");
        if (!box)
            return nullptr;
        char buffer[1024] = "";
        GetDlgItemTextA(box, 0xFFFF, buffer, sizeof buffer);
        text = buffer;
        noIsDefault = (GetWindowLongA(GetDlgItem(box, IDNO), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
        return box;
    }

    std::string FileNow() const
    {
        std::string now;
        EXPECT_TRUE(ReadFileBytes(path, now));
        return now;
    }

    TempDir dir;
    std::string path;
    std::string bytes;
    EditorProcess editor;
    HWND frame = nullptr;
};

} // namespace

TEST_F(ChangedOnLoad, LeavingWithoutChangesAsksNothingAndKeepsTheFile)
{
    PostMessageA(frame, WM_EDITOR_REQUEST, 0, 0);
    DWORD exitCode = 1234;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << "leaving asked a question";
    EXPECT_EQ(FileNow(), bytes);
}

TEST_F(ChangedOnLoad, LeavingAfterAChangeAsksAboutChangingTheFile)
{
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    SendWithin(view, WM_CHAR, 'y', 1);
    PostMessageA(frame, WM_EDITOR_REQUEST, 0, 0);
    std::string text;
    bool noIsDefault = false;
    HWND ask = WaitForChangeQuestion(text, noIsDefault);
    ASSERT_NE(ask, nullptr) << "leaving did not ask about the changed text";
    EXPECT_NE(text.find("Nullbytes"), std::string::npos) << text;
    EXPECT_TRUE(noIsDefault);
    PostMessageA(ask, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
    EXPECT_EQ(FileNow(), bytes);
}

TEST(TextDocument, F2SwitchesToTheLastOtherFile)
{
    TempDir dir;
    std::string a = dir.File("a.txt"), b = dir.File("b.txt");
    ASSERT_TRUE(WriteFileBytes(a, "a\r\n"));
    ASSERT_TRUE(WriteFileBytes(b, "b\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + a + "\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Open(frame, b)); // recent files: b, a

    SendWithin(frame, WM_COMMAND, ID_FILE_LAST_OTHER, 0);
    EXPECT_EQ(RequestPath(frame).text, a);
    SendWithin(frame, WM_COMMAND, ID_FILE_LAST_OTHER, 0);
    EXPECT_EQ(RequestPath(frame).text, b);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
