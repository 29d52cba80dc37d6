/*
 * Creates GDI fonts once per distinct key and hands the same handle to later callers, who must
 * therefore not delete it. The handles sit in a growing array that is searched linearly and freed
 * as a whole at exit. On top of it four standard fonts are made on first request, from the
 * icon-title font or the stock fonts, and kept with their metrics. Standard font 0 also sets the
 * base size from which the fixed fonts made from the icon-title font take their height.
 */
#include "WinKit/Fonts.h"

#include "SysLib/SysFunctions.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// The part of a font description that tells fonts apart.  The face is
// compared over its whole field, so a face that fills the field without a
// terminator still finds its font again.
struct FontKey {
    char face[LF_FACESIZE + 1];
    LONG height, width, weight, escapement, orientation;
    BYTE italic, underline, strikeOut, charSet, pitchAndFamily;

    // Precision and quality fields are not part of the key, so descriptions that differ only there
    // share the font made first. Face names compare case-sensitively: "Arial" and "arial" are
    // cached apart.
    bool operator==(const FontKey &other) const
    {
        return std::strcmp(face, other.face) == 0 && height == other.height && width == other.width &&
               weight == other.weight && escapement == other.escapement &&
               orientation == other.orientation && italic == other.italic && underline == other.underline &&
               strikeOut == other.strikeOut && charSet == other.charSet &&
               pitchAndFamily == other.pitchAndFamily;
    }
};

struct CacheEntry {
    HFONT font;
    FontKey key;
};

CacheEntry *g_entries;
int g_count;
int g_capacity;

struct StandardFont {
    HFONT font;
    BYTE height;
    BYTE averageWidth;
};
StandardFont g_standard[4];
int g_baseWidth = 7;
int g_baseHeight = 10;

// Takes the face separately so that one body serves both character widths, and an ASCII name gives
// the same key from either. The face inside `numbers` is never read. The zeroed key supplies the
// terminator, for which its field has one extra byte.
template <typename Char>
FontKey KeyOf(const Char (&face)[LF_FACESIZE], const LOGFONTA &numbers)
{
    FontKey key = {};
    for (int i = 0; i < LF_FACESIZE && face[i]; ++i)
        key.face[i] = static_cast<char>(face[i] & 0xFF);
    key.height = numbers.lfHeight;
    key.width = numbers.lfWidth;
    key.weight = numbers.lfWeight;
    key.escapement = numbers.lfEscapement;
    key.orientation = numbers.lfOrientation;
    key.italic = numbers.lfItalic;
    key.underline = numbers.lfUnderline;
    key.strikeOut = numbers.lfStrikeOut;
    key.charSet = numbers.lfCharSet;
    key.pitchAndFamily = numbers.lfPitchAndFamily;
    return key;
}

HFONT Find(const FontKey &key)
{
    for (int i = 0; i < g_count; ++i)
        if (g_entries[i].key == key)
            return g_entries[i].font;
    return nullptr;
}

// Appends a font; when the array cannot grow the font is still returned,
// uncached, so the caller gets what it asked for.
HFONT Add(const FontKey &key, HFONT font)
{
    if (g_count == g_capacity) {
        // Capacity runs 0, 8, 20, 38, each step adding half plus 8.
        int capacity = g_capacity + g_capacity / 2 + 8;
        auto *grown = static_cast<CacheEntry *>(std::calloc(capacity, sizeof(CacheEntry)));
        if (!grown)
            return font;
        // Only growth from an empty cache registers the clean-up. After Font_FreeCache that can
        // happen again, and the extra run at exit then finds nothing to free.
        if (g_entries)
            std::memcpy(grown, g_entries, g_count * sizeof(CacheEntry));
        else
            std::atexit(Font_FreeCache);
        std::free(g_entries);
        g_entries = grown;
        g_capacity = capacity;
    }
    g_entries[g_count++] = {font, key};
    return font;
}

