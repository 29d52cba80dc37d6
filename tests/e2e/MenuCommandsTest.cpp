// Every command of the running editor's menus that the other end-to-end
// tests leave out, given as a user gives it: the main menu's item, the key
// its text names, the item of the view's context menu or of the toolbar's
// context menu.  Each case starts the editor on a small file, gives one
// command and checks what it must do: the dialog it opens, the text it
// leaves in the file, what it puts on the clipboard, the file it opens, or
// the toolbar's look it switches.  The frame's switches, the recent files
// and the print key follow the table.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/MenuInput.h"
#include "tests/e2e/ToolbarInput.h"

#include "Controls/Toolbar/ToolbarEx.h"
#include "Editor/App/InstanceRequest.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace qwtest;

namespace {

// How the command is given.
enum class Via {
    Menu,        // the main menu's item: WM_COMMAND to the frame
    Key,         // the key its text names, through the system's input
    ViewMenu,    // an item of the view's context menu
    ToolbarMenu, // an item of the toolbar's context menu
};

// What the command must do.
enum class Effect {
    Dialog,    // a dialog of the editor opens with this caption
    FileText,  // saving then writes these bytes
    Saved,     // the file is written with these bytes (by the command itself)
    Clipboard, // the clipboard holds this text
    Path,      // the editor then holds the file of this path ("" untitled)
    Toolbar,   // the toolbar's state named by the text
};

struct Command {
    Via via;
    UINT id;         // Via::Menu: the command
    WORD modifier;   // Via::Key: the key held (0: none) and the key
    WORD key;
    int item;        // Via::ViewMenu, Via::ToolbarMenu: the item, separators not counted
};

Command Menu(UINT id) { return {Via::Menu, id, 0, 0, 0}; }
Command Key(WORD modifier, WORD key) { return {Via::Key, 0, modifier, key, 0}; }
Command ViewMenu(int item) { return {Via::ViewMenu, 0, 0, 0, item}; }
Command ToolbarMenu(int item) { return {Via::ToolbarMenu, 0, 0, 0, item}; }

struct Case {
    const char *what;     // the item or key, as the menu shows it
    Command command;
    const char *file;     // the file the editor starts on
    int selection[4];     // anchor column and line, caret column and line
    const char *clipboard; // text put on the clipboard first (null: emptied)
    Effect effect;
    const char *expected;
};

// The items of the view's context menu, in their order.
enum ViewMenuItem { kCut, kCopy, kPaste, kDelete, kFind, kReplace, kOptions, kPageSetup, kColours, kFonts };
// The items of the toolbar's context menu as the main frame asks for them.
enum ToolbarMenuItem { kFlat, kHide };

const char kWords[] = "alpha beta\r\n";
const char kSettingsKey[] = "Software\\QW\\Editor\\Settings";
const char kFontDialog[] = "Schriftart";

const Case kCases[] = {
    // "Datei"
    {"&Neu", Menu(ID_FILE_NEW), kWords, {0, 0, 0, 0}, nullptr, Effect::Path, ""},
    {"Ö&ffnen...", Menu(ID_FILE_OPEN), kWords, {0, 0, 0, 0}, nullptr, Effect::Dialog, "Öffnen"},
    {"F4", Key(0, VK_F4), kWords, {0, 0, 0, 0}, nullptr, Effect::Dialog, "Öffnen"},
    {"Speichern &unter...", Menu(ID_FILE_SAVE_AS), kWords, {0, 0, 0, 0}, nullptr, Effect::Dialog, "Speichern unter"},
    {"Strg+S", Key(VK_CONTROL, 'S'), kWords, {0, 0, 0, 0}, nullptr, Effect::Saved, kWords},
    // "Bearbeiten"
    {"Shift+Entf", Key(VK_SHIFT, VK_DELETE), kWords, {0, 0, 6, 0}, nullptr, Effect::FileText, "beta\r\n"},
    {"Strg+Einf", Key(VK_CONTROL, VK_INSERT), kWords, {0, 0, 5, 0}, nullptr, Effect::Clipboard, "alpha"},
    {"Shift+Einf", Key(VK_SHIFT, VK_INSERT), kWords, {6, 0, 6, 0}, "new ", Effect::FileText, "alpha new beta\r\n"},
    {"&Löschen", Menu(ID_EDIT_CLEAR), kWords, {5, 0, 10, 0}, nullptr, Effect::FileText, "alpha\r\n"},
    // "Text"
    {"Leerzeilen packen", Menu(ID_TEXT_PACK_BLANK), "a\r\n\r\nb\r\nc\r\n", {0, 0, 0, 3}, nullptr, Effect::FileText,
     "a\r\nb\r\nc\r\n"},
    {"Zeilen sortieren", Menu(ID_TEXT_SORT), "b\r\na\r\n", {0, 0, 0, 2}, nullptr, Effect::Dialog,
     "Zeilen sortieren"},
    {"Textlängen berechnen", Menu(ID_TEXT_CALC_LENGTH), "0,\"abc\"\r\n0,\"de\"\r\n", {0, 0, 0, 2}, nullptr,
     Effect::Dialog, "Textlängen berechnen"},
    {"Wörter auf Zeilen aufteilen", Menu(ID_TEXT_SPLIT_WORDS), "one \"two three\" four\r\n", {0, 0, 0, 0}, nullptr,
     Effect::FileText, "one\r\n\"two three\"\r\nfour\r\n"},
    // (The byte 0xFF keeps the file from being read as UTF-8.)
    {"UTF8 zu ANSI", Menu(ID_TEXT_UTF8_TO_ANSI), "\xC3\xA4\xFF\r\n", {0, 0, 0, 0}, nullptr, Effect::FileText,
     "\xE4\xFF\r\n"},
    {"ANSI zu ASCII", Menu(ID_TEXT_ANSI_TO_OEM), "\xE4x\r\n", {0, 0, 0, 0}, nullptr, Effect::FileText, "\x84x\r\n"},
    {"ASCII zu ANSI", Menu(ID_TEXT_OEM_TO_ANSI), "\x84x\r\n", {0, 0, 0, 0}, nullptr, Effect::FileText, "\xE4x\r\n"},
    {"Tabs zu Leerzeichen", Menu(ID_TEXT_TABS_TO_BLANKS), "\tx\r\nab\ty\r\n", {0, 0, 0, 0}, nullptr,
     Effect::FileText, "    x\r\nab  y\r\n"},
    {"Leerzeichen zu Tabs", Menu(ID_TEXT_BLANKS_TO_TABS), "        x\r\n", {0, 0, 0, 0}, nullptr, Effect::FileText,
     "\t\tx\r\n"},
    // "Ansicht"
    {"Schri&ften einstellen", Menu(ID_VIEW_FONT), kWords, {0, 0, 0, 0}, nullptr, Effect::Dialog, kFontDialog},
    {"&Farben einstellen", Menu(ID_VIEW_COLORS), kWords, {0, 0, 0, 0}, nullptr, Effect::Dialog,
     "Farben einstellen"},
    {"&Rechstschreibprüfung", Menu(ID_SPELL_OPTIONS), kWords, {0, 0, 0, 0}, nullptr, Effect::Dialog,
     "Rechtschreibprüfung"},
    // The view's context menu.
    {"&Ausschneiden", ViewMenu(kCut), kWords, {0, 0, 6, 0}, "clip", Effect::FileText, "beta\r\n"},
    {"&Kopieren", ViewMenu(kCopy), kWords, {6, 0, 10, 0}, "clip", Effect::Clipboard, "beta"},
    {"&Kopiere Wort", ViewMenu(kCopy), kWords, {2, 0, 2, 0}, "clip", Effect::Clipboard, "alpha"},
    {"&Einfügen", ViewMenu(kPaste), kWords, {0, 0, 6, 0}, "new ", Effect::FileText, "new beta\r\n"},
    {"&Löschen", ViewMenu(kDelete), kWords, {0, 0, 6, 0}, "clip", Effect::FileText, "beta\r\n"},
    {"&Suchen", ViewMenu(kFind), kWords, {0, 0, 6, 0}, "clip", Effect::Dialog, "Text suchen"},
    {"&Erset&zen", ViewMenu(kReplace), kWords, {0, 0, 6, 0}, "clip", Effect::Dialog, "Ändern"},
    {"&Einstellungen", ViewMenu(kOptions), kWords, {0, 0, 6, 0}, "clip", Effect::Dialog, "Konfiguration"},
    {"&Seite einrichten", ViewMenu(kPageSetup), kWords, {0, 0, 6, 0}, "clip", Effect::Dialog, "Seite einrichten"},
    {"&Farben einstellen", ViewMenu(kColours), kWords, {0, 0, 6, 0}, "clip", Effect::Dialog, "Farben einstellen"},
    {"Schri&ften einstellen", ViewMenu(kFonts), kWords, {0, 0, 6, 0}, "clip", Effect::Dialog, kFontDialog},
    // The toolbar's context menu.
    {"Flache Symbolleiste", ToolbarMenu(kFlat), kWords, {0, 0, 0, 0}, nullptr, Effect::Toolbar, "raised"},
    {"ausblenden", ToolbarMenu(kHide), kWords, {0, 0, 0, 0}, nullptr, Effect::Toolbar, "hidden"},
};

void PrintTo(const Case &c, std::ostream *out) { *out << c.what; }

LPARAM Cell(int column, int line) { return MAKELPARAM(column, line); }

bool Foreground(HWND frame)
{
    SetForegroundWindow(frame);
    return WaitFor([&] { return GetForegroundWindow() == frame; });
}

bool Give(EditorProcess &editor, HWND frame, const Command &command)
{
    switch (command.via) {
    case Via::Menu:
        return PostMessageA(frame, WM_COMMAND, command.id, 0) != 0;
    case Via::Key:
        if (!Foreground(frame))
            return false;
        if (command.modifier)
            PressChord(command.modifier, command.key);
        else
            PressKey(command.key);
        return true;
    case Via::ViewMenu: {
        HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
        const LRESULT caret = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCURSOR, 0);
        RightClickCell(view, LOWORD(caret), HIWORD(caret));
        return ChooseMenuItem(editor, command.item);
    }
    case Via::ToolbarMenu: {
        HWND toolbar = ToolbarOf(frame);
        RECT rect = {};
        GetWindowRect(toolbar, &rect);
        // The cursor stands off the menu, which opens with its corner at
        // the point (see RightClickCell).
        SetCursorPos(rect.right - 11, rect.top + 4);
        PostMessageA(toolbar, WM_CONTEXTMENU, (WPARAM)toolbar, MAKELPARAM(rect.right - 10, rect.top + 5));
        return ChooseMenuItem(editor, command.item);
    }
    }
    return false;
}

