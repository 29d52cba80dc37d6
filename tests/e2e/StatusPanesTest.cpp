// The running editor's status panes as a user sees them: each pane's text
// stays inside its own pane, however long the position text grows.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ScreenCheck.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace qwtest;

namespace {

// The status bar's pixels.
Screenshot ShotOfStatusBar(HWND frame)
{
    return CaptureClient(GetDlgItem(frame, AFX_IDW_STATUS_BAR));
}

// How many pixels of the rectangle differ between the two shots.
int ChangedPixels(const Screenshot &before, const Screenshot &after, const RECT &rect)
{
    int changed = 0;
    for (int y = rect.top; y < rect.bottom && y < before.height && y < after.height; ++y)
        for (int x = rect.left; x < rect.right && x < before.width && x < after.width; ++x)
            changed += before.At(x, y) != after.At(x, y);
    return changed;
}

} // namespace

// "Alles markieren" on a text of 703 lines makes the position text
// " Zeile: 703  Spalte: 1 (Y:702)", longer than its pane of 22 characters;
// the "Einf." pane beside it shows what it showed before, nothing more.
TEST(StatusPanes, LongPositionTextStaysInItsPane)
{
    TempDir dir;
    const std::string path = dir.File("lines.c");
    std::string text;
    for (int line = 0; line < 702; ++line)
        text += "int a;\r\n";
    ASSERT_TRUE(WriteFileBytes(path, text));
    EditorProcess editor;
    ShownText shown;
    ASSERT_TRUE(OpenShownText(editor, path, shown));
    HWND frame = shown.frame;
    ASSERT_TRUE(WaitFor([&] { return PaneText(editor, frame, 2) == "Einf."; }));
    const RECT position = PaneRect(editor, frame, 1), mode = PaneRect(editor, frame, 2);
    ASSERT_FALSE(IsRectEmpty(&mode));
    Screenshot before;
    ASSERT_TRUE(WaitFor([&] {
        before = ShotOfStatusBar(frame);
        return !before.Empty() && InkPixels(before, mode, DominantInk(before, mode, kNoInk)) > 0;
    })) << "the \"Einf.\" pane is not drawn";

    SendWithin(frame, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    ASSERT_TRUE(WaitFor([&] { return PaneText(editor, frame, 1) == " Zeile: 703  Spalte: 1 (Y:702)"; }))
        << PaneText(editor, frame, 1);
    Screenshot after;
    ASSERT_TRUE(WaitFor([&] {
        after = ShotOfStatusBar(frame);
        return !after.Empty() && ChangedPixels(before, after, position) > 0;
    })) << "the position pane does not show the new text";
    EXPECT_EQ(0, ChangedPixels(before, after, mode)) << "the position text runs into the \"Einf.\" pane";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
