/*
 * Draws control parts onto small off-screen Surface bitmaps and checks single pixels, or the
 * bounds of what differs from the background. FACE_CLASSIC and a state number in the flags select
 * the look, so most expected colours come from GetSysColor or fixed values. Two tests also read
 * global state: Theme_Binding, which Theme_Init must fill first, and the font slots in
 * Gdi_MarlettFonts, which keep what earlier drawing left there.
 */
#include "WinKit/ControlFaces.h"
#include "WinKit/Theme.h"

#include "tests/WinKit/TestBitmaps.h"

#include <gtest/gtest.h>

#include <commctrl.h>

using wktest::Surface;

namespace {

// A strong green, far from the greys and whites of the frames, so that a pixel the drawing left
// alone can be told from a painted one.
constexpr COLORREF kPaper = RGB(10, 200, 30);
const COLORREF kWhite = RGB(255, 255, 255);

} // namespace

TEST(ControlFaces, ThreeDFrames)
{
    COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), face = GetSysColor(COLOR_BTNFACE);
    struct Case {
        int flags;
        COLORREF topLeft, bottomRight, inside;
    } cases[] = {
        {0, kWhite, shadow, kPaper},
        {FRAME_SUNKEN | FRAME_FILL, shadow, kWhite, face},
        {FRAME_FILL | FRAME_FILL_LIGHT, kWhite, shadow, GetSysColor(COLOR_3DLIGHT)},
        {FRAME_BACKGROUND, RGB(1, 2, 3), RGB(1, 2, 3), kPaper},
    };
    // The frame covers x 2 to 11 and y 3 to 10. The probes sit where the lines meet: the right
    // line owns the top right corner and the bottom line the bottom left one, and (12, 6) lies
    // just outside.
    for (const Case &c : cases) {
        Surface s(20, 20, kPaper);
        SetBkColor(s.Dc(), RGB(1, 2, 3));
        Gdi_Draw3dFrame(s.Dc(), 2, 3, 10, 8, c.flags);
        // Drawing may change the background colour of the context on the way, but the caller must
        // get its own back.
        EXPECT_EQ(RGB(1, 2, 3), GetBkColor(s.Dc()));
        EXPECT_EQ(c.topLeft, s.At(2, 3)) << c.flags;      // top row starts the frame
        EXPECT_EQ(c.topLeft, s.At(10, 3)) << c.flags;     // top row ends one short
        EXPECT_EQ(c.bottomRight, s.At(11, 3)) << c.flags; // where the right line begins
        EXPECT_EQ(c.topLeft, s.At(2, 9)) << c.flags;      // left line ends above the bottom
        EXPECT_EQ(c.bottomRight, s.At(2, 10)) << c.flags; // bottom line spans the width
        EXPECT_EQ(c.bottomRight, s.At(11, 10)) << c.flags;
        EXPECT_EQ(c.inside, s.At(6, 6)) << c.flags;
        EXPECT_EQ(kPaper, s.At(12, 6)) << c.flags;
    }
    Surface empty(10, 10, kPaper);
    // A width of 0 draws nothing, not even a single line.
    Gdi_Draw3dFrame(empty.Dc(), 1, 1, 0, 5, 0);
    RECT bounds;
    EXPECT_FALSE(empty.Bounds(kPaper, bounds));
}

TEST(ControlFaces, DisabledTextIgnoresMnemonicMarksInItsWidth)
{
    RECT area = {0, 0, 120, 20};
    // Draws on a fresh white surface and returns the bounds of the pixels that are no longer
    // white, so texts can be compared by their position.
    auto boundsOf = [&](const wchar_t *text, UINT flags, RECT &bounds) {
        Surface s(120, 20, kWhite);
        SelectObject(s.Dc(), GetStockObject(DEFAULT_GUI_FONT));
        EXPECT_NE(0, Gdi_DrawDisabledTextW(s.Dc(), text, -1, &area, flags));
        return s.Bounds(kWhite, bounds);
    };
    RECT mnemonic, plain, literal;
    ASSERT_TRUE(boundsOf(L"&Save", DT_CENTER, mnemonic));
    ASSERT_TRUE(boundsOf(L"Save", DT_CENTER, plain));
    ASSERT_TRUE(boundsOf(L"&Save", DT_CENTER | DT_NOPREFIX, literal));
    // The '&' takes no room when the text is centred, so both texts start and end at the same
    // place. With DT_NOPREFIX it counts as a character, and the wider text starts further left.
    EXPECT_EQ(plain.left, mnemonic.left);
    EXPECT_EQ(plain.right, mnemonic.right);
    EXPECT_GT(mnemonic.bottom, plain.bottom);  // the underline
    EXPECT_LT(literal.left, plain.left);       // '&' drawn as a character

    Surface s(10, 10, kWhite);
    RECT none = {5, 5, 5, 9};
    // A rectangle without width is reported as a failure, but an empty text in a proper rectangle
    // is not.
    EXPECT_EQ(0, Gdi_DrawDisabledTextA(s.Dc(), "x", -1, &none, 0));
    EXPECT_NE(0, Gdi_DrawDisabledTextA(s.Dc(), "", -1, &area, 0));
}

