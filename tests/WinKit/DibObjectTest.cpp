/*
 * Tests bitmap objects that are handled through a BITMAPINFO pointer, with a private header in
 * memory directly in front of it. The functions recognise their own objects by a magic number in
 * that header and refuse other pointers. The tests cover creation, the memory DC kept with an
 * object, copying from GDI bitmaps and saving as a BMP file. Failure is a null or zero result, in
 * several cases with a last error that the test clears beforehand. Pixel rows are stored
 * bottom-up, which the helpers and index calculations take into account.
 */
#include "WinKit/DibObject.h"

#include "tests/Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Read as one number, an entry is 0x00RRGGBB, since an RGBQUAD stores blue first and the machine
// is little-endian.
DWORD ColorAt(const BITMAPINFO *info, int index)
{
    DWORD value;
    std::memcpy(&value, &info->bmiColors[index], 4);
    return value;
}

// Copies the bytes because file fields such as the one at offset 10 are not aligned for a DWORD.
DWORD Read32(const std::string &bytes, size_t offset)
{
    DWORD value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Pixel of a 32-bit object, row counted from the top.
DWORD PixelAt(BITMAPINFO *info, int x, int y)
{
    // The bottom row comes first in memory: with height 6, row 1 from the top is row 4. Rows of
    // 32-bit pixels need no padding, so the width is the row length. The mask drops the fourth
    // byte, which is not part of the color.
    auto *bits = static_cast<DWORD *>(Dib_GetBits(info));
    int rowFromBottom = info->bmiHeader.biHeight - 1 - y;
    return bits[rowFromBottom * info->bmiHeader.biWidth + x] & 0xFFFFFF;
}

} // namespace

TEST(DibObject, CreateChecksSizesAndReadsTheDepthWord)
{
    // A width of 65536 is the largest accepted, and zero sizes are refused. Depth 0 gives 32 bits.
    struct Case {
        int width, height;
        DWORD depth;
        bool ok;
        WORD bitCount;
    } cases[] = {
        {0, 10, 24, false, 0},
        {65537, 1, 24, false, 0},
        {10, 0, 24, false, 0},
        {65536, 1, 1, true, 1},
        {4, 4, 0, true, 32},
        {4, 4, 24, true, 24},
        {4, 4, DIB_DEPTH_DEVICE, true, static_cast<WORD>(0)},  // bit count checked below
    };
    for (const Case &c : cases) {
        // Cleared so that the error checked below must come from this call.
        SetLastError(0);
        BITMAPINFO *info = Dib_Create(nullptr, c.width, c.height, c.depth, nullptr);
        ASSERT_EQ(c.ok, info != nullptr) << c.width << "x" << c.height << " depth " << c.depth;
        if (!info) {
            EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
            continue;
        }
        EXPECT_EQ(40u, info->bmiHeader.biSize);
        EXPECT_EQ(c.height, info->bmiHeader.biHeight);
        if (c.depth == DIB_DEPTH_DEVICE) {
            // The device depth follows the screen the test runs on, so the expected value is asked
            // for here and not fixed in the table.
            HDC screen = GetDC(nullptr);
            EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), info->bmiHeader.biBitCount);
            ReleaseDC(nullptr, screen);
        } else {
            EXPECT_EQ(c.bitCount, info->bmiHeader.biBitCount);
        }
        EXPECT_TRUE(Dib_Free(info));
    }
}

TEST(DibObject, OpaqueFlagSetsAlphaOnlyAtThirtyTwoBits)
{
    void *bits = nullptr;
    BITMAPINFO *info = Dib_Create(nullptr, 5, 3, DIB_DEPTH_OPAQUE | 32, &bits);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(Dib_GetBits(info), bits);
    // The fourth byte of each of the 5 * 3 pixels is its alpha.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(0xFF, static_cast<BYTE *>(bits)[4 * i + 3]);
    Dib_Free(info);

    // At 24 bits there is no alpha byte; the flag is accepted and the depth stays 24.
    info = Dib_Create(nullptr, 5, 3, DIB_DEPTH_OPAQUE | 24, &bits);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(24, info->bmiHeader.biBitCount);
    Dib_Free(info);
}

