#include "WinKit/AutoScroll.h"
#include "WinKit/MouseTrack.h"

#include "Framework/Wnd.h"

#include "tests/Support/TestSupport.h"
#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A plain child window that records the scroll and button messages it
// receives; on its timer, or once the scroll messages are what a panning
// waits for, it posts Escape, which ends an auto-scroll run.
struct ScrollRecord {
    UINT message;
    WORD code;
    WORD position; // the low 16 bits the message holds
};
std::vector<ScrollRecord> scrolls;
std::vector<UINT> buttons;
bool escapeByTimer = false;
std::function<bool()> scrolledEnough; // none: only the timer ends the run

LRESULT CALLBACK ViewProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL || message == WM_VSCROLL) {
        scrolls.push_back({message, LOWORD(wParam), HIWORD(wParam)});
        if (scrolledEnough && scrolledEnough()) {
            scrolledEnough = nullptr;
            PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        }
    }
    if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK)
        buttons.push_back(message);
    if (message == WM_TIMER) {
        KillTimer(hwnd, wParam);
        PostMessageA(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        escapeByTimer = true;
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class TrackWindow {
public:
    explicit TrackWindow(DWORD scrollBars = 0)
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ViewProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QwTrackView";
        RegisterClassA(&wc);
        m_hwnd = CreateWindowExA(0, "QwTrackView", "", WS_CHILD | WS_VISIBLE | scrollBars, 0, 0, 300, 300,
                                 wktest::HostWindow(), nullptr, wc.hInstance, nullptr);
        scrolls.clear();
    }
    ~TrackWindow()
    {
        if (GetCapture() == m_hwnd)
            ReleaseCapture();
        DestroyWindow(m_hwnd);
    }
    HWND Hwnd() const { return m_hwnd; }
    POINT Screen(int x, int y) const
    {
        POINT p = {x, y};
        ClientToScreen(m_hwnd, &p);
        return p;
    }
    // Posts a message with a client position.
    void Post(UINT message, int x, int y, WPARAM wParam = 0) const
    {
        PostMessageA(m_hwnd, message, wParam, MAKELPARAM(x, y));
    }
    // Posts a mouse move to a client position and the left button's release there.
    void DragTo(int x, int y) const
    {
        Post(WM_MOUSEMOVE, x, y);
        Post(WM_LBUTTONUP, x, y);
    }

private:
    HWND m_hwnd;
};

void DropPending(HWND hwnd)
{
    MSG msg;
    while (PeekMessageA(&msg, hwnd, 0, 0, PM_REMOVE)) {
    }
}

} // namespace

TEST(MouseTrack, ResizeByTheGrabbedEdges)
{
    TrackWindow window;
    POINT origin = window.Screen(0, 0);
    RECT rect = {origin.x + 100, origin.y + 100, origin.x + 250, origin.y + 200};

    // Top-left corner moved by (-9, -4).
    window.Post(WM_MOUSEMOVE, 150, 150);
    window.DragTo(92, 97);
    RECT result = rect;
    ASSERT_EQ(1, Track_ResizeRect(window.Hwnd(), &result, origin.x + 101, origin.y + 101, 20, 20));
    EXPECT_EQ(origin.x + 91, result.left);
    EXPECT_EQ(origin.y + 96, result.top);
    EXPECT_EQ(rect.right, result.right);
    EXPECT_EQ(rect.bottom, result.bottom);
    EXPECT_NE(window.Hwnd(), GetCapture());

    // The right edge stops at the minimum width.
    result = rect;
    window.DragTo(0, 150);
    ASSERT_EQ(1, Track_ResizeRect(window.Hwnd(), &result, origin.x + 249, origin.y + 150, 60, 20));
    EXPECT_EQ(rect.left + 60, result.right);
    EXPECT_EQ(rect.top, result.top);

    // Escape cancels and keeps the rectangle; a start inside does not start;
    // a negative minimum width keeps the side edges.
    result = rect;
    window.Post(WM_MOUSEMOVE, 0, 0);
    window.Post(WM_KEYDOWN, 0, 0, VK_ESCAPE);
    EXPECT_EQ(0, Track_ResizeRect(window.Hwnd(), &result, origin.x + 101, origin.y + 101, 0, 0));
    EXPECT_EQ(rect.left, result.left);
    EXPECT_EQ(0, Track_ResizeRect(window.Hwnd(), &result, origin.x + 175, origin.y + 150, 0, 0));
    EXPECT_EQ(0, Track_ResizeRect(window.Hwnd(), &result, origin.x + 101, origin.y + 150, -1, 0));
}

