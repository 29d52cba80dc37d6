// What the running editor's menus show: in the flat look a separator is a
// line beside the icon column, and the column stays one plain band.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/MenuInput.h"
#include "tests/e2e/ScreenCheck.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qwtest;

namespace {

const char kSettingsKey[] = "Software\\QW\\Editor\\Settings";
// Where the icon column of a popup's items lies: the popup's border, then
// the column of the 17-pixel toolbar images with 4 pixels beside them.
const int kIconLeft = 4;
const int kIconRight = 3 + 17 + 4 - 1;

DWORD Average(DWORD a, DWORD b)
{
    return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
}

// The flat look's separator line: a quarter of the window colour and three
// quarters of the grey text colour.
DWORD FlatLineColour()
{
    const DWORD window = PixelOf(GetSysColor(COLOR_WINDOW)), grey = PixelOf(GetSysColor(COLOR_GRAYTEXT));
    return Average(grey, Average(grey, window));
}

// The rows whose text area (right of the icon column) is the line colour
// throughout: the separators.
std::vector<int> SeparatorRows(const Screenshot &shot, DWORD lineColour)
{
    std::vector<int> rows;
    if (shot.Empty() || shot.width < kIconRight + 40)
        return rows;
    for (int y = 2; y < shot.height; ++y) {
        bool line = true;
        for (int x = kIconRight + 8; line && x < shot.width - 8; ++x)
            line = shot.At(x, y) == lineColour;
        if (line)
            rows.push_back(y);
    }
    return rows;
}

} // namespace

TEST(MenuScreen, FlatSeparatorsLeaveTheIconColumnPlain)
{
    const DWORD flat = 1;
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueA(HKEY_CURRENT_USER, kSettingsKey, "MenuMode", REG_DWORD, &flat,
                                             sizeof flat));
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));

    // "Datei" holds icons and several separators.  Under Wine a popup opened
    // by its key now and then stays undrawn: it is opened again then.
    Screenshot shot;
    std::vector<int> rows;
    for (int attempt = 0; attempt < 3 && rows.size() < 2; ++attempt) {
        PostMessageA(frame, WM_SYSCOMMAND, SC_KEYMENU, 'd');
        HWND popup = WaitForPopupMenu(editor);
        ASSERT_NE(popup, nullptr);
        WaitFor([&] {
            shot = CaptureClient(popup);
            rows = SeparatorRows(shot, FlatLineColour());
            return rows.size() >= 2;
        }, 10000);
        ASSERT_TRUE(CloseMenus(frame));
        ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(popup); }));
    }
    ASSERT_GE(rows.size(), 2u) << "no separator lines seen in the popup";
    for (int y : rows) {
        // The band's colour two rows above the line, inside the same item.
        const DWORD band = shot.At(kIconLeft, y - 2);
        int marked = 0;
        for (int x = kIconLeft; x < kIconRight; ++x)
            marked += shot.At(x, y) != band;
        EXPECT_EQ(0, marked) << "pixels drawn in the icon column beside the separator at row " << y;
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
