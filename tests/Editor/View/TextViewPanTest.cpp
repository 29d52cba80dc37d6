// Middle-button panning of a real text view, driven by real mouse input:
// one middle click starts it where the view stands, it follows the mouse
// down and then up at the toolkit's speeds with the button released, and
// the next click ends it where it got to, also where the first line lies
// beyond 16 bits.
#include "Editor/View/TextView.h"

#include "Framework/ScrollBar.h"
#include "WinKit/AutoScroll.h"

#include "tests/Editor/ViewHost.h"
#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// Polls `condition` from the driver's thread (the view's thread is busy
// in the panning's loop) until it holds or the event bound has passed.
template <class Condition>
bool PollForMs(Condition condition, DWORD bound)
{
    for (DWORD waited = 0; waited < bound; waited += 10) {
        if (condition())
            return true;
        Sleep(10);
    }
    return condition();
}

template <class Condition>
bool PollFor(Condition condition)
{
    return PollForMs(condition, qwtest::kEventWaitMs);
}

// Moves the mouse to `at`, and again by one pixel between `at` and the
// pixel beside it every 200 ms until `condition` holds or the event bound
// has passed, as a hand on a mouse does.  Under Wine a pointer motion that
// the X server reports late may put an older position after the new one in
// the view's queue; the panning follows the last move it is told of, so a
// single move may be lost on a starved machine, but not a hand that goes on.
template <class Condition>
bool HoldMouseNear(POINT at, Condition condition)
{
    for (DWORD waited = 0; waited < qwtest::kEventWaitMs; waited += 200) {
        qwtest::SendMouse({at.x + static_cast<LONG>((waited / 200) % 2), at.y}, 0);
        if (PollForMs(condition, 200))
            return true;
    }
    return condition();
}

// The window with the keyboard focus in the thread of `window`.
HWND FocusOf(HWND window)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// What the driver saw of the view's first line while it panned.
struct PanRun {
    bool started = false;
    std::vector<int> down; // first lines seen while the mouse stood below the start
    std::string downEnded; // what stood when the wait for the steps down ended
    bool turnedUp = false;
    int peak = 0;
    bool ended = false;
    int atEnd = 0;         // the first line once the panning had ended
    std::atomic<bool> done{false};
};

// Clicks the middle button at `start`, holds the mouse 100 pixels down
// until the view has gone three steps, then 100 pixels up until it has come
// back three steps, and clicks the left button there.
void DrivePanning(HWND view, HWND verticalBar, POINT start, int firstLine, PanRun &run)
{
    auto firstShown = [&] {
        SCROLLINFO info = {};
        info.cbSize = sizeof info;
        info.fMask = SIF_POS;
        GetScrollInfo(verticalBar, SB_CTL, &info);
        return info.nPos;
    };
    auto panning = [&] { return GetDlgItem(view, AUTOSCROLL_MARK_ID) != nullptr; };
    const int downStep = AutoScroll_GetSpeed(0, 100, AUTOSCROLL_BOTH);
    const int upStep = AutoScroll_GetSpeed(0, -100, AUTOSCROLL_BOTH);

    qwtest::SendMouse(start, 0);
    qwtest::SendMouse(start, MOUSEEVENTF_MIDDLEDOWN);
    qwtest::SendMouse(start, MOUSEEVENTF_MIDDLEUP);
    run.started = PollFor(panning);
    if (run.started) {
        HoldMouseNear({start.x, start.y + 100}, [&] {
            const int line = firstShown();
            if (run.down.empty() || run.down.back() != line)
                run.down.push_back(line);
            return line >= firstLine + 3 * downStep;
        });
        POINT cursor = {};
        GetCursorPos(&cursor);
        run.downEnded = std::string("panning ") + (panning() ? "on" : "off") + ", cursor at " +
                        std::to_string(cursor.x - start.x) + "," + std::to_string(cursor.y - start.y) +
                        " from the start, foreground " + std::to_string((INT_PTR)GetForegroundWindow()) +
                        ", focus " + std::to_string((INT_PTR)FocusOf(view)) +
                        " (view " + std::to_string((INT_PTR)view) + ")";
        run.peak = firstShown();
        run.turnedUp = HoldMouseNear({start.x, start.y - 100}, [&] { return firstShown() <= run.peak - 3 * upStep; });
    }
    const POINT end = {start.x, start.y - 100};
    qwtest::SendMouse(end, MOUSEEVENTF_LEFTDOWN);
    qwtest::SendMouse(end, MOUSEEVENTF_LEFTUP);
    run.ended = PollFor([&] { return !panning(); });
    run.atEnd = firstShown();
    // A panning that the click missed is ended all the same, so that the
    // test fails rather than waits.
    if (!run.ended)
        PostMessageA(view, WM_KEYDOWN, VK_ESCAPE, 0);
    run.done = true;
}

