#include "WinKit/BitmapPixels.h"
#include "WinKit/DibObject.h"

#include "tests/WinKit/TestBitmaps.h"

#include <gtest/gtest.h>

using wktest::PackedImage;

namespace {

// A system colour in the order pixels store it.
DWORD SysPixel(int index)
{
    COLORREF c = GetSysColor(index);
    return GetBValue(c) | GetGValue(c) << 8 | GetRValue(c) << 16;
}

} // namespace

TEST(BitmapPixels, MarkerGreysBecomeTheCurrentSystemColours)
{
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), Dib_MapMarkerColor(0xC0C0C0));
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), Dib_MapMarkerColor(0x808080));
    EXPECT_EQ(GetSysColor(COLOR_3DLIGHT), Dib_MapMarkerColor(0xDFDFDF));
    EXPECT_EQ(0xC0C0C1u, Dib_MapMarkerColor(0xC0C0C1));

    // 32 bits keep their alpha; 24 bits keep the neighbouring bytes.
    PackedImage image32(3, 1, 32);
    image32.SetRow(0, {0x7FC0C0C0, 0xFF808080, 0xFFC0C0C1});
    ASSERT_EQ(1, Dib_MapSysColors(image32.Info(), image32.Bits()));
    EXPECT_EQ(0x7F000000 | SysPixel(COLOR_BTNFACE), image32.Get(0, 0));
    EXPECT_EQ(0xFF000000 | SysPixel(COLOR_BTNSHADOW), image32.Get(1, 0));
    EXPECT_EQ(0xFFC0C0C1u, image32.Get(2, 0));

    PackedImage image24(2, 1, 24);
    image24.SetRow(0, {0xDFDFDF, 0x123456});
    ASSERT_EQ(1, Dib_MapSysColors(image24.Info(), image24.Bits()));
    EXPECT_EQ(SysPixel(COLOR_3DLIGHT), image24.Get(0, 0));
    EXPECT_EQ(0x123456u, image24.Get(1, 0));

    // Palettes: only entries whose reserved byte is 0 are markers.
    PackedImage palette(1, 1, 4, {0xC0C0C0, 0x01C0C0C0, 0x808080});
    ASSERT_EQ(1, Dib_MapSysColors(palette.Info(), palette.Bits()));
    EXPECT_EQ(SysPixel(COLOR_BTNFACE), palette.Table()[0]);
    EXPECT_EQ(0x01C0C0C0u, palette.Table()[1]);
    EXPECT_EQ(SysPixel(COLOR_BTNSHADOW), palette.Table()[2]);

    PackedImage image16(1, 1, 16);
    EXPECT_EQ(0, Dib_MapSysColors(image16.Info(), image16.Bits()));
    EXPECT_EQ(0, Dib_MapSysColors(image24.Info(), nullptr));
}

TEST(BitmapPixels, TintShadesEveryColourButTheTransparentOne)
{
    PackedImage image(3, 1, 24);
    image.SetRow(0, {0xFFFFFF, 0x000000, 0xC0C0C0});
    ASSERT_EQ(1, Dib_Tint(image.Info(), image.Bits(), 0xDFDFDF, 0xC0C0C0));
    EXPECT_EQ(0xE6E6E6u, image.Get(0, 0));  // brightness 255: a lighter shade
    EXPECT_EQ(0xA7A7A7u, image.Get(1, 0));  // brightness 0: 0xDF * 192 >> 8
    EXPECT_EQ(0xC0C0C0u, image.Get(2, 0));

    // The tint's red goes to the red byte: pure red tint on black.
    PackedImage red(1, 1, 24);
    ASSERT_EQ(1, Dib_Tint(red.Info(), red.Bits(), RGB(0xFF, 0, 0), 0xC0C0C0));
    EXPECT_EQ(0xBF0000u, red.Get(0, 0));

    // 32 bits compare all four bytes; with the transparent colour's top bit
    // set, clear pixels stay as they are.
    PackedImage image32(3, 1, 32);
    image32.SetRow(0, {0x80FFFFFF, 0x00000000, 0x00C0C0C0});
    ASSERT_EQ(1, Dib_Tint(image32.Info(), image32.Bits(), 0xDFDFDF, 0x80C0C0C0));
    EXPECT_EQ(0x80E6E6E6u, image32.Get(0, 0));
    EXPECT_EQ(0x00000000u, image32.Get(1, 0));
    EXPECT_EQ(0x00C0C0C0u, image32.Get(2, 0));

    PackedImage palette(1, 1, 1, {0x000000, 0xC0C0C0});
    ASSERT_EQ(1, Dib_Tint(palette.Info(), palette.Bits(), 0xDFDFDF, 0xC0C0C0));
    EXPECT_EQ(0xA7A7A7u, palette.Table()[0]);
    EXPECT_EQ(0xC0C0C0u, palette.Table()[1]);

    PackedImage image16(1, 1, 16);
    EXPECT_EQ(0, Dib_Tint(image16.Info(), image16.Bits(), 0xDFDFDF, 0xC0C0C0));
}

