// Pictures on dialog buttons: packed bitmaps turned into device bitmaps
// with the marker greys in the user's 3-D colours, and a button's picture
// set as a six-state image list with a greyed disabled image when visual
// styles are active, or as a plain bitmap otherwise.
#pragma once

#include <windows.h>

// Flags of Bar_RecolorDib.
constexpr int RECOLOR_SYSCOLORS = 1;    // marker greys to the current system colours
constexpr int RECOLOR_PREMULTIPLY = 2;  // premultiply the alpha of 32-bit images

// A device bitmap owned by the caller, made on the window's DC (the
// screen's without a window); null for headers other than 40 bytes, unknown
// pixel sizes and unreadable data.
HBITMAP Bar_RecolorDib(const BITMAPINFO *packed, int flags, HWND window);

// image: a bitmap resource id of the program (below 0x10000) or a packed
// bitmap.  1 when an image list was set; otherwise non-zero when the
// button's previous bitmap was replaced.
int ThemeButton_SetImage(HWND button, const void *image);
// Deletes the bitmap the button shows; DeleteObject's result, 0 without one.
int ThemeButton_ClearImage(HWND button);
// Exit handler: destroys the cached image lists.
void ThemeButton_FreeCache();

// The disabled look of a button image: every colour except the mask grey
// 0xC0C0C0 becomes a light grey by its brightness (palette entries, or
// 24- and 32-bit pixels).  Returns 0 for other formats.
int ThemeButton_GreyImage(BITMAPINFO *info, void *bits);

// Whether visual styles are active; tests replace it to steer the look.
extern BOOL(WINAPI *ThemeButton_ThemeActive)();
