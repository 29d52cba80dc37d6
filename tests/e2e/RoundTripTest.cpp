// Opening and saving through the running editor never changes what the user
// did not edit: long lines, many lines, every encoding and unmarked UTF-8
// come back byte for byte, typed characters reach the file as typed, and a
// file whose text cannot give it back says so and asks before a save over
// it.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

const int kViewId = 0xE900;
const int kMessageTextId = 0xFFFF; // the text of a message box

bool Open(HWND frame, const std::string &path)
{
    // The size counts the terminating zero, so the receiver gets a complete C string. Any reply
    // but 1 counts as not opened.
    return SendCopyData(frame, COPYDATA_OPEN_FILE, path.c_str(), static_cast<DWORD>(path.size() + 1)) == 1;
}

void Type(HWND view, const std::string &keys)
{
    // The cast keeps bytes above 0x7F positive: where char is signed, '\xE4' would otherwise be
    // widened to a huge WPARAM instead of 0xE4.
    for (char c : keys)
        SendWithin(view, WM_CHAR, static_cast<unsigned char>(c), 1);
}

std::string Repeat(const std::string &piece, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// The alphabet repeats every 26 letters, so 28 letters end in "zab". A piece lost from the middle
// shifts what follows and shows in a comparison, unless its length is a multiple of 26.
std::string Letters(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

// Each line carries its own number, so a lost, doubled or swapped line makes the text differ.
std::string LogLines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "2026-12-14 12:00:00 INFO request " + std::to_string(i) + " done\r\n";
    return text;
}

std::string DialogText(HWND dialog)
{
    // Holds 1023 characters and the zero; a longer message is cut off there.
    char text[1024] = {};
    GetDlgItemTextA(dialog, kMessageTextId, text, sizeof text);
    return text;
}

// One editor for a run of files, each written fresh and opened.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = editor.StartShown();
        ASSERT_NE(frame, nullptr);
        view = GetDlgItem(frame, kViewId);
        ASSERT_NE(view, nullptr);
    }
    // Both tests of this fixture finish with a save, so no unsaved text is left when the editor is
    // told to end.
    void TearDown() override { EXPECT_TRUE(editor.EndsByRequest(frame)); }

    // The file's path; empty when it could not be written or opened.
    std::string OpenNew(const char *name, const std::string &bytes)
    {
        std::string path = dir.File(name);
        return WriteFileBytes(path, bytes) && Open(frame, path) ? path : std::string();
    }

    // Declared before the editor and therefore destroyed after it: the folder object outlives the
    // process that works in it.
    TempDir dir;
    EditorProcess editor;
    HWND frame = nullptr;
    HWND view = nullptr;
};

} // namespace

