/*
 * Puts a picture on a button, as an image list under visual styles and as a plain bitmap otherwise
 * or when the list cannot be set. ThemeButton_SetImage tries SetThemedImage first, which looks the
 * picture up in imageCache or builds a list from a device bitmap and its greyed copy. The cache
 * owns the lists that buttons accepted, shares them between buttons with the same picture and
 * frees them at exit. Plain bitmaps stay outside the cache and are deleted through
 * ThemeButton_ClearImage. Bar_RecolorDib makes device bitmaps from packed ones for both ways and
 * works on copies, so the caller's data stays unchanged.
 */
#include "WinKit/ButtonImages.h"

#include "SysLib/SysFunctions.h"
#include "WinKit/BitmapLayout.h"
#include "WinKit/BitmapPixels.h"
#include "WinKit/DibObject.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Its three bytes are equal, so the value is the same in pixel order and as a COLORREF; both uses
// occur below.
constexpr DWORD kMaskGrey = 0xC0C0C0;
constexpr int kButtonImageCount = 6;
constexpr UINT kAlignCentre = 4;  // BUTTON_IMAGELIST_ALIGN_CENTER

// BUTTON_IMAGELIST as BCM_SETIMAGELIST takes it.
struct ButtonImageList {
    // The address of this struct is sent with BCM_SETIMAGELIST, so the order and types of the
    // fields must stay those of the Windows structure.
    HIMAGELIST list;
    RECT margin;
    UINT align;
};

struct ButtonImageNode {
    ButtonImageList images;
    // The resource id or the address of the packed bitmap, compared as a value. Changed pixels at
    // the same address therefore still find the list built earlier.
    const void *key;
    ButtonImageNode *next;
};

ButtonImageNode *imageCache = nullptr;

BOOL WINAPI FindThemeActive()
{
    static BOOL(WINAPI * isThemeActive)() = nullptr;
    static bool looked = false;
    // The search runs once, even if it fails. The function found is called anew each time, so a
    // change of the theme setting is noticed.
    if (!looked) {
        looked = true;
        HMODULE library = Sys_LoadSystemLibrary("uxtheme.dll");
        if (library)
            isThemeActive = reinterpret_cast<BOOL(WINAPI *)()>(
                reinterpret_cast<void *>(GetProcAddress(library, "IsThemeActive")));
    }
    return isThemeActive && isThemeActive();
}

bool IsResourceId(const void *image)
{
    return reinterpret_cast<UINT_PTR>(image) < 0x10000;
}

// Weighs blue, green and red by 29, 152 and 76 and squeezes the brightness into 144..208, so black
// gives 144 and white (255 + 579) >> 2 = 208.
BYTE GreyOf(DWORD pixel)
{
    DWORD b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    DWORD v = (29 * b + 152 * g + 76 * r) >> 8;
    if (v > 192)
        return static_cast<BYTE>((v + 579) >> 2);
    // The formula below would give 48 + 144 = 192 here, which is the mask grey, and the pixel
    // would turn transparent. The branch above starts at 193, so no result is ever 192.
    if (v == 192)
        return 191;
    return static_cast<BYTE>((v >> 2) + 144);
}

DWORD Greyed(DWORD pixel)
{
    BYTE grey = GreyOf(pixel);
    return (pixel & 0xFF000000) | grey << 16 | grey << 8 | grey;
}

// The system colour (pixel order) for a 24-bit marker grey, or -1.
long long MarkerSystemPixel(DWORD rgb)
{
    COLORREF mapped = Dib_MapMarkerColor(rgb);
    return mapped == rgb ? -1 : static_cast<long long>(Color_ToPixelOrder(mapped));
}

HBITMAP CopyBitmap(HBITMAP bitmap)
{
    return static_cast<HBITMAP>(CopyImage(bitmap, IMAGE_BITMAP, 0, 0, 0));
}

// Builds the six images of a themed button from the base bitmap.
HIMAGELIST BuildImageList(HWND button, HBITMAP base)
{
    HDC dc = GetDC(button);
    void *bits = nullptr;
    BITMAPINFO *grey = Dib_FromBitmap(dc, base, &bits);
    ReleaseDC(button, dc);
    if (!grey)
        return nullptr;
    ThemeButton_GreyImage(grey, bits);
    // Room is made for five images and the list grows by one for the sixth.
    HIMAGELIST list = ImageList_Create(grey->bmiHeader.biWidth, grey->bmiHeader.biHeight, ILC_COLORDDB | ILC_MASK,
                                       5, 1);
    if (list) {
        for (int i = 0; i < kButtonImageCount; ++i) {
            // Adding with a mask changes the bitmap: every image gets a fresh one.
            HBITMAP image = i == 3 ? CopyBitmap(Dib_GetBitmap(grey)) : CopyBitmap(base);
            // The list takes its own copy of the pixels, so the bitmap is deleted after success as
            // well as after failure.
            if (!image || ImageList_AddMasked(list, image, kMaskGrey) < 0) {
                if (image)
                    DeleteObject(image);
                ImageList_Destroy(list);
                list = nullptr;
                break;
            }
            DeleteObject(image);
        }
    }
    Dib_Free(grey);
    return list;
}

