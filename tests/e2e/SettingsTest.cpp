// The view's font and colour settings survive the editor: a colour chosen
// in the running editor is there again after a restart.
#include "tests/e2e/EditorProcess.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

const char kColorDialog[] = "Farben einstellen";
const char kTextKey[] = "Software\\QW\\Editor\\Text";

// Opens the colour dialog of the running editor's view.
HWND OpenColorDialog(EditorProcess &editor, HWND frame)
{
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    if (!view)
        return nullptr;
    // Posting returns at once, so the test can wait for the dialog while the view is still
    // handling the command.
    PostMessageA(view, WM_COMMAND, ID_VIEW_COLORS, 0);
    return editor.WaitForDialog(kColorDialog);
}

LRESULT SelectedTextSwatch(HWND dialog)
{
    // The result is a list index, or LB_ERR (-1) when no swatch is selected.
    return SendWithin(GetDlgItem(dialog, IDC_COLOR_TX_SWATCHES), LB_GETCURSEL, 0, 0);
}

void CloseWith(HWND dialog, WPARAM button)
{
    PostMessageA(dialog, WM_COMMAND, button, 0);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(dialog); }));
}

} // namespace

TEST(Settings, ColourChosenInTheEditorIsThereAfterARestart)
{
    // A failed ASSERT returns before the delete at the end, so settings left by such a run are
    // cleared here too.
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
    {
        EditorProcess editor;
        HWND frame = editor.StartShown();
        ASSERT_NE(frame, nullptr);
        HWND dialog = OpenColorDialog(editor, frame);
        ASSERT_NE(dialog, nullptr);
        const LRESULT before = SelectedTextSwatch(dialog);
        // The choice must differ from the current swatch, or the final comparison would pass with
        // nothing stored: 30 gives 31, while 7 or -1 gives 30.
        const int chosen = before == 30 ? 31 : 30;
        HWND swatches = GetDlgItem(dialog, IDC_COLOR_TX_SWATCHES);
        SendWithin(swatches, LB_SETCURSEL, chosen, 0);
        // LB_SETCURSEL sends no LBN_SELCHANGE to the parent, so the test sends the notification
        // that a click would cause.
        SendWithin(dialog, WM_COMMAND, MAKEWPARAM(IDC_COLOR_TX_SWATCHES, LBN_SELCHANGE), (LPARAM)swatches);
        CloseWith(dialog, IDOK);
        EXPECT_TRUE(editor.EndsByRequest(frame));

        EditorProcess again;
        frame = again.StartShown();
        ASSERT_NE(frame, nullptr);
        dialog = OpenColorDialog(again, frame);
        ASSERT_NE(dialog, nullptr);
        // This is a new process, so the index cannot come from the first editor's memory.
        EXPECT_EQ(chosen, SelectedTextSwatch(dialog));
        CloseWith(dialog, IDCANCEL);
        EXPECT_TRUE(again.EndsByRequest(frame));
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kTextKey);
}
