/*
 * Shows a sorted list in a popup the user can scroll and resize: a container window with a list
 * box, a separate scroll bar and a grip in the corner. PopupList_Create hangs a PopupListState on
 * the container, and both window procedures work through it. Posted strings travel as heap copies
 * noted in g_pending; the container's procedure passes them to the list box through ForwardToList
 * and frees them. PopupList_SyncScrollBar refits the bar when the entries or the height change.
 * List box notifications reach the owner as WM_COMMAND under the id given at creation.
 */
#include "WinKit/PopupList.h"

#include "WinKit/Fonts.h"

#include <windowsx.h>

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <vector>

namespace {

// Strings handed out by PopupList_PostString and PopupList_PostStringW and
// not yet taken by a popup, each with its width.  The popup frees a marked
// string only when it is one of these, so a posted message can never make it
// free memory it did not allocate, and it reads each in the width it was
// made in.
struct PendingString {
    void *text;
    bool wide;
};
// Guards g_pending, since strings may be posted from a thread other than the popup's.
SRWLOCK g_pendingLock = SRWLOCK_INIT;
std::vector<PendingString> g_pending;

void RegisterPending(void *text, bool wide)
{
    AcquireSRWLockExclusive(&g_pendingLock);
    g_pending.push_back({text, wide});
    ReleaseSRWLockExclusive(&g_pendingLock);
}

// Takes the string off the pending list: false when it is not one of the
// popup's; `wide` tells its width.
bool TakePending(void *text, bool &wide)
{
    AcquireSRWLockExclusive(&g_pendingLock);
    // The address is compared, not the text. Finding and erasing happen under one lock, so of two
    // takers of the same string just one gets true and may free it.
    auto found = std::find_if(g_pending.begin(), g_pending.end(),
                              [text](const PendingString &pending) { return pending.text == text; });
    bool ours = found != g_pending.end();
    wide = ours && found->wide;
    if (ours)
        g_pending.erase(found);
    ReleaseSRWLockExclusive(&g_pendingLock);
    return ours;
}

void FreePostedString(LPARAM text)
{
    bool wide = false;
    if (TakePending(reinterpret_cast<void *>(text), wide))
        HeapFree(GetProcessHeap(), 0, reinterpret_cast<void *>(text));
}

// Posts a heap copy of `size` bytes of `text` with the heap mark.
BOOL PostCopy(HWND popup, const void *text, size_t size, bool wide)
{
    void *copy = HeapAlloc(GetProcessHeap(), 0, size);
    if (!copy)
        return FALSE;
    std::memcpy(copy, text, size);
    // Noted before it is posted, because the popup's thread may handle the message before
    // PostMessageA returns; a string not yet noted would not be freed there.
    RegisterPending(copy, wide);
    if (PostMessageA(popup, PLM_ADDSTRING, PLM_HEAP_STRING, reinterpret_cast<LPARAM>(copy)))
        return TRUE;
    // The message was not queued, so nobody else will take the copy: it comes off the list and is
    // freed here. The width written to `taken` is not needed.
    bool taken = false;
    TakePending(copy, taken);
    HeapFree(GetProcessHeap(), 0, copy);
    return FALSE;
}

PopupListState *StateOf(HWND container)
{
    return reinterpret_cast<PopupListState *>(GetWindowLongPtrA(container, GWLP_USERDATA));
}

void Layout(PopupListState *state)
{
    // With 200 by 100 pixels and a bar of 17, the list box is 184 wide and the bar starts at 184
    // and is 84 high, which leaves the corner below it to the grip.
    MoveWindow(state->listBox, 0, 0, state->width - state->barWidth + 1, state->height, TRUE);
    MoveWindow(state->scrollBar, state->width - state->barWidth + 1, 0, state->barWidth,
               state->height - state->barWidth + 1, TRUE);
}

void ScrollTo(PopupListState *state, int position)
{
    if (position < 0)
        position = 0;
    SetScrollPos(state->scrollBar, SB_CTL, position, TRUE);
    SendMessageA(state->listBox, LB_SETTOPINDEX, position, 0);
    // The list box may stop short of the position asked for, so the index is read back; the wheel
    // counts from this value.
    state->topIndex = static_cast<int>(SendMessageA(state->listBox, LB_GETTOPINDEX, 0, 0));
}

void EndDrag(PopupListState *state)
{
    // WM_DESTROY calls this whether or not a drag runs; the test keeps it from releasing a capture
    // that was not set for a drag.
    if (state->dragging) {
        state->dragging = 0;
        ReleaseCapture();
    }
}

void PaintGrip(HWND container, PopupListState *state, HDC given)
{
    PAINTSTRUCT paint;
    // Without a device context from the sender, BeginPaint is needed to validate the window, or
    // WM_PAINT would keep coming. One that was given stays the sender's and is not ended here.
    HDC dc = given ? given : BeginPaint(container, &paint);
    RECT grip = {state->width - state->barWidth, state->height - state->barWidth, state->width, state->height};
    DrawFrameControl(dc, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP | DFCS_MONO);
    if (!given)
        EndPaint(container, &paint);
}

LRESULT OnVScroll(PopupListState *state, WPARAM wParam)
{
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    // The thumb position comes from nTrackPos, which has 32 bits; the message itself carries just
    // 16. Codes without a case of their own, such as SB_ENDSCROLL, scroll to the current position.
    GetScrollInfo(state->scrollBar, SB_CTL, &info);
    int position = info.nPos;
    switch (LOWORD(wParam)) {
    case SB_LINEUP: position -= 1; break;
    case SB_LINEDOWN: position += 1; break;
    case SB_PAGEUP: position -= state->page; break;
    case SB_PAGEDOWN: position += state->page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_TOP: position = 0; break;
    default: break;
    }
    ScrollTo(state, position);
    return 0;
}

bool IsListMessage(UINT msg)
{
    return msg >= PLM_ADDSTRING && msg <= 0x1A6;
}

// List-box messages, the popup's own two among them, go to the list box; a
// posted UTF-16 string goes on as a UTF-16 message, so that no letter of it
// is converted.
LRESULT ForwardToList(PopupListState *state, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The mark sits in the upper half of wParam and the index in the lower. An index of 0xFFFF
    // becomes -1 below, which LB_INSERTSTRING takes as the end of the list.
    bool marked = lParam && (wParam & 0x7FFF0000) == PLM_HEAP_STRING;
    bool wide = false;
    bool adds = msg == PLM_ADDSTRING || msg == PLM_INSERTSTRING || msg == LB_ADDSTRING || msg == LB_INSERTSTRING;
    bool ours = marked && adds && TakePending(reinterpret_cast<void *>(lParam), wide);
    if (marked)  // the index is the low half, -1 included
        wParam = static_cast<WPARAM>(static_cast<INT_PTR>(static_cast<short>(LOWORD(wParam))));
    if (msg == PLM_ADDSTRING)
        msg = LB_ADDSTRING;
    else if (msg == PLM_INSERTSTRING)
        msg = LB_INSERTSTRING;
    LRESULT result = wide ? SendMessageW(state->listBox, msg, wParam, lParam)
                          : SendMessageA(state->listBox, msg, wParam, lParam);
    // The list box has made its own copy by the time the send returns, so the posted one can go.
    if (ours)
        HeapFree(GetProcessHeap(), 0, reinterpret_cast<void *>(lParam));
    // The bar is a control of its own and does not follow the list box by itself, so each message
    // that may change the count or the top entry refits it.
    if (msg == LB_ADDSTRING || msg == LB_INSERTSTRING || msg == LB_DELETESTRING || msg == LB_RESETCONTENT ||
        msg == LB_SETCURSEL)
        PopupList_SyncScrollBar(state);
    return result;
}

} // namespace

