/*
 * Edits packed bitmap pixels or colour tables in place, and builds a new bitmap object from an
 * icon. The operations that edit or read an image first classify it through FormatOf, which also
 * fills a BitmapLayout, and then branch into palette, 24-bit and 32-bit handling. Where a palette
 * operation changes colours, it rewrites table entries and leaves the indices alone; masks and
 * single-pixel writes change the indices instead. Colour arguments arrive with red lowest and are
 * turned into pixel order, blue lowest, before they are compared or stored. No state is kept
 * between calls, so system colours are read afresh each time.
 */
#include "WinKit/BitmapPixels.h"

#include "WinKit/BitmapLayout.h"
#include "WinKit/DibObject.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

enum class Format { Unsupported, Palette, Rgb24, Rgb32 };

// The layout may be used only when the result is not Unsupported, because null bits return before
// it is filled. Callers drop Unsupported first, which is why the default branch of their switches
// means Rgb32.
Format FormatOf(const BITMAPINFO *info, const void *bits, BitmapLayout &layout)
{
    if (!bits || !BitmapLayout_Read(info, layout))
        return Format::Unsupported;
    if (BitmapLayout_IsPalette(layout))
        return Format::Palette;
    if (!BitmapLayout_IsTrueColor(layout))
        return Format::Unsupported;
    return layout.bitsPerPixel == 24 ? Format::Rgb24 : Format::Rgb32;
}

DWORD Read24(const BYTE *p)
{
    // Bytes lie blue, green, red, so the result is 0x00RRGGBB. The top byte is 0, so a value
    // compared with it must be cut to 24 bits first.
    return p[0] | (p[1] << 8) | (p[2] << 16);
}

void Write24(BYTE *p, DWORD value)
{
    p[0] = static_cast<BYTE>(value);
    p[1] = static_cast<BYTE>(value >> 8);
    p[2] = static_cast<BYTE>(value >> 16);
}

// Calls visit(pixel) for every pixel of a 24-bit (BYTE *) or 32-bit
// (DWORD *) image, row by row.
template <typename Visit>
void ForEach24(const BitmapLayout &layout, void *bits, Visit visit)
{
    // Each row starts at a multiple of the stride, which skips the padding: a row 3 pixels wide
    // has 9 bytes of colour but takes 12.
    for (LONG row = 0; row < layout.height; ++row) {
        BYTE *p = static_cast<BYTE *>(bits) + static_cast<size_t>(row) * layout.stride;
        for (LONG x = 0; x < layout.width; ++x, p += 3)
            visit(p);
    }
}

template <typename Visit>
void ForEach32(const BitmapLayout &layout, void *bits, Visit visit)
{
    auto *p = static_cast<DWORD *>(bits);
    // Rows of 4-byte pixels need no padding, so the whole image is walked as one run without the
    // stride.
    size_t count = static_cast<size_t>(layout.width) * static_cast<size_t>(layout.height);
    for (size_t i = 0; i < count; ++i)
        visit(p[i]);
}

// The palette index of pixel x in a row of 1 to 8 bits per pixel.
DWORD GetIndex(const BYTE *row, LONG x, WORD bitsPerPixel)
{
    // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 gives bit 12, so
    // byte 1 with shift 0, the low half; x = 2 gives the high half of the same byte.
    DWORD bit = static_cast<DWORD>(x) * bitsPerPixel;
    int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1u << bitsPerPixel) - 1);
}

void SetIndex(BYTE *row, LONG x, WORD bitsPerPixel, DWORD index)
{
    DWORD bit = static_cast<DWORD>(x) * bitsPerPixel;
    int shift = 8 - bitsPerPixel - static_cast<int>(bit % 8);
    // Only this pixel's bits change, as its neighbours share the byte. At 1 bit, x = 10 gives byte
    // 1, shift 5 and mask 0x20. Index bits above the depth are cut off by the mask.
    BYTE mask = static_cast<BYTE>(((1u << bitsPerPixel) - 1) << shift);
    BYTE &target = row[bit / 8];
    target = static_cast<BYTE>((target & ~mask) | ((index << shift) & mask));
}

// The table index a colour argument names: the index form directly, else
// the first entry equal to the colour in pixel order (all four bytes).
// -1 when there is none.
int IndexOfColor(const BitmapLayout &layout, DWORD color)
{
    // An index at or past the end of the table counts as not found, so callers never store an
    // index without an entry.
    if (Color_IsIndexForm(color))
        return (color & 0xFF) < layout.tableEntries ? static_cast<int>(color & 0xFF) : -1;
    DWORD pixel = Color_ToPixelOrder(color);
    for (DWORD i = 0; i < layout.tableEntries; ++i)
        if (layout.colors[i] == pixel)
            return static_cast<int>(i);
    return -1;
}

