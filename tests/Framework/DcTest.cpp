/*
 * Draws through CDC into an in-memory bitmap and reads single pixels back, so the results do not
 * depend on a visible window. MemoryCanvas holds the DC and a bitmap that starts out white; the
 * tests compare chosen pixels with expected colours or count the pixels that are no longer white.
 */
#include "Framework/Dc.h"

#include <gtest/gtest.h>

namespace {

const COLORREF kWhite = RGB(255, 255, 255);

// A memory DC drawing into a 32-bit bitmap of the given size.
class MemoryCanvas {
public:
    MemoryCanvas(int cx, int cy) : m_cx(cx), m_cy(cy)
    {
        dc.CreateCompatibleDC(nullptr);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = cx;
        bi.bmiHeader.biHeight = -cy;
        bi.bmiHeader.biPlanes = 1;
        // With 32 bits per pixel colours are kept exactly, so RGB(1, 2, 3) reads back unrounded.
        bi.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        bitmap.Attach(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        m_old = dc.SelectObject(&bitmap);
        // A new DIB section is all zero, that is black, so it is painted white before anything is
        // counted.
        dc.FillSolidRect(0, 0, cx, cy, kWhite);
    }
    // bitmap is declared after dc and so destroyed first; it has to leave the DC before that, as
    // GDI does not delete a bitmap that is still selected.
    ~MemoryCanvas() { dc.SelectObject(m_old); }

    // The area must lie inside the bitmap: GetPixel returns CLR_INVALID outside it, which would
    // count as non-white.
    int CountNonWhite(const RECT &area)
    {
        int n = 0;
        for (int y = area.top; y < area.bottom; y++)
            for (int x = area.left; x < area.right; x++)
                n += dc.GetPixel(x, y) != kWhite;
        return n;
    }
    int CountNonWhite() { return CountNonWhite(CRect(0, 0, m_cx, m_cy)); }

    CDC dc;
    CBitmap bitmap;

private:
    int m_cx, m_cy;
    CBitmap *m_old;
};

TEST(DcTest, ShapesAndColoursReachTheBitmap)
{
    MemoryCanvas canvas(40, 40);
    CDC &dc = canvas.dc;
    dc.FillSolidRect(CRect(2, 2, 6, 6), RGB(255, 0, 0));
    dc.Draw3dRect(CRect(10, 10, 20, 20), RGB(0, 0, 255), RGB(0, 255, 0));
    dc.SetPixel(25, 25, RGB(1, 2, 3));
    CBrush black(RGB(0, 0, 0));
    dc.FillRect(CRect(30, 0, 34, 4), &black);
    dc.PatBlt(0, 30, 4, 4, BLACKNESS);

    // Several probes sit on the last pixel inside a shape or the first one outside: PatBlt from
    // (0, 30) with 4 by 4 pixels ends at (3, 33), so (4, 33) is white.
    struct Probe {
        int x, y;
        COLORREF expected;
    } probes[] = {
        {2, 2, RGB(255, 0, 0)},   {5, 5, RGB(255, 0, 0)},   {6, 6, kWhite},          // right and bottom excluded
        {10, 10, RGB(0, 0, 255)}, {18, 10, RGB(0, 0, 255)}, {19, 10, RGB(0, 255, 0)}, // top edge
        {10, 18, RGB(0, 0, 255)}, {10, 19, RGB(0, 255, 0)}, {19, 19, RGB(0, 255, 0)}, // left and bottom
        {15, 15, kWhite},         {25, 25, RGB(1, 2, 3)},   {33, 3, RGB(0, 0, 0)},
        {3, 33, RGB(0, 0, 0)},    {4, 33, kWhite},
    };
    for (const Probe &p : probes)
        EXPECT_EQ(p.expected, dc.GetPixel(p.x, p.y)) << p.x << "," << p.y;
}

TEST(DcTest, TextIsMeasuredAndDrawnInTheTextColour)
{
    MemoryCanvas canvas(80, 30);
    CDC &dc = canvas.dc;
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Arial"));
    CFont *old = dc.SelectObject(&font);
    CSize one = dc.GetTextExtent("W", 1);
    CSize three = dc.GetTextExtent(CString("WWW"));
    EXPECT_GT(one.cx, 0);
    EXPECT_EQ(3 * one.cx, three.cx);
    TEXTMETRICA tm;
    ASSERT_TRUE(dc.GetTextMetrics(&tm));
    EXPECT_EQ(tm.tmHeight, one.cy);

    dc.SetTextColor(RGB(255, 0, 0));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(2, 2, CString("Wg"));
    int red = 0;
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 80; x++)
            red += dc.GetPixel(x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 10);
    CRect rc(0, 0, 80, 30);
    dc.FillSolidRect(&rc, kWhite);
    EXPECT_GT(dc.DrawText("Hallo", -1, &rc, DT_SINGLELINE | DT_CALCRECT), 0);
    EXPECT_GT(rc.Width(), one.cx);
    dc.SelectObject(old);
}

TEST(DcTest, DragRectangleMovesAndErasesWithoutTrace)
{
    MemoryCanvas canvas(60, 60);
    CDC &dc = canvas.dc;
    CSize thick(4, 4);
    CRect first(5, 5, 30, 30), second(20, 20, 50, 50), none(0, 0, 0, 0);

    // Without a previous rectangle this only draws. The frame is 4 pixels thick and covers 5 to 8
    // and 26 to 29 on each axis, so the probed 10 to 24 stay white.
    dc.DrawDragRect(&first, thick, nullptr, thick);
    int drawn = canvas.CountNonWhite();
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(0, canvas.CountNonWhite(CRect(10, 10, 25, 25))); // the inside stays untouched

    dc.DrawDragRect(&second, thick, &first, thick);
    EXPECT_EQ(0, canvas.CountNonWhite(CRect(5, 5, 20, 9))); // the first frame's top edge is gone
    EXPECT_GT(canvas.CountNonWhite(CRect(20, 46, 50, 50)), 0);

    // An empty rectangle of zero thickness draws nothing new, so only the last frame is erased.
    dc.DrawDragRect(&none, CSize(0, 0), &second, thick);
    EXPECT_EQ(0, canvas.CountNonWhite());
}

} // namespace
