// Pixel operations on packed bitmaps: marker greys replaced by the current
// system colours, tinting for disabled looks, colour replacement, masks,
// alpha compositing over a colour, single pixels and 3 x 3 smoothing.
//
// Every function takes the BITMAPINFO and the pixels separately, so it works
// on a DibObject and on any packed bitmap alike.  Colour arguments are
// COLORREF values (red lowest); a value whose top byte is 0x80 names a
// colour-table index of a palette image instead (COLOR_INDEX_FORM | index).
// Supported formats: 1 to 8 bits with a colour table, 24 and 32 bits
// uncompressed; everything else is refused with 0.  Coordinates count rows
// from the top.
#pragma once

#include <windows.h>

// Marker greys that stand for the 3-D colours in button and menu images.
constexpr COLORREF MARKER_SHADOW = 0x808080;  // COLOR_BTNSHADOW
constexpr COLORREF MARKER_FACE = 0xC0C0C0;    // COLOR_BTNFACE
constexpr COLORREF MARKER_LIGHT = 0xDFDFDF;   // COLOR_3DLIGHT

// Top byte of a colour argument that names a colour-table index.
constexpr DWORD COLOR_INDEX_FORM = 0x80000000;
// With Dib_ReplaceColor's old colour and Dib_ApplyMask's colour: make the
// transparent pixels alpha 0 and every other pixel alpha 255.
constexpr DWORD COLOR_FLAG_OPAQUE_REST = 0x40000000;

// The current system colour for a marker grey; any other colour unchanged.
COLORREF Dib_MapMarkerColor(COLORREF color);
// Replaces the marker greys of the colour table or pixels by the current
// system colours.  1, or 0 for null arguments and unsupported formats.
int Dib_MapSysColors(BITMAPINFO *info, void *bits);
// Turns every colour except the transparent one into a shade of the tint.
int Dib_Tint(BITMAPINFO *info, void *bits, COLORREF tint, DWORD transparent);
// Replaces the old colour (or table entry, in the index form) by the new one.
// At 32 bits the new colour's top byte is the alpha; bit 30 of old makes
// every other pixel opaque and bit 31 leaves the matching pixels alone.
int Dib_ReplaceColor(BITMAPINFO *info, void *bits, DWORD oldColor, DWORD newColor);
// Gives the pixels whose bit is set in the 1-bit mask (same size, rows
// padded to 4 bytes, bottom-up) the colour.
int Dib_ApplyMask(BITMAPINFO *info, void *bits, const void *mask, DWORD color);
// Composites a 32-bit image over a plain colour by its alpha.
int Dib_BlendOverColor(BITMAPINFO *info, void *bits, COLORREF color);
// Writes one pixel; 0 when a palette image has no entry of the colour or
// the point lies outside the image.
int Dib_SetPixel(BITMAPINFO *info, void *bits, DWORD color, int x, int y);
// The colour of the top-left pixel as a COLORREF whose top byte is the
// pixel's fourth byte; 0x80000000 for unsupported formats.
DWORD Dib_GetPixelRgb(const BITMAPINFO *info, const void *bits);
// 3 x 3 smoothing of a rectangle of a 32-bit image, cut to the image.
int Dib_FilterRect(BITMAPINFO *info, void *bits, int x, int y, int width, int height);
// A new DibObject from an icon's colour bitmap; with out bits the icon's
// mask makes its transparent pixels the given colour (see Dib_ApplyMask).
BITMAPINFO *Dib_FromIcon(HDC dc, HICON icon, void **bits, DWORD transparent);