// The checks, one per kind of effect; each returns what it found wrong.
std::string DialogOpens(EditorProcess &editor, const char *caption)
{
    HWND dialog = editor.WaitForDialog(caption);
    if (!dialog)
        return "no dialog \"" + std::string(caption) + "\"";
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return WaitFor([&] { return !IsWindow(dialog); }) ? "" : "the dialog did not close";
}

std::string FileHolds(const std::string &path, const char *expected, bool save, HWND frame)
{
    std::string bytes;
    const bool written = WaitFor([&] {
        if (save)
            bytes = SaveOver(frame, path);
        else
            ReadFileBytes(path, bytes);
        return bytes == expected;
    });
    return written ? "" : "the file holds \"" + bytes + "\"";
}

std::string ClipboardHolds(const char *expected)
{
    std::string text;
    return WaitFor([&] { return (text = ClipboardData(CF_TEXT)) == expected; }) ? ""
                                                                              : "the clipboard holds \"" + text + "\"";
}

std::string PathIs(HWND frame, const char *expected)
{
    std::string path;
    return WaitFor([&] { return (path = RequestPath(frame).text) == expected; }) ? ""
                                                                                : "the editor holds \"" + path + "\"";
}

bool ToolbarIs(HWND frame, const std::string &state)
{
    HWND toolbar = ToolbarOf(frame);
    if (state == "raised")
        return IsWindowVisible(toolbar) && !(GetWindowLongPtrA(toolbar, GWL_STYLE) & TBSTYLE_FLAT);
    if (state == "hidden")
        return !IsWindowVisible(toolbar);
    return false;
}

