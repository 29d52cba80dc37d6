// Faces of standard-looking controls drawn into a device context: push
// buttons, check boxes and radio buttons with labels, menu items with
// images, drop-down buttons and arrows, tree expand boxes, check marks and
// bullets, 3-D frames and embossed disabled text.  Each part is drawn with
// the visual style when its theme is open and the caller allows it, and in
// the classic look from GDI primitives and the "Marlett" font otherwise.
#pragma once

#include <windows.h>
#include <uxtheme.h>

// Flag word of the drawing functions.  The low byte is the state of the
// part as the visual style numbers it.
constexpr DWORD FACE_STATE_MASK = 0xFF;
constexpr DWORD FACE_NARROW_TEXT = 0x100;  // the text is 8-bit (Latin-1)
constexpr DWORD FACE_FILL = 0x200;         // fill the area first
constexpr DWORD FACE_CLASSIC = 0x400;      // classic look even with visual styles
constexpr DWORD FACE_MARGIN_XY = 0x800;    // margin: low 16 bits x, high 16 bits y
constexpr DWORD FACE_LABEL_ANSI_FONT = 0x1000;
constexpr DWORD FACE_LABEL_STANDARD_FONT = 0x2000;
constexpr DWORD FACE_MENU_CENTRE = 0x4000;
constexpr DWORD FACE_MENU_RIGHT = 0x8000;
constexpr int FACE_INDENT_SHIFT = 16;      // bits 16-23: indent (check boxes: gap)

// Flags of Gdi_Draw3dFrame.
constexpr int FRAME_SUNKEN = 1;
constexpr int FRAME_FILL = 2;
constexpr int FRAME_FILL_LIGHT = 4;  // with FRAME_FILL
constexpr int FRAME_BACKGROUND = 8;  // all four lines in the DC's background colour

// Glyph kinds of Gdi_DrawMarlettGlyph (flag bits 4-7); the state is in bits 0-3.
constexpr DWORD GLYPH_EXPAND_BOX = 0x00;
constexpr DWORD GLYPH_MENU_MARK = 0x10;  // state 1, 2 check mark; 3, 4 bullet
constexpr DWORD GLYPH_DROP_ARROW = 0x20;

// Image indexes of Gdi_DrawMenuItem.
constexpr int MENU_IMAGE_INDENT_ONLY = -1;
constexpr int MENU_IMAGE_BITMAP = -2;
constexpr int MENU_IMAGE_CHECK = -3;
constexpr int MENU_IMAGE_BULLET = -4;

// Flags: 1 centre, 2 right, 4 centre vertically, 8 bottom, 0x800 '&' is no
// mnemonic.  0 for an empty rectangle.
int Gdi_DrawDisabledTextA(HDC dc, const char *text, int length, const RECT *rect, UINT flags);
int Gdi_DrawDisabledTextW(HDC dc, const wchar_t *text, int length, const RECT *rect, UINT flags);
void Gdi_Draw3dFrame(HDC dc, int x, int y, int width, int height, int flags);
// theme: 0 to 5 for the toolkit's themes (ThemeClass), otherwise a handle.
void Theme_DrawPart(HDC dc, HTHEME theme, const RECT *rect, DWORD flags, int margin);
void Gdi_DrawPushButton(HDC dc, const void *text, const RECT *rect, DWORD flags, int margin);
void Gdi_DrawCheckBox(HDC dc, const void *label, const RECT *rect, DWORD flags, int margin);
void Gdi_DrawRadioButton(HDC dc, const void *label, const RECT *rect, DWORD flags, int margin);
// image: an image list, or the bitmap for MENU_IMAGE_BITMAP.
void Gdi_DrawMenuItem(HDC dc, const void *text, const RECT *rect, DWORD flags, HANDLE image, int imageIndex);
void Gdi_DrawMarlettGlyph(HDC dc, const RECT *rect, DWORD flags, int margin);
// The part may be given in flag bits 16-19.
void Gdi_DrawComboButton(HDC dc, const RECT *rect, DWORD flags, int margin);

// The two kept "Marlett" fonts, the least recently used replaced first.
struct MarlettFontSlot {
    HFONT font;
    int height;
    unsigned stamp;
};
extern MarlettFontSlot Gdi_MarlettFonts[2];
