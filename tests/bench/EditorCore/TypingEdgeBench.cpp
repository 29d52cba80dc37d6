// Prints what a typed character costs in a text view window, painting
// included: on a short line, and at the end of a line that runs past the
// window's right edge, where the view must scroll sideways.  Beside the time
// a key takes it prints the area of the text rows the view repainted for
// it.  Needs a display; prints figures and never fails on a time.
#include "tests/bench/BenchClock.h"
#include "Editor/Edit/LineStore.h"
#include "Editor/View/TextView.h"

#include "Framework/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// A text view that adds up the area of the rows it paints.
class CCountingView : public CTextView {
public:
    CCountingView() : CTextView(LINE_LENGTH_MAX, LINE_COUNT_MAX, 0, "TypingEdgeBench") {}
    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int columns, unsigned flags) override
    {
        pixels += (long long)(rect.right - rect.left) * (rect.bottom - rect.top);
        return CTextView::PrintLine(pDC, rect, line, firstColumn, columns, flags);
    }
    long long pixels = 0;
};

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

struct Figures {
    double milliseconds; // a key, the middle of the runs
    double pixels;       // repainted a key
    int scrolls;         // keys that scrolled the view sideways
    double scrollMilliseconds; // each of those
};

// Types keys at the end of line 20 of a text whose lines are `columns`
// wide, with the caret there first and everything painted.
Figures TypeAtLineEnd(HWND parent, int columns, int keys)
{
    const Figures none = {-1, 0, 0, 0};
    CCountingView *view = new CCountingView;
    RECT rect = {0, 0, 600, 400};
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        delete view;
        return none;
    }
    std::string line;
    for (int i = 0; i < columns; ++i)
        line += static_cast<char>(i % 10 == 9 ? ' ' : 'a' + i % 26);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += line + "\r\n";
    view->InsertText(text.data(), 0, 0, TEXT_AS_LINES, static_cast<int>(text.size()));
    view->SetFocus();
    // Short runs vary much on a busy machine: the middle of many.
    std::vector<double> runs(keys < 100 ? 15 : 5);
    long long pixels = 0;
    int scrolls = 0;
    double scrolling = 0;
    for (double &run : runs) {
        view->SetCursorPos(columns, 20, 0);
        view->UpdateWindow();
        Pump();
        view->pixels = 0;
        scrolls = 0;
        scrolling = 0;
        LARGE_INTEGER start = BenchNow();
        for (int i = 0; i < keys; ++i) {
            const CPoint origin = view->GetScrollOrigin();
            LARGE_INTEGER key = BenchNow();
            view->SendMessageA(WM_CHAR, static_cast<WPARAM>("typed "[i % 6]), 1);
            Pump();
            if (view->GetScrollOrigin() != origin) {
                ++scrolls;
                scrolling += SecondsSince(key) * 1e3;
            }
        }
        run = SecondsSince(start) * 1e3 / keys;
        pixels = view->pixels;
        view->UndoRedo(-keys);
    }
    view->DestroyWindow();
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    return Figures{runs[runs.size() / 2], double(pixels) / keys, scrolls, scrolls ? scrolling / scrolls : 0};
}

} // namespace

int main()
{
    CWinApp app;
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    // The short line stays well inside the window.
    const Figures shortLine = TypeAtLineEnd(parent, 10, 40);
    if (shortLine.milliseconds < 0) {
        printf("no window could be made (a display is needed)\n");
        return 1;
    }
    const int keys = 300;
    const Figures pastEdge = TypeAtLineEnd(parent, 200, keys);
    printf("typing on a short line:             %6.3f ms a key, %8.0f pixels repainted a key\n",
           shortLine.milliseconds, shortLine.pixels);
    printf("typing past the window's right edge: %6.3f ms a key, %8.0f pixels repainted a key (%.2fx the time); "
           "%d of %d keys scrolled, %.3f ms each\n",
           pastEdge.milliseconds, pastEdge.pixels, pastEdge.milliseconds / shortLine.milliseconds, pastEdge.scrolls, keys,
           pastEdge.scrollMilliseconds);
    DestroyWindow(parent);
    return 0;
}