// Maps a brightness of 0 to 255 to a shade of one tint channel. Dark values scale the tint from
// three quarters up to its full value; values above 192 move it part of the way to white. Both
// branches meet at the tint itself: for tint 128, value 0 gives 96, 192 gives 128 and 255 gives
// 158.
BYTE TintChannel(DWORD value, BYTE tint)
{
    if (value > 192) {
        // s runs from 0 to 15 and is divided by 64 below, so even white covers less than a quarter
        // of the way from the tint to 255.
        DWORD s = (value - 192) >> 2;
        return static_cast<BYTE>((((256 - tint) * s) >> 6) + tint);
    }
    DWORD k = value / 3 + 192;
    return static_cast<BYTE>((tint * k) >> 8);
}

// A colour in pixel order (fourth byte kept) tinted towards the tint.
DWORD TintPixel(DWORD pixel, COLORREF tint)
{
    DWORD b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    // The weights add up to 257, so white gives 65535 >> 8 = 255 and the value never exceeds a
    // byte. Blue counts most and red least.
    DWORD value = (128 * b + 85 * g + 44 * r) >> 8;
    return (pixel & 0xFF000000) | TintChannel(value, GetBValue(tint)) |
           (TintChannel(value, GetGValue(tint)) << 8) | (TintChannel(value, GetRValue(tint)) << 16);
}

// Parallel arrays: system[i] replaces marker[i]. The markers are greys, with red equal to blue, so
// they need no conversion to pixel order.
struct MarkerMap {
    DWORD marker[3];
    DWORD system[3];  // in pixel order
};

MarkerMap CurrentMarkerMap()
{
    return {{MARKER_SHADOW, MARKER_FACE, MARKER_LIGHT},
            {Color_ToPixelOrder(GetSysColor(COLOR_BTNSHADOW)), Color_ToPixelOrder(GetSysColor(COLOR_BTNFACE)),
             Color_ToPixelOrder(GetSysColor(COLOR_3DLIGHT))}};
}

// The system colour (pixel order, low 24 bits) for a marker grey, or -1.
long long MapMarker(const MarkerMap &map, DWORD rgb)
{
    // The whole value must match, so a caller with a used fourth byte has to mask it off first.
    // Results stay within 24 bits, so -1 cannot be mistaken for a colour.
    for (int i = 0; i < 3; ++i)
        if (map.marker[i] == rgb)
            return map.system[i] & 0xFFFFFF;
    return -1;
}

DWORD MaskStride(LONG width)
{
    // Rounds the 1-bit row up to whole 4-byte units: width 32 gives 4 bytes, width 33 gives 8.
    return static_cast<DWORD>((width + 31) / 32) * 4;
}

bool MaskBit(const BYTE *maskRow, LONG x)
{
    return (maskRow[x / 8] >> (7 - x % 8)) & 1;
}

BYTE BlendChannel(DWORD pixel, DWORD color, DWORD alpha)
{
    // Multiplying by 257 and shifting by 16 stands in for a division by 255 and rounds down. Pixel
    // 200 over colour 100 at alpha 128 gives 38300, which becomes 150.
    return static_cast<BYTE>(((pixel * alpha + color * (255 - alpha)) * 257) >> 16);
}

} // namespace

COLORREF Dib_MapMarkerColor(COLORREF color)
{
    // The comparison takes in the top byte, so a marker grey with flag bits set is returned
    // unchanged. GetSysColor already returns a COLORREF, so no reordering is needed here.
    switch (color) {
    case MARKER_SHADOW:
        return GetSysColor(COLOR_BTNSHADOW);
    case MARKER_FACE:
        return GetSysColor(COLOR_BTNFACE);
    case MARKER_LIGHT:
        return GetSysColor(COLOR_3DLIGHT);
    default:
        return color;
    }
}

// Each entry or pixel is looked up once, so a system colour that happens to equal another marker
// is not mapped again within the call. A second call on the same image could map it again.
int Dib_MapSysColors(BITMAPINFO *info, void *bits)
{
    BitmapLayout layout;
    Format format = FormatOf(info, bits, layout);
    if (format == Format::Unsupported)
        return 0;
    MarkerMap map = CurrentMarkerMap();
    switch (format) {
    case Format::Palette:
        for (DWORD i = 0; i < layout.tableEntries; ++i) {
            // The entry is passed with its fourth byte, so only entries where that byte is 0 can
            // match.
            long long system = MapMarker(map, layout.colors[i]);
            if (system >= 0)
                layout.colors[i] = static_cast<DWORD>(system);
        }
        break;
    case Format::Rgb24:
        ForEach24(layout, bits, [&](BYTE *p) {
            long long system = MapMarker(map, Read24(p));
            if (system >= 0)
                Write24(p, static_cast<DWORD>(system));
        });
        break;
    default:
        ForEach32(layout, bits, [&](DWORD &p) {
            long long system = MapMarker(map, p & 0xFFFFFF);
            // The fourth byte is kept, so the pixel's alpha survives the change of colour.
            if (system >= 0)
                p = (p & 0xFF000000) | static_cast<DWORD>(system);
        });
        break;
    }
    return 1;
}

