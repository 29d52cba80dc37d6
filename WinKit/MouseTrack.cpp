/*
 * Runs mouse drags as modal loops that draw their frames straight onto the desktop's DC. The
 * Track_ functions check their arguments, open a DragSession, draw the first frame and give
 * RunDrag a callback that turns mouse positions into new frames. The session owns the update lock,
 * the DC, the capture and the list of frames now on screen; Begin must succeed before Draw or Next
 * is used. Its destructor erases the frames and releases everything, whichever way a function
 * returns.
 */
#include "WinKit/MouseTrack.h"

#include "Framework/Dc.h"
#include "Framework/NextMessage.h"
#include "WinKit/SplitBar.h"

#include <vector>

namespace {

constexpr COLORREF kDragBackground = 0xFFFFC0;
constexpr SIZE kFrame = {4, 4};

// The desktop surface, the capture and the drawn frames of one drag.
class DragSession {
public:
    explicit DragSession(HWND window) : m_window(window) {}
    ~DragSession() { End(); }
    DragSession(const DragSession &) = delete;
    DragSession &operator=(const DragSession &) = delete;

    // Locks the desktop, takes its DC and the capture; false when another
    // window has the capture or a quit message is pending.
    bool Begin()
    {
        HWND captured = GetCapture();
        if (!m_window || (captured && captured != m_window))
            return false;
        HWND desktop = GetDesktopWindow();
        // The lock can fail, for example while another window is locked. The drag then goes on
        // without it, and m_locked keeps End from lifting a lock it does not hold.
        m_locked = LockWindowUpdate(desktop) != FALSE;
        m_dc = GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_locked ? DCX_LOCKWINDOWUPDATE : 0));
        if (!m_dc) {
            End();
            return false;
        }
        SetBkColor(m_dc, kDragBackground);
        MSG msg;
        // Pending paints are handled before the first frame, as a later one could draw over an
        // inverted frame and spoil its erasing. PeekMessage returns WM_QUIT despite the filter, so
        // it is posted again for the outer loop.
        while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(msg.wParam));
                End();
                return false;
            }
            DispatchMessageA(&msg);
        }
        SetCapture(m_window);
        m_started = true;
        return true;
    }

    // Shows the frames in place of the ones drawn before.
    void Draw(const std::vector<RECT> &frames, SIZE thickness)
    {
        CDC *dc = CDC::FromHandle(m_dc);
        // Runs over the longer of the two lists. Frames present in both are redrawn from old to
        // new, surplus new ones are drawn alone, and surplus old ones get an empty rectangle,
        // which erases them; End clears the screen this way by passing no frames.
        for (size_t i = 0; i < frames.size() || i < m_frames.size(); ++i) {
            RECT none = {0, 0, 0, 0};
            const RECT &next = i < frames.size() ? frames[i] : none;
            if (i < m_frames.size())
                dc->DrawDragRect(&next, i < frames.size() ? thickness : SIZE{0, 0}, &m_frames[i], m_thickness);
            else
                dc->DrawDragRect(&next, thickness, nullptr, thickness);
        }
        m_frames = frames;
        m_thickness = thickness;
    }

    enum Step { MOVED, ACCEPTED, CANCELLED, OTHER };

    // Waits for the next message of the drag; the mouse position of a move
    // goes to `point` (client coordinates).
    Step Next(POINT &point)
    {
        // Tested before waiting, because without the capture the button's release may go to
        // another window and the loop would not see it.
        if (GetCapture() != m_window)
            return ACCEPTED;
        MSG msg;
        if (!AfxGetNextMessage(&msg)) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return CANCELLED;
        }
        switch (msg.message) {
        // Keys other than Escape are swallowed here, not dispatched, so they do not act on the
        // window during the drag.
        case WM_KEYDOWN:
            return msg.wParam == VK_ESCAPE ? CANCELLED : OTHER;
        case WM_RBUTTONDOWN:
            return CANCELLED;
        case WM_LBUTTONUP:
            return ACCEPTED;
        case WM_MOUSEMOVE:
            // The words are signed: left of or above the client area they are negative, so 0xFFF6
            // must become -10 and not 65526.
            point = {static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            return MOVED;
        default:
            DispatchMessageA(&msg);
            return OTHER;
        }
    }

