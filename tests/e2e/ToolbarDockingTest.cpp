// Moving the running editor's toolbar with the mouse: dragged by its
// gripper to the left edge of the frame it docks there in a column, dragged
// out it floats in a tool window of its own; its images show and its
// buttons send their commands in either place.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ToolbarInput.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

using namespace qwtest;

namespace {

// The blue of the "Speichern" image (res/make_toolbar.py).
const COLORREF kSaveBlue = RGB(24, 80, 176);

RECT ScreenRect(HWND hwnd)
{
    RECT rect = {};
    GetWindowRect(hwnd, &rect);
    return rect;
}

// A point on the gripper: the non-client strip before the buttons, on the
// left of a horizontal bar and at the top of a vertical one.
POINT GripperPoint(HWND toolbar)
{
    RECT window = ScreenRect(toolbar);
    POINT client = {0, 0};
    ClientToScreen(toolbar, &client);
    const bool horizontal = window.right - window.left > window.bottom - window.top;
    if (horizontal)
        return {(window.left + client.x) / 2, (window.top + window.bottom) / 2};
    return {(window.left + window.right) / 2, (window.top + client.y) / 2};
}

// Clicks "Info" on the toolbar and closes the about box it opens.
void ClickInfoButton(EditorProcess &editor, HWND toolbar)
{
    ASSERT_TRUE(ClickToolbarButton(editor.Process(), toolbar, ID_APP_ABOUT));
    HWND about = editor.WaitForDialog("Info über Editor");
    ASSERT_NE(about, nullptr) << "the button sent no command";
    PostMessageA(about, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(about); }, 30000));
}

} // namespace

TEST(ToolbarDocking, GripperDragDocksOnTheLeftAndFloats)
{
    EditorProcess editor;
    HWND frame = editor.StartShown();
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    HWND view = GetDlgItem(frame, AFX_IDW_PANE_FIRST);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); }, 30000));

    RECT client = {};
    GetClientRect(frame, &client);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT *>(&client), 2);
    const int middle = (client.top + client.bottom) / 2;

    DragMouse(GripperPoint(toolbar), {client.left + 4, middle});
    ASSERT_TRUE(WaitFor(
        [&] {
            RECT bar = ScreenRect(toolbar);
            return bar.left == client.left && bar.bottom - bar.top > bar.right - bar.left;
        },
        30000))
        << "the bar did not dock on the left side";
    // The frame lays out its view after the bar has moved.
    EXPECT_TRUE(WaitFor([&] { return ScreenRect(toolbar).right == ScreenRect(view).left; }))
        << "the view does not lie right of the bar: bar " << ScreenRect(toolbar).right << ", view "
        << ScreenRect(view).left;
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); }, 30000)) << "no images in the column";
    ClickInfoButton(editor, toolbar);

    const POINT open = {(client.left + client.right) / 2, middle};
    SetForegroundWindow(frame);
    DragMouse(GripperPoint(toolbar), open);
    // The editor reparents the bar, shows its window and lays the frame out
    // in one go; the test sees the steps as they come.
    ASSERT_TRUE(WaitFor(
        [&] {
            HWND parent = GetParent(toolbar);
            return parent != frame && IsWindowVisible(parent) && ScreenRect(view).left == client.left;
        },
        30000))
        << "the bar did not float";
    HWND mini = GetParent(toolbar);
    EXPECT_EQ(frame, GetWindow(mini, GW_OWNER));
    RECT floating = ScreenRect(mini);
    EXPECT_TRUE(PtInRect(&floating, open)) << "the tool window lies under the released mouse";
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); }, 30000)) << "no images when floating";
    ClickInfoButton(editor, toolbar);

    // Closing the tool window hides the bar; "Symbolleiste" shows it again.
    PostMessageA(mini, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitFor([&] { return !IsWindowVisible(mini); }, 30000));
    PostMessageA(frame, WM_COMMAND, ID_VIEW_TOOLBAR, 0);
    ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(mini) && IsWindowVisible(toolbar); }, 30000));
    RECT again = ScreenRect(mini);
    EXPECT_TRUE(EqualRect(&floating, &again)) << "the bar came back elsewhere";

    PostMessageA(frame, WM_CLOSE, 0, 0);
    DWORD exitCode = 1;
    EXPECT_TRUE(editor.WaitForExit(30000, exitCode));
}