TEST(MouseTrack, NothingStartsWhileAnotherWindowHasTheCapture)
{
    TrackWindow window, other;
    SetCapture(other.Hwnd());
    RECT rect = {0, 0, 100, 100};
    RECT bounds = {0, 0, 200, 200};
    EXPECT_EQ(0, Track_ResizeRect(window.Hwnd(), &rect, 1, 1, 0, 0));
    EXPECT_EQ(0, Track_SplitterDrag(window.Hwnd(), 0, &bounds, 50, TRACK_DEFAULT, TRACK_DEFAULT, 6, 0,
                                    TRACK_DEFAULT));
    EXPECT_EQ(0, Track_MoveRect(window.Hwnd(), &rect, 1, 1));
    EXPECT_EQ(other.Hwnd(), GetCapture());
    ReleaseCapture();
}

TEST(MouseTrack, SplitterDrag)
{
    TrackWindow window;
    RECT bounds = {0, 0, 200, 300};
    // A horizontal bar of 6 pixels from 100 to the mouse at 150 less the grip.
    window.DragTo(10, 150);
    EXPECT_EQ(47, Track_SplitterDrag(window.Hwnd(), TRACK_SPLIT_HORIZONTAL_BAR, &bounds, 100, TRACK_DEFAULT,
                                     TRACK_DEFAULT, 6, 0, TRACK_DEFAULT));
    // Kept inside the bounds less the bar.
    window.DragTo(500, 10);
    EXPECT_EQ(194 - 100, Track_SplitterDrag(window.Hwnd(), TRACK_SPLIT_VERTICAL_BAR, &bounds, 100, TRACK_DEFAULT,
                                            TRACK_DEFAULT, 6, 0, TRACK_DEFAULT));
    // The right button cancels.
    window.Post(WM_MOUSEMOVE, 10, 150);
    window.Post(WM_RBUTTONDOWN, 10, 150);
    EXPECT_EQ(0, Track_SplitterDrag(window.Hwnd(), TRACK_SPLIT_HORIZONTAL_BAR, &bounds, 100, TRACK_DEFAULT,
                                    TRACK_DEFAULT, 6, 0, TRACK_DEFAULT));
    // Both bars: positions and result packed x low, y high.
    window.DragTo(80, 100);
    int moved = Track_SplitterDrag(window.Hwnd(), TRACK_SPLIT_CROSS, &bounds, MAKELONG(50, 60), TRACK_DEFAULT,
                                   TRACK_DEFAULT, 6, 0, TRACK_DEFAULT);
    EXPECT_EQ(27, static_cast<short>(LOWORD(moved)));
    EXPECT_EQ(37, static_cast<short>(HIWORD(moved)));
    window.DragTo(10, 10);
    moved = Track_SplitterDrag(window.Hwnd(), TRACK_SPLIT_CROSS, &bounds, MAKELONG(50, 60), TRACK_DEFAULT,
                               TRACK_DEFAULT, 6, 0, TRACK_DEFAULT);
    EXPECT_EQ(-43, static_cast<short>(LOWORD(moved)));
    EXPECT_EQ(-53, static_cast<short>(HIWORD(moved)));
}

TEST(MouseTrack, MoveRectAndQuit)
{
    TrackWindow window;
    POINT origin = window.Screen(0, 0);
    RECT rect = {origin.x + 10, origin.y + 10, origin.x + 60, origin.y + 40};
    window.DragTo(30, 15);
    int64_t offset = Track_MoveRect(window.Hwnd(), &rect, origin.x + 20, origin.y + 20);
    EXPECT_EQ(10, static_cast<int32_t>(offset & 0xFFFFFFFF));
    EXPECT_EQ(-5, static_cast<int32_t>(offset >> 32));

    // A quit message cancels and stays for the caller's loop.
    window.Post(WM_MOUSEMOVE, 30, 15);
    PostQuitMessage(3);
    EXPECT_EQ(0, Track_MoveRect(window.Hwnd(), &rect, origin.x + 20, origin.y + 20));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(3u, msg.wParam);
    DropPending(window.Hwnd());
}