int Dib_Tint(BITMAPINFO *info, void *bits, COLORREF tint, DWORD transparent)
{
    BitmapLayout layout;
    Format format = FormatOf(info, bits, layout);
    if (format == Format::Unsupported)
        return 0;
    DWORD t = Color_ToPixelOrder(transparent);
    switch (format) {
    case Format::Palette:
        // Entries are compared by colour with all four bytes; an index form is not looked up as it
        // is in Dib_ReplaceColor.
        for (DWORD i = 0; i < layout.tableEntries; ++i)
            if (layout.colors[i] != t)
                layout.colors[i] = TintPixel(layout.colors[i], tint);
        break;
    case Format::Rgb24:
        ForEach24(layout, bits, [&](BYTE *p) {
            DWORD pixel = Read24(p);
            if (pixel != (t & 0xFFFFFF))
                Write24(p, TintPixel(pixel, tint));
        });
        break;
    default: {
        // Bit 31 of the transparent colour also exempts every pixel whose alpha is 0, whatever its
        // colour.
        bool skipClear = (transparent & 0x80000000) != 0;
        ForEach32(layout, bits, [&](DWORD &p) {
            if (p != t && !(skipClear && (p >> 24) == 0))
                p = TintPixel(p, tint);
        });
        break;
    }
    }
    return 1;
}

int Dib_ReplaceColor(BITMAPINFO *info, void *bits, DWORD oldColor, DWORD newColor)
{
    BitmapLayout layout;
    if (!info || !bits)
        return 0;
    // Equal arguments succeed before the format is checked, and none of the flag effects on other
    // pixels take place.
    if (oldColor == newColor)
        return 1;
    Format format = FormatOf(info, bits, layout);
    if (format == Format::Unsupported)
        return 0;
    DWORD newPixel = Color_ToPixelOrder(newColor);
    DWORD oldPixel = Color_ToPixelOrder(oldColor) & 0xFFFFFF;
    switch (format) {
    case Format::Palette:
        if (Color_IsIndexForm(oldColor)) {
            // An index past the table changes nothing, yet the call still returns 1.
            if ((oldColor & 0xFF) < layout.tableEntries)
                layout.colors[oldColor & 0xFF] = newPixel;
        } else {
            // All four bytes take part here, unlike in oldPixel, and every duplicate entry is
            // replaced.
            DWORD match = Color_ToPixelOrder(oldColor);
            for (DWORD i = 0; i < layout.tableEntries; ++i)
                if (layout.colors[i] == match)
                    layout.colors[i] = newPixel;
        }
        break;
    case Format::Rgb24:
        ForEach24(layout, bits, [&](BYTE *p) {
            if (Read24(p) == oldPixel)
                Write24(p, newPixel);
        });
        break;
    default: {
        // These two flags act only at 32 bits and can be combined: matching pixels then stay as
        // they are while all others become opaque.
        bool keepMatches = (oldColor & 0x80000000) != 0;
        bool opaqueRest = (oldColor & COLOR_FLAG_OPAQUE_REST) != 0;
        ForEach32(layout, bits, [&](DWORD &p) {
            if ((p & 0xFFFFFF) == oldPixel) {
                if (!keepMatches)
                    p = newPixel;
            } else if (opaqueRest) {
                p |= 0xFF000000;
            }
        });
        break;
    }
    }
    return 1;
}

