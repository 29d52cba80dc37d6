// Drawing and measuring single lines of text whose characters each carry an
// attribute byte:
//
//   bits 0-4  colour bits: with colour split 0 the text colour index
//             (0 = default); with split s (1..3) the low 5 - s bits are the
//             text colour index and the high s bits the background index
//             (0 = the DC's background colour, k = colour table entry 32 - k)
//   bit 5     underline
//   bits 6-7  font index into the caller's array of up to four fonts
//
// The format word carries the DrawTextEx format or ExtTextOut options in its
// low 24 bits and the toolkit's own bits above.
#pragma once

#include <windows.h>

constexpr BYTE ATTR_UNDERLINE = 0x20;
constexpr int ATTR_FONT_SHIFT = 6;

constexpr DWORD ATF_FONT_COUNT_SHIFT = 24;       // bits 24-26: fonts measured for the baseline
constexpr DWORD ATF_UNDERLINE_ENTRY15 = 0x8000000;
constexpr DWORD ATF_SPLIT_SHIFT = 28;            // bits 28-29: colour split
constexpr DWORD ATF_RELATIVE_START = 0x40000000; // ExtTextOut form: start relative to the rectangle
constexpr DWORD ATF_DEFAULT_ENTRY0 = 0x80000000; // default text colour is table entry 0

// The colour table used when a caller passes none (COLORREFs).
extern const COLORREF Gdi_DefaultColors[32];

// DrawTextEx form; returns the height of the drawn line.
int Gdi_DrawAttributedTextA(HDC dc, const char *text, int length, RECT *rect, DWORD format, const BYTE *attributes,
                            const COLORREF *colors, const HFONT *fonts);
int Gdi_DrawAttributedTextW(HDC dc, const wchar_t *text, int length, RECT *rect, DWORD format,
                            const BYTE *attributes, const COLORREF *colors, const HFONT *fonts);

// ExtTextOut form; returns the x position after the text.
int Gdi_TextOutAttributedA(HDC dc, int x, int y, DWORD format, const RECT *rect, const char *text, int length,
                           const BYTE *attributes, const COLORREF *colors, const HFONT *fonts);
int Gdi_TextOutAttributedW(HDC dc, int x, int y, DWORD format, const RECT *rect, const wchar_t *text, int length,
                           const BYTE *attributes, const COLORREF *colors, const HFONT *fonts);

// Vertical offsets of the four fonts for a common baseline and, in
// offsets[4], the largest character height.  Returns the largest ascent.
int Gdi_MeasureFontBaselines(HDC dc, DWORD format, int length, const BYTE *attributes, const HFONT *fonts,
                             int offsets[5]);

// GetTextExtentExPoint across font runs; non-zero on success.
BOOL Gdi_FitAttributedTextA(HDC dc, const char *text, int count, int maxWidth, int *fit, int *partialWidths,
                            SIZE *size, const BYTE *attributes, const HFONT *fonts);
BOOL Gdi_FitAttributedTextW(HDC dc, const wchar_t *text, int count, int maxWidth, int *fit, int *partialWidths,
                            SIZE *size, const BYTE *attributes, const HFONT *fonts);

// Width of text with tab stops (positive: left edge, negative: right-aligned
// end) in mixed fonts, measured from `startX`.
int Gdi_TabbedTextWidthA(HDC dc, int startX, const char *text, const BYTE *attributes, int length, int tabCount,
                         const int *tabStops, int tabOrigin, const HFONT *fonts);
int Gdi_TabbedTextWidthW(HDC dc, int startX, const wchar_t *text, const BYTE *attributes, int length,
                         int tabCount, const int *tabStops, int tabOrigin, const HFONT *fonts);

// Set the DC's colours for an attribute; return the colour replaced, or the
// current one when nothing changes.
COLORREF Gdi_SetAttributeBkColor(HDC dc, DWORD format, BYTE attribute, const COLORREF *colors);
COLORREF Gdi_SetAttributeTextColor(HDC dc, DWORD format, BYTE attribute, const COLORREF *colors);

// Flags of Gdi_MeasureText beyond the DrawText format bits.
constexpr DWORD MEASURE_STORE_SIZE = 0x40000000;  // target RECT gets width, height in its first fields
constexpr DWORD MEASURE_ALIGN_BOX = 0x20000000;   // target RECT becomes the aligned box of the text
constexpr DWORD MEASURE_PACKED = 0x80000000;      // result is width | height << 16
constexpr DWORD MEASURE_CENTER = 1, MEASURE_RIGHT = 2, MEASURE_VCENTER = 4, MEASURE_BOTTOM = 8;

// Measures with DrawText.  With a DC, `target` is a RECT (see the flags) or
// an int receiving the height; without a DC a screen DC is used and
// `target` is a font to measure in.  Returns the width.
int Gdi_MeasureTextA(HDC dc, const char *text, int length, DWORD flags, void *target);
int Gdi_MeasureTextW(HDC dc, const wchar_t *text, int length, DWORD flags, void *target);