TEST(DibObject, ColorTablesOfSmallDepths)
{
    BITMAPINFO *mono = Dib_Create(nullptr, 8, 8, 1, nullptr);
    ASSERT_NE(nullptr, mono);
    EXPECT_EQ(0xFFFFFFu, ColorAt(mono, 1));
    Dib_Free(mono);

    for (DWORD depth : {4u, 8u}) {
        BITMAPINFO *info = Dib_Create(nullptr, 8, 8, depth, nullptr);
        ASSERT_NE(nullptr, info);
        // The first 16 entries are the same standard colors at both depths; the rest of the 8-bit
        // table is not checked.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(Dib_StandardColors[i], ColorAt(info, i)) << "depth " << depth << " entry " << i;
        Dib_Free(info);
    }
}

TEST(DibObject, ValidationRejectsForeignAndFreedPointers)
{
    // A packed bitmap that is not an object: nothing before it carries the magic.
    struct {
        // Zeros fill the place where an object would have its private header, so the magic cannot
        // match.
        DWORD before[5];
        BITMAPINFOHEADER header;
    } packed = {};
    packed.header.biSize = 40;
    auto *foreign = reinterpret_cast<BITMAPINFO *>(&packed.header);
    SetLastError(0);
    EXPECT_FALSE(Dib_Free(foreign));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    SetLastError(0);
    EXPECT_EQ(nullptr, Dib_GetDC(foreign));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(Dib_Free(nullptr));
    // At an address this low there is no readable memory for a header in front of the pointer.
    EXPECT_FALSE(Dib_Free(reinterpret_cast<BITMAPINFO *>(8)));

    // A pointer whose header lies in memory that is not committed.
    BYTE *page = static_cast<BYTE *>(VirtualAlloc(nullptr, 8192, MEM_RESERVE, PAGE_NOACCESS));
    // Just the second page is committed. The pointer lies 8 bytes into it, so a longer header
    // would begin in the reserved page, and the check must refuse it without crashing.
    VirtualAlloc(page + 4096, 4096, MEM_COMMIT, PAGE_READWRITE);
    SetLastError(0);
    EXPECT_FALSE(Dib_Free(reinterpret_cast<BITMAPINFO *>(page + 4096 + 8)));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    VirtualFree(page, 0, MEM_RELEASE);

    // A block whose magic is cleared, as Dib_Free leaves it, is refused.
    DibHeader *header = Dib_Alloc(40);
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(DIB_MAGIC, header->magic);
    auto *info = reinterpret_cast<BITMAPINFO *>(header + 1);
    header->magic = 0;  // as Dib_Free leaves it
    SetLastError(0);
    EXPECT_FALSE(Dib_Free(info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // Restoring the magic makes the block valid again, so that it can be freed.
    header->magic = DIB_MAGIC;
    EXPECT_TRUE(Dib_Free(info));
}

TEST(DibObject, HeaderOnlyObjectsAndTheKeptDC)
{
    HBITMAP ddb = CreateBitmap(6, 4, 1, 32, nullptr);
    // A device-dependent bitmap has no pixel memory to share, so the object describes the format
    // alone: bits, bitmap and DC are refused.
    BITMAPINFO *format = Dib_FromBitmap(nullptr, ddb, nullptr);
    ASSERT_NE(nullptr, format);
    EXPECT_EQ(6, format->bmiHeader.biWidth);
    EXPECT_EQ(nullptr, Dib_GetBits(format));
    SetLastError(0);
    EXPECT_EQ(nullptr, Dib_GetBitmap(format));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
    // A value that is not null, to show that the failing call resets the output.
    HDC dc = reinterpret_cast<HDC>(1);
    EXPECT_EQ(nullptr, Dib_GetBitsAndDC(format, &dc));
    EXPECT_EQ(nullptr, dc);
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
    Dib_Free(format);
    DeleteObject(ddb);

    BITMAPINFO *info = Dib_Create(nullptr, 4, 4, 32, nullptr);
    // The DC is created once and kept, and requests are not counted: two calls return the same
    // handle, one release ends it and the next one fails.
    HDC first = Dib_GetDC(info);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Dib_GetDC(info));
    EXPECT_EQ(1, Dib_ReleaseDC(info));
    SetLastError(0);
    EXPECT_EQ(0, Dib_ReleaseDC(info));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_DATA), GetLastError());
    HDC second = nullptr;
    EXPECT_EQ(Dib_GetBits(info), Dib_GetBitsAndDC(info, &second));
    EXPECT_NE(nullptr, second);
    Dib_Free(info);
}

