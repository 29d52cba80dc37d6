/*
 * Checks the measuring and drawing of text whose characters carry attribute bytes for colour, font
 * and underline. The tests draw or measure on a small bitmap in memory and compare with widths and
 * metrics that GDI itself reports for the same fonts, so no pixel size of a font is written down.
 * Those reference values come from the font selected at that moment, which makes the order of the
 * SelectObject calls important. What the functions leave behind in the device context, such as
 * font, clipping and background, is checked as well.
 */
#include "WinKit/AttributedText.h"
#include "WinKit/DibObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// An Arial font of a pixel height without smoothing, deleted with the object.
class TestFont {
public:
    explicit TestFont(int height, int weight = FW_NORMAL)
    {
        LOGFONTA description = {};
        // A negative height asks GDI for the character height; a positive one would mean the cell
        // height with its internal leading.
        description.lfHeight = -height;
        description.lfWeight = weight;
        // Smoothed edges would blend the text colour with the background, and comparisons of exact
        // colours would fail.
        description.lfQuality = NONANTIALIASED_QUALITY;
        std::strcpy(description.lfFaceName, "Arial");
        m_font = CreateFontIndirectA(&description);
    }
    ~TestFont() { DeleteObject(m_font); }
    // A copy would hold the same handle, and the font would be deleted twice.
    TestFont(const TestFont &) = delete;
    TestFont &operator=(const TestFont &) = delete;
    // Lets a TestFont stand in an HFONT array. The array then holds bare handles, so the TestFont
    // objects have to outlive its use.
    operator HFONT() const { return m_font; }

private:
    HFONT m_font;
};

// A white 32-bit drawing surface with black text on a transparent background.
class Surface {
public:
    Surface(int width, int height) : m_width(width), m_height(height)
    {
        m_info = Dib_Create(nullptr, width, height, 32, nullptr);
        m_dc = Dib_GetDC(m_info);
        // Rows of 32-bit pixels need no padding, so width * height * 4 bytes cover the bitmap.
        // Bytes of 0xFF make white, the colour that AnyNotWhiteOutside takes as untouched.
        std::memset(Dib_GetBits(m_info), 0xFF, width * height * 4);
        SetTextColor(m_dc, RGB(0, 0, 0));
        SetBkColor(m_dc, RGB(255, 255, 255));
        SetBkMode(m_dc, TRANSPARENT);
    }
    ~Surface() { Dib_Free(m_info); }
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    HDC Dc() const { return m_dc; }
    // Pixel as a COLORREF, row counted from the top.
    COLORREF At(int x, int y) const
    {
        // GDI may collect drawing calls in a batch. Without the flush the bits could still lack
        // what was just drawn.
        GdiFlush();
        auto *bits = static_cast<const BYTE *>(Dib_GetBits(m_info));
        // The bitmap is stored with its bottom row first. On an 80 by 30 surface At(10, 5) reads
        // stored row 24, at byte (24 * 80 + 10) * 4 = 7720. x and y are not checked, so they must
        // lie on the surface.
        const BYTE *p = bits + ((m_height - 1 - y) * m_width + x) * 4;
        // The bytes of a pixel are stored as blue, green, red.
        return RGB(p[2], p[1], p[0]);
    }
    bool AnyNotWhiteOutside(const RECT &area) const
    {
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                POINT p = {x, y};
                // PtInRect leaves out the right and bottom edges, so a pixel at area.right already
                // counts as outside.
                if (!PtInRect(&area, p) && At(x, y) != RGB(255, 255, 255))
                    return true;
            }
        return false;
    }
    int CountColor(COLORREF color, const RECT &area) const
    {
        int count = 0;
        // Counts within the half-open rectangle, which has to lie on the surface because At reads
        // without a check.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += At(x, y) == color;
        return count;
    }

private:
    BITMAPINFO *m_info;
    HDC m_dc;
    int m_width, m_height;
};

// Measures in the font selected in the DC, so a test must select the font it means before the
// call.
int WidthOf(HDC dc, const char *text)
{
    SIZE size = {};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

} // namespace

