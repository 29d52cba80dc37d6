/*
 * Loads bitmaps, icons, cursors and PNG data from the test program's own resources and from
 * hand-built memory blocks, then checks the returned header, pixel pointer, pixel values and last
 * error. A load either hands back the caller's or the resource's memory, which Dib_Free refuses,
 * or creates an object that the test must free. Pointer comparisons tell the two apart. The
 * helpers supply the raw resource address to compare with, the screen depth, and a DC whose
 * colours steer the transparency flags. Expected pixels depend on the resources embedded under the
 * ids below, so images and tests have to change together.
 */
#include "WinKit/BitmapLoad.h"
#include "WinKit/BitmapPixels.h"
#include "WinKit/DibObject.h"

#include "tests/WinKit/TestBitmaps.h"

#include <gtest/gtest.h>

#include <cstring>

using wktest::PackedImage;
using wktest::Pixel32;

namespace {

constexpr int kBitmapId = 201;
constexpr int kIconId = 301;
constexpr int kCursorId = 401;
constexpr int kPngId = 501;

// Some loads follow the display, so their expected depth has to be read from the machine that runs
// the tests.
int ScreenDepth()
{
    HDC screen = GetDC(nullptr);
    int depth = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    return depth;
}

// Yields the address of the resource inside the loaded module, which stays the same from call to
// call. That lets a test prove by comparing pointers that a load made no copy. Nothing has to be
// released. A missing resource gives null.
const void *ResourceData(int id, const char *type, DWORD *size = nullptr)
{
    HRSRC resource = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (size)
        *size = SizeofResource(nullptr, resource);
    return LockResource(LoadResource(nullptr, resource));
}

// Type 2 is RT_BITMAP. The DC matters to the flags that take a colour from it, so the other
// callers leave it null.
BITMAPINFO *LoadBitmapResource(DWORD flags, void **bits, HDC dc = nullptr)
{
    return Dib_LoadResourceA(dc, nullptr, MAKEINTRESOURCEA(kBitmapId), MAKEINTRESOURCEA(2), flags, bits);
}

// A memory DC with known text and background colours.
class ColoursDC {
public:
    ColoursDC(COLORREF text, COLORREF background) : m_dc(CreateCompatibleDC(nullptr))
    {
        SetTextColor(m_dc, text);
        SetBkColor(m_dc, background);
    }
    // The DC goes away with the object, so the object has to outlive the loads that read its
    // colours.
    ~ColoursDC() { DeleteDC(m_dc); }
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
};

} // namespace