TEST(DibObject, PutBitsCutsWidthAndHeightEachByItsOwnLimit)
{
    void *sourceBits = nullptr;
    BITMAPINFO *source = Dib_Create(nullptr, 12, 8, 32, &sourceBits);
    std::memset(sourceBits, 0xFF, 12 * 8 * 4);  // white source
    BITMAPINFO *target = Dib_Create(nullptr, 20, 20, 32, nullptr);
    std::memset(Dib_GetBits(target), 0, 20 * 20 * 4);

    // Copies to (2, 3) from source position (5, 5) and asks for 10 x 10 pixels. The source is 12 x
    // 8, so the width is cut to 12 - 5 = 7 and the height to 8 - 5 = 3.
    EXPECT_EQ(1, Dib_PutBits(source, sourceBits, 2, 3, 5, 5, 10, 10, target));
    // GDI may still hold drawing in its batch, so it is flushed before the pixel memory is read
    // directly.
    GdiFlush();
    int changed = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            if (PixelAt(target, x, y) != 0) {
                ++changed;
                EXPECT_TRUE(x >= 2 && x < 9 && y >= 3 && y < 6) << x << "," << y;
            }
    EXPECT_EQ(7 * 3, changed);

    // A start at the source's width or height leaves nothing to copy. A width of 65536 and missing
    // pixels are refused as well.
    EXPECT_EQ(0, Dib_PutBits(source, sourceBits, 0, 0, 12, 0, 1, 1, target));
    EXPECT_EQ(0, Dib_PutBits(source, sourceBits, 0, 0, 0, 8, 1, 1, target));
    EXPECT_EQ(0, Dib_PutBits(source, sourceBits, 0, 0, 0, 0, 65536, 1, target));
    EXPECT_EQ(0, Dib_PutBits(source, nullptr, 0, 0, 0, 0, 1, 1, target));
    Dib_Free(source);
    Dib_Free(target);
}

TEST(DibObject, FromBitmapRectCopiesTheRectangle)
{
    // A 32-bit DIB section with a red pixel at (3, 1), counted from the top.
    BITMAPINFO *source = Dib_Create(nullptr, 8, 6, 32, nullptr);
    auto *pixels = static_cast<DWORD *>(Dib_GetBits(source));
    std::memset(pixels, 0, 8 * 6 * 4);
    // Row 1 from the top of six is row 4 in memory, so the index is 4 * 8 + 3 = 35.
    pixels[(6 - 1 - 1) * 8 + 3] = 0xFF0000;
    void *bits = nullptr;
    // Cuts 3 x 2 pixels starting at (2, 1), so the red pixel at (3, 1) lands at (1, 0). With -1 as
    // the depth the result has the source's 32 bits.
    BITMAPINFO *cut = Dib_FromBitmapRect(nullptr, Dib_GetBitmap(source), 2, 1, 3, 2, -1, &bits);
    ASSERT_NE(nullptr, cut);
    EXPECT_EQ(bits, Dib_GetBits(cut));
    EXPECT_EQ(3, cut->bmiHeader.biWidth);
    EXPECT_EQ(2, cut->bmiHeader.biHeight);
    EXPECT_EQ(32, cut->bmiHeader.biBitCount);
    GdiFlush();
    EXPECT_EQ(0xFF0000u, PixelAt(cut, 1, 0));
    EXPECT_EQ(0u, PixelAt(cut, 0, 0));
    Dib_Free(cut);
    Dib_Free(source);

    // A failed call must also clear the caller's bits pointer, which still holds the address of
    // the freed copy.
    EXPECT_EQ(nullptr, Dib_FromBitmapRect(nullptr, nullptr, 0, 0, 1, 1, -1, &bits));
    EXPECT_EQ(nullptr, bits);
}

