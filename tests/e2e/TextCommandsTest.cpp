// The text commands in the running editor: their menu items, the keys the
// menu texts name, the dialogs they open, and the file format chosen in
// "Dateiformat" reaching the saved file.
#include "tests/e2e/EditorProcess.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

// Presses the keys in order and lets them go in reverse, through the
// system's input as a user does; the editor must be the foreground window.
void PressKeys(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> input;
    for (WORD key : keys) {
        INPUT down = {};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        input.push_back(down);
    }
    for (auto key = keys.end(); key != keys.begin();) {
        INPUT up = {};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *--key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        input.push_back(up);
    }
    SendInput((UINT)input.size(), input.data(), sizeof(INPUT));
}

bool SavesAs(HWND frame, const std::string &path, const std::string &expected)
{
    return WaitFor([&] { return SaveOver(frame, path) == expected; });
}

bool PutTextOnClipboard(const char *text)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    const size_t size = strlen(text) + 1;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    bool put = false;
    if (memory) {
        memcpy(GlobalLock(memory), text, size);
        GlobalUnlock(memory);
        put = SetClipboardData(CF_TEXT, memory) != nullptr;
        if (!put)
            GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

// Presses a button of a dialog of the editor and waits until it is gone.
bool Close(HWND dialog, int button)
{
    PostMessageA(dialog, WM_COMMAND, button, 0);
    return WaitFor([&] { return !IsWindow(dialog); });
}

} // namespace

TEST(TextCommands, MenuItemsAndFileFormat)
{
    TempDir dir;
    const std::string path = dir.File("format.txt");
    ASSERT_TRUE(WriteFileBytes(path, "a\xE4\r\nb\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HMENU menu = GetMenu(frame);
    ASSERT_NE(menu, nullptr);
    for (UINT id : {ID_FORMAT_CR_LF, ID_FORMAT_BOM, ID_FORMAT_ANSI, ID_FORMAT_UTF8, ID_FORMAT_UTF16LE,
                    ID_FORMAT_UTF16BE, ID_TEXT_ANSI_TO_OEM, ID_TEXT_OEM_TO_ANSI, ID_TEXT_TABS_TO_BLANKS,
                    ID_TEXT_BLANKS_TO_TABS, ID_TEXT_CONVERT_TABS, ID_TEXT_UTF8_TO_ANSI, ID_TEXT_ANSI_TO_UTF8,
                    ID_TEXT_UPPER, ID_TEXT_LOWER, ID_TEXT_MULTIPLY, ID_TEXT_SUFFIX, ID_TEXT_PACK_BLANK, ID_TEXT_SORT,
                    ID_TEXT_CALC_LENGTH, ID_TEXT_SPLIT_WORDS})
        EXPECT_NE(GetMenuState(menu, id, MF_BYCOMMAND), (UINT)-1) << id;

    SendWithin(frame, WM_COMMAND, ID_FORMAT_UTF16BE, 0);
    SendWithin(frame, WM_COMMAND, ID_FORMAT_CR_LF, 0);
    EXPECT_EQ("\xFE\xFF" + Utf16Bytes(L"a\u00e4\nb\n", true), SaveOver(frame, path));
    SendWithin(frame, WM_COMMAND, ID_FORMAT_UTF8, 0);
    SendWithin(frame, WM_COMMAND, ID_FORMAT_BOM, 0);
    SendWithin(frame, WM_COMMAND, ID_TEXT_ANSI_TO_UTF8, 0);
    EXPECT_EQ("a\xC3\x83\xC2\xA4\nb\n", SaveOver(frame, path));
    SendWithin(frame, WM_COMMAND, ID_EDIT_UNDO, 0);
    EXPECT_EQ("a\xC3\xA4\nb\n", SaveOver(frame, path));

    // "Tabulatoren konvertieren" asks for the widths first.
    PostMessageA(frame, WM_COMMAND, ID_TEXT_CONVERT_TABS, 0);
    HWND tabs = editor.WaitForDialog("Tabs konvertieren");
    ASSERT_NE(tabs, nullptr);
    EXPECT_TRUE(Close(tabs, IDCANCEL));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(TextCommands, KeysOfTheMenuTexts)
{
    TempDir dir;
    const std::string path = dir.File("keys.txt");
    ASSERT_TRUE(WriteFileBytes(path, "b\r\na\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    PressKeys({VK_CONTROL, 'A'});
    PressKeys({VK_CONTROL, VK_SHIFT, 'U'}); // "Großbuchstaben\tStrg+Shift+U"
    EXPECT_TRUE(SavesAs(frame, path, "B\r\nA\r\n"));
    PressKeys({VK_CONTROL, VK_SHIFT, 'L'}); // "Kleinbuchstaben\tStrg+Shift+L"
    EXPECT_TRUE(SavesAs(frame, path, "b\r\na\r\n"));

    PressKeys({VK_CONTROL, 'D'}); // "Vervielfacher\tStrg+D"
    HWND count = editor.WaitForDialog("Verveilfacher");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(Close(count, IDOK));
    EXPECT_TRUE(SavesAs(frame, path, "b\tb   \r\na\ta   \r\n"));

    ASSERT_TRUE(PutTextOnClipboard("clip"));
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    PressKeys({VK_CONTROL, 'A'});
    PressKeys({VK_CONTROL, VK_SHIFT, 'D'}); // "Suffixe anhängen\tStrg+Shift+D"
    HWND suffix = editor.WaitForDialog("Suffixe anhängen");
    ASSERT_NE(suffix, nullptr);
    EXPECT_TRUE(Close(suffix, IDCANCEL));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
