// The running editor's toolbar: it shows its images under the menu, its
// buttons send the menu's commands and follow the menu items' enabled
// state, and its flat look and visibility relayout the frame, the flat
// look surviving a restart.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ScreenCheck.h"
#include "tests/e2e/ToolbarInput.h"

#include "Controls/Toolbar/ToolbarEx.h"
#include "Editor/resource.h"
#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace qwtest;

namespace {

const char kSettings[] = "Software\\QW\\Editor\\Settings";
// The blue of the "Speichern" image (res/make_toolbar.py), which the arrows
// of "Rückgängig" and "Wiederholen" have too, and the red of the
// "Ausschneiden" image.  Disabled buttons show their images in grey.
const COLORREF kSaveBlue = RGB(24, 80, 176);
const COLORREF kCutRed = RGB(200, 40, 40);
// The outline colour of the images, which no text or frame uses.
const COLORREF kOutline = RGB(40, 40, 48);

// The toolbar's commands in button order (separators left out).
const UINT kToolbarCommands[] = {ID_FILE_NEW,     ID_FILE_OPEN,       ID_FILE_SAVE,      ID_FILE_SAVE_AS,
                                 ID_FILE_PRINT_SETUP, ID_EDIT_CUT,    ID_EDIT_COPY,      ID_EDIT_PASTE,
                                 ID_EDIT_CLEAR,   ID_EDIT_UNDO,       ID_EDIT_REDO,      ID_EDIT_SELECT_ALL,
                                 ID_VIEW_FONT,    ID_VIEW_COLORS,     ID_SPELL_ENABLE,   ID_EDIT_CARET_WORD,
                                 ID_SCAN_SECTIONS, ID_WINDOW_TOPMOST, ID_WINDOW_SPLIT,   ID_APP_ABOUT};

void SetFlatMode(DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "FlatMode", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
    RegCloseKey(key);
}

DWORD StoredFlatMode()
{
    DWORD value = 99, size = sizeof value;
    RegGetValueA(HKEY_CURRENT_USER, kSettings, "FlatMode", RRF_RT_REG_DWORD, nullptr, &value, &size);
    return value;
}

bool IsFlat(HWND toolbar)
{
    return (GetWindowLongPtrA(toolbar, GWL_STYLE) & TBSTYLE_FLAT) != 0;
}

// The top of the view in the frame's client area.
int ViewTop(HWND frame)
{
    RECT rect = {};
    GetWindowRect(GetDlgItem(frame, AFX_IDW_PANE_FIRST), &rect);
    POINT corner = {rect.left, rect.top};
    ScreenToClient(frame, &corner);
    return corner.y;
}

// Brings every menu item and toolbar button up to date as opening the
// menus and idle time would.
void UpdateMenusAndButtons(HWND frame, HWND toolbar)
{
    HMENU bar = GetMenu(frame);
    for (int i = 0; i < GetMenuItemCount(bar); ++i)
        SendWithin(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, i)), MAKELPARAM(i, FALSE));
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
}

// How many pixels of the command's button have the colour.
int ButtonPixelsOf(const EditorProcess &editor, HWND toolbar, UINT command, COLORREF colour)
{
    const std::vector<DWORD> pixels = ToolbarButtonPixels(editor.Process(), toolbar, command);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), PixelOf(colour)));
}

// What the status bar's key indicators, its last two panes, show.
std::string IndicatorTexts(const EditorProcess &editor, HWND frame)
{
    const int panes = static_cast<int>(SendWithin(GetDlgItem(frame, AFX_IDW_STATUS_BAR), SB_GETPARTS, 0, 0));
    return PaneText(editor, frame, panes - 2) + "|" + PaneText(editor, frame, panes - 1);
}

} // namespace

