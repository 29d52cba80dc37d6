#include "WinKit/AutoScroll.h"

#include "Framework/NextMessage.h"
#include "Framework/ScrollBar.h"
#include "Framework/WinThread.h"
#include "Framework/Wnd.h"

#include <atomic>
#include <cmath>
#include <initializer_list>
#include <cstring>

namespace {

constexpr int kCursorSize = 32;
constexpr int kHotspot = 16;
constexpr int kDeadZoneSquared = 400;
constexpr DWORD kStepMs = 200;
constexpr DWORD kSliceMs = 50;

// A bar position as the user-interface thread last read it for the worker.
struct SharedPosition {
    std::atomic<bool> known{false}; // false when the view has no such bar
    std::atomic<int> value{0};
};

// Shared with the worker: written by the user-interface thread, read by
// the worker; the finished flag hands the end over.  The worker touches no
// window but by posting to the view, so the run never waits for it to
// answer.
struct PanState {
    std::atomic<HWND> view{nullptr};
    SharedPosition horizontal;
    SharedPosition vertical;
    std::atomic<int> direction{AUTOSCROLL_NONE};
    std::atomic<int> speed{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
} pan;

// Unit vectors of the direction codes.
const int kDirX[9] = {0, 0, 0, 1, 1, 1, -1, -1, -1};
const int kDirY[9] = {0, 1, -1, 0, 1, -1, 0, 1, -1};

// A 32 x 32 one-bit picture drawn black on transparent.
class Picture {
public:
    Picture()
    {
        std::memset(m_and, 0xFF, sizeof m_and);
        std::memset(m_xor, 0, sizeof m_xor);
    }
    void Dot(int x, int y)
    {
        if (x < 0 || y < 0 || x >= kCursorSize || y >= kCursorSize)
            return;
        m_and[y * 4 + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
    }
    // An arrow head pointing along (dx, dy) with its tip 14 pixels out.
    void Arrow(int dx, int dy)
    {
        double length = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        double ux = dx / length, uy = dy / length;
        for (int back = 0; back < 6; ++back)
            for (int side = -back; side <= back; ++side) {
                double along = 14 - back;
                Dot(kHotspot + static_cast<int>(std::lround(ux * along - uy * side)),
                    kHotspot + static_cast<int>(std::lround(uy * along + ux * side)));
            }
    }
    void Centre()
    {
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x)
                Dot(kHotspot + x, kHotspot + y);
    }
    HCURSOR MakeCursor() const
    {
        return CreateCursor(GetModuleHandleA(nullptr), kHotspot, kHotspot, kCursorSize, kCursorSize, m_and, m_xor);
    }
    const BYTE *AndMask() const { return m_and; }

private:
    BYTE m_and[kCursorSize * 4];
    BYTE m_xor[kCursorSize * 4];
};

// Arrows along the mode's axes, for cursor 0 and the mark.
void ModeArrows(Picture &picture, int mode)
{
    if (mode & AUTOSCROLL_HORIZONTAL) {
        picture.Arrow(1, 0);
        picture.Arrow(-1, 0);
    }
    if (mode & AUTOSCROLL_VERTICAL) {
        picture.Arrow(0, 1);
        picture.Arrow(0, -1);
    }
}

HCURSOR DirectionCursor(int direction, int mode)
{
    Picture picture;
    picture.Centre();
    if (direction == AUTOSCROLL_NONE)
        ModeArrows(picture, mode);
    else
        picture.Arrow(kDirX[direction], kDirY[direction]);
    return picture.MakeCursor();
}

// The mark at the start point: the mode's arrows in grey level 15 around a
// ring of level 8, converted to the screen's depth.
HICON OriginMark(int mode)
{
    Picture shape;
    ModeArrows(shape, mode);
    BYTE mask[kCursorSize * 4];
    std::memcpy(mask, shape.AndMask(), sizeof mask);
    DWORD pixels[kCursorSize * kCursorSize] = {};
    auto level = [](int c) { return static_cast<DWORD>(c * 16 + 15) * 0x010101; };
    for (int y = 0; y < kCursorSize; ++y)
        for (int x = 0; x < kCursorSize; ++x) {
            int dx = x - kHotspot, dy = y - kHotspot, r2 = dx * dx + dy * dy;
            bool ring = r2 >= 9 && r2 <= 25;
            bool arrow = !(mask[y * 4 + x / 8] & (0x80 >> (x % 8)));
            if (ring)
                mask[y * 4 + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
            // Stored bottom-up.
            pixels[(kCursorSize - 1 - y) * kCursorSize + x] = arrow ? level(15) : ring ? level(8) : 0;
        }
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateCompatibleBitmap(screen, kCursorSize, kCursorSize);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kCursorSize, kCursorSize, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBits(screen, color, 0, kCursorSize, pixels, &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    HBITMAP maskBitmap = CreateBitmap(kCursorSize, kCursorSize, 1, 1, mask);
    ICONINFO iconInfo = {TRUE, 0, 0, maskBitmap, color};
    HICON icon = CreateIconIndirect(&iconInfo);
    DeleteObject(color);
    DeleteObject(maskBitmap);
    return icon;
}

// Posts a scroll message with a position.  The message holds the low 16
// bits of the position (the view widens them around its own,
// AutoScroll_FullPosition) and names no control: the view takes it for the
// bars of its active pane.
void PostPosition(HWND view, int bar, UINT code, int position)
{
    const UINT message = bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL;
    PostMessageA(view, message, MAKEWPARAM(code, static_cast<WORD>(position)), 0);
}

// Posts the position `step` units from the shared one, when the view has the bar.
void PostStep(HWND view, int bar, const SharedPosition &shared, int step)
{
    if (shared.known)
        PostPosition(view, bar, SB_THUMBTRACK, shared.value + step);
}

// The view's scroll bars as the panning reads them on the view's thread:
// its scroll bar controls where it scrolls with them, else its own bars.
struct ViewBars {
    HWND view;
    HWND horizontal; // control, null for the view's own bar
    HWND vertical;

    // The current position of SB_HORZ or SB_VERT; false when the view has
    // no such bar.
    bool Read(int bar, int &position) const
    {
        HWND control = bar == SB_HORZ ? horizontal : vertical;
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        if (!(control ? GetScrollInfo(control, SB_CTL, &info) : GetScrollInfo(view, bar, &info)))
            return false;
        position = info.nPos;
        return true;
    }
    // Hands the current positions to the worker.
    void Publish() const
    {
        for (int bar : {SB_HORZ, SB_VERT}) {
            SharedPosition &shared = bar == SB_HORZ ? pan.horizontal : pan.vertical;
            int position = 0;
            shared.known = Read(bar, position);
            shared.value = position;
        }
    }
    // Posts where the view stands as the end of the thumb tracking.
    void PostCurrent() const
    {
        for (int bar : {SB_HORZ, SB_VERT}) {
            int position;
            if (Read(bar, position))
                PostPosition(view, bar, SB_THUMBPOSITION, position);
        }
    }
};

} // namespace

int AutoScroll_GetDirection(int dx, int dy, int mode)
{
    if (dx == 0)
        dx = 1;
    if (dy == 0)
        dy = 1;
    if (dx * dx + dy * dy < kDeadZoneSquared)
        return AUTOSCROLL_NONE;
    int r = dy * 100 / dx;
    int code;
    if (dx > 0)
        code = r > 240    ? AUTOSCROLL_DOWN
               : r > 40   ? AUTOSCROLL_RIGHT_DOWN
               : r >= -39 ? AUTOSCROLL_RIGHT
               : r < -239 ? AUTOSCROLL_UP
                          : AUTOSCROLL_RIGHT_UP;
    else
        code = r > 240    ? AUTOSCROLL_UP
               : r > 40   ? AUTOSCROLL_LEFT_UP
               : r >= -39 ? AUTOSCROLL_LEFT
               : r < -239 ? AUTOSCROLL_DOWN
                          : AUTOSCROLL_LEFT_DOWN;
    if (mode == AUTOSCROLL_HORIZONTAL)
        code = code / 3 * 3;
    else if (mode == AUTOSCROLL_VERTICAL)
        code %= 3;
    return code;
}

int AutoScroll_GetSpeed(int dx, int dy, int mode)
{
    // Each axis counts by its own distance, so that diagonals of opposite
    // signs move as fast as the others.
    int h = (mode & AUTOSCROLL_HORIZONTAL) ? dx >> 4 : 0;
    int v = (mode & AUTOSCROLL_VERTICAL) ? dy >> 4 : 0;
    return (h < 0 ? -h : h) + (v < 0 ? -v : v);
}

int AutoScroll_FullPosition(UINT position16, int reference)
{
    const WORD offset = static_cast<WORD>(position16 - static_cast<UINT>(reference));
    return reference + static_cast<short>(offset);
}

UINT AutoScroll_ThreadProc(LPVOID)
{
    HWND view = pan.view;
    while (view && !pan.stop) {
        for (DWORD waited = 0; waited < kStepMs && !pan.stop; waited += kSliceMs)
            Sleep(kSliceMs);
        if (pan.stop)
            break;
        int direction = pan.direction, speed = pan.speed;
        if (kDirX[direction])
            PostStep(view, SB_HORZ, pan.horizontal, kDirX[direction] * speed);
        if (kDirY[direction])
            PostStep(view, SB_VERT, pan.vertical, kDirY[direction] * speed);
    }
    pan.finished = true;
    return 0;
}

int AutoScroll_Run(CWnd *view, int x, int y, int mode)
{
    HWND hwnd = view ? view->GetSafeHwnd() : nullptr;
    if (!hwnd || mode < AUTOSCROLL_HORIZONTAL || mode > AUTOSCROLL_BOTH)
        return 0;
    pan.direction = AUTOSCROLL_NONE;
    pan.speed = 0;
    pan.stop = false;
    pan.finished = false;
    pan.view = hwnd;
    const CScrollBar *horizontalBar = view->GetScrollBarCtrl(SB_HORZ);
    const CScrollBar *verticalBar = view->GetScrollBarCtrl(SB_VERT);
    const ViewBars bars = {hwnd, horizontalBar ? horizontalBar->m_hWnd : nullptr,
                           verticalBar ? verticalBar->m_hWnd : nullptr};
    bars.Publish();
    // Without a worker there is nothing to wait for at the end.
    if (!AfxBeginThread(AutoScroll_ThreadProc, nullptr))
        pan.finished = true;

    HCURSOR cursors[9];
    for (int d = 0; d < 9; ++d)
        cursors[d] = DirectionCursor(d, mode);
    HICON mark = OriginMark(mode);
    POINT origin = {x, y};
    ClientToScreen(hwnd, &origin);
    SetCapture(hwnd);
    HWND markWindow = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, x - kHotspot,
                                      y - kHotspot, kCursorSize, kCursorSize, hwnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(AUTOSCROLL_MARK_ID)),
                                      GetModuleHandleA(nullptr), nullptr);
    if (markWindow)
        SendMessageA(markWindow, STM_SETICON, reinterpret_cast<WPARAM>(mark), 0);
    HCURSOR previous = SetCursor(cursors[AUTOSCROLL_NONE]);
    pan.speed = 1;

