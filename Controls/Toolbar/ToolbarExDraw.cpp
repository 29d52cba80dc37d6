/*
 * Paints the toolbar and keeps the per-button caches behind it. Tbx_Paint holds the state lock,
 * brings the layout up to date and, for each visible button in the paint area, calls
 * Tbx_RenderButton when its cache is stale; that clears the cache to the face colour, forgets the
 * drawn looks and draws separators at once. Other looks are drawn on demand: PaintButton picks
 * them, and CopyLook has RenderLook draw a look whose looksDrawn bit is clear before copying it
 * out. RenderLook packs the geometry into a LookContext for one drawing routine chosen by the
 * button's style. With trueColor set, frames and images are blended straight into 32-bit cache
 * pixels; otherwise GDI draws into a device-depth cache.
 */
#include "Controls/Toolbar/ToolbarExDraw.h"

#include "Controls/Toolbar/ToolbarExLayout.h"
#include "Controls/Toolbar/ToolbarExModel.h"
#include "Controls/Toolbar/ToolbarExStrip.h"
#include "WinKit/BitmapPixels.h"
#include "WinKit/BitmapResample.h"
#include "WinKit/ControlFaces.h"
#include "WinKit/DibObject.h"
#include "WinKit/Theme.h"

#include <algorithm>

