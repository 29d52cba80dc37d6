/*
 * Draws push buttons, check boxes, radio buttons, menu items, combo buttons and small glyphs, with
 * the visual style when it is available and with plain GDI otherwise. One flag word carries the
 * state, the fill request, the kind of label text and its indent, and Themed uses it to choose
 * between the two ways. Theme_Binding supplies the style's handles, functions and glyph sizes and
 * is read after Theme_Init. Classic check marks, bullets and arrows are characters of the Marlett
 * font, whose two most recently used heights are kept. FaceText lets the same drawing code serve
 * 8-bit and UTF-16 labels.
 */
#include "WinKit/ControlFaces.h"

#include "SysLib/SysFunctions.h"
#include "TextLib/CharUnit.h"
#include "TextLib/Utf.h"
#include "WinKit/Fonts.h"
#include "WinKit/Theme.h"

#include <commctrl.h>

#include <cstring>
#include <cwchar>

// Slots start zeroed; MarlettFont treats one without a font as unused.
MarlettFontSlot Gdi_MarlettFonts[2];

namespace {

// Part numbers have a meaning only together with their theme class: 2 is the radio button of the
// button class but the expand glyph of the tree view class.
constexpr int kButtonPushPart = 1;
constexpr int kButtonRadioPart = 2;
constexpr int kButtonCheckPart = 3;
constexpr int kMenuPopupItemPart = 14;
constexpr int kMenuPopupCheckPart = 11;
constexpr int kTreeGlyphPart = 2;
constexpr int kToolbarDropGlyphPart = 7;
constexpr int kComboButtonPart = 1;
constexpr int kComboButtonRightPart = 6;
// Buffers for widened labels have one more element, for the null.
constexpr int kWidenLimit = 64;
constexpr DWORD kVersion6 = 0x60000;

// Counts the calls of MarlettFont; a larger stamp in a slot means a more recent use.
unsigned marlettClock = 0;

COLORREF Average(COLORREF a, COLORREF b)
{
    // The mask removes the bit each channel's shift drops into the channel below. Every half is at
    // most 0x7F, so the sum cannot carry: 0xFF and 0x00 give 0x7F, 0xFF twice gives 0xFE.
    return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F);
}

// Text of hot buttons and menu items: between button text and highlight text.
COLORREF HotTextColor()
{
    return Average(GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_HIGHLIGHTTEXT));
}

HTHEME ThemeOf(ThemeClass index)
{
    // Calling this on every access spares the callers an order of their own.
    Theme_Init();
    return Theme_Binding.handles[index];
}

bool Themed(ThemeClass index, DWORD flags)
{
    // The order matters: ThemeOf runs Theme_Init before the function pointer is looked at.
    return !(flags & FACE_CLASSIC) && ThemeOf(index) && Theme_Binding.DrawThemeBackground;
}

RECT Shrunk(const RECT *rect, DWORD flags, int margin)
{
    RECT r = *rect;
    // With FACE_MARGIN_XY the low 16 bits are the horizontal and the high 16 bits the vertical
    // margin, both signed: 0x00020005 takes 5 from the left and right and 2 from the top and
    // bottom. Without the flag one margin serves all sides. A negative margin enlarges the
    // rectangle.
    if (flags & FACE_MARGIN_XY)
        InflateRect(&r, -static_cast<short>(margin & 0xFFFF), -static_cast<short>((margin >> 16) & 0xFFFF));
    else if (margin)
        InflateRect(&r, -margin, -margin);
    return r;
}

// Fills a rectangle with a colour, leaving the DC's background colour as it was.
void FillColor(HDC dc, const RECT &rect, COLORREF color)
{
    COLORREF saved = SetBkColor(dc, color);
    // With ETO_OPAQUE and no characters this only paints the rectangle in the background colour,
    // so no brush has to be made.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(dc, saved);
}

