// The line-number margin drawn into a memory bitmap: where the number lands
// with and without an owner's width, and the width limits.
#include "Editor/View/LineMargin.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

const int kWidth = 64;
const int kHeight = 16;

// A 32-bit bitmap selected into a memory DC, with its pixels.
class MarginCanvas {
public:
    MarginCanvas()
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_pixels), nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
    }
    ~MarginCanvas()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC Dc() const { return m_dc; }
    // Columns [from, to) hold a pixel other than the margin's background.
    bool Inked(int from, int to) const
    {
        GdiFlush();
        for (int y = 0; y < kHeight; ++y)
            for (int x = from; x < to; ++x)
                if ((m_pixels[y * kWidth + x] & 0xFFFFFF) != 0xC0C0C0)
                    return true;
        return false;
    }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD *m_pixels = nullptr;
};

} // namespace

TEST(LineMargin, NumberPlacement)
{
    RECT margin = {0, 0, kWidth, kHeight};
    {
        MarginCanvas canvas;
        RECT text = LineMargin_Draw(canvas.Dc(), margin, "1", -1, nullptr);
        EXPECT_EQ(kWidth - 4, text.right);
        EXPECT_TRUE(canvas.Inked(kWidth - 20, kWidth - 4));
        EXPECT_FALSE(canvas.Inked(kWidth - 4, kWidth));
        EXPECT_FALSE(canvas.Inked(0, kWidth - 20));
    }
    {
        // An owner's width of 20 moves the number 24 pixels in.
        MarginCanvas canvas;
        RECT text = LineMargin_Draw(canvas.Dc(), margin, "1", 20, nullptr);
        EXPECT_EQ(kWidth - 24, text.right);
        EXPECT_TRUE(canvas.Inked(kWidth - 40, kWidth - 24));
        EXPECT_FALSE(canvas.Inked(kWidth - 24, kWidth));
    }
    {
        // The left layout starts the text after the width; the flag bit
        // itself moves nothing.
        MarginCanvas canvas;
        RECT text = LineMargin_Draw(canvas.Dc(), margin, "1", MARGIN_LAYOUT_LEFT | 8, nullptr);
        EXPECT_EQ(12, text.left);
        EXPECT_FALSE(canvas.Inked(0, 12));
        EXPECT_TRUE(canvas.Inked(12, 30));
    }
    {
        // An icon from the owner sits at the top left corner.
        MarginCanvas canvas;
        HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));  // IDI_APPLICATION
        ASSERT_NE(nullptr, icon);
        LineMargin_Draw(canvas.Dc(), margin, "", 20, icon);
        EXPECT_TRUE(canvas.Inked(0, 16));
        EXPECT_FALSE(canvas.Inked(40, kWidth));
    }
}

TEST(LineMargin, WidthLimits)
{
    EXPECT_EQ(1, LineMargin_ClampWidth(0));
    EXPECT_EQ(1, LineMargin_ClampWidth(-5));
    EXPECT_EQ(32, LineMargin_ClampWidth(32));
    EXPECT_EQ(256, LineMargin_ClampWidth(300));
}
