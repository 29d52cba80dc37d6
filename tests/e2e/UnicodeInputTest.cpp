// Characters beyond the 8-bit code page in the running editor.  Typed as an
// input method hands them over (Unicode key input, a pair as two keys) or
// pasted from the clipboard, they reach a UTF-8 or UTF-16 text as they are.
// An 8-bit text asks first, whichever way they come, and never stores a
// character it cannot hold: "Ja" makes it a UTF-8 text, "Nein" leaves the
// characters out, "Abbrechen" changes nothing.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

// Greek, CJK and a character beyond the 16-bit range.
const std::wstring kWide = L"\u03A9\u4E2D\U0001D11E";
const std::string kWideUtf8 = "\xCE\xA9\xE4\xB8\xAD\xF0\x9D\x84\x9E";
const std::string kUtf8Mark = "\xEF\xBB\xBF";
const DWORD kLongWait = 30000;

// Starts the editor on the file as the foreground window, so that key
// input reaches its view.
HWND OpenInFront(EditorProcess &editor, const std::string &path)
{
    HWND frame = editor.StartShown("\"" + path + "\"");
    if (!frame)
        return nullptr;
    SetForegroundWindow(frame);
    return WaitFor([&] { return GetForegroundWindow() == frame; }, kLongWait) ? frame : nullptr;
}

// Waits until a save writes the expected bytes (key input arrives some
// time after it was sent).
bool SavesAs(HWND frame, const std::string &path, const std::string &expected)
{
    return WaitFor([&] { return SaveOver(frame, path) == expected; }, kLongWait);
}

// Answers the editor's question about characters the 8-bit format lacks
// with a button and waits until the editor has gone on; the question's
// texts, empty when none came.
std::string Answer(EditorProcess &editor, HWND frame, int button)
{
    HWND box = editor.WaitForDialog("Frage", kLongWait);
    if (!box)
        return std::string();
    const std::string texts = DialogTexts(box);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), (LPARAM)GetDlgItem(box, button));
    WaitFor([&] { return !IsWindow(box); }, kLongWait);
    SendWithin(frame, WM_NULL, 0, 0, nullptr, kLongWait);
    return texts;
}

// Undoes and redoes every step: the text saves as before and after them.
void ExpectUndoAndRedo(HWND frame, const std::string &path, const std::string &before, const std::string &after)
{
    for (int i = 0; i < 8; ++i)
        SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(before, SaveOver(frame, path));
    for (int i = 0; i < 8; ++i)
        SendWithin(frame, WM_COMMAND, ID_EDIT_REDO, 0);
    EXPECT_EQ(after, SaveOver(frame, path));
}

struct UnicodeFile {
    const char *name;
    std::string before;
    std::string after; // with kWide typed at the start
};

std::vector<UnicodeFile> UnicodeFiles()
{
    return {
        {"utf8.txt", kUtf8Mark + "x\r\n", kUtf8Mark + kWideUtf8 + "x\r\n"},
        {"le.txt", "\xFF\xFE" + Utf16Bytes(L"x\r\n", false), "\xFF\xFE" + Utf16Bytes(kWide + L"x\r\n", false)},
        {"be.txt", "\xFE\xFF" + Utf16Bytes(L"x\r\n", true), "\xFE\xFF" + Utf16Bytes(kWide + L"x\r\n", true)},
    };
}

struct AnswerCase {
    int button;
    std::string after; // the 8-bit file "x" after the answer
};

} // namespace

