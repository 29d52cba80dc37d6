#include "Editor/View/AnsiCells.h"
#include "Editor/View/AnsiViewSettings.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 32-bit memory DC filled with green, and a settings block whose font is
// measured on it; the colour table has the entries 1 to 4 below.
class CellCanvas : public ::testing::Test {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 40;
    static constexpr COLORREF kGreen = 0x00FF00;

    void SetUp() override
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void *bits = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        oldBitmap = SelectObject(dc, bitmap);
        RECT all = {0, 0, kWidth, kHeight};
        HBRUSH green = CreateSolidBrush(kGreen);
        FillRect(dc, &all, green);
        DeleteObject(green);

        settings = AnsiViewSettings_New("Cells");
        ASSERT_TRUE(AnsiViewSettings_SetFont(*settings, 15, "Courier"));
        ASSERT_TRUE(AnsiViewSettings_BuildStyleFonts(*settings, dc));
        AnsiViewSettings_AddColor(*settings, 0x000000, 0xFFFFFF, "Auswahl", 2, 0);        // 1
        AnsiViewSettings_AddColor(*settings, 0x0000FF, 0xFF0000, "Rot auf Blau", 3, 0);   // 2
        AnsiViewSettings_AddColor(*settings, 0x00FFFF, 0x000080, "Gelb", 4, 0);           // 3
        painter = AnsiCellPainter{settings, settings->cellWidth, settings->cellHeight, -1, -1, -1};
    }

    void TearDown() override
    {
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        AnsiViewSettings_Release(settings);
    }

    int Draw(const char *text, std::vector<unsigned short> attributes, unsigned flags, int width = kWidth)
    {
        RECT rect = {0, 0, width, painter.cellHeight};
        int count = (int)attributes.size();
        attributes.push_back(attributes.empty() ? 0 : attributes.back()); // the attribute of the rest
        return AnsiCells_Draw(dc, painter, rect, text, attributes.data(), count, flags, 4, layout);
    }

    COLORREF Pixel(int x, int y) const { return GetPixel(dc, x, y); }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    AnsiViewSettings *settings = nullptr;
    AnsiCellPainter painter = {};
    unsigned layout[CELLS_MAX + 1] = {};
};

TEST_F(CellCanvas, TabsLandOnTabStops)
{
    const int cw = painter.cellWidth;
    EXPECT_EQ(5 * cw, Draw("a\tb", {2, 2, 2}, 0));
    EXPECT_EQ(0u, layout[0] & 0xFFFF);
    EXPECT_EQ((unsigned)cw, layout[1] & 0xFFFF);
    EXPECT_EQ((unsigned)(4 * cw), layout[2] & 0xFFFF);
    // The tab's cells carry its background.
    EXPECT_EQ((COLORREF)0xFF0000, Pixel(2 * cw + 1, 1));

    // Stops count from the origin in the flags.
    Draw("\tx", {0, 0}, (unsigned)(2 * cw) << CELLS_ORIGIN_SHIFT);
    EXPECT_EQ((unsigned)(2 * cw), layout[1] & 0xFFFF);
}

TEST_F(CellCanvas, AttributesPickTextBackgroundAndMarks)
{
    const int cw = painter.cellWidth, ch = painter.cellHeight;
    // Low byte 2: red text, high byte 3: dark blue background.
    Draw("  ", {0x0302, 0x0302}, 0);
    EXPECT_EQ((COLORREF)0x000080, Pixel(cw / 2, ch / 2));

    // Marker mode: 0x0083 draws with entry 3 and underlines the run.
    Draw(" ", {0x0083}, CELLS_MARKER);
    EXPECT_EQ((COLORREF)0x000080, Pixel(cw / 2, 1));
    EXPECT_EQ((COLORREF)0x8080FF, Pixel(cw / 2, ch * 15 / 16));
    // Without marker mode bit 7 is part of the index (beyond the table:
    // entry 0, the system colours) and nothing is underlined.
    Draw(" ", {0x0083}, 0);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), Pixel(cw / 2, ch * 15 / 16));
}

TEST_F(CellCanvas, RestOfTheRowAndCuts)
{
    const int cw = painter.cellWidth;
    EXPECT_EQ(3 * cw, Draw("ab", {1, 2}, CELLS_ONE_MORE));
    EXPECT_EQ((COLORREF)0xFF0000, Pixel(2 * cw + 1, 1)); // one more cell in the last attribute
    EXPECT_EQ(kGreen, Pixel(3 * cw + 1, 1));

    EXPECT_EQ(200, Draw("ab", {1, 3}, CELLS_TO_EDGE, 200));
    EXPECT_EQ((COLORREF)0x000080, Pixel(199, 1));

    // More characters than fit: cut to the width plus one, and no rest.
    std::vector<unsigned short> many(100, 1);
    std::string text(100, 'x');
    EXPECT_EQ(4 * cw, Draw(text.c_str(), many, CELLS_TO_EDGE, 3 * cw + 1));
    EXPECT_EQ(0, Draw("abc", {1, 1, 1}, 0, 0));
}

TEST_F(CellCanvas, Utf8CharactersTakeOneCell)
{
    const int cw = painter.cellWidth;
    EXPECT_EQ(3 * cw, Draw("\xC3\xA4" "b\xE2\x82\xAC", {1, 1, 1}, CELLS_UTF8));
    EXPECT_EQ(2u, (layout[0] >> CELL_SEQUENCE_SHIFT) & 0xF);
    EXPECT_EQ((unsigned)cw, layout[1] & 0xFFFF);
    EXPECT_EQ(0u, (layout[1] >> CELL_SEQUENCE_SHIFT) & 0xF);
    EXPECT_EQ(3u, (layout[2] >> CELL_SEQUENCE_SHIFT) & 0xF);
    // Without the flag the same bytes are five Latin-1 characters.
    EXPECT_EQ(5 * cw, Draw("\xC3\xA4" "b\xE2\x82", {1, 1, 1, 1, 1}, 0));
}

TEST_F(CellCanvas, NarrowAndWideGlyphsKeepTheGrid)
{
    int glyph = painter.cellWidth;
    // Cells wider than the glyphs: each glyph is narrow, and the rest of its
    // cell shows the background, not what was there before.
    painter.cellWidth = glyph + 6;
    Draw("ii", {2, 2}, 0);
    EXPECT_NE(0u, layout[0] & CELL_NARROW);
    EXPECT_EQ((unsigned)painter.cellWidth, layout[1] & 0xFFFF);
    EXPECT_EQ((COLORREF)0xFF0000, Pixel(painter.cellWidth - 1, 1));
    EXPECT_EQ((COLORREF)0xFF0000, Pixel(2 * painter.cellWidth - 1, 1));

    // Cells narrower than the glyphs: a wide glyph and the cell it spills
    // into form an overhang run whose backgrounds are painted first.
    painter.cellWidth = glyph - 3;
    painter.ResetCaches();
    Draw("W ", {1, 3}, 0);
    EXPECT_NE(0u, layout[0] & CELL_WIDE);
    EXPECT_NE(0u, layout[0] & CELL_OVERHANG);
    EXPECT_NE(0u, layout[1] & CELL_OVERHANG);
    EXPECT_EQ((COLORREF)0x000080, Pixel(2 * painter.cellWidth - 1, painter.cellHeight - 1));
}

} // namespace
