/*
 * Turns packed bitmaps, icon and cursor images, directories of them and PNG data into a BITMAPINFO
 * with its pixels, or into an HBITMAP. LoadResourceData sends PNG data to Dib_FromPng and other
 * data to FromPacked; a directory leads from there back to LoadResourceData for the chosen image.
 * Pixels are converted in one place, Convert, which hands back the source itself or builds a new
 * bitmap and applies the colour effects to it. The bits argument carries the pixel address out
 * and, for some calls, a module handle or source pixels in.
 */
#include "WinKit/BitmapLoad.h"

#include "WinKit/BitmapLayout.h"
#include "WinKit/BitmapPixels.h"
#include "WinKit/DibObject.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD kMinPackedSize = 44;
constexpr DWORD kInfoHeaderSize = sizeof(BITMAPINFOHEADER);
constexpr DWORD kEffectFlags = LOADBMP_TRANSPARENT_MASK | LOADBMP_MAP_SYSCOLORS | LOADBMP_BLEND_BACKGROUND;
constexpr BYTE kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr BYTE kPngHeaderChunk[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};

// Where input may be read: inside a block of known size (a resource), or,
// for memory of unknown extent, wherever the platform says it is readable.
struct ReadBounds {
    const BYTE *base;
    DWORD size;  // 0: unknown

    // Inside the block the size decides: with a size of 100, 40 bytes from offset 60 pass and 41
    // do not. A pointer outside the block, such as pixels passed separately, or a block of unknown
    // size is left to IsBadReadPtr.
    bool Readable(const void *p, size_t count) const
    {
        auto *at = static_cast<const BYTE *>(p);
        if (size && at >= base && at <= base + size)
            return static_cast<size_t>(at - base) + count <= size;
        return count == 0 || !IsBadReadPtr(p, count);
    }
};

// Lets a caller report and return in one statement. *bits is cleared because it may still hold the
// module handle or source pixels that were passed in.
BITMAPINFO *Fail(DWORD error, void **bits)
{
    if (bits)
        *bits = nullptr;
    SetLastError(error);
    return nullptr;
}

// Top-down bitmaps fail here, as the height must be at least 1, so the later code can take rows as
// stored bottom-up. A bit count of 0 passes; BitCountOf reads it as 32.
bool HeaderUsable(const BITMAPINFOHEADER &header)
{
    return header.biSize >= 40 && header.biSize <= 124 && header.biWidth >= 1 && header.biWidth <= 65535 &&
           header.biHeight >= 1 && header.biHeight <= 65535 && header.biBitCount <= 32;
}

bool IsSourceBitsMarker(DWORD flags)
{
    return (flags & LOADBMP_SOURCE_BITS_TEST) == LOADBMP_SOURCE_BITS;
}

WORD BitCountOf(const BITMAPINFOHEADER &header)
{
    return header.biBitCount == 0 ? 32 : header.biBitCount;
}

// Bytes of pixel data that the header describes.
size_t PixelSize(const BITMAPINFOHEADER &header)
{
    // Compressed rows have no fixed length, so the size must come from the header's own field.
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)
        return header.biSizeImage;
    return static_cast<size_t>(Dib_Stride(header.biWidth, BitCountOf(header))) * header.biHeight;
}

// Whether pixels of this format can be copied byte for byte into an
// uncompressed image of the same depth: plain RGB, or colour masks that
// describe the plain layout.
bool CopiesAsBlock(const BITMAPINFO *info)
{
    const BITMAPINFOHEADER &header = info->bmiHeader;
    if (header.biCompression == BI_RGB)
        return true;
    if (header.biCompression != BI_BITFIELDS)
        return false;
    const auto *masks = reinterpret_cast<const DWORD *>(reinterpret_cast<const BYTE *>(info) + header.biSize);
    if (header.biBitCount == 32)
        return masks[0] == 0xFF0000 && masks[1] == 0xFF00 && masks[2] == 0xFF;
    // Plain 16-bit pixels have 5 bits per colour. The 5-6-5 layout with the masks 0xF800, 0x7E0
    // and 0x1F fails this test and goes through GDI's conversion instead of a byte copy.
    if (header.biBitCount == 16)
        return masks[0] == 0x7C00 && masks[1] == 0x3E0 && masks[2] == 0x1F;
    return false;
}