ButtonImageNode *FindNode(const void *key)
{
    for (ButtonImageNode *node = imageCache; node; node = node->next)
        if (node->key == key)
            return node;
    return nullptr;
}

void AppendNode(ButtonImageNode *node)
{
    // The exit handler is registered when the empty cache gets its first node, so a program that
    // never caches a list registers none.
    if (!imageCache) {
        imageCache = node;
        std::atexit(ThemeButton_FreeCache);
        return;
    }
    ButtonImageNode *last = imageCache;
    while (last->next)
        last = last->next;
    last->next = node;
}

// The themed picture; false when the button should get the classic one.
bool SetThemedImage(HWND button, const void *image)
{
    ButtonImageNode *node = FindNode(image);
    bool fresh = node == nullptr;
    if (fresh) {
        // Both ways leave the marker greys unmapped, the bitmap by flags 0 and the resource by
        // plain LoadBitmapA, so that the mask grey is still there for ImageList_AddMasked.
        HBITMAP base = IsResourceId(image)
                           ? LoadBitmapA(GetModuleHandleA(nullptr),
                                         MAKEINTRESOURCEA(reinterpret_cast<UINT_PTR>(image)))
                           : Bar_RecolorDib(static_cast<const BITMAPINFO *>(image), 0, button);
        if (!base)
            return false;
        HIMAGELIST list = BuildImageList(button, base);
        DeleteObject(base);
        if (!list)
            return false;
        node = new (std::nothrow) ButtonImageNode{{list, {0, 0, 0, 0}, kAlignCentre}, image, nullptr};
        if (!node) {
            ImageList_Destroy(list);
            return false;
        }
    }
    // A new node enters the cache once the button has accepted it. Until then this function owns
    // node and list and has to free both; a node found in the cache must survive a refusal.
    if (SendMessageA(button, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&node->images))) {
        if (fresh)
            AppendNode(node);
        return true;
    }
    if (fresh) {
        ImageList_Destroy(node->images.list);
        delete node;
    }
    return false;
}

} // namespace

BOOL(WINAPI *ThemeButton_ThemeActive)() = FindThemeActive;

HBITMAP Bar_RecolorDib(const BITMAPINFO *packed, int flags, HWND window)
{
    // The checks depend on their order: the header must be readable before its size field is
    // looked at.
    if (!packed || IsBadReadPtr(packed, sizeof(BITMAPINFOHEADER)) || packed->bmiHeader.biSize != 40)
        return nullptr;
    const BITMAPINFOHEADER &header = packed->bmiHeader;
    BitmapLayout layout;
    if (!BitmapLayout_Read(packed, layout))
        return nullptr;
    auto imageSize = static_cast<long>(header.biSizeImage);
    // A size of 0 is valid for uncompressed images, where stride times height gives it. Other
    // formats have to state it.
    if (imageSize < 0 || (imageSize == 0 && header.biCompression != BI_RGB))
        return nullptr;
    size_t pixelSize = imageSize ? static_cast<size_t>(imageSize) : static_cast<size_t>(layout.stride) * layout.height;
    DWORD tableSize = BitmapLayout_TableSize(header);
    const BYTE *pixels = reinterpret_cast<const BYTE *>(packed) + 40 + tableSize;
    if (IsBadReadPtr(packed, 40 + tableSize) || IsBadReadPtr(pixels, pixelSize))
        return nullptr;

    // Holds the header and the colour table, so that palette entries can be changed without
    // touching the caller's bitmap.
    std::vector<BYTE> infoCopy(reinterpret_cast<const BYTE *>(packed), pixels);
    std::vector<BYTE> pixelCopy;
    const BITMAPINFO *info = packed;
    const BYTE *bits = pixels;
    WORD bpp = header.biBitCount;
    bool trueColor = header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
    if (bpp > 8) {
        if ((flags & RECOLOR_SYSCOLORS) && !trueColor)
            return nullptr;
        // 16-bit images pass with their colours unmapped, since the loop below handles just 3 and
        // 4 byte pixels.
        bool mapColors = (flags & RECOLOR_SYSCOLORS) && (bpp == 24 || bpp == 32);
        bool premultiply = (flags & RECOLOR_PREMULTIPLY) && bpp == 32 && trueColor;
        if (mapColors || premultiply) {
            // The pixels are copied when they are going to be changed; otherwise bits goes on
            // pointing at the caller's data.
            pixelCopy.assign(pixels, pixels + pixelSize);
            bits = pixelCopy.data();
            for (LONG row = 0; row < layout.height; ++row) {
                BYTE *line = pixelCopy.data() + static_cast<size_t>(row) * layout.stride;
                for (LONG x = 0; x < layout.width; ++x) {
                    if (bpp == 24) {
                        BYTE *p = line + 3 * x;
                        long long system = MarkerSystemPixel(p[0] | p[1] << 8 | p[2] << 16);
                        if (system >= 0) {
                            p[0] = static_cast<BYTE>(system);
                            p[1] = static_cast<BYTE>(system >> 8);
                            p[2] = static_cast<BYTE>(system >> 16);
                        }
                        continue;
                    }
                    DWORD &p = reinterpret_cast<DWORD *>(line)[x];
                    if (mapColors) {
                        // All four bytes must match: a marker has alpha 0.
                        long long system = p >> 24 ? -1 : MarkerSystemPixel(p);
                        if (system >= 0)
                            p = static_cast<DWORD>(system);
                    }
                    DWORD alpha = p >> 24;
                    if (premultiply && alpha == 0) {
                        p = 0;
                    } else if (premultiply && alpha < 255) {
                        // Colours are scaled by alpha / 255, the form that AlphaBlend expects for
                        // per-pixel alpha. With alpha 128, red 200 becomes 200 * 128 / 255 = 100;
                        // alpha 255 needs no change.
                        p = alpha << 24 | ((p >> 16 & 0xFF) * alpha / 255) << 16 |
                            ((p >> 8 & 0xFF) * alpha / 255) << 8 | (p & 0xFF) * alpha / 255;
                    }
                }
            }
        }
    } else if (flags & RECOLOR_SYSCOLORS) {
        // Pixels of a palette image are indexes, so changing the table recolours the image and
        // bits can stay the caller's.
        auto *table = reinterpret_cast<DWORD *>(infoCopy.data() + 40);
        for (DWORD i = 0; i < tableSize / 4; ++i) {
            long long system = MarkerSystemPixel(table[i]);
            if (system >= 0)
                table[i] = static_cast<DWORD>(system);
        }
        info = reinterpret_cast<const BITMAPINFO *>(infoCopy.data());
    }
    HDC dc = GetDC(window);
    // CBM_INIT has the pixels converted into the new bitmap during the call, so the local copies
    // may go when the function returns.
    HBITMAP bitmap = CreateDIBitmap(dc, &info->bmiHeader, CBM_INIT, bits, info, DIB_RGB_COLORS);
    ReleaseDC(window, dc);
    return bitmap;
}

