// Moving the running editor's toolbar with the mouse: dragged by its
// gripper to the left edge of the frame it docks there in a column, dragged
// out it floats in a tool window of its own; its images show and its
// buttons send their commands in either place.
#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/KeyInput.h"
#include "tests/e2e/ScreenCheck.h"
#include "tests/e2e/ToolbarInput.h"
#include "tests/e2e/XServerInput.h"

#include "Editor/resource.h"
#include "Framework/AfxRes.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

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

// The frame's client area in screen coordinates.
RECT ClientOnScreen(HWND frame)
{
    RECT client = {};
    GetClientRect(frame, &client);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT *>(&client), 2);
    return client;
}

// The editor with its frame at the size and the toolbar's images shown.
HWND StartSized(EditorProcess &editor, int width, int height)
{
    HWND frame = editor.StartShown();
    if (!frame)
        return nullptr;
    SetWindowPos(frame, nullptr, 0, 0, width, height, SWP_NOZORDER);
    SetForegroundWindow(frame);
    HWND toolbar = ToolbarOf(frame);
    if (!toolbar || !WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); }))
        return nullptr;
    return frame;
}

// Clicks "Info" on the toolbar and closes the about box it opens.  The box
// is the frame's, which waits disabled under it, wherever the bar stands.
void ClickInfoButton(EditorProcess &editor, HWND toolbar, HWND frame)
{
    ASSERT_TRUE(ClickToolbarButton(editor.Process(), toolbar, ID_APP_ABOUT));
    HWND about = editor.WaitForDialog("Info über Editor");
    ASSERT_NE(about, nullptr) << "the button sent no command";
    EXPECT_EQ(frame, GetWindow(about, GW_OWNER));
    EXPECT_FALSE(IsWindowEnabled(frame));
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

    const RECT client = ClientOnScreen(frame);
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
    ClickInfoButton(editor, toolbar, frame);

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
    // The tool window, activated, hands the activation back to the frame.
    SetForegroundWindow(mini);
    EXPECT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame; }));
    ClickInfoButton(editor, toolbar, frame);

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

// Docked on the left of a 960 by 768 frame the toolbar is longer than the
// side: it wraps into another column, and every button shows on the screen
// inside the bar.
TEST(ToolbarDocking, ColumnLongerThanTheSideWraps)
{
    EditorProcess editor;
    HWND frame = StartSized(editor, 960, 768);
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    const RECT client = ClientOnScreen(frame);
    DragMouse(GripperPoint(toolbar), {client.left + 4, (client.top + client.bottom) / 2});
    ASSERT_TRUE(WaitFor([&] {
        RECT bar = ScreenRect(toolbar);
        return bar.left == client.left && bar.bottom - bar.top > bar.right - bar.left;
    })) << "the bar did not dock on the left side";

    RECT inside = {};
    GetClientRect(toolbar, &inside);
    const UINT commands[] = {ID_FILE_NEW, ID_EDIT_CUT, ID_VIEW_FONT, ID_SCAN_SECTIONS, ID_WINDOW_TOPMOST,
                             ID_WINDOW_SPLIT, ID_APP_ABOUT};
    for (UINT id : commands) {
        const RECT button = ToolbarButtonRect(editor.Process(), toolbar, id);
        RECT shown = {};
        EXPECT_TRUE(IntersectRect(&shown, &button, &inside) && EqualRect(&shown, &button))
            << "button " << id << " at " << button.top << ".." << button.bottom << " lies outside the bar's "
            << inside.bottom << " pixels";
    }
    // "Info", the last button, shows its blue disc.
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<DWORD> info = ToolbarButtonPixels(editor.Process(), toolbar, ID_APP_ABOUT);
        return std::count(info.begin(), info.end(), PixelOf(kSaveBlue)) > 0;
    })) << "\"Info\" does not show";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// Dragged out near the right edge of the screen, the toolbar floats in a
// tool window that lies wholly on the screen and has the bar's name as its
// caption.
TEST(ToolbarDocking, FloatingWindowLiesOnTheScreenWithACaption)
{
    EditorProcess editor;
    HWND frame = StartSized(editor, 600, 500);
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(frame, MONITOR_DEFAULTTONEAREST), &monitor));
    const RECT work = monitor.rcWork;
    // The frame stands at the screen's right edge; the bar is dropped in it,
    // beyond the distance at which it would dock on the right side.
    SetWindowPos(frame, nullptr, work.right - 600, work.top + 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    const RECT client = ClientOnScreen(frame);
    DragMouse(GripperPoint(toolbar), {client.right - 80, (client.top + client.bottom) / 2});
    ASSERT_TRUE(WaitFor([&] {
        HWND parent = GetParent(toolbar);
        return parent != frame && IsWindowVisible(parent);
    })) << "the bar did not float";
    HWND mini = GetParent(toolbar);
    const RECT window = ScreenRect(mini);
    RECT onScreen = {};
    EXPECT_TRUE(IntersectRect(&onScreen, &window, &work) && EqualRect(&onScreen, &window))
        << "the tool window " << window.left << "," << window.top << ".." << window.right << "," << window.bottom
        << " crosses the screen's edge at " << work.right;
    char caption[64] = "";
    GetWindowTextA(mini, caption, sizeof caption);
    EXPECT_STREQ("Symbolleiste", caption);
    EXPECT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); })) << "no images when floating";
    EXPECT_TRUE(editor.EndsByRequest(frame));
}