// Draws the background of a themed part and returns the rectangle its
// content goes in (the whole rectangle when the style cannot tell).
RECT DrawThemedPart(HTHEME theme, HDC dc, int part, DWORD state, const RECT &rect)
{
    Theme_Binding.DrawThemeBackground(theme, dc, part, static_cast<int>(state), &rect, nullptr);
    RECT content = rect;
    if (Theme_Binding.GetThemeBackgroundContentRect)
        Theme_Binding.GetThemeBackgroundContentRect(theme, dc, part, static_cast<int>(state), &rect, &content);
    return content;
}

// 8-bit or UTF-16 text of a flag word, widened when the visual style needs it.
struct FaceText {
    // Borrowed from the caller and possibly null. Only Empty tests for null, so it has to be asked
    // before any of the drawing methods.
    const void *text;
    bool narrow;

    bool Empty() const
    {
        return !text || (narrow ? *static_cast<const char *>(text) == 0 : *static_cast<const wchar_t *>(text) == 0);
    }
    // At most 64 characters of 8-bit text; wide text as it stands.
    const wchar_t *Wide(wchar_t (&buffer)[kWidenLimit + 1]) const
    {
        // The result is either the caller's text or the buffer, so it must not be used after the
        // buffer is gone.
        if (!narrow)
            return static_cast<const wchar_t *>(text);
        Utf16_FromLatin1N(buffer, static_cast<const char *>(text), kWidenLimit + 1, -1);
        return buffer;
    }
    // Draws the text in the visual style's font and colour for the part's
    // state, when the style can draw text.
    void DrawThemed(HTHEME theme, HDC dc, int part, DWORD state, UINT format, const RECT &rect) const
    {
        if (!Theme_Binding.DrawThemeText)
            return;
        wchar_t buffer[kWidenLimit + 1];
        Theme_Binding.DrawThemeText(theme, dc, part, static_cast<int>(state), Wide(buffer), -1, format, 0, &rect);
    }
    int Draw(HDC dc, RECT &rect, UINT format) const
    {
        return narrow ? DrawTextA(dc, static_cast<const char *>(text), -1, &rect, format)
                      : DrawTextW(dc, static_cast<const wchar_t *>(text), -1, &rect, format);
    }
    int DrawDisabled(HDC dc, const RECT &rect, UINT format) const
    {
        return narrow ? Gdi_DrawDisabledTextA(dc, static_cast<const char *>(text), -1, &rect, format)
                      : Gdi_DrawDisabledTextW(dc, static_cast<const wchar_t *>(text), -1, &rect, format);
    }
    BOOL DrawLabel(HDC dc, int x, int y, int width, int height, UINT style) const
    {
        // DST_TEXT shows an ampersand as it stands, whereas Draw lets DrawText turn it into an
        // underline.
        if (narrow) {
            auto *t = static_cast<const char *>(text);
            return DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(t), static_cast<WPARAM>(std::strlen(t)), x,
                              y, width, height, DST_TEXT | style);
        }
        auto *t = static_cast<const wchar_t *>(text);
        return DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(t), static_cast<WPARAM>(std::wcslen(t)), x, y,
                          width, height, DST_TEXT | style);
    }
};

FaceText TextOf(const void *text, DWORD flags)
{
    return {text, (flags & FACE_NARROW_TEXT) != 0};
}

// Saves and restores the DC's text colour, background colour and mode.
class SavedColors {
public:
    // Takes the values at construction and puts them back at the end of the scope, which also
    // covers the early returns of the functions using it. The DC must still exist then.
    explicit SavedColors(HDC dc)
        : m_dc(dc), m_text(GetTextColor(dc)), m_back(GetBkColor(dc)), m_mode(GetBkMode(dc))
    {
    }
    ~SavedColors()
    {
        SetTextColor(m_dc, m_text);
        SetBkColor(m_dc, m_back);
        SetBkMode(m_dc, m_mode);
    }
    // A copy would restore the colours a second time, at a moment of its own.
    SavedColors(const SavedColors &) = delete;
    SavedColors &operator=(const SavedColors &) = delete;

private:
    HDC m_dc;
    COLORREF m_text, m_back;
    int m_mode;
};

// The two overloads let DrawDisabledText pick the 8-bit or the wide call by the type of its text;
// the DisabledState pair does the same.
BOOL TextExtent(HDC dc, const char *text, int length, SIZE *size)
{
    return GetTextExtentPoint32A(dc, text, length, size);
}