TEST(DibObject, FromBitmapKeepsMasksOnlyForSixteenBits)
{
    struct {
        // With BI_BITFIELDS the three color masks follow the header directly, as in a BITMAPINFO.
        BITMAPINFOHEADER header;
        DWORD masks[3];
    } format = {};
    format.header.biSize = 40;
    format.header.biWidth = 4;
    format.header.biHeight = 4;
    format.header.biPlanes = 1;
    format.header.biCompression = BI_BITFIELDS;

    // The 16-bit masks describe a 5-6-5 layout, which BI_RGB would read as 5-5-5, so they must be
    // kept. The 32-bit masks match the BI_RGB layout and can be dropped.
    struct Case {
        WORD bitCount;
        DWORD masks[3];
        DWORD expected;
    } cases[] = {
        {16, {0xF800, 0x07E0, 0x001F}, BI_BITFIELDS},
        {32, {0xFF0000, 0x00FF00, 0x0000FF}, BI_RGB},
    };
    for (const Case &c : cases) {
        format.header.biBitCount = c.bitCount;
        std::memcpy(format.masks, c.masks, sizeof format.masks);
        void *sectionBits = nullptr;
        HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&format), DIB_RGB_COLORS,
                                           &sectionBits, nullptr, 0);
        ASSERT_NE(nullptr, section);
        void *bits = nullptr;
        BITMAPINFO *info = Dib_FromBitmap(nullptr, section, &bits);
        ASSERT_NE(nullptr, info);
        EXPECT_EQ(c.bitCount, info->bmiHeader.biBitCount);
        EXPECT_EQ(c.expected, info->bmiHeader.biCompression) << c.bitCount << " bits";
        // The object and the section are released separately: freeing the object leaves the source
        // bitmap to the caller.
        Dib_Free(info);
        DeleteObject(section);
    }
}

TEST(DibObject, FormatQueriesOfDeviceBitmaps)
{
    HBITMAP ddb = CreateBitmap(7, 5, 1, 1, nullptr);
    int width = -1, height = -1, bpp = -1;
    EXPECT_EQ(1, Bmp_GetSizeAndDepth(ddb, &width, &height, &bpp));
    EXPECT_EQ(7, width);
    EXPECT_EQ(5, height);
    EXPECT_EQ(1, bpp);
    SIZE size = {};
    EXPECT_EQ(1, Bmp_GetDimensions(ddb, &size, nullptr));
    EXPECT_EQ(7, size.cx);
    DeleteObject(ddb);

    // A failed query sets the outputs to 0 instead of leaving the values from the call above.
    EXPECT_EQ(0, Bmp_GetSizeAndDepth(nullptr, &width, &height, &bpp));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, bpp);
}

TEST(DibSave, WritesTheStandardFileLayout)
{
    qwtest::TempDir dir;
    void *bits = nullptr;
    BITMAPINFO *rgb = Dib_Create(nullptr, 2, 2, 24, &bits);
    ASSERT_NE(nullptr, rgb);
    // A row has 2 * 3 = 6 bytes and is padded to 8, the multiple of four that the format requires.
    static const BYTE pixels[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    std::memcpy(bits, pixels, sizeof pixels);
    std::string path = dir.File("rgb.bmp");
    ASSERT_EQ(1, Dib_SaveA(rgb, nullptr, path.c_str(), 0));
    std::string file;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, file));
    // 14 bytes of file header, 40 of info header and 16 of pixels. The total is stored at offset 2
    // and the start of the pixels, 54, at offset 10.
    ASSERT_EQ(70u, file.size());
    EXPECT_EQ("BM", file.substr(0, 2));
    EXPECT_EQ(70u, Read32(file, 2));
    EXPECT_EQ(54u, Read32(file, 10));
    EXPECT_EQ(0, std::memcmp(file.data() + 14, rgb, 40));
    EXPECT_EQ(0, std::memcmp(file.data() + 54, pixels, 16));

    // Without overwriting, an existing file stays as it is.
    ASSERT_TRUE(qwtest::WriteFileBytes(path, "alt"));
    EXPECT_EQ(0, Dib_SaveA(rgb, nullptr, path.c_str(), 0));
    ASSERT_TRUE(qwtest::ReadFileBytes(path, file));
    EXPECT_EQ("alt", file);
    // Widens byte by byte, which gives the same path as long as it is plain ASCII.
    std::wstring wide(path.begin(), path.end());
    EXPECT_EQ(1, Dib_SaveW(rgb, nullptr, wide.c_str(), 1));
    ASSERT_TRUE(qwtest::ReadFileBytes(path, file));
    EXPECT_EQ(70u, file.size());
    Dib_Free(rgb);

    BITMAPINFO *mono = Dib_Create(nullptr, 3, 2, 1, nullptr);
    std::string monoPath = dir.File("mono.bmp");
    ASSERT_EQ(1, Dib_SaveA(mono, nullptr, monoPath.c_str(), 1));
    ASSERT_TRUE(qwtest::ReadFileBytes(monoPath, file));
    // Two color entries of 4 bytes move the pixels from 54 to 62. A row of three 1-bit pixels
    // still takes 4 bytes.
    EXPECT_EQ(62u, Read32(file, 10));
    EXPECT_EQ(62u + 2 * 4, file.size());
    Dib_Free(mono);
}