// Declared ahead because the calls form a ring: this function reaches FromPacked, which may call
// LoadFromDirectory, which loads the chosen image through this function again.
BITMAPINFO *LoadResourceData(HDC dc, HMODULE module, HRSRC resource, DWORD flags, void **bits);

// The palette index of the top-left pixel (the leftmost pixel sits in the
// high bits of the top row's first byte).
DWORD TopLeftIndex(const BITMAPINFO *info, void *bits)
{
    // Meant for depths of 1 to 8, as the shift count would be negative above that. With 4 bits, a
    // first byte of 0xA3 gives 0xA3 >> 4 = 10.
    BitmapLayout layout;
    BitmapLayout_Read(info, layout);
    return *BitmapLayout_Row(layout, bits, 0) >> (8 - layout.bitsPerPixel);
}

// Icon and cursor directory entries as the resource and file layouts hold them.
#pragma pack(push, 1)
struct DirectoryHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
// The packing matters: 4 bytes, 2 words, a DWORD and a word make 14, while default alignment would
// pad the entry to 16.
struct IconDirEntry {
    BYTE width, height, colorCount, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
struct CursorDirEntry {
    WORD width, height, planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(IconDirEntry) == 14 && sizeof(CursorDirEntry) == 14, "directory entries are 14 bytes");

struct EntryFacts {
    DWORD width, height;  // in pixels
    WORD key;             // raw height << 8 | raw width, in 16 bits
    WORD bitCount;        // 0 counted as 1
    WORD id;
};

// Brings both entry layouts to one form. A size byte of 0 in an icon entry means 256 pixels, but
// the key keeps the raw bytes: 32 by 32 gives 0x2020, 256 by 256 gives 0. The entry is copied out
// because its address need not be aligned for a DWORD.
EntryFacts FactsOf(const BYTE *entry, bool icon)
{
    EntryFacts facts;
    if (icon) {
        IconDirEntry e;
        std::memcpy(&e, entry, sizeof e);
        facts.width = e.width ? e.width : 256;
        facts.height = e.height ? e.height : 256;
        facts.key = static_cast<WORD>(e.height << 8 | e.width);
        facts.bitCount = e.bitCount ? e.bitCount : 1;
        facts.id = e.id;
    } else {
        CursorDirEntry e;
        std::memcpy(&e, entry, sizeof e);
        facts.width = e.width;
        facts.height = e.height;
        facts.key = static_cast<WORD>(e.height << 8 | e.width);
        facts.bitCount = e.bitCount ? e.bitCount : 1;
        facts.id = e.id;
    }
    return facts;
}

// Picks a directory entry as the flag word asks and loads its image from
// the module's resources.
BITMAPINFO *LoadFromDirectory(HDC dc, const BYTE *data, const ReadBounds &bounds, DWORD flags, HMODULE module,
                              void **bits)
{
    // The caller has checked that these 6 bytes are readable. The entries can be checked only once
    // count is known: 3 of them need 6 + 3 * 14 = 48 bytes.
    DirectoryHeader directory;
    std::memcpy(&directory, data, sizeof directory);
    if (directory.reserved != 0 || (directory.type != 1 && directory.type != 2) ||
        !bounds.Readable(data, sizeof directory + 14u * directory.count))
        return Fail(ERROR_BAD_FORMAT, bits);
    bool icon = directory.type == 1;
    const BYTE *entries = data + sizeof directory;

    int chosen = -1;
    if (!(flags & LOADBMP_BY_SIZE)) {
        DWORD index = flags & 0xFFFF;
        if (index < directory.count)
            chosen = static_cast<int>(index);
    } else {
        // Depth 0 asks for 32-bit entries and 1 to 28 for exactly that depth; larger values set no
        // filter. The two special values must not reach Convert as a real depth: one is cleared,
        // which Convert reads as 32 if a conversion is asked for, the other cancels the
        // conversion.
        DWORD depth = (flags & LOADBMP_DEPTH_MASK) >> LOADBMP_DEPTH_SHIFT;
        int filter = depth == 0 ? 32 : depth <= 28 ? static_cast<int>(depth) : -1;
        if (depth == LOADBMP_DEPTH_ANY)
            flags &= ~LOADBMP_DEPTH_MASK;
        else if (depth == LOADBMP_DEPTH_ANY_KEEP)
            flags &= ~LOADBMP_CONVERT;
        DWORD size = flags & 0xFFFF;
        EntryFacts best = {};
        for (int i = 0; i < directory.count; ++i) {
            EntryFacts facts = FactsOf(entries + 14 * i, icon);
            if (filter >= 0 && facts.bitCount != filter)
                continue;
            bool better;
            // The largest area wins, then the greater depth, and on a full tie the first entry.
            // For an exact size the greater depth wins and, because of the >=, the last entry on a
            // tie.
            if (size == LOADBMP_SIZE_LARGEST) {
                DWORD area = facts.width * facts.height, bestArea = best.width * best.height;
                better = chosen < 0 || area > bestArea || (area == bestArea && facts.bitCount > best.bitCount);
            } else {
                better = facts.key == size && (chosen < 0 || facts.bitCount >= best.bitCount);
            }
            if (better) {
                chosen = i;
                best = facts;
            }
        }
    }
    if (chosen < 0)
        return Fail(ERROR_DIB_NO_MATCHING_ENTRY, bits);

    EntryFacts facts = FactsOf(entries + 14 * chosen, icon);
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(facts.id), icon ? RT_ICON : RT_CURSOR);
    if (!resource)
        return Fail(ERROR_BAD_FORMAT, bits);
    // The new kind makes the load treat the data as a single image instead of a directory, which
    // also ends the ring of calls.
    flags = (flags & ~LOADBMP_KIND_MASK) | (icon ? LOADBMP_KIND_ICON : LOADBMP_KIND_CURSOR);
    return LoadResourceData(dc, module, resource, flags, bits);
}

