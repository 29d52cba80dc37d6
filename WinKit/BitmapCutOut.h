// Single images cut out of bitmaps, bitmap resources and toolbar resources,
// with transparency, and a process-wide cache of cut-outs, loaded bitmaps,
// toolbar resources and the memory DCs of sources; menu item pictures from
// image strips.
#pragma once

#include <windows.h>

// Flag word of Bmp_CutOut.
constexpr DWORD CUTOUT_COLOR_MASK = 0xFFFFFF;       // transparent colour with CUTOUT_TRANSPARENT_COLOR
constexpr DWORD CUTOUT_KEEP_SOURCE_DC = 0x1000000;  // keep the source's memory DC in the cache
constexpr DWORD CUTOUT_CACHED = 0x2000000;          // look up and store the result in the cache
constexpr DWORD CUTOUT_TRANSPARENT_COLOR = 0x4000000;
constexpr DWORD CUTOUT_TRANSPARENT_CORNER = 0x8000000;  // the source's pixel at (0, 0)
constexpr DWORD CUTOUT_KIND_MASK = 0xC0000000;
constexpr DWORD CUTOUT_KIND_BITMAP = 0x00000000;    // source: a bitmap handle
constexpr DWORD CUTOUT_KIND_RESOURCE = 0x40000000;  // source: a bitmap resource id of the program
constexpr DWORD CUTOUT_KIND_TOOLBAR = 0x80000000;   // source: a toolbar resource id, x: a command id
constexpr DWORD CUTOUT_KIND_DC = 0xC0000000;        // cache records of memory DCs

// Resource type of toolbar resources: version, image width, image height,
// count and the command ids (0 = separator), all 16 bits.
constexpr WORD RT_TOOLBAR_RESOURCE = 241;

struct BmpCacheRecord {
    DWORD key;
    DWORD kind;
    WORD x, y, width, height;
    UINT_PTR source;  // bitmap handle or resource id
    UINT_PTR result;  // bitmap, DC or resource data
    DWORD spare;
};

// A bitmap, or null.  With CUTOUT_CACHED it belongs to the cache, else to
// the caller.  A height of 0xFFFF is the source's whole height.
HBITMAP Bmp_CutOut(UINT_PTR source, int x, int y, int width, int height, DWORD flags, COLORREF background);

// The result of the first record equal in key, kind, position, size and
// source, or 0.
UINT_PTR BmpCache_Find(const BmpCacheRecord *record);
// Inserts a copy at the key's place; 1, or 0 when memory runs out.
int BmpCache_Add(const BmpCacheRecord *record);
// Exit handler: deletes the cached bitmaps and DCs.
void BmpCache_Free();

// Gives a menu item (a command id, or a position with bit 31) the image
// `index` of the strip in bitmap resource `id`, images `size` pixels wide,
// the colour of the strip's first pixel transparent.
int MenuBmp_SetItemBitmap(HMENU menu, UINT item, UINT id, int index, int size);
