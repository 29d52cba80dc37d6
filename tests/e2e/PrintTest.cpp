// Printing commands of the running editor: without a printer every one of
// them tells the user so; the page setup reached from the file menu stores
// what the user chose; Escape in the print preview closes the preview alone.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

const char kTextKey[] = "Software\\QW\\Editor\\Text";
const char kNoPrinter[] = "Es ist kein Drucker installiert.";

bool PrinterInstalled()
{
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &count);
    return needed > 0;
}

int StoredLinesPerPage()
{
    unsigned char record[128] = {};
    DWORD size = sizeof(record);
    if (RegGetValueA(HKEY_CURRENT_USER, kTextKey, "Print", RRF_RT_REG_BINARY, nullptr, record, &size) != ERROR_SUCCESS)
        return -1;
    int lines = 0;
    memcpy(&lines, record, sizeof(lines));
    return lines;
}

// The preview's window of the id (its buttons and its page description).
HWND PreviewItem(HWND frame, int id)
{
    HWND preview = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    return preview ? GetDlgItem(preview, id) : nullptr;
}

// Clicks the middle of a window with the real mouse.
void Click(HWND window)
{
    RECT rect;
    GetWindowRect(window, &rect);
    const POINT centre = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    SendMouse(centre, 0);
    SendMouse(centre, MOUSEEVENTF_LEFTDOWN);
    SendMouse(centre, MOUSEEVENTF_LEFTUP);
}

} // namespace

// A clicked page button of the preview greys out once there is no page in
// its direction, and a greyed-out window has no focus: Escape, the key that
// ends the editor (or asks its exit question for a changed text), still
// closes the preview alone, and the page keys still turn its pages.
TEST(Print, EscapeAfterAPageButtonGreyedOutClosesOnlyThePreview)
{
    if (!PrinterInstalled())
        GTEST_SKIP() << "no printer in this Wine prefix: no preview";
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey); // 60 lines to a page
    TempDir dir;
    const std::string path = dir.File("zwei.txt");
    std::string text;
    for (int line = 1; line <= 100; ++line)
        text += "Zeile " + std::to_string(line) + "\r\n";
    ASSERT_TRUE(WriteFileBytes(path, text));

    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed text" : "unchanged text");
        EditorProcess editor;
        HWND frame = editor.StartInFront("\"" + path + "\"");
        ASSERT_NE(frame, nullptr);
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        ASSERT_NE(view, nullptr);
        if (changed)
            SendWithin(view, WM_CHAR, 'x', 1);
        const std::string shown = changed ? "x" + text : text;
        ASSERT_TRUE(WaitFor([&] { return CopiedText(frame) == shown; }));

        // "Nächste" greys out on the last page, "Vorherige" on the first.
        for (const int greyed : {AFX_ID_PREVIEW_NEXT, AFX_ID_PREVIEW_PREV}) {
            SCOPED_TRACE(greyed == AFX_ID_PREVIEW_NEXT ? "\"Nächste\" greyed out" : "\"Vorherige\" greyed out");
            // "&Datei", "Seiten&ansicht".
            PressChord(VK_MENU, 'D');
            PressKey('A');
            HWND description = nullptr;
            ASSERT_TRUE(WaitFor([&] {
                return (description = PreviewItem(frame, AFX_IDC_PREVIEW_PAGEDESC)) != nullptr;
            })) << "no preview";
            ASSERT_TRUE(WaitFor([&] { return WindowTextOf(description) == "Seite 1 von 2"; }))
                << WindowTextOf(description);
            HWND next = PreviewItem(frame, AFX_ID_PREVIEW_NEXT), previous = PreviewItem(frame, AFX_ID_PREVIEW_PREV);
            ASSERT_TRUE(next && previous);
            Click(next);
            ASSERT_TRUE(WaitFor([&] { return WindowTextOf(description) == "Seite 2 von 2" && !IsWindowEnabled(next); }))
                << WindowTextOf(description);
            if (greyed == AFX_ID_PREVIEW_PREV) {
                Click(previous);
                ASSERT_TRUE(WaitFor([&] {
                    return WindowTextOf(description) == "Seite 1 von 2" && !IsWindowEnabled(previous);
                })) << WindowTextOf(description);
            }
            // The page keys turn the pages of the preview still.
            PressKey(greyed == AFX_ID_PREVIEW_NEXT ? VK_PRIOR : VK_NEXT);
            const char *turned = greyed == AFX_ID_PREVIEW_NEXT ? "Seite 1 von 2" : "Seite 2 von 2";
            EXPECT_TRUE(WaitFor([&] { return WindowTextOf(description) == turned; })) << WindowTextOf(description);

            PressKey(VK_ESCAPE);
            // Every key pressed before has been handled once this is answered.
            bool answered = false;
            SendWithin(frame, WM_NULL, 0, 0, &answered);
            DWORD exitCode = 0;
            ASSERT_TRUE(answered) << (editor.WaitForExit(kEventWaitMs, exitCode) ? "Escape ended the editor"
                                                                                  : "the editor did not answer");
            if (HWND box = editor.DialogOtherThan(nullptr)) {
                ADD_FAILURE() << "Escape asked: " << DialogTexts(box);
                PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
                ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
            }
            ASSERT_TRUE(WaitFor([&] { return !IsWindow(description) && IsWindowVisible(view); }))
                << "the preview stayed";
            EXPECT_EQ(shown, CopiedText(frame));
        }
        if (changed) {
            // The changed text is still asked about on leaving.
            EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
        } else {
            EXPECT_TRUE(editor.EndsByRequest(frame));
        }
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
}

