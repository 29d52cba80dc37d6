#include "tests/e2e/ScreenCheck.h"

#include "tests/e2e/EditorProcess.h"
#include "tests/Support/ScreenPixels.h"

#include "Editor/App/InstanceRequest.h"
#include "Editor/View/TextView.h"
#include "Framework/AfxRes.h"

#include <algorithm>
#include <map>

namespace qwtest {

namespace {

// The rectangle cut to the shot.
RECT Inside(const Screenshot &shot, const RECT &rect)
{
    RECT cut = {std::max(0L, (LONG)rect.left), std::max(0L, (LONG)rect.top), std::min((LONG)shot.width, rect.right),
                std::min((LONG)shot.height, rect.bottom)};
    if (cut.right < cut.left)
        cut.right = cut.left;
    if (cut.bottom < cut.top)
        cut.bottom = cut.top;
    return cut;
}

// Whether column x holds a run of at least minHeight pixels of the colour
// starting at row y (inside the rectangle).
bool RunAt(const Screenshot &shot, const RECT &cut, int x, int y, DWORD colour, int minHeight)
{
    if (y + minHeight > cut.bottom)
        return false;
    for (int row = y; row < y + minHeight; ++row)
        if (shot.At(x, row) != colour)
            return false;
    return true;
}

} // namespace

DWORD PixelOf(COLORREF colour)
{
    return (DWORD)GetRValue(colour) << 16 | (DWORD)GetGValue(colour) << 8 | GetBValue(colour);
}

Screenshot CaptureClient(HWND window)
{
    Screenshot shot;
    RECT client;
    if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0)
        return shot;
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    const RECT onScreen = {origin.x, origin.y, origin.x + client.right, origin.y + client.bottom};
    shot.pixels = ScreenPixels(onScreen);
    if (!shot.pixels.empty()) {
        shot.width = client.right;
        shot.height = client.bottom;
    }
    return shot;
}

int InkPixels(const Screenshot &shot, const RECT &rect, DWORD background)
{
    const RECT cut = Inside(shot, rect);
    int ink = 0;
    for (int y = cut.top; y < cut.bottom; ++y)
        for (int x = cut.left; x < cut.right; ++x)
            ink += shot.At(x, y) != background;
    return ink;
}

DWORD DominantInk(const Screenshot &shot, const RECT &rect, DWORD background)
{
    const RECT cut = Inside(shot, rect);
    std::map<DWORD, int> counts;
    for (int y = cut.top; y < cut.bottom; ++y)
        for (int x = cut.left; x < cut.right; ++x)
            if (shot.At(x, y) != background)
                ++counts[shot.At(x, y)];
    DWORD best = kNoInk;
    int bestCount = 0;
    for (const auto &entry : counts)
        if (entry.second > bestCount) {
            best = entry.first;
            bestCount = entry.second;
        }
    return best;
}

int CountColour(const Screenshot &shot, const RECT &rect, DWORD colour)
{
    const RECT cut = Inside(shot, rect);
    int count = 0;
    for (int y = cut.top; y < cut.bottom; ++y)
        for (int x = cut.left; x < cut.right; ++x)
            count += shot.At(x, y) == colour;
    return count;
}

std::vector<POINT> CaretBars(const Screenshot &shot, const RECT &rect, DWORD colour, int minHeight, int maxWidth)
{
    const RECT cut = Inside(shot, rect);
    std::vector<POINT> bars;
    if (minHeight < 1)
        return bars;
    for (int y = cut.top; y + minHeight <= cut.bottom; ++y) {
        for (int x = cut.left; x < cut.right;) {
            if (!RunAt(shot, cut, x, y, colour, minHeight)) {
                ++x;
                continue;
            }
            int end = x + 1;
            while (end < cut.right && RunAt(shot, cut, end, y, colour, minHeight))
                ++end;
            // A run that also starts one row higher was counted there.
            const bool counted = y > cut.top && RunAt(shot, cut, x, y - 1, colour, minHeight);
            if (end - x <= maxWidth && !counted)
                bars.push_back({x, y});
            x = end;
        }
    }
    return bars;
}

std::vector<POINT> CaretBarsSeen(HWND window, const RECT &rect, DWORD colour, int minHeight, int maxWidth,
                                 DWORD spanMs)
{
    const int kShots = 12;
    std::vector<POINT> seen;
    for (int i = 0; i < kShots; ++i) {
        if (i)
            Sleep(spanMs / (kShots - 1));
        for (const POINT &bar : CaretBars(CaptureClient(window), rect, colour, minHeight, maxWidth)) {
            const bool known = std::any_of(seen.begin(), seen.end(), [&](const POINT &p) {
                return p.x == bar.x && p.y == bar.y;
            });
            if (!known)
                seen.push_back(bar);
        }
    }
    return seen;
}

bool OpenShownText(EditorProcess &editor, const std::string &path, ShownText &shown)
{
    shown.frame = editor.StartShown("\"" + path + "\"");
    if (!shown.frame)
        return false;
    shown.view = GetDlgItem(shown.frame, AFX_IDW_PANE_FIRST);
    SetForegroundWindow(shown.frame);
    if (!shown.view || !WaitFor([&] { return GetForegroundWindow() == shown.frame; }))
        return false;
    shown.cellHeight = HIWORD(SendWithin(shown.frame, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0));
    if (shown.cellHeight <= 0)
        return false;
    // The first line shows once the view has painted: its left half (the
    // view draws boxes of its own at its right edge) has ink.
    return WaitFor([&] {
        const Screenshot shot = CaptureClient(shown.view);
        const RECT row = {0, 0, shot.width / 2, shown.cellHeight};
        return !shot.Empty() && DominantInk(shot, row, DominantInk(shot, row, kNoInk)) != kNoInk;
    });
}

} // namespace qwtest
