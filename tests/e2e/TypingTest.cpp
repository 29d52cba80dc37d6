// Typing into the running editor as a user would: keys sent to its view
// change the text that is saved, and undoing every step saves the file as
// it was, byte for byte.
#include "tests/e2e/EditorProcess.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

const int kViewId = 0xE900;


} // namespace

TEST(Typing, KeysReachTheFileAndUndoRestoresIt)
{
    TempDir dir;
    std::string path = dir.File("typed.txt");
    const std::string original = "alpha\r\n    beta\r\n";
    ASSERT_TRUE(WriteFileBytes(path, original));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, kViewId);
    ASSERT_NE(view, nullptr);

    SendWithin(view, WM_KEYDOWN, VK_DOWN, 1);
    SendWithin(view, WM_KEYDOWN, VK_END, 1);
    for (char c : std::string("!\rgamma\x08\x08"))
        SendWithin(view, WM_CHAR, (unsigned char)c, 1);
    const std::string edited = "alpha\r\n    beta!\r\n\tgam\r\n";
    EXPECT_EQ(edited, SaveOver(frame, path));

    for (int i = 0; i < 10; ++i)
        SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ(original, SaveOver(frame, path));
    for (int i = 0; i < 10; ++i)
        SendWithin(frame, WM_COMMAND, ID_EDIT_REDO, 0);
    EXPECT_EQ(edited, SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