TEST(BitmapLoad, BitmapResourceInPlaceOrCopied)
{
    void *bits = nullptr;
    BITMAPINFO *info = LoadBitmapResource(0, &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(ResourceData(kBitmapId, MAKEINTRESOURCEA(2)), info);
    // The pixels start right after the 40-byte header and a full palette of 256 entries of 4
    // bytes, 1024 in total, so the source image has 8 bits per pixel.
    EXPECT_EQ(reinterpret_cast<BYTE *>(info) + 40 + 1024, bits);
    // Clearing the last error first ensures that the code checked afterwards was set by the call
    // under test and is not left over.
    SetLastError(0);
    EXPECT_FALSE(Dib_Free(info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

    // The source has 8 bits, so a plain copy already changes the depth to that of the screen.
    // Conversion with no depth given ends at 32 bits.
    struct Case {
        DWORD flags;
        int depth;
    } cases[] = {
        {LOADBMP_COPY, ScreenDepth()},
        {LOADBMP_CONVERT | (24 << LOADBMP_DEPTH_SHIFT), 24},
        {LOADBMP_CONVERT, 32},
        {LOADBMP_CONVERT | (LOADBMP_DEPTH_DEVICE << LOADBMP_DEPTH_SHIFT), ScreenDepth()},
    };
    for (const Case &c : cases) {
        info = LoadBitmapResource(c.flags, &bits);
        ASSERT_NE(nullptr, info) << std::hex << c.flags;
        EXPECT_EQ(c.depth, info->bmiHeader.biBitCount) << std::hex << c.flags;
        EXPECT_EQ(4, info->bmiHeader.biWidth);
        EXPECT_EQ(2, info->bmiHeader.biHeight);
        EXPECT_EQ(Dib_GetBits(info), bits);
        // The mask drops the top byte, which is not part of the colour, so one expected value
        // serves the different depths.
        EXPECT_EQ(0xC0C0C0u, Dib_GetPixelRgb(info, bits) & 0xFFFFFF) << std::hex << c.flags;
        EXPECT_TRUE(Dib_Free(info));
    }

    void *wideBits = nullptr;
    EXPECT_EQ(ResourceData(kBitmapId, MAKEINTRESOURCEA(2)),
              Dib_LoadResourceW(nullptr, nullptr, MAKEINTRESOURCEW(kBitmapId), MAKEINTRESOURCEW(2), 0, &wideBits));
    SetLastError(0);
    // No bitmap has id 999. The variable from the wide load is reused, so the null expected below
    // also covers clearing the out pointer on failure.
    EXPECT_EQ(nullptr, Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(999), MAKEINTRESOURCEA(2), 0, &wideBits));
    EXPECT_EQ(nullptr, wideBits);

    // Converted to 32 bits, the pixels are the palette's colours.
    info = LoadBitmapResource(LOADBMP_CONVERT, &bits);
    ASSERT_NE(nullptr, info);
    // Values read 0xRRGGBB, and y 0 is the top row as displayed.
    const DWORD top[4] = {0xC0C0C0, 0xC0C0C0, 0xFF0000, 0x00FF00};
    const DWORD bottom[4] = {0x000000, 0xFF0000, 0x00FF00, 0xC0C0C0};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(top[x], Pixel32(info, bits, x, 0) & 0xFFFFFF) << x;
        EXPECT_EQ(bottom[x], Pixel32(info, bits, x, 1) & 0xFFFFFF) << x;
    }
    Dib_Free(info);
}

TEST(BitmapLoad, EffectsOnTheCopy)
{
    // The background has three different components, so swapped red and blue would show: as a
    // COLORREF it is 0x030201, but as a pixel it must read 0x010203.
    ColoursDC dc(RGB(0xFF, 0, 0), RGB(1, 2, 3));
    void *bits = nullptr;

    // Marker greys become the face colour.
    BITMAPINFO *info = LoadBitmapResource(LOADBMP_CONVERT | LOADBMP_MAP_SYSCOLORS, &bits);
    ASSERT_NE(nullptr, info);
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    // GetSysColor returns red in the lowest byte while a pixel keeps blue there, so the bytes are
    // swapped. A face colour of RGB(0xF0, 0xE0, 0xD0) is expected as 0xF0E0D0.
    EXPECT_EQ(GetBValue(face) | GetGValue(face) << 8 | GetRValue(face) << 16, Pixel32(info, bits, 0, 0) & 0xFFFFFF);
    Dib_Free(info);

    // The top-left colour turns into the background colour, transparent;
    // every other pixel of the palette source becomes opaque.
    info = LoadBitmapResource(LOADBMP_CONVERT | LOADBMP_TRANSPARENT_TOPLEFT, &bits, dc.Get());
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 0, 0));
    // This pixel is the same grey as the top-left one but lies in the opposite corner, which shows
    // that matching goes by colour and not by position.
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 3, 1));
    EXPECT_EQ(0xFFFF0000u, Pixel32(info, bits, 2, 0));
    Dib_Free(info);

    // The DC's text colour (red) is the transparent one.
    info = LoadBitmapResource(LOADBMP_CONVERT | LOADBMP_TRANSPARENT_TEXTCOLOR, &bits, dc.Get());
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 2, 0));
    EXPECT_EQ(0xFFC0C0C0u, Pixel32(info, bits, 0, 0));
    Dib_Free(info);

    // A palette copy changes the table entry of the top-left pixel.
    info = LoadBitmapResource(LOADBMP_CONVERT | (8 << LOADBMP_DEPTH_SHIFT) | LOADBMP_TRANSPARENT_TOPLEFT, &bits,
                              dc.Get());
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(8, info->bmiHeader.biBitCount);
    // Entry 3 is the one the top-left pixel uses. Red in entry 1 must stay exactly 0xFF0000:
    // unlike the 32-bit pixels above, palette entries get no opaque top byte.
    EXPECT_EQ(0x010203u, reinterpret_cast<DWORD *>(info->bmiColors)[3]);
    EXPECT_EQ(0xFF0000u, reinterpret_cast<DWORD *>(info->bmiColors)[1]);
    Dib_Free(info);
}