// A click on the floating toolbar, on its caption or on a button, leaves
// the keys with the text, as a click on the docked bar does: what is typed
// next lands in the text, and Ctrl+S saves it.  The frame that takes the
// keys back does not cover the bar: the second click finds it.
//
// Under Wine the user's pointer and keys are those of the X server, and
// the test works them there (XServerInput.h): a click goes to the window that
// the display shows under the pointer.  A click of the system's input
// (SendInput) goes instead by Wine's own order of the windows, which Wine
// sets from the display's reports of the pointer as a program reads them:
// each move of the system's input is also carried out on the display,
// whose report of the drag's last moves, made over the frame before the
// bar floated, may reach the editor only after the bar floats on a busy
// machine.  Wine then puts the frame over the bar for a moment, until the
// editor puts the bar back on top, and such a click that came meanwhile
// lands in the text, where no user's click would.
TEST(ToolbarDocking, AfterAClickOnTheFloatingBarTheKeysGoToTheText)
{
    TempDir dir;
    const std::string path = dir.File("bar.txt");
    ASSERT_TRUE(WriteFileBytes(path, "text\r\n"));
    EditorProcess editor;
    HWND frame = editor.StartShown("\"" + path + "\"");
    ASSERT_NE(frame, nullptr);
    HWND toolbar = ToolbarOf(frame);
    ASSERT_NE(toolbar, nullptr);
    SetForegroundWindow(frame);
    ASSERT_TRUE(WaitFor([&] { return GetForegroundWindow() == frame && ShowsColour(toolbar, kSaveBlue); }));
    const RECT client = ClientOnScreen(frame);
    DragMouse(GripperPoint(toolbar), {(client.left + client.right) / 2, (client.top + client.bottom) / 2});
    ASSERT_TRUE(WaitFor([&] {
        HWND parent = GetParent(toolbar);
        return parent != frame && IsWindowVisible(parent);
    })) << "the bar did not float";
    HWND mini = GetParent(toolbar);
    ASSERT_TRUE(WaitFor([&] { return ShowsColour(toolbar, kSaveBlue); }));

    // Where the user clicks, found anew before each click, and the window
    // the point shows.
    const auto captionPoint = [&] {
        const RECT window = ScreenRect(mini);
        return POINT{window.left + (window.right - window.left) / 3,
                     window.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYSMCAPTION) / 2};
    };
    const auto buttonPoint = [&] {
        const RECT copy = ToolbarButtonRect(editor.Process(), toolbar, ID_EDIT_COPY);
        POINT centre = {(copy.left + copy.right) / 2, (copy.top + copy.bottom) / 2};
        ClientToScreen(toolbar, &centre);
        return centre;
    };
    const struct {
        const char *name;
        std::function<POINT()> point;
        LRESULT hit; // what the window under the point says of it
        const wchar_t *typed;
        const char *saved;
    } clicks[] = {
        {"caption", captionPoint, HTCAPTION, L"ab", "abtext\r\n"},
        {"button", buttonPoint, HTCLIENT, L"cd", "abcdtext\r\n"},
    };
    const bool onX = XServerInputReady();
    for (const auto &click : clicks) {
        SCOPED_TRACE(click.name);
        const POINT point = click.point();
        // The pointer goes there first, as a hand does before it clicks;
        // the bar is under it once the editor has taken in the move.
        if (onX)
            ASSERT_TRUE(SendXServerInput({XPointerTo(point)})) << "the X pointer did not move";
        else
            SendMouse(point, 0);
        HWND under = nullptr;
        const auto barUnder = [&] {
            under = WindowFromPoint(point);
            return under == mini || under == toolbar;
        };
        for (int pass = 0; pass < 2; ++pass) {
            bool answered = false;
            SendWithin(frame, WM_NULL, 0, 0, &answered);
            ASSERT_TRUE(answered);
        }
        ASSERT_TRUE(WaitFor(barUnder)) << "the frame covers the bar";
        ASSERT_EQ(click.hit, SendWithin(under, WM_NCHITTEST, 0, MAKELPARAM(point.x, point.y)));
        const FileStamp written = FileStampOf(path);
        if (onX) {
            // Click, keys and Ctrl+S reach the editor in the order the X
            // server took them, as a user's do.
            std::vector<std::string> steps = {kXClick};
            for (const wchar_t unit : std::wstring(click.typed))
                steps.push_back(std::string(1, static_cast<char>(unit)));
            steps.push_back("Control_L+s");
            ASSERT_TRUE(SendXServerInput(steps)) << "the X server took no click";
        } else {
            SendMouse(point, MOUSEEVENTF_LEFTDOWN);
            SendMouse(point, MOUSEEVENTF_LEFTUP);
            TypeUnits(click.typed);
            PressChord(VK_CONTROL, 'S');
        }
        std::string bytes;
        EXPECT_TRUE(WaitForSave(path, written, click.saved, bytes)) << ::testing::PrintToString(bytes);
    }
    EXPECT_TRUE(editor.EndsByRequest(frame));
}