TEST(AttributeColors, SplitDecodesTextAndBackgroundIndexes)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    // The number in bits 28 and up says how many of the attribute's low five bits go to the
    // background; the rest choose the text colour. With 2, 0x0A is 01 010: text 2, background 1.
    // With 3, 0x1D is 111 01: text 1, background 7. Backgrounds count down from the end of the
    // table, so index b takes entry 32 - b: 1 gives 31 and 7 gives 25.
    struct Case {
        DWORD format;
        BYTE attribute;
        COLORREF text;        // expected text colour afterwards
        COLORREF background;  // expected background colour afterwards
    } cases[] = {
        {2u << 28, 0x0A, Gdi_DefaultColors[2], Gdi_DefaultColors[31]},
        {1u << 28, 0x13, Gdi_DefaultColors[3], Gdi_DefaultColors[31]},
        {3u << 28, 0x1D, Gdi_DefaultColors[1], Gdi_DefaultColors[25]},
        {0, 0x0A, RGB(0, 0, 0), RGB(255, 255, 255)},                          // no split bits: nothing changes
        {1u << 28, 0x00, RGB(0, 0, 0), RGB(255, 255, 255)},                   // index 0 keeps both
        {(1u << 28) | ATF_DEFAULT_ENTRY0, 0x00, Gdi_DefaultColors[0], RGB(255, 255, 255)},
    };
    for (const Case &c : cases) {
        // Both colours are set anew because the DC keeps those of the previous case. The white set
        // here is also what the background call has to return as the previous colour.
        SetTextColor(dc, RGB(0, 0, 0));
        SetBkColor(dc, RGB(255, 255, 255));
        Gdi_SetAttributeTextColor(dc, c.format, c.attribute, nullptr);
        COLORREF previous = Gdi_SetAttributeBkColor(dc, c.format, c.attribute, nullptr);
        EXPECT_EQ(c.text, GetTextColor(dc)) << std::hex << c.format << " " << int(c.attribute);
        EXPECT_EQ(c.background, GetBkColor(dc)) << std::hex << c.format << " " << int(c.attribute);
        EXPECT_EQ(RGB(255, 255, 255), previous);
    }
}

TEST(TabbedTextWidth, StopsDefaultsAndRightAlignedStops)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    const TestFont font(12);
    SelectObject(dc, font);
    int b = WidthOf(dc, "b"), x = WidthOf(dc, "x"), a = WidthOf(dc, "a");

    int forty[] = {40};
    EXPECT_EQ(40 + b, Gdi_TabbedTextWidthA(dc, 0, "a\tb", nullptr, 3, 1, forty, 0, nullptr));
    // A negative stop is right-aligned: the text after the tab ends there. In "\tx\tyy" the "yy"
    // ends at 120, whatever its width.
    int stops[] = {50, -120};
    EXPECT_EQ(120, Gdi_TabbedTextWidthA(dc, 0, "\tx\tyy", nullptr, 5, 2, stops, 0, nullptr));
    // "x" alone ends at 50 + its width.
    EXPECT_EQ(50 + x, Gdi_TabbedTextWidthA(dc, 0, "\tx", nullptr, 2, 2, stops, 0, nullptr));
    // Two tabs skip to the second stop; past the stops the default width rules.
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    // Without stops a tab goes to the next multiple of eight average character widths.
    int eight = 8 * metrics.tmAveCharWidth;
    EXPECT_EQ(eight + a, Gdi_TabbedTextWidthA(dc, 0, "\ta", nullptr, 2, 0, nullptr, 0, nullptr));
    EXPECT_EQ(2 * eight + a, Gdi_TabbedTextWidthA(dc, 0, "\t\ta", nullptr, 3, 0, nullptr, 0, nullptr));
    // The origin shifts the stops; the result counts from the start.
    EXPECT_EQ(40 + 10 - 5 + b, Gdi_TabbedTextWidthA(dc, 5, "\tb", nullptr, 2, 1, forty, 10, nullptr));
    EXPECT_EQ(0, Gdi_TabbedTextWidthA(dc, 0, "abc", nullptr, 0, 1, forty, 0, nullptr));
}