int Dib_ApplyMask(BITMAPINFO *info, void *bits, const void *mask, DWORD color)
{
    BitmapLayout layout;
    Format format = FormatOf(info, bits, layout);
    if (format == Format::Unsupported || !mask)
        return 0;
    // The mask carries no size of its own, so its extent follows from the image: 33 x 10 pixels
    // need 8 * 10 = 80 readable bytes.
    DWORD maskStride = MaskStride(layout.width);
    if (IsBadReadPtr(mask, static_cast<UINT_PTR>(maskStride) * static_cast<UINT_PTR>(layout.height)))
        return 0;
    int index = -1;
    if (format == Format::Palette) {
        WORD bpp = layout.bitsPerPixel;
        if (bpp != 1 && bpp != 4 && bpp != 8)
            return 0;
        // The index is resolved before the loop, so a colour missing from the table fails with the
        // image still untouched.
        index = IndexOfColor(layout, color);
        if (index < 0)
            return 0;
    }
    DWORD pixel = Color_ToPixelOrder(color);
    bool opaqueRest = (color & COLOR_FLAG_OPAQUE_REST) != 0;
    for (LONG row = 0; row < layout.height; ++row) {
        // Mask and image rows are paired in memory order, so both must run in the same vertical
        // direction.
        const BYTE *maskRow = static_cast<const BYTE *>(mask) + static_cast<size_t>(row) * maskStride;
        BYTE *line = static_cast<BYTE *>(bits) + static_cast<size_t>(row) * layout.stride;
        for (LONG x = 0; x < layout.width; ++x) {
            bool clear = MaskBit(maskRow, x);
            switch (format) {
            case Format::Palette:
                if (clear)
                    SetIndex(line, x, layout.bitsPerPixel, static_cast<DWORD>(index));
                break;
            case Format::Rgb24:
                if (clear)
                    Write24(line + 3 * x, pixel);
                break;
            default: {
                DWORD &p = reinterpret_cast<DWORD *>(line)[x];
                if (clear)
                    p = opaqueRest ? (pixel & 0xFFFFFF) : pixel;
                else if (opaqueRest)
                    p |= 0xFF000000;
                break;
            }
            }
        }
    }
    return 1;
}

// Colours are taken as not yet multiplied by their alpha. Partly transparent pixels keep their
// alpha byte after blending, so a second call would blend them with the background again.
int Dib_BlendOverColor(BITMAPINFO *info, void *bits, COLORREF color)
{
    BitmapLayout layout;
    if (FormatOf(info, bits, layout) != Format::Rgb32)
        return 0;
    DWORD background = Color_ToPixelOrder(color) & 0xFFFFFF;
    ForEach32(layout, bits, [&](DWORD &p) {
        DWORD alpha = p >> 24;
        if (alpha == 255)
            return;
        if (alpha == 0) {
            // A fully transparent pixel takes the plain background and keeps alpha 0.
            p = background;
            return;
        }
        p = (alpha << 24) | BlendChannel(p & 0xFF, background & 0xFF, alpha) |
            (BlendChannel((p >> 8) & 0xFF, (background >> 8) & 0xFF, alpha) << 8) |
            (BlendChannel((p >> 16) & 0xFF, background >> 16, alpha) << 16);
    });
    return 1;
}

int Dib_SetPixel(BITMAPINFO *info, void *bits, DWORD color, int x, int y)
{
    BitmapLayout layout;
    Format format = FormatOf(info, bits, layout);
    if (format == Format::Unsupported || x < 0 || y < 0 || x >= layout.width || y >= layout.height)
        return 0;
    // y counts from the top, so the row address comes from BitmapLayout_Row and not from a plain
    // multiple of the stride.
    BYTE *row = BitmapLayout_Row(layout, bits, y);
    DWORD pixel = Color_ToPixelOrder(color);
    switch (format) {
    case Format::Palette: {
        int index = IndexOfColor(layout, color);
        if (index < 0)
            return 0;
        SetIndex(row, x, layout.bitsPerPixel, static_cast<DWORD>(index));
        break;
    }
    case Format::Rgb24:
        Write24(row + 3 * x, pixel);
        break;
    default:
        reinterpret_cast<DWORD *>(row)[x] = pixel;
        break;
    }
    return 1;
}

DWORD Dib_GetPixelRgb(const BITMAPINFO *info, const void *bits)
{
    BitmapLayout layout;
    // The cast only satisfies the shared helpers; the pixels are read, not written.
    void *pixels = const_cast<void *>(bits);
    Format format = FormatOf(info, pixels, layout);
    if (format == Format::Unsupported)
        return 0x80000000;
    const BYTE *top = BitmapLayout_Row(layout, pixels, 0);
    DWORD pixel;
    switch (format) {
    case Format::Palette: {
        DWORD index = GetIndex(top, 0, layout.bitsPerPixel);
        if (index >= layout.tableEntries)
            return 0x80000000;
        pixel = layout.colors[index];
        break;
    }
    case Format::Rgb24:
        pixel = Read24(top);
        break;
    default:
        pixel = *reinterpret_cast<const DWORD *>(top);
        break;
    }
    // Swapping red and blue is its own inverse, so the same helper leads back from pixel order to
    // a COLORREF.
    return Color_ToPixelOrder(pixel);
}

