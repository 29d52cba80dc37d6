// Formats in the running editor: the configuration files beside the program
// are imported with "-A", on the first start and by "&Konfigurationen
// laden"; files of several kinds open in the format their name selects and
// show its colours, and a save under a new extension switches to its
// format; the format choice applies a format by hand.
//
// The colours are read back from the view cell by cell as the ids of their
// colour entries (those of the shipped configuration: 10 keywords,
// 11 comments, 12 strings and characters, 14 numbers, 17 variables).
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ToolbarInput.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

const int kViewId = 0xE900;
const char kTextKey[] = "SOFTWARE\\QW\\Editor\\Text";
const char kChoiceTitle[] = "Format auswählen";

const int kKeyword = 10;
const int kComment = 11;
const int kString = 12;
const int kNumber = 14;
const int kVariable = 17;
const int kPlain = 0; // none of the scheme's entries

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
    HKEY editor = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\QW\\Editor", 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &editor) ==
        ERROR_SUCCESS) {
        RegDeleteTreeA(editor, "Text");
        RegDeleteKeyExA(editor, "Text", KEY_WOW64_64KEY, 0);
        RegCloseKey(editor);
    }
}

int ColorIdAt(HWND view, int column, int line)
{
    return (int)SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCOLORID, MAKELPARAM(column, line));
}

// Whether the cell shows the entry of the id; kPlain: none of the scheme's.
bool CellShows(HWND view, int column, int line, int id)
{
    int found = ColorIdAt(view, column, line);
    return id == kPlain ? found >= 0 && found != kKeyword && found != kComment && found != kVariable : found == id;
}

// The texts of a list box of another process.
std::string ListText(HWND list, int line)
{
    wchar_t text[128] = L"";
    if (SendWithin(list, LB_GETTEXTLEN, line, 0) >= 128)
        return std::string();
    SendMessageW(list, LB_GETTEXT, line, (LPARAM)text);
    std::string narrow;
    for (const wchar_t *c = text; *c; ++c)
        narrow += (char)(*c < 256 ? *c : '?');
    return narrow;
}

class Formats : public ::testing::Test {
protected:
    void SetUp() override { RemoveFormats(); }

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
    ASSERT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));
    EXPECT_EQ(nullptr, editor.WaitForMainWindow(0));
    EXPECT_TRUE(MachineKeyExists("Cpp"));
    EXPECT_TRUE(MachineKeyExists("Colors\\10"));
}

// Configuration files beside the program reach the registry with every
// character, in UTF-16 (as the registry editor writes them by default) and
// in 8 bits.  The files lie beside a copy of the program, whose import
// finds them alone; the values are read back in UTF-16.
TEST(ConfigurationFiles, SwitchAAppliesEveryCharacter)
{
    const std::wstring app = L"HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor";
    const struct {
        const char *file;
        std::string bytes;
        const wchar_t *key;  // below the application key
        const wchar_t *value;
    } cases[] = {
        {"QW_Editor_Unicode.reg",
         Utf16Bytes(L"\xFEFFWindows Registry Editor Version 5.00\r\n\r\n[" + app +
                        L"\\Probe\x20AC\x03C9]\r\n\"Probe\"=\"Preis 5\x20AC, \x03C9, \x00E4\x00F6\"\r\n",
                    false),
         L"Probe\x20AC\x03C9", L"Preis 5\x20AC, \x03C9, \x00E4\x00F6"},
        {"QW_Editor_Ansi.reg", "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\QW\\Editor\\Probe\xC4]\r\n"
                               "\"Probe\"=\"Preis 5\x80, \xE4\xF6\"\r\n",
         L"Probe\x00C4", L"Preis 5\x20AC, \x00E4\x00F6"},
    };
    TempDir dir;
    const std::string program = dir.File("Editor.exe");
    ASSERT_TRUE(CopyFileA((BinDir() + "\\Editor.exe").c_str(), program.c_str(), FALSE));
    for (const auto &c : cases)
        ASSERT_TRUE(WriteFileBytes(dir.File(c.file), c.bytes)) << c.file;
    EditorProcess editor;
    ASSERT_TRUE(editor.Start("-A", program));
    DWORD exitCode = 1;
    ASSERT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode));

    for (const auto &c : cases) {
        const std::wstring key = std::wstring(L"SOFTWARE\\QW\\Editor\\") + c.key;
        // Below the machine's key, or the user's where the machine's cannot
        // be written.
        wchar_t value[64] = L"";
        DWORD size = sizeof value;
        LSTATUS read = ERROR_FILE_NOT_FOUND;
        for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
            HKEY opened = nullptr;
            if (read != ERROR_SUCCESS &&
                RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &opened) == ERROR_SUCCESS) {
                read = RegGetValueW(opened, nullptr, L"Probe", RRF_RT_REG_SZ, nullptr, value, &size);
                RegCloseKey(opened);
                RegDeleteKeyExW(root, key.c_str(), KEY_WOW64_64KEY, 0);
            }
        }
        EXPECT_EQ(ERROR_SUCCESS, read) << c.file;
        EXPECT_EQ(std::wstring(c.value), value) << c.file;
    }
}