// Tabs beyond the last stop go on with default stops from the stop the
// earlier tabs reached, never back to the left of it.
TEST(TabbedTextWidth, MoreTabsThanStopsGoOnFromTheLastStopReached)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    const TestFont font(12);
    SelectObject(dc, font);
    TEXTMETRICA metrics;
    GetTextMetricsA(dc, &metrics);
    const int eight = 8 * metrics.tmAveCharWidth;
    // The default stop that `tabs` more tabs reach from `position`.
    auto defaultStop = [&](int origin, int position, int tabs) {
        // The division counts the default stops already passed, measured from the origin. If eight
        // were 48, one tab from 146 would lead to (146 / 48 + 1) * 48 = 192.
        return origin + ((position - origin) / eight + tabs) * eight;
    };
    // In the first case three tabs meet two stops, so one default tab goes on from 146. In the
    // second, -92 lies left of 93 and is passed over: three of the five tabs use stops and two are
    // left. In the third the origin 10 makes 210 of the stop 200. In the last the text is wider
    // than the 5 pixels between 30 and 35, so that stop is not used.
    struct Case {
        const char *text, *last; // the text and its piece after the last tab
        int startX, origin;
        int stops[4], stopCount;
        int reached, tabsLeft; // the last stop taken, the tabs left for the defaults
    } cases[] = {
        {"ca\t\t\tccb", "ccb", 0, 0, {-80, 146}, 2, 146, 1},
        // A stop left of one already reached is passed over.
        {"\t\t\t\t\tz", "z", 0, 0, {20, 90, 93, -92}, 4, 93, 2},
        {"\t\t\ty", "y", 5, 10, {100, 200}, 2, 210, 1},
        // A right-aligned stop the text does not fit before takes no tab.
        {"\t\twide text", "wide text", 0, 0, {30, -35}, 2, 30, 1},
    };
    for (const Case &c : cases) {
        const int length = static_cast<int>(std::strlen(c.text));
        // The default stops give a position, to which the last piece adds its width. Subtracting
        // startX turns it into a width from the start of the text.
        const int expected = defaultStop(c.origin, c.reached, c.tabsLeft) + WidthOf(dc, c.last) - c.startX;
        EXPECT_EQ(expected, Gdi_TabbedTextWidthA(dc, c.startX, c.text, nullptr, length, c.stopCount, c.stops,
                                                 c.origin, nullptr))
            << c.text;
        // Copying each char to a wchar_t is enough because the texts are ASCII. The wide form must
        // give the same width.
        std::wstring wide(c.text, c.text + length);
        EXPECT_EQ(expected, Gdi_TabbedTextWidthW(dc, c.startX, wide.c_str(), nullptr, length, c.stopCount, c.stops,
                                                 c.origin, nullptr))
            << c.text;
    }
}

TEST(TabbedTextWidth, MixedFontsMeasureEachPieceInItsFont)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    const TestFont first(10), second(24, FW_BOLD);
    HFONT fonts[2] = {first, second};
    // The expected widths are taken with each font selected in turn, which leaves fonts[1] in the
    // DC for the calls below.
    SelectObject(dc, fonts[0]);
    int small = WidthOf(dc, "ab");
    SelectObject(dc, fonts[1]);
    int large = WidthOf(dc, "cd");
    // The bits from 0x40 up are the font index, so the text falls into two runs, "ab" in fonts[0]
    // and "cd" in fonts[1].
    BYTE attributes[] = {0x00, 0x00, 0x40, 0x40};
    EXPECT_EQ(small + large, Gdi_TabbedTextWidthA(dc, 0, "abcd", attributes, 4, 0, nullptr, 0, fonts));
    wchar_t wide[] = L"abcd";
    EXPECT_EQ(small + large, Gdi_TabbedTextWidthW(dc, 0, wide, attributes, 4, 0, nullptr, 0, fonts));
    EXPECT_EQ(fonts[1], GetCurrentObject(dc, OBJ_FONT));  // the DC's font is given back
}

TEST(MeasureText, AlignsAStoresAndPacks)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    const TestFont font(12);
    SelectObject(dc, font);
    int width = WidthOf(dc, "Hallo");
    int height = 0;
    // The meaning of the last argument depends on the flags: with 0 it receives the height as an
    // int, with the flags below a RECT.
    EXPECT_EQ(width, Gdi_MeasureTextW(dc, L"Hallo", -1, 0, &height));
    EXPECT_GT(height, 0);

    RECT box = {0, 0, 100, 20};
    EXPECT_EQ(width, Gdi_MeasureTextW(dc, L"Hallo", 5, MEASURE_ALIGN_BOX | MEASURE_CENTER, &box));
    // An odd gap puts the extra pixel on the right. With a gap of 71 the box would run from 35 to
    // 64, which is the text width of 29.
    int gap = 100 - width;
    EXPECT_EQ(gap / 2, box.left);
    EXPECT_EQ(100 - (gap + 1) / 2, box.right);
    EXPECT_EQ(0, box.top);
    EXPECT_EQ(height, box.bottom);

    RECT bottomRight = {0, 0, 100, 50};
    Gdi_MeasureTextA(dc, "Hallo", 5, MEASURE_ALIGN_BOX | MEASURE_RIGHT | MEASURE_BOTTOM, &bottomRight);
    EXPECT_EQ(100 - width, bottomRight.left);
    EXPECT_EQ(50 - height, bottomRight.top);

    RECT stored = {};
    // The width and height go to the first two fields, left and top, and not into a rectangle of
    // that size.
    Gdi_MeasureTextA(dc, "Hallo", 5, MEASURE_STORE_SIZE, &stored);
    EXPECT_EQ(width, stored.left);
    EXPECT_EQ(height, stored.top);

    // The width is in the low 16 bits and the height above them, so no output pointer is needed.
    EXPECT_EQ(width | height << 16, Gdi_MeasureTextA(dc, "Hallo", 5, MEASURE_PACKED, nullptr));
    // Without a DC the font to measure in is given.
    EXPECT_EQ(width, Gdi_MeasureTextA(nullptr, "Hallo", 5, 0, font));
}

