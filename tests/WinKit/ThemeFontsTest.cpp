/*
 * Checks the font cache, the fonts derived from it, the standard fonts, and the sizes and colours
 * taken from the visual theme. Cache tests compare handles, since the same handle for an equal
 * description is what shows a hit. Expected sizes are read back from GDI instead of being written
 * down, because they depend on the fonts installed. The theme tests branch on whether a theme
 * handle is open, so they hold with and without visual styles.
 */
#include "WinKit/Fonts.h"
#include "WinKit/Theme.h"

#include "tests/WinKit/TestWindows.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Fields not set here are zero, so two descriptions differ only where a test changes them. strncpy
// pads the face name with zeros up to the end of the field.
LOGFONTA Description(const char *face, LONG height)
{
    LOGFONTA font = {};
    font.lfHeight = height;
    font.lfWeight = FW_NORMAL;
    std::strncpy(font.lfFaceName, face, LF_FACESIZE);
    return font;
}

LOGFONTA DescriptionOf(HFONT font)
{
    LOGFONTA description = {};
    GetObjectA(font, sizeof description, &description);
    return description;
}

// Measures the font in a screen DC. The old font is selected back before the DC is released, so
// the font is no longer in use there and the DC goes back as it came.
TEXTMETRICA MetricsOf(HFONT font)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return metrics;
}

// Whether the font is fixed pitch.  A face that the system lacks is
// substituted (Wine without its own fonts maps "Courier" to a proportional
// face); the pitch is only checked when the face asked for exists.
void ExpectFixedPitchUnlessSubstituted(HFONT font, const char *what)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    char face[LF_FACESIZE] = "";
    GetTextFaceA(dc, LF_FACESIZE, face);
    TEXTMETRICA metrics = {};
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    // GetTextFace names the face really selected, while the description keeps the name asked for;
    // they differ when the system substituted another face.
    if (std::strcmp(face, DescriptionOf(font).lfFaceName) == 0) {
        // Despite its name, TMPF_FIXED_PITCH is set for a variable pitch font, so 0 means fixed
        // pitch.
        EXPECT_EQ(0, metrics.tmPitchAndFamily & TMPF_FIXED_PITCH) << what << " in " << face;
    }
}

} // namespace

TEST(FontCache, SameDescriptionGivesTheSameFont)
{
    LOGFONTA base = Description("Arial", -12);
    HFONT font = Font_CreateCached(&base);
    ASSERT_NE(nullptr, font);
    LOGFONTA again = base;
    EXPECT_EQ(font, Font_CreateCached(&again));

    LOGFONTA quality = base;
    // The quality is not part of what the cache compares: a description that differs only there
    // gets the font already made.
    quality.lfQuality = NONANTIALIASED_QUALITY;
    EXPECT_EQ(font, Font_CreateCached(&quality));

    // Fields that change the look give fonts of their own.
    struct {
        const char *what;
        void (*change)(LOGFONTA &);
    } changes[] = {
        {"height", [](LOGFONTA &f) { f.lfHeight = -13; }},
        {"weight", [](LOGFONTA &f) { f.lfWeight = FW_BOLD; }},
        {"strike-out", [](LOGFONTA &f) { f.lfStrikeOut = 1; }},
        {"escapement", [](LOGFONTA &f) { f.lfEscapement = 900; f.lfOrientation = 900; }},
        {"face case", [](LOGFONTA &f) { std::strcpy(f.lfFaceName, "arial"); }},
    };
    for (const auto &c : changes) {
        LOGFONTA changed = base;
        c.change(changed);
        HFONT other = Font_CreateCached(&changed);
        EXPECT_NE(font, other) << c.what;
        // The changed description must be cached as well, not merely miss the first entry.
        EXPECT_EQ(other, Font_CreateCached(&changed)) << c.what;
    }
}