TEST(Toolbar, ShowsItsImagesAndItsButtonsFollowTheMenu)
{
    SetFlatMode(1);
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(IsWindowVisible(toolbar));
    EXPECT_GE(ViewTop(frame), 20) << "the view lies under the toolbar";
    SetForegroundWindow(frame);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); })) << "no toolbar image on the screen";

    // Every button has the command of a menu item and its enabled state,
    // but for the two switches of the view that only the toolbar offers.
    // Wine keeps menus inside their process, so another program reads them
    // only on Windows; there the buttons are checked against the states the
    // view's update handlers give the menu items.
    UpdateMenusAndButtons(frame, toolbar);
    HMENU menu = GetMenu(frame);
    const bool menuReadable = GetMenuState(menu, ID_FILE_NEW, MF_BYCOMMAND) != static_cast<UINT>(-1);
    for (UINT id : kToolbarCommands) {
        EXPECT_GE(SendWithin(toolbar, TB_COMMANDTOINDEX, id, 0), 0) << id;
        if (!menuReadable || id == ID_SPELL_ENABLE || id == ID_EDIT_CARET_WORD)
            continue;
        UINT menuState = GetMenuState(menu, id, MF_BYCOMMAND);
        ASSERT_NE(menuState, static_cast<UINT>(-1)) << "no menu item for button " << id;
        EXPECT_EQ((menuState & MF_GRAYED) == 0, ToolbarButtonEnabled(toolbar, id)) << id;
    }
    EXPECT_TRUE(ToolbarButtonEnabled(toolbar, ID_FILE_NEW));
    EXPECT_FALSE(ToolbarButtonEnabled(toolbar, ID_EDIT_UNDO));  // nothing typed yet
    EXPECT_FALSE(ToolbarButtonEnabled(toolbar, ID_EDIT_COPY));  // nothing selected
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    SendWithin(view, WM_CHAR, 'x', 0);
    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(ToolbarButtonEnabled(toolbar, ID_EDIT_UNDO));
    EXPECT_TRUE(ToolbarButtonEnabled(toolbar, ID_EDIT_COPY));

    // A click on the "Info" button runs the menu's command: the about box.
    ASSERT_TRUE(ClickToolbarButton(editor.Process(), toolbar, ID_APP_ABOUT));
    HWND about = editor.WaitForDialog("Info über Editor");
    ASSERT_NE(about, nullptr) << "the button sent no command";
    PostMessageA(about, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }));
    // The typed text is not saved: the editor asks, and the answer is no.
    EXPECT_TRUE(editor.EndsGivingUpTheChanges(frame));
}

