// Measuring 8-bit text: pixel extents in a font or in a window's font, tables
// of the advance widths of the 256 character codes of a font, widths by such
// a table, and the shortening of a path to a pixel width for labels and menu
// entries ("C:\...\bin\tool.exe").
#pragma once

#include <windows.h>

// A width table holds one byte per character code: the low 8 bits of the
// advance width in pixels.
constexpr int TEXT_WIDTH_TABLE_SIZE = 256;

// Width in pixels of `length` characters of the text (-1: up to its NUL) in
// the font on a screen DC; a null font measures in the DC's default font.
// 0 (and a height of 0) for null text and when the measurement fails.
int Text_GetExtentA(const char *text, HFONT font, int length, int *height);
// The same in the window's font (WM_GETFONT) on the window's DC.
int Text_GetWindowExtentA(const char *text, HWND window, int length, int *height);

// Each fills `table` with the widths of codes 0 to 255 and returns
// TEXT_WIDTH_TABLE_SIZE; 0 (and a table of zeros) when the widths cannot be read.
int Text_GetCharWidthTable(HDC dc, BYTE *table);
// In a stock font (GetStockObject id; -1 means ANSI_VAR_FONT).
int Text_GetStockCharWidthTable(BYTE *table, int stockFont);
int Text_GetFontCharWidthTable(BYTE *table, HFONT font);

// Sum of the table entries of the characters up to the first NUL, CR or LF,
// at most maxLength characters (negative: no limit); without a table the
// number of those characters.
int Text_WidthByTable(const char *text, const BYTE *table, int maxLength);

// Shortens the path to `width` (widths by the table, or one per character
// without a table) by putting "...\" in place of middle components, and
// returns the length of the result.  A path that fits and a path of a single
// component are copied unchanged; otherwise the last component is always
// kept, then the first `keep` components as far as they fit, then the
// components in front of the last one.  Both '\' and '/' separate, and the
// two leading backslashes of a network path belong to its first component.
// The result is cut to capacity-1 characters and terminated (capacity >= 1).
int Path_CompactToWidth(const char *path, char *out, int capacity, int width, const BYTE *table, int keep);
// The same with the width less the widths of a prefix and a suffix shown
// around the path (prefixLength and suffixLength characters at most).  When
// the path itself lies within the first prefixLength characters of the
// prefix, only the part of the prefix in front of the path counts.
int Path_CompactToWidthEx(const char *path, char *out, int capacity, int width, const BYTE *table, int keep,
                          const char *prefix, const char *suffix, int suffixLength, int prefixLength);