class PanView : public qwtest::ViewHostTest {};

TEST_F(PanView, OneClickPansFromWhereTheViewStandsUntilTheNextClick)
{
    const struct {
        int lines, firstLine;
    } cases[] = {{2000, 1000}, {140000, 100000}};
    for (const auto &c : cases) {
        CTextView *view = host.Place(new CTextView(256, 200000, 0, "PanTest"), 400, 300);
        ASSERT_NE(nullptr, view);
        std::string text;
        for (int line = 0; line < c.lines; ++line)
            text += "Zeile " + std::to_string(line) + "\r\n";
        view->InsertText(text.data(), 0, 0, TEXT_AS_LINES, static_cast<int>(text.size()));
        view->ScrollTo(0, c.firstLine);
        view->UpdateWindow();
        ASSERT_EQ(c.firstLine, view->GetScrollOrigin().y);
        HWND verticalBar = view->GetScrollBarCtrl(SB_VERT)->m_hWnd;

        // The mouse goes to the window that has the capture only while its
        // thread's window is the foreground window; else to the window the
        // system finds under the pointer, which may be another one.
        SetForegroundWindow(host.Parent());
        ASSERT_TRUE(qwtest::WaitFor([&] { return GetForegroundWindow() == host.Parent(); })) << c.lines;

        POINT start = {view->GetMarginWidth() + 120, 140};
        ClientToScreen(view->m_hWnd, &start);
        PanRun run;
        std::thread driver(DrivePanning, view->m_hWnd, verticalBar, start, c.firstLine, std::ref(run));
        // The driver waits for four events at most; it reads the bar of
        // this thread, so this thread pumps until the driver is done.
        const bool driven = qwtest::WaitFor([&] { return run.done.load(); }, 4 * qwtest::kEventWaitMs);
        driver.join();
        host.Pump();
        ASSERT_TRUE(driven) << c.lines;

        ASSERT_TRUE(run.started) << c.lines;
        // Down by whole steps from where the view stood, never elsewhere.
        const int downStep = AutoScroll_GetSpeed(0, 100, AUTOSCROLL_BOTH);
        ASSERT_FALSE(run.down.empty());
        EXPECT_GE(run.down.back(), c.firstLine + 3 * downStep) << c.lines << ": " << run.downEnded;
        for (int line : run.down) {
            EXPECT_GE(line, c.firstLine) << c.lines;
            EXPECT_EQ(0, (line - c.firstLine) % downStep) << line << " of " << c.lines;
        }
        EXPECT_TRUE(run.turnedUp) << c.lines;
        EXPECT_LT(run.atEnd, run.peak) << c.lines;
        // The left click ends the panning; the view keeps its place (a step
        // posted just before the end may still arrive) and moves no more
        // although the mouse stays away from the start.
        EXPECT_TRUE(run.ended) << c.lines;
        const int shown = view->GetScrollOrigin().y;
        EXPECT_LE(std::abs(shown - run.atEnd), AutoScroll_GetSpeed(0, -100, AUTOSCROLL_BOTH)) << c.lines;
        Sleep(600); // three of the worker's steps
        host.Pump();
        EXPECT_EQ(shown, view->GetScrollOrigin().y) << c.lines;
        view->DestroyWindow();
        host.Pump();
    }
}

} // namespace
