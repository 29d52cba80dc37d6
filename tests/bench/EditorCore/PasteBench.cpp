// Prints what pasting 1 MB and 10 MB of text from the real clipboard into a
// text view costs (clipboard read, insertion as one undo step, colouring):
// the work grows with the text, so ten times the text should take about ten
// times as long.
#include "Editor/View/TextView.h"

#include "Editor/Clip/ClipText.h"

#include "Framework/AfxRes.h"
#include "Framework/WinApp.h"
#include "tests/bench/BenchClock.h"

#include <cstdio>
#include <string>

namespace {

bool PutText(HWND owner, const std::wstring &text)
{
    return ClipText_Put(owner, text.c_str(), (int)text.size()) == CLIPTEXT_OK;
}

// Seconds for one paste of `megabytes` into an empty view; -1 on failure.
double Paste(HWND parent, int megabytes)
{
    const std::wstring line = L"    int value = compute(alpha, beta); // a typical line of code\r\n";
    std::wstring text;
    const size_t bytes = (size_t)megabytes << 20;
    text.reserve(bytes + line.size());
    while (text.size() < bytes)
        text += line;
    if (!PutText(parent, text))
        return -1;
    CTextView *view = new CTextView(2048, 4000000, 0, "PasteBench");
    RECT rect = {0, 0, 600, 400};
    if (!view->Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, CWnd::FromHandle(parent), 1)) {
        delete view;
        return -1;
    }
    const LARGE_INTEGER start = BenchNow();
    view->SendMessage(WM_COMMAND, ID_EDIT_PASTE, 0);
    const double seconds = SecondsSince(start);
    const bool complete = view->GetLineCount() >= (int)(text.size() / line.size());
    view->DestroyWindow();
    return complete ? seconds : -1;
}

} // namespace

int main()
{
    CWinApp app;
    HWND parent = CreateWindowExA(0, "STATIC", "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr,
                                  nullptr, nullptr, nullptr);
    const double small = Paste(parent, 1);
    const double large = Paste(parent, 10);
    if (small < 0 || large < 0) {
        printf("the paste did not complete (a display and the clipboard are needed)\n");
        return 1;
    }
    printf("paste  1 MB from the clipboard: %.3f s\n", small);
    printf("paste 10 MB from the clipboard: %.3f s\n", large);
    printf("ratio: %.2f\n", large / small);
    DestroyWindow(parent);
    return 0;
}