// The conversion of a packed bitmap whose header has been checked.
BITMAPINFO *Convert(HDC givenDC, const BITMAPINFO *source, const BYTE *pixels, DWORD flags, bool iconLayout,
                    bool iconWithoutSize, const ReadBounds &bounds, void **bits)
{
    // Three outcomes are possible: the source itself, a new header that points at the source's
    // pixels, or a new bitmap with pixels of its own. The first two need the source's memory to
    // stay in place as long as the result is used.
    const BITMAPINFOHEADER &header = source->bmiHeader;
    WORD sourceDepth = BitCountOf(header);
    DWORD tableSize = BitmapLayout_TableSize(header);
    if (!bounds.Readable(source, header.biSize + tableSize))
        return Fail(ERROR_BAD_FORMAT, bits);

    // Icon images stack the colour rows and the mask rows in one height.
    DWORD stride = Dib_Stride(header.biWidth, sourceDepth);
    DWORD maskStride = Dib_Stride(header.biWidth, 1);
    LONG height = header.biHeight;
    const BYTE *mask = pixels + static_cast<size_t>(stride) * height;
    bool halve = false;
    // biSizeImage shows whether the height is doubled. A 32 by 32 icon of 4 bits has biHeight 64
    // and strides of 16 and 4: 1024 + 256 = 1280 is twice its biSizeImage of 512 + 128 = 640, so
    // height becomes 32 and the mask starts at byte 512. Images loaded as icons or cursors may
    // also leave biSizeImage at 0.
    if (iconLayout && header.biCompression == BI_RGB && height % 2 == 0) {
        unsigned long long colorSize = static_cast<unsigned long long>(stride) * height;
        unsigned long long maskSize = static_cast<unsigned long long>(maskStride) * height;
        halve = colorSize + maskSize == 2ull * header.biSizeImage || (iconWithoutSize && header.biSizeImage == 0);
        if (halve) {
            height /= 2;
            mask = pixels + static_cast<size_t>(stride) * height;
        }
    }

    size_t pixelSize = halve ? static_cast<size_t>(stride) * height : PixelSize(header);
    if (!bounds.Readable(pixels, pixelSize))
        return Fail(ERROR_BAD_FORMAT, bits);

    ScreenOrGivenDC device(givenDC);
    bool copy = false;
    WORD targetDepth = sourceDepth;
    // Without bits there is no way to return new pixels, so no copy is made and the conversion and
    // effect flags do nothing. With it, a conversion copies only if the depth differs, while
    // effects or LOADBMP_COPY copy in any case, at the device's depth unless a conversion names
    // one.
    if (bits) {
        if (flags & LOADBMP_CONVERT) {
            DWORD depth = (flags & LOADBMP_DEPTH_MASK) >> LOADBMP_DEPTH_SHIFT;
            targetDepth = depth == LOADBMP_DEPTH_DEVICE ? static_cast<WORD>(GetDeviceCaps(device.Get(), BITSPIXEL)) : depth == 0 ? 32 : static_cast<WORD>(depth);
            copy = targetDepth != sourceDepth;
        } else if (flags & (kEffectFlags | LOADBMP_COPY)) {
            targetDepth = static_cast<WORD>(GetDeviceCaps(device.Get(), BITSPIXEL));
        }
        // The effects change pixels, which only a copy may have.
        copy = copy || (flags & (kEffectFlags | LOADBMP_COPY));
    }
    bool maskWanted = copy && (flags & LOADBMP_TRANSPARENT_MASK) == LOADBMP_TRANSPARENT_ICONMASK;
    if (maskWanted && !bounds.Readable(mask, static_cast<size_t>(maskStride) * height))
        return Fail(ERROR_BAD_FORMAT, bits);

    if (!copy && !halve) {
        if (bits)
            *bits = const_cast<BYTE *>(pixels);
        return const_cast<BITMAPINFO *>(source);
    }

    // Only the height needs changing here, so a new 40-byte header and colour table are enough and
    // the pixels stay the source's. The table is taken from behind the source's header, which may
    // be longer than 40 bytes.
    if (!copy) {
        DibHeader *object = Dib_Alloc(kInfoHeaderSize + tableSize);
        if (!object)
            return Fail(ERROR_INVALID_DATA, bits);
        auto *info = reinterpret_cast<BITMAPINFO *>(object + 1);
        info->bmiHeader = header;
        info->bmiHeader.biSize = kInfoHeaderSize;
        info->bmiHeader.biHeight = height;
        std::memcpy(info->bmiColors, reinterpret_cast<const BYTE *>(source) + header.biSize, tableSize);
        object->bits = const_cast<BYTE *>(pixels);
        if (bits)
            *bits = object->bits;
        return info;
    }

    void *targetBits = nullptr;
    BITMAPINFO *info = Dib_Create(givenDC, header.biWidth, height, targetDepth, &targetBits);
    if (!info)
        return Fail(ERROR_INVALID_DATA, bits);
    if (targetDepth <= 8 && sourceDepth <= 8 && sourceDepth >= targetDepth) {
        // The target keeps the source's colours.
        DWORD entries = tableSize / 4 < (1u << targetDepth) ? tableSize / 4 : 1u << targetDepth;
        std::memcpy(info->bmiColors, reinterpret_cast<const BYTE *>(source) + header.biSize, 4 * entries);
        // A DIB section keeps its own colour table. Changing the one behind the header is not
        // enough: GDI would go on drawing with the old colours.
        HDC dc = Dib_GetDC(info);
        if (dc) {
            SetDIBColorTable(dc, 0, entries, info->bmiColors);
            Dib_ReleaseDC(info);
        }
    }
    // Equal width and depth mean equal strides, so the rows can be copied in one piece.
    if (targetDepth == sourceDepth && CopiesAsBlock(source)) {
        std::memcpy(targetBits, pixels, static_cast<size_t>(stride) * height);
    } else {
        HDC dc = Dib_GetDC(info);
        if (!dc) {
            Dib_Free(info);
            return Fail(ERROR_INVALID_DATA, bits);
        }
        // The source described with its visible height.
        std::vector<BYTE> described(reinterpret_cast<const BYTE *>(source),
                                    reinterpret_cast<const BYTE *>(source) + header.biSize + tableSize);
        reinterpret_cast<BITMAPINFOHEADER *>(described.data())->biHeight = height;
        SetDIBitsToDevice(dc, 0, 0, header.biWidth, height, 0, 0, 0, height, pixels,
                          reinterpret_cast<BITMAPINFO *>(described.data()), DIB_RGB_COLORS);
        // The effects below work on the pixel memory directly, so GDI's batched drawing must be
        // finished first.
        GdiFlush();
        Dib_ReleaseDC(info);
    }

    // Palette sources leave alpha 0 in a 32-bit copy: the effects then also
    // make the other pixels opaque.
    DWORD opaqueRest = targetDepth == 32 && sourceDepth <= 8 ? COLOR_FLAG_OPAQUE_REST : 0;
    // The order counts: the top-left colour is read only after the system colours have been
    // mapped, and blending comes last.
    if (flags & LOADBMP_MAP_SYSCOLORS)
        Dib_MapSysColors(info, targetBits);
    DWORD transparency = flags & LOADBMP_TRANSPARENT_MASK;
    if (transparency == LOADBMP_TRANSPARENT_TOPLEFT || transparency == LOADBMP_TRANSPARENT_TEXTCOLOR) {
        DWORD color;
        if (transparency == LOADBMP_TRANSPARENT_TEXTCOLOR)
            color = GetTextColor(device.Get()) | opaqueRest;
        else if (targetDepth > 8)
            color = (Dib_GetPixelRgb(info, targetBits) & 0xFFFFFF) | opaqueRest;
        else
            color = COLOR_INDEX_FORM | TopLeftIndex(info, targetBits);
        Dib_ReplaceColor(info, targetBits, color, GetBkColor(device.Get()));
    } else if (transparency == LOADBMP_TRANSPARENT_ICONMASK) {
        Dib_ApplyMask(info, targetBits, mask, GetBkColor(device.Get()) | opaqueRest);
    }
    if ((flags & LOADBMP_BLEND_BACKGROUND) && targetDepth == 32)
        Dib_BlendOverColor(info, targetBits, GetBkColor(device.Get()));
    if (bits)
        *bits = targetBits;
    return info;
}