HWND PopupList_Create(DWORD exStyle, DWORD style, const RECT *rect, HWND owner, UINT commandId)
{
    auto *state = static_cast<PopupListState *>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(PopupListState)));
    if (!state)
        return nullptr;
    RECT area = rect ? *rect : RECT{0, 0, 0, 0};
    HINSTANCE instance = GetModuleHandleA(nullptr);
    // SS_NOTIFY makes the static control take mouse messages, which the grip needs; without it
    // they would pass through to the window beneath. WS_CLIPCHILDREN keeps the grip's painting off
    // the children.
    HWND container = CreateWindowExA(exStyle, "STATIC", "",
                                     style | WS_POPUP | WS_CLIPCHILDREN | SS_NOTIFY | SS_BLACKRECT, area.left,
                                     area.top, area.right - area.left, area.bottom - area.top, owner, nullptr,
                                     instance, nullptr);
    if (!container) {
        HeapFree(GetProcessHeap(), 0, state);
        return nullptr;
    }
    RECT client;
    GetClientRect(container, &client);
    int bar = GetSystemMetrics(SM_CXVSCROLL);
    // A UTF-16 list box, so that a name the code page lacks letters for is
    // kept and drawn as it is.
    const DWORD listStyle = WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT;
    // LBS_NOINTEGRALHEIGHT keeps the list box from shrinking to whole entries, which would leave a
    // gap at the bottom. LBS_SORT places what LB_ADDSTRING adds; LB_INSERTSTRING still goes by its
    // index.
    HWND list = CreateWindowExW(0, L"LISTBOX", L"", listStyle, 0, 0, client.right - bar + 1, client.bottom, container,
                                reinterpret_cast<HMENU>(POPUPLIST_LISTBOX_ID), instance, nullptr);
    HWND scroll = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, client.right - bar + 1, 0,
                                  bar, client.bottom - bar + 1, container,
                                  reinterpret_cast<HMENU>(POPUPLIST_SCROLLBAR_ID), instance, nullptr);
    if (!list || !scroll) {
        // The container is not subclassed yet, so its destruction does not free the state; that is
        // done here.
        DestroyWindow(container);  // takes a created list box with it
        HeapFree(GetProcessHeap(), 0, state);
        return nullptr;
    }
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(Font_GetStandard(0)), FALSE);

    state->listBox = list;
    state->scrollBar = scroll;
    state->commandId = commandId;
    state->width = client.right;
    state->height = client.bottom;
    state->barWidth = bar;
    state->page = 1;
    // The state must be in place before the procedure is swapped, because PopupList_WndProc
    // answers 0 to every message without it. From here on WM_DESTROY frees the state.
    SetWindowLongPtrA(container, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
    state->previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(container, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupList_WndProc)));
    // Subclassed in UTF-16, so that the list box stays a UTF-16 window.
    SetWindowLongPtrW(list, GWLP_USERDATA,
                      SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupList_ListWndProc)));
    PopupList_SyncScrollBar(state);
    return container;
}