BOOL TextExtent(HDC dc, const wchar_t *text, int length, SIZE *size)
{
    return GetTextExtentPoint32W(dc, text, length, size);
}

BOOL DisabledState(HDC dc, const char *text, int length, int x, int y, int cx, int cy, UINT kind)
{
    // DrawState takes the text in its LPARAM and the length in its WPARAM; no brush or callback is
    // needed for text.
    return DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), x, y, cx,
                      cy, kind | DSS_DISABLED);
}

BOOL DisabledState(HDC dc, const wchar_t *text, int length, int x, int y, int cx, int cy, UINT kind)
{
    return DrawStateW(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), static_cast<WPARAM>(length), x, y, cx,
                      cy, kind | DSS_DISABLED);
}

// Gives text the disabled look of DrawState, which does not align: the text is measured first and
// its corner worked out from the DT_ flags. Only the alignment flags and DT_NOPREFIX are looked
// at, and the text is one line. Answers 0 for a missing or empty rectangle, 1 when there is no
// text to draw, and otherwise what DrawState answers.
template <typename Char>
int DrawDisabledText(HDC dc, const Char *text, int length, const RECT *rect, UINT flags)
{
    if (!rect || IsRectEmpty(rect))
        return 0;
    if (!text)
        return 1;
    // A negative length means null-terminated text, as with DrawText.
    if (length < 0)
        length = textlib::TextLength(text);
    if (length == 0)
        return 1;
    bool noPrefix = (flags & DT_NOPREFIX) != 0;
    SIZE size = {};
    TextExtent(dc, text, length, &size);
    if (!noPrefix) {
        // Mnemonic marks take no room on the screen.
        const Char ampersand[2] = {'&', 0};
        SIZE mark = {};
        TextExtent(dc, ampersand, 1, &mark);
        // "&Open" is measured with five characters but shown with four, so the width of the mark
        // comes off; otherwise centred text would sit too far left.
        for (int i = 0; i < length; ++i)
            if (text[i] == '&')
                size.cx -= mark.cx;
    }
    int x = rect->left, y = rect->top;
    // In a rectangle from 0 to 100, text 40 wide starts at 30 when centred and at 59 when
    // right-aligned. Centring wins if both flags are set.
    if (flags & DT_CENTER)
        x = rect->left + (rect->right - rect->left - size.cx) / 2;
    else if (flags & DT_RIGHT)
        x = rect->right - size.cx - 1;
    if (flags & DT_VCENTER)
        y = rect->top + (rect->bottom - rect->top - size.cy) / 2;
    else if (flags & DT_BOTTOM)
        y = rect->bottom - size.cy - 1;
    return DisabledState(dc, text, length, x, y, size.cx, size.cy, noPrefix ? DST_TEXT : DST_PREFIXTEXT);
}

// The kept Marlett font of a height, made when neither slot has it.
HFONT MarlettFont(int height)
{
    ++marlettClock;
    // Unused slots have stamp 0 and are taken first, slot 0 before slot 1 because the comparison
    // is strict. After that a third height replaces the slot used longer ago.
    MarlettFontSlot *oldest = &Gdi_MarlettFonts[0];
    for (MarlettFontSlot &slot : Gdi_MarlettFonts) {
        if (slot.font && slot.height == height) {
            slot.stamp = marlettClock;
            return slot.font;
        }
        if (slot.stamp < oldest->stamp)
            oldest = &slot;
    }
    LOGFONTW description = {};
    // A positive height asks for the cell height, not the character height, so the glyph's cell
    // matches the square it goes in.
    description.lfHeight = height;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = DEFAULT_CHARSET;
    std::wcscpy(description.lfFaceName, L"Marlett");
    HFONT font = Font_CreateCachedW(&description);
    // If creation fails, both slots keep what they had. Replacing a slot does not delete its font,
    // which came from Font_CreateCachedW.
    if (font)
        *oldest = {font, height, marlettClock};
    return font;
}

