// Prints what paging and jumping to the end cost in a cell view of a
// million lines against one of a hundred: the view paints only its visible
// rows, so both should cost the same.
#include "Editor/View/AnsiView.h"

#include "Framework/WinApp.h"

#include <cstdio>

namespace {

// A view whose lines all show the same text, so the line count is the only thing that differs
// between the two measurements.
class CFixedLinesView : public CAnsiView {
public:
    CFixedLinesView() : CAnsiView("Bench", 200, 0) {}
    int PrintLine(CDC *pDC, const RECT &rect, int line, int firstColumn, int, unsigned flags) override
    {
        static const char kText[] = "    int value = compute(alpha, beta); // a typical line of code";
        // All entries are zero, so the array is passed from its start whatever firstColumn is.
        static unsigned short attributes[sizeof(kText)] = {};
        // The terminator is not counted: 63 characters less a firstColumn of 10 leave 53 to draw.
        // A column at or past the end gives zero or less and draws nothing.
        int count = (int)sizeof(kText) - 1 - firstColumn;
        if (line >= GetLineCount() || count <= 0)
            return 0;
        // The mask clears the low 12 bits of flags before drawing.
        return DrawCells(pDC, rect, kText + firstColumn, attributes, count, flags & 0xFFFFF000, 4) / GetCellWidth();
    }
};

// Multiplies before dividing by the ticks per second: 25,000 ticks at 10,000,000 per second give
// 2.5 ms.
double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return double(to.QuadPart - from.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// Returns the mean milliseconds of one round of three scrolls, or -1 when the parent is null or
// the view can't be created.
double PageThrough(HWND parent, int lines)
{
    CFixedLinesView *view = new CFixedLinesView;
    RECT rect = {0, 0, 600, 400};
    if (!parent || !view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        delete view;
        return -1;
    }
    view->SetLineCount(lines);
    LARGE_INTEGER t0, t1;
    QueryPerformanceCounter(&t0);
    const int pages = 200;
    for (int i = 0; i < pages; ++i) {
        view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        view->ScrollTo(0, lines);
        // Going back to the top makes every round start from the same position, so each page down
        // covers the same lines.
        view->ScrollTo(0, 0);
    }
    QueryPerformanceCounter(&t1);
    view->DestroyWindow();
    return Milliseconds(t0, t1) / pages;
}

} // namespace

int main()
{
    CWinApp app;
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    double small = PageThrough(parent, 100);
    // A real mean can't be negative, so this catches only the -1 of a failed creation.
    if (small < 0) {
        printf("no window could be made (a display is needed)\n");
        return 1;
    }
    printf("page down, jump to the end and back, 100 lines:       %.3f ms\n", small);
    printf("page down, jump to the end and back, 1000000 lines:   %.3f ms\n", PageThrough(parent, 1000000));
    DestroyWindow(parent);
    return 0;
}
