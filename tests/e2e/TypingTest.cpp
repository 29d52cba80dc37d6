// Typing into the running editor as a user would: keys sent to its view
// change the text that is saved, and undoing every step saves the file as
// it was, byte for byte.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/ToolbarInput.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qwtest;

namespace {

// Waits until a save writes the expected bytes (keys pressed through the
// system's input arrive some time after they were sent).
bool SavesAs(HWND frame, const std::string &path, const std::string &expected)
{
    return WaitFor([&] { return SaveOver(frame, path) == expected; });
}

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
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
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

TEST(Typing, UndoKeysOfTheMenuWork)
{
    TempDir dir;
    std::string path = dir.File("keys.txt");
    ASSERT_TRUE(WriteFileBytes(path, "alpha\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartInFront("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    ASSERT_NE(view, nullptr);

    for (char c : std::string("xy "))
        SendWithin(view, WM_CHAR, (unsigned char)c, 1);
    ASSERT_TRUE(SavesAs(frame, path, "xy alpha\r\n"));
    PressChord(VK_CONTROL, 'Z'); // "Strg+Z" of "&Rückgängig"
    EXPECT_TRUE(SavesAs(frame, path, "xyalpha\r\n"));
    PressChord(VK_MENU, VK_BACK); // Alt+Backspace, the other undo key
    EXPECT_TRUE(SavesAs(frame, path, "alpha\r\n"));
    PressChord(VK_CONTROL, 'Y'); // "Strg+Y" of "Wi&ederherstellen"
    EXPECT_TRUE(SavesAs(frame, path, "xyalpha\r\n"));
    PressChord(VK_CONTROL, 'A'); // select all, then "Entf" of "&Löschen"
    PressKey(VK_DELETE);
    EXPECT_TRUE(SavesAs(frame, path, ""));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Typing, ABurstOfKeysEndsWithItsPositionAndUndoShown)
{
    TempDir dir;
    std::string path = dir.File("burst.txt");
    ASSERT_TRUE(WriteFileBytes(path, "alpha\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartInFront("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    ASSERT_TRUE(WaitFor([&] { return PaneText(editor, frame, 1) == " Zeile: 1  Spalte: 1"; }));
    ASSERT_TRUE(WaitFor([&] { return !ToolbarButtonEnabled(toolbar, ID_EDIT_UNDO); }));

    // All keys at once, faster than the editor paints (no Y or Z, which
    // German layouts swap): once they are typed, the panes and the bar
    // show the state after the last.
    const std::string letters = "abcdefghijklmnopqrstuvwx";
    std::vector<INPUT> keys;
    for (char letter : letters) {
        INPUT input = {};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = static_cast<WORD>(letter - 'a' + 'A');
        keys.push_back(input);
        input.ki.dwFlags = KEYEVENTF_KEYUP;
        keys.push_back(input);
    }
    ASSERT_EQ(keys.size(), SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)));
    EXPECT_TRUE(WaitFor([&] { return PaneText(editor, frame, 1) == " Zeile: 1  Spalte: 25"; }))
        << PaneText(editor, frame, 1);
    EXPECT_EQ("Einf.", PaneText(editor, frame, 2));
    EXPECT_TRUE(WaitFor([&] { return ToolbarButtonEnabled(toolbar, ID_EDIT_UNDO); }));
    EXPECT_EQ(letters + "alpha\r\n", SaveOver(frame, path));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
