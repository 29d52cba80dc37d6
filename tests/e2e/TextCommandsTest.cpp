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

// Presses a button of a dialog of the editor and waits until it is gone.
bool Close(HWND dialog, int button)
{
    PostMessageA(dialog, WM_COMMAND, button, 0);
    return WaitFor([&] { return !IsWindow(dialog); });
}

// Starts the editor on a file of the bytes; null when it showed no window.
HWND StartOn(EditorProcess &editor, const std::string &path, const std::string &bytes)
{
    return WriteFileBytes(path, bytes) ? editor.StartShown("\"" + path + "\"") : nullptr;
}

} // namespace

// Wine keeps a window's menu inside its process, so the menu and the keys
// are read from the program's resources.
TEST(TextCommands, MenuItemsAndKeys)
{
    const std::string exe = BinDir() + "\\Editor.exe";
    HMODULE module = LoadLibraryExA(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    HMENU menu = LoadMenuA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(menu, nullptr);
    const struct {
        UINT id;
        const char *text;
    } items[] = {
        {ID_FORMAT_CR_LF, "Text mit Carriage-Return"},
        {ID_FORMAT_BOM, "Text mit BOM am Beginn"},
        {ID_FORMAT_ANSI, "ASCII-Fromat"},
        {ID_FORMAT_UTF8, "UTF8-Fromat"},
        {ID_FORMAT_UTF16LE, "UTF16-Fromat (Little Endian)"},
        {ID_FORMAT_UTF16BE, "UTF16-Fromat (Big Endian)"},
        {ID_TEXT_ANSI_TO_UTF8, "ANSI zu UTF8"},
        {ID_TEXT_UTF8_TO_ANSI, "UTF8 zu ANSI"},
        {ID_TEXT_ANSI_TO_OEM, "ANSI zu ASCII"},
        {ID_TEXT_OEM_TO_ANSI, "ASCII zu ANSI"},
        {ID_TEXT_TABS_TO_BLANKS, "Tabs zu Leerzeichen"},
        {ID_TEXT_BLANKS_TO_TABS, "Leerzeichen zu Tabs"},
        {ID_TEXT_CONVERT_TABS, "Tabulatoren konvertieren"},
        {ID_TEXT_UPPER, "Großbuchstaben\tStrg+Shift+U"},
        {ID_TEXT_LOWER, "Kleinbuchstaben\tStrg+Shift+L"},
        {ID_TEXT_MULTIPLY, "Vervielfacher\tStrg+D"},
        {ID_TEXT_SUFFIX, "Suffixe anhängen\tStrg+Shift+D"},
        {ID_TEXT_PACK_BLANK, "Leerzeilen packen"},
        {ID_TEXT_SORT, "Zeilen sortieren"},
        {ID_TEXT_CALC_LENGTH, "Textlängen berechnen"},
        {ID_TEXT_SPLIT_WORDS, "Wörter auf Zeilen aufteilen"},
    };
    for (const auto &item : items) {
        char text[128] = "";
        GetMenuStringA(menu, item.id, text, sizeof text, MF_BYCOMMAND);
        EXPECT_STREQ(item.text, text) << item.id;
    }
    DestroyMenu(menu);

    HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDR_MAINFRAME));
    ASSERT_NE(table, nullptr);
    std::vector<ACCEL> keys(CopyAcceleratorTableA(table, nullptr, 0));
    CopyAcceleratorTableA(table, keys.data(), (int)keys.size());
    auto command = [&](BYTE modifiers, WORD key) {
        for (const ACCEL &accel : keys)
            if (accel.key == key && (accel.fVirt & (FCONTROL | FSHIFT | FALT)) == modifiers)
                return (int)accel.cmd;
        return -1;
    };
    EXPECT_EQ(ID_TEXT_UPPER, command(FCONTROL | FSHIFT, 'U'));
    EXPECT_EQ(ID_TEXT_LOWER, command(FCONTROL | FSHIFT, 'L'));
    EXPECT_EQ(ID_TEXT_MULTIPLY, command(FCONTROL, 'D'));
    EXPECT_EQ(ID_TEXT_SUFFIX, command(FCONTROL | FSHIFT, 'D'));
    DestroyAcceleratorTable(table);
    FreeLibrary(module);
}

TEST(TextCommands, MenuItemsAndFileFormat)
{
    TempDir dir;
    const std::string path = dir.File("format.txt");
    EditorProcess editor;
    HWND frame = StartOn(editor, path, "a\xE4\r\nb\r\n");
    ASSERT_NE(frame, nullptr);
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
    EditorProcess editor;
    HWND frame = StartOn(editor, path, "b\r\na\r\n");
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

    ASSERT_TRUE(PutClipboardText("clip"));
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    PressKeys({VK_CONTROL, 'A'});
    PressKeys({VK_CONTROL, VK_SHIFT, 'D'}); // "Suffixe anhängen\tStrg+Shift+D"
    HWND suffix = editor.WaitForDialog("Suffixe anhängen");
    ASSERT_NE(suffix, nullptr);
    EXPECT_TRUE(Close(suffix, IDCANCEL));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