namespace {

// A look is a small bit set: 1 pressed or checked, 2 hot, 4 disabled, used here as 0 to 5. Look n
// fills rows n * height up to (n + 1) * height of the cache. The draw word can also hold 6 and 7,
// which have no rows of their own; PaintButton maps them to 2 and 3.
constexpr int kLooks = 6;
constexpr int kWholeWidth = 7;

// The built-in frame images, normal and pressed, made on first use.
BITMAPINFO *g_frames[3][2];
// Pixel memory of the matching g_frames entry, meaningful only while that entry is not null.
void *g_frameBits[3][2];

// Counts y from the top in both DIB orientations. A positive biHeight means bottom-up storage, so
// with height 20 row 0 lies at stored row 19. Stepping by width alone works because 32-bit rows
// need no padding.
DWORD *PixelRow(BITMAPINFO *info, void *bits, int y)
{
    int width = info->bmiHeader.biWidth, height = info->bmiHeader.biHeight;
    int row = height > 0 ? height - 1 - y : y;
    return static_cast<DWORD *>(bits) + static_cast<size_t>(row) * width;
}

// A COLORREF keeps red in its low byte while a 32-bit DIB pixel keeps blue there, so the channels
// are swapped: alpha 0x90 with pure red 0x0000FF gives 0x90FF0000. The colour is not multiplied by
// alpha.
DWORD Argb(int alpha, COLORREF color)
{
    return static_cast<DWORD>(alpha) << 24 | GetRValue(color) << 16 | GetGValue(color) << 8 | GetBValue(color);
}

// One pixel of the 7-wide frame image: a light glossy face inside a dark
// translucent border with rounded corners, or a dark translucent shade.
DWORD FramePixel(int x, int y, bool pressed)
{
    int last = TBX_FRAME_HEIGHT - 1;
    bool edgeX = x == 0 || x == kWholeWidth - 1, edgeY = y == 0 || y == last;
    if (edgeX && edgeY)
        return Argb(0x28, 0x404040);
    if (edgeX || edgeY)
        return Argb(pressed ? 0x70 : 0x90, 0x404040);
    if (pressed) {
        // Distance inward from the ring just inside the border. The shade fades with it: alpha
        // 0x50 at depth 0, 0x38 at 1 and 0x20 at 2, the deepest that the five inner columns allow.
        int depth = std::min(std::min(x - 1, kWholeWidth - 2 - x), std::min(y - 1, last - 1 - y));
        return Argb(std::max(0x18, 0x50 - depth * 0x18), 0);
    }
    return y < TBX_FRAME_HEIGHT / 2 ? Argb(0xC8, 0xFFFFFF) : Argb(0x90, 0xF4F4F4);
}

void MakeFrameImages()
{
    // Each kind is a column range of the same 7-wide design: kind 0 takes all of it, kind 1
    // columns 0 to 5 without the right border, kind 2 columns 2 to 6 without the left border.
    // Kinds 1 and 2 therefore join side by side without a border line between them.
    static const int kFirstColumn[3] = {0, 0, 2};
    static const int kWidths[3] = {7, 6, 5};
    for (int kind = 0; kind < 3; ++kind)
        for (int pressed = 0; pressed < 2; ++pressed) {
            void *bits = nullptr;
            BITMAPINFO *image = Dib_Create(nullptr, kWidths[kind], TBX_FRAME_HEIGHT, 32, &bits);
            // An image that cannot be created leaves its entry null, and Tbx_DrawFrameImage then
            // draws nothing for it.
            if (!image)
                continue;
            for (int y = 0; y < TBX_FRAME_HEIGHT; ++y) {
                DWORD *row = PixelRow(image, bits, y);
                for (int x = 0; x < kWidths[kind]; ++x)
                    row[x] = FramePixel(kFirstColumn[kind] + x, y, pressed != 0);
            }
            g_frames[kind][pressed] = image;
            g_frameBits[kind][pressed] = bits;
        }
}

// Blends every pixel with alpha over the tint and makes it opaque.
void TintOver(BITMAPINFO *image, void *bits, COLORREF tint)
{
    int count = image->bmiHeader.biWidth * std::abs(image->bmiHeader.biHeight);
    auto *pixel = static_cast<DWORD *>(bits);
    int tintChannel[3] = {GetBValue(tint), GetGValue(tint), GetRValue(tint)};
    for (int i = 0; i < count; ++i) {
        DWORD p = pixel[i];
        int a = static_cast<int>(p >> 24);
        // Fully transparent pixels keep alpha 0, so the later blend still lets the button's
        // background through.
        if (!a)
            continue;
        DWORD result = 0xFF000000;
        for (int c = 0; c < 3; ++c) {
            int channel = static_cast<int>((p >> (8 * c)) & 0xFF);
            // The weights 256 - a and a + 1 add up to 257, yet the result fits a byte: 257 * 255 /
            // 256 is 255 after truncation. With a = 144, tint channel 0 and image channel 244, the
            // result is 145 * 244 / 256 = 138.
            result |= static_cast<DWORD>(((256 - a) * tintChannel[c] + (a + 1) * channel) / 256) << (8 * c);
        }
        pixel[i] = result;
    }
}

// Red sits in the low five bits here. The shifts leave the lowest bits of each channel zero, so
// 0xFFFF becomes RGB(0xF8, 0xFC, 0xF8) and not pure white.
COLORREF Color565(WORD value)
{
    return RGB((value & 0x1F) << 3, ((value >> 5) & 0x3F) << 2, ((value >> 11) & 0x1F) << 3);
}

// Looks at the whole strip, not just the wanted image, so all images of a strip are treated alike.
// A 32-bit strip whose alpha bytes are all zero counts as having no alpha and goes through colour
// replacement in PrepareImage.
bool HasAlpha(const TbxImage &image)
{
    const BITMAPINFO *dib = image.strip->dib;
    if (dib->bmiHeader.biBitCount != 32)
        return false;
    int count = dib->bmiHeader.biWidth * std::abs(dib->bmiHeader.biHeight);
    auto *pixel = static_cast<const DWORD *>(image.strip->bits);
    for (int i = 0; i < count; ++i)
        if (pixel[i] >> 24)
            return true;
    return false;
}

// Everything a look of one button needs.
struct LookContext {
    ToolbarExState *state;
    ToolbarExButton *button;
    HDC dc;
    int look;       // the look drawn, restricted by the extended style
    int x0, y0;     // content box origin in the cache
    int cw, ch;     // content box size
    // Equals ch, less one text line when TBXD_TEXTLINE is set.
    int areaHeight; // image area height
    const ToolbarExString *text;
    // DT_NOPREFIX or 0, added to the format by DrawLabel.
    UINT textFormat;
};

void DrawLabel(const LookContext &c, RECT rect, UINT format, bool disabled)
{
    if (!c.text || !c.text->length)
        return;
    if (disabled)
        Gdi_DrawDisabledTextW(c.dc, c.text->text, c.text->length, &rect, format | c.textFormat);
    else
        DrawTextW(c.dc, c.text->text, c.text->length, &rect, format | c.textFormat);
}

bool Disabled(const LookContext &c)
{
    return (c.look & 4) != 0;
}

void DrawChildLook(const LookContext &c)
{
    // Only the text is drawn, in the lowest hHeight + 1 rows of the content box; the rest of the
    // look keeps the face colour.
    RECT rect = {c.x0, c.y0 + c.ch - c.state->hHeight - 1, c.x0 + c.cw, c.y0 + c.ch};
    DrawLabel(c, rect, DT_CENTER | DT_SINGLELINE, Disabled(c) && !(c.button->tb.exStyle & TBXS_NODISABLED));
}

void DrawGlyphLook(const LookContext &c)
{
    SIZE glyph = {13, 13};
    Theme_GetCheckBoxSize(0, &glyph);
    RECT box = {c.x0, c.y0 + (c.areaHeight - glyph.cy) / 2, c.x0 + glyph.cx, 0};
    box.bottom = box.top + glyph.cy;
    // These are the theme state numbers for check boxes and radio buttons: 1 normal, 2 hot, 4
    // disabled, and 4 more for the checked form. Look 3 (hot and checked) gives 2 + 4 = 6, look 5
    // (disabled and checked) gives 4 + 4 = 8.
    DWORD state = Disabled(c) ? 4 : (c.look & 2) ? 2 : 1;
    if (c.look & 1)
        state += 4;
    // A button with both style bits is drawn as a radio button.
    if (c.button->tb.exStyle & TBXS_RADIO)
        Gdi_DrawRadioButton(c.dc, nullptr, &box, state, 0);
    else
        Gdi_DrawCheckBox(c.dc, nullptr, &box, state, 0);
    RECT text = {box.right + 2, c.y0, c.x0 + c.cw, c.y0 + c.areaHeight};
    DrawLabel(c, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, Disabled(c));
}

void DrawTextOnlyLook(const LookContext &c)
{
    RECT box = {c.x0, c.y0, c.x0 + c.cw, c.y0 + c.ch};
    // Push button theme states, tested in order: pressed (3) comes before disabled (4), so look 5
    // shows a pressed face with disabled text.
    DWORD state = (c.look & 1) ? 3 : Disabled(c) ? 4 : (c.look & 2) ? 2 : 1;
    Gdi_DrawPushButton(c.dc, nullptr, &box, state, 0);
    SetTextColor(c.dc, c.state->colors[TBX_COLOR_TEXT]);
    DrawLabel(c, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE, Disabled(c));
}

// Whether the frame shows in the normal look too.
bool FrameAlways(const LookContext &c)
{
    WORD ex = c.button->tb.exStyle;
    // TBXS_FRAME wins over everything else. Without it, a flat toolbar frames its buttons only
    // when hot or pressed, and a non-flat one frames them unless TBXS_NOFRAME is set.
    return (ex & TBXS_FRAME) || (!(c.state->style & TBSTYLE_FLAT) && !(ex & TBXS_NOFRAME));
}

void DrawFrame(const LookContext &c, const RECT &rect, TbxFrameKind kind, bool pressed, bool hot)
{
    ToolbarExButton *b = c.button;
    if (c.state->trueColor) {
        // CLR_INVALID tells Tbx_DrawFrameImage to leave the frame untinted.
        Tbx_DrawFrameImage(b->cache, b->cacheBits, rect, kind, pressed,
                           hot ? c.state->colors[TBX_COLOR_HOTTINT] : CLR_INVALID);
        return;
    }
    Gdi_Draw3dFrame(c.dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                    (pressed ? FRAME_SUNKEN : 0) | (hot ? FRAME_FILL : 0));
}

void DrawArrowPart(const LookContext &c, const RECT &rect)
{
    // Indexed by look, giving 1 normal, 2 hot, 3 pressed, 4 disabled. Look 1 maps to the normal
    // glyph on purpose: PaintButton uses it for the arrow while the highlight is on the main part,
    // so it means "framed but idle" here, not pressed.
    static const DWORD kGlyphStates[kLooks] = {1, 1, 2, 3, 4, 4};
    int look = c.look;
    if (c.state->trueColor) {
        if (look != 0 || FrameAlways(c))
            DrawFrame(c, rect, TBX_FRAME_ARROW, look == 3 || look == 5, look == 2 || look == 3);
        Gdi_DrawMarlettGlyph(c.dc, &rect, GLYPH_DROP_ARROW | kGlyphStates[look], 0);
        return;
    }
    RECT glyph = rect;
    UINT state = DFCS_SCROLLDOWN | DFCS_FLAT;
    if (look == 2)
        state |= DFCS_HOT;
    else if (look == 3)
        state |= DFCS_HOT | DFCS_PUSHED;
    else if (look >= 4)
        state |= DFCS_INACTIVE;
    DrawFrameControl(c.dc, &glyph, DFC_SCROLL, state);
    if (look != 0 || FrameAlways(c))
        Gdi_Draw3dFrame(c.dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                        look == 3 ? FRAME_SUNKEN : 0);
}

// The image of a look as a 32-bit bitmap of its drawn size, or null.
BITMAPINFO *PrepareImage(const LookContext &c, const TbxImage &image, SIZE size, void **bits)
{
    void *copyBits = nullptr;
    BITMAPINFO *copy = Dib_Create(nullptr, image.width, image.height, 32, &copyBits);
    if (!copy)
        return nullptr;
    // The image is first copied unscaled. The colour replacements below then work on the original
    // pixel values, before scaling can mix neighbouring colours, and the strip itself stays
    // unchanged for other buttons.
    Dib_StretchRect(copy, copyBits, image.strip->dib, image.strip->bits, image.x, image.y, image.width,
                    image.height, 0, 0, image.width, image.height);
    ToolbarExState *state = c.state;
    if (!HasAlpha(image)) {
        Dib_MapSysColors(copy, copyBits);
        // The key comes from the strip's original pixels, while the copy has already been through
        // Dib_MapSysColors, so the key is mapped as well before it is compared with the copy.
        COLORREF key = Dib_MapMarkerColor(Dib_GetPixelRgb(image.strip->dib, image.strip->bits) & 0xFFFFFF);
        // Clearing bit 0 makes looks 2 and 3 both match, so these two get the checked colour as
        // background and the others the face colour.
        COLORREF back = state->colors[(c.look & ~1) == 2 ? TBX_COLOR_CHECKED : TBX_COLOR_FACE];
        Dib_ReplaceColor(copy, copyBits, key | COLOR_FLAG_OPAQUE_REST, back | 0xFF000000);
    }
    const ToolbarExButtonData &tb = c.button->tb;
    if (tb.exStyle & TBXS_SWATCH) {
        bool two = (tb.exStyle & TBXS_TWOCOLORS) != 0;
        // With TBXS_TWOCOLORS, dwData packs two 16-bit colours, the first in its low word and the
        // second in its high word. Otherwise it holds a single COLORREF.
        COLORREF first = two ? Color565(LOWORD(tb.dwData)) : static_cast<COLORREF>(tb.dwData);
        Dib_ReplaceColor(copy, copyBits, state->placeholder[0], first | 0xFF000000);
        if (two)
            Dib_ReplaceColor(copy, copyBits, state->placeholder[1], Color565(HIWORD(tb.dwData)) | 0xFF000000);
    }
    if (Disabled(c))
        Dib_Tint(copy, copyBits, state->colors[TBX_COLOR_FACE], 0x20000000);
    // The caller owns the returned bitmap and must free it. At the drawn size the copy itself is
    // handed over; otherwise it is freed below and the scaled bitmap, or null, is returned.
    if (size.cx == image.width && size.cy == image.height) {
        *bits = copyBits;
        return copy;
    }
    BITMAPINFO *scaled = Dib_Create(nullptr, size.cx, size.cy, 32, bits);
    if (scaled)
        Dib_StretchRect(scaled, *bits, copy, copyBits, 0, 0, image.width, image.height, 0, 0, size.cx, size.cy);
    Dib_Free(copy);
    return scaled;
}

// Puts the image into the cache, cut to the look's own rectangle.
void PutImage(const LookContext &c, BITMAPINFO *image, void *bits, int x, int y, int stripDepth)
{
    ToolbarExButton *b = c.button;
    int width = image->bmiHeader.biWidth, height = image->bmiHeader.biHeight;
    // y0 already contains both the look's offset and half the spacing, so taking the spacing off
    // gives the look's first row. With height 22, spacingY 6 and look 2, y0 is 47, top is 44 and
    // bottom is 66.
    int top = c.y0 - c.state->spacingY / 2, bottom = top + b->height;
    // The cut is done by hand because the blend below works on pixel memory, where the clip region
    // of the DC does not apply; an oversized image would otherwise run into the neighbouring look.
    // An image placed at x = -3 loses its first three columns.
    int sourceX = std::max(0, -x), sourceY = std::max(0, top - y);
    x += sourceX;
    y += sourceY;
    width = std::min(width - sourceX, b->width - x);
    height = std::min(height - sourceY, bottom - y);
    if (width <= 0 || height <= 0)
        return;
    if (!c.state->trueColor) {
        BitBlt(c.dc, x, y, width, height, Dib_GetDC(image), sourceX, sourceY, SRCCOPY);
        return;
    }
    Dib_AlphaBlendRect(b->cache, b->cacheBits, x, y, image, bits, sourceX, sourceY, width, height);
    // Images from 4-bit strips are filtered after blending, within the finished cache. The area
    // grows by one pixel on each side when the horizontal padding exceeds 4.
    if (stripDepth == 4) {
        int more = c.state->padding.cx > 4 ? 1 : 0;
        Dib_FilterRect(b->cache, b->cacheBits, x - more, y - more, width + 2 * more, height + 2 * more);
    }
}

// A button with an image: frame, image, arrow part and text.
void DrawImageLook(const LookContext &c)
{
    ToolbarExState *state = c.state;
    ToolbarExButton *b = c.button;
    TbxImage found;
    SIZE size;
    // Without an image nothing is drawn, neither frame nor text.
    if (!Tbx_ImageSize(state, b, &size) || !Tbx_FindImage(state, b->tb.iBitmap, &found))
        return;
    int px = state->padding.cx, py = state->padding.cy, line = Tbx_TextLine(state);
    int arrow = b->split >> 10;
    bool pressed = (c.look & 1) != 0, hot = (c.look & 2) != 0;
    bool textOver = (b->tb.exStyle & TBXS_TEXTOVER) != 0;
    RECT area = {c.x0, c.y0, c.x0 + c.cw, c.y0 + c.areaHeight};
    RECT text = area;
    if (b->draw & TBXD_TEXTBELOW) {
        text.top = c.y0 + c.ch - line;
        text.bottom = c.y0 + c.ch;
        // The text line must come off the image area once only. With TBXD_TEXTLINE, RenderLook has
        // already taken it out of areaHeight; otherwise it is subtracted here. Text laid over the
        // image leaves the area whole and moves up by half the padding instead.
        if (textOver)
            OffsetRect(&text, 0, -py / 2);
        else if (!(b->draw & TBXD_TEXTLINE))
            area.bottom -= line;
        area.right -= arrow;
    } else {
        // The width from Tbx_ImageSize includes the arrow part, so it is removed to get the image
        // alone.
        int imageWidth = size.cx - arrow;
        area.right = c.x0 + imageWidth + px;
        text.left = area.right + 2;
        // The frame area moves left by half the padding, which puts the centred image at x0, and
        // the text follows closer. With x0 3, image width 16 and padding 8, the area becomes -1 to
        // 23, the image covers 3 to 19 and the text starts at 25 instead of 29.
        if (textOver) {
            OffsetRect(&area, -px / 2, 0);
            text.left = area.left + (area.right - area.left + imageWidth) / 2 + px / 2 + 2;
        }
        text.right = c.x0 + c.cw - arrow;
        if (pressed && textOver && px > 4)
            OffsetRect(&text, 2, 1);
    }
    // An unpressed button gets a frame when it is hot or when frames show permanently; a pressed
    // one gets it in every case.
    if (!pressed && (hot || FrameAlways(c)))
        DrawFrame(c, area, arrow ? TBX_FRAME_MAIN : TBX_FRAME_WHOLE, false, hot);
    else if (pressed)
        DrawFrame(c, area, arrow ? TBX_FRAME_MAIN : TBX_FRAME_WHOLE, true, hot);
    if (arrow)
        DrawArrowPart(c, {c.x0 + c.cw - arrow, area.top, c.x0 + c.cw, area.bottom});

    void *imageBits = nullptr;
    if (BITMAPINFO *image = PrepareImage(c, found, {size.cx - arrow, size.cy}, &imageBits)) {
        int width = image->bmiHeader.biWidth, height = image->bmiHeader.biHeight;
        // Centres the image and, when pressed, moves it one pixel right and down, on each axis
        // only where the padding exceeds 4. An area from 3 to 27 and a width of 16 give x = 7, or
        // 8 when pressed.
        int x = area.left + (area.right - area.left - width) / 2 + (pressed && px > 4 ? 1 : 0);
        int y = area.top + (area.bottom - area.top - height) / 2 + (pressed && py > 4 ? 1 : 0);
        // Passes the depth of the strip, since the prepared image is 32-bit whatever its source
        // was.
        PutImage(c, image, imageBits, x, y, found.strip->dib->bmiHeader.biBitCount);
        Dib_Free(image);
    }
    UINT format = (b->draw & TBXD_TEXTBELOW) ? DT_CENTER | DT_VCENTER | DT_SINGLELINE
                                              : DT_LEFT | DT_VCENTER | DT_SINGLELINE;
    DrawLabel(c, text, format, Disabled(c));
}

// The part of its group's caption that a button carries below its content.
void DrawCaption(const LookContext &c, int index)
{
    ToolbarExState *state = c.state;
    // A group is the run of buttons between two separators, and its caption is the string of the
    // separator that closes it. A last group with no closing separator has no caption.
    int first = index, end = index;
    while (first > 0 && !Tbx_IsSeparator(state->buttons[first - 1]))
        --first;
    while (end < state->buttonCount && !Tbx_IsSeparator(state->buttons[end]))
        ++end;
    if (end >= state->buttonCount)
        return;
    const ToolbarExString *caption = Tbx_String(state, state->buttons[end]->tb.iString);
    if (!caption || !caption->length)
        return;
    // Each member draws the whole caption centred over the full group width, and the clip region
    // keeps only its own slice. In a group of widths 20, 30 and 20 the middle button uses a
    // rectangle from -20 to 50, so the slices line up when the buttons stand side by side. Hidden
    // members add no width.
    int before = 0, after = 0;
    for (int i = first; i < end; ++i) {
        const ToolbarExButton *member = state->buttons[i];
        if (Tbx_IsHidden(member))
            continue;
        if (i < index)
            before += member->width;
        else if (i > index)
            after += member->width;
    }
    int top = c.y0 - state->spacingY / 2 + c.button->height - Tbx_TextLine(state);
    RECT rect = {-before, top, c.button->width + after, top + Tbx_TextLine(state)};
    SetTextColor(c.dc, state->colors[TBX_COLOR_CAPTION]);
    DrawTextW(c.dc, caption->text, caption->length, &rect, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetTextColor(c.dc, state->colors[TBX_COLOR_TEXT]);
}

void DrawSeparator(const ToolbarExState *state, HDC dc, int width, int height)
{
    HBRUSH shadow = GetSysColorBrush(COLOR_BTNSHADOW);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    int gx = state->spacingX, gy = state->spacingY;
    // A cell wider than high gets a horizontal line; a square one counts as vertical. The shadow
    // line and the white line next to it form an etched groove: at height 8 they fall on rows 3
    // and 4.
    if (width > height) {
        int y = (height - 1) / 2;
        RECT line = {gx / 2, y, gx / 2 + width - gx, y + 1};
        FillRect(dc, &line, shadow);
        OffsetRect(&line, 0, 1);
        FillRect(dc, &line, white);
    } else {
        int x = (width - 1) / 2;
        RECT line = {x, gy / 2, x + 1, gy / 2 + height - gy};
        FillRect(dc, &line, shadow);
        OffsetRect(&line, 1, 0);
        FillRect(dc, &line, white);
    }
}

void FillColor(HDC dc, const RECT &rect, COLORREF color)
{
    // An opaque text call without text fills the rectangle with the background colour, so no brush
    // has to be made. The DC keeps that background colour afterwards.
    SetBkColor(dc, color);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

bool EnsureCache(ToolbarExState *state, ToolbarExButton *b, int looks)
{
    int width = b->width, height = b->height * looks;
    // A cache of the right size is reused with its old pixels, so the caller has to clear it.
    if (b->cache && b->cache->bmiHeader.biWidth == width && std::abs(b->cache->bmiHeader.biHeight) == height)
        return true;
    if (b->cache)
        Dib_Free(b->cache);
    // Cleared before the new bitmap is tried, so a failure or an empty size leaves no pointer to
    // the freed one.
    b->cache = nullptr;
    b->cacheBits = nullptr;
    b->cacheBitmap = nullptr;
    if (width < 1 || height < 1)
        return false;
    // trueColor needs 32 bits because frames and images are then blended directly into the pixels.
    b->cache = Dib_Create(nullptr, width, height, state->trueColor ? 32 : DIB_DEPTH_DEVICE, &b->cacheBits);
    if (b->cache)
        b->cacheBitmap = Dib_GetBitmap(b->cache);
    return b->cache != nullptr;
}

int IndexOf(const ToolbarExState *state, const ToolbarExButton *button)
{
    for (int i = 0; i < state->buttonCount; ++i)
        if (state->buttons[i] == button)
            return i;
    return -1;
}

// Draws one look of a button into its cache, where the look is not drawn
// yet.
void RenderLook(ToolbarExState *state, ToolbarExButton *b, int look)
{
    const BYTE bit = static_cast<BYTE>(1 << look);
    if (b->looksDrawn & bit)
        return;
    // On failure the look's bit stays clear, so the next paint tries again.
    HDC dc = Dib_GetDC(b->cache);
    if (!dc)
        return;
    const ToolbarExString *text = Tbx_String(state, b->tb.iString);
    int width = b->width, height = b->height;
    HGDIOBJ oldFont = SelectObject(dc, Tbx_FontInUse(state));
    SetTextColor(dc, state->colors[TBX_COLOR_TEXT]);
    SetBkMode(dc, TRANSPARENT);
    int gx = state->spacingX, gy = state->spacingY;
    // The content box is inset by half the spacing and moved down to the look's own rows. A
    // stacked button gets half of the vertical spacing back as extra content height.
    LookContext c = {state, b, dc, look, gx / 2, gy / 2 + look * height, width - gx,
                     height - gy + ((b->draw & TBXD_STACKED) ? gy / 2 : 0), 0, text,
                     (b->tb.fsStyle & BTNS_NOPREFIX) ? static_cast<UINT>(DT_NOPREFIX) : 0};
    c.areaHeight = c.ch - ((b->draw & TBXD_TEXTLINE) ? Tbx_TextLine(state) : 0);
    // The style limits change what is drawn, not where: y0 and the looksDrawn bit still belong to
    // the requested look. With TBXS_NOPRESSED, slot 3 is simply filled with the picture of look 2.
    if (b->tb.exStyle & TBXS_NOPRESSED)
        c.look &= ~1;
    if (b->tb.exStyle & TBXS_NODISABLED)
        c.look &= ~4;
    if (b->tb.exStyle & TBXS_NOHOT)
        c.look &= ~2;
    HRGN clip = CreateRectRgn(0, look * height, width, (look + 1) * height);
    // SelectClipRgn works with a copy, so the region can be deleted at once. The clip keeps text
    // and captions from spilling into the other looks.
    SelectClipRgn(dc, clip);
    DeleteObject(clip);
    if (b->tb.exStyle & TBXS_CHILD)
        DrawChildLook(c);
    else if (b->tb.exStyle & (TBXS_RADIO | TBXS_CHECKBOX))
        DrawGlyphLook(c);
    else if (b->draw & TBXD_IMAGE)
        DrawImageLook(c);
    else
        DrawTextOnlyLook(c);
    if (b->draw & TBXD_CAPTION)
        DrawCaption(c, IndexOf(state, b));
    SelectClipRgn(dc, nullptr);
    SelectObject(dc, oldFont);
    // GDI may batch its calls; flushing puts the drawing into the bitmap memory before the cache
    // pixels are next touched directly.
    GdiFlush();
    b->looksDrawn |= bit;
}

void CopyLook(ToolbarExState *state, HDC dc, ToolbarExButton *b, HDC cache, int x, int width, int look)
{
    RenderLook(state, b, look);
    BitBlt(dc, b->rect.left + x, b->rect.top, width, b->height, cache, x, look * b->height, SRCCOPY);
}

// Copies a button's looks out of its cache, drawing those not drawn yet; a
// drop-down button shows its main part and its arrow part in their own
// looks.
void PaintButton(ToolbarExState *state, HDC dc, ToolbarExButton *b)
{
    // No cache exists for a hosted child without text or after a failed allocation; the rectangle
    // is then just filled with the button face colour.
    HDC cache = b->cache ? Dib_GetDC(b->cache) : nullptr;
    if (!cache) {
        FillRect(dc, &b->rect, GetSysColorBrush(COLOR_BTNFACE));
        return;
    }
    if (Tbx_IsSeparator(b)) {
        BitBlt(dc, b->rect.left, b->rect.top, b->width, b->height, cache, 0, 0, SRCCOPY);
        return;
    }
    int look = b->draw & TBXD_LOOK;
    int arrow = b->split >> 10;
    // Buttons without a separate arrow part show one look over their full width, with 6 and 7
    // falling back to 2 and 3.
    if (!(b->tb.fsStyle & BTNS_DROPDOWN) || !arrow || !(b->draw & TBXD_IMAGE)) {
        CopyLook(state, dc, b, cache, 0, b->width, look > 5 ? look - 4 : look);
        return;
    }
    // The low 10 bits of split are the end of the active area and the high 6 bits the arrow width.
    // A split of 15400 means end 40 and arrow 15, so the main part is 25 wide.
    int mainWidth = (b->split & 0x3FF) - arrow;
    int main = look, arrowLook;
    // From 6 on, the highlight is on the arrow: it shows look 3 while dropPressed is set and look
    // 2 otherwise, and the main part shows 2 or 3. Looks 4 and 5 apply to both parts. With 2 or 3
    // the arrow gets look 1, a plain frame, and below that look 0.
    if (look >= 6) {
        main = look - 4;
        arrowLook = state->dropPressed ? 3 : 2;
    } else if (look >= 4) {
        arrowLook = look;
    } else {
        arrowLook = look >= 2 ? 1 : 0;
    }
    CopyLook(state, dc, b, cache, 0, mainWidth, main);
    CopyLook(state, dc, b, cache, mainWidth, b->width - mainWidth, arrowLook);
}

void PaintInsertMark(const ToolbarExState *state, HDC dc)
{
    if (!Tbx_Button(state, state->insertMark))
        return;
    const RECT &r = state->insertRect;
    COLORREF color = state->colors[TBX_COLOR_INSERTMARK];
    // Bit 2 selects a horizontal mark, a bar two pixels thick with end caps six pixels high;
    // otherwise the same shape stands upright.
    if (state->insertFlags & 2) {
        FillColor(dc, {r.left, r.top + 2, r.right, r.top + 4}, color);
        FillColor(dc, {r.left, r.top, r.left + 2, r.top + 6}, color);
        FillColor(dc, {r.right - 2, r.top, r.right, r.top + 6}, color);
    } else {
        FillColor(dc, {r.left + 2, r.top, r.left + 4, r.bottom}, color);
        FillColor(dc, {r.left, r.top, r.left + 6, r.top + 2}, color);
        FillColor(dc, {r.left, r.bottom - 2, r.left + 6, r.bottom}, color);
    }
}

void PlaceLabel(ToolbarExState *state, ToolbarExLabel *label, SIZE text)
{
    // Only keys in the button reference range can anchor a label. Any other key, or a reference
    // that finds no button, leaves the offsets to count from the client origin.
    int index = label->key >= 0x12000000 && label->key <= 0x12FFFFFF ? ToolbarEx_ResolveButton(state, label->key) : -1;
    const ToolbarExButton *anchor = Tbx_Button(state, index);
    // Two bits per axis index the tables below: 0 near edge, 1 centre, 2 far edge, 3 absolute.
    // Flags 0x09 mean 1 horizontally and 2 vertically, so the label is centred at the bottom of
    // its button.
    int horizontal = anchor ? label->flags & TBXL_HMASK : TBXL_ANCHOR_ABSOLUTE;
    int vertical = anchor ? (label->flags >> TBXL_VSHIFT) & TBXL_HMASK : TBXL_ANCHOR_ABSOLUTE;
    RECT r = anchor ? anchor->rect : RECT{0, 0, 0, 0};
    const int xs[4] = {r.left, (r.left + r.right - text.cx) / 2, r.right - text.cx - 2, 0};
    const int ys[4] = {r.top, (r.top + r.bottom - text.cy) / 2, r.bottom - text.cy, 0};
    label->x = static_cast<short>(xs[horizontal] + label->offsetX);
    label->y = static_cast<short>(ys[vertical] + label->offsetY);
    // The position is kept from now on; the label is placed again only once TBXL_PLACE is set
    // again.
    label->flags &= ~TBXL_PLACE;
}

void PaintLabels(ToolbarExState *state, HDC dc)
{
    HGDIOBJ old = SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (ToolbarExLabel *label = state->labels; label; label = label->next) {
        RECT measure = {0, 0, 0, 0};
        int length = static_cast<int>(wcslen(label->text));
        DrawTextW(dc, label->text, length, &measure, DT_CALCRECT | DT_EXPANDTABS | DT_NOPREFIX);
        SIZE text = {measure.right, measure.bottom};
        // Placement waits until painting because centred and far-edge anchors need the measured
        // text size.
        if (label->flags & TBXL_PLACE)
            PlaceLabel(state, label, text);
        RECT rect = {label->x, label->y, label->x + text.cx + 1, label->y + text.cy};
        if (state->colors[TBX_COLOR_LABELBACK] != TBX_COLOR_NONE)
            FillColor(dc, rect, state->colors[TBX_COLOR_LABELBACK]);
        SetTextColor(dc, state->colors[TBX_COLOR_LABELTEXT]);
        DrawTextW(dc, label->text, length, &rect, DT_EXPANDTABS | DT_NOPREFIX);
        if (state->colors[TBX_COLOR_LABELFRAME] != TBX_COLOR_NONE) {
            HBRUSH frame = CreateSolidBrush(state->colors[TBX_COLOR_LABELFRAME]);
            RECT around = rect;
            InflateRect(&around, 1, 1);
            FrameRect(dc, &around, frame);
            DeleteObject(frame);
        }
    }
    SelectObject(dc, old);
}

} // namespace

// Stretches a frame image in nine pieces so that the corners keep their size while edges and
// middle fill the rest. For the whole frame at width 24, source columns 0, 3, 4, 7 map to 0, 3,
// 21, 24, so one middle column covers 18 pixels. The pieces are assembled in a temporary bitmap,
// which lets the tint affect the frame alone before a single blend onto the target.
void Tbx_DrawFrameImage(BITMAPINFO *target, void *bits, const RECT &rect, TbxFrameKind kind, bool pressed,
                        COLORREF tint)
{
    if (!g_frames[0][0])
        MakeFrameImages();
    BITMAPINFO *frame = g_frames[kind][pressed ? 1 : 0];
    void *frameBits = g_frameBits[kind][pressed ? 1 : 0];
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (!frame || width < 1 || height < 1)
        return;
    int sourceWidth = frame->bmiHeader.biWidth;
    int cornerX = kind == TBX_FRAME_WHOLE ? 3 : 2, cornerY = 3;
    // Below twice the corner size the corners shrink to half the target so that they cannot
    // overlap: width 5 of a whole frame gives columns 0, 2, 3, 5.
    if (width < (kind == TBX_FRAME_WHOLE ? 6 : 4))
        cornerX = width / 2;
    if (height < 6)
        cornerY = height / 2;
    void *pieceBits = nullptr;
    BITMAPINFO *piece = Dib_Create(nullptr, width, height, 32, &pieceBits);
    if (!piece)
        return;
    int sourceCornerX = kind == TBX_FRAME_WHOLE ? 3 : 2;
    const int sx[4] = {0, sourceCornerX, sourceWidth - sourceCornerX, sourceWidth};
    const int sy[4] = {0, 3, TBX_FRAME_HEIGHT - 3, TBX_FRAME_HEIGHT};
    const int tx[4] = {0, cornerX, width - cornerX, width};
    const int ty[4] = {0, cornerY, height - cornerY, height};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            // At small even sizes the corners meet and the middle piece is empty.
            if (tx[column + 1] <= tx[column] || ty[row + 1] <= ty[row])
                continue;
            Dib_StretchRect(piece, pieceBits, frame, frameBits, sx[column], sy[row], sx[column + 1] - sx[column],
                            sy[row + 1] - sy[row], tx[column], ty[row], tx[column + 1] - tx[column],
                            ty[row + 1] - ty[row]);
        }
    if (tint != CLR_INVALID)
        TintOver(piece, pieceBits, tint);
    Dib_AlphaBlendRect(target, bits, rect.left, rect.top, piece, pieceBits, 0, 0, width, height);
    Dib_Free(piece);
}

// Entries are set back to null, so a later Tbx_DrawFrameImage builds the images again.
void Tbx_FreeFrameImages()
{
    for (auto &pair : g_frames)
        for (BITMAPINFO *&image : pair) {
            if (image)
                Dib_Free(image);
            image = nullptr;
        }
}

void Tbx_RenderButton(ToolbarExState *state, ToolbarExButton *b)
{
    bool separator = Tbx_IsSeparator(b);
    const ToolbarExString *text = Tbx_String(state, b->tb.iString);
    bool hasText = text && text->length;
    // Drops all drawn looks even when the cache bitmap is reused, since text, image or colours may
    // have changed while the size did not.
    b->looksDrawn = 0;
    if (((b->tb.exStyle & TBXS_CHILD) && !hasText) || !EnsureCache(state, b, separator ? 1 : kLooks)) {
        if (b->cache)
            Dib_Free(b->cache);
        b->cache = nullptr;
        b->cacheBits = nullptr;
        b->cacheBitmap = nullptr;
        // Clearing the bit does not stop a new attempt after a failed allocation: Tbx_Paint treats
        // a missing cache as stale and comes back here on the next paint.
        b->draw &= ~TBXD_RENDER;
        return;
    }
    HDC dc = Dib_GetDC(b->cache);
    if (!dc)
        return;
    int width = b->width, height = b->height;
    // Clears the rows of all looks together; RenderLook relies on this and draws without erasing
    // first.
    FillColor(dc, {0, 0, width, height * (separator ? 1 : kLooks)}, state->colors[TBX_COLOR_FACE]);
    if (separator) {
        DrawSeparator(state, dc, width, height);
        GdiFlush();
    }
    b->draw &= ~TBXD_RENDER;
}

void Tbx_Paint(ToolbarExState *state, HDC given)
{
    PAINTSTRUCT ps = {};
    HDC dc = given ? given : BeginPaint(state->hwnd, &ps);
    if (!dc)
        return;
    RECT paint;
    // A given DC is painted over the whole client area, without BeginPaint or EndPaint.
    if (given)
        GetClientRect(state->hwnd, &paint);
    else
        paint = ps.rcPaint;
    {
        TbxLockScope lock(state, 1);
        // Must come before the loop, which relies on current rectangles and sizes.
        Tbx_LayoutIfDirty(state);
        // Saves the clip region, which the loop narrows button by button. It has to be restored
        // before the insert mark and labels are drawn, because these lie over the buttons.
        int saved = SaveDC(dc);
        for (int i = 0; i < state->buttonCount; ++i) {
            ToolbarExButton *b = state->buttons[i];
            RECT meet;
            if (Tbx_IsHidden(b) || IsRectEmpty(&b->rect) || !IntersectRect(&meet, &b->rect, &paint))
                continue;
            int looks = Tbx_IsSeparator(b) ? 1 : kLooks;
            // Layout can resize a button without its render bit being set, so the cache size is
            // compared as well.
            bool stale = !b->cache || b->cache->bmiHeader.biWidth != b->width ||
                         std::abs(b->cache->bmiHeader.biHeight) != b->height * looks;
            if ((b->draw & TBXD_RENDER) || stale)
                Tbx_RenderButton(state, b);
            PaintButton(state, dc, b);
            // Taking each painted button out of the clip region lets the final fill touch only the
            // gaps, so buttons are not erased and redrawn visibly.
            ExcludeClipRect(dc, b->rect.left, b->rect.top, b->rect.right, b->rect.bottom);
        }
        FillRect(dc, &paint, GetSysColorBrush(COLOR_BTNFACE));
        RestoreDC(dc, saved);
        PaintInsertMark(state, dc);
        PaintLabels(state, dc);
    }
    if (!given)
        EndPaint(state->hwnd, &ps);
}