TEST(Print, EveryPrintCommandWithoutPrinterSaysSo)
{
    if (PrinterInstalled())
        GTEST_SKIP() << "a printer is installed in this Wine prefix";
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    const WPARAM commands[] = {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP, ID_FILE_PRINT_DIRECT};
    for (WPARAM command : commands) {
        PostMessageA(frame, WM_COMMAND, command, 0);
        HWND box = editor.WaitForDialog("Editor");
        ASSERT_NE(box, nullptr) << "command " << command << " said nothing";
        EXPECT_NE(std::string::npos, DialogTexts(box).find(kNoPrinter)) << DialogTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    }
    EXPECT_TRUE(editor.EndsByRequest(frame)) << "the editor did not survive the print commands";
}

TEST(Print, PageSetupFromTheFileMenuIsStored)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    PostMessageA(frame, WM_COMMAND, ID_FILE_PAGE_SETUP, 0);
    HWND dialog = editor.WaitForDialog("Seite einrichten");
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextA(dialog, IDC_PAGE_LINES, "70");
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(WaitFor([&] { return StoredLinesPerPage() == 70; }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
}

// A margin or a line count typed with more digits than a number holds is
// refused like any other value out of range, not taken modulo 2^32 (which
// made 4294967346 a margin of 50 mm); nothing is stored.
TEST(Print, PageSetupRefusesANumberThatDoesNotFit)
{
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    const struct {
        const char *name;
        int field;
        const wchar_t *typed;
        const char *message;
    } cases[] = {
        {"Oben", IDC_PAGE_TOP, L"4294967346", "Die Ränder müssen zwischen 0 und 100 mm liegen !"},
        {"Zeilen", IDC_PAGE_LINES, L"4294967396", "Die Zeilenanzahl muss zwischen 20 und 250 liegen !"},
    };
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PostMessageA(frame, WM_COMMAND, ID_FILE_PAGE_SETUP, 0);
        HWND dialog = editor.WaitForDialog("Seite einrichten");
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == dialog; }));
        HWND field = GetDlgItem(dialog, c.field);
        // The narrow field takes no more digits typed than it shows: the
        // number is set, Enter is pressed.
        SetDlgItemTextW(dialog, c.field, c.typed);
        ASSERT_EQ(c.typed, FieldText(dialog, c.field));
        PressKey(VK_RETURN);
        HWND box = editor.WaitForDialog("Editor");
        ASSERT_NE(box, nullptr) << "the number was taken";
        EXPECT_NE(std::string::npos, DialogTexts(box).find(c.message)) << DialogTexts(box);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(WaitFor([&] { return FocusOf(dialog) == field; }));
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    }
    EXPECT_EQ(-1, StoredLinesPerPage()) << "a setting was stored";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST(Print, PrintSwitchWithoutPrinterSaysSoAndEnds)
{
    if (PrinterInstalled())
        GTEST_SKIP() << "a printer is installed in this Wine prefix";
    TempDir dir;
    const std::string path = dir.File("brief.txt");
    ASSERT_TRUE(WriteFileBytes(path, "Hallo\r\n"));
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("/p \"" + path + "\""));
    HWND box = editor.WaitForDialog("Editor");
    ASSERT_NE(box, nullptr) << "/p said nothing";
    EXPECT_NE(std::string::npos, DialogTexts(box).find(kNoPrinter)) << DialogTexts(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD exitCode = 1234;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << "the editor went on after /p";
}
