// The line-number margin of the text view: the width limits and the drawing
// of one line's margin (its number, or an owner's text and icon).
#pragma once

#include <windows.h>

// View option: line numbers in the margin.
const unsigned VIEWOPT_LINE_NUMBERS = 0x400;

const int MARGIN_WIDTH_DEFAULT = 32;
const int MARGIN_WIDTH_MIN = 1;
const int MARGIN_WIDTH_MAX = 256;
const COLORREF MARGIN_TEXT_COLOR = 0x808080;
const COLORREF MARGIN_BACK_COLOR = 0xC0C0C0;
// Bit of an owner's margin width: the text is drawn left-aligned after the
// width and the icon at the margin's right edge.
const int MARGIN_LAYOUT_LEFT = 0x10000;
// Gap between the margin's text and its edge.
const int MARGIN_GAP = 4;
// Capacity of the margin text buffer an owner may write into.
const int MARGIN_TEXT_SIZE = 64;

// The width limited to MARGIN_WIDTH_MIN to MARGIN_WIDTH_MAX pixels.
int LineMargin_ClampWidth(int pixels);

// Fills the margin rectangle and draws the text in the stock variable-pitch
// font, right-aligned MARGIN_GAP pixels from the right edge.  With an
// owner's width (ownerWidth >= 0) the text ends MARGIN_GAP + width pixels
// from the right edge and the icon, if any, sits at the top left corner;
// with MARGIN_LAYOUT_LEFT in the width the text starts MARGIN_GAP + width
// pixels from the left edge and the icon sits at the right edge.  Font and
// colours of the DC are restored.  Returns the text's rectangle.
RECT LineMargin_Draw(HDC dc, const RECT &margin, const char *text, int ownerWidth, HICON icon);