TEST(BitmapPixels, ReplaceColorByValueIndexAndAlphaFlags)
{
    PackedImage image(3, 1, 32);
    image.SetRow(0, {0x00C0C0C0, 0x00123456, 0x7FC0C0C0});
    // Same colours: nothing to do.
    EXPECT_EQ(1, Dib_ReplaceColor(image.Info(), image.Bits(), 0xC0C0C0, 0xC0C0C0));
    EXPECT_EQ(0x00123456u, image.Get(1, 0));
    // The grey turns transparent, everything else opaque.
    ASSERT_EQ(1, Dib_ReplaceColor(image.Info(), image.Bits(), 0xC0C0C0 | COLOR_FLAG_OPAQUE_REST, 0));
    EXPECT_EQ(0u, image.Get(0, 0));
    EXPECT_EQ(0xFF123456u, image.Get(1, 0));
    EXPECT_EQ(0u, image.Get(2, 0));

    // The new colour is a COLORREF: red lands in the third byte.
    PackedImage image24(2, 1, 24);
    image24.SetRow(0, {0x00FF00, 0x0000FF});
    ASSERT_EQ(1, Dib_ReplaceColor(image24.Info(), image24.Bits(), RGB(0, 0xFF, 0), RGB(0xFF, 0, 0)));
    EXPECT_EQ(0xFF0000u, image24.Get(0, 0));
    EXPECT_EQ(0x0000FFu, image24.Get(1, 0));

    // Index form on a palette changes that entry only; pixels stay.
    std::vector<DWORD> table(256, 0x111111);
    PackedImage palette(2, 1, 8, table);
    palette.Pixels()[0] = 3;
    ASSERT_EQ(1, Dib_ReplaceColor(palette.Info(), palette.Bits(), COLOR_INDEX_FORM | 3, RGB(1, 2, 3)));
    EXPECT_EQ(0x010203u, palette.Table()[3]);
    EXPECT_EQ(0x111111u, palette.Table()[2]);
    EXPECT_EQ(0x111111u, palette.Table()[4]);
    EXPECT_EQ(3, palette.Pixels()[0]);
    // By value: every equal entry.
    ASSERT_EQ(1, Dib_ReplaceColor(palette.Info(), palette.Bits(), 0x111111, 0x222222));
    EXPECT_EQ(0x222222u, palette.Table()[0]);
    EXPECT_EQ(0x222222u, palette.Table()[255]);
    EXPECT_EQ(0x010203u, palette.Table()[3]);

    PackedImage image16(1, 1, 16);
    EXPECT_EQ(0, Dib_ReplaceColor(image16.Info(), image16.Bits(), 1, 2));
}

