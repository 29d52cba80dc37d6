/*
 * Turns mouse messages into hot tracking, button looks, check toggles, drop-down notifications and
 * posted commands. Tbx_OnMouse takes the lock and feeds points to Tbx_HotUpdate, which hit-tests
 * them and stores the hot index, the arrow flag and the counted mouse buttons in the state. The
 * click branches read those stored fields instead of testing the point again, so their order
 * relative to the update matters. The lock is released around the drop-down notification, the
 * command posts and the calls to DefWindowProcW.
 */
#include "Controls/Toolbar/ToolbarExMouse.h"

#include "Controls/Toolbar/ToolbarExLayout.h"
#include "Controls/Toolbar/ToolbarExModel.h"
#include "Framework/UserCommand.h"

#include <cstring>

namespace {

// Check sites of the lock, shown by "Unlock Error".
enum : int { kSiteMouse = 20, kSiteDropDown = 21, kSiteRefresh = 22 };

int MouseBitsOf(WPARAM keys)
{
    // Drops Shift, Ctrl and the other key flags, so that they never make two updates look
    // different.
    return static_cast<int>(keys & (MK_LBUTTON | MK_RBUTTON));
}

POINT PointOf(LPARAM lParam)
{
    // The casts to short keep the sign: a low word of 0xFFFF is -1, a point left of the client
    // area, not 65535.
    return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
}

void SetLook(ToolbarExState *state, int index, int look)
{
    ToolbarExButton *button = state->buttons[index];
    // The look is ORed in unmasked, so it must fit TBXD_LOOK; the other draw bits survive.
    button->draw = static_cast<WORD>((button->draw & ~TBXD_LOOK) | look);
    Tbx_InvalidateButton(state, index);
}

void PostCommand(ToolbarExState *state, int id)
{
    UserCommand_Post(state->owner[0], static_cast<WPARAM>(LOWORD(id)), reinterpret_cast<LPARAM>(state->hwnd));
}

bool Enabled(const ToolbarExButton *button)
{
    return (button->tb.fsState & TBSTATE_ENABLED) != 0;
}

// TBN_DROPDOWN to the parent, the lock released around it.
void SendDropDown(ToolbarExState *state, TbxLockScope &lock, int index)
{
    NMTOOLBARW notice = {};
    notice.hdr.hwndFrom = state->hwnd;
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(state->hwnd));
    notice.hdr.code = TBN_DROPDOWN;
    notice.iItem = index;
    // Copied while the lock is still held; the parent may change the buttons during the
    // notification, so the index is not to be used again after Retake.
    std::memcpy(&notice.tbButton, &state->buttons[index]->tb, sizeof(TBBUTTON));
    HWND parent = GetParent(state->hwnd);
    lock.Release();
    SendMessageW(parent, WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    lock.Retake();
}

} // namespace

void Tbx_HotUpdate(ToolbarExState *state, POINT point, int mouseBits)
{
    int hit = Tbx_HitTest(state, point, true);
    int index = hit < 0 ? -1 : (hit & 0xFFFF);
    bool arrow = hit >= 0 && (hit & TBX_HIT_ARROW);
    ToolbarExButton *button = Tbx_Button(state, index);
    // Bits the button does not react to are masked out before the comparison, so pressing them
    // causes no redraw.
    int counted = button ? mouseBits & Tbx_CountingMouseBits(button) : mouseBits;
    if (index == state->hot && arrow == (state->hotArrow != 0) && counted == state->mouseBits)
        return;
    int old = state->hot;
    state->hot = index;
    state->hotArrow = arrow;
    state->mouseBits = static_cast<BYTE>(counted);
    // The old index can be -1, hence the lookup before its look is reset.
    if (old != index && Tbx_Button(state, old))
        SetLook(state, old, Tbx_LookOf(state, state->buttons[old], false, false, 0));
    if (button)
        SetLook(state, index, Tbx_LookOf(state, button, true, arrow, counted));
}

void Tbx_RefreshHot(ToolbarExState *state)
{
    TbxLockScope lock(state, kSiteRefresh);
    if (state->hot < 0)
        return;
    POINT cursor;
    if (!GetCursorPos(&cursor) || !ScreenToClient(state->hwnd, &cursor))
        return;
    int bits = (GetAsyncKeyState(VK_LBUTTON) < 0 ? MK_LBUTTON : 0) | (GetAsyncKeyState(VK_RBUTTON) < 0 ? MK_RBUTTON : 0);
    Tbx_HotUpdate(state, cursor, bits);
}

LRESULT Tbx_OnMouse(ToolbarExState *state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TbxLockScope lock(state, kSiteMouse);
    POINT point = PointOf(lParam);
    int bits = MouseBitsOf(wParam);
    switch (msg) {
    case WM_MOUSEMOVE:
        Tbx_HotUpdate(state, point, bits);
        if (state->hot >= 0) {
            // Leave tracking ends once WM_MOUSELEAVE is delivered, so each move over a button arms
            // it again.
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, state->hwnd, 0};
            TrackMouseEvent(&track);
        }
        return 0;
    case WM_MOUSELEAVE: {
        POINT cursor;
        if (GetCursorPos(&cursor) && ScreenToClient(state->hwnd, &cursor))
            Tbx_HotUpdate(state, cursor, 0);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        Tbx_HotUpdate(state, point, bits);
        ToolbarExButton *hot = Tbx_Button(state, state->hot);
        if (hot && state->hotArrow && (hot->tb.exStyle & TBXS_MENU) && Enabled(hot)) {
            SendDropDown(state, lock, state->hot);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        // The click belongs to the button that was hot before this message; the release point is
        // looked up afterwards.
        ToolbarExButton *hot = Tbx_Button(state, state->hot);
        // A disabled button can be hot, but its clicks do nothing.
        if (!hot || state->hotArrow || !Enabled(hot)) {
            Tbx_HotUpdate(state, point, bits);
            return 0;
        }
        if (hot->tb.exStyle & TBXS_CHILD)
            return 0;
        if (hot->tb.fsStyle & BTNS_CHECK)
            Tbx_ClickCheck(state, state->hot);
        // Counted bits lie in 0 to 3, so 0xFF can't match and Tbx_HotUpdate does not return early.
        state->mouseBits = 0xFF;  // the update below refreshes the look
        // Read under the lock, since the button may be gone once it is released.
        int id = hot->tb.idCommand;
        Tbx_HotUpdate(state, point, bits);
        lock.Release();
        PostCommand(state, id);
        return 0;
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        Tbx_HotUpdate(state, point, bits);
        lock.Release();
        return DefWindowProcW(state->hwnd, msg, wParam, lParam);
    case WM_RBUTTONUP: {
        Tbx_HotUpdate(state, point, bits);
        ToolbarExButton *hot = Tbx_Button(state, state->hot);
        if (!hot) {
            lock.Release();
            return DefWindowProcW(state->hwnd, msg, wParam, lParam);
        }
        if (!state->hotArrow && (hot->tb.exStyle & TBXS_MENU) && Enabled(hot)) {
            // A right click posts the command after the button's own: 101 for a button with 100.
            int id = hot->tb.idCommand + 1;
            lock.Release();
            PostCommand(state, id);
        }
        return 0;
    }
    default:
        return 0;
    }
}