TEST(DrawAttributedText, RightAlignedOverWideTextStaysInsideAndClipIsRestored)
{
    Surface surface(80, 30);
    HDC dc = surface.Dc();
    const TestFont font(14);
    SelectObject(dc, font);
    // This region is narrower than the surface and wider than the drawing area, so a clipping left
    // behind by the drawing call would differ from it. SelectClipRgn works with a copy, so the
    // handle still belongs to the test.
    HRGN preset = CreateRectRgn(0, 0, 60, 30);
    SelectClipRgn(dc, preset);

    const char text[] = "WWWWWWWWWW";
    BYTE attributes[10] = {};
    // Ten letters W are far wider than these 30 pixels. Aligned to the right, the text would run
    // out over the left edge if it were not clipped.
    RECT area = {10, 5, 40, 25};
    Gdi_DrawAttributedTextA(dc, text, -1, &area, DT_RIGHT, attributes, nullptr, nullptr);
    EXPECT_FALSE(surface.AnyNotWhiteOutside(area));
    // Without this check a call that draws nothing would pass as well.
    EXPECT_GT(surface.CountColor(RGB(0, 0, 0), area), 0);

    // GetClipRgn fills a region that already exists, so an empty one is made first. It returns 1
    // if the DC has a clipping region.
    HRGN after = CreateRectRgn(0, 0, 0, 0);
    ASSERT_EQ(1, GetClipRgn(dc, after));
    EXPECT_TRUE(EqualRgn(after, preset));
    DeleteObject(after);
    DeleteObject(preset);
}

TEST(DrawAttributedText, RunsGetTheirColoursFontsAndUnderlines)
{
    Surface surface(200, 40);
    HDC dc = surface.Dc();
    const TestFont first(10), second(20);
    HFONT fonts[2] = {first, second};
    const char text[] = "ab";
    BYTE attributes[] = {0x00 | 0x20 | 12, 0x40 | 0x10};  // red underlined in font 0; font 1, background 31
    RECT area = {0, 0, 200, 40};
    // One background bit leaves four for the text colour: 12 for the 'a', while 0x10 in the second
    // byte is background index 1, entry 31. The return value is the height of the line, set by the
    // larger font.
    int height = Gdi_DrawAttributedTextA(dc, text, 2, &area, 1u << 28, attributes, nullptr, fonts);
    TEXTMETRICA small, large;
    // The reference metrics need each font selected again, and both widths are needed to find the
    // edge between the runs.
    SelectObject(dc, fonts[0]);
    GetTextMetricsA(dc, &small);
    int widthA = WidthOf(dc, "a");
    SelectObject(dc, fonts[1]);
    GetTextMetricsA(dc, &large);
    int widthB = WidthOf(dc, "b");
    EXPECT_EQ(large.tmHeight, height);

    // The underline of "a" lies one pixel below the common baseline, in red.
    int row = large.tmAscent + 1;
    EXPECT_EQ(Gdi_DefaultColors[12], surface.At(widthA / 2, row));
    // The background of "b" is colour table entry 31 across its box.
    EXPECT_EQ(Gdi_DefaultColors[31], surface.At(widthA + widthB - 1, 0));
    // Nothing is drawn past the two runs.
    RECT used = {0, 0, widthA + widthB, large.tmHeight};
    EXPECT_FALSE(surface.AnyNotWhiteOutside(used));
    // The DC keeps its own settings.
    EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
    EXPECT_EQ(RGB(255, 255, 255), GetBkColor(dc));

    // With DT_CALCRECT the right edge is moved to the left edge plus the width of both runs, even
    // though the rectangle comes in empty.
    RECT measure = {5, 5, 5, 5};
    EXPECT_EQ(large.tmHeight,
              Gdi_DrawAttributedTextA(dc, text, 2, &measure, DT_CALCRECT, attributes, nullptr, fonts));
    EXPECT_EQ(5 + widthA + widthB, measure.right);
}

