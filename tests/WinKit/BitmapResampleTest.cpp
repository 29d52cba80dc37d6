/*
 * Checks the pixels that Dib_StretchRect and Dib_AlphaBlendRect write into 32-bit images, and the
 * calls they refuse by returning 0. The tests build small PackedImage bitmaps, make a call and
 * compare pixels with values worked out by hand. A pixel is a DWORD with blue in the low byte and
 * alpha in the fourth; when scaling, a source whose fourth bytes are all 0 counts as opaque.
 */
#include "WinKit/BitmapResample.h"
#include "WinKit/DibObject.h"

#include "tests/WinKit/TestBitmaps.h"

#include <gtest/gtest.h>

using wktest::PackedImage;

namespace {

DWORD Channel(DWORD pixel, int shift)
{
    return (pixel >> shift) & 0xFF;
}

// Scales the source rectangle (x, y, width, height) into the target's.
int Stretch(PackedImage &target, PackedImage &source, int sx, int sy, int sw, int sh, int tx, int ty, int tw, int th)
{
    return Dib_StretchRect(target.Info(), target.Bits(), source.Info(), source.Bits(), sx, sy, sw, sh, tx, ty, tw, th);
}

} // namespace

TEST(BitmapResample, EqualSizesCopyUnchanged)
{
    PackedImage source(16, 16, 32), target(16, 16, 32);
    // The odd factor gives the 256 pixels different values, even where the product wraps, so a
    // swapped row or a changed fourth byte shows in the comparison.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            source.Set(x, y, static_cast<DWORD>(y * 16 + x) * 0x01030507u);
    ASSERT_EQ(1, Stretch(target, source, 0, 0, 16, 16, 0, 0, 16, 16));
    EXPECT_EQ(source.Pixels(), target.Pixels());

    // A part of the source into a part of the target, rows counted from the top.
    PackedImage part(4, 4, 32);
    // The 2 x 3 rectangle moves from (5, 6) to (1, 1), so its last pixel, (6, 8), lands on (2, 3).
    // Pixels outside it keep their 0.
    ASSERT_EQ(1, Stretch(part, source, 5, 6, 2, 3, 1, 1, 2, 3));
    EXPECT_EQ(source.Get(5, 6), part.Get(1, 1));
    EXPECT_EQ(source.Get(6, 8), part.Get(2, 3));
    EXPECT_EQ(0u, part.Get(0, 0));
    EXPECT_EQ(0u, part.Get(3, 3));
}

TEST(BitmapResample, ShrinkingAveragesVisiblePixels)
{
    // Opaque source (all fourth bytes 0): the average, alpha 255.
    PackedImage opaque(2, 2, 32), one(1, 1, 32);
    // Each channel is 255 in two of the four pixels: 510 / 4 = 127.5, rounded down to 0x7F.
    opaque.SetRow(0, {0x000000FF, 0x0000FF00});
    opaque.SetRow(1, {0x00FF0000, 0x00FFFFFF});
    ASSERT_EQ(1, Stretch(one, opaque, 0, 0, 2, 2, 0, 0, 1, 1));
    EXPECT_EQ(0xFF7F7F7Fu, one.Get(0, 0));

    // Two clear pixels do not darken the red ones; alpha is the coverage.
    PackedImage mixed(2, 2, 32);
    // The colours are weighted by alpha, so red stays 255 where a plain average would give 127.
    // Alpha itself is averaged: 510 / 4, rounded down to 0x7F.
    mixed.SetRow(0, {0x00000000, 0xFFFF0000});
    mixed.SetRow(1, {0xFFFF0000, 0x00000000});
    ASSERT_EQ(1, Stretch(one, mixed, 0, 0, 2, 2, 0, 0, 1, 1));
    EXPECT_EQ(0x7FFF0000u, one.Get(0, 0));
}

TEST(BitmapResample, EnlargingBlendsNeighbours)
{
    PackedImage source(2, 1, 32), target(4, 1, 32);
    source.SetRow(0, {0x00000000, 0x00FFFFFF});
    ASSERT_EQ(1, Stretch(target, source, 0, 0, 2, 1, 0, 0, 4, 1));
    // The outer target pixels take the source's ends, and the inner ones lie at one and two
    // thirds. Exact thirds of 255 would be 85 and 170; the expected 84 and 169, and the inner
    // alpha of 254, allow for integer rounding.
    const DWORD colour[4] = {0, 84, 169, 255}, alpha[4] = {255, 254, 254, 255};
    for (int x = 0; x < 4; ++x) {
        for (int shift : {0, 8, 16})
            EXPECT_EQ(colour[x], Channel(target.Get(x, 0), shift)) << x;
        EXPECT_EQ(alpha[x], Channel(target.Get(x, 0), 24)) << x;
    }
}