TEST(AutoScroll, DirectionAndSpeed)
{
    struct Case {
        int dx, dy, mode, direction, speed;
    } cases[] = {
        {100, 0, AUTOSCROLL_BOTH, AUTOSCROLL_RIGHT, 6},
        {-100, 0, AUTOSCROLL_BOTH, AUTOSCROLL_LEFT, 7},
        {0, 100, AUTOSCROLL_VERTICAL, AUTOSCROLL_DOWN, 6},
        {100, 0, AUTOSCROLL_VERTICAL, AUTOSCROLL_NONE, 0},
        {0, -100, AUTOSCROLL_HORIZONTAL, AUTOSCROLL_NONE, 0},
        {100, 100, AUTOSCROLL_BOTH, AUTOSCROLL_RIGHT_DOWN, 12},
        {100, -100, AUTOSCROLL_BOTH, AUTOSCROLL_RIGHT_UP, 13},
        {-100, 100, AUTOSCROLL_BOTH, AUTOSCROLL_LEFT_DOWN, 13},
        {-100, -100, AUTOSCROLL_BOTH, AUTOSCROLL_LEFT_UP, 14},
        {100, -100, AUTOSCROLL_HORIZONTAL, AUTOSCROLL_RIGHT, 6},
        {12, 15, AUTOSCROLL_BOTH, AUTOSCROLL_NONE, 0},
        {0, 0, AUTOSCROLL_BOTH, AUTOSCROLL_NONE, 0},
        {10, 300, AUTOSCROLL_BOTH, AUTOSCROLL_DOWN, 18},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.direction, AutoScroll_GetDirection(c.dx, c.dy, c.mode)) << c.dx << "," << c.dy << " " << c.mode;
        EXPECT_EQ(c.speed, AutoScroll_GetSpeed(c.dx, c.dy, c.mode)) << c.dx << "," << c.dy << " " << c.mode;
    }
}

TEST(AutoScroll, FullPositionFromTheLow16Bits)
{
    const struct {
        UINT position16;
        int reference, full;
    } cases[] = {
        {506, 500, 506},
        {0xFFFC, 3, -4},                  // a step up from the top
        {(70006 & 0xFFFF), 70000, 70006}, // beyond 16 bits
        {(69987 & 0xFFFF), 70000, 69987},
        {(65538 & 0xFFFF), 65530, 65538}, // across a multiple of 65536
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.full, AutoScroll_FullPosition(c.position16, c.reference)) << c.position16 << " near " << c.reference;
}

namespace {

// Where the window with its own bars stands: a line beyond 16 bits.
const int kLeft = 300, kTop = 70000;

// A window with its own scroll bars, scrolled to (kLeft, kTop).
class ScrolledWindow : public TrackWindow {
public:
    ScrolledWindow() : TrackWindow(WS_HSCROLL | WS_VSCROLL)
    {
        SetScrollRange(Hwnd(), SB_HORZ, 0, 1000, FALSE);
        SetScrollPos(Hwnd(), SB_HORZ, kLeft, FALSE);
        SetScrollRange(Hwnd(), SB_VERT, 0, 100000, FALSE);
        SetScrollPos(Hwnd(), SB_VERT, kTop, FALSE);
    }
};

int FullPosition(const ScrollRecord &r)
{
    return AutoScroll_FullPosition(r.position, r.message == WM_HSCROLL ? kLeft : kTop);
}

std::vector<ScrollRecord> ThumbTracks()
{
    std::vector<ScrollRecord> tracks;
    for (const ScrollRecord &r : scrolls)
        if (r.code == SB_THUMBTRACK)
            tracks.push_back(r);
    return tracks;
}

// Runs a panning from (150, 150) with one mouse move, ended by Escape
// once `enough` holds for the thumb-track records, or after `ms` when
// there is no such condition (a panning that must post nothing); returns
// the thumb-track records.  The worker steps every 200 ms of its own
// time, which a busy machine stretches: a run that must post is ended by
// what it posted, not by a time.
std::vector<ScrollRecord> Pan(TrackWindow &window, int mode, int x, int y, UINT ms,
                              const std::function<bool(const std::vector<ScrollRecord> &)> &enough = nullptr)
{
    scrolls.clear();
    if (enough)
        scrolledEnough = [&] { return enough(ThumbTracks()); };
    window.Post(WM_MOUSEMOVE, x, y);
    SetTimer(window.Hwnd(), 1, enough ? qwtest::kEventWaitMs : ms, nullptr);
    EXPECT_EQ(1, AutoScroll_Run(CWnd::FromHandle(window.Hwnd()), 150, 150, mode));
    KillTimer(window.Hwnd(), 1);
    scrolledEnough = nullptr;
    return ThumbTracks();
}

} // namespace

