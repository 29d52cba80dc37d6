// Turning image data in memory or in a module's resources (packed bitmaps,
// icon and cursor images, icon and cursor directories, PNG images) into
// DibObjects of a chosen depth, optionally with transparency resolved
// against a device context's colours and the marker greys replaced by the
// current system colours; and packed bitmaps into device bitmaps.
//
// Failures return null and set the thread's last error:
// ERROR_INVALID_PARAMETER for null or unreadable input, ERROR_BAD_FORMAT for
// data that is no usable bitmap, directory or PNG image,
// ERROR_DIB_NO_MATCHING_ENTRY when a directory has no matching entry, and
// ERROR_INVALID_DATA when the system cannot make the section or decode the
// image.
#pragma once

#include <windows.h>

// Flag word of Dib_FromPackedData and the loaders.
//   bits 0-15  directory entry: the index, or with LOADBMP_BY_SIZE the wanted
//              size (width | height << 8; LOADBMP_SIZE_LARGEST = the largest)
//   bits 16-20 target bits per pixel with LOADBMP_CONVERT (0 = 32,
//              31 = the DC's depth); in a directory chosen by size also the
//              depth filter (29 = no filter, 30 = no filter and no conversion)
//   bits 21-22 kind of the data
//   bits 24-25 transparency; transparent pixels get the DC's background colour
constexpr DWORD LOADBMP_SIZE_LARGEST = 0xFFFF;
constexpr int LOADBMP_DEPTH_SHIFT = 16;
constexpr DWORD LOADBMP_DEPTH_MASK = 0x1F0000;
constexpr DWORD LOADBMP_DEPTH_DEVICE = 31;
constexpr DWORD LOADBMP_DEPTH_ANY = 29;
constexpr DWORD LOADBMP_DEPTH_ANY_KEEP = 30;
constexpr DWORD LOADBMP_KIND_MASK = 0x600000;
constexpr DWORD LOADBMP_KIND_BITMAP = 0x000000;
constexpr DWORD LOADBMP_KIND_ICON = 0x200000;
constexpr DWORD LOADBMP_KIND_CURSOR = 0x400000;     // a 4-byte hotspot before the header
constexpr DWORD LOADBMP_KIND_DIRECTORY = 0x600000;
constexpr DWORD LOADBMP_TRANSPARENT_MASK = 0x3000000;
constexpr DWORD LOADBMP_TRANSPARENT_TOPLEFT = 0x1000000;   // colour of the top-left pixel
constexpr DWORD LOADBMP_TRANSPARENT_TEXTCOLOR = 0x2000000; // the DC's text colour
constexpr DWORD LOADBMP_TRANSPARENT_ICONMASK = 0x3000000;  // the 1-bit mask behind the colours
constexpr DWORD LOADBMP_MAP_SYSCOLORS = 0x8000000;
constexpr DWORD LOADBMP_BLEND_BACKGROUND = 0x10000000;
constexpr DWORD LOADBMP_COPY = 0x20000000;
constexpr DWORD LOADBMP_CONVERT = 0x40000000;
constexpr DWORD LOADBMP_BY_SIZE = 0x80000000;

// A flag word whose bits (flags & LOADBMP_SOURCE_BITS_TEST) equal
// LOADBMP_SOURCE_BITS says that the pixels are not behind the colour table
// but at the address the caller put into the bits variable.
constexpr DWORD LOADBMP_SOURCE_BITS_TEST = 0x8060FFFF;
constexpr DWORD LOADBMP_SOURCE_BITS = 0x8060EDCB;
// Turns a flag word into the source-bits form, keeping its depth and effects.
inline DWORD LoadBmp_SourceBitsFlags(DWORD flags)
{
    return (flags & 0xFF7FEDCB) | LOADBMP_SOURCE_BITS;
}

// Last error when a directory holds no entry that matches the request.
constexpr DWORD ERROR_DIB_NO_MATCHING_ENTRY = 4312;
// Compression of a header-only object that describes PNG data.
constexpr DWORD DIB_COMPRESSION_PNG = 5;

// The result is the data's own BITMAPINFO when nothing needs copying (bits
// receives the pixels inside the data; do not free it), a header-only
// DibObject over the data's pixels when an icon image only needed halving,
// or a new DibObject with its own pixels.  For a directory the bits
// variable holds the module whose resources the entries name.
BITMAPINFO *Dib_FromPackedData(HDC dc, const void *data, DWORD flags, void **bits);
// Loads a resource; numbered types 0 to 15 set the kind bits (cursor,
// bitmap, icon, group cursor, group icon).  PNG data goes to Dib_FromPng.
BITMAPINFO *Dib_LoadResourceA(HDC dc, HMODULE module, const char *name, const char *type, DWORD flags,
                              void **bits);
BITMAPINFO *Dib_LoadResourceW(HDC dc, HMODULE module, const wchar_t *name, const wchar_t *type, DWORD flags,
                              void **bits);
// Without bits: a header-only 32-bit object with compression
// DIB_COMPRESSION_PNG.  With bits: the decoded pixels, always a new object.
BITMAPINFO *Dib_FromPng(HDC dc, const void *data, DWORD size, DWORD flags, void **bits);
// Converts a plain packed bitmap whose pixels lie at `pixels` (no icon
// layout, no hotspot) as Dib_FromPackedData does with the source-bits form
// of the flag word; bits receives the result's pixels.
BITMAPINFO *Dib_ConvertPixels(HDC dc, const BITMAPINFO *info, const void *pixels, DWORD flags, void **bits);
// A device bitmap owned by the caller, converted as the flag word asks.
HBITMAP Dib_PackedToBitmap(HDC dc, const BITMAPINFO *packed, const void *bits, DWORD flags);