TEST(BitmapPixels, ApplyMaskMarksTheMaskedPixels)
{
    // 2 x 2 mask, rows bottom-up padded to 4 bytes: bottom row left pixel
    // and top row right pixel are transparent.
    const BYTE mask[8] = {0x80, 0, 0, 0, 0x40, 0, 0, 0};

    PackedImage image(2, 2, 32);
    image.Fill(0x00112233);
    ASSERT_EQ(1, Dib_ApplyMask(image.Info(), image.Bits(), mask, RGB(0xFF, 0, 0) | COLOR_FLAG_OPAQUE_REST));
    EXPECT_EQ(0x00FF0000u, image.Get(0, 1));
    EXPECT_EQ(0x00FF0000u, image.Get(1, 0));
    EXPECT_EQ(0xFF112233u, image.Get(0, 0));
    EXPECT_EQ(0xFF112233u, image.Get(1, 1));

    // Without the flag the colour's top byte is the alpha and the rest stays.
    image.Fill(0x00112233);
    ASSERT_EQ(1, Dib_ApplyMask(image.Info(), image.Bits(), mask, 0x20000000 | RGB(0, 0, 0xFF)));
    EXPECT_EQ(0x200000FFu, image.Get(1, 0));
    EXPECT_EQ(0x00112233u, image.Get(0, 0));

    PackedImage palette(2, 2, 8, {0x000000, 0xFF0000});
    ASSERT_EQ(1, Dib_ApplyMask(palette.Info(), palette.Bits(), mask, RGB(0xFF, 0, 0)));
    EXPECT_EQ(1, palette.Pixels()[0]);  // bottom row, left
    EXPECT_EQ(0, palette.Pixels()[1]);
    EXPECT_EQ(1, palette.Pixels()[5]);  // top row, right
    // A colour the palette lacks leaves the image alone.
    palette.Pixels().assign(palette.Pixels().size(), 0);
    EXPECT_EQ(0, Dib_ApplyMask(palette.Info(), palette.Bits(), mask, RGB(0, 0xFF, 0)));
    EXPECT_EQ(0, palette.Pixels()[0]);

    PackedImage twoBits(2, 2, 2, {0, 0xFF, 0xFF00, 0xFF0000});
    EXPECT_EQ(0, Dib_ApplyMask(twoBits.Info(), twoBits.Bits(), mask, COLOR_INDEX_FORM | 1));
    EXPECT_EQ(0, Dib_ApplyMask(image.Info(), image.Bits(), nullptr, 0));
}

TEST(BitmapPixels, BlendOverColorCompositesEachPixelInPlace)
{
    PackedImage image(4, 1, 32);
    image.SetRow(0, {0x80204060, 0x40FF0000, 0x00123456, 0xFF123456});
    ASSERT_EQ(1, Dib_BlendOverColor(image.Info(), image.Bits(), RGB(0xFF, 0xFF, 0xFF)));
    auto blend = [](DWORD c, DWORD a) { return ((c * a + 255 * (255 - a)) * 257) >> 16; };
    EXPECT_EQ(0x80000000 | blend(0x20, 128) << 16 | blend(0x40, 128) << 8 | blend(0x60, 128), image.Get(0, 0));
    EXPECT_EQ(0x40000000 | blend(0xFF, 64) << 16 | blend(0, 64) << 8 | blend(0, 64), image.Get(1, 0));
    EXPECT_EQ(0x00FFFFFFu, image.Get(2, 0));
    EXPECT_EQ(0xFF123456u, image.Get(3, 0));

    PackedImage image24(1, 1, 24);
    EXPECT_EQ(0, Dib_BlendOverColor(image24.Info(), image24.Bits(), 0));
}

TEST(BitmapPixels, SetPixelWritesExactlyOnePixel)
{
    // 4 bits: pixel 5 of a row is the low half of byte 2.
    PackedImage palette(8, 2, 4, {0x000000, 0x0000FF, 0x00FF00, 0xFF0000});
    ASSERT_EQ(1, Dib_SetPixel(palette.Info(), palette.Bits(), RGB(0, 0xFF, 0), 5, 1));
    EXPECT_EQ(0x02, palette.Pixels()[2]);
    ASSERT_EQ(1, Dib_SetPixel(palette.Info(), palette.Bits(), COLOR_INDEX_FORM | 3, 4, 1));
    EXPECT_EQ(0x32, palette.Pixels()[2]);
    // The row above held the same value and keeps it.
    EXPECT_EQ(0, palette.Pixels()[4 + 2]);
    EXPECT_EQ(0, Dib_SetPixel(palette.Info(), palette.Bits(), RGB(1, 1, 1), 0, 0));

    PackedImage image(2, 2, 32);
    ASSERT_EQ(1, Dib_SetPixel(image.Info(), image.Bits(), 0x80FF0000, 1, 1));
    EXPECT_EQ(0x800000FFu, image.Get(1, 1));
    EXPECT_EQ(0u, image.Get(1, 0));
    EXPECT_EQ(0, Dib_SetPixel(image.Info(), image.Bits(), 0, 2, 0));
    EXPECT_EQ(0, Dib_SetPixel(image.Info(), image.Bits(), 0, 0, -1));

    PackedImage image24(2, 1, 24);
    image24.Pixels()[6] = 0xAB;  // row filler after the two pixels
    ASSERT_EQ(1, Dib_SetPixel(image24.Info(), image24.Bits(), RGB(1, 2, 3), 1, 0));
    EXPECT_EQ(0x010203u, image24.Get(1, 0));
    EXPECT_EQ(0xAB, image24.Pixels()[6]);
}

