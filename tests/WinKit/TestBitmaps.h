// Small packed bitmaps with known pixels for the pixel, loading and
// resampling tests.
#pragma once

#include <windows.h>

#include <initializer_list>
#include <vector>

namespace wktest {

// A packed bitmap in memory: header, colour table, and separately its
// pixels (bottom-up rows, as stored).
class PackedImage {
public:
    PackedImage(int width, int height, int bitsPerPixel, std::vector<DWORD> table = {});

    BITMAPINFO *Info() { return reinterpret_cast<BITMAPINFO *>(m_info.data()); }
    void *Bits() { return m_bits.data(); }
    DWORD *Table() { return reinterpret_cast<DWORD *>(m_info.data() + sizeof(BITMAPINFOHEADER)); }
    std::vector<BYTE> &Pixels() { return m_bits; }
    // The header, table and pixels in one block, as a resource holds them.
    std::vector<BYTE> Packed() const;

    // Pixels of a 32-bit (or 24-bit, low 24 bits) image, row counted from the top.
    DWORD Get(int x, int y) const;
    void Set(int x, int y, DWORD value);
    // The pixels of row y from the left, as many as given.
    void SetRow(int y, std::initializer_list<DWORD> pixels);
    void Fill(DWORD value);

private:
    BYTE *Pixel(int x, int y);
    const BYTE *Pixel(int x, int y) const { return const_cast<PackedImage *>(this)->Pixel(x, y); }
    int m_width, m_height, m_bpp;
    size_t m_stride;
    std::vector<BYTE> m_info;
    std::vector<BYTE> m_bits;
};

// The pixel of a 32-bit DibObject or packed bitmap, row counted from the top.
DWORD Pixel32(const BITMAPINFO *info, const void *bits, int x, int y);

} // namespace wktest

namespace wktest {

// A 32-bit drawing surface (a DibObject with its memory DC) filled with one
// colour; pixels are read back as COLORREF values.
class Surface {
public:
    Surface(int width, int height, COLORREF fill);
    ~Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    HDC Dc() const { return m_dc; }
    COLORREF At(int x, int y) const;
    // Columns (or rows) that hold any colour other than `except`.
    bool Bounds(COLORREF except, RECT &bounds) const;

private:
    BITMAPINFO *m_info;
    HDC m_dc;
    int m_width, m_height;
};

} // namespace wktest
