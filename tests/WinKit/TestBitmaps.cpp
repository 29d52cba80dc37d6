/*
 * Builds bitmaps in memory whose pixels the tests know, and drawing surfaces whose pixels they can
 * read back. PackedImage keeps header and table in one buffer and the pixels in another, which
 * Packed joins. Rows are stored bottom-up, but x and y count from the top left.
 */
#include "tests/WinKit/TestBitmaps.h"

#include <cstring>

namespace wktest {

PackedImage::PackedImage(int width, int height, int bitsPerPixel, std::vector<DWORD> table)
    : m_width(width), m_height(height), m_bpp(bitsPerPixel),
      m_stride(static_cast<size_t>((width * bitsPerPixel + 31) / 32 * 4))
{
    m_info.resize(sizeof(BITMAPINFOHEADER) + 4 * table.size());
    BITMAPINFOHEADER header = {sizeof(BITMAPINFOHEADER), width, height, 1, static_cast<WORD>(bitsPerPixel),
                               BI_RGB, static_cast<DWORD>(m_stride * height), 0, 0,
                               static_cast<DWORD>(table.size()), 0};
    std::memcpy(m_info.data(), &header, sizeof header);
    if (!table.empty())
        std::memcpy(Table(), table.data(), 4 * table.size());
    m_bits.assign(m_stride * height, 0);
}

std::vector<BYTE> PackedImage::Packed() const
{
    std::vector<BYTE> block(m_info);
    block.insert(block.end(), m_bits.begin(), m_bits.end());
    return block;
}

// Needs at least 8 bits per pixel, and nothing checks the range. With height 4, y = 0 is the
// stored row 3.
BYTE *PackedImage::Pixel(int x, int y)
{
    return m_bits.data() + static_cast<size_t>(m_height - 1 - y) * m_stride + static_cast<size_t>(x) * (m_bpp / 8);
}

DWORD PackedImage::Get(int x, int y) const
{
    // Starts at 0 because a 24-bit pixel fills only the low three bytes.
    DWORD value = 0;
    std::memcpy(&value, Pixel(x, y), m_bpp / 8);
    return value;
}

void PackedImage::Set(int x, int y, DWORD value)
{
    std::memcpy(Pixel(x, y), &value, m_bpp / 8);
}

void PackedImage::SetRow(int y, std::initializer_list<DWORD> pixels)
{
    int x = 0;
    for (DWORD value : pixels)
        Set(x++, y, value);
}

void PackedImage::Fill(DWORD value)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            Set(x, y, value);
}

DWORD Pixel32(const BITMAPINFO *info, const void *bits, int x, int y)
{
    const BITMAPINFOHEADER &header = info->bmiHeader;
    // The width can serve as row step because 32-bit rows have no padding.
    const auto *row = static_cast<const DWORD *>(bits) + static_cast<size_t>(header.biHeight - 1 - y) * header.biWidth;
    return row[x];
}

} // namespace wktest

#include "WinKit/DibObject.h"

namespace wktest {

Surface::Surface(int width, int height, COLORREF fill)
    : m_info(Dib_Create(nullptr, width, height, 32, nullptr)), m_dc(Dib_GetDC(m_info)), m_width(width),
      m_height(height)
{
    RECT all = {0, 0, width, height};
    HBRUSH brush = CreateSolidBrush(fill);
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
}

Surface::~Surface()
{
    Dib_Free(m_info);
}

COLORREF Surface::At(int x, int y) const
{
    // GDI may hold drawing calls back in a batch; they must be carried out before pixels are read.
    GdiFlush();
    return GetPixel(m_dc, x, y);
}

bool Surface::Bounds(COLORREF except, RECT &bounds) const
{
    GdiFlush();
    // Starts inside out, so the first differing pixel sets all four sides; if there is none, right
    // stays -1. Right and bottom are inclusive: a single pixel at (20, 3) gives 20, 3, 20, 3.
    bounds = {m_width, m_height, -1, -1};
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (GetPixel(m_dc, x, y) != except) {
                bounds.left = x < bounds.left ? x : bounds.left;
                bounds.top = y < bounds.top ? y : bounds.top;
                bounds.right = x > bounds.right ? x : bounds.right;
                bounds.bottom = y > bounds.bottom ? y : bounds.bottom;
            }
    return bounds.right >= 0;
}

} // namespace wktest
