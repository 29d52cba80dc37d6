// Printing commands of the running editor: without a printer every one of
// them tells the user so; the page setup reached from the file menu stores
// what the user chose.
#include "tests/e2e/EditorProcess.h"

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

} // namespace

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