TEST(Toolbar, FlatLookAndHidingRelayoutTheFrameAndTheLookSurvivesARestart)
{
    SetFlatMode(0);
    {
        EditorProcess editor;
        HWND frame = editor.StartShown();
        ASSERT_NE(frame, nullptr);
        HWND toolbar = ToolbarOf(frame);
        ASSERT_NE(toolbar, nullptr);
        EXPECT_FALSE(IsFlat(toolbar));
        const int shownTop = ViewTop(frame);

        SendWithin(frame, WM_COMMAND, ID_VIEW_FLAT_TOOLBAR, 0);
        EXPECT_TRUE(IsFlat(toolbar));
        EXPECT_TRUE(IsWindowVisible(toolbar));
        EXPECT_EQ(ViewTop(frame), shownTop);

        // "&Symbolleiste" hides the bar and the view takes its place.
        SendWithin(frame, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
        EXPECT_FALSE(IsWindowVisible(toolbar));
        EXPECT_LT(ViewTop(frame), shownTop);
        // Toggled while hidden, only the look changes.
        SendWithin(frame, WM_COMMAND, ID_VIEW_FLAT_TOOLBAR, 0);
        EXPECT_FALSE(IsFlat(toolbar));
        EXPECT_FALSE(IsWindowVisible(toolbar));
        SendWithin(frame, WM_COMMAND, ID_VIEW_FLAT_TOOLBAR, 0);
        EXPECT_TRUE(IsFlat(toolbar));
        SendWithin(frame, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
        EXPECT_TRUE(IsWindowVisible(toolbar));
        EXPECT_EQ(ViewTop(frame), shownTop);
        EXPECT_TRUE(editor.EndsByRequest(frame));
    }
    EXPECT_EQ(StoredFlatMode(), 1u);
    EditorProcess again;
    HWND frame = again.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(IsFlat(toolbar));
    EXPECT_TRUE(again.EndsByRequest(frame));
}

TEST(Toolbar, MenusShowTheToolbarsIcons)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    SetForegroundWindow(frame);
    // Alt+B opens "&Bearbeiten", whose "&Kopieren" has the copy image.
    PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, 'b');
    HWND popup = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        popup = FindWindowA("#32768", nullptr);
        return popup && IsWindowVisible(popup);
    })) << "the menu did not open";
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(popup, kOutline); })) << "no icon in the menu";
    PostMessageA(frame, WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Right after a big text opened its colouring keeps the editor busy for a
// while; the toolbar and the key indicators show the text's states from the
// first paint on all the same: the states the idle update then gives them.
TEST(Toolbar, BarsShowTheStatesOfABigTextFromTheFirstPaint)
{
    ASSERT_TRUE(EditorProcess::ImportShippedConfiguration());
    TempDir dir;
    const std::string path = dir.File("big.c");
    std::string line = "int x = y + z; /* a comment */\r\n";
    std::string text;
    while (text.size() < 24u * 1024 * 1024)
        text += line;
    ASSERT_TRUE(WriteFileBytes(path, text));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    std::vector<LRESULT> first;
    for (UINT id : kToolbarCommands)
        first.push_back(SendWithin(toolbar, TB_GETSTATE, id, 0));
    const std::string firstIndicators = IndicatorTexts(editor, frame);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); })) << "no toolbar image on the screen";
    // Nothing is selected or typed yet.
    EXPECT_EQ(0, ButtonPixelsOf(editor, toolbar, ID_EDIT_CUT, kCutRed)) << "\"Ausschneiden\" looks enabled";
    EXPECT_EQ(0, ButtonPixelsOf(editor, toolbar, ID_EDIT_UNDO, kSaveBlue)) << "\"Rückgängig\" looks enabled";
    EXPECT_GT(ButtonPixelsOf(editor, toolbar, ID_FILE_SAVE, kSaveBlue), 0);

    SendWithin(frame, WM_IDLEUPDATECMDUI, TRUE, 0);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i], SendWithin(toolbar, TB_GETSTATE, kToolbarCommands[i], 0)) << kToolbarCommands[i];
    EXPECT_EQ(firstIndicators, IndicatorTexts(editor, frame));
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// On a fresh start the view offers its split boxes but is not split, and
// "Fenster teilen" stands raised; the command splits the view and presses
// the button, and again takes both back.
TEST(Toolbar, SplitButtonShowsWhetherTheViewIsSplit)
{
    RegDeleteKeyValueA(HKEY_CURRENT_USER, kSettings, "SplitMode");
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    auto split = [&] { return IsWindowVisible(GetDlgItem(view, IDC_VIEW_VSCROLL2)) != 0; };
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); })) << "no toolbar image on the screen";
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(split());
    EXPECT_FALSE(ToolbarButtonChecked(toolbar, ID_WINDOW_SPLIT));
    const std::vector<DWORD> raised = ToolbarButtonPixels(editor.Process(), toolbar, ID_WINDOW_SPLIT);
    ASSERT_FALSE(raised.empty());

    SendWithin(frame, WM_COMMAND, ID_WINDOW_SPLIT, 0);
    EXPECT_TRUE(split()) << "the first \"Fenster teilen\" did not split the view";
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_TRUE(ToolbarButtonChecked(toolbar, ID_WINDOW_SPLIT));
    EXPECT_TRUE(WaitFor([&] { return ToolbarButtonPixels(editor.Process(), toolbar, ID_WINDOW_SPLIT) != raised; }))
        << "the button does not look pressed";

    SendWithin(frame, WM_COMMAND, ID_WINDOW_SPLIT, 0);
    EXPECT_FALSE(split());
    SendWithin(toolbar, WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_FALSE(ToolbarButtonChecked(toolbar, ID_WINDOW_SPLIT));
    EXPECT_TRUE(WaitFor([&] { return ToolbarButtonPixels(editor.Process(), toolbar, ID_WINDOW_SPLIT) == raised; }))
        << "the button still looks pressed";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
