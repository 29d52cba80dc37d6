// The editor starts, shows its main window and ends cleanly when closed;
// its command line opens files and is read by its own switches.
#include "tests/e2e/EditorProcess.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

TEST(Startup, ShowsMainWindowAndEndsOnClose)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr) << "Editor.exe showed no window";

    char title[256] = {};
    GetWindowTextA(frame, title, sizeof title);
    EXPECT_NE(std::string(title).find("Editor"), std::string::npos) << title;

    PostMessageA(frame, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << "Editor.exe did not end after WM_CLOSE";
    EXPECT_EQ(exitCode, 0u);
}

TEST(Startup, FileNameSplitAtBlanksOpensWithItsDiskSpelling)
{
    TempDir dir;
    CreateDirectoryA(dir.File("Mixed Case").c_str(), nullptr);
    std::string file = dir.File("Mixed Case\\ReadMe.Txt");
    ASSERT_TRUE(WriteFileBytes(file, "text\r\n"));
    std::string lower = dir.File("mixed case\\readme.txt");

    EditorProcess editor;
    // Unquoted: the shell hands the name over as two words.
    HWND frame = editor.StartShown("-J:3:1 " + lower + " /U");
    ASSERT_NE(frame, nullptr);
    PathAnswer answer = RequestPath(frame);
    EXPECT_EQ(_stricmp(answer.text.c_str(), file.c_str()), 0) << answer.text;
    EXPECT_NE(answer.text.find("Mixed Case\\ReadMe.Txt"), std::string::npos) << answer.text;

    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Startup, ImportSwitchEndsWithoutWindow)
{
    TempDir dir;
    std::string file = dir.File("a.txt");
    ASSERT_TRUE(WriteFileBytes(file, "a\r\n"));
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("-T:.cpp /a \"" + file + "\""));
    DWORD exitCode = 1234;
    ASSERT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << "the editor did not end after -A";
    EXPECT_EQ(editor.WaitForMainWindow(0), nullptr);
}

namespace {

const int kViewId = 0xE900;

const char kSettings[] = "Software\\QW\\Editor\\Settings";

void SetSplitMode(DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "SplitMode", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegDeleteValueA(key, "FlatMode");
    RegCloseKey(key);
}

DWORD SplitModeAfter(int toggles)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    if (!frame)
        return 99;
    for (int i = 0; i < toggles; ++i)
        SendWithin(frame, WM_COMMAND, ID_WINDOW_SPLIT, 0);
    DWORD value = 99, size = sizeof value;
    if (!editor.EndsByRequest(frame))
        return 99;
    RegGetValueA(HKEY_CURRENT_USER, kSettings, "SplitMode", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

} // namespace

TEST(Startup, SplitModeFollowsTheLastSplitState)
{
    // Started with "SplitMode" 0 the view shows unsplit; one toggle splits it.
    SetSplitMode(0);
    EXPECT_EQ(SplitModeAfter(1), 1u);
    SetSplitMode(0);
    EXPECT_EQ(SplitModeAfter(2), 0u);
}

TEST(Startup, FrameSettingsAreReadAndWrittenBack)
{
    SetSplitMode(0);

    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(editor.EndsByRequest(frame));

    DWORD value = 99, size = sizeof value;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kSettings, "SplitMode", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 0u); // kept as read
    size = sizeof value;
    EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, kSettings, "FlatMode", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 1u); // the default, written at exit
}

TEST(Startup, F1ShowsAboutAndEscEnds)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);

    PostMessageA(frame, WM_KEYDOWN, VK_F1, 0);
    HWND about = editor.WaitForDialog("Info über Editor");
    ASSERT_NE(about, nullptr) << "F1 showed no about box";
    PostMessageA(about, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }));

    PostMessageA(frame, WM_KEYDOWN, VK_ESCAPE, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << "Esc did not end the editor";
    EXPECT_EQ(exitCode, 0u);
}

// A name that names no file yet starts an empty text under that name,
// which the first save creates; the start itself writes nothing.
TEST(Startup, NewFileNameStartsAnEmptyTextUnderIt)
{
    TempDir dir;
    const std::string path = dir.File("neu.cpp");
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr) << "the editor ended or showed no window";
    EXPECT_EQ(_stricmp(RequestPath(frame).text.c_str(), path.c_str()), 0);
    // The frame takes its title from the document when it is idle.
    char title[256] = {};
    EXPECT_TRUE(WaitFor([&] {
        GetWindowTextA(frame, title, sizeof title);
        return std::string(title).find("neu.cpp") != std::string::npos;
    })) << title;
    EXPECT_EQ(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << "the start made the file";

    HWND view = GetDlgItem(frame, kViewId);
    for (char c : std::string("int x;"))
        SendWithin(view, WM_CHAR, static_cast<unsigned char>(c), 1);
    // The file does not exist yet: the save makes it under the name given.
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE, 0);
    std::string saved;
    EXPECT_TRUE(WaitFor([&] { return ReadFileBytes(path, saved) && saved.rfind("int x;", 0) == 0; })) << saved;
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A name in a folder that does not exist is reported, and the editor stays
// open with an untitled text.
TEST(Startup, NameInAMissingFolderIsReportedAndTheEditorStays)
{
    TempDir dir;
    const std::string path = dir.File("fehlt\\neu.txt");
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("\"" + path + "\""));
    HWND report = editor.WaitForDialog("Editor");
    ASSERT_NE(report, nullptr) << "the missing folder was not reported";
    EXPECT_NE(DialogTexts(report).find("wurde nicht gefunden"), std::string::npos) << DialogTexts(report);
    PostMessageA(report, WM_COMMAND, IDOK, 0);
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr) << "the editor ended";
    EXPECT_EQ(RequestPath(frame).text, "");
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
