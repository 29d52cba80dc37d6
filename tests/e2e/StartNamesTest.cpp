// Names on the command line that the editor cannot open: each is reported
// with its cause, and the editor goes on with an untitled text.  The same
// names asked for by another program leave the text that is open.
#include "tests/e2e/EditorProcess.h"

#include "Editor/Messages/RequestCodes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using namespace qwtest;

namespace {

struct NameCase {
    std::string argument; // as the command line gives it
    std::string cause;    // what the report says
};

// The names of every kind, in a folder that holds the folder "Ordner".
std::vector<NameCase> NamesThatCannotBeOpened(const TempDir &dir)
{
    const std::string folder = dir.File("Ordner");
    return {
        {"CON", "CON ist ein Gerät und keine Datei."},
        {"NUL", "NUL ist ein Gerät und keine Datei."},
        {"COM1", "COM1 ist ein Gerät und keine Datei."},
        {dir.File("COM1.txt"), "COM1 ist ein Gerät und keine Datei."},
        {dir.File("AUX.txt"), "AUX ist ein Gerät und keine Datei."},
        {"LPT1", "LPT1 ist ein Gerät und keine Datei."},
        {dir.File(std::string(250, 'n') + ".txt"), "ist zu lang."},
        {dir.File(std::string(300, 'n')), "ist zu lang."},
        {dir.File("a*.txt"), "a*.txt enthält Zeichen, die in Dateinamen nicht erlaubt sind"},
        {dir.File("a<b>.txt"), "a<b>.txt enthält Zeichen, die in Dateinamen nicht erlaubt sind"},
        {dir.File("a|b.txt"), "a|b.txt enthält Zeichen, die in Dateinamen nicht erlaubt sind"},
        {dir.File("a?.txt"), "a?.txt enthält Zeichen, die in Dateinamen nicht erlaubt sind"},
        {folder, "Ordner ist ein Ordner und keine Datei."},
        {folder + "\\", folder + "\\ ist ein Ordner und keine Datei."},
        {"\\\\?\\" + folder, "Ordner ist ein Ordner und keine Datei."},
        {"\\\\?\\" + dir.File("a?.txt"), "a?.txt enthält Zeichen, die in Dateinamen nicht erlaubt sind"},
    };
}

std::string WindowTitle(HWND window)
{
    char title[512] = "";
    GetWindowTextA(window, title, sizeof title);
    return title;
}

} // namespace

TEST(StartNames, ANameThatCannotBeOpenedIsReportedWithItsCauseAndTheEditorStays)
{
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryA(dir.File("Ordner").c_str(), nullptr));
    // A file that "a?.txt" matches as a pattern: the '?' is still the
    // user's, not a character lost to the code page.
    ASSERT_TRUE(WriteFileBytes(dir.File("ab.txt"), "ab\r\n"));
    for (const NameCase &name : NamesThatCannotBeOpened(dir)) {
        SCOPED_TRACE(name.argument);
        EditorProcess editor;
        // Unquoted, as typed: no name here holds a blank.
        ASSERT_TRUE(editor.Start(name.argument));
        HWND report = editor.WaitForDialog("Editor");
        ASSERT_NE(report, nullptr) << "nothing was reported";
        const std::string texts = DialogTexts(report);
        EXPECT_NE(texts.find(name.cause), std::string::npos) << texts;
        PostMessageA(report, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(report); }));

        HWND frame = editor.WaitForMainWindow();
        ASSERT_NE(frame, nullptr) << "the editor ended";
        EXPECT_TRUE(WaitFor([&] { return WindowTitle(frame).rfind("Unbenannt", 0) == 0; })) << WindowTitle(frame);
        EXPECT_EQ(RequestPath(frame).text, "");
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
}

// Asked for by another program, the same names get the same reports, and
// the text that is open stays.
TEST(StartNames, TheSameNamesInAnOpenRequestLeaveTheOpenText)
{
    TempDir dir;
    ASSERT_TRUE(CreateDirectoryA(dir.File("Ordner").c_str(), nullptr));
    const std::string text = dir.File("Text.txt");
    ASSERT_TRUE(WriteFileBytes(text, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown(text);
    ASSERT_NE(frame, nullptr);
    for (const NameCase &name : NamesThatCannotBeOpened(dir)) {
        SCOPED_TRACE(name.argument);
        LRESULT result = -1;
        std::thread sender([&] {
            const std::string payload = name.argument + '\0';
            COPYDATASTRUCT record = {COPYDATA_OPEN_FILE, static_cast<DWORD>(payload.size()),
                                     const_cast<char *>(payload.data())};
            result = SendWithin(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record));
        });
        HWND report = editor.WaitForDialog("Editor");
        const std::string texts = report ? DialogTexts(report) : std::string();
        if (report)
            PostMessageA(report, WM_COMMAND, IDOK, 0);
        sender.join();
        ASSERT_NE(report, nullptr) << "nothing was reported";
        EXPECT_NE(texts.find(name.cause), std::string::npos) << texts;
        EXPECT_EQ(result, 0);
        EXPECT_EQ(RequestPath(frame).text, text);
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A new name that the shell passes with a letter outside the code page
// reaches the editor's 8-bit command line with '?' in its place: that '?'
// is reported as the lost letter, not as a wildcard typed.
TEST(StartNames, ALetterLostToTheCodePageIsToldFromATypedQuestionMark)
{
    TempDir dir;
    const std::string folder = dir.File("");
    const std::wstring name = std::wstring(folder.begin(), folder.end()) + L"\u4E2Dneu.txt";
    EditorProcess editor;
    ASSERT_TRUE(editor.StartWide(L"\"" + name + L"\""));
    HWND report = editor.WaitForDialog("Editor");
    ASSERT_NE(report, nullptr) << "nothing was reported";
    const std::string texts = DialogTexts(report);
    EXPECT_NE(texts.find("außerhalb der Codepage windows-1252"), std::string::npos) << texts;
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(report); }));
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr) << "the editor ended";
    EXPECT_EQ(RequestPath(frame).text, "");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