TEST(FontCache, FullFaceFieldAndWideDescriptions)
{
    // A face that fills the whole field without a terminator is found again.
    LOGFONTA full = Description("", -12);
    std::memset(full.lfFaceName, 'x', LF_FACESIZE);
    HFONT first = Font_CreateCached(&full);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, Font_CreateCached(&full));

    LOGFONTA narrow = Description("Tahoma", -15);
    HFONT font = Font_CreateCached(&narrow);
    LOGFONTW wide = {};
    // The ANSI and wide descriptions have the same layout up to the face name, so these fields can
    // be copied as bytes; only the name has to be written in wide characters.
    std::memcpy(&wide, &narrow, offsetof(LOGFONTW, lfFaceName));
    std::wcscpy(wide.lfFaceName, L"Tahoma");
    LOGFONTW copy = wide;
    // The wide description finds the font made from the narrow one, so both forms share one cache.
    // The copy shows that the caller's description is not altered.
    EXPECT_EQ(font, Font_CreateCachedW(&wide));
    EXPECT_EQ(0, std::memcmp(&copy, &wide, sizeof wide));
    EXPECT_EQ(nullptr, Font_CreateCached(nullptr));
}

TEST(FontVariants, BoldAndFixedVariantsAreCached)
{
    LOGFONTA base = Description("Arial", -14);
    HFONT font = Font_CreateCached(&base);
    HFONT bold = Font_GetBoldVariant(font);
    ASSERT_NE(nullptr, bold);
    EXPECT_EQ(bold, Font_GetBoldVariant(font));
    EXPECT_EQ(FW_BOLD, DescriptionOf(bold).lfWeight);
    EXPECT_EQ(0, DescriptionOf(bold).lfEscapement);  // upright text

    HFONT fixed = Font_GetFixedVariant(font);
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(fixed, Font_GetFixedVariant(font));
    ExpectFixedPitchUnlessSubstituted(fixed, "fixed variant");
    // The fixed variant takes the cell height of the original as its character height: a font with
    // a tmHeight of 16 gives an lfHeight of -16.
    EXPECT_EQ(-MetricsOf(font).tmHeight, DescriptionOf(fixed).lfHeight);

    EXPECT_EQ(nullptr, Font_GetBoldVariant(nullptr));
    EXPECT_EQ(nullptr, Font_GetFixedVariant(nullptr));
}

TEST(StandardFonts, FourFontsWithTheirMetrics)
{
    HFONT normal = Font_GetStandard(0);
    ASSERT_NE(nullptr, normal);
    EXPECT_EQ(normal, Font_GetStandard(0));
    EXPECT_GE(DescriptionOf(Font_GetStandard(1)).lfWeight, FW_BOLD);
    for (int index : {2, 3}) {
        HFONT fixed = Font_GetStandard(index);
        ASSERT_NE(nullptr, fixed);
        ExpectFixedPitchUnlessSubstituted(fixed, "standard font");
    }
    // The fixed fonts are as high as the base size of font 0.
    LOGFONTA normalDescription = DescriptionOf(normal);
    int baseWidth = 0, baseHeight = 0;
    // The description of font 0 may leave its width or height at 0, so the expected height comes
    // from the base size rule and not from lfHeight itself.
    Font_BaseSizeFromDescription(normalDescription.lfWidth, normalDescription.lfHeight, &baseWidth, &baseHeight);
    EXPECT_EQ(-baseHeight, DescriptionOf(Font_GetStandard(2)).lfHeight);

    // Starts at -1 so that the zeros expected for an unknown index further down cannot be left
    // over from the start.
    int width = -1, height = -1;
    EXPECT_EQ(MetricsOf(normal).tmHeight, Font_GetStandardMetrics(&width, &height, 0));
    EXPECT_EQ(MetricsOf(normal).tmHeight, height);
    EXPECT_EQ(MetricsOf(normal).tmAveCharWidth, width);

    EXPECT_EQ(nullptr, Font_GetStandard(4));
    EXPECT_EQ(nullptr, Font_GetStandard(-1));
    EXPECT_EQ(0, Font_GetStandardMetrics(&width, &height, 4));
    EXPECT_EQ(0, width);
    EXPECT_EQ(0, height);
    // Both outputs are optional, even for an index that does not exist.
    EXPECT_EQ(0, Font_GetStandardMetrics(nullptr, nullptr, 4));
}