// Dib_FromPackedData on data of known size (size 0: unknown).
BITMAPINFO *FromPacked(HDC dc, const BYTE *data, DWORD size, DWORD flags, HMODULE module, void **bits)
{
    ReadBounds bounds = {data, size};
    bool marker = IsSourceBitsMarker(flags);
    DWORD kind = flags & LOADBMP_KIND_MASK;
    if (!data || !bounds.Readable(data, kMinPackedSize)) {
        // A directory of one entry is shorter than a bitmap header.
        if (data && !marker && kind == LOADBMP_KIND_DIRECTORY && bounds.Readable(data, sizeof(DirectoryHeader)))
            return LoadFromDirectory(dc, data, bounds, flags, module, bits);
        return Fail(ERROR_INVALID_PARAMETER, bits);
    }
    auto *info = reinterpret_cast<const BITMAPINFO *>(data);
    // Data is tried as a bitmap first. An icon directory fails by its first DWORD: reserved 0 and
    // type 1 read as a biSize of 65536, far above 124.
    if (!HeaderUsable(info->bmiHeader)) {
        if (!marker && kind == LOADBMP_KIND_CURSOR) {
            // A cursor image: a hotspot, then the bitmap, taken as it stands.
            data += 4;
            info = reinterpret_cast<const BITMAPINFO *>(data);
            // Without flags Convert neither copies nor halves the height, so the caller gets the
            // image in place, with biHeight as the header states it.
            flags = 0;
            kind = 0;
            if (!bounds.Readable(data, kMinPackedSize) || !HeaderUsable(info->bmiHeader))
                return Fail(ERROR_BAD_FORMAT, bits);
        } else if (!marker && kind == LOADBMP_KIND_DIRECTORY) {
            return LoadFromDirectory(dc, data, bounds, flags, module, bits);
        } else {
            return Fail(ERROR_BAD_FORMAT, bits);
        }
    }
    const BYTE *pixels;
    if (marker) {
        if (!bits || !*bits)
            return Fail(ERROR_INVALID_PARAMETER, bits);
        pixels = static_cast<const BYTE *>(*bits);
    } else {
        pixels = data + info->bmiHeader.biSize + BitmapLayout_TableSize(info->bmiHeader);
    }
    bool iconLayout = kind != 0;
    // A biSizeImage of 0 is accepted as a sign of a doubled height only for icon and cursor
    // images; in other cases the sizes must match exactly.
    bool iconWithoutSize = !marker && (kind == LOADBMP_KIND_ICON || kind == LOADBMP_KIND_CURSOR);
    return Convert(dc, info, pixels, flags, iconLayout, iconWithoutSize, bounds, bits);
}