TEST(BitmapPixels, GetPixelRgbReadsTheTopLeftPixel)
{
    PackedImage image(2, 2, 32);
    image.Set(0, 0, 0x7F010203);
    image.Set(0, 1, 0xFFFFFFFF);
    EXPECT_EQ(0x7F030201u, Dib_GetPixelRgb(image.Info(), image.Bits()));

    PackedImage palette(2, 2, 8, {0x000000, 0x0A0B0C});
    palette.Pixels()[4] = 1;  // top row, left
    EXPECT_EQ(0x000C0B0Au, Dib_GetPixelRgb(palette.Info(), palette.Bits()));

    PackedImage image16(1, 1, 16);
    EXPECT_EQ(0x80000000u, Dib_GetPixelRgb(image16.Info(), image16.Bits()));
}

TEST(BitmapPixels, FilterRectSmoothsWithEdgeRepeat)
{
    PackedImage uniform(4, 3, 32);
    uniform.Fill(0x80402010);
    ASSERT_EQ(1, Dib_FilterRect(uniform.Info(), uniform.Bits(), 0, 0, 4, 3));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(0x80402010u, uniform.Get(x, y));

    // One bright pixel in the middle of a 3 x 3 image spreads by the weights
    // 52 (centre), 2 (sides) and 1 (diagonals), in sixty-fourths.
    PackedImage spot(3, 3, 32);
    spot.Set(1, 1, 0x00000040);
    ASSERT_EQ(1, Dib_FilterRect(spot.Info(), spot.Bits(), 0, 0, 3, 3));
    EXPECT_EQ(52u, spot.Get(1, 1));
    EXPECT_EQ(2u, spot.Get(1, 0));
    EXPECT_EQ(2u, spot.Get(0, 1));
    EXPECT_EQ(1u, spot.Get(0, 0));

    // A rectangle reaching beyond the image is cut; pixels outside it stay.
    PackedImage edge(3, 1, 32);
    edge.Set(2, 0, 0x40);
    ASSERT_EQ(1, Dib_FilterRect(edge.Info(), edge.Bits(), 1, 0, 10, 10));
    EXPECT_EQ(0u, edge.Get(0, 0));
    EXPECT_EQ(0x40u * 4 / 64, edge.Get(1, 0));  // 2 + 1 + 1 of the right neighbour
    EXPECT_EQ(0x40u * 60 / 64, edge.Get(2, 0));   // all but the left side and diagonals

    EXPECT_EQ(0, Dib_FilterRect(edge.Info(), edge.Bits(), 3, 0, 1, 1));
    PackedImage image24(2, 2, 24);
    EXPECT_EQ(0, Dib_FilterRect(image24.Info(), image24.Bits(), 0, 0, 2, 2));
}

TEST(BitmapPixels, FromIconAppliesTheIconMask)
{
    // A 2 x 1 icon: left pixel transparent in its mask, right pixel blue.
    BYTE colorBits[8] = {0, 0, 0, 0, 0xFF, 0, 0, 0};
    HBITMAP color = CreateBitmap(2, 1, 1, 32, colorBits);
    BYTE maskBits[2] = {0x80, 0};
    HBITMAP mask = CreateBitmap(2, 1, 1, 1, maskBits);
    ICONINFO iconInfo = {TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&iconInfo);
    DeleteObject(color);
    DeleteObject(mask);
    ASSERT_NE(nullptr, icon);

    void *bits = nullptr;
    BITMAPINFO *info = Dib_FromIcon(nullptr, icon, &bits, RGB(0, 0xFF, 0) | COLOR_FLAG_OPAQUE_REST);
    ASSERT_NE(nullptr, info);
    ASSERT_EQ(32, info->bmiHeader.biBitCount);
    EXPECT_EQ(0x0000FF00u, wktest::Pixel32(info, bits, 0, 0));
    EXPECT_EQ(0xFF0000FFu, wktest::Pixel32(info, bits, 1, 0));
    Dib_Free(info);

    // Without out bits only the format is read.
    info = Dib_FromIcon(nullptr, icon, nullptr, 0);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(nullptr, Dib_GetBits(info));
    Dib_Free(info);
    DestroyIcon(icon);

    EXPECT_EQ(nullptr, Dib_FromIcon(nullptr, nullptr, &bits, 0));
}