private:
    // The frames are erased first, while the DC and the lock are still held. Each resource is
    // reset once released, so the destructor can run this again after a failed Begin.
    void End()
    {
        if (m_dc) {
            Draw({}, {0, 0});
            ReleaseDC(GetDesktopWindow(), m_dc);
            m_dc = nullptr;
        }
        if (m_locked) {
            LockWindowUpdate(nullptr);
            m_locked = false;
        }
        if (m_started) {
            m_started = false;
            if (GetCapture() == m_window)
                ReleaseCapture();
        }
    }

    HWND m_window;
    HDC m_dc = nullptr;
    bool m_locked = false;
    bool m_started = false;
    std::vector<RECT> m_frames;
    SIZE m_thickness = {0, 0};
};

POINT ToScreen(HWND window, POINT point)
{
    ClientToScreen(window, &point);
    return point;
}

RECT ToScreen(HWND window, RECT rect)
{
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// The lower bound is tested last and wins when the range is inverted: Clamp(5, 10, 3) goes to 3
// and then to 10.
int Clamp(int value, int low, int high)
{
    if (value > high)
        value = high;
    return value < low ? low : value;
}

// Runs a drag: onMove turns a mouse position (client coordinates) into the
// frames to show.  True when accepted.
template <typename OnMove>
bool RunDrag(DragSession &session, OnMove onMove)
{
    for (;;) {
        POINT point;
        switch (session.Next(point)) {
        case DragSession::MOVED:
            onMove(point);
            break;
        case DragSession::ACCEPTED:
            return true;
        case DragSession::CANCELLED:
            return false;
        case DragSession::OTHER:
            break;
        }
    }
}

} // namespace

int Track_ResizeRect(HWND window, RECT *rect, int startX, int startY, int minWidth, int minHeight)
{
    if (!rect)
        return 0;
    // A negative minimum takes that direction's two edges out of the hit test, so they cannot be
    // grabbed.
    int excluded = (minWidth < 0 ? EDGE_LEFT | EDGE_RIGHT : 0) | (minHeight < 0 ? EDGE_TOP | EDGE_BOTTOM : 0);
    HCURSOR cursor = nullptr;
    int edges = Rect_HitTestEdges(rect, startX, startY, 0, excluded, &cursor);
    if (!edges)
        return 0;
    DragSession session(window);
    if (!session.Begin())
        return 0;
    HCURSOR previous = cursor ? SetCursor(cursor) : nullptr;
    RECT current = *rect;
    session.Draw({current}, kFrame);
    bool accepted = RunDrag(session, [&](POINT point) {
        POINT screen = ToScreen(window, point);
        int dx = screen.x - startX, dy = screen.y - startY;
        // Each step starts from the original rectangle, as dx and dy are totals since the start;
        // adding them to the last frame would count the movement repeatedly.
        RECT next = *rect;
        int minW = minWidth < 0 ? 0 : minWidth, minH = minHeight < 0 ? 0 : minHeight;
        // A dragged edge stops at the minimum size and its opposite stays put: for 100 to 300 with
        // minimum 50, dx = 180 would put left at 280, so it becomes 250.
        if (edges & EDGE_LEFT)
            next.left = rect->left + dx > rect->right - minW ? rect->right - minW : rect->left + dx;
        if (edges & EDGE_RIGHT)
            next.right = rect->right + dx < rect->left + minW ? rect->left + minW : rect->right + dx;
        if (edges & EDGE_TOP)
            next.top = rect->top + dy > rect->bottom - minH ? rect->bottom - minH : rect->top + dy;
        if (edges & EDGE_BOTTOM)
            next.bottom = rect->bottom + dy < rect->top + minH ? rect->top + minH : rect->bottom + dy;
        current = next;
        if (cursor)
            SetCursor(cursor);
        session.Draw({current}, kFrame);
    });
    if (previous)
        SetCursor(previous);
    // The caller's rectangle changes only here; a cancelled drag leaves it as it was.
    if (accepted)
        *rect = current;
    return accepted;
}