DWORD KindOfResourceType(UINT_PTR type)
{
    switch (type) {
    case 1:  // RT_CURSOR
        return LOADBMP_KIND_CURSOR;
    case 3:  // RT_ICON
        return LOADBMP_KIND_ICON;
    case 12: // RT_GROUP_CURSOR
    case 14: // RT_GROUP_ICON
        return LOADBMP_KIND_DIRECTORY;
    default:
        return LOADBMP_KIND_BITMAP;
    }
}

BITMAPINFO *LoadResourceData(HDC dc, HMODULE module, HRSRC resource, DWORD flags, void **bits)
{
    HGLOBAL loaded = LoadResource(module, resource);
    const auto *data = static_cast<const BYTE *>(loaded ? LockResource(loaded) : nullptr);
    DWORD size = SizeofResource(module, resource);
    if (!data || size == 0)
        return Fail(ERROR_INVALID_PARAMETER, bits);
    // Four bytes are enough to choose the route, as Dib_FromPng checks the whole signature.
    // Passing the resource's size on lets FromPacked refuse a header that promises more data than
    // the resource holds.
    if (size >= 4 && std::memcmp(data, kPngSignature, 4) == 0)
        return Dib_FromPng(dc, data, size, flags, bits);
    return FromPacked(dc, data, size, flags, module, bits);
}

