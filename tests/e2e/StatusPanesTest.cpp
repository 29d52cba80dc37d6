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

// How many pixels differ between a rectangle of one shot and one of the
// same size in the other.
int ChangedPixels(const Screenshot &before, const RECT &was, const Screenshot &after, const RECT &is)
{
    if (was.right - was.left != is.right - is.left || was.bottom - was.top != is.bottom - is.top)
        return -1;
    int changed = 0;
    for (int y = 0; y < was.bottom - was.top; ++y)
        for (int x = 0; x < was.right - was.left; ++x) {
            const POINT a = {was.left + x, was.top + y}, b = {is.left + x, is.top + y};
            if (a.x < 0 || a.y < 0 || b.x < 0 || b.y < 0 || a.x >= before.width || a.y >= before.height ||
                b.x >= after.width || b.y >= after.height)
                return -1;
            changed += before.At(a.x, a.y) != after.At(b.x, b.y);
        }
    return changed;
}

// The right border of a pane, the gap and the left border of the next.
RECT Between(const RECT &pane, const RECT &next)
{
    return {pane.right - 2, pane.top, next.left + 2, pane.bottom};
}

} // namespace

// "Alles markieren" on a text of 10003 lines makes the position text
// " Zeile: 10003  Spalte: 1 (Y:10002)", far longer than its pane of 22
// characters; its pane grows to hold it, and the borders and the "Einf."
// pane beside it show as before, with no text of it over them.
TEST(StatusPanes, LongPositionTextStaysInItsPane)
{
    TempDir dir;
    const std::string path = dir.File("lines.c");
    std::string text;
    for (int line = 0; line < 10002; ++line)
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
    ASSERT_TRUE(WaitFor([&] { return PaneText(editor, frame, 1) == " Zeile: 10003  Spalte: 1 (Y:10002)"; }))
        << PaneText(editor, frame, 1);
    // The whole bar drawn anew, as when the frame lays it out again (the
    // toolbar moved to another side, the window sized).
    RedrawWindow(GetDlgItem(frame, AFX_IDW_STATUS_BAR), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    const RECT positionNow = PaneRect(editor, frame, 1), modeNow = PaneRect(editor, frame, 2);
    Screenshot after;
    ASSERT_TRUE(WaitFor([&] {
        after = ShotOfStatusBar(frame);
        return !after.Empty() && ChangedPixels(before, position, after, position) != 0;
    })) << "the position pane does not show the new text";
    EXPECT_EQ(0, ChangedPixels(before, Between(position, mode), after, Between(positionNow, modeNow)))
        << "the position text runs over its pane's border";
    EXPECT_EQ(0, ChangedPixels(before, mode, after, modeNow)) << "the \"Einf.\" pane does not show as before";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