TEST(BitmapLoad, GroupIconEntryChosenBySizeAndDepth)
{
    // The size holds one byte per side, so 0x1010 asks for 16 by 16 and 0x3030 for 48 by 48, which
    // the group lacks. Depth 0 is no wildcard here: the same 0x1010 that finds the 4-bit image
    // with LOADBMP_DEPTH_ANY finds nothing with it.
    struct Case {
        DWORD depth, size;
        int width, bitCount;  // 0: no entry
    } cases[] = {
        {LOADBMP_DEPTH_ANY, LOADBMP_SIZE_LARGEST, 32, 32},
        {LOADBMP_DEPTH_ANY, 0x1010, 16, 4},
        {8, LOADBMP_SIZE_LARGEST, 32, 8},
        {0, 0x1010, 0, 0},
        {LOADBMP_DEPTH_ANY, 0x3030, 0, 0},
        {LOADBMP_DEPTH_ANY_KEEP, 0x2020, 32, 32},
    };
    for (const Case &c : cases) {
        void *bits = nullptr;
        SetLastError(0);
        // The size sits unshifted in the low bits. Without LOADBMP_BY_SIZE those same bits carry
        // an entry index, as in the calls after the loop.
        DWORD flags = LOADBMP_BY_SIZE | (c.depth << LOADBMP_DEPTH_SHIFT) | c.size;
        BITMAPINFO *info =
            Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(kIconId), MAKEINTRESOURCEA(14), flags, &bits);
        if (!c.width) {
            EXPECT_EQ(nullptr, info) << std::hex << flags;
            EXPECT_EQ(ERROR_DIB_NO_MATCHING_ENTRY, GetLastError());
            EXPECT_EQ(nullptr, bits);
            continue;
        }
        ASSERT_NE(nullptr, info) << std::hex << flags << " error " << GetLastError();
        EXPECT_EQ(c.width, info->bmiHeader.biWidth) << std::hex << flags;
        // Icon data stores a doubled height, colour rows plus mask rows. Comparing the height with
        // the width checks that the loader reports the visible half.
        EXPECT_EQ(c.width, info->bmiHeader.biHeight) << std::hex << flags;
        EXPECT_EQ(c.bitCount, info->bmiHeader.biBitCount) << std::hex << flags;
        Dib_Free(info);
    }

    // By index; an index past the count finds nothing.
    void *bits = nullptr;
    BITMAPINFO *info = Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(kIconId), MAKEINTRESOURCEA(14), 1, &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(8, info->bmiHeader.biBitCount);
    Dib_Free(info);
    SetLastError(0);
    // The group has three entries, so 3 is the first index out of range.
    EXPECT_EQ(nullptr, Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(kIconId), MAKEINTRESOURCEA(14), 3, &bits));
    EXPECT_EQ(ERROR_DIB_NO_MATCHING_ENTRY, GetLastError());
}

TEST(BitmapLoad, IconImagesAreHalvedAndMasked)
{
    ColoursDC dc(0, RGB(1, 2, 3));
    // The depth bits filter the entry and give the target depth alike: the
    // 32-bit entry (green, left half masked), converted with its mask.
    void *bits = nullptr;
    DWORD flags = LOADBMP_BY_SIZE | LOADBMP_SIZE_LARGEST | LOADBMP_CONVERT | LOADBMP_TRANSPARENT_ICONMASK;
    BITMAPINFO *info = Dib_LoadResourceA(dc.Get(), nullptr, MAKEINTRESOURCEA(kIconId), MAKEINTRESOURCEA(14), flags,
                                         &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(32, info->bmiHeader.biHeight);
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 0, 0) & 0xFFFFFF);
    // Columns 15 and 16 lie on either side of the mask's edge in the 32-pixel row, so a mask
    // shifted by one pixel fails here or in the next check.
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 15, 31) & 0xFFFFFF);
    EXPECT_EQ(0xFF00FF00u, Pixel32(info, bits, 16, 0));
    Dib_Free(info);

    // The 8-bit entry, converted to 32 bits: masked pixels clear, the rest opaque.
    flags = 1 | LOADBMP_CONVERT | LOADBMP_TRANSPARENT_ICONMASK;
    info = Dib_LoadResourceA(dc.Get(), nullptr, MAKEINTRESOURCEA(kIconId), MAKEINTRESOURCEA(14), flags, &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(32, info->bmiHeader.biHeight);
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 3, 3));
    EXPECT_EQ(0xFF404040u, Pixel32(info, bits, 20, 3));
    Dib_Free(info);

    // Without conversion an icon image is described with its visible
    // height over the resource's pixels, also when its size field is 0.
    for (DWORD index : {0u, 1u}) {
        info = Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(kIconId), MAKEINTRESOURCEA(14), index, &bits);
        ASSERT_NE(nullptr, info) << index;
        EXPECT_EQ(info->bmiHeader.biWidth, info->bmiHeader.biHeight) << index;
        EXPECT_EQ(Dib_GetBits(info), bits);
        EXPECT_EQ(nullptr, Dib_GetDC(info));  // header-only: no section of its own
        // The pixels belong to the resource but the header with the corrected height is a new
        // object, so it must be freed, unlike a bitmap resource returned in place.
        EXPECT_TRUE(Dib_Free(info));
    }
}