template <typename Char, typename Find>
BITMAPINFO *LoadResourceNamed(HDC dc, HMODULE module, const Char *name, const Char *type, DWORD flags, void **bits,
                              Find find)
{
    HRSRC resource = find(module, name, type);
    if (!resource) {
        if (bits)
            *bits = nullptr;
        return nullptr;
    }
    // A predefined type overrides the kind in the caller's flags. Named or higher types leave it
    // alone, so a resource of a custom type can still be read as an icon or a directory.
    if (IS_INTRESOURCE(type) && reinterpret_cast<UINT_PTR>(type) <= 15)
        flags = (flags & ~LOADBMP_KIND_MASK) | KindOfResourceType(reinterpret_cast<UINT_PTR>(type));
    return LoadResourceData(dc, module, resource, flags, bits);
}

DWORD ReadBigEndian(const BYTE *p)
{
    // The bytes 0, 0, 1, 0 give 256. The cast keeps a first byte of 0x80 or more from being
    // shifted into the sign bit of an int.
    return static_cast<DWORD>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

} // namespace

BITMAPINFO *Dib_FromPackedData(HDC dc, const void *data, DWORD flags, void **bits)
{
    // Must be read before the call, which overwrites *bits with the pixel address. The module is
    // used to find the images that a directory names; null means the program itself.
    HMODULE module = bits && !IsSourceBitsMarker(flags) ? static_cast<HMODULE>(*bits) : nullptr;
    return FromPacked(dc, static_cast<const BYTE *>(data), 0, flags, module, bits);
}