void DrawMarlettChar(HDC dc, RECT rect, char glyph, COLORREF color)
{
    // The shorter side sets the size, so the glyph fits in both directions and is centred along
    // the longer one.
    int size = rect.right - rect.left < rect.bottom - rect.top ? rect.right - rect.left : rect.bottom - rect.top;
    HFONT font = MarlettFont(size);
    if (!font)
        return;
    HGDIOBJ oldFont = SelectObject(dc, font);
    COLORREF oldColor = SetTextColor(dc, color);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    char text[2] = {glyph, 0};
    DrawTextA(dc, text, 1, &rect, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_CENTER);
    // Everything selected or set above is put back, so callers can go on drawing with their own
    // font and colours.
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldColor);
    SelectObject(dc, oldFont);
}

void DrawExpandBox(HDC dc, const RECT &r, DWORD state)
{
    // The first selections return the caller's brush and pen; the later ones return only stock
    // objects, which need no keeping.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    SelectObject(dc, GetStockObject(NULL_PEN));
    int middle = (r.top + r.bottom) / 2;
    // With the null pen Rectangle paints one pixel less at the right and bottom, so this bar is
    // one pixel high. In a box of 9 by 9 at 0,0 it covers row 4 from column 2 to 6.
    Rectangle(dc, r.left + 2, middle, r.right - 1, middle + 2);
    // State 1 gets the upright bar as well and shows a plus; other states show a minus.
    if (state == 1) {
        int centre = (r.left + r.right) / 2;
        Rectangle(dc, centre, r.top + 2, centre + 2, r.bottom - 1);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

void DrawButtonGlyph(HDC dc, const void *label, const RECT *rect, DWORD flags, int margin, bool radio)
{
    if (!rect)
        return;
    // Paints the whole rectangle, margin included, in the background colour the caller has set in
    // the DC.
    if (flags & FACE_FILL)
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    RECT r = Shrunk(rect, flags, margin);
    Theme_Init();
    SIZE glyphSize = radio ? Theme_Binding.radioButton : Theme_Binding.checkBox;
    RECT glyph = r;
    // The glyph sits at the left edge. If the rectangle is narrower or lower than the glyph, the
    // glyph takes the rectangle's own size in that direction.
    if (r.right - r.left >= glyphSize.cx)
        glyph.right = r.left + glyphSize.cx;
    if (r.bottom - r.top > glyphSize.cy) {
        // The 1 rounds the upper gap up: a glyph 13 high in a height of 20 gets 4 pixels above and
        // 3 below.
        glyph.top = r.top + (r.bottom - r.top - glyphSize.cy + 1) / 2;
        glyph.bottom = glyph.top + glyphSize.cy;
    }
    DWORD state = flags & FACE_STATE_MASK;
    if (Themed(THEME_BUTTON, flags)) {
        Theme_Binding.DrawThemeBackground(ThemeOf(THEME_BUTTON), dc, radio ? kButtonRadioPart : kButtonCheckPart,
                                          static_cast<int>(state), &glyph, nullptr);
    } else {
        // In the order of the visual style's states, which start at 1: normal, hot, pushed and
        // disabled, first unchecked and then checked. State 6 uses entry 5, checked and hot. The
        // mask keeps any other number inside the table.
        static const UINT kStates[8] = {0, DFCS_HOT, DFCS_PUSHED, DFCS_INACTIVE, DFCS_CHECKED,
                                        DFCS_CHECKED | DFCS_HOT, DFCS_CHECKED | DFCS_PUSHED,
                                        DFCS_CHECKED | DFCS_INACTIVE};
        DrawFrameControl(dc, &glyph, DFC_BUTTON,
                         (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) | kStates[(state - 1) & 7]);
    }

    FaceText text = TextOf(label, flags);
    if (text.Empty())
        return;
    // An indent of 0 in the flags means the usual gap of 3 pixels between glyph and label.
    int gap = static_cast<int>((flags >> FACE_INDENT_SHIFT) & 0xFF);
    int left = glyph.right + (gap ? gap : 3);
    // No room is left beside the glyph, so the label is not drawn.
    if (left >= r.right)
        return;
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetBkMode(dc, TRANSPARENT);
    // Stays null when neither font flag is set, and the label then uses the font already in the
    // DC. If both are set, the ANSI font wins.
    HGDIOBJ font = nullptr;
    if (flags & FACE_LABEL_ANSI_FONT)
        font = GetStockObject(ANSI_VAR_FONT);
    else if (flags & FACE_LABEL_STANDARD_FONT)
        font = Font_GetStandard(0);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // States 4 and 8, the disabled ones, are those whose two low bits are zero.
    text.DrawLabel(dc, left, glyph.top, r.right - left, glyph.bottom - glyph.top,
                   (state & 3) == 0 ? DSS_DISABLED : 0);
    if (oldFont)
        SelectObject(dc, oldFont);
}

} // namespace

int Gdi_DrawDisabledTextA(HDC dc, const char *text, int length, const RECT *rect, UINT flags)
{
    return DrawDisabledText(dc, text, length, rect, flags);
}

int Gdi_DrawDisabledTextW(HDC dc, const wchar_t *text, int length, const RECT *rect, UINT flags)
{
    return DrawDisabledText(dc, text, length, rect, flags);
}

void Gdi_Draw3dFrame(HDC dc, int x, int y, int width, int height, int flags)
{
    if (width <= 0 || height <= 0)
        return;
    COLORREF topLeft = RGB(255, 255, 255), bottomRight = GetSysColor(COLOR_BTNSHADOW);
    // Sunken is the raised frame with light and shadow exchanged.
    if (flags & FRAME_SUNKEN) {
        COLORREF swap = topLeft;
        topLeft = bottomRight;
        bottomRight = swap;
    }
    // Tested after the swap, so it overrides FRAME_SUNKEN: both colours become the background and
    // an earlier frame is wiped out.
    if (flags & FRAME_BACKGROUND)
        topLeft = bottomRight = GetBkColor(dc);
    // The four strips do not overlap. For 10 by 10 at 0,0 the top covers columns 0 to 8, the left
    // rows 1 to 8, the bottom columns 0 to 9 and the right rows 0 to 8. The top right and bottom
    // left corners thus take the lower colour.
    FillColor(dc, {x, y, x + width - 1, y + 1}, topLeft);
    FillColor(dc, {x, y + 1, x + 1, y + height - 1}, topLeft);
    FillColor(dc, {x, y + height - 1, x + width, y + height}, bottomRight);
    FillColor(dc, {x + width - 1, y, x + width, y + height - 1}, bottomRight);
    if (flags & FRAME_FILL)
        FillColor(dc, {x + 1, y + 1, x + width - 1, y + height - 1},
                  GetSysColor(flags & FRAME_FILL_LIGHT ? COLOR_3DLIGHT : COLOR_BTNFACE));
}

void Theme_DrawPart(HDC dc, HTHEME theme, const RECT *rect, DWORD flags, int margin)
{
    if (!rect)
        return;
    RECT r = Shrunk(rect, flags, margin);
    Theme_Init();
    // The handle may be a class index in disguise: a value below THEME_CLASS_COUNT, null included,
    // is looked up in the binding, and anything else is used as a real theme handle.
    auto index = reinterpret_cast<UINT_PTR>(theme);
    if (index < THEME_CLASS_COUNT)
        theme = Theme_Binding.handles[index];
    DWORD state = flags & FACE_STATE_MASK;
    if (theme && !(flags & FACE_CLASSIC) && Theme_Binding.DrawThemeBackground) {
        // The part number comes from the high 16 bits of the flags.
        Theme_Binding.DrawThemeBackground(theme, dc, static_cast<int>(flags >> 16), static_cast<int>(state), &r,
                                          nullptr);
        return;
    }
    // The classic form is a sunken field, on the window colour for states below 3 and on light
    // grey from 3 up.
    FillColor(dc, r, state < 3 ? GetSysColor(COLOR_WINDOW) : RGB(0xC0, 0xC0, 0xC0));
    DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
}

void Gdi_DrawPushButton(HDC dc, const void *text, const RECT *rect, DWORD flags, int margin)
{
    if (!rect)
        return;
    RECT inner = Shrunk(rect, flags, margin);
    int indent = static_cast<int>((flags >> FACE_INDENT_SHIFT) & 0xFF);
    // A label with an indent starts at the left; only one without is centred.
    UINT format = indent ? DT_VCENTER | DT_SINGLELINE : DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    DWORD state = flags & FACE_STATE_MASK;
    FaceText label = TextOf(text, flags);

    if (Themed(THEME_BUTTON, flags)) {
        HTHEME theme = ThemeOf(THEME_BUTTON);
        if (flags & FACE_FILL) {
            // The ring outside the button grown by 2, as far as it exists.
            RECT grown = inner;
            // With a rectangle from 0 to 100 and a margin of 10, the button is 10 to 90 and the
            // grown one 8 to 92, so strips of 8 pixels are filled. Up to a margin of 2 nothing is
            // left to fill.
            InflateRect(&grown, 2, 2);
            COLORREF face = GetSysColor(COLOR_BTNFACE);
            if (grown.top > rect->top)
                FillColor(dc, {rect->left, rect->top, rect->right, grown.top}, face);
            if (grown.bottom < rect->bottom)
                FillColor(dc, {rect->left, grown.bottom, rect->right, rect->bottom}, face);
            // The side strips run only between the upper and lower ones, which already cover the
            // corners.
            if (grown.left > rect->left)
                FillColor(dc, {rect->left, grown.top, grown.left, grown.bottom}, face);
            if (grown.right < rect->right)
                FillColor(dc, {grown.right, grown.top, rect->right, grown.bottom}, face);
        }
        RECT content = DrawThemedPart(theme, dc, kButtonPushPart, state, inner);
        content.left += indent;
        if (!label.Empty())
            label.DrawThemed(theme, dc, kButtonPushPart, state, format, content);
        return;
    }

    SavedColors saved(dc);
    // FACE_FILL extends the fill to the margin; the button's own area is painted either way.
    FillColor(dc, (flags & FACE_FILL) ? *rect : inner, GetSysColor(COLOR_BTNFACE));
    UINT edge = EDGE_RAISED;
    bool disabled = false;
    // States 1 and 5 are normal and default, 2 hot, 3 pressed and 4 disabled. Another value keeps
    // the DC's text colour and the raised edge.
    switch (state) {
    case 1:
    case 5:
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        break;
    case 2:
        SetTextColor(dc, HotTextColor());
        break;
    case 3:
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        edge = EDGE_SUNKEN;
        break;
    case 4:
        disabled = true;
        break;
    }
    if (!label.Empty()) {
        RECT textRect = inner;
        textRect.left += indent;
        if (disabled) {
            label.DrawDisabled(dc, textRect, format);
        } else {
            SetBkMode(dc, TRANSPARENT);
            label.Draw(dc, textRect, format);
        }
    }
    // Comes last, so that neither the fill nor a long label covers the edge.
    DrawEdge(dc, &inner, edge, BF_RECT);
}

void Gdi_DrawCheckBox(HDC dc, const void *label, const RECT *rect, DWORD flags, int margin)
{
    DrawButtonGlyph(dc, label, rect, flags, margin, false);
}

void Gdi_DrawRadioButton(HDC dc, const void *label, const RECT *rect, DWORD flags, int margin)
{
    DrawButtonGlyph(dc, label, rect, flags, margin, true);
}

void Gdi_DrawMenuItem(HDC dc, const void *text, const RECT *rect, DWORD flags, HANDLE image, int imageIndex)
{
    if (!rect)
        return;
    RECT r = *rect;
    DWORD state = flags & FACE_STATE_MASK;
    bool themed = Themed(THEME_MENU, flags);
    // Odd states are the ones without highlight: 1 normal and 3 disabled, against 2 hot and 4
    // disabled under the cursor.
    bool normal = (flags & 1) != 0;
    SavedColors saved(dc);
    // The classic highlight is painted even without FACE_FILL, while the plain menu colour needs
    // the flag.
    if (!themed) {
        if (flags & FACE_FILL)
            FillColor(dc, r, GetSysColor(normal ? COLOR_MENU : COLOR_HIGHLIGHT));
        else if (!normal)
            FillColor(dc, r, GetSysColor(COLOR_HIGHLIGHT));
    } else if (flags & FACE_FILL) {
        FillColor(dc, r, GetSysColor(COLOR_MENU));
    }

    int indent = static_cast<int>((flags >> FACE_INDENT_SHIFT) & 0xFF);
    // -1 stands for no image, so that the indent below is derived only when there is one.
    int imageWidth = -1;
    // The index decides what the handle is: a bitmap for MENU_IMAGE_BITMAP, not used for the check
    // and bullet marks, and an image list otherwise.
    if (imageIndex == MENU_IMAGE_BITMAP && image) {
        BITMAP bitmap;
        if (GetObjectA(image, sizeof bitmap, &bitmap)) {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(source, image);
            BitBlt(dc, r.left + 2, r.top + (r.bottom - r.top - bitmap.bmHeight) / 2, bitmap.bmWidth, bitmap.bmHeight,
                   source, 0, 0, SRCCOPY);
            // The bitmap must leave the memory DC before that is deleted, as it can be selected
            // into only one DC at a time.
            SelectObject(source, old);
            DeleteDC(source);
            imageWidth = bitmap.bmWidth;
        }
    } else if (imageIndex == MENU_IMAGE_CHECK || imageIndex == MENU_IMAGE_BULLET) {
        bool check = imageIndex == MENU_IMAGE_CHECK;
        DWORD glyphState = check ? (normal ? 1 : 2) : (normal ? 3 : 4);
        Gdi_DrawMarlettGlyph(dc, &r, GLYPH_MENU_MARK | glyphState | (flags & FACE_CLASSIC), 0);
        Theme_Init();
        imageWidth = check ? Theme_Binding.checkBox.cx : Theme_Binding.radioButton.cx;
    } else if (image) {
        auto list = static_cast<HIMAGELIST>(image);
        int width = 0, height = 0;
        ImageList_GetIconSize(list, &width, &height);
        // A negative index draws nothing, but the width is still reserved, so the label lines up
        // with those of items that have an image.
        if (imageIndex >= 0)
            ImageList_Draw(list, imageIndex, dc, r.left + 2, r.top + (r.bottom - r.top - height) / 2, ILD_TRANSPARENT);
        imageWidth = width;
    }
    // An indent given by the caller wins. Otherwise an image 16 wide gives 20: 2 pixels before it
    // and 2 after.
    if (indent == 0 && imageWidth >= 0)
        indent = imageWidth + 4;

    FaceText label = TextOf(text, flags);
    if (label.Empty())
        return;
    if (themed) {
        HTHEME theme = ThemeOf(THEME_MENU);
        RECT content = DrawThemedPart(theme, dc, kMenuPopupItemPart, state, r);
        UINT format = DT_VCENTER | DT_SINGLELINE;
        // Centring goes before right alignment, and only left-aligned text takes the indent.
        if (flags & FACE_MENU_CENTRE)
            format |= DT_CENTER;
        else if (flags & FACE_MENU_RIGHT)
            format |= DT_RIGHT;
        else
            content.left += indent;
        label.DrawThemed(theme, dc, kButtonPushPart, state, format, content);
        return;
    }
    RECT textRect = r;
    UINT format = DT_VCENTER | DT_SINGLELINE;
    // Without an indent or an image, a classic label is centred.
    if (indent)
        textRect.left += indent;
    else
        format |= DT_CENTER;
    SetBkMode(dc, TRANSPARENT);
    switch (state) {
    case 1:
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        break;
    case 2:
        SetTextColor(dc, HotTextColor());
        break;
    // The disabled drawing brings its own colours, so the text colour is not set for it.
    case 3:
    case 4:
        label.DrawDisabled(dc, textRect, format);
        return;
    }
    label.Draw(dc, textRect, format);
}

void Gdi_DrawMarlettGlyph(HDC dc, const RECT *rect, DWORD flags, int margin)
{
    if (!rect)
        return;
    if (flags & FACE_FILL)
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
    RECT r = Shrunk(rect, flags, margin);
    DWORD kind = flags & 0xF0, state = flags & 0x0F;
    // The tree view theme serves as the general test for a visual style; the handle of the class
    // really needed is fetched below and may still be missing.
    if (Themed(THEME_TREEVIEW, flags)) {
        ThemeClass themeClass = kind == GLYPH_EXPAND_BOX ? THEME_TREEVIEW : kind == GLYPH_MENU_MARK ? THEME_MENU
                                                                                                   : THEME_TOOLBAR;
        int part = kind == GLYPH_EXPAND_BOX ? kTreeGlyphPart
                   : kind == GLYPH_MENU_MARK ? kMenuPopupCheckPart
                                             : kToolbarDropGlyphPart;
        HTHEME theme = ThemeOf(themeClass);
        // A missing class or a failed call falls through to the classic glyphs.
        if (theme && SUCCEEDED(Theme_Binding.DrawThemeBackground(theme, dc, part, static_cast<int>(state), &r, nullptr)))
            return;
    }
    if (kind == GLYPH_EXPAND_BOX) {
        DrawExpandBox(dc, r, state);
    } else if (kind == GLYPH_MENU_MARK) {
        static const char kMarks[5] = {0, 'a', 'a', 'h', 'h'};
        // States 1 and 2 are the check mark and 3 and 4 the bullet; the odd one of each pair is in
        // menu text colour, the even one grey. Outside 1 to 4 nothing is drawn.
        if (state >= 1 && state <= 4)
            DrawMarlettChar(dc, r, kMarks[state], GetSysColor(state & 1 ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    } else if (kind == GLYPH_DROP_ARROW) {
        COLORREF color = GetSysColor(COLOR_MENUTEXT);
        // States 2 and 6 are the hot ones and get the blended colour.
        if (state == 2 || state == 6)
            color = Average(GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_MENUTEXT));
        else if (state == 4)
            color = GetSysColor(COLOR_GRAYTEXT);
        // The shift by one pixel makes the arrow look pressed in; state 6 has both the shift and
        // the hot colour.
        if (state == 3 || state == 5 || state == 6)
            OffsetRect(&r, 1, 1);
        DrawMarlettChar(dc, r, 'u', color);
    }
}

void Gdi_DrawComboButton(HDC dc, const RECT *rect, DWORD flags, int margin)
{
    if (!rect)
        return;
    RECT r = Shrunk(rect, flags, margin);
    DWORD state = flags & FACE_STATE_MASK;
    if (Themed(THEME_COMBOBOX, flags)) {
        int part = static_cast<int>((flags >> 16) & 0xF);
        bool before6 = Sys_GetKernelVersion() < kVersion6;
        // Part 0 leaves the choice to the system version: the plain drop button before version 6,
        // the right-hand one from 6 on.
        if (part == 0)
            part = before6 ? kComboButtonPart : kComboButtonRightPart;
        // Applies only when the caller gave no margin, so a margin is not added to.
        if (before6 && margin == 0)
            InflateRect(&r, -1, -1);
        Theme_Binding.DrawThemeBackground(ThemeOf(THEME_COMBOBOX), dc, part, static_cast<int>(state), &r, nullptr);
        return;
    }
    int frame = FRAME_FILL;
    DWORD arrow = 0;
    // Hot has the lighter face and arrow 2, pressed a sunken frame with the normal arrow, and
    // disabled a raised frame with the grey arrow. Other states are drawn as normal.
    switch (state) {
    case 2:
        frame = FRAME_FILL | FRAME_FILL_LIGHT;
        arrow = 2;
        break;
    case 3:
        frame = FRAME_SUNKEN | FRAME_FILL;
        break;
    case 4:
        arrow = 4;
        break;
    }
    Gdi_Draw3dFrame(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, frame);
    RECT arrowRect = r;
    InflateRect(&arrowRect, -2, -2);
    // FACE_CLASSIC is needed because the tree view theme may exist when the combo box one does
    // not, and the arrow would then be drawn by the style on a classic frame.
    Gdi_DrawMarlettGlyph(dc, &arrowRect, GLYPH_DROP_ARROW | arrow | FACE_CLASSIC, 0);
}
