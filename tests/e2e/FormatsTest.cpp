// Formats in the running editor: the configuration files beside the program
// are imported with "-A", on the first start and by "&Konfigurationen
// laden"; files of several kinds open in the format their name selects and
// show its colours; the format choice applies a format by hand.
//
// Colours are read from the screen: the test gives the colour entries of
// keywords, comments and variables backgrounds of their own below the
// user's key (which overrides the machine's colours) and finds them in the
// cells where the scheme puts those entries.
#include "tests/e2e/EditorProcess.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace qwtest;

namespace {

const int kViewId = 0xE900;
const char kTextKey[] = "SOFTWARE\\QW\\Editor\\Text";
const char kUserColors[] = "Software\\QW\\Editor\\Text\\Colors";
const char kChoiceTitle[] = "Format auswählen";

// Backgrounds given to colour ids of the shipped configuration.
const COLORREF kKeyword = RGB(255, 0, 0);  // id 10
const COLORREF kComment = RGB(0, 255, 0);  // id 11
const COLORREF kVariable = RGB(0, 0, 255); // id 17
const COLORREF kNone = CLR_INVALID;        // none of them

bool MachineKeyExists(const std::string &sub)
{
    HKEY key = nullptr;
    std::string path = std::string(kTextKey) + (sub.empty() ? "" : "\\" + sub);
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// No format configured anywhere: the next start is a first start.
void RemoveFormats()
{
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW\\Editor\\Text");
    HKEY software = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\QW\\Editor", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &software) ==
        ERROR_SUCCESS) {
        RegDeleteTreeA(software, "Text");
        RegCloseKey(software);
    }
}

void SetUserBackground(int id, COLORREF background)
{
    std::string key = std::string(kUserColors) + "\\" + std::to_string(id);
    DWORD value = background;
    RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "BG", REG_DWORD, &value, sizeof value);
    RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), "Name", REG_SZ, "Test", 5);
}

// The colour that fills most of the cell (column, line) of the view on the
// screen.
COLORREF CellBackground(HWND view, int column, int line)
{
    LRESULT size = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0);
    int width = LOWORD(size), height = HIWORD(size);
    if (width <= 0 || height <= 0)
        return CLR_INVALID;
    RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    POINT origin = {column * width, line * height};
    ClientToScreen(view, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
    std::map<COLORREF, int> counts;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ++counts[GetPixel(memory, x, y)];
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    COLORREF most = CLR_INVALID;
    int best = 0;
    for (const auto &entry : counts)
        if (entry.second > best) {
            best = entry.second;
            most = entry.first;
        }
    return most;
}

// Waits until the cell shows the background (the view paints in idle time).
bool CellShows(HWND view, int column, int line, COLORREF background)
{
    return WaitFor([&] {
        COLORREF found = CellBackground(view, column, line);
        return background == kNone ? found != kKeyword && found != kComment && found != kVariable
                                   : found == background;
    }, 5000);
}

class Formats : public ::testing::Test {
protected:
    void SetUp() override
    {
        RemoveFormats();
        SetUserBackground(10, kKeyword);
        SetUserBackground(11, kComment);
        SetUserBackground(17, kVariable);
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\QW\\Editor\\Text"); }

    // Starts the editor on a file of the name and text; null when it showed
    // no window.
    HWND Open(EditorProcess &editor, const std::string &name, const std::string &text)
    {
        std::string path = m_dir.File(name);
        if (!WriteFileBytes(path, text))
            return nullptr;
        HWND frame = editor.StartShown("\"" + path + "\"");
        return frame ? GetDlgItem(frame, kViewId) : nullptr;
    }

    TempDir m_dir;
};

} // namespace

TEST_F(Formats, SwitchAImportsSilentlyAndEnds)
{
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("-A"));
    DWORD exitCode = 0;
    ASSERT_TRUE(editor.WaitForExit(15000, exitCode));
    EXPECT_EQ(nullptr, editor.WaitForMainWindow(0));
    EXPECT_TRUE(MachineKeyExists("Cpp"));
    EXPECT_TRUE(MachineKeyExists("Colors\\10"));
}