    bool running = true;
    while (running && GetCapture() == hwnd) {
        // The worker steps from where the view stands after what ran last.
        bars.Publish();
        MSG msg;
        if (!AfxGetNextMessage(&msg)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        switch (msg.message) {
        case WM_KILLFOCUS:
            DispatchMessageA(&msg);
            running = false;
            break;
        case WM_KEYDOWN:
            running = msg.wParam != VK_ESCAPE;
            break;
        // A press of any button ends the panning and goes no further (a
        // quick second press comes as a double click).  The releases are
        // dispatched: a single middle click pans until the next click.
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK:
            running = false;
            break;
        case WM_MOUSEWHEEL:
            break;
        case WM_MOUSEMOVE: {
            POINT point = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            ClientToScreen(msg.hwnd, &point);
            int dx = point.x - origin.x, dy = point.y - origin.y;
            int direction = AutoScroll_GetDirection(dx, dy, mode);
            // The speed first: a worker that steps in the new direction
            // steps at its speed, not at the last one.
            pan.speed = AutoScroll_GetSpeed(dx, dy, mode);
            if (direction != pan.direction) {
                pan.direction = direction;
                SetCursor(cursors[direction]);
            }
            break;
        }
        default:
            DispatchMessageA(&msg);
            break;
        }
    }

    pan.stop = true;
    while (!pan.finished)
        Sleep(kSliceMs);
    pan.direction = AUTOSCROLL_NONE;
    pan.view = nullptr;
    SetCursor(previous);
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (markWindow)
        DestroyWindow(markWindow);
    if (mark)
        DestroyIcon(mark);
    for (HCURSOR cursor : cursors)
        if (cursor)
            DestroyCursor(cursor);
    bars.PostCurrent();
    return 1;
}
