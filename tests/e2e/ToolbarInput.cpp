/*
 * Queries and clicks a toolbar that lives in another process. A command id is first turned into a
 * button index, then into a client rectangle, and both the pixel reading and the click build on
 * that rectangle. An empty rectangle is the shared sign of failure, which callers test before
 * using it.
 */
#include "tests/e2e/ToolbarInput.h"

#include "tests/e2e/EditorProcess.h"
#include "tests/e2e/ScreenCheck.h"

#include "Controls/Toolbar/ToolbarEx.h"

namespace qwtest {

HWND ToolbarOf(HWND frame)
{
    return FindWindowExA(frame, nullptr, TOOLBAREX_CLASS, nullptr);
}

bool RemoteItemRect(HANDLE process, HWND toolbar, int index, RECT *rect)
{
    // The control writes the rectangle through this pointer in its own address space, and the
    // system does not translate pointers for TB_ messages.
    void *remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    if (!remote)
        return false;
    bool answered = false;
    LRESULT ok = SendWithin(toolbar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(remote),
                            &answered);
    SIZE_T read = 0;
    bool got = answered && ok && ReadProcessMemory(process, remote, rect, sizeof(RECT), &read) && read == sizeof(RECT);
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return got;
}

bool ToolbarButtonEnabled(HWND toolbar, UINT command)
{
    return (SendWithin(toolbar, TB_GETSTATE, command, 0) & TBSTATE_ENABLED) != 0;
}

bool ToolbarButtonChecked(HWND toolbar, UINT command)
{
    return (SendWithin(toolbar, TB_GETSTATE, command, 0) & TBSTATE_CHECKED) != 0;
}

RECT ToolbarButtonRect(HANDLE process, HWND toolbar, UINT command)
{
    int index = static_cast<int>(SendWithin(toolbar, TB_COMMANDTOINDEX, command, 0));
    RECT rect = {};
    // An unknown command gives index -1.
    if (index < 0 || !RemoteItemRect(process, toolbar, index, &rect))
        SetRectEmpty(&rect);
    return rect;
}

std::vector<DWORD> ToolbarButtonPixels(HANDLE process, HWND toolbar, UINT command)
{
    const RECT rect = ToolbarButtonRect(process, toolbar, command);
    const Screenshot shot = CaptureClient(toolbar);
    std::vector<DWORD> pixels;
    // A button partly outside the capture yields no pixels at all, so a non-empty result covers
    // the whole button.
    if (shot.Empty() || IsRectEmpty(&rect) || rect.left < 0 || rect.top < 0 || rect.right > shot.width ||
        rect.bottom > shot.height)
        return pixels;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            pixels.push_back(shot.At(x, y));
    return pixels;
}

bool ClickToolbarButton(HANDLE process, HWND toolbar, UINT command)
{
    const RECT rect = ToolbarButtonRect(process, toolbar, command);
    if (IsRectEmpty(&rect))
        return false;
    POINT point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // Packed before ClientToScreen overwrites point: the messages need client coordinates,
    // SetCursorPos screen ones. A button spanning 10..34 by 2..24 gives 22, 13.
    LPARAM centre = MAKELPARAM(point.x, point.y);
    // The cursor stands on the button, so that the bar sees no leaving.
    ClientToScreen(toolbar, &point);
    SetCursorPos(point.x, point.y);
    // Posted, so true means only that the click was queued; callers must wait for its effect.
    PostMessageA(toolbar, WM_MOUSEMOVE, 0, centre);
    PostMessageA(toolbar, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    PostMessageA(toolbar, WM_LBUTTONUP, 0, centre);
    return true;
}

} // namespace qwtest