TEST_F(Formats, FilesOpenInTheFormatTheirNameSelects)
{
    // The first start imports the configuration before the file is read.
    struct Case {
        const char *name;
        const char *text;
        int column;
        COLORREF background;
    } cases[] = {
        {"x.c", "int x;\r\n", 0, kKeyword},
        {"x.cpp", "class A;\r\n", 1, kKeyword},
        {"x.h", "int x; // note\r\n", 9, kComment},
        {"Makefile", "# all\r\nall:\r\n", 2, kComment},
        {"x.bat", "echo %PATH%\r\n", 6, kVariable},
        {"x.html", "<!-- c -->\r\n", 5, kComment},
        {"x.py", "def f(): # c\r\n", 0, kKeyword},
        {"x.txt", "int x; // note\r\n", 0, kNone},
    };
    for (const Case &c : cases) {
        EditorProcess editor;
        HWND view = Open(editor, c.name, c.text);
        ASSERT_NE(nullptr, view) << c.name;
        EXPECT_TRUE(CellShows(view, c.column, 0, c.background)) << c.name;
        EXPECT_TRUE(editor.EndsByRequest(GetParent(view))) << c.name;
    }
    EXPECT_TRUE(MachineKeyExists("Cpp"));
}

TEST_F(Formats, TheFormatChoiceAppliesAFormatByHand)
{
    EditorProcess editor;
    HWND view = Open(editor, "x.txt", "int x;\r\n");
    ASSERT_NE(nullptr, view);
    HWND frame = GetParent(view);
    ASSERT_TRUE(CellShows(view, 0, 0, kNone));

    // Cancel changes nothing.
    PostMessageA(frame, WM_COMMAND, ID_FORMAT_CHOOSE, 0);
    HWND dialog = editor.WaitForDialog(kChoiceTitle);
    ASSERT_NE(nullptr, dialog);
    HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
    char selected[64] = "";
    SendWithin(list, LB_GETTEXT, SendWithin(list, LB_GETCURSEL, 0, 0), (LPARAM)selected);
    EXPECT_STREQ("Text", selected); // the format of ".txt"
    int count = (int)SendWithin(list, LB_GETCOUNT, 0, 0);
    EXPECT_GE(count, 8);
    for (int i = 0; i < count; ++i) {
        char text[64] = "";
        SendWithin(list, LB_GETTEXT, i, (LPARAM)text);
        EXPECT_STRNE("Colors Format", text);
    }
    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(CellShows(view, 0, 0, kNone));

    // Choosing "C Quelltext" colours the text as C.
    PostMessageA(frame, WM_COMMAND, ID_FORMAT_CHOOSE, 0);
    dialog = editor.WaitForDialog(kChoiceTitle);
    ASSERT_NE(nullptr, dialog);
    list = GetDlgItem(dialog, IDC_FORMAT_LIST);
    LRESULT line = SendWithin(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM) "C Quelltext");
    ASSERT_NE(LB_ERR, line);
    SendWithin(list, LB_SETCURSEL, line, 0);
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(CellShows(view, 0, 0, kKeyword));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST_F(Formats, LoadingConfigurationsReportsTheCount)
{
    EditorProcess editor;
    HWND view = Open(editor, "x.txt", "text\r\n");
    ASSERT_NE(nullptr, view);
    HWND frame = GetParent(view);
    PostMessageA(frame, WM_COMMAND, ID_CONFIG_IMPORT, 0);
    HWND box = editor.WaitForDialog("Meldung");
    ASSERT_NE(nullptr, box);
    std::string texts;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char text[256] = "";
        GetWindowTextA(child, text, sizeof text);
        texts += std::string(text) + "\n";
    }
    EXPECT_NE(std::string::npos, texts.find("Es wurten 1 Formate konfiguriert.")) << texts;
    PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