std::string ToolbarBecomes(HWND frame, const char *state)
{
    return WaitFor([&] { return ToolbarIs(frame, state); }) ? "" : std::string("the toolbar is not ") + state;
}

class MenuCommands : public ::testing::TestWithParam<Case> {
protected:
    // The toolbar's cases start from its default, the flat look, and
    // leave it so.
    void SetUp() override { RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "FlatMode"); }
    void TearDown() override { RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "FlatMode"); }
    TempDir m_dir;
};

TEST_P(MenuCommands, DoWhatTheirItemsSay)
{
    const Case &c = GetParam();
    const std::string path = m_dir.File("menu.txt");
    ASSERT_TRUE(WriteFileBytes(path, c.file));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_MOVECURSOR, Cell(c.selection[0], c.selection[1]));
    SendWithin(frame, WM_VIEW_REQUEST, VIEWREQ_SELECTTO, Cell(c.selection[2], c.selection[3]));
    ASSERT_TRUE(PutClipboardText(c.clipboard));
    if (c.effect == Effect::Saved) {
        // Deleted, the file shows whether the command saved (a file deleted
        // meanwhile is made again without a question).
        ASSERT_TRUE(DeleteFileA(path.c_str()));
    }

    ASSERT_TRUE(Give(editor, frame, c.command)) << c.what;
    std::string wrong;
    switch (c.effect) {
    case Effect::Dialog: wrong = DialogOpens(editor, c.expected); break;
    case Effect::FileText: wrong = FileHolds(path, c.expected, true, frame); break;
    case Effect::Saved: wrong = FileHolds(path, c.expected, false, frame); break;
    case Effect::Clipboard: wrong = ClipboardHolds(c.expected); break;
    case Effect::Path: wrong = PathIs(frame, c.expected); break;
    case Effect::Toolbar: wrong = ToolbarBecomes(frame, c.expected); break;
    }
    EXPECT_EQ("", wrong) << c.what;

    // Whatever the command changed is not kept.
    PostMessageA(frame, WM_CLOSE, 0, 0);
    HWND question = nullptr;
    EXPECT_TRUE(WaitFor([&] {
        return WaitForSingleObject(editor.Process(), 0) == WAIT_OBJECT_0 ||
               (question = editor.WaitForDialog("Editor", 0)) != nullptr;
    })) << c.what << ": the editor neither ended nor asked\n" << editor.Report();
    if (question)
        PostMessageA(question, WM_COMMAND, IDNO, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(editor.WaitForExit(kEventWaitMs, exitCode)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(EveryItem, MenuCommands, ::testing::ValuesIn(kCases));

DWORD StoredSetting(const char *name, DWORD missing)
{
    DWORD value = missing, size = sizeof value;
    RegGetValueA(HKEY_CURRENT_USER, kSettingsKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

void StoreSetting(const char *name, DWORD value)
{
    RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey, name, REG_DWORD, &value, sizeof value);
}

bool IsTopMost(HWND frame) { return (GetWindowLongPtrA(frame, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

bool IsSplit(HWND frame)
{
    return IsWindowVisible(GetDlgItem(GetDlgItem(frame, AFX_IDW_PANE_FIRST), IDC_VIEW_VSCROLL2)) != 0;
}

// Opens the popup "&Fenster" of the menu bar until it shows a check mark or
// none, and closes it again; its width, 0 when it did not show so.  A
// checked item with an icon stands in a sunken frame filled with the light
// 3-D colour, which nothing else of the menu uses.  Under Wine a popup opened
// by its key right after another one closed now and then stays undrawn: it
// is opened again then.
int WindowMenuWidth(const EditorProcess &editor, HWND frame, bool checked)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, 'f');
        HWND popup = WaitForPopupMenu(editor);
        if (!popup)
            return 0;
        const bool shown =
            WaitFor([&] { return ShowsColour(popup, GetSysColor(COLOR_3DLIGHT)) == checked; }, 5000);
        RECT rect = {};
        GetWindowRect(popup, &rect);
        if (!CloseMenus(frame) || !WaitFor([&] { return !IsWindowVisible(popup); }))
            return 0;
        if (shown)
            return rect.right - rect.left;
    }
    return 0;
}

} // namespace

// The frame's switches go on and off again, their menu items show it and
// keep their width; the menu mode is kept for the next start.
TEST(MenuCommandsOfTheFrame, SwitchOnAndOffAgain)
{
    const DWORD menuMode = StoredSetting("MenuMode", 1);
    StoreSetting("SplitMode", 0);
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Foreground(frame));
    ASSERT_FALSE(IsTopMost(frame));
    ASSERT_FALSE(IsSplit(frame));
    const int width = WindowMenuWidth(editor, frame, false);
    EXPECT_GT(width, 0);
    // "Fenster fi&xieren": its check mark and width. Whether the frame is
    // then above the others is checked inside the process: read from here,
    // Wine now and then keeps the old state while other programs share the
    // display.
    SendWithin(frame, WM_COMMAND, ID_WINDOW_TOPMOST, 0);
    EXPECT_EQ(width, WindowMenuWidth(editor, frame, true));
    SendWithin(frame, WM_COMMAND, ID_WINDOW_TOPMOST, 0);
    EXPECT_EQ(width, WindowMenuWidth(editor, frame, false));
    SendWithin(frame, WM_COMMAND, ID_WINDOW_SPLIT, 0); // "Fenster teilen"
    EXPECT_TRUE(IsSplit(frame));
    EXPECT_EQ(width, WindowMenuWidth(editor, frame, true));
    SendWithin(frame, WM_COMMAND, ID_WINDOW_SPLIT, 0);
    EXPECT_FALSE(IsSplit(frame));
    SendWithin(frame, WM_COMMAND, ID_VIEW_MENU_MODE, 0); // "Menümodus"
    EXPECT_TRUE(editor.EndsByRequest(frame));
    EXPECT_EQ(!menuMode, StoredSetting("MenuMode", 99));
    EXPECT_EQ(0u, StoredSetting("SplitMode", 99));
    StoreSetting("MenuMode", menuMode);
}

// "&Letzte Datei" and the entries behind it open the recent files; F2
// switches to the last other one.
TEST(MenuCommandsOfTheFrame, RecentFilesAndF2)
{
    TempDir dir;
    const std::string first = dir.File("first.txt"), second = dir.File("second.txt");
    ASSERT_TRUE(WriteFileBytes(first, "1\r\n"));
    ASSERT_TRUE(WriteFileBytes(second, "2\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + first + "\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(1, SendCopyData(frame, COPYDATA_OPEN_FILE, second.c_str(), (DWORD)second.size() + 1));
    ASSERT_EQ(second, RequestPath(frame).text);

    // The list now begins with the second file, then the first.
    SendWithin(frame, WM_COMMAND, ID_FILE_MRU_FILE1 + 1, 0);
    EXPECT_EQ(first, RequestPath(frame).text);
    ASSERT_TRUE(Foreground(frame));
    PressKey(VK_F2);
    EXPECT_TRUE(WaitFor([&] { return RequestPath(frame).text == second; })) << RequestPath(frame).text;
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Strg+P is the print command: the print dialog, or without a printer the
// note that there is none.
TEST(MenuCommandsOfTheFrame, StrgPPrints)
{
    DWORD needed = 0, count = 0;
    EnumPrintersA(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &count);
    const char *answer = needed > 0 ? "Drucken" : "Editor";
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(Foreground(frame));
    PressChord(VK_CONTROL, 'P');
    HWND dialog = editor.WaitForDialog(answer);
    ASSERT_NE(dialog, nullptr) << answer;
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