TEST(UnicodeInput, TypedCharactersReachUnicodeTextsAsTyped)
{
    for (const UnicodeFile &file : UnicodeFiles()) {
        SCOPED_TRACE(file.name);
        TempDir dir;
        const std::string path = dir.File(file.name);
        ASSERT_TRUE(WriteFileBytes(path, file.before));
        EditorProcess editor;
        HWND frame = OpenInFront(editor, path);
        ASSERT_NE(frame, nullptr);
        TypeUnits(kWide);
        ASSERT_TRUE(SavesAs(frame, path, file.after)) << SaveOver(frame, path);
        ExpectUndoAndRedo(frame, path, file.before, file.after);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

TEST(UnicodeInput, WholeCodePointsSentAsWmUnicharArrive)
{
    TempDir dir;
    const std::string path = dir.File("unichar.txt");
    ASSERT_TRUE(WriteFileBytes(path, kUtf8Mark + "x\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);
    // A sender asks first whether the window takes them.
    EXPECT_EQ(TRUE, SendWithin(view, WM_UNICHAR, UNICODE_NOCHAR, 0));
    for (unsigned codePoint : {0x3A9u, 0x4E2Du, 0x1D11Eu})
        SendWithin(view, WM_UNICHAR, codePoint, 1);
    EXPECT_EQ(kUtf8Mark + kWideUtf8 + "x\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(UnicodeInput, PastedCharactersReachUnicodeTextsAsPasted)
{
    for (const UnicodeFile &file : UnicodeFiles()) {
        SCOPED_TRACE(file.name);
        TempDir dir;
        const std::string path = dir.File(file.name);
        ASSERT_TRUE(WriteFileBytes(path, file.before));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PutClipboardWide(kWide));
        SendWithin(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
        EXPECT_EQ(file.after, SaveOver(frame, path));
        ExpectUndoAndRedo(frame, path, file.before, file.after);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

TEST(UnicodeInput, An8BitTextAsksBeforeATypedCharacterItCannotHold)
{
    // "ä" is a character of the code page and goes in without a question.
    const std::vector<AnswerCase> cases = {
        {IDCANCEL, "\xE4x\r\n"},
        {IDNO, "\xE4x\r\n"},
        {IDYES, "\xC3\xA4\xCE\xA9x\r\n"},
    };
    for (const AnswerCase &answer : cases) {
        SCOPED_TRACE(answer.button);
        TempDir dir;
        const std::string path = dir.File("ansi.txt");
        ASSERT_TRUE(WriteFileBytes(path, "x\r\n"));
        EditorProcess editor;
        HWND frame = OpenInFront(editor, path);
        ASSERT_NE(frame, nullptr);
        TypeUnits(L"\u00E4\u03A9");
        const std::string question = Answer(editor, frame, answer.button);
        EXPECT_NE(std::string::npos, question.find("U+03A9")) << question;
        EXPECT_EQ(answer.after, SaveOver(frame, path));
        ExpectUndoAndRedo(frame, path, "x\r\n", answer.after);
        if (answer.button == IDYES) {
            // The text is UTF-8 now: what follows goes in without a question.
            TypeUnits(kWide.substr(1));
            EXPECT_TRUE(SavesAs(frame, path, "\xC3\xA4" + kWideUtf8 + "x\r\n"));
        }
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

TEST(UnicodeInput, An8BitTextAsksBeforePastedCharactersItCannotHold)
{
    const std::vector<AnswerCase> cases = {
        {IDCANCEL, "x\r\n"},
        {IDNO, "a\xE4x\r\n"},
        {IDYES, "a\xC3\xA4" + kWideUtf8 + "x\r\n"},
    };
    for (const AnswerCase &answer : cases) {
        SCOPED_TRACE(answer.button);
        TempDir dir;
        const std::string path = dir.File("ansi.txt");
        ASSERT_TRUE(WriteFileBytes(path, "x\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(PutClipboardWide(L"a\u00E4" + kWide));
        PostMessageA(frame, WM_COMMAND, ID_EDIT_PASTE, 0);
        const std::string question = Answer(editor, frame, answer.button);
        for (const char *code : {"U+03A9", "U+4E2D", "U+1D11E"})
            EXPECT_NE(std::string::npos, question.find(code)) << question;
        EXPECT_EQ(answer.after, SaveOver(frame, path));
        ExpectUndoAndRedo(frame, path, "x\r\n", answer.after);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

TEST(UnicodeInput, SwitchingAUnicodeTextTo8BitAsksFirst)
{
    const std::vector<AnswerCase> cases = {
        {IDCANCEL, kUtf8Mark + "\xC3\xA4\xCE\xA9x\r\n"},
        {IDNO, "\xE4x\r\n"},
        {IDYES, kUtf8Mark + "\xC3\xA4\xCE\xA9x\r\n"},
    };
    for (const AnswerCase &answer : cases) {
        SCOPED_TRACE(answer.button);
        TempDir dir;
        const std::string path = dir.File("switch.txt");
        const std::string original = kUtf8Mark + "\xC3\xA4\xCE\xA9x\r\n";
        ASSERT_TRUE(WriteFileBytes(path, original));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        PostMessageA(frame, WM_COMMAND, ID_FORMAT_ANSI, 0);
        EXPECT_NE(std::string::npos, Answer(editor, frame, answer.button).find("U+03A9"));
        EXPECT_EQ(answer.after, SaveOver(frame, path));
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

TEST(UnicodeInput, Saving8BitTextWithCharactersItCannotHoldAsksFirst)
{
    // The file is no UTF-8 (0xFF) and loads as 8-bit text; "UTF8 zu ANSI"
    // makes the UTF-8 bytes of "Ω" in it the one character they spell,
    // which the 8-bit file cannot hold.
    const std::vector<AnswerCase> cases = {
        {IDCANCEL, ""}, // nothing written: the file as the test overwrote it
        {IDNO, "x\xFF\r\n"},
        {IDYES, "\xCE\xA9x\xC3\xBF\r\n"},
    };
    for (const AnswerCase &answer : cases) {
        SCOPED_TRACE(answer.button);
        TempDir dir;
        const std::string path = dir.File("convert.txt");
        ASSERT_TRUE(WriteFileBytes(path, "\xCE\xA9x\xFF\r\n"));
        EditorProcess editor;
        HWND frame = editor.StartShown("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        SendWithin(frame, WM_COMMAND, ID_TEXT_UTF8_TO_ANSI, 0);
        // Deleted, the file shows whether the save wrote (a file deleted
        // meanwhile is made again without a question).
        ASSERT_TRUE(DeleteFileA(path.c_str()));
        PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
        EXPECT_NE(std::string::npos, Answer(editor, frame, answer.button).find("U+03A9"));
        std::string saved;
        EXPECT_EQ(answer.button != IDCANCEL, ReadFileBytes(path, saved));
        if (answer.button != IDCANCEL) {
            EXPECT_EQ(answer.after, saved);
        }
        // A cancelled save leaves the text changed; the editor would ask to
        // save it before it ends.
        if (answer.button != IDCANCEL) {
            EXPECT_TRUE(editor.EndsByRequest(frame));
        }
    }
}

TEST(UnicodeFileNames, ANameOutsideTheCodePageSaysWhyItCannotBeOpened)
{
    // The editor reaches its files through the 8-bit file calls; a name in
    // Greek and CJK letters arrives there with '?' in their place.
    TempDir dir;
    const std::string folder = dir.File("");
    std::wstring wide(folder.begin(), folder.end());
    wide += L"\u03A9\u4E2D.txt";
    // Under Wine the name can be stored only when its Unix locale has a
    // charset for it; the editor sees the same 8-bit name either way.
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, "x\r\n", 3, &written, nullptr);
        CloseHandle(file);
    }
    EditorProcess editor;
    ASSERT_TRUE(editor.StartWide(L"\"" + wide + L"\""));
    HWND box = editor.WaitForDialog("Editor", kLongWait);
    ASSERT_NE(box, nullptr);
    const std::string texts = DialogTexts(box);
    EXPECT_NE(std::string::npos, texts.find("außerhalb der Codepage windows-1252")) << texts;
    // The file of the command line could not be opened: the editor goes on
    // with an untitled text.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    HWND frame = editor.WaitForMainWindow(kLongWait);
    ASSERT_NE(frame, nullptr) << "the editor ended";
    EXPECT_EQ(RequestPath(frame).text, "");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
