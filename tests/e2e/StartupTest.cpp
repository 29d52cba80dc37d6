// The editor starts, shows its main window and ends cleanly when closed.
#include "tests/e2e/EditorProcess.h"

#include <gtest/gtest.h>

using qwtest::EditorProcess;

TEST(Startup, ShowsMainWindowAndEndsOnClose)
{
    EditorProcess editor;
    ASSERT_TRUE(editor.Start());
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr) << "Editor.exe showed no window";

    char title[256] = {};
    GetWindowTextA(frame, title, sizeof title);
    EXPECT_NE(std::string(title).find("Editor"), std::string::npos) << title;

    PostMessageA(frame, WM_CLOSE, 0, 0);
    DWORD exitCode = 1234;
    ASSERT_TRUE(editor.WaitForExit(10000, exitCode)) << "Editor.exe did not end after WM_CLOSE";
    EXPECT_EQ(exitCode, 0u);
}
