// The tool menu editor driven as a user does: a shell step as the fields
// show it and as it is written back, the limit of steps, the no-wait /
// reload exclusion, the placeholder inserted at the caret and the directory
// chosen in the directory dialog, and the renumbering of menus on a
// deletion.
#include "Editor/Tools/MenuEditDialog.h"
#include "Editor/resource.h"

#include "Controls/PathDialog/PathDlg.h"
#include "Framework/WinApp.h"
#include "SysLib/RegKeys.h"

#include "tests/Editor/Formats/FormatRegistry.h"
#include "tests/Support/DialogDriver.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

const char kTitle[] = "Menüberabeitung";

class MenuEdit : public FormatRegistry {
protected:
    // Runs the editor on the test format; `act` works it and ends it.
    std::string Run(const std::function<void(DialogDriver &, HWND)> &act)
    {
        DialogDriver driver([&](DialogDriver &d) {
            if (HWND dialog = d.WaitDialog(kTitle))
                act(d, dialog);
        });
        CMenuEditDialog dialog;
        dialog.format = "Tools";
        dialog.DoModal();
        return driver.Join();
    }

    // A value of the key "Menu<menu>".
    static std::string MenuValue(int menu, const std::string &name)
    {
        CRegKeys keys;
        std::string path = std::string(kFormatTestApp) + "\\Text\\Tools\\Menu\\Menu" + std::to_string(menu);
        char text[300] = "";
        if (!keys.Open(HKEY_LOCAL_MACHINE, path.c_str(), 0) || !keys.QueryStringBuf(text, sizeof text, name.c_str()))
            return "(missing)";
        return text;
    }

    // A value of step `step` of the first menu.
    static std::string Value(int step, const char *name) { return MenuValue(1, name + std::to_string(step)); }

    CWinApp app{"Editor"}; // the editor's message boxes carry the program's title
};

// A value of the key "Menu<menu>" in UTF-16.
std::wstring WideMenuValue(int menu, const wchar_t *name)
{
    const std::string key = std::string(kFormatTestApp) + "\\Text\\Tools\\Menu\\Menu" + std::to_string(menu);
    wchar_t text[300] = L"";
    DWORD size = sizeof text;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, std::wstring(key.begin(), key.end()).c_str(), name, RRF_RT_REG_SZ, nullptr,
                     text, &size) != ERROR_SUCCESS)
        return L"(missing)";
    return text;
}

std::wstring WideText(HWND window)
{
    wchar_t text[300] = L"";
    GetWindowTextW(window, text, 300);
    return text;
}

std::string ListLine(HWND dialog, int line)
{
    char text[300] = "";
    SendDlgItemMessageA(dialog, IDC_MENU_STEPS, LB_GETTEXT, line, (LPARAM)text);
    return text;
}

} // namespace

TEST_F(MenuEdit, ShellStepsShowTheirVerbAndAreWrittenBack)
{
    Import("HKLM:Tools\\Menu\\Menu1\n\"Name\"=\"&Drucken\"\n\"Execute1\"=\"shell\"\n\"ShellMode1\"=\"print\"\n");
    std::string shown, program;
    int check = -1;
    std::string combo;
    EXPECT_EQ("", Run([&](DialogDriver &d, HWND dialog) {
        shown = ListLine(dialog, 0);
        program = d.GetText(dialog, IDC_MENU_PROGRAM);
        check = d.GetCheck(dialog, IDC_MENU_SHELL);
        char text[64] = "";
        SendDlgItemMessageA(dialog, IDC_MENU_COMBO, CB_GETLBTEXT, 0, (LPARAM)text);
        combo = text;
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    }));
    EXPECT_EQ("SHELL", shown);
    EXPECT_EQ("print", program);
    EXPECT_EQ(BST_CHECKED, check);
    EXPECT_EQ("Drucken", combo);
    EXPECT_EQ("SHELL", Value(1, "Execute"));
    EXPECT_EQ("print", Value(1, "ShellMode"));
    EXPECT_EQ("", Value(1, "Param"));
}

TEST_F(MenuEdit, RefusesA33rdStep)
{
    std::string lines = "HKLM:Tools\\Menu\\Menu1\n\"Name\"=\"Viele\"\n";
    for (int i = 1; i <= TOOL_STEP_MAX; ++i)
        lines += "\"Execute" + std::to_string(i) + "\"=\"p" + std::to_string(i) + ".exe\"\n";
    Import(lines);
    std::string message;
    int count = 0;
    EXPECT_EQ("", Run([&](DialogDriver &d, HWND dialog) {
        d.Click(dialog, IDC_MENU_NEW_STEP);
        HWND box = d.WaitDialog("Editor");
        message = d.AllTexts(box);
        d.Click(box, IDOK);
        d.WaitGone(box);
        count = (int)SendDlgItemMessageA(dialog, IDC_MENU_STEPS, LB_GETCOUNT, 0, 0);
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    }));
    EXPECT_NE(std::string::npos, message.find("Es gibt zuvile Einträge.")) << message;
    EXPECT_EQ(TOOL_STEP_MAX, count);
    EXPECT_EQ("p32.exe", Value(32, "Execute"));
    EXPECT_EQ("(missing)", Value(33, "Execute"));
}

