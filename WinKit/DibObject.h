// Device-independent bitmaps held as checked heap objects.
//
// A DibObject is one block of the process heap: a DibHeader followed by the
// bitmap's BITMAPINFO (header and colour table or masks).  Every function
// takes and returns the pointer to the BITMAPINFO part, so an object can be
// handed to any function that expects a BITMAPINFO.  Failures return 0 or
// null and set the thread's last error (ERROR_INVALID_PARAMETER for a
// pointer that is not a live object, ERROR_INVALID_DATA for missing pixels or
// a system call that failed).
#pragma once

#include <windows.h>

constexpr DWORD DIB_MAGIC = 0x12345678;

// Asks Dib_Create for opaque pixels (alpha 255 at 32 bits per pixel).
constexpr DWORD DIB_DEPTH_OPAQUE = 0x40000000;
// Asks Dib_Create for the depth of the device context.
constexpr DWORD DIB_DEPTH_DEVICE = 31;

struct DibHeader {
    HANDLE heap;     // heap the block came from
    HBITMAP bitmap;  // DIB section owning the pixels, null for a header-only object
    void *bits;      // first pixel byte, or null
    HDC dc;          // memory DC with the bitmap selected, made on demand
    DWORD magic;     // DIB_MAGIC while alive, 0 after Dib_Free
};

// The standard 16-colour table, blue in the lowest byte.
extern const DWORD Dib_StandardColors[16];

// Bytes per row of a bitmap, padded to 4 bytes (15 bits per pixel count as 16).
DWORD Dib_Stride(LONG width, WORD bitsPerPixel);

// Allocates a header plus `infoSize` bytes for the BITMAPINFO part.  Returns
// the header; the info is the address behind it.
DibHeader *Dib_Alloc(DWORD infoSize);
BOOL Dib_Free(BITMAPINFO *info);

HBITMAP Dib_GetBitmap(BITMAPINFO *info);
void *Dib_GetBits(BITMAPINFO *info);
void *Dib_GetBitsAndDC(BITMAPINFO *info, HDC *dc);
HDC Dib_GetDC(BITMAPINFO *info);
int Dib_ReleaseDC(BITMAPINFO *info);

BITMAPINFO *Dib_Create(HDC dc, int width, int height, DWORD depth, void **bits);
BITMAPINFO *Dib_FromBitmap(HDC dc, HBITMAP bitmap, void **bits);
BITMAPINFO *Dib_FromBitmapRect(HDC dc, HBITMAP bitmap, int x, int y, int width, int height, int depth,
                               void **bits);

int Dib_PutAll(const BITMAPINFO *source, const void *sourceBits, int x, int y, BITMAPINFO *target);
int Dib_PutBits(const BITMAPINFO *source, const void *sourceBits, int targetX, int targetY, int sourceX,
                int sourceY, int width, int height, BITMAPINFO *target);

int Bmp_GetInfo(HBITMAP bitmap, BITMAPINFO *info, int maxColors);
int Bmp_GetSizeAndDepth(HBITMAP bitmap, int *width, int *height, int *bitsPerPixel);
int Bmp_GetDimensions(HBITMAP bitmap, SIZE *size, int *bitsPerPixel);

int Dib_SaveA(const BITMAPINFO *info, const void *bits, const char *fileName, int overwrite);
int Dib_SaveW(const BITMAPINFO *info, const void *bits, const wchar_t *fileName, int overwrite);
int Dib_SaveBitmapA(HBITMAP bitmap, const char *fileName, int overwrite);
int Dib_SaveBitmapW(HBITMAP bitmap, const wchar_t *fileName, int overwrite);