TEST(BitmapLoad, CursorImageIsReturnedAsItStands)
{
    void *bits = nullptr;
    // Type 12 is RT_GROUP_CURSOR. The convert and mask flags are passed on purpose, to show that
    // they leave a cursor unchanged.
    BITMAPINFO *info = Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(kCursorId), MAKEINTRESOURCEA(12),
                                         LOADBMP_CONVERT | LOADBMP_TRANSPARENT_ICONMASK, &bits);
    ASSERT_NE(nullptr, info) << GetLastError();
    EXPECT_EQ(16, info->bmiHeader.biWidth);
    // Still the stored height, 16 colour rows plus 16 mask rows, so callers have to halve it
    // themselves.
    EXPECT_EQ(32, info->bmiHeader.biHeight);
    EXPECT_EQ(1, info->bmiHeader.biBitCount);
    SetLastError(0);
    EXPECT_FALSE(Dib_Free(info));  // it is the resource itself
}

TEST(BitmapLoad, PngData)
{
    DWORD size = 0;
    const void *png = ResourceData(kPngId, MAKEINTRESOURCEA(10), &size);
    ASSERT_NE(nullptr, png);

    // Without conversion the data is not decoded: the header describes the PNG stream, with its
    // byte count as the image size, and there are no pixels to point to.
    BITMAPINFO *info = Dib_FromPng(nullptr, png, size, 0, nullptr);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(2, info->bmiHeader.biWidth);
    EXPECT_EQ(32, info->bmiHeader.biBitCount);
    EXPECT_EQ(DIB_COMPRESSION_PNG, info->bmiHeader.biCompression);
    EXPECT_EQ(size, info->bmiHeader.biSizeImage);
    EXPECT_EQ(nullptr, Dib_GetBits(info));
    Dib_Free(info);

    void *bits = nullptr;
    info = Dib_LoadResourceA(nullptr, nullptr, MAKEINTRESOURCEA(kPngId), MAKEINTRESOURCEA(10), LOADBMP_CONVERT,
                             &bits);
    ASSERT_NE(nullptr, info) << GetLastError();
    EXPECT_EQ(32, info->bmiHeader.biBitCount);
    EXPECT_EQ(0xFFFF0000u, Pixel32(info, bits, 0, 0));
    // Just the alpha is compared, which leaves the colour stored under a fully clear pixel open.
    EXPECT_EQ(0u, Pixel32(info, bits, 1, 0) >> 24);
    EXPECT_EQ(0xFF00FF00u, Pixel32(info, bits, 0, 1));
    EXPECT_EQ(0xFFFFFFFFu, Pixel32(info, bits, 1, 1));
    Dib_Free(info);

    // The icon mask of the decoded image makes the clear pixel the DC's
    // background colour.
    ColoursDC dc(0, RGB(1, 2, 3));
    info = Dib_FromPng(dc.Get(), png, size, LOADBMP_CONVERT | LOADBMP_TRANSPARENT_ICONMASK, &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(0x00010203u, Pixel32(info, bits, 1, 0));
    EXPECT_EQ(0xFFFF0000u, Pixel32(info, bits, 0, 0));
    Dib_Free(info);

    // Too short for its header, a wrong signature, or no header chunk.
    std::string bytes(static_cast<const char *>(png), size);
    std::string noHeader = bytes;
    // Byte 12 is the first letter of the first chunk's type, after the 8-byte signature and the
    // 4-byte chunk length.
    noHeader[12] = 'X';
    std::string badSignature = bytes;
    badSignature[1] = 'Q';
    // Twenty bytes end after the image width, before the height: 8 for the signature, 4 for the
    // length, 4 for the type and 4 for the width.
    for (const std::string &data : {bytes.substr(0, 20), noHeader, badSignature}) {
        SetLastError(0);
        EXPECT_EQ(nullptr, Dib_FromPng(nullptr, data.data(), static_cast<DWORD>(data.size()), 0, &bits));
        EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_FORMAT), GetLastError());
        EXPECT_EQ(nullptr, bits);
    }
}