TEST_F(MenuEdit, NoWaitAndReloadExcludeEachOtherAndCodesGoToTheCaret)
{
    Import("HKLM:Tools\\Menu\\Menu1\n\"Name\"=\"Eins\"\n\"Execute1\"=\"tool.exe\"\n\"Param1\"=\"-x -y\"\n"
           "\"NoWait1\"=dword:00000001\n");
    int noWait = -1, reload = -1, noWaitAfter = -1, reloadAfter = -1;
    std::string param;
    DWORD caret = 0;
    EXPECT_EQ("", Run([&](DialogDriver &d, HWND dialog) {
        d.Press(dialog, IDC_MENU_RELOAD);
        noWait = d.GetCheck(dialog, IDC_MENU_NOWAIT);
        reload = d.GetCheck(dialog, IDC_MENU_RELOAD);
        d.Press(dialog, IDC_MENU_NOWAIT);
        noWaitAfter = d.GetCheck(dialog, IDC_MENU_NOWAIT);
        reloadAfter = d.GetCheck(dialog, IDC_MENU_RELOAD);
        // Typed but not yet taken over; the code goes where the caret is.
        d.OnTestThread([&] {
            HWND field = GetDlgItem(dialog, IDC_MENU_PARAM);
            SetWindowTextA(field, "-a -b");
            SendMessageA(field, EM_SETSEL, 3, 3);
            SendMessageA(dialog, WM_COMMAND, ID_MENU_CODE_FIRST + 6, 0); // "%()"
            SendMessageA(field, EM_GETSEL, (WPARAM)&caret, 0);
        });
        param = d.GetText(dialog, IDC_MENU_PARAM);
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    }));
    EXPECT_EQ(BST_UNCHECKED, noWait);
    EXPECT_EQ(BST_CHECKED, reload);
    EXPECT_EQ(BST_CHECKED, noWaitAfter);
    EXPECT_EQ(BST_UNCHECKED, reloadAfter);
    EXPECT_EQ("-a %()-b", param);
    EXPECT_EQ(5u, caret);
    EXPECT_EQ("-a %()-b", Value(1, "Param"));
}

TEST_F(MenuEdit, DirectoryButtonTakesTheFolderOfTheDirectoryDialog)
{
    Import("HKLM:Tools\\Menu\\Menu1\n\"Name\"=\"Bauen\"\n\"Execute1\"=\"make.exe\"\n");
    // The directory dialog's path box in its breadcrumb look, as on a first start.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\QW\\Common", "PathDlgBreadCrumb");
    RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\QW\\Common", "PathDlgTreeMode");
    TempDir tmp;
    const std::string other = tmp.File("Other");
    CreateDirectoryA(other.c_str(), nullptr);
    std::string chosen, afterCancel, title;
    EXPECT_EQ("", Run([&](DialogDriver &d, HWND dialog) {
        d.SetText(dialog, IDC_MENU_DIR, tmp.Path() + "/");
        d.Click(dialog, IDC_MENU_DIR_BROWSE);
        if (HWND paths = d.WaitDialog("Verzeichnis wählen")) {
            char text[64] = "";
            GetWindowTextA(paths, text, sizeof text);
            title = text;
            // The user picks the sub-folder in the path bar; once it is
            // listed, OK takes it.
            d.SetText(paths, IDC_PATHDLG_PATH, other);
            d.WaitUntil([&] {
                bool listed = false;
                d.OnTestThread([&] {
                    auto *pathDlg = static_cast<CPathDlg *>(CWnd::FromHandlePermanent(paths));
                    listed = pathDlg && pathDlg->GetLastListed() == other.c_str();
                });
                return listed;
            });
            d.Click(paths, IDOK);
            d.WaitGone(paths);
        }
        chosen = d.GetText(dialog, IDC_MENU_DIR);
        d.Click(dialog, IDC_MENU_DIR_BROWSE);
        if (HWND paths = d.WaitDialog("Verzeichnis wählen")) {
            d.SetText(paths, IDC_PATHDLG_PATH, tmp.Path());
            d.Click(paths, IDCANCEL);
            d.WaitGone(paths);
        }
        afterCancel = d.GetText(dialog, IDC_MENU_DIR);
        d.Click(dialog, IDCANCEL);
        d.WaitGone(dialog);
    }));
    EXPECT_EQ("Verzeichnis wählen", title);
    EXPECT_EQ(other, chosen);
    EXPECT_EQ(other, afterCancel);
}