int Dib_FilterRect(BITMAPINFO *info, void *bits, int x, int y, int width, int height)
{
    BitmapLayout layout;
    if (FormatOf(info, bits, layout) != Format::Rgb32 || x < 0 || y < 0 || x >= layout.width ||
        y >= layout.height)
        return 0;
    // Comparing with the space left avoids adding x and width, which could overflow. With an image
    // width of 100 and x = 90, a width of 50 becomes 10.
    LONG w = width < layout.width - x ? width : layout.width - x;
    LONG h = height < layout.height - y ? height : layout.height - y;
    if (w <= 0 || h <= 0)
        return 1;

    // The rectangle, top row first, with a border that repeats its edges.
    LONG bw = w + 2, bh = h + 2;
    // Results are written into the image itself, so the neighbours' original values must come from
    // a copy. If the allocation fails, the image is unchanged.
    std::unique_ptr<DWORD[]> buffer(new (std::nothrow) DWORD[static_cast<size_t>(bw) * static_cast<size_t>(bh)]);
    if (!buffer)
        return 0;
    auto at = [&](LONG bx, LONG by) -> DWORD & { return buffer[static_cast<size_t>(by) * bw + bx]; };
    for (LONG row = 0; row < h; ++row) {
        const DWORD *source = reinterpret_cast<const DWORD *>(BitmapLayout_Row(layout, bits, y + row)) + x;
        std::memcpy(&at(1, row + 1), source, 4 * static_cast<size_t>(w));
        at(0, row + 1) = source[0];
        at(bw - 1, row + 1) = source[w - 1];
    }
    // The side columns must be filled first: copying whole buffer rows then sets the corners too.
    // Pixels outside the rectangle have no influence, even where the image continues.
    std::memcpy(&at(0, 0), &at(0, 1), 4 * static_cast<size_t>(bw));
    std::memcpy(&at(0, bh - 1), &at(0, bh - 2), 4 * static_cast<size_t>(bw));

    for (LONG row = 0; row < h; ++row) {
        DWORD *target = reinterpret_cast<DWORD *>(BitmapLayout_Row(layout, bits, y + row)) + x;
        for (LONG col = 0; col < w; ++col) {
            LONG cx = col + 1, cy = row + 1;
            DWORD result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                auto channel = [&](LONG bx, LONG by) { return (at(bx, by) >> shift) & 0xFF; };
                // The weights are 52 + 4 * 2 + 4 * 1 = 64, hence the shift by 6, and a uniform
                // area keeps its value. A single 255 among zeros becomes 207, its direct
                // neighbours 7 and the diagonal ones 3. Alpha is smoothed like the colours.
                DWORD sum = 52 * channel(cx, cy) +
                            2 * (channel(cx - 1, cy) + channel(cx + 1, cy) + channel(cx, cy - 1) +
                                 channel(cx, cy + 1)) +
                            channel(cx - 1, cy - 1) + channel(cx + 1, cy - 1) + channel(cx - 1, cy + 1) +
                            channel(cx + 1, cy + 1);
                result |= ((sum >> 6) & 0xFF) << shift;
            }
            target[col] = result;
        }
    }
    return 1;
}

BITMAPINFO *Dib_FromIcon(HDC dc, HICON icon, void **bits, DWORD transparent)
{
    ICONINFO iconInfo;
    // GetIconInfo creates bitmaps that the caller must delete, so every path after this point runs
    // through the two DeleteObject calls.
    if (!icon || !GetIconInfo(icon, &iconInfo))
        return nullptr;
    BITMAPINFO *result = nullptr;
    // A black and white icon has no colour bitmap, since its mask bitmap holds both images; such
    // icons are refused.
    if (!iconInfo.hbmColor) {
        SetLastError(ERROR_INVALID_PARAMETER);
    } else {
        result = Dib_FromBitmap(dc, iconInfo.hbmColor, bits);
        std::vector<BYTE> mask;
        ScreenOrGivenDC device(dc);
        // Masking is optional: if the mask cannot be read, or a palette lacks the transparent
        // colour, the unmasked image is still returned.
        if (result && bits && iconInfo.hbmMask &&
            BitmapLayout_ReadMask(device.Get(), iconInfo.hbmMask, result->bmiHeader.biWidth,
                                  result->bmiHeader.biHeight, mask))
            Dib_ApplyMask(result, *bits, mask.data(), transparent);
    }
    if (iconInfo.hbmColor)
        DeleteObject(iconInfo.hbmColor);
    if (iconInfo.hbmMask)
        DeleteObject(iconInfo.hbmMask);
    return result;
}
