/*
 * Turns what a window shows on the screen into pixels that a test can count, search and compare,
 * and starts an editor whose text is ready to be looked at. Pixels are copied from the screen, so
 * the window has to be in front and painted first; OpenShownText waits for both. CaptureClient
 * then gives a shot in client coordinates, and the counting and searching functions cut the given
 * rectangle to that shot before they read it. For text in the menu font, a mask of ink is drawn
 * off screen and slid over a shot, or compared with another mask.
 */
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
    // A rectangle wholly outside the shot would come out with its right edge left of its left one;
    // it becomes empty instead, so that the callers' loops read nothing.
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
    // A COLORREF keeps red in its lowest byte, a pixel of a shot keeps blue there: RGB(255, 128,
    // 0) is 0x000080FF and becomes 0x00FF8000.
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
    // The size is set only once there are pixels, so a failed capture never claims an area that At
    // could not read.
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
    // The map runs in ascending order and only a greater count wins, so of two equally frequent
    // colours the one with the smaller pixel value is returned; without any ink it stays kNoInk.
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
    // A run of no rows would match everywhere in RunAt.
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
            // A bar 20 rows high starting at row 10 matches a minHeight of 15 at rows 10 to 15;
            // only row 10 is reported. The width limit keeps out filled areas of the same colour,
            // such as a wide block.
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
        // Twelve shots have eleven pauses between them: a span of 1100 ms gives 100 ms each.
        // Spreading them lets a blinking caret be caught in a shot where it is on.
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

InkMask MenuTextInk(const std::wstring &text)
{
    InkMask mask;
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return mask;
    HFONT font = CreateFontIndirectW(&metrics.lfMenuFont);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), (int)text.size(), &size);
    const int width = size.cx + 8, height = size.cy + 8;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first in memory; with 32 bits a pixel the rows have no
    // padding, so pixel (x, y) is at y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        RECT label = {4, 4, width, height - 4};
        DrawTextW(dc, text.c_str(), (int)text.size(), &label, DT_SINGLELINE | DT_VCENTER);
        // GDI may batch its drawing, so it must be flushed before the bits are read directly.
        GdiFlush();
        const DWORD *pixels = static_cast<const DWORD *>(bits);
        // Starts inside out, so the first ink pixel sets all four edges; right and bottom lie one
        // past the last ink. Ink is any pixel not pure white, smoothed edges included, and the
        // unused top byte is masked off. Text without ink leaves right at 0 and the mask empty.
        RECT box = {width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF) {
                    box = {std::min(box.left, (LONG)x), std::min(box.top, (LONG)y), std::max(box.right, (LONG)x + 1),
                           std::max(box.bottom, (LONG)y + 1)};
                }
        if (box.right > box.left) {
            mask.width = box.right - box.left;
            mask.height = box.bottom - box.top;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x)
                    mask.ink.push_back((pixels[y * width + x] & 0xFFFFFF) != 0xFFFFFF);
        }
        // A bitmap or font still selected into a device context must not be deleted, so the old
        // ones go back first.
        SelectObject(dc, oldBitmap);
    }
    if (bitmap)
        DeleteObject(bitmap);
    SelectObject(dc, oldFont);
    DeleteDC(dc);
    DeleteObject(font);
    return mask;
}

int MaskMismatch(const Screenshot &shot, DWORD background, const InkMask &mask)
{
    const int all = mask.width * mask.height;
    // Also the result when the mask fits nowhere in the shot: every pixel counts as wrong.
    int best = all;
    for (int top = 0; top + mask.height <= shot.height; ++top)
        for (int left = 0; left + mask.width <= shot.width; ++left) {
            // Counting stops after the row in which it reaches the best so far, since this
            // position can no longer improve on it.
            int differ = 0;
            for (int y = 0; y < mask.height && differ < best; ++y)
                for (int x = 0; x < mask.width; ++x)
                    differ += (shot.At(left + x, top + y) != background) != mask.At(x, y);
            best = std::min(best, differ);
        }
    return best;
}

int MaskDifference(const InkMask &a, const InkMask &b)
{
    int differ = 0;
    for (int y = 0; y < std::max(a.height, b.height); ++y)
        for (int x = 0; x < std::max(a.width, b.width); ++x) {
            // Both masks are aligned at their top left corners, and outside its own size a mask
            // counts as blank, so surplus ink of the larger one adds to the difference.
            const bool inA = x < a.width && y < a.height && a.At(x, y);
            const bool inB = x < b.width && y < b.height && b.At(x, y);
            differ += inA != inB;
        }
    return differ;
}

bool OpenShownText(EditorProcess &editor, const std::string &path, ShownText &shown)
{
    shown.frame = editor.StartShown("\"" + path + "\"");
    if (!shown.frame)
        return false;
    shown.view = GetDlgItem(shown.frame, AFX_IDW_PANE_FIRST);
    SetForegroundWindow(shown.frame);
    // A window behind another would yield the other one's pixels in a capture.
    if (!shown.view || !WaitFor([&] { return GetForegroundWindow() == shown.frame; }))
        return false;
    shown.cellHeight = HIWORD(SendWithin(shown.frame, WM_VIEW_REQUEST, VIEWREQ_GETCELLSIZE, 0));
    if (shown.cellHeight <= 0)
        return false;
    // The first line shows once the view has painted: its left half (the
    // view draws boxes of its own at its right edge) has ink.
    return WaitFor([&] {
        // The inner call leaves out no real colour and so finds the most frequent one, the paper;
        // the outer call then looks for anything else. A view still in one colour gives kNoInk,
        // and the wait goes on.
        const Screenshot shot = CaptureClient(shown.view);
        const RECT row = {0, 0, shot.width / 2, shown.cellHeight};
        return !shot.Empty() && DominantInk(shot, row, DominantInk(shot, row, kNoInk)) != kNoInk;
    });
}

} // namespace qwtest
