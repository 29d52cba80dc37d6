// Loading and saving text files through the running editor: every encoding
// and line-end form comes back byte for byte, and write protection is asked
// about.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/resource.h"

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
    ASSERT_TRUE(WriteFileBytes(path, "stale"));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    HWND question = editor.WaitForDialog("Frage");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    SendWithin(frame, WM_NULL, 0, 0);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "stale");
    EXPECT_NE(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);

    // Yes: the protection goes and the text is written.
    PostMessageA(frame, WM_COMMAND, kFileSaveCommand, 0);
    question = editor.WaitForDialog("Frage");
    ASSERT_NE(question, nullptr);
    PostMessageA(question, WM_COMMAND, IDYES, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
    SendWithin(frame, WM_NULL, 0, 0); // answered once the save has run
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    EXPECT_EQ(bytes, "text\r\n");
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    EXPECT_TRUE(editor.EndsByRequest(frame));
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