TEST(ControlFaces, ClassicPartsAndButtons)
{
    // Theme_DrawPart in the classic look: a window-coloured sunken box, grey
    // from state 3 on.
    RECT box = {0, 0, 20, 20};
    for (DWORD state : {1u, 3u}) {
        Surface s(20, 20, kPaper);
        // The constant THEME_TREEVIEW is passed in place of a theme handle.
        Theme_DrawPart(s.Dc(), reinterpret_cast<HTHEME>(THEME_TREEVIEW), &box, 0x00020000 | FACE_CLASSIC | state, 0);
        EXPECT_EQ(state < 3 ? GetSysColor(COLOR_WINDOW) : RGB(0xC0, 0xC0, 0xC0), s.At(10, 10)) << state;
        EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), s.At(0, 0)) << state;
    }

    // Push buttons: raised normally, sunken when pressed; a margin keeps the
    // outside as it was unless the fill flag is given.
    RECT button = {0, 0, 40, 20};
    struct Case {
        DWORD flags;
        COLORREF corner, outside;
    } cases[] = {
        {1, GetSysColor(COLOR_3DLIGHT), kPaper},
        {3, GetSysColor(COLOR_3DSHADOW), kPaper},
        {1 | FACE_FILL, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNFACE)},
    };
    for (const Case &c : cases) {
        Surface s(40, 20, kPaper);
        // The margin of 2 moves the button's corner to (2, 2), so (0, 0) shows whether the outside
        // was filled. FACE_NARROW_TEXT goes with the 8-bit string; wide texts are passed without
        // it.
        Gdi_DrawPushButton(s.Dc(), "OK", &button, c.flags | FACE_CLASSIC | FACE_NARROW_TEXT, 2);
        EXPECT_EQ(c.corner, s.At(2, 2)) << c.flags;
        EXPECT_EQ(c.outside, s.At(0, 0)) << c.flags;
        RECT bounds;
        ASSERT_TRUE(s.Bounds(GetSysColor(COLOR_BTNFACE), bounds));
    }
}

TEST(ControlFaces, CheckBoxLabels)
{
    // Must run first, as the check box width read next decides where the labels are searched.
    Theme_Init();
    int glyph = Theme_Binding.checkBox.cx;
    auto labelPixels = [&](DWORD flags, int width, COLORREF colour) {
        Surface s(width, 20, kPaper);
        RECT r = {0, 0, width, 20};
        Gdi_DrawCheckBox(s.Dc(), L"Wert", &r, flags | FACE_CLASSIC | FACE_LABEL_STANDARD_FONT, 0);
        int count = 0;
        // Counting starts right of the check box, whose own black or white pixels would spoil the
        // result. The comparison adds 1 for each pixel of exactly this colour.
        for (int y = 0; y < 20; ++y)
            for (int x = glyph + 1; x < width; ++x)
                count += s.At(x, y) == colour;
        return count;
    };
    // A normal label is black text; a disabled one (state 8) is embossed
    // with white; a label with no room is not drawn.
    EXPECT_GT(labelPixels(5, 80, RGB(0, 0, 0)), 0);
    EXPECT_EQ(0, labelPixels(5, 80, kWhite));
    EXPECT_GT(labelPixels(8, 80, kWhite), 0);
    // Only 3 pixels remain beside the check box, too few for a label.
    EXPECT_EQ(0, labelPixels(5, glyph + 3, RGB(0, 0, 0)));
}

TEST(ControlFaces, MarlettGlyphsAndTheirFonts)
{
    // The expand box: a plus in state 1, a minus otherwise.
    RECT box = {0, 0, 9, 9};
    for (DWORD state : {1u, 2u}) {
        Surface s(9, 9, kPaper);
        Gdi_DrawMarlettGlyph(s.Dc(), &box, GLYPH_EXPAND_BOX | FACE_CLASSIC | state, 0);
        EXPECT_EQ(RGB(0, 0, 0), s.At(0, 0));
        EXPECT_EQ(RGB(0x80, 0x80, 0x80), s.At(2, 4));  // the bar across
        // (4, 2) is in the middle column above the bar, so it is grey only when the upright stroke
        // of the plus is there.
        EXPECT_EQ(state == 1 ? RGB(0x80, 0x80, 0x80) : kWhite, s.At(4, 2)) << state;
    }

    // Arrows of heights 10, 12 and 14: the third takes the first's font slot.
    for (int height : {10, 12, 14}) {
        Surface s(height, height, kWhite);
        RECT r = {0, 0, height, height};
        Gdi_DrawMarlettGlyph(s.Dc(), &r, GLYPH_DROP_ARROW | FACE_CLASSIC | 1, 0);
        RECT bounds;
        EXPECT_TRUE(s.Bounds(kWhite, bounds)) << height;
    }
    // There are two slots. Heights 10 and 12 take one each and 14 replaces 10, leaving 12 and 14.
    // Which slot holds which depends on earlier drawing, so both orders are accepted.
    int heights[2] = {Gdi_MarlettFonts[0].height, Gdi_MarlettFonts[1].height};
    EXPECT_TRUE((heights[0] == 14 && heights[1] == 12) || (heights[0] == 12 && heights[1] == 14));
}