TEST(StandardFonts, BaseSizeRule)
{
    // Signs are dropped, and a size that is 0 is derived from the other: height 12 alone gives
    // width 8, and width 9 alone gives height 13. With neither given the result is 7 by 10; with
    // both given they stay as they are.
    struct {
        LONG width, height;
        int baseWidth, baseHeight;
    } cases[] = {
        {0, -12, 8, 12},
        {0, 0, 7, 10},
        {-9, 0, 9, 13},
        {6, 16, 6, 16},
    };
    for (const auto &c : cases) {
        int width = 0, height = 0;
        Font_BaseSizeFromDescription(c.width, c.height, &width, &height);
        EXPECT_EQ(c.baseWidth, width) << c.width << "," << c.height;
        EXPECT_EQ(c.baseHeight, height) << c.width << "," << c.height;
    }
}

TEST(Theme, GlyphSizesFollowTheThemeOrTheIconWidth)
{
    // The width grows with the icon width: 13 at 32, and at 48 the expected 19 agrees with 13 * 48
    // / 32 = 19.5 cut to a whole number.
    EXPECT_EQ(13, Theme_ClassicCheckBoxWidth(32));
    EXPECT_EQ(19, Theme_ClassicCheckBoxWidth(48));

    SIZE check = {}, radio = {}, unused = {-1, -1};
    ASSERT_EQ(1, Theme_GetCheckBoxSize(0, &check));
    ASSERT_EQ(1, Theme_GetCheckBoxSize(1, &radio));
    // An unknown kind answers 0 and leaves the size alone, which the -1 shows.
    EXPECT_EQ(0, Theme_GetCheckBoxSize(2, &unused));
    EXPECT_EQ(-1, unused.cx);
    // Without an open button theme only the check box's width follows the icon width; its height
    // and both sizes of the radio button stay 13.
    if (!Theme_Binding.handles[THEME_BUTTON]) {
        EXPECT_EQ(Theme_ClassicCheckBoxWidth(GetSystemMetrics(SM_CXICON)), check.cx);
        EXPECT_EQ(13, check.cy);
        EXPECT_EQ(13, radio.cx);
        EXPECT_EQ(13, radio.cy);
    } else {
        // Themed: the sizes are the style's own.
        SIZE themed = {};
        RECT reference = {0, 0, 3, 3};
        // Asks the theme directly through the same binding, so the expected size holds for
        // whichever style is active.
        Theme_Binding.GetThemePartSize(Theme_Binding.handles[THEME_BUTTON], nullptr, 3, 1, &reference, TS_TRUE,
                                       &themed);
        EXPECT_EQ(themed.cx, check.cx);
        EXPECT_EQ(themed.cy, check.cy);
    }
}

TEST(Theme, NamesAndMenuColours)
{
    char name[8] = "x";
    // With no room at all not even a terminator may be written.
    EXPECT_EQ(0, Theme_GetCurrentThemeNameA(name, 0));
    EXPECT_STREQ("x", name);
    int found = Theme_GetCurrentThemeNameA(name, sizeof name);
    // Whether a theme is active depends on the machine, so only the agreement is checked: an
    // answer other than 0 comes with a name, and 0 with an empty string.
    EXPECT_EQ(found != 0, name[0] != '\0');
    EXPECT_LT(std::strlen(name), sizeof name);
    wchar_t wide[4] = L"x";
    found = Theme_GetCurrentThemeNameW(wide, 4);
    EXPECT_EQ(found != 0, wide[0] != L'\0');

    // These indexes, a negative one among them, are answered with the system's menu colour.
    EXPECT_EQ(GetSysColor(COLOR_MENU), Theme_GetMenuColor(5));
    EXPECT_EQ(GetSysColor(COLOR_MENU), Theme_GetMenuColor(40));
    EXPECT_EQ(GetSysColor(COLOR_MENU), Theme_GetMenuColor(-1));
    COLORREF menu = Theme_GetMenuColor(COLOR_MENU);
    // Asking twice must give the same colour, whether or not it comes from a theme.
    EXPECT_EQ(menu, Theme_GetMenuColor(COLOR_MENU));
    if (!Theme_Binding.handles[THEME_MENU]) {
        EXPECT_EQ(GetSysColor(COLOR_MENU), menu);
    }
}

TEST(Theme, WindowTextHeight)
{
    wktest::RecordingParent parent;
    EXPECT_GT(Wnd_GetTextHeight(parent.Hwnd()), 0);
    // A handle value that is not expected to belong to a window: the height is then 0.
    EXPECT_EQ(0, Wnd_GetTextHeight(reinterpret_cast<HWND>(0x7FFF0000)));
}