TEST_F(Formats, FilesOpenInTheFormatTheirNameSelects)
{
    // The first start imports the configuration before the file is read.
    struct Case {
        const char *name;
        const char *text;
        int column;
        int id;
    } cases[] = {
        {"x.c", "int x;\r\n", 0, kKeyword},
        {"x.cpp", "class A;\r\n", 1, kKeyword},
        {"x.h", "int x; // note\r\n", 9, kComment},
        {"Makefile", "# all\r\nall:\r\n", 2, kComment},
        {"x.bat", "echo %PATH%\r\n", 6, kVariable},
        {"x.html", "<!-- c -->\r\n", 5, kComment},
        {"x.py", "def f(): # c\r\n", 0, kKeyword},
        {"x.txt", "int x; // note\r\n", 0, kPlain},
    };
    for (const Case &c : cases) {
        EditorProcess editor;
        HWND view = Open(editor, c.name, c.text);
        ASSERT_NE(nullptr, view) << c.name;
        EXPECT_TRUE(CellShows(view, c.column, 0, c.id)) << c.name << ": " << ColorIdAt(view, c.column, 0);
        EXPECT_TRUE(editor.EndsByRequest(GetParent(view))) << c.name;
    }
    EXPECT_TRUE(MachineKeyExists("Cpp"));
}

// A C++ module interface and a header under one of the other names C++
// headers have (with '+' in it) open as C++: its words of C++20 and its
// numbers in their colours, a digit separator inside a number, and the
// sections of the C++ scanner.
TEST_F(Formats, CppModulesAndHeadersUnderOtherNamesOpenAsCpp)
{
    const char text[] = "export module m;\r\nint f() { return 0x10'00; }\r\n";
    for (const char *name : {"x.cppm", "x.h++"}) {
        EditorProcess editor;
        HWND view = Open(editor, name, text);
        ASSERT_NE(nullptr, view) << name;
        EXPECT_EQ(kKeyword, ColorIdAt(view, 0, 0)) << name;  // "export"
        EXPECT_EQ(kKeyword, ColorIdAt(view, 7, 0)) << name;  // "module"
        EXPECT_EQ(kNumber, ColorIdAt(view, 22, 1)) << name;  // the digit after the separator
        const int afterNumber = ColorIdAt(view, 24, 1);      // ';'
        EXPECT_TRUE(afterNumber >= 0 && afterNumber != kString && afterNumber != kNumber) << name << ": " << afterNumber;
        HWND frame = GetParent(view);
        HWND toolbar = ToolbarOf(frame);
        EXPECT_TRUE(WaitFor([&] {
            SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
            return ToolbarButtonEnabled(toolbar, ID_SCAN_SECTIONS);
        })) << name;
        EXPECT_TRUE(editor.EndsByRequest(frame)) << name;
    }
}

TEST_F(Formats, TheFormatChoiceAppliesAFormatByHand)
{
    EditorProcess editor;
    HWND view = Open(editor, "x.txt", "int x;\r\n");
    ASSERT_NE(nullptr, view);
    HWND frame = GetParent(view);
    ASSERT_TRUE(CellShows(view, 0, 0, kPlain));

    // Cancel changes nothing.
    PostMessageA(frame, WM_COMMAND, ID_FORMAT_CHOOSE, 0);
    HWND dialog = editor.WaitForDialog(kChoiceTitle);
    ASSERT_NE(nullptr, dialog);
    HWND list = GetDlgItem(dialog, IDC_FORMAT_LIST);
    EXPECT_EQ("Text", ListText(list, (int)SendWithin(list, LB_GETCURSEL, 0, 0))); // the format of ".txt"
    int count = (int)SendWithin(list, LB_GETCOUNT, 0, 0);
    EXPECT_GE(count, 8);
    for (int i = 1; i < count; ++i) {
        EXPECT_NE("Colors Format", ListText(list, i));
        EXPECT_LT(_stricmp(ListText(list, i - 1).c_str(), ListText(list, i).c_str()), 0) << i;
    }
    PostMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(CellShows(view, 0, 0, kPlain));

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

TEST_F(Formats, SwitchTReplacesTheFormatOfTheName)
{
    std::string path = m_dir.File("x.txt");
    ASSERT_TRUE(WriteFileBytes(path, "int x;\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("-T:.c \"" + path + "\"");
    ASSERT_NE(nullptr, frame);
    HWND view = GetDlgItem(frame, kViewId);
    EXPECT_TRUE(CellShows(view, 0, 0, kKeyword)) << ColorIdAt(view, 0, 0);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

TEST_F(Formats, SavingUnderANewExtensionSwitchesToItsFormatAndKeepsItOnTheNextSave)
{
    EditorProcess editor;
    HWND view = Open(editor, "x.txt", "int x; // note\r\n");
    ASSERT_NE(nullptr, view);
    HWND frame = GetParent(view);
    ASSERT_TRUE(CellShows(view, 0, 0, kPlain));

    // Saved as a C source it turns into one.
    const std::string path = m_dir.File("y.c");
    PostMessageA(frame, WM_COMMAND, ID_FILE_SAVE_AS, 0);
    HWND dialog = editor.WaitForDialog("Speichern unter");
    ASSERT_NE(nullptr, dialog);
    SetDlgItemTextA(dialog, FileDialogNameField(dialog), path.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    std::string saved;
    ASSERT_TRUE(WaitFor([&] { return ReadFileBytes(path, saved) && saved == "int x; // note\r\n"; }));
    EXPECT_TRUE(CellShows(view, 0, 0, kKeyword)) << ColorIdAt(view, 0, 0);
    EXPECT_TRUE(CellShows(view, 9, 0, kComment)) << ColorIdAt(view, 9, 0);

    // Saved again under its name, it stays a C source with its colours.
    EXPECT_EQ("int x; // note\r\n", SaveOver(frame, path));
    EXPECT_TRUE(CellShows(view, 0, 0, kKeyword)) << ColorIdAt(view, 0, 0);
    EXPECT_TRUE(CellShows(view, 9, 0, kComment)) << ColorIdAt(view, 9, 0);
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