int Track_SplitterDrag(HWND window, int mode, const RECT *bounds, int start, int gripX, int gripY, int barSize,
                       int innerSize, int centreOffset)
{
    if (!bounds || mode < TRACK_SPLIT_HORIZONTAL_BAR || mode > TRACK_SPLIT_CROSS)
        return 0;
    int bar = barSize <= 0 ? 1 : barSize;
    int inner = innerSize <= 0 ? bar : innerSize;
    if (gripX == TRACK_DEFAULT && gripY == TRACK_DEFAULT)
        gripX = gripY = bar / 2;
    // Centres the drawn strip in the bar, rounding up: a bar of 7 with an inner size of 3 gives (7
    // - 3 + 1) / 2 = 2.
    if (centreOffset == TRACK_DEFAULT)
        centreOffset = mode == TRACK_SPLIT_CROSS ? 0 : (bar - inner + 1) / 2;
    bool moveX = mode != TRACK_SPLIT_HORIZONTAL_BAR, moveY = mode != TRACK_SPLIT_VERTICAL_BAR;
    int startX = mode == TRACK_SPLIT_CROSS ? static_cast<short>(LOWORD(start)) : start;
    int startY = mode == TRACK_SPLIT_CROSS ? static_cast<short>(HIWORD(start)) : start;
    // Bar positions in client coordinates, where the bars are drawn.
    int lowX = bounds->left + centreOffset, highX = bounds->right - inner;
    int lowY = bounds->top + centreOffset, highY = bounds->bottom - inner;
    int x = bounds->left + centreOffset + startX, y = bounds->top + centreOffset + startY;
    // x and y are captured by reference, so every call builds the bars at the current position.
    // Their order must stay fixed, because Draw pairs old and new frames by index.
    auto frames = [&] {
        std::vector<RECT> bars;
        if (moveY)
            bars.push_back(ToScreen(window, RECT{bounds->left, y, bounds->right, y + inner}));
        if (moveX)
            bars.push_back(ToScreen(window, RECT{x, bounds->top, x + inner, bounds->bottom}));
        return bars;
    };
    // Half the strip rounded up lets the two sides of the frame meet, so the bar looks filled.
    SIZE thickness = {(inner + 1) / 2, (inner + 1) / 2};

    DragSession session(window);
    if (!session.Begin())
        return 0;
    session.Draw(frames(), thickness);
    bool accepted = RunDrag(session, [&](POINT point) {
        if (moveX)
            x = Clamp(point.x - gripX, lowX, highX);
        if (moveY)
            y = Clamp(point.y - gripY, lowY, highY);
        session.Draw(frames(), thickness);
    });
    if (!accepted)
        return 0;
    // Clamped again because a release without any movement leaves the start position unchecked.
    // With bounds from 0, offset 2, start 50 and grip 3, a release at 90 gives x = 87 and a
    // distance of 87 - 0 - 2 - 50 = 35.
    int movedX = Clamp(x, lowX, highX) - bounds->left - centreOffset - startX;
    int movedY = Clamp(y, lowY, highY) - bounds->top - centreOffset - startY;
    // Each half is a signed 16-bit distance, so -5 is stored as 0xFFFB and the caller must extend
    // its sign.
    if (mode == TRACK_SPLIT_CROSS)
        return static_cast<int>(MAKELONG(static_cast<WORD>(movedX), static_cast<WORD>(movedY)));
    return mode == TRACK_SPLIT_VERTICAL_BAR ? movedX : movedY;
}

int64_t Track_MoveRect(HWND window, const RECT *rect, int startX, int startY)
{
    if (!rect)
        return 0;
    DragSession session(window);
    if (!session.Begin())
        return 0;
    POINT offset = {0, 0};
    session.Draw({*rect}, kFrame);
    bool accepted = RunDrag(session, [&](POINT point) {
        POINT screen = ToScreen(window, point);
        offset = {screen.x - startX, screen.y - startY};
        RECT moved = *rect;
        OffsetRect(&moved, offset.x, offset.y);
        session.Draw({moved}, kFrame);
    });
    if (!accepted)
        return 0;
    // Going through uint32_t keeps the sign of x out of the upper half: x = -1, y = 2 gives
    // 0x00000002FFFFFFFF. An accepted drag that ends where it began also returns 0.
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(offset.y)) << 32 |
                                static_cast<uint32_t>(offset.x));
}