// Measures on the screen DC; `face`, if given, needs room for LF_FACESIZE characters and becomes
// empty when the name cannot be read. The former font is selected back before the DC is released,
// since a font still selected cannot be deleted later.
bool ReadMetrics(HFONT font, TEXTMETRICA &metrics, char *face = nullptr)
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return false;
    HGDIOBJ old = SelectObject(dc, font);
    bool ok = GetTextMetricsA(dc, &metrics) != 0;
    if (face && !GetTextFaceA(dc, LF_FACESIZE, face))
        face[0] = '\0';
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return ok;
}

// Face name of the stock fixed-pitch font.
void StockFixedFace(char (&face)[LF_FACESIZE])
{
    LOGFONTA stock = {};
    GetObjectA(GetStockObject(ANSI_FIXED_FONT), sizeof stock, &stock);
    std::memcpy(face, stock.lfFaceName, LF_FACESIZE);
    face[LF_FACESIZE - 1] = '\0';
}

// Standard font through the icon-title font, the look of Windows 6 and later.
HFONT MakeFromIconTitleFont(int index, LOGFONTA &description)
{
    if (!SystemParametersInfoA(SPI_GETICONTITLELOGFONT, sizeof description, &description, 0))
        return nullptr;
    description.lfWeight = (index & FONT_STD_BOLD) ? FW_BOLD : FW_NORMAL;
    if (!(index & FONT_STD_FIXED))
        return Font_CreateCached(&description);

    // The fixed fonts take their height from the base size that standard
    // font 0 sets, whichever font is asked for first.
    if (!g_standard[0].font)
        Font_GetStandard(0);
    description.lfHeight = g_baseHeight ? -g_baseHeight : -15;
    StockFixedFace(description.lfFaceName);
    HFONT font = Font_CreateCached(&description);
    TEXTMETRICA metrics;
    // Compares real cell heights, as GDI may pick a bitmap size other than the one asked for. The
    // metrics are valid only once ReadMetrics has succeeded, so the order of the tests matters. If
    // the outline font fails, the bitmap one stays.
    if (font && std::strcmp(description.lfFaceName, "Courier") == 0 && ReadMetrics(font, metrics) &&
        metrics.tmHeight != g_standard[0].height) {
        // The bitmap face comes in few sizes; the outline face fits.
        std::strcpy(description.lfFaceName, "Courier New");
        if (HFONT outline = Font_CreateCached(&description))
            font = outline;
    }
    return font;
}

HFONT MakeFromStockFont(int index, LOGFONTA &description)
{
    // A stock font belongs to the system and is not put in the cache, so Font_FreeCache does not
    // delete it; the bold variant is a cached font.
    HFONT font = static_cast<HFONT>(GetStockObject((index & FONT_STD_FIXED) ? ANSI_FIXED_FONT : ANSI_VAR_FONT));
    if (index & FONT_STD_BOLD) {
        if (HFONT bold = Font_GetBoldVariant(font))
            font = bold;
    }
    if (!GetObjectA(font, sizeof description, &description)) {
        description.lfWidth = 10;
        description.lfHeight = 13;
    }
    return font;
}

} // namespace

HFONT Font_CreateCached(const LOGFONTA *description)
{
    if (!description)
        return nullptr;
    FontKey key = KeyOf(description->lfFaceName, *description);
    if (HFONT cached = Find(key))
        return cached;
    HFONT font = CreateFontIndirectA(description);
    return font ? Add(key, font) : nullptr;
}

HFONT Font_CreateCachedW(const LOGFONTW *description)
{
    if (!description)
        return nullptr;
    // The numeric fields sit at the same offsets in both forms.
    LOGFONTA numbers;
    // Copies the 28 bytes before the face; KeyOf needs no more of `numbers`.
    std::memcpy(&numbers, description, offsetof(LOGFONTA, lfFaceName));
    FontKey key = KeyOf(description->lfFaceName, numbers);
    if (HFONT cached = Find(key))
        return cached;
    HFONT font = CreateFontIndirectW(description);
    return font ? Add(key, font) : nullptr;
}