// A configuration import may bring more menus than the popup shows: the
// editor lists them all, and deleting one moves every later one down, so
// that no menu is left behind a gap.
TEST_F(MenuEdit, DeletingAMenuRenumbersAllMenusBeyondThePopupsLimit)
{
    const int menus = TOOL_MENU_MAX + 2;
    std::string lines;
    for (int n = 1; n <= menus; ++n)
        lines += "HKLM:Tools\\Menu\\Menu" + std::to_string(n) + "\n\"Name\"=\"M" + std::to_string(n) +
                 "\"\n\"Execute1\"=\"p" + std::to_string(n) + ".exe\"\n";
    Import(lines);
    int listed = 0, left = 0;
    std::string question;
    EXPECT_EQ("", Run([&](DialogDriver &d, HWND dialog) {
        listed = (int)SendDlgItemMessageA(dialog, IDC_MENU_COMBO, CB_GETCOUNT, 0, 0);
        d.Select(dialog, IDC_MENU_COMBO, 2);
        d.OnTestThread([&] {
            SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_MENU_COMBO, CBN_SELCHANGE),
                         (LPARAM)GetDlgItem(dialog, IDC_MENU_COMBO));
        });
        d.Click(dialog, IDC_MENU_DELETE);
        HWND box = d.WaitDialog("Editor");
        question = d.AllTexts(box);
        d.Click(box, IDYES);
        d.WaitGone(box);
        left = (int)SendDlgItemMessageA(dialog, IDC_MENU_COMBO, CB_GETCOUNT, 0, 0);
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    }));
    EXPECT_NE(std::string::npos, question.find("Das Menü wiklich löschen ?")) << question;
    EXPECT_EQ(menus, listed);
    EXPECT_EQ(menus - 1, left);
    for (int n = 1; n < menus; ++n) {
        const int was = n < 3 ? n : n + 1;
        EXPECT_EQ("M" + std::to_string(was), MenuValue(n, "Name")) << n;
        EXPECT_EQ("p" + std::to_string(was) + ".exe", MenuValue(n, "Execute1")) << n;
    }
    EXPECT_EQ("(missing)", MenuValue(menus, "Name"));
}

// Names and parameters keep every character typed, also those the code
// page lacks, in the fields, the list of menus and the registry; a code
// goes in at the caret counted in UTF-16 units.  A program (or folder, or
// input) with such a character is refused with a box, the menu's steps are
// not written, and the step is shown to be changed.
TEST_F(MenuEdit, NamesAndParametersKeepEveryCharacterProgramsOnlyTheCodePage)
{
    Import("HKLM:Tools\\Menu\\Menu1\n\"Name\"=\"Eins\"\n\"Execute1\"=\"tool.exe\"\n");
    const std::wstring name = L"Z\u00E4hlen \u03A9\u20AC", param = L"\u0141\xD83D\xDE00x";
    std::wstring listed, shownParam, refusedProgram;
    std::string refusal;
    bool refusedOpen = false;
    EXPECT_EQ("", Run([&](DialogDriver &d, HWND dialog) {
        HWND field = GetDlgItem(dialog, IDC_MENU_PARAM);
        d.OnTestThread([&] {
            SetWindowTextW(field, param.c_str());
            SendMessageW(field, EM_SETSEL, 3, 3); // after the pair of units
            SendMessageW(dialog, WM_COMMAND, ID_MENU_CODE_FIRST + 1, 0); // "%f"
        });
        shownParam = WideText(field);
        d.Click(dialog, IDC_MENU_NEW);
        HWND input = d.WaitDialog("Neuer Menüeintrag");
        d.OnTestThread([&] { SetWindowTextW(GetDlgItem(input, 1008), (L"&" + name).c_str()); });
        d.Click(input, IDOK);
        d.WaitGone(input);
        d.OnTestThread([&] {
            wchar_t text[64] = L"";
            SendDlgItemMessageW(dialog, IDC_MENU_COMBO, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text));
            listed = text;
        });
        d.Click(dialog, IDC_MENU_NEW_STEP);
        d.WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, IDC_MENU_PROGRAM)) != FALSE; });
        d.OnTestThread([&] { SetWindowTextW(GetDlgItem(dialog, IDC_MENU_PROGRAM), L"\u03A9.exe"); });
        d.Click(dialog, IDOK);
        HWND box = d.WaitDialog("Editor");
        refusal = d.AllTexts(box);
        d.Click(box, IDOK);
        d.WaitGone(box);
        refusedOpen = IsWindow(dialog) != FALSE;
        refusedProgram = WideText(GetDlgItem(dialog, IDC_MENU_PROGRAM));
        d.SetText(dialog, IDC_MENU_PROGRAM, "tool.exe");
        d.Click(dialog, IDOK);
        d.WaitGone(dialog);
    }));
    EXPECT_EQ(L"\u0141\xD83D\xDE00%fx", shownParam);
    EXPECT_EQ(name, listed);
    EXPECT_NE(std::string::npos, refusal.find("Programmname, Verzeichnis und Out-Stream")) << refusal;
    EXPECT_TRUE(refusedOpen);
    EXPECT_EQ(L"\u03A9.exe", refusedProgram);
    EXPECT_EQ(L"\u0141\xD83D\xDE00%fx", WideMenuValue(1, L"Param1"));
    EXPECT_EQ(L"&" + name, WideMenuValue(2, L"Name"));
    EXPECT_EQ(L"tool.exe", WideMenuValue(2, L"Execute1"));
}
