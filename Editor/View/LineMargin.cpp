// Drawing the line-number margin.
#include "Editor/View/LineMargin.h"

#include <string.h>

namespace {

// Width of an icon's image in pixels, 0 when it cannot be read.
int IconWidth(HICON icon)
{
    // GetIconInfo hands over copies of the icon's bitmaps, so both must be deleted here or each
    // drawn icon would leak GDI objects.
    ICONINFO info;
    if (!GetIconInfo(icon, &info))
        return 0;
    BITMAP bitmap = {};
    // A monochrome icon has no colour bitmap; its mask then supplies the width.
    HBITMAP image = info.hbmColor ? info.hbmColor : info.hbmMask;
    int width = GetObjectA(image, sizeof bitmap, &bitmap) ? bitmap.bmWidth : 0;
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return width;
}

} // namespace

int LineMargin_ClampWidth(int pixels)
{
    return pixels < MARGIN_WIDTH_MIN ? MARGIN_WIDTH_MIN : pixels > MARGIN_WIDTH_MAX ? MARGIN_WIDTH_MAX : pixels;
}

RECT LineMargin_Draw(HDC dc, const RECT &margin, const char *text, int ownerWidth, HICON icon)
{
    // ExtTextOut with ETO_OPAQUE and no string fills the rectangle in the background colour, so no
    // brush has to be created.
    COLORREF oldBack = SetBkColor(dc, MARGIN_BACK_COLOR);
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &margin, nullptr, 0, nullptr);

    RECT textRect = margin;
    UINT align = DT_RIGHT;
    if (ownerWidth < 0) {
        textRect.right -= MARGIN_GAP;
    } else if (ownerWidth & MARGIN_LAYOUT_LEFT) {
        // The layout bit is a flag, not part of the width.
        textRect.left += MARGIN_GAP + (ownerWidth & 0xFFFF);
        align = DT_LEFT;
        if (icon)
            DrawIconEx(dc, margin.right - IconWidth(icon), margin.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
    } else {
        // In a margin from 0 to 32, an owner width of 16 ends the text at 12.
        textRect.right -= MARGIN_GAP + ownerWidth;
        if (icon)
            DrawIconEx(dc, margin.left, margin.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
    }

    HGDIOBJ oldFont = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    COLORREF oldText = SetTextColor(dc, MARGIN_TEXT_COLOR);
    // A large owner width can push one edge past the other; no text is drawn then, but the crossed
    // rectangle is still returned.
    if (text && textRect.right > textRect.left)
        DrawTextA(dc, text, static_cast<int>(strlen(text)), &textRect, align | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(dc, oldText);
    SelectObject(dc, oldFont);
    SetBkColor(dc, oldBack);
    return textRect;
}
