// The layout of a packed bitmap as the pixel functions need it: size, depth,
// row stride, colour table and pixel order conversions.
#pragma once

#include <windows.h>

#include <vector>

struct BitmapLayout {
    LONG width;
    LONG height;        // rows, always positive (bottom-up storage)
    WORD bitsPerPixel;
    DWORD compression;
    DWORD stride;       // bytes per row, padded to 4
    DWORD tableEntries; // colour-table entries for palette images, else 0
    DWORD *colors;      // colour table (or the three masks), behind the header
};

// Reads the header of a bitmap with positive width and height.  False for a
// null info or a header that has no rows or columns.
bool BitmapLayout_Read(const BITMAPINFO *info, BitmapLayout &layout);

// Bytes of the colour table or masks behind a header: 4 per entry for 8 bits
// or fewer (biClrUsed, or 2^bpp when that is 0 or larger), 12 for colour
// masks above 8 bits, else 0.  A bit count of 0 counts as 32.
DWORD BitmapLayout_TableSize(const BITMAPINFOHEADER &header);

// Reads a device bitmap as 1-bit rows (padded to 4 bytes, bottom-up) of the
// given size, as icon masks are read.
bool BitmapLayout_ReadMask(HDC dc, HBITMAP maskBitmap, LONG width, LONG height, std::vector<BYTE> &mask);

// Palette images of 1 to 8 bits without compression.
inline bool BitmapLayout_IsPalette(const BitmapLayout &layout)
{
    return layout.bitsPerPixel >= 1 && layout.bitsPerPixel <= 8 && layout.compression == BI_RGB;
}

// Uncompressed 24 or 32 bits per pixel.
inline bool BitmapLayout_IsTrueColor(const BitmapLayout &layout)
{
    return (layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32) &&
           (layout.compression == BI_RGB || layout.compression == BI_BITFIELDS);
}

// First byte of the row `y` counted from the top.
inline BYTE *BitmapLayout_Row(const BitmapLayout &layout, void *bits, LONG y)
{
    return static_cast<BYTE *>(bits) + static_cast<size_t>(layout.height - 1 - y) * layout.stride;
}

// A COLORREF (red lowest) in the order of pixels and colour tables (blue
// lowest); the top byte stays where it is.  The conversion is its own inverse.
inline DWORD Color_ToPixelOrder(DWORD color)
{
    return (color & 0xFF00FF00) | ((color & 0xFF) << 16) | ((color >> 16) & 0xFF);
}

// Whether a colour argument names a colour-table index (top byte 0x80).
inline bool Color_IsIndexForm(DWORD color)
{
    return (color & 0xFF000000) == 0x80000000;
}

// The caller's DC, or a screen DC fetched when first asked for and released
// at scope end (under Wine fetching the screen's DC costs more than making
// a bitmap).
class ScreenOrGivenDC {
public:
    explicit ScreenOrGivenDC(HDC given) : m_given(given) {}
    ~ScreenOrGivenDC()
    {
        if (m_screen)
            ReleaseDC(nullptr, m_screen);
    }
    ScreenOrGivenDC(const ScreenOrGivenDC &) = delete;
    ScreenOrGivenDC &operator=(const ScreenOrGivenDC &) = delete;
    HDC Get()
    {
        if (m_given)
            return m_given;
        if (!m_screen)
            m_screen = GetDC(nullptr);
        return m_screen;
    }

private:
    HDC m_given;
    HDC m_screen = nullptr;
};
