// Process-wide font cache and the toolkit's four standard fonts.
//
// Fonts handed out here belong to the cache and live until program exit;
// callers never delete them.
#pragma once

#include <windows.h>

// Standard font index bits.
constexpr int FONT_STD_BOLD = 1;
constexpr int FONT_STD_FIXED = 2;

// One shared font per description (face, height, width, weight, escapement,
// orientation, italic, underline, strike-out, character set, pitch and
// family); null when the system cannot create it.
HFONT Font_CreateCached(const LOGFONTA *description);
// The same for a wide description; the face is narrowed for the lookup.
HFONT Font_CreateCachedW(const LOGFONTW *description);
// Bold font of the same family and size; null for a null font.
HFONT Font_GetBoldVariant(HFONT font);
// Fixed-pitch font of the same height; null for a null font.
HFONT Font_GetFixedVariant(HFONT font);
// Standard font 0..3 (bit 0 bold, bit 1 fixed pitch); null above 3.
HFONT Font_GetStandard(int index);
// Makes the standard font on demand and stores its average character width
// and height; returns the height.  An index above 3 stores 0 and 0.
int Font_GetStandardMetrics(int *width, int *height, int index);
// Base character size from a font description's width and height: absolute
// values, a missing width from the height (2/3, 7 when 0) and a missing
// height from the width (3/2).
void Font_BaseSizeFromDescription(LONG width, LONG height, int *baseWidth, int *baseHeight);
// Character height of the font in the window's whole-window DC; 0 when unreadable.
int Wnd_GetTextHeight(HWND hwnd);
// Exit handler: deletes every cached font, newest first.
void Font_FreeCache();