BITMAPINFO *Dib_LoadResourceA(HDC dc, HMODULE module, const char *name, const char *type, DWORD flags, void **bits)
{
    return LoadResourceNamed(dc, module, name, type, flags, bits, FindResourceA);
}

BITMAPINFO *Dib_LoadResourceW(HDC dc, HMODULE module, const wchar_t *name, const wchar_t *type, DWORD flags,
                              void **bits)
{
    return LoadResourceNamed(dc, module, name, type, flags, bits, FindResourceW);
}

BITMAPINFO *Dib_FromPng(HDC dc, const void *data, DWORD size, DWORD flags, void **bits)
{
    // Signature, the header chunk's length and name, then width and height.
    const auto *bytes = static_cast<const BYTE *>(data);
    if (!bytes || size < 24 || IsBadReadPtr(bytes, 24) || std::memcmp(bytes, kPngSignature, 8) != 0 ||
        std::memcmp(bytes + 8, kPngHeaderChunk, 8) != 0)
        return Fail(ERROR_BAD_FORMAT, bits);
    DWORD width = ReadBigEndian(bytes + 16), height = ReadBigEndian(bytes + 20);
    if (width < 1 || width > 65536 || height < 1 || height > 65536)
        return Fail(ERROR_BAD_FORMAT, bits);

    // Without bits nothing is decoded: the caller gets a header with the image's width and height
    // and the length of the PNG data in biSizeImage.
    if (!bits) {
        DibHeader *object = Dib_Alloc(kInfoHeaderSize);
        if (!object)
            return Fail(ERROR_INVALID_DATA, bits);
        auto *info = reinterpret_cast<BITMAPINFO *>(object + 1);
        info->bmiHeader = {kInfoHeaderSize, static_cast<LONG>(width), static_cast<LONG>(height), 1, 32,
                           DIB_COMPRESSION_PNG, size, 0, 0, 0, 0};
        return info;
    }

    // Windows decodes the PNG as an icon image; passing the image's own width and height keeps it
    // from being scaled.
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE *>(bytes), size, TRUE, 0x30000, static_cast<int>(width),
                                          static_cast<int>(height), LR_DEFAULTCOLOR);
    ICONINFO iconInfo = {};
    if (!icon || !GetIconInfo(icon, &iconInfo) || !iconInfo.hbmColor) {
        if (icon) {
            if (iconInfo.hbmMask)
                DeleteObject(iconInfo.hbmMask);
            DestroyIcon(icon);
        }
        return Fail(ERROR_INVALID_DATA, bits);
    }
    ScreenOrGivenDC device(dc);
    // Convert would look for mask rows behind the pixels, but here the mask is a separate bitmap.
    // So the flag is taken out and the mask applied after the conversion.
    bool iconMask = (flags & LOADBMP_TRANSPARENT_MASK) == LOADBMP_TRANSPARENT_ICONMASK;
    if (iconMask)
        flags &= ~LOADBMP_TRANSPARENT_MASK;

    BITMAPINFO *result = nullptr;
    void *decoded = nullptr;
    BITMAPINFO *temporary = Dib_FromBitmap(device.Get(), iconInfo.hbmColor, &decoded);
    if (temporary) {
        void *pixels = decoded;
        // LOADBMP_COPY is needed: without it the result could point into temporary, which is freed
        // right after.
        result = Convert(device.Get(), temporary, static_cast<BYTE *>(decoded),
                         LoadBmp_SourceBitsFlags(flags) | LOADBMP_COPY, false, false, ReadBounds{nullptr, 0},
                         &pixels);
        Dib_Free(temporary);
        if (result) {
            *bits = pixels;
            std::vector<BYTE> mask;
            if (iconMask && iconInfo.hbmMask &&
                BitmapLayout_ReadMask(device.Get(), iconInfo.hbmMask, result->bmiHeader.biWidth, result->bmiHeader.biHeight, mask))
                Dib_ApplyMask(result, pixels, mask.data(), GetBkColor(device.Get()));
        } else {
            *bits = nullptr;
        }
    } else {
        *bits = nullptr;
    }
    DeleteObject(iconInfo.hbmColor);
    if (iconInfo.hbmMask)
        DeleteObject(iconInfo.hbmMask);
    DestroyIcon(icon);
    return result;
}