TEST(DibSave, PackedBitmapsAndRefusedInputs)
{
    qwtest::TempDir dir;
    // A packed 8-bit bitmap with a two-entry table and its pixels behind it.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[2];
        BYTE pixels[4];
    } packed = {};
    // 3 x 1 pixels at 8 bits, with the used color count set to 2. Without that count an 8-bit
    // table would have 256 entries, and the pixels would be looked for far behind it.
    packed.header = {40, 3, 1, 1, 8, BI_RGB, 0, 0, 0, 2, 0};
    packed.colors[1] = {0xFF, 0xFF, 0xFF, 0};
    std::memcpy(packed.pixels, "\x01\x00\x01\x00", 4);
    std::string path = dir.File("packed.bmp");
    // No pixel pointer is passed, so the pixels are taken from behind the table, at 40 + 2 * 4 =
    // 48 bytes.
    ASSERT_EQ(1, Dib_SaveA(reinterpret_cast<BITMAPINFO *>(&packed), nullptr, path.c_str(), 1));
    std::string file;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, file));
    EXPECT_EQ(14u + 40 + 8 + 4, file.size());
    EXPECT_EQ(0, std::memcmp(file.data() + 62, packed.pixels, 4));

    EXPECT_EQ(0, Dib_SaveA(nullptr, nullptr, path.c_str(), 1));
    // Saving has a lower limit than Dib_Create, which accepts a width of 65536.
    packed.header.biWidth = 65536;
    EXPECT_EQ(0, Dib_SaveA(reinterpret_cast<BITMAPINFO *>(&packed), nullptr, path.c_str(), 1));
    packed.header.biWidth = 3;
    EXPECT_EQ(0, Dib_SaveA(reinterpret_cast<BITMAPINFO *>(&packed), nullptr,
                           dir.File("missing\\x.bmp").c_str(), 1));
}

TEST(DibSave, FailedWriteIsReportedAndLeavesNoFile)
{
    qwtest::TempDir dir;
    // The pixels claim two pages but only the first is readable, so the
    // write of the pixel bytes fails.
    BYTE *pages = static_cast<BYTE *>(VirtualAlloc(nullptr, 8192, MEM_RESERVE, PAGE_NOACCESS));
    VirtualAlloc(pages, 4096, MEM_COMMIT, PAGE_READWRITE);
    // 1024 * 4 bytes * 2 rows make 8192 bytes, twice what is readable.
    BITMAPINFOHEADER header = {40, 1024, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::string path = dir.File("short.bmp");
    EXPECT_EQ(0, Dib_SaveA(reinterpret_cast<BITMAPINFO *>(&header), pages, path.c_str(), 1));
    // The headers can be written before the pixels fail, so the started file has to be removed
    // again.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    VirtualFree(pages, 0, MEM_RELEASE);
}

TEST(DibSave, SaveBitmapReadsTheDeviceBitmap)
{
    qwtest::TempDir dir;
    HDC screen = GetDC(nullptr);
    HBITMAP ddb = CreateCompatibleBitmap(screen, 5, 4);
    ReleaseDC(nullptr, screen);
    std::string path = dir.File("ddb.bmp");
    EXPECT_EQ(1, Dib_SaveBitmapA(ddb, path.c_str(), 0));
    std::string file;
    ASSERT_TRUE(qwtest::ReadFileBytes(path, file));
    // The depth depends on the screen, so the stored size is compared with the real one and not
    // with a fixed number.
    EXPECT_EQ(Read32(file, 2), file.size());
    // Offset 18 is the width: 14 bytes of file header and 4 of the info header's size field.
    EXPECT_EQ(5u, Read32(file, 18));
    EXPECT_EQ(0, Dib_SaveBitmapA(nullptr, path.c_str(), 1));
    DeleteObject(ddb);
}