HFONT Font_GetBoldVariant(HFONT font)
{
    if (!font)
        return nullptr;
    TEXTMETRICA metrics;
    LOGFONTA description = {};
    if (!ReadMetrics(font, metrics, description.lfFaceName))
        return nullptr;
    description.lfHeight = -metrics.tmHeight;
    description.lfWidth = metrics.tmAveCharWidth;
    description.lfWeight = FW_BOLD;
    description.lfItalic = metrics.tmItalic;
    description.lfUnderline = metrics.tmUnderlined;
    description.lfStrikeOut = metrics.tmStruckOut;
    description.lfCharSet = metrics.tmCharSet;
    description.lfOutPrecision = OUT_DEVICE_PRECIS;
    description.lfPitchAndFamily = metrics.tmPitchAndFamily;
    return Font_CreateCached(&description);
}

HFONT Font_GetFixedVariant(HFONT font)
{
    if (!font)
        return nullptr;
    TEXTMETRICA metrics;
    if (!ReadMetrics(font, metrics))
        return nullptr;
    LOGFONTA description = {};
    // Width stays 0, which lets GDI choose it from the height; bold, italic and underline of the
    // source are dropped.
    description.lfHeight = -metrics.tmHeight;
    description.lfWeight = FW_NORMAL;
    description.lfCharSet = metrics.tmCharSet;
    StockFixedFace(description.lfFaceName);
    if (std::strcmp(description.lfFaceName, "Courier") == 0)
        std::strcpy(description.lfFaceName, "Courier New");
    return Font_CreateCached(&description);
}

// Signs are dropped and a zero is derived from the other value: (0, -12) gives 8 by 12, (6, 0)
// gives 6 by 9, and (0, 0) gives 7 by 10, the same as the starting base size.
void Font_BaseSizeFromDescription(LONG width, LONG height, int *baseWidth, int *baseHeight)
{
    int w = std::abs(static_cast<int>(width));
    int h = std::abs(static_cast<int>(height));
    if (w == 0) {
        w = 2 * h / 3;
        if (w == 0)
            w = 7;
    }
    if (h == 0)
        h = w * 3 / 2;
    *baseWidth = w;
    *baseHeight = h;
}

HFONT Font_GetStandard(int index)
{
    if (index < 0 || index > 3)
        return nullptr;
    if (g_standard[index].font)
        return g_standard[index].font;

    // From Windows 6 on the fonts follow the icon-title font; before, and
    // when that fails, the stock fonts.
    LOGFONTA description = {};
    HFONT font = (Sys_GetOsVersion() >> 16) >= 6 ? MakeFromIconTitleFont(index, description) : nullptr;
    if (!font)
        font = MakeFromStockFont(index, description);

    TEXTMETRICA metrics;
    if (ReadMetrics(font, metrics)) {
        g_standard[index].height = static_cast<BYTE>(metrics.tmHeight);
        g_standard[index].averageWidth = static_cast<BYTE>(metrics.tmAveCharWidth);
    }
    if (index == 0)
        Font_BaseSizeFromDescription(description.lfWidth, description.lfHeight, &g_baseWidth, &g_baseHeight);
    g_standard[index].font = font;
    return font;
}

int Font_GetStandardMetrics(int *width, int *height, int index)
{
    int averageWidth = 0, characterHeight = 0;
    // Font_GetStandard fills the slot's metrics on first use, so it has to run before they are
    // read; a bad index yields 0 in both outputs.
    if (index >= 0 && index <= 3 && Font_GetStandard(index)) {
        averageWidth = g_standard[index].averageWidth;
        characterHeight = g_standard[index].height;
    }
    if (width)
        *width = averageWidth;
    if (height)
        *height = characterHeight;
    return characterHeight;
}

int Wnd_GetTextHeight(HWND hwnd)
{
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return 0;
    TEXTMETRICA metrics;
    int height = GetTextMetricsA(dc, &metrics) ? metrics.tmHeight : 0;
    ReleaseDC(hwnd, dc);
    return height;
}

// The standard slots may hold handles deleted here, so they are cleared too and built again on the
// next request. None of the fonts may still be selected into a DC, or DeleteObject fails.
void Font_FreeCache()
{
    for (int i = g_count - 1; i >= 0; --i)
        DeleteObject(g_entries[i].font);
    std::free(g_entries);
    g_entries = nullptr;
    g_count = g_capacity = 0;
    for (StandardFont &standard : g_standard)
        standard = {};
}
