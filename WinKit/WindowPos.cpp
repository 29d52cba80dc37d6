/*
 * Reads, converts and changes window positions, finds the window under a point, brings a window
 * forward and opens a console. Windows reports window rectangles in screen coordinates but places
 * a child in its parent's client coordinates, so rectangles are mapped before a child is moved by
 * them. CWnd parameters go through HandleOf, which turns a null object into a null handle. Only
 * Console_Open keeps state between calls.
 */
#include "WinKit/WindowPos.h"

#include "Framework/Wnd.h"

#include <cstdio>

namespace {

HWND HandleOf(const CWnd *window)
{
    return window ? window->GetSafeHwnd() : nullptr;
}

HWND ParentOf(HWND window)
{
    // GetParent returns the owner for a popup window, so the style is tested first: an owner's
    // client area is not what a popup is positioned in.
    return (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
}

} // namespace

ULONGLONG WndPos_GetScreenOrigin(const CWnd *window)
{
    RECT rect = {};
    GetWindowRect(HandleOf(window), &rect);
    // The cast to DWORD stops the sign of a negative x from spreading into y: -8 is stored as
    // 0xFFFFFFF8 in the low half, and WndPos_X turns it back into -8. If the rectangle cannot be
    // read, the result is 0.
    return static_cast<DWORD>(rect.left) | static_cast<ULONGLONG>(static_cast<DWORD>(rect.top)) << 32;
}

int WndPos_GetRectInParent(HWND window, RECT *rect)
{
    GetWindowRect(window, rect);
    HWND parent = ParentOf(window);
    if (!parent)
        return 0;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(rect), 2);
    return 1;
}

int WndPos_GetItemRect(const CWnd *dialog, int id, RECT *rect)
{
    HWND dialogWindow = HandleOf(dialog);
    HWND item = dialogWindow ? GetDlgItem(dialogWindow, id) : nullptr;
    if (!item)
        return 0;
    GetWindowRect(item, rect);
    MapWindowPoints(nullptr, dialogWindow, reinterpret_cast<POINT *>(rect), 2);
    return 1;
}

int WndPos_MoveItemOver(const CWnd *dialog, int id, int referenceId)
{
    RECT reference;
    HWND item = HandleOf(dialog) ? GetDlgItem(HandleOf(dialog), id) : nullptr;
    if (!item || !WndPos_GetItemRect(dialog, referenceId, &reference))
        return 0;
    // The rectangle is already in the dialog's client coordinates, which MoveWindow expects for a
    // control of that dialog.
    MoveWindow(item, reference.left, reference.top, reference.right - reference.left,
               reference.bottom - reference.top, TRUE);
    return 1;
}

BOOL WndPos_Move(HWND window, int x, int y, BOOL relative)
{
    if (relative) {
        RECT rect;
        // Yields the same coordinates that SetWindowPos takes, parent client for a child and
        // screen otherwise. A child at (10, 20) moved by (5, -3) lands at (15, 17).
        WndPos_GetRectInParent(window, &rect);
        x += rect.left;
        y += rect.top;
    }
    return SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL WndPos_Resize(HWND window, int width, int height, BOOL relative)
{
    if (relative) {
        RECT rect;
        GetWindowRect(window, &rect);
        width += rect.right - rect.left;
        height += rect.bottom - rect.top;
    }
    return SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND Wnd_ChildFromPoint(POINT point, HWND parent, BOOL visibleOnly)
{
    // The parent itself is not tested against the point, so it is returned even when the point
    // lies outside it.
    HWND found = parent;
    HWND first = parent ? GetWindow(parent, GW_CHILD) : GetTopWindow(nullptr);
    for (;;) {
        HWND hit = nullptr;
        // Siblings are walked from the top of the z-order down, so the first match is the
        // uppermost. The search then descends into that window only and does not return to the
        // siblings beneath it.
        for (HWND child = first; child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (visibleOnly && !IsWindowVisible(child))
                continue;
            RECT rect;
            if (GetWindowRect(child, &rect) && PtInRect(&rect, point)) {
                hit = child;
                break;
            }
        }
        if (!hit)
            return found;
        found = hit;
        first = GetWindow(hit, GW_CHILD);
    }
}

CWnd *Wnd_ChildObjectFromPoint(POINT point, CWnd *parent, BOOL visibleOnly)
{
    HWND window = Wnd_ChildFromPoint(point, HandleOf(parent), visibleOnly);
    return window ? CWnd::FromHandle(window) : nullptr;
}

void Wnd_BringToForeground(HWND window)
{
    HWND foreground = GetForegroundWindow();
    DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    DWORD ownThread = GetCurrentThreadId();
    // Windows restricts which thread may change the foreground window; sharing input state with
    // the thread that owns it lets the request through. The result is kept so that only a
    // successful attachment is undone below.
    bool attach = foregroundThread && foregroundThread != ownThread &&
                  AttachThreadInput(ownThread, foregroundThread, TRUE);
    SetForegroundWindow(window);
    // SW_RESTORE would shrink a maximised window to its normal size, so a zoomed one is shown
    // maximised instead.
    ShowWindow(window, IsZoomed(window) ? SW_SHOWMAXIMIZED : SW_RESTORE);
    if (attach)
        AttachThreadInput(ownThread, foregroundThread, FALSE);
}

BOOL Console_Open()
{
    static bool opened = false;
    if (opened)
        return TRUE;
    if (!AllocConsole())
        return FALSE;
    if (!std::freopen("CONOUT$", "w", stdout))
        return FALSE;
    // Set only after both steps succeed, so a failed call is not remembered as an open console.
    opened = true;
    return TRUE;
}