TEST_F(RoundTrip, UneditedAndEditedSavesGiveTheFileBack)
{
    // The first lines have 2047, 2048 and 5000 letters: just below, at and well above 2048. In
    // "not_utf8.txt" the byte C3 is followed by a space, which no valid UTF-8 sequence allows.
    // Literals such as "\xDF" "e" are split because a hex escape takes in every hex digit after
    // it, and "e" is one.
    struct Case {
        const char *name;
        std::string bytes;
    } cases[] = {
        {"line_2047.txt", Letters(2047) + "\r\nb\r\n"},
        {"line_2048.txt", Letters(2048) + "\r\nb\r\n"},
        {"line_5000.txt", Letters(5000) + "\r\nb\r\n"},
        {"umlauts_1500.txt", Repeat("\xE4", 1500) + "\r\n"},
        {"single_line_3mb.min.js", Letters(3 * 1024 * 1024)},
        {"log_63784.log", LogLines(63784)},
        {"cp1252.txt", "\x80 \x84Zitat\x93 \x94 \x96 \x97 Gr\xFC\xDF" "e\r\n"},
        {"not_utf8.txt", "Stra\xDF" "e \xC3 \xA4\xE4\n"},
        {"utf8_plain.txt", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC\n\xE2\x80\x9EZitat\xE2\x80\x9C\n"},
        {"utf8_bom.txt", "\xEF\xBB\xBF\xE2\x82\xAC uro\r\n"},
        {"utf16le.txt", "\xFF\xFE" + Utf16Bytes(L"a\u20AC\r\n\xD83D\xDE00\r\n", false)},
        {"utf16be.txt", "\xFE\xFF" + Utf16Bytes(L"a\u20AC\nb", true)},
        {"no_final_line_end.txt", "a\r\nb"},
    };
    for (const Case &c : cases) {
        std::string path = OpenNew(c.name, c.bytes);
        ASSERT_FALSE(path.empty()) << c.name;
        // Compared inside EXPECT_TRUE, so that a mismatch prints the name and not megabytes of
        // text.
        EXPECT_TRUE(SaveOver(frame, path) == c.bytes) << c.name << " saved without an edit";
        // The backspace takes the "x" away again: the text is what it was, but it has been edited,
        // and this save must still give the same bytes.
        Type(view, "x\b");
        EXPECT_TRUE(SaveOver(frame, path) == c.bytes) << c.name << " saved after typing and deleting";
    }
}

TEST_F(RoundTrip, TypedCharactersReachTheFileAsTyped)
{
    // The keys arrive as windows-1252 bytes: ä € „ ß.
    const std::string keys = "\xE4\x80\x84\xDF";
    // The same four characters as code points. They have to be spelled out, because the bytes 80
    // and 84 stand for U+20AC and U+201E, while E4 and DF equal their code points.
    const std::wstring typed = L"\u00E4\u20AC\u201E\u00DF";
    // The typed characters land at the start of the text but behind a byte order mark. The file
    // then decides their bytes: E4 stays E4 in the ANSI file and becomes C3 A4 in the UTF-8 ones.
    // The unmarked UTF-8 file begins with a non-ASCII character, since plain ASCII would look the
    // same in both encodings.
    struct Case {
        const char *name;
        std::string bytes;
        std::string saved;
    } cases[] = {
        {"ansi.txt", "x\r\n", keys + "x\r\n"},
        {"utf8_plain.txt", "\xC3\xBC\n", "\xC3\xA4\xE2\x82\xAC\xE2\x80\x9E\xC3\x9F\xC3\xBC\n"},
        {"utf8_bom.txt", "\xEF\xBB\xBFx\r\n", "\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\xE2\x80\x9E\xC3\x9Fx\r\n"},
        {"utf16le.txt", "\xFF\xFE" + Utf16Bytes(L"x\r\n", false), "\xFF\xFE" + Utf16Bytes(typed + L"x\r\n", false)},
    };
    for (const Case &c : cases) {
        std::string path = OpenNew(c.name, c.bytes);
        ASSERT_FALSE(path.empty()) << c.name;
        Type(view, keys);
        EXPECT_EQ(SaveOver(frame, path), c.saved) << c.name;
    }
}

TEST(SaveOverLoadedFile, TextThatCannotGiveTheFileBackAsksFirst)
{
    // The explicit length 5 keeps the bytes after the zero, where a plain literal would end at
    // "a". Zero bytes are saved as spaces. In the unmarked UTF-16 text the zeros also part CR from
    // LF, so each becomes a line end of its own, written as LF: "a b \n \n ". The mixed file grows
    // from 10 bytes to 12, as its lone LF and lone CR both become CR LF.
    struct Case {
        const char *name;
        std::string bytes;
        const char *named; // what the note says will change
        std::string saved;
    } cases[] = {
        {"zero_bytes.bin", std::string("a\0b\r\n", 5), "Nullbytes", "a b\r\n"},
        {"utf16_unmarked.txt", Utf16Bytes(L"ab\r\n", false), "Nullbytes", "a b \n \n "},
        {"mixed_ends.txt", "a\r\nb\nc\rd\r\n", "CR LF", "a\r\nb\r\nc\r\nd\r\n"},
    };
    for (const Case &c : cases) {
        TempDir dir;
        std::string path = dir.File(c.name);
        ASSERT_TRUE(WriteFileBytes(path, c.bytes));
        EditorProcess editor;
        ASSERT_TRUE(editor.Start("\"" + path + "\""));
        // The note is answered before the test waits for the main window.
        HWND note = editor.WaitForDialog("Editor");
        ASSERT_NE(note, nullptr) << c.name << ": no note when it opened";
        EXPECT_NE(DialogText(note).find(c.named), std::string::npos) << c.name << ": " << DialogText(note);
        PostMessageA(note, WM_COMMAND, IDOK, 0);
        HWND frame = editor.WaitForMainWindow();
        ASSERT_NE(frame, nullptr);

        // "Nein", the default, keeps the file as it is.
        PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
        // The save command was posted because a sent one would return only after the question is
        // answered, and this thread is the one that answers it.
        HWND question = editor.WaitForDialog("Editor");
        ASSERT_NE(question, nullptr) << c.name << ": the save did not ask";
        EXPECT_NE(GetWindowLongPtrA(GetDlgItem(question, IDNO), GWL_STYLE) & BS_DEFPUSHBUTTON, 0) << c.name;
        PostMessageA(question, WM_COMMAND, IDNO, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
        // The box can be gone before the editor has finished with the answer. This message is
        // answered once the frame's thread takes messages again, so the file is read after that.
        SendWithin(frame, WM_NULL, 0, 0);
        std::string bytes;
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        EXPECT_TRUE(bytes == c.bytes) << c.name;

        // "Ja" writes the text; the file then holds it and saving asks no more.
        PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
        question = editor.WaitForDialog("Editor");
        ASSERT_NE(question, nullptr) << c.name;
        PostMessageA(question, WM_COMMAND, IDYES, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(question); }));
        SendWithin(frame, WM_NULL, 0, 0);
        // Read again from disk: the bytes from the "Nein" round are replaced here.
        ASSERT_TRUE(ReadFileBytes(path, bytes));
        EXPECT_EQ(bytes, c.saved) << c.name;
        EXPECT_EQ(SaveOver(frame, path), c.saved) << c.name;
        EXPECT_TRUE(editor.EndsByRequest(frame)) << c.name;
    }
}

TEST(SaveOverLoadedFile, FailedSaveLeavesNoTemporaryFile)
{
    TempDir dir;
    std::string path = dir.File("locked.txt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    // Held open without sharing, the file cannot be replaced.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The handle is taken after the editor has loaded the file, since sharing nothing would have
    // kept it from reading the file too.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HWND view = GetDlgItem(frame, kViewId);
    Type(view, "x");
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    HWND error = editor.WaitForDialog("Editor");
    ASSERT_NE(error, nullptr) << "the failed save said nothing";
    PostMessageA(error, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(error); }));
    SendWithin(frame, WM_NULL, 0, 0);
    // Released before the file is read back below, which the exclusive handle would prevent.
    CloseHandle(held);

    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(dir.File("*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    int files = 0;
    do {
        // The pattern also finds "." and "..", which are directories and must not count; the one
        // file expected is "locked.txt" itself.
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes(path, bytes));
    // The typed "x" must not have reached the file.
    EXPECT_EQ(bytes, "text\r\n");
    // Leaving asks about the unsaved change; "Nein" ends the editor.
    PostMessageA(frame, WM_EDITOR_REQUEST, EDITOR_REQUEST_EXIT, 0);
    HWND ask = editor.WaitForDialog("Editor");
    // That the editor asks at all shows that the failed save did not mark the text as saved.
    ASSERT_NE(ask, nullptr);
    PostMessageA(ask, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
}
