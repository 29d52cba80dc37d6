/*
 * Keeps each bitmap as one heap block in which a DibHeader sits directly before the BITMAPINFO
 * that callers hold. Dib_Create and Dib_FromBitmap build such blocks through Dib_Alloc and attach
 * a DIB section, whose bitmap, pixels and drawing DC are recorded in the header. The accessors
 * step back from the BITMAPINFO to that header and check memory access and magic before they use
 * it. Drawing goes through a memory DC that Dib_GetDC makes on first use and keeps until
 * Dib_ReleaseDC or Dib_Free. The save functions write .bmp files and also take a plain BITMAPINFO
 * that has no header in front.
 */
#include "WinKit/DibObject.h"

#include "WinKit/BitmapLayout.h"

#include <cstdint>
#include <cstring>

// Each value is 0x00RRGGBB, which lies in memory as blue, green, red, 0. That is the layout of
// RGBQUAD, so Dib_Create can copy the table straight into bmiColors.
const DWORD Dib_StandardColors[16] = {
    0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF,
};

static_assert(sizeof(void *) != 4 || sizeof(DibHeader) == 20, "the header is five 32-bit fields");

namespace {

constexpr DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
// The packed size of the file header. SaveDib builds it as bytes because its 32-bit fields start
// at the unaligned offsets 2 and 10.
constexpr DWORD kFileHeaderSize = 14;
constexpr LONG kMaxSide = 65536;

// A BITMAPINFO with room for any colour table or mask set.
struct InfoBuffer {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// Pure pointer arithmetic without any check, so the result must pass HasHeaderRoom and
// IsAccessible before it is read. The const is cast away because callers with a read-only info
// still need the header.
DibHeader *HeaderOf(const BITMAPINFO *info)
{
    return reinterpret_cast<DibHeader *>(const_cast<BITMAPINFO *>(info)) - 1;
}

BITMAPINFO *InfoOf(DibHeader *header)
{
    return reinterpret_cast<BITMAPINFO *>(header + 1);
}

// Whether `size` bytes at `p` are committed memory that can be read (and
// written when asked).
bool IsAccessible(const void *p, size_t size, bool write)
{
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    const DWORD writable = PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    auto current = reinterpret_cast<uintptr_t>(p);
    uintptr_t end = current + size;
    // A range that wraps past the top of the address space would otherwise skip the loop and count
    // as accessible.
    if (end < current)
        return false;
    while (current < end) {
        MEMORY_BASIC_INFORMATION region;
        if (!VirtualQuery(reinterpret_cast<const void *>(current), &region, sizeof region))
            return false;
        // Guard and no-access bits are tested separately because a guard bit is combined with an
        // ordinary protection value, and touching such a page raises an exception.
        if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(region.Protect & (write ? writable : readable)))
            return false;
        current = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

// Below this address, stepping back by one header would wrap around to the top of the address
// space.
bool HasHeaderRoom(const BITMAPINFO *info)
{
    return info && reinterpret_cast<uintptr_t>(info) >= sizeof(DibHeader);
}

// The header of a live object, or null without touching the last error.
DibHeader *LiveHeader(const BITMAPINFO *info)
{
    // Write access is required even for plain reads of the header, because callers such as
    // Dib_GetDC store into it.
    if (!HasHeaderRoom(info) || !IsAccessible(HeaderOf(info), sizeof(DibHeader), true))
        return nullptr;
    DibHeader *header = HeaderOf(info);
    return header->magic == DIB_MAGIC ? header : nullptr;
}

// The header of a live object; otherwise ERROR_INVALID_PARAMETER and null.
DibHeader *CheckedHeader(const BITMAPINFO *info)
{
    DibHeader *header = LiveHeader(info);
    if (!header)
        SetLastError(ERROR_INVALID_PARAMETER);
    return header;
}

// For example 1, 4 and 8 bits give 2, 16 and 256 entries, while 16, 24 and 32 bits give none.
DWORD ColorTableEntries(WORD bitsPerPixel)
{
    return bitsPerPixel <= 8 ? 1u << bitsPerPixel : 0;
}

// Asks the system for a device-dependent bitmap's format (header only).
bool QueryFormat(HDC dc, HBITMAP bitmap, InfoBuffer &query)
{
    // The zero biBitCount together with the null pixel pointer makes GetDIBits report the bitmap's
    // format instead of converting pixels.
    std::memset(&query, 0, sizeof query);
    query.header.biSize = kInfoHeaderSize;
    return GetDIBits(dc, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO *>(&query), DIB_RGB_COLORS) != 0;
}

// Dib_Free also deletes a section that is already attached. The error code is set afterwards so
// that the cleanup calls cannot replace it.
BITMAPINFO *FailAndFree(DibHeader *header)
{
    Dib_Free(InfoOf(header));
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
}

// Share mode 0 keeps others from opening the file while it is written. With CREATE_NEW the call
// fails if the file exists.
HANDLE CreateForSave(const char *name, DWORD disposition)
{
    return CreateFileA(name, GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

HANDLE CreateForSave(const wchar_t *name, DWORD disposition)
{
    return CreateFileW(name, GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

void DeleteSaved(const char *name) { DeleteFileA(name); }
void DeleteSaved(const wchar_t *name) { DeleteFileW(name); }

// A short write counts as a failure, even when WriteFile itself succeeds.
bool WriteAll(HANDLE file, const void *data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// Works out all sizes and finds the pixels before it opens the file, so that refused input never
// truncates an existing one. Returns 1 when everything was written, else 0.
template <typename Char>
int SaveDib(const BITMAPINFO *info, const void *bits, const Char *fileName, int overwrite)
{
    if (!info || !fileName)
        return 0;
    const BITMAPINFOHEADER &header = info->bmiHeader;
    // As unsigned values, negative sides become huge and fail the limit below. A top-down bitmap
    // with height -10 turns into 4294967286 and is refused.
    DWORD width = static_cast<DWORD>(header.biWidth);
    DWORD height = static_cast<DWORD>(header.biHeight);
    if (width == 0 || height == 0 || width > 65535 || height > 65535)
        return 0;

    // The stored image size counts only for compressed formats. For the others it may be 0, so the
    // size is computed from stride and height.
    uint64_t pixelSize = header.biSizeImage;
    if (header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS)
        pixelSize = static_cast<uint64_t>(height) * Dib_Stride(header.biWidth, header.biBitCount);
    DWORD tableSize = 0;
    if (header.biBitCount <= 8) {
        // A smaller biClrUsed shortens the table: 8 bits with 16 colours used take 64 bytes, not
        // 1024.
        DWORD entries = ColorTableEntries(header.biBitCount);
        if (header.biClrUsed != 0 && header.biClrUsed < entries)
            entries = header.biClrUsed;
        tableSize = 4 * entries;
    } else if (header.biCompression == BI_BITFIELDS) {
        // Three colour masks of 4 bytes each follow the header.
        tableSize = 12;
    }
    // Summed in 64 bits so that the test below sees a size beyond the 32-bit file field instead of
    // a wrapped one. An 8-bit bitmap of 100 x 50 with a full table gives 14 + 40 + 1024 + 5000 =
    // 6078 bytes.
    uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + tableSize + pixelSize;
    if (pixelSize == 0 || fileSize > 0xFFFFFFFFu)
        return 0;

    // Without a pixel pointer, a live object supplies its own pixels. Any other info is taken as a
    // packed DIB, whose pixels follow the header and the table or masks. LiveHeader is used
    // because a missing header is no error here.
    if (!bits) {
        DibHeader *object = LiveHeader(info);
        bits = object ? object->bits
                      : reinterpret_cast<const BYTE *>(info) + header.biSize + tableSize;
        // An object that Dib_FromBitmap made for the format alone has no pixels.
        if (!bits)
            return 0;
    }

    HANDLE file = CreateForSave(fileName, overwrite ? CREATE_ALWAYS : CREATE_NEW);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    BYTE fileHeader[kFileHeaderSize] = {'B', 'M'};
    DWORD size = static_cast<DWORD>(fileSize);
    // Where the pixels start in the file, for instance 14 + 40 + 1024 = 1078 with 256 colours.
    DWORD offBits = kFileHeaderSize + kInfoHeaderSize + tableSize;
    std::memcpy(fileHeader + 2, &size, 4);
    std::memcpy(fileHeader + 10, &offBits, 4);
    bool written = WriteAll(file, fileHeader, sizeof fileHeader) &&
                   WriteAll(file, info, kInfoHeaderSize + tableSize) &&
                   WriteAll(file, bits, static_cast<DWORD>(pixelSize));
    // Must come before DeleteSaved: the handle was opened without sharing, so the file could not
    // be deleted while it is open.
    CloseHandle(file);
    if (!written) {
        // A cut-off bitmap file is of no use to anyone.
        DeleteSaved(fileName);
        return 0;
    }
    return 1;
}

// Reads the bitmap into a temporary object, which stays owned here and is freed whether or not the
// save worked.
template <typename Char>
int SaveBitmap(HBITMAP bitmap, const Char *fileName, int overwrite)
{
    void *bits = nullptr;
    BITMAPINFO *info = Dib_FromBitmap(nullptr, bitmap, &bits);
    if (!info)
        return 0;
    int result = SaveDib(info, bits, fileName, overwrite);
    Dib_Free(info);
    return result;
}

} // namespace

// Rows are padded to a multiple of 4 bytes. Ten pixels of 24 bits are 240 bits: (240 + 31) / 32 =
// 8 units, or 32 bytes. The 64-bit product keeps wide rows from overflowing before the division.
DWORD Dib_Stride(LONG width, WORD bitsPerPixel)
{
    DWORD bpp = bitsPerPixel == 15 ? 16 : bitsPerPixel;
    return static_cast<DWORD>((static_cast<uint64_t>(static_cast<DWORD>(width)) * bpp + 31) / 32 * 4);
}

// Only the header is initialised; the infoSize bytes behind it hold garbage until the caller
// clears them. HeapAlloc sets no last error, so callers set one when this returns null.
DibHeader *Dib_Alloc(DWORD infoSize)
{
    HANDLE heap = GetProcessHeap();
    auto *header = static_cast<DibHeader *>(HeapAlloc(heap, 0, sizeof(DibHeader) + infoSize));
    if (!header)
        return nullptr;
    header->heap = heap;
    header->bitmap = nullptr;
    header->bits = nullptr;
    header->dc = nullptr;
    header->magic = DIB_MAGIC;
    return header;
}

// Releases the DC, the section and the block, so the info pointer, the pixels and any DC handed
// out become invalid together. Readability is tested before the magic is read, and write access
// before the fields are cleared.
BOOL Dib_Free(BITMAPINFO *info)
{
    if (!HasHeaderRoom(info) || !IsAccessible(HeaderOf(info), sizeof(DibHeader), false) ||
        HeaderOf(info)->magic != DIB_MAGIC || !IsAccessible(HeaderOf(info), sizeof(DibHeader), true)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DibHeader *header = HeaderOf(info);
    // The DC goes first, because a bitmap cannot be deleted while it is selected into a DC.
    if (header->dc)
        DeleteDC(header->dc);
    if (header->bitmap)
        DeleteObject(header->bitmap);
    header->bitmap = nullptr;
    header->bits = nullptr;
    header->dc = nullptr;
    // Cleared before the block returns to the heap, so that no valid magic is left behind in it.
    header->magic = 0;
    return HeapFree(header->heap, 0, header);
}

// The handle stays owned by the object and must not be deleted by the caller.
HBITMAP Dib_GetBitmap(BITMAPINFO *info)
{
    DibHeader *header = CheckedHeader(info);
    if (!header)
        return nullptr;
    if (!header->bitmap)
        SetLastError(ERROR_INVALID_DATA);
    return header->bitmap;
}

// For an object without a section this returns null and sets no error, unlike Dib_GetBitmap.
void *Dib_GetBits(BITMAPINFO *info)
{
    DibHeader *header = CheckedHeader(info);
    return header ? header->bits : nullptr;
}

// Later calls return the same DC, so settings a caller makes in it persist. The object's bitmap
// stays selected there and cannot be selected into another DC until Dib_ReleaseDC.
HDC Dib_GetDC(BITMAPINFO *info)
{
    DibHeader *header = CheckedHeader(info);
    if (!header)
        return nullptr;
    if (!header->bitmap || !header->bits) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    if (!header->dc) {
        HDC dc = CreateCompatibleDC(nullptr);
        if (!dc)
            return nullptr;
        SelectObject(dc, header->bitmap);
        header->dc = dc;
    }
    return header->dc;
}

void *Dib_GetBitsAndDC(BITMAPINFO *info, HDC *dc)
{
    // A null dc is treated like an invalid object. In both cases nothing is written through dc.
    DibHeader *header = dc ? CheckedHeader(info) : nullptr;
    if (!header) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!header->bitmap) {
        *dc = nullptr;
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    *dc = Dib_GetDC(info);
    return *dc ? header->bits : nullptr;
}

// Bitmap and pixels stay as they are, and the next Dib_GetDC makes a new DC.
int Dib_ReleaseDC(BITMAPINFO *info)
{
    DibHeader *header = CheckedHeader(info);
    if (!header)
        return 0;
    if (!header->dc) {
        SetLastError(ERROR_INVALID_DATA);
        return 0;
    }
    DeleteDC(header->dc);
    header->dc = nullptr;
    return 1;
}

// The height is positive, so rows are stored bottom-up. The caller frees the result with Dib_Free,
// and *bits is written only on success.
BITMAPINFO *Dib_Create(HDC dc, int width, int height, DWORD depth, void **bits)
{
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ScreenOrGivenDC device(dc);
    // The flag is taken out before the depth is compared, since 0 and the device value would not
    // match with it set.
    bool opaque = (depth & DIB_DEPTH_OPAQUE) != 0;
    depth &= ~DIB_DEPTH_OPAQUE;
    if (depth == 0)
        depth = 32;
    else if (depth == DIB_DEPTH_DEVICE || (depth & 0x03000000) == 0x03000000)
        depth = static_cast<DWORD>(GetDeviceCaps(device.Get(), BITSPIXEL));
    WORD bitsPerPixel = static_cast<WORD>(depth);

    DWORD entries = ColorTableEntries(bitsPerPixel);
    DibHeader *header = Dib_Alloc(kInfoHeaderSize + 4 * entries);
    if (!header) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    BITMAPINFO *info = InfoOf(header);
    std::memset(info, 0, kInfoHeaderSize + 4 * entries);
    info->bmiHeader.biSize = kInfoHeaderSize;
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = bitsPerPixel;
    info->bmiHeader.biCompression = BI_RGB;
    if (entries) {
        // Zeroed because the system fills in nothing on a device without a palette; such entries
        // then stay black.
        PALETTEENTRY palette[256] = {};
        GetSystemPaletteEntries(device.Get(), 0, entries, palette);
        // PALETTEENTRY starts with red and RGBQUAD with blue, so the members are assigned one by
        // one.
        for (DWORD i = 0; i < entries; ++i)
            info->bmiColors[i] = {palette[i].peBlue, palette[i].peGreen, palette[i].peRed, 0};
        // With 4 bits the standard colours fill the whole table; with 8 bits they replace the
        // first 16 of 256 entries. Other depths get white as the last entry, which is index 1 for
        // 1 bit.
        if (bitsPerPixel == 4 || bitsPerPixel == 8)
            std::memcpy(info->bmiColors, Dib_StandardColors, sizeof Dib_StandardColors);
        else
            info->bmiColors[entries - 1] = {0xFF, 0xFF, 0xFF, 0};
    }

    void *pixels = nullptr;
    // With colours given as RGB values the section needs no DC.
    header->bitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!header->bitmap || !pixels)
        return FailAndFree(header);
    header->bits = pixels;
    if (opaque && bitsPerPixel == 32) {
        auto *pixel = static_cast<BYTE *>(pixels);
        size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        // Rows of 32-bit pixels need no padding, so the pixels form one run. The fourth byte of
        // each is its alpha, which is 0 in a new section.
        for (size_t i = 0; i < count; ++i)
            pixel[4 * i + 3] = 0xFF;
    }
    if (bits)
        *bits = pixels;
    return info;
}

// With null bits the result describes only the format: it has no section, and its colour table
// stays zero. Otherwise the pixels are copied into a new section and *bits is set, but only once
// all steps have succeeded.
BITMAPINFO *Dib_FromBitmap(HDC dc, HBITMAP bitmap, void **bits)
{
    if (!bitmap) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ScreenOrGivenDC device(dc);
    InfoBuffer query;
    if (!QueryFormat(device.Get(), bitmap, query) || query.header.biWidth <= 0 || query.header.biHeight <= 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    BITMAPINFOHEADER format = query.header;
    // Decides the layout of the copy. Up to 8 bits it gets a full colour table, masked formats of
    // 15 to 23 bits keep their three masks, and the rest becomes plain BI_RGB, into which
    // GetDIBits converts the pixels.
    DWORD tableSize = 0;
    if (format.biBitCount <= 8) {
        format.biClrUsed = format.biClrImportant = ColorTableEntries(format.biBitCount);
        tableSize = 4 * format.biClrUsed;
        format.biCompression = BI_RGB;
    } else if (format.biCompression == BI_BITFIELDS && format.biBitCount >= 15 && format.biBitCount <= 23) {
        tableSize = 12;
    } else {
        format.biCompression = BI_RGB;
    }

    DibHeader *header = Dib_Alloc(kInfoHeaderSize + tableSize);
    if (!header) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    BITMAPINFO *info = InfoOf(header);
    std::memset(info, 0, kInfoHeaderSize + tableSize);
    info->bmiHeader = format;
    if (!bits)
        return info;

    // With the format set, the system fills the colour table or masks.
    GetDIBits(device.Get(), bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS);
    void *pixels = nullptr;
    header->bitmap = CreateDIBSection(device.Get(), info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!header->bitmap || !pixels)
        return FailAndFree(header);
    header->bits = pixels;
    if (!GetDIBits(device.Get(), bitmap, 0, static_cast<UINT>(format.biHeight), pixels, info, DIB_RGB_COLORS))
        return FailAndFree(header);
    *bits = pixels;
    return info;
}

// Copies the whole bitmap into a temporary object, then draws the wanted part into a new one.
// Where the rectangle reaches past the source, the target keeps the content Dib_Create gave it.
BITMAPINFO *Dib_FromBitmapRect(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int depth,
                               void **bits)
{
    // Cleared at once because Dib_Create leaves *bits alone when it fails.
    if (bits)
        *bits = nullptr;
    if (!bitmap)
        return nullptr;
    ScreenOrGivenDC device(dc);
    void *sourceBits = nullptr;
    BITMAPINFO *source = Dib_FromBitmap(device.Get(), bitmap, &sourceBits);
    if (!source)
        return nullptr;
    // A depth of -1 keeps that of the source. Other values go to Dib_Create with its meanings, so
    // 0 gives 32 bits.
    DWORD targetDepth = depth == -1 ? source->bmiHeader.biBitCount : static_cast<DWORD>(depth);
    BITMAPINFO *target = Dib_Create(device.Get(), width, height, targetDepth, bits);
    if (target && !Dib_PutBits(source, sourceBits, 0, 0, x, y, width, height, target)) {
        // This also frees the pixels that *bits already points to, hence the reset below.
        Dib_Free(target);
        target = nullptr;
        if (bits)
            *bits = nullptr;
    }
    Dib_Free(source);
    return target;
}

int Dib_PutAll(const BITMAPINFO *source, const void *sourceBits, int x, int y, BITMAPINFO *target)
{
    if (!source || !sourceBits)
        return 0;
    HDC dc = Dib_GetDC(target);
    if (!dc)
        return 0;
    // A top-down source has a negative height, but the call needs the number of rows.
    LONG height = source->bmiHeader.biHeight < 0 ? -source->bmiHeader.biHeight : source->bmiHeader.biHeight;
    SetDIBitsToDevice(dc, x, y, source->bmiHeader.biWidth, height, 0, 0, 0, height, sourceBits, source,
                      DIB_RGB_COLORS);
    return 1;
}

int Dib_PutBits(const BITMAPINFO *source, const void *sourceBits, int targetX, int targetY, int sourceX,
                int sourceY, int width, int height, BITMAPINFO *target)
{
    if (!source || !sourceBits || static_cast<unsigned>(width) > 65535)
        return 0;
    HDC dc = Dib_GetDC(target);
    if (!dc)
        return 0;
    auto sourceWidth = static_cast<unsigned>(source->bmiHeader.biWidth);
    auto sourceHeight = static_cast<unsigned>(source->bmiHeader.biHeight);
    // The casts turn negative offsets into huge values, so one comparison rejects both ends. It
    // also keeps the subtractions below from wrapping.
    if (static_cast<unsigned>(sourceX) >= sourceWidth || static_cast<unsigned>(sourceY) >= sourceHeight)
        return 0;
    unsigned cutWidth = static_cast<unsigned>(width);
    if (cutWidth > sourceWidth - sourceX)
        cutWidth = sourceWidth - sourceX;
    // Cut to the rows below sourceY. With 80 source rows, sourceY 10 and height 20 nothing is cut,
    // and the bottom-up start row is 80 - 10 - 20 = 50.
    unsigned cutHeight = static_cast<unsigned>(height);
    if (cutHeight > sourceHeight - sourceY)
        cutHeight = sourceHeight - sourceY;
    // Rows are stored bottom-up; the source rectangle counts from the top.
    SetDIBitsToDevice(dc, targetX, targetY, cutWidth, cutHeight, sourceX,
                      static_cast<int>(sourceHeight - sourceY - cutHeight), 0, sourceHeight, sourceBits, source,
                      DIB_RGB_COLORS);
    return 1;
}

// maxColors is the number of colour entries the caller's info has room for; with 0 only the header
// is written.
int Bmp_GetInfo(HBITMAP bitmap, BITMAPINFO *info, int maxColors)
{
    if (!info)
        return 0;
    InfoBuffer query;
    ScreenOrGivenDC device(nullptr);
    if (!bitmap || !QueryFormat(device.Get(), bitmap, query)) {
        // A failed query leaves a zeroed header, so callers that ignore the result read sizes of
        // 0.
        std::memset(info, 0, kInfoHeaderSize);
        return 0;
    }
    info->bmiHeader = query.header;
    DWORD colors = query.header.biClrUsed ? query.header.biClrUsed : ColorTableEntries(query.header.biBitCount);
    if (colors > 256)
        colors = 256;
    if (maxColors > 0) {
        DWORD copied = colors < static_cast<DWORD>(maxColors) ? colors : static_cast<DWORD>(maxColors);
        std::memcpy(info->bmiColors, query.colors, 4 * copied);
    }
    return 1;
}

int Bmp_GetSizeAndDepth(HBITMAP bitmap, int *width, int *height, int *bitsPerPixel)
{
    BITMAPINFO info;
    // No colours are requested, because a plain BITMAPINFO has room for just one. The outputs are
    // set even on failure, then to 0.
    int ok = Bmp_GetInfo(bitmap, &info, 0);
    if (width)
        *width = info.bmiHeader.biWidth;
    if (height)
        *height = info.bmiHeader.biHeight;
    if (bitsPerPixel)
        *bitsPerPixel = info.bmiHeader.biBitCount;
    return ok;
}

int Bmp_GetDimensions(HBITMAP bitmap, SIZE *size, int *bitsPerPixel)
{
    int width, height;
    int ok = Bmp_GetSizeAndDepth(bitmap, &width, &height, bitsPerPixel);
    if (size)
        *size = {width, height};
    return ok;
}

// The A and W forms differ only in the character type, which selects the CreateForSave and
// DeleteSaved overloads.
int Dib_SaveA(const BITMAPINFO *info, const void *bits, const char *fileName, int overwrite)
{
    return SaveDib(info, bits, fileName, overwrite);
}

int Dib_SaveW(const BITMAPINFO *info, const void *bits, const wchar_t *fileName, int overwrite)
{
    return SaveDib(info, bits, fileName, overwrite);
}

int Dib_SaveBitmapA(HBITMAP bitmap, const char *fileName, int overwrite)
{
    return SaveBitmap(bitmap, fileName, overwrite);
}

int Dib_SaveBitmapW(HBITMAP bitmap, const wchar_t *fileName, int overwrite)
{
    return SaveBitmap(bitmap, fileName, overwrite);
}