// For pixels that lie apart from their header. The height is taken as it stands, without the icon
// halving, and the extent of the memory is probed because no size is known.
BITMAPINFO *Dib_ConvertPixels(HDC dc, const BITMAPINFO *info, const void *pixels, DWORD flags, void **bits)
{
    if (!info || !pixels || IsBadReadPtr(info, kMinPackedSize))
        return Fail(ERROR_INVALID_PARAMETER, bits);
    if (!HeaderUsable(info->bmiHeader))
        return Fail(ERROR_BAD_FORMAT, bits);
    return Convert(dc, info, static_cast<const BYTE *>(pixels), flags, false, false, ReadBounds{nullptr, 0}, bits);
}

HBITMAP Dib_PackedToBitmap(HDC dc, const BITMAPINFO *packed, const void *bits, DWORD flags)
{
    if (!packed || IsBadReadPtr(packed, kMinPackedSize)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BITMAPINFOHEADER &header = packed->bmiHeader;
    // Stricter than HeaderUsable: only a 40-byte header passes, and a compressed image must state
    // its size, which PixelSize needs below.
    if (header.biSize != kInfoHeaderSize || header.biWidth < 1 || header.biWidth > 65535 || header.biHeight < 1 ||
        header.biHeight > 65535 || header.biBitCount > 32 ||
        (header.biSizeImage == 0 && header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    const BYTE *pixels = bits ? static_cast<const BYTE *>(bits)
                              : reinterpret_cast<const BYTE *>(packed) + header.biSize + BitmapLayout_TableSize(header);
    ReadBounds unknown = {nullptr, 0};
    if (!unknown.Readable(packed, header.biSize + BitmapLayout_TableSize(header)) ||
        !unknown.Readable(pixels, PixelSize(header))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }

    ScreenOrGivenDC device(dc);
    DWORD effects = flags & (LOADBMP_TRANSPARENT_MASK | LOADBMP_MAP_SYSCOLORS | LOADBMP_BLEND_BACKGROUND);
    // The source goes straight to GDI unless effects or another depth are wanted; a 24-bit source
    // with a conversion to 24 bits is still direct.
    bool direct = !effects;
    if (direct && (flags & LOADBMP_CONVERT)) {
        DWORD depth = (flags & LOADBMP_DEPTH_MASK) >> LOADBMP_DEPTH_SHIFT;
        WORD target = depth == LOADBMP_DEPTH_DEVICE ? static_cast<WORD>(GetDeviceCaps(device.Get(), BITSPIXEL)) : depth == 0 ? 32 : static_cast<WORD>(depth);
        direct = target == BitCountOf(header);
    }
    if (direct)
        return CreateDIBitmap(device.Get(), &header, CBM_INIT, pixels, packed, DIB_RGB_COLORS);

    void *converted = nullptr;
    // LOADBMP_COPY makes Convert create a bitmap object with a DibHeader in front of the info.
    // Without it info could be packed itself, and the step back to the header would land outside
    // it.
    BITMAPINFO *info = Dib_ConvertPixels(device.Get(), packed, pixels, flags | LOADBMP_COPY, &converted);
    if (!info)
        return nullptr;
    DibHeader *object = reinterpret_cast<DibHeader *>(info) - 1;
    if (object->dc)
        Dib_ReleaseDC(info);
    HBITMAP bitmap = object->bitmap;
    // The handle passes to the caller, so it is taken out of the object before Dib_Free sees it.
    object->bitmap = nullptr;
    object->bits = nullptr;
    Dib_Free(info);
    return bitmap;
}
