#include "tests/e2e/MenuInput.h"

#include "tests/e2e/EditorProcess.h"

#include "Editor/View/TextView.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

namespace qwtest {

void RightClickCell(HWND view, int column, int line)
{
    const LRESULT size = SendWithin(view, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0);
    const int width = LOWORD(size), height = HIWORD(size);
    POINT cursor = {column * width + width / 2, line * height + height / 2};
    const LPARAM point = MAKELPARAM(cursor.x, cursor.y);
    // The cursor stands next to where the button is pressed, as under a
    // user's click: a move the system reports between the press and the
    // release (as it does when a window changes under the cursor) is then
    // within the view's slack and no move away from the press, which would
    // start the view's drag-scroll in place of the menu.  It stands one
    // pixel left of and above the corner where the menu opens (the view's
    // window corner plus the point), off the menu: a menu that opens under
    // the cursor gets a move from the system at some moment of its own, and
    // a move over the menu selects the item under it (or none, over its
    // border) in the middle of the keys that step down to an item.
    RECT window = {};
    GetWindowRect(view, &window);
    SetCursorPos(window.left + cursor.x - 1, window.top + cursor.y - 1);
    PostMessageA(view, WM_RBUTTONDOWN, MK_RBUTTON, point);
    PostMessageA(view, WM_RBUTTONUP, 0, point);
}

namespace {

// Whether the thread runs a menu's modal loop.
bool InMenuMode(DWORD thread)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread, &info) && (info.flags & GUI_INMENUMODE);
}

} // namespace

HWND WaitForPopupMenu(const EditorProcess &editor)
{
    HWND found = nullptr;
    WaitFor([&] {
        for (HWND popup = FindWindowExA(nullptr, nullptr, "#32768", nullptr); popup;
             popup = FindWindowExA(nullptr, popup, "#32768", nullptr)) {
            DWORD pid = 0;
            const DWORD thread = GetWindowThreadProcessId(popup, &pid);
            // A popup window is kept for the next menu: it counts only
            // while its thread runs the menu.
            if (pid == editor.ProcessId() && IsWindowVisible(popup) && InMenuMode(thread)) {
                found = popup;
                return true;
            }
        }
        return false;
    });
    if (!found)
        ADD_FAILURE() << "no popup menu of the editor came\n" << editor.Report();
    return found;
}

bool CloseMenus(HWND owner)
{
    const DWORD thread = GetWindowThreadProcessId(owner, nullptr);
    int tries = 0;
    return WaitFor([&] {
        if (!InMenuMode(thread))
            return true;
        // A cancel that comes while the menu is still being opened is lost:
        // it is sent again now and then.
        if (tries++ % 20 == 0)
            PostMessageA(owner, WM_CANCELMODE, 0, 0);
        return false;
    });
}

bool ChooseMenuItem(const EditorProcess &editor, int item)
{
    HWND popup = WaitForPopupMenu(editor);
    if (!popup)
        return false;
    // The menu's own loop reads the keys of its thread: the first step
    // selects the first item, each further one the next, passing the
    // separators (disabled items are stepped on like the others).
    for (int i = 0; i <= item; ++i)
        PostMessageA(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(popup, WM_KEYDOWN, VK_RETURN, 0);
    const DWORD thread = GetWindowThreadProcessId(popup, nullptr);
    return WaitFor([&] { return !InMenuMode(thread); });
}

} // namespace qwtest
