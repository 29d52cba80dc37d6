// A text whose file another program replaced by something that is no file
// (a folder) is saved nowhere: leaving asks whether to save it.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

TEST(ReplacedFile, TextOfAFileReplacedByAFolderIsNotLeftWithoutAQuestion)
{
    TempDir dir;
    const std::string path = dir.File("a.txt");
    ASSERT_TRUE(WriteFileBytes(path, "nur hier\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    ASSERT_TRUE(CreateDirectoryA(path.c_str(), nullptr));

    PostMessageA(frame, WM_EDITOR_REQUEST, 0, 0);
    HWND question = editor.WaitForDialog("Editor");
    ASSERT_NE(question, nullptr) << "leaving did not ask about the text whose file became a folder";
    char text[2048] = "";
    GetDlgItemTextA(question, 0xFFFF, text, sizeof text);
    EXPECT_NE(std::string(text).find("a.txt"), std::string::npos) << text;
    PostMessageA(question, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1234;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
    RemoveDirectoryA(path.c_str());
}