// The window does not scroll by the messages it gets, so every step
// counts from where it stands.
TEST(AutoScroll, WorkerPostsWhileRunningAndStopsWithTheRun)
{
    ScrolledWindow window;
    std::vector<ScrollRecord> tracks = Pan(window, AUTOSCROLL_VERTICAL, 150, 250, 0,
                                           [](const std::vector<ScrollRecord> &t) { return t.size() >= 2; });
    ASSERT_GE(tracks.size(), 2u);
    for (const ScrollRecord &r : tracks) {
        EXPECT_EQ(static_cast<UINT>(WM_VSCROLL), r.message);
        EXPECT_EQ(kTop + 6, FullPosition(r));
    }
    EXPECT_EQ(nullptr, GetDlgItem(window.Hwnd(), AUTOSCROLL_MARK_ID));
    EXPECT_NE(window.Hwnd(), GetCapture());

    // The final positions come after the run; the worker posts no more.
    size_t before = scrolls.size();
    wktest::RecordingParent::Pump();
    ASSERT_EQ(before + 2, scrolls.size());
    for (size_t i = before; i < before + 2; ++i) {
        EXPECT_EQ(SB_THUMBPOSITION, scrolls[i].code);
        EXPECT_EQ(scrolls[i].message == WM_HSCROLL ? kLeft : kTop, FullPosition(scrolls[i]));
    }
    Sleep(450);
    wktest::RecordingParent::Pump();
    EXPECT_EQ(before + 2, scrolls.size());

    // A second panning: sideways in vertical mode does not scroll.
    tracks = Pan(window, AUTOSCROLL_VERTICAL, 250, 150, 500);
    EXPECT_TRUE(tracks.empty());
    // Diagonal panning moves both ways.
    auto bothWays = [](const std::vector<ScrollRecord> &t) {
        bool horizontal = false, vertical = false;
        for (const ScrollRecord &r : t) {
            horizontal |= r.message == WM_HSCROLL && FullPosition(r) == kLeft + 13;
            vertical |= r.message == WM_VSCROLL && FullPosition(r) == kTop - 13;
        }
        return horizontal && vertical;
    };
    EXPECT_TRUE(bothWays(Pan(window, AUTOSCROLL_BOTH, 250, 50, 0, bothWays)));
    wktest::RecordingParent::Pump();

    EXPECT_EQ(0, AutoScroll_Run(CWnd::FromHandle(window.Hwnd()), 0, 0, 4));
    EXPECT_EQ(0, AutoScroll_Run(nullptr, 0, 0, AUTOSCROLL_BOTH));
}

// The release of the middle button that started the panning is passed on
// and ends nothing; the next press of any button, also as a double click,
// ends it and goes no further (the timer's Escape is only there so that a
// run that missed the press ends).
TEST(AutoScroll, TheNextPressEndsItNotTheRelease)
{
    ScrolledWindow window;
    for (UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_MBUTTONDBLCLK}) {
        escapeByTimer = false;
        buttons.clear();
        window.Post(WM_MOUSEMOVE, 150, 250);
        window.Post(WM_MBUTTONUP, 150, 250);
        window.Post(press, 150, 250);
        SetTimer(window.Hwnd(), 1, qwtest::kEventWaitMs, nullptr);
        EXPECT_EQ(1, AutoScroll_Run(CWnd::FromHandle(window.Hwnd()), 150, 150, AUTOSCROLL_BOTH));
        KillTimer(window.Hwnd(), 1);
        EXPECT_FALSE(escapeByTimer) << press;
        EXPECT_EQ(std::vector<UINT>{WM_MBUTTONUP}, buttons) << press;
        MSG left;
        EXPECT_FALSE(PeekMessageA(&left, window.Hwnd(), press, press, PM_NOREMOVE)) << press << " was left for after the run";
        EXPECT_NE(window.Hwnd(), GetCapture());
        wktest::RecordingParent::Pump();
    }
}

// A window without scroll bars gives the panning no position to move
// from: nothing is posted rather than a position counted from 0.
TEST(AutoScroll, NothingToScrollWithoutBars)
{
    TrackWindow window;
    EXPECT_TRUE(Pan(window, AUTOSCROLL_BOTH, 250, 250, 700).empty());
    wktest::RecordingParent::Pump();
    for (const ScrollRecord &r : scrolls)
        EXPECT_NE(SB_THUMBPOSITION, r.code);
}