TEST(FontBaselines, SmallerFontsMoveDownOrUp)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    const TestFont first(10), second(20);
    HFONT fonts[2] = {first, second};
    TEXTMETRICA small, large;
    SelectObject(dc, fonts[0]);
    GetTextMetricsA(dc, &small);
    SelectObject(dc, fonts[1]);
    GetTextMetricsA(dc, &large);
    // The attributes decide which fonts count: here indexes 0 and 1 are in use.
    BYTE attributes[] = {0x00, 0x40};
    // The first four places are the offsets for the four font indexes, the fifth takes the line
    // height.
    int offsets[5] = {};
    // Returns the largest ascent, where the common baseline lies. With ascents of 18 and 9 the
    // smaller font would have to move down by 9.
    EXPECT_EQ(large.tmAscent, Gdi_MeasureFontBaselines(dc, 0, 2, attributes, fonts, offsets));
    EXPECT_EQ(large.tmAscent - small.tmAscent, offsets[0]);
    EXPECT_EQ(0, offsets[1]);
    EXPECT_EQ(large.tmHeight, offsets[4]);
    // Measured from the bottom, the descents count. The smaller font has less below its baseline,
    // so its offset is negative and lifts it: descents of 2 and 4 would give -2.
    Gdi_MeasureFontBaselines(dc, DT_BOTTOM, 2, attributes, fonts, offsets);
    EXPECT_EQ(small.tmDescent - large.tmDescent, offsets[0]);
    EXPECT_EQ(0, offsets[1]);
}

TEST(FitAttributedText, RunsAddUpTheirWidths)
{
    Surface surface(4, 4);
    HDC dc = surface.Dc();
    const TestFont first(10), second(20);
    HFONT fonts[2] = {first, second};
    SelectObject(dc, fonts[0]);
    int small = WidthOf(dc, "aa");
    SelectObject(dc, fonts[1]);
    int large = WidthOf(dc, "bb");
    BYTE attributes[] = {0x00, 0x00, 0x40, 0x40};
    int fit = 0, partial[4] = {};
    SIZE size = {};
    // The partial widths go on across the change of font: partial[1] ends the first run, and
    // partial[3] includes both.
    EXPECT_TRUE(Gdi_FitAttributedTextA(dc, "aabb", 4, small + large, &fit, partial, &size, attributes, fonts));
    EXPECT_EQ(4, fit);
    EXPECT_EQ(small, partial[1]);
    EXPECT_EQ(small + large, partial[3]);
    EXPECT_EQ(small + large, size.cx);

    // With room for the first run alone, fit stops at 2, but size still gives the extent of the
    // whole text. The partial widths may be left out.
    fit = 0;
    EXPECT_TRUE(Gdi_FitAttributedTextA(dc, "aabb", 4, small, &fit, nullptr, &size, attributes, fonts));
    EXPECT_EQ(2, fit);
    EXPECT_EQ(small + large, size.cx);
}

TEST(TextOutAttributed, EmptyOpaqueTextFillsAndRunsAdvance)
{
    Surface surface(60, 20);
    HDC dc = surface.Dc();
    SetBkColor(dc, RGB(0, 0, 255));
    RECT area = {5, 5, 25, 15};
    // Without characters the position comes back unchanged, but the rectangle is still filled with
    // the background colour. Its right and bottom edges are exclusive: (24, 14) is the last pixel
    // filled and (25, 15) stays white.
    EXPECT_EQ(7, Gdi_TextOutAttributedA(dc, 7, 6, ETO_OPAQUE, &area, "", 0, nullptr, nullptr, nullptr));
    EXPECT_EQ(RGB(0, 0, 255), surface.At(5, 5));
    EXPECT_EQ(RGB(0, 0, 255), surface.At(24, 14));
    EXPECT_EQ(RGB(255, 255, 255), surface.At(25, 15));

    const TestFont font(12);
    SelectObject(dc, font);
    // Two different attribute values split "xyz" after the 'x'.
    BYTE attributes[] = {0x01, 0x02, 0x02};
    RECT all = {0, 0, 60, 20};
    // The result is the x position behind the last run. It must equal the start plus the width of
    // the undivided text, so that the next piece can be put right after it.
    int end = Gdi_TextOutAttributedW(dc, 2, 3, ATF_RELATIVE_START, &all, L"xyz", 3, attributes, nullptr, nullptr);
    EXPECT_EQ(2 + WidthOf(dc, "xyz"), end);
}