TEST(BitmapLoad, MalformedDataIsRefused)
{
    PackedImage good(2, 2, 24);
    // Each call alters a fresh copy of the valid block, so a case differs from good data in one
    // field.
    auto packedWith = [&](void (*change)(BITMAPINFOHEADER &)) {
        std::vector<BYTE> block = good.Packed();
        change(*reinterpret_cast<BITMAPINFOHEADER *>(block.data()));
        return block;
    };
    struct Case {
        const char *what;
        std::vector<BYTE> data;
        DWORD flags;
        DWORD error;
    } cases[] = {
        {"header size 12", packedWith([](BITMAPINFOHEADER &h) { h.biSize = 12; }), 0, ERROR_BAD_FORMAT},
        {"width 0", packedWith([](BITMAPINFOHEADER &h) { h.biWidth = 0; }), 0, ERROR_BAD_FORMAT},
        {"top-down", packedWith([](BITMAPINFOHEADER &h) { h.biHeight = -2; }), 0, ERROR_BAD_FORMAT},
        {"33 bits", packedWith([](BITMAPINFOHEADER &h) { h.biBitCount = 33; }), 0, ERROR_BAD_FORMAT},
        {"height 65536", packedWith([](BITMAPINFOHEADER &h) { h.biHeight = 65536; }), 0, ERROR_BAD_FORMAT},
        {"directory reserved 1", {1, 0, 1, 0, 0, 0}, LOADBMP_KIND_DIRECTORY, ERROR_BAD_FORMAT},
        {"directory type 3", {0, 0, 3, 0, 0, 0}, LOADBMP_KIND_DIRECTORY, ERROR_BAD_FORMAT},
        {"empty directory", {0, 0, 1, 0, 0, 0}, LOADBMP_KIND_DIRECTORY, ERROR_DIB_NO_MATCHING_ENTRY},
    };
    for (Case &c : cases) {
        // Zero padding keeps the short directory rows above the 44 readable bytes the loader
        // demands, so they fail for their content and not for their length.
        c.data.resize(c.data.size() < 64 ? 64 : c.data.size());
        // A non-null start value makes the later null check prove that the loader wrote to the
        // pointer.
        void *bits = reinterpret_cast<void *>(1);
        SetLastError(0);
        EXPECT_EQ(nullptr, Dib_FromPackedData(nullptr, c.data.data(), c.flags, &bits)) << c.what;
        EXPECT_EQ(c.error, GetLastError()) << c.what;
        EXPECT_EQ(nullptr, bits) << c.what;
    }

    void *bits = nullptr;
    SetLastError(0);
    EXPECT_EQ(nullptr, Dib_FromPackedData(nullptr, nullptr, 0, &bits));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());

    // Data that ends before the pixels its header promises, at the end of
    // readable memory: refused, not read beyond.
    BYTE *pages = static_cast<BYTE *>(VirtualAlloc(nullptr, 8192, MEM_RESERVE, PAGE_NOACCESS));
    VirtualAlloc(pages, 4096, MEM_COMMIT, PAGE_READWRITE);
    // There is room for the 40-byte header and 8 more bytes, while 100 x 100 pixels of 32 bits
    // need 40000.
    BYTE *header = pages + 4096 - 48;
    BITMAPINFOHEADER big = {40, 100, 100, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::memcpy(header, &big, sizeof big);
    // The in-place and the converting path both have to notice the missing pixels.
    const DWORD flagWords[] = {0, LOADBMP_CONVERT | (24 << LOADBMP_DEPTH_SHIFT)};
    for (DWORD flags : flagWords) {
        SetLastError(0);
        EXPECT_EQ(nullptr, Dib_FromPackedData(nullptr, header, flags, &bits)) << flags;
        EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_FORMAT), GetLastError());
    }
    // Fewer than 44 readable bytes.
    SetLastError(0);
    EXPECT_EQ(nullptr, Dib_FromPackedData(nullptr, pages + 4096 - 40, 0, &bits));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(BitmapLoad, PixelsApartFromTheHeader)
{
    // The source-bits form: the header alone in one place, the pixels in another.
    PackedImage image(2, 1, 24);
    image.SetRow(0, {0x123456, 0xABCDEF});
    std::vector<BYTE> header = image.Packed();
    // Cutting the block to 44 bytes removes the pixels behind the header, so correct colours can
    // come only from the separate pointer.
    header.resize(44);
    // The pointer works both ways: it passes the source pixels in and receives the result's
    // pixels, so it must be set again before the second load.
    void *bits = image.Bits();
    BITMAPINFO *info = Dib_FromPackedData(nullptr, header.data(), LoadBmp_SourceBitsFlags(LOADBMP_CONVERT), &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(32, info->bmiHeader.biBitCount);
    EXPECT_NE(image.Bits(), bits);
    EXPECT_EQ(0x123456u, Pixel32(info, bits, 0, 0) & 0xFFFFFF);
    EXPECT_EQ(0xABCDEFu, Pixel32(info, bits, 1, 0) & 0xFFFFFF);
    Dib_Free(info);

    // Without conversion the header itself comes back with the given pixels.
    bits = image.Bits();
    // The result is the vector's own memory, so it is not passed to Dib_Free.
    EXPECT_EQ(reinterpret_cast<BITMAPINFO *>(header.data()),
              Dib_FromPackedData(nullptr, header.data(), LoadBmp_SourceBitsFlags(0), &bits));
    EXPECT_EQ(image.Bits(), bits);
}

TEST(BitmapLoad, LongHeadersLoadButDoNotMakeDeviceBitmaps)
{
    // A 108-byte header followed by 2 x 1 pixels of 32 bits.
    std::vector<BYTE> block(108 + 8, 0);
    BITMAPINFOHEADER header = {108, 2, 1, 1, 32, BI_RGB, 8, 0, 0, 0, 0};
    std::memcpy(block.data(), &header, sizeof header);
    block[108] = 0x11;
    void *bits = nullptr;
    BITMAPINFO *info = Dib_FromPackedData(nullptr, block.data(), 0, &bits);
    EXPECT_EQ(reinterpret_cast<BITMAPINFO *>(block.data()), info);
    // The pixel offset follows the header's own size field, 108, and not a fixed 40.
    EXPECT_EQ(block.data() + 108, bits);

    SetLastError(0);
    EXPECT_EQ(nullptr, Dib_PackedToBitmap(nullptr, reinterpret_cast<BITMAPINFO *>(block.data()), nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_BAD_FORMAT), GetLastError());
}

TEST(BitmapLoad, PackedToBitmapDirectAndConverted)
{
    PackedImage image(2, 1, 24);
    image.SetRow(0, {0xC0C0C0, 0x0000FF});
    std::vector<BYTE> packed = image.Packed();
    auto *info = reinterpret_cast<BITMAPINFO *>(packed.data());

    HDC memory = CreateCompatibleDC(nullptr);
    // The old bitmap is selected back before returning, because GDI does not delete a bitmap that
    // is still selected into a DC.
    auto pixelsOf = [&](HBITMAP bitmap, COLORREF &left, COLORREF &right) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        left = GetPixel(memory, 0, 0);
        right = GetPixel(memory, 1, 0);
        SelectObject(memory, old);
    };
    COLORREF left, right;
    // With a null pixel pointer the pixels are taken from behind the header in the same block.
    HBITMAP direct = Dib_PackedToBitmap(nullptr, info, nullptr, 0);
    ASSERT_NE(nullptr, direct);
    pixelsOf(direct, left, right);
    EXPECT_EQ(RGB(0xC0, 0xC0, 0xC0), left);
    // The source pixel 0x0000FF is blue, as its low byte is blue. GetPixel returns a COLORREF,
    // where blue is the high byte.
    EXPECT_EQ(RGB(0, 0, 0xFF), right);
    DeleteObject(direct);

    // Separate pixels and the marker greys mapped on the way.
    HBITMAP mapped = Dib_PackedToBitmap(nullptr, image.Info(), image.Bits(), LOADBMP_MAP_SYSCOLORS);
    ASSERT_NE(nullptr, mapped);
    pixelsOf(mapped, left, right);
    // Both sides are COLORREFs, so no byte swap is needed, unlike in the checks on raw pixels.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), left);
    EXPECT_EQ(RGB(0, 0, 0xFF), right);
    DeleteObject(mapped);
    DeleteDC(memory);

    SetLastError(0);
    EXPECT_EQ(nullptr, Dib_PackedToBitmap(nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}