TEST(ControlFaces, ClassicComboButtonKeepsItsArrowInPlace)
{
    RECT r = {0, 0, 16, 18};
    RECT arrows[2];
    COLORREF corners[2];
    DWORD states[2] = {1, 3};
    for (int i = 0; i < 2; ++i) {
        Surface s(16, 18, kPaper);
        Gdi_DrawComboButton(s.Dc(), &r, FACE_CLASSIC | states[i], 0);
        corners[i] = s.At(0, 0);
        // The arrow's pixels: dark ones inside the frame.
        arrows[i] = {16, 18, -1, -1};
        // The scan leaves out 2 pixels on each side for the frame. Unpainted paper would count as
        // dark too, its red being 10, so the button has to cover this area.
        for (int y = 2; y < 16; ++y)
            for (int x = 2; x < 14; ++x)
                if (GetRValue(s.At(x, y)) < 0x60) {
                    arrows[i].left = x < arrows[i].left ? x : arrows[i].left;
                    arrows[i].top = y < arrows[i].top ? y : arrows[i].top;
                    arrows[i].right = x > arrows[i].right ? x : arrows[i].right;
                    arrows[i].bottom = y > arrows[i].bottom ? y : arrows[i].bottom;
                }
    }
    EXPECT_EQ(kWhite, corners[0]);
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), corners[1]);
    // The bounds start inverted, so a right edge of -1 means that no dark pixel was found. Without
    // this check two missing arrows would compare as equal.
    ASSERT_GE(arrows[0].right, 0);
    EXPECT_EQ(arrows[0].left, arrows[1].left);
    EXPECT_EQ(arrows[0].top, arrows[1].top);
}

TEST(ControlFaces, ClassicMenuItemFills)
{
    RECT r = {0, 0, 60, 16};
    struct Case {
        DWORD flags;
        COLORREF fill;
    } cases[] = {
        {1 | FACE_FILL, GetSysColor(COLOR_MENU)},
        {2 | FACE_FILL, GetSysColor(COLOR_HIGHLIGHT)},
        {2, GetSysColor(COLOR_HIGHLIGHT)},
        {1, kPaper},
    };
    // The probe is the top right corner, away from the text. A selected item (2) is filled with or
    // without FACE_FILL, a normal one (1) only with it.
    for (const Case &c : cases) {
        Surface s(60, 16, kPaper);
        Gdi_DrawMenuItem(s.Dc(), L"Datei", &r, c.flags | FACE_CLASSIC, nullptr, MENU_IMAGE_INDENT_ONLY);
        EXPECT_EQ(c.fill, s.At(59, 0)) << c.flags;
    }
    // A bitmap image at left + 2, centred vertically.
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    RECT all = {0, 0, 4, 4};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // A bitmap can be selected into one device context at a time, so it is taken out here before
    // the menu item is drawn with it.
    SelectObject(memory, old);
    DeleteDC(memory);
    Surface s(60, 16, kPaper);
    Gdi_DrawMenuItem(s.Dc(), L"", &r, 1 | FACE_CLASSIC, bitmap, MENU_IMAGE_BITMAP);
    // The 4 x 4 image in the 16-pixel row starts at y (16 - 4) / 2 = 6, so (2, 6) is its first
    // pixel and the two probes after it lie just outside.
    EXPECT_EQ(RGB(0, 0, 0), s.At(2, 6));
    EXPECT_EQ(kPaper, s.At(1, 6));
    EXPECT_EQ(kPaper, s.At(2, 5));

    // An image list entry the same way, and the text after the image.
    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32, 1, 1);
    // The list copies the bitmap, so the two are freed separately at the end.
    ASSERT_GE(ImageList_Add(list, bitmap, nullptr), 0);
    Surface listed(60, 16, kPaper);
    Gdi_DrawMenuItem(listed.Dc(), "Datei", &r, 1 | FACE_CLASSIC | FACE_NARROW_TEXT, list, 0);
    EXPECT_EQ(RGB(0, 0, 0), listed.At(2, 6));
    EXPECT_EQ(kPaper, listed.At(1, 6));
    // The text starts at the indent of image width + 4.
    int firstText = -1;
    // The image covers x 2 to 5, so the search for the text begins at 6. The break leaves only the
    // inner loop; the outer one stops because firstText is set.
    for (int x = 6; x < 60 && firstText < 0; ++x)
        for (int y = 0; y < 16; ++y)
            if (listed.At(x, y) != kPaper) {
                firstText = x;
                break;
            }
    // The indent is 4 + 4 = 8, and the range up to 11 allows for the blank columns a letter may
    // have on its left.
    EXPECT_GE(firstText, 8);
    EXPECT_LT(firstText, 12);
    ImageList_Destroy(list);
    DeleteObject(bitmap);
}
