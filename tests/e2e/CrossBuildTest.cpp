// An editor of the other build (the 32-bit one beside a 64-bit test program)
// answers the same interprocess messages: their payloads do not depend on
// the size of a pointer.
#include "tests/e2e/EditorProcess.h"

#include "tests/Support/TestSupport.h"

#include "Editor/App/InstanceRequest.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qwtest;

TEST(CrossBuild, AnEditorOfTheOtherBuildOpensFilesAndSendsItsPath)
{
    // scripts/test.sh names the other build's editor where both builds run.
    // The Win32 suite's prefix is a 32-bit one, which starts no x64 editor:
    // the x64 suite starts the Win32 editor, where 32-bit programs run.
    const char *other = std::getenv("QW_OTHER_BUILD_EDITOR");
    if (!other || !*other)
        GTEST_SKIP() << (sizeof(void *) == 4 ? "a 32-bit prefix starts no editor of the x64 build"
                                             : "no Win32 editor can run here: this machine starts no 32-bit programs, "
                                               "or the Win32 build was not asked for");

    TempDir dir;
    const std::string file = dir.File("Quer.txt");
    ASSERT_TRUE(WriteFileBytes(file, "quer\r\n"));
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("", other));
    HWND frame = editor.WaitForMainWindow();
    ASSERT_NE(frame, nullptr);

    EXPECT_EQ(SendCopyData(frame, COPYDATA_OPEN_FILE, file.c_str(), static_cast<DWORD>(file.size() + 1)), 1);
    PathAnswer answer = RequestPath(frame);
    EXPECT_TRUE(answer.received);
    EXPECT_EQ(answer.code, COPYDATA_SET_STRING);
    EXPECT_EQ(answer.text, file);

    std::wstring wide(file.begin(), file.end());
    EXPECT_EQ(SendCopyData(frame, COPYDATA_IS_CURRENT_FILE | COPYDATA_UNICODE, wide.c_str(),
                           static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t))),
              1);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