TEST(BitmapResample, OtherSourceDepthsAreConverted)
{
    // A 24-bit opaque source scaled from 4 x 2 to 2 x 1.
    PackedImage source(4, 2, 24), target(2, 1, 32);
    source.Fill(0x204060);
    ASSERT_EQ(1, Stretch(target, source, 0, 0, 4, 2, 0, 0, 2, 1));
    EXPECT_EQ(0xFF204060u, target.Get(0, 0));
    EXPECT_EQ(0xFF204060u, target.Get(1, 0));

    // Null bits come from a DibObject.
    BITMAPINFO *object = Dib_Create(nullptr, 2, 1, 32, nullptr);
    ASSERT_NE(nullptr, object);
    // Null target bits make the call find the pixels through the header that Dib_Create made.
    ASSERT_EQ(1, Dib_StretchRect(object, nullptr, source.Info(), source.Bits(), 0, 0, 4, 2, 0, 0, 2, 1));
    EXPECT_EQ(0xFF204060u, wktest::Pixel32(object, Dib_GetBits(object), 1, 0));
    Dib_Free(object);
}

TEST(BitmapResample, RefusedInputAndCutRectangles)
{
    PackedImage source(4, 4, 32), target(4, 4, 32), target24(4, 4, 24);
    source.Fill(0xFF112233);
    // Each entry breaks one condition, so the message names the check that failed. A start at 4,
    // the width or height, leaves no pixel inside.
    struct Case {
        const char *what;
        BITMAPINFO *target;
        int sx, sy, sw, sh, tx, ty, tw, th;
    } refused[] = {
        {"target x at the width", target.Info(), 0, 0, 2, 2, 4, 0, 2, 2},
        {"source y at the height", target.Info(), 0, 4, 2, 2, 0, 0, 2, 2},
        {"zero source width", target.Info(), 0, 0, 0, 2, 0, 0, 2, 2},
        {"zero target height", target.Info(), 0, 0, 2, 2, 0, 0, 2, 0},
        {"24-bit target", target24.Info(), 0, 0, 2, 2, 0, 0, 2, 2},
    };
    for (const Case &c : refused)
        EXPECT_EQ(0, Dib_StretchRect(c.target, c.target == target.Info() ? target.Bits() : target24.Bits(),
                                     source.Info(), source.Bits(), c.sx, c.sy, c.sw, c.sh, c.tx, c.ty, c.tw, c.th))
            << c.what;
    // Refused calls must not write, so this check has to stay ahead of the first call that
    // succeeds.
    for (BYTE b : target.Pixels())
        ASSERT_EQ(0, b);
    // A packed bitmap without bits and without a DibObject header.
    EXPECT_EQ(0, Dib_StretchRect(target.Info(), target.Bits(), source.Info(), nullptr, 0, 0, 2, 2, 0, 0, 2, 2));

    // A target rectangle beyond the image is cut: the whole 4 x 4 source
    // shrinks into the 2 x 2 that remain at (2, 2).
    ASSERT_EQ(1, Stretch(target, source, 0, 0, 4, 4, 2, 2, 4, 4));
    EXPECT_EQ(0xFF112233u, target.Get(3, 3));
    EXPECT_EQ(0xFF112233u, target.Get(2, 2));
    EXPECT_EQ(0u, target.Get(1, 1));
}

TEST(BitmapResample, AlphaBlendByPixelAlpha)
{
    PackedImage source(3, 1, 32), target(3, 2, 32);
    source.SetRow(0, {0x80C08040, 0x00FFFFFF, 0xFF010203});
    target.Fill(0x33000000);
    ASSERT_EQ(1, Dib_AlphaBlendRect(target.Info(), target.Bits(), 0, 1, source.Info(), source.Bits(), 0, 0, 9, 9));
    // Alpha 0x80 weighs the source with 129 / 256: 0xC0 becomes 192 * 129 >> 8 = 96. The black
    // target adds nothing to the colour, and its own fourth byte, 0x33, stays.
    EXPECT_EQ(0x33000000u | (0xC0 * 129 >> 8) << 16 | (0x80 * 129 >> 8) << 8 | (0x40 * 129 >> 8), target.Get(0, 1));
    EXPECT_EQ(0x33000000u, target.Get(1, 1));
    EXPECT_EQ(0x33010203u, target.Get(2, 1));
    EXPECT_EQ(0x33000000u, target.Get(0, 0));  // outside the cut rectangle

    EXPECT_EQ(0, Dib_AlphaBlendRect(target.Info(), target.Bits(), 3, 0, source.Info(), source.Bits(), 0, 0, 1, 1));
    EXPECT_EQ(0, Dib_AlphaBlendRect(target.Info(), target.Bits(), 0, 0, source.Info(), source.Bits(), 0, 1, 1, 1));
}