void PopupList_GetMonitorRect(const RECT *rect, RECT *monitor)
{
    // A rectangle that touches no monitor gives null, and the primary screen's size from the
    // origin is used instead.
    HMONITOR handle = MonitorFromRect(rect, MONITOR_DEFAULTTONULL);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (handle && GetMonitorInfoA(handle, &info)) {
        *monitor = info.rcMonitor;
        return;
    }
    *monitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

void PopupList_SyncScrollBar(PopupListState *state)
{
    // The lower limit also catches LB_ERR (-1) and keeps the division from failing. A height of
    // 100 with entries of 16 makes a page of 6, which OnVScroll uses too.
    int itemHeight = static_cast<int>(SendMessageA(state->listBox, LB_GETITEMHEIGHT, 0, 0));
    if (itemHeight < 4)
        itemHeight = 4;
    state->page = state->height / itemHeight;
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = static_cast<int>(SendMessageA(state->listBox, LB_GETCOUNT, 0, 0));
    info.nPage = static_cast<UINT>(state->page);
    info.nPos = static_cast<int>(SendMessageA(state->listBox, LB_GETTOPINDEX, 0, 0));
    SetScrollInfo(state->scrollBar, SB_CTL, &info, TRUE);
}

LRESULT CALLBACK PopupList_WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    PopupListState *state = StateOf(hwnd);
    if (!state)
        return 0;
    switch (msg) {
    case WM_DESTROY: {
        EndDrag(state);
        // Strings still queued for the popup would never be taken.
        MSG queued;
        while (PeekMessageA(&queued, hwnd, PLM_ADDSTRING, PLM_INSERTSTRING, PM_REMOVE))
            if (queued.lParam && (queued.wParam & 0x7FFF0000) == PLM_HEAP_STRING)
                FreePostedString(queued.lParam);
        // Messages that still follow, WM_NCDESTROY among them, go to the old procedure, which
        // knows nothing of the freed state.
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(state->previousProc));
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        HeapFree(GetProcessHeap(), 0, state);
        return 0;
    }
    case WM_SIZE:
        state->width = LOWORD(lParam);
        state->height = HIWORD(lParam);
        Layout(state);
        PopupList_SyncScrollBar(state);
        break;
    // The default handling would give the popup the keyboard focus when it is activated.
    case WM_ACTIVATE:
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the children and the grip cover the container
    case WM_SETCURSOR:
        // The children pass this message up with their own handle in wParam. The test limits the
        // sizing cursor to the container's uncovered part, the grip.
        if (reinterpret_cast<HWND>(wParam) == hwnd) {
            SetCursor(LoadCursor(nullptr, IDC_SIZENWSE));
            return TRUE;
        }
        break;
    case WM_PAINT:
        PaintGrip(hwnd, state, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == POPUPLIST_LISTBOX_ID) {
            WORD code = HIWORD(wParam);
            if (code == LBN_SELCHANGE) {
                // The list box has reported the click itself, so PopupList_ListWndProc need not do
                // it when the button comes up.
                state->clickUnreported = 0;
                int top = static_cast<int>(SendMessageA(state->listBox, LB_GETTOPINDEX, 0, 0));
                if (top != state->topIndex) {
                    state->topIndex = top;
                    SetScrollPos(state->scrollBar, SB_CTL, top, TRUE);
                }
            }
            // For a WS_POPUP window GetParent returns the owner. It gets the caller's command id
            // in place of the list box's own, and the list box handle to read the entry from.
            return SendMessageA(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(LOWORD(state->commandId), code),
                                reinterpret_cast<LPARAM>(state->listBox));
        }
        break;
    case WM_VSCROLL:
        if (lParam)
            return OnVScroll(state, wParam);
        break;
    case WM_MOUSEWHEEL: {
        // One notch is 120 units and moves one line: -240 gives -2 and scrolls down by two. Less
        // than a full notch moves nothing and is not saved up.
        int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        if (notches == 0)
            return 0;
        ScrollTo(state, state->topIndex - notches);
        break;
    }
    case WM_LBUTTONDOWN: {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        // Sizes during the drag are reckoned from this start, not from the last move: a width of
        // 200 gripped at x 195 and pulled to 225 becomes 230. This works because the top left
        // corner stays in place.
        state->dragStartWidth = state->width;
        state->dragStartHeight = state->height;
        state->dragStartX = x;
        state->dragStartY = y;
        if (x > state->width - state->barWidth && y > state->height - state->barWidth) {
            state->dragging = 1;
            SetCapture(hwnd);
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state->dragging) {
            // The button came up without WM_LBUTTONUP arriving here, so the drag ends instead of
            // following a pointer that holds nothing.
            if (!(wParam & MK_LBUTTON)) {
                EndDrag(state);
            } else {
                // Twice the bar's width, 34 for a bar of 17, keeps room for the list box and the
                // grip however far the pointer goes; left of or above the window its coordinates
                // are negative.
                int minimum = 2 * state->barWidth;
                int width = std::max(minimum, state->dragStartWidth + GET_X_LPARAM(lParam) - state->dragStartX);
                int height = std::max(minimum, state->dragStartHeight + GET_Y_LPARAM(lParam) - state->dragStartY);
                // The sizes are client sizes; the border comes on top.
                RECT window, client;
                GetWindowRect(hwnd, &window);
                GetClientRect(hwnd, &client);
                width += (window.right - window.left) - client.right;
                height += (window.bottom - window.top) - client.bottom;
                // This sends WM_SIZE, which stores the new size, moves the children and refits the
                // bar.
                SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                InvalidateRect(hwnd, nullptr, TRUE);
            }
        }
        return 0;
    case WM_LBUTTONUP:
        if (state->dragging) {
            EndDrag(state);
            InvalidateRect(hwnd, nullptr, TRUE);
            UpdateWindow(hwnd);
            return 0;
        }
        break;
    default:
        if (IsListMessage(msg))
            return ForwardToList(state, msg, wParam, lParam);
        break;
    }
    return CallWindowProcA(state->previousProc, hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK PopupList_ListWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The container scrolls the list and moves its own bar with it.
    if (msg == WM_MOUSEWHEEL)
        return SendMessageA(GetParent(hwnd), msg, wParam, lParam);
    // The list box's own procedure, in the UTF-16 form in which the messages
    // arrive here.
    auto listProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Null once the container has handled WM_DESTROY; the list box is destroyed after that and
    // still gets messages, so `state` is tested before each use.
    PopupListState *state = StateOf(GetParent(hwnd));
    if (msg == WM_MOUSEMOVE) {
        // The entry under the pointer becomes the selection. A high word other than 0 means the
        // point is outside the client area. LB_SETCURSEL sends no LBN_SELCHANGE, so hovering is
        // not reported to the owner, and an unchanged entry is not set again.
        LRESULT hit = CallWindowProcW(listProc, hwnd, LB_ITEMFROMPOINT, 0, lParam);
        if (HIWORD(hit) == 0 && static_cast<LRESULT>(LOWORD(hit)) != CallWindowProcW(listProc, hwnd, LB_GETCURSEL, 0, 0))
            CallWindowProcW(listProc, hwnd, LB_SETCURSEL, LOWORD(hit), 0);
    } else if (msg == WM_LBUTTONDOWN && state) {
        // Set before the list box sees the press, because its LBN_SELCHANGE, if one comes, clears
        // the flag through the container.
        state->clickUnreported = HIWORD(CallWindowProcW(listProc, hwnd, LB_ITEMFROMPOINT, 0, lParam)) == 0;
    }
    LRESULT result = CallWindowProcW(listProc, hwnd, msg, wParam, lParam);
    if (msg == WM_LBUTTONUP && state && state->clickUnreported) {
        // The list box reports a change of its selection only; a click on
        // the entry that the hover selected changed none.
        state->clickUnreported = 0;
        LRESULT hit = CallWindowProcW(listProc, hwnd, LB_ITEMFROMPOINT, 0, lParam);
        // Counts as a click only if the button comes up over the selected entry. The notification
        // goes to the container, so it takes the same way to the owner as one from the list box.
        if (HIWORD(hit) == 0 && static_cast<LRESULT>(LOWORD(hit)) == CallWindowProcW(listProc, hwnd, LB_GETCURSEL, 0, 0))
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(POPUPLIST_LISTBOX_ID, LBN_SELCHANGE),
                         reinterpret_cast<LPARAM>(hwnd));
    }
    return result;
}

BOOL PopupList_PostString(HWND popup, const char *text)
{
    return PostCopy(popup, text, std::strlen(text) + 1, false);
}

BOOL PopupList_PostStringW(HWND popup, const wchar_t *text)
{
    // The size is in bytes and includes the NUL: "abc" takes 8.
    return PostCopy(popup, text, (std::wcslen(text) + 1) * sizeof(wchar_t), true);
}

int PopupList_PendingStrings()
{
    // Reading needs just the shared lock. Strings that are posted but still waiting in the popup's
    // queue are counted.
    AcquireSRWLockShared(&g_pendingLock);
    int count = static_cast<int>(g_pending.size());
    ReleaseSRWLockShared(&g_pendingLock);
    return count;
}
