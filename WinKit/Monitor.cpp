/*
 * Caches up to sixteen monitor rectangles in g_monitors and g_count and answers lookups and moves
 * from them. The lookups refresh first, but that fills the cache only while g_count is 0, so a
 * later display change shows only after a forced refresh. A move finds the monitor under the
 * rectangle's centre, lets CanMove check the pair and then shifts or centres the rectangle; the
 * window and CREATESTRUCT variants wrap Monitor_MoveRect.
 */
#include "WinKit/Monitor.h"

#include <algorithm>

namespace {

int g_count;
RECT g_monitors[MONITOR_CACHE_SIZE];

// A monitor that cannot be read still takes a slot. Returning FALSE at the sixteenth entry ends
// the enumeration and keeps the index inside the array.
BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM stored)
{
    int &count = *reinterpret_cast<int *>(stored);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    g_monitors[count] = GetMonitorInfoA(monitor, &info) ? info.rcMonitor : RECT{-1, -1, -1, -1};
    return ++count < MONITOR_CACHE_SIZE;
}

int IndexOfCentre(int x, int y, int width, int height)
{
    // A negative size, such as CW_USEDEFAULT, counts as 0, so the corner itself is looked up; x
    // 100 with width 50 looks at 125.
    return Monitor_FromPoint(x + std::max(width, 0) / 2, y + std::max(height, 0) / 2);
}

// Whether a move from monitor `from` to `index` is possible.
bool CanMove(int from, int index, int mode)
{
    Monitor_Refresh(0);
    if (g_count < 2 || index < 0 || index >= g_count || from == index)
        return false;
    // Keeping the offset needs a source corner, while centring also works for a rectangle whose
    // centre lies on no monitor (from is -1).
    return mode != MONITOR_MOVE_KEEP_OFFSET || from >= 0;
}

} // namespace

void Monitor_Refresh(int force)
{
    if (g_count && !force)
        return;
    int count = GetSystemMetrics(SM_CMONITORS);
    if (count <= 1) {
        g_monitors[0] = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        g_count = 1;
        return;
    }
    int stored = 0;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&stored));
    count = std::min(count, MONITOR_CACHE_SIZE);
    // Slots that were counted but not delivered are overwritten, since a forced refresh would
    // otherwise leave old rectangles there. The -1 rectangle is empty, so PtInRect does not match
    // it.
    for (int i = stored; i < count; ++i)
        g_monitors[i] = {-1, -1, -1, -1};
    g_count = std::max(count, stored);
}

int Monitor_GetCount()
{
    Monitor_Refresh(0);
    return g_count;
}

const RECT *Monitor_GetRect(int index)
{
    Monitor_Refresh(0);
    return index >= 0 && index < g_count ? &g_monitors[index] : nullptr;
}

int Monitor_FromPoint(int x, int y)
{
    Monitor_Refresh(0);
    POINT point = {x, y};
    for (int i = 0; i < g_count; ++i)
        if (PtInRect(&g_monitors[i], point))
            return i;
    return -1;
}

int Monitor_FromCreateStruct(const CREATESTRUCTA *create)
{
    return IndexOfCentre(create->x, create->y, create->cx, create->cy);
}

int Monitor_FromRect(const RECT *rect)
{
    return IndexOfCentre(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
}

int Monitor_FromWindow(HWND window)
{
    RECT rect;
    return GetWindowRect(window, &rect) ? Monitor_FromRect(&rect) : -1;
}

int Monitor_IsRectVisible(int index, int x, int y, int width, int height, int margin)
{
    Monitor_Refresh(0);
    RECT monitor = index >= 0 && index < g_count
                       ? g_monitors[index]
                       : RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // On a monitor from 0 to 1920 with margin 20, a rectangle 100 wide passes horizontally from x
    // = -80 (right edge at 20) to x = 1900.
    return width >= margin && height >= margin && x + width >= monitor.left + margin &&
           y + height >= monitor.top + margin && x + margin <= monitor.right && y + margin <= monitor.bottom;
}

void Monitor_CentreRectOn(RECT *rect, const RECT &monitor)
{
    int width = std::max<LONG>(rect->right - rect->left, 0);
    int height = std::max<LONG>(rect->bottom - rect->top, 0);
    // A width of 801 on a monitor from 1920 to 3840 gives left 2880 - 400 = 2480 and right 3281;
    // the size is kept.
    rect->left = (monitor.left + monitor.right) / 2 - width / 2;
    rect->top = (monitor.top + monitor.bottom) / 2 - height / 2;
    rect->right = rect->left + width;
    rect->bottom = rect->top + height;
}

void Monitor_OffsetRectBetween(RECT *rect, const RECT &from, const RECT &to)
{
    OffsetRect(rect, to.left - from.left, to.top - from.top);
}

int Monitor_MoveRect(RECT *rect, int index, int mode)
{
    int from = Monitor_FromRect(rect);
    if (!CanMove(from, index, mode))
        return 0;
    if (mode == MONITOR_MOVE_KEEP_OFFSET)
        Monitor_OffsetRectBetween(rect, g_monitors[from], g_monitors[index]);
    else
        Monitor_CentreRectOn(rect, g_monitors[index]);
    return 1;
}

int Monitor_MoveWindowTo(HWND window, int index, int mode)
{
    RECT rect;
    if (!GetWindowRect(window, &rect) || !Monitor_MoveRect(&rect, index, mode))
        return 0;
    // Child windows are placed in their parent's client coordinates.
    HWND parent = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ? GetParent(window) : nullptr;
    if (parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&rect), 2);
    SetWindowPos(window, nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

int Monitor_MovePlacement(CREATESTRUCTA *create, int index, int mode)
{
    Monitor_Refresh(0);
    // Defaults are resolved in locals, so a refused move leaves the record untouched. A default
    // width on a 1920 pixel wide first monitor becomes 1820.
    int x = create->x == CW_USEDEFAULT ? 20 : create->x;
    int y = create->y == CW_USEDEFAULT ? 20 : create->y;
    int width = create->cx == CW_USEDEFAULT ? g_monitors[0].right - g_monitors[0].left - 100 : create->cx;
    int height = create->cy == CW_USEDEFAULT ? g_monitors[0].bottom - g_monitors[0].top - 100 : create->cy;
    RECT rect = {x, y, x + width, y + height};
    if (!Monitor_MoveRect(&rect, index, mode))
        return 0;
    create->x = rect.left;
    create->y = rect.top;
    // Sizes that are not positive stay as they were, because centring would have turned a negative
    // one into 0.
    if (width > 0)
        create->cx = rect.right - rect.left;
    if (height > 0)
        create->cy = rect.bottom - rect.top;
    return 1;
}