int ThemeButton_GreyImage(BITMAPINFO *info, void *bits)
{
    BitmapLayout layout;
    if (!bits || !BitmapLayout_Read(info, layout))
        return 0;
    if (BitmapLayout_IsPalette(layout)) {
        // Works in place on the table. The mask grey is left alone so that it still marks the
        // transparent parts when the image joins the list.
        for (DWORD i = 0; i < layout.tableEntries; ++i)
            if ((layout.colors[i] & 0xFFFFFF) != kMaskGrey)
                layout.colors[i] = Greyed(layout.colors[i]);
        return 1;
    }
    if (!BitmapLayout_IsTrueColor(layout))
        return 0;
    for (LONG row = 0; row < layout.height; ++row) {
        BYTE *line = static_cast<BYTE *>(bits) + static_cast<size_t>(row) * layout.stride;
        for (LONG x = 0; x < layout.width; ++x) {
            BYTE *p = line + x * (layout.bitsPerPixel / 8);
            DWORD pixel = p[0] | p[1] << 8 | p[2] << 16;
            if (pixel == kMaskGrey)
                continue;
            BYTE grey = GreyOf(pixel);
            // The fourth byte of a 32-bit pixel is not written, so its alpha survives.
            p[0] = p[1] = p[2] = grey;
        }
    }
    return 1;
}

int ThemeButton_SetImage(HWND button, const void *image)
{
    if (!button || !image)
        return 0;
    // Any failure on the themed way falls through to the plain bitmap, so a button can still get
    // its picture.
    if (ThemeButton_ThemeActive() && SetThemedImage(button, image))
        return 1;
    HBITMAP bitmap = IsResourceId(image)
                         ? static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr),
                                                           MAKEINTRESOURCEA(reinterpret_cast<UINT_PTR>(image)),
                                                           IMAGE_BITMAP, 0, 0, LR_LOADMAP3DCOLORS))
                         : Bar_RecolorDib(static_cast<const BITMAPINFO *>(image), RECOLOR_SYSCOLORS, button);
    if (!bitmap)
        return 0;
    // BM_SETIMAGE returns the previous bitmap, so a button's first picture gives 0 although it was
    // set. The new bitmap is not deleted here because the button shows it.
    return SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)) != 0;
}

// Deals with plain bitmaps; image lists stay with the cache, where other buttons may share them.
int ThemeButton_ClearImage(HWND button)
{
    auto bitmap = reinterpret_cast<HBITMAP>(SendMessageA(button, BM_GETIMAGE, IMAGE_BITMAP, 0));
    if (!bitmap)
        return 0;
    // The button must not go on drawing a deleted bitmap.
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, 0);
    return DeleteObject(bitmap);
}

void ThemeButton_FreeCache()
{
    while (imageCache) {
        // The link is read before its node is deleted. The cache ends up null, so a second call
        // does nothing.
        ButtonImageNode *next = imageCache->next;
        ImageList_Destroy(imageCache->images.list);
        delete imageCache;
        imageCache = next;
    }
}
