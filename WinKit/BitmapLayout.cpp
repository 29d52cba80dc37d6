/*
 * Reads the size, depth and colour table position of a packed bitmap from its header, and turns a
 * device bitmap into 1-bit mask rows. BitmapLayout_Read takes the table's length from
 * BitmapLayout_TableSize, so the two agree.
 */
#include "WinKit/BitmapLayout.h"

#include "WinKit/DibObject.h"

bool BitmapLayout_Read(const BITMAPINFO *info, BitmapLayout &layout)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER &header = info->bmiHeader;
    // Top-down bitmaps, which have a negative height, are refused here too.
    if (header.biWidth <= 0 || header.biHeight <= 0)
        return false;
    layout.width = header.biWidth;
    layout.height = header.biHeight;
    layout.bitsPerPixel = header.biBitCount;
    layout.compression = header.biCompression;
    layout.stride = Dib_Stride(header.biWidth, header.biBitCount);
    layout.tableEntries = header.biBitCount >= 1 && header.biBitCount <= 8
                              ? BitmapLayout_TableSize(header) / 4
                              : 0;
    layout.colors = reinterpret_cast<DWORD *>(const_cast<BYTE *>(reinterpret_cast<const BYTE *>(info)) +
                                              header.biSize);
    return true;
}

DWORD BitmapLayout_TableSize(const BITMAPINFOHEADER &header)
{
    WORD bitsPerPixel = header.biBitCount;
    if (bitsPerPixel == 0)
        return 0;
    if (bitsPerPixel > 8)
        return header.biCompression == BI_BITFIELDS ? 12 : 0;
    // A 4-bit header with biClrUsed 0 or 300 has 16 entries, 64 bytes; with biClrUsed 10 it has 40
    // bytes.
    DWORD entries = 1u << bitsPerPixel;
    if (header.biClrUsed != 0 && header.biClrUsed < entries)
        entries = header.biClrUsed;
    return 4 * entries;
}

bool BitmapLayout_ReadMask(HDC dc, HBITMAP maskBitmap, LONG width, LONG height, std::vector<BYTE> &mask)
{
    // GetDIBits writes a two-colour table behind a 1-bit header, so the structure needs room for
    // it.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
    } maskInfo = {};
    maskInfo.header = {sizeof(BITMAPINFOHEADER), width, height, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
    mask.assign(static_cast<size_t>(Dib_Stride(width, 1)) * static_cast<size_t>(height), 0);
    return GetDIBits(dc, maskBitmap, 0, static_cast<UINT>(height), mask.data(),
                     reinterpret_cast<BITMAPINFO *>(&maskInfo), DIB_RGB_COLORS) != 0;
}
