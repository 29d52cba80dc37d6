/*
 * Loads the visual-style library at run time and answers queries for the style name, glyph sizes
 * and menu colours, falling back to an empty name or classic values when the library, an entry
 * point or a theme handle is absent. The queries run Theme_Init themselves when they need it, so
 * callers have nothing to set up first. Entry points, handles and glyph sizes live in
 * Theme_Binding, and menu colours are cached in two private arrays. Nothing here takes a lock.
 */
#include "WinKit/Theme.h"

#include "SysLib/SysFunctions.h"
#include "WinKit/DibObject.h"

// Static storage starts out zeroed, so before Theme_Init each pointer and handle is null and
// initialised is false.
ThemeBinding Theme_Binding;

namespace {

constexpr int kClassicGlyph = 13;
constexpr int kMenuColorCount = 33;
constexpr int kMenuPopupBackground = 9;
constexpr int kMenuPopupGutter = 13;
constexpr int kButtonRadio = 2;
constexpr int kButtonCheckBox = 3;

COLORREF g_menuColors[kMenuColorCount];
bool g_menuColorKnown[kMenuColorCount];

template <typename Fn>
void Bind(Fn &pointer, const char *name)
{
    // An export the library lacks leaves a null pointer, which is why callers test the pointer
    // before the call.
    pointer = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(Theme_Binding.library, name)));
}

void MeasureThemedGlyph(int part, SIZE &size)
{
    RECT reference = {0, 0, 3, 3};
    // The call writes to a local, so a failure leaves the classic size already stored in size.
    SIZE measured;
    if (Theme_Binding.GetThemePartSize &&
        SUCCEEDED(Theme_Binding.GetThemePartSize(Theme_Binding.handles[THEME_BUTTON], nullptr, part, 1,
                                                  &reference, TS_TRUE, &measured)))
        size = measured;
}

// Reads the current style's file name into a 256-unit buffer; false when
// there is none.
bool ReadThemeName(wchar_t (&name)[256])
{
    Theme_Init();
    name[0] = L'\0';
    if (!Theme_Binding.GetCurrentThemeName ||
        FAILED(Theme_Binding.GetCurrentThemeName(name, 256, nullptr, 0, nullptr, 0)))
        name[0] = L'\0';
    return name[0] != L'\0';
}

// The style's name into a caller's buffer, 8-bit text taking the low byte
// of each unit.
template <typename Char>
int CopyThemeName(Char *buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return 0;
    wchar_t name[256];
    bool found = ReadThemeName(name);
    // Room for the terminator is taken off first: a capacity of 10 stores at most 9 characters,
    // and a capacity of 1 stores only the terminator and returns 0.
    int limit = (capacity < 256 ? capacity : 256) - 1;
    int i = 0;
    for (; i < limit && name[i]; ++i)
        buffer[i] = static_cast<Char>(name[i] & (sizeof(Char) == 1 ? 0xFF : 0xFFFF));
    buffer[i] = 0;
    return found && i > 0 ? 1 : 0;
}

// Samples the themed menu part over a known background.
COLORREF SampleMenuColor(int colorIndex)
{
    BITMAPINFO *dib = Dib_Create(nullptr, 32, 32, DIB_DEPTH_DEVICE, nullptr);
    HDC dc = dib ? Dib_GetDC(dib) : nullptr;
    if (!dc) {
        if (dib)
            Dib_Free(dib);
        return GetSysColor(COLOR_MENU);
    }
    RECT all = {0, 0, 32, 32};
    // The background is painted first so that a part drawn with transparency blends with a defined
    // colour; if the theme draws nothing, the pixel read below is this system colour.
    HBRUSH brush = CreateSolidBrush(GetSysColor(colorIndex));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    int part = colorIndex == COLOR_MENU ? kMenuPopupBackground : kMenuPopupGutter;
    Theme_Binding.DrawThemeBackground(Theme_Binding.handles[THEME_MENU], dc, part, 1, &all, nullptr);
    // The centre of the 32 by 32 bitmap stays clear of the part's borders. It is read before
    // Dib_Free releases the bitmap.
    COLORREF color = GetPixel(dc, 16, 16);
    Dib_Free(dib);
    return color;
}

void Remember(int colorIndex, COLORREF color)
{
    g_menuColors[colorIndex] = color;
    g_menuColorKnown[colorIndex] = true;
}

} // namespace

int Theme_ClassicCheckBoxWidth(int iconWidth)
{
    // Scales 13 pixels at the 32-pixel icon size, rounding down: 32 gives 13, and 48 gives 624 >>
    // 5 = 19.
    return iconWidth * kClassicGlyph >> 5;
}

void Theme_Init()
{
    ThemeBinding &theme = Theme_Binding;
    if (theme.initialised)
        return;
    // The classic sizes go in first, so they remain when the library, the button theme or a
    // measurement is missing.
    theme.checkBox = {Theme_ClassicCheckBoxWidth(GetSystemMetrics(SM_CXICON)), kClassicGlyph};
    theme.radioButton = {kClassicGlyph, kClassicGlyph};
    if (!theme.library)
        theme.library = Sys_LoadSystemLibrary("uxtheme.dll");
    if (theme.library) {
        Bind(theme.OpenThemeData, "OpenThemeData");
        Bind(theme.DrawThemeBackground, "DrawThemeBackground");
        Bind(theme.DrawThemeText, "DrawThemeText");
        Bind(theme.GetThemeBackgroundContentRect, "GetThemeBackgroundContentRect");
        Bind(theme.GetThemePartSize, "GetThemePartSize");
        Bind(theme.GetCurrentThemeName, "GetCurrentThemeName");
        if (theme.OpenThemeData) {
            HWND desktop = GetDesktopWindow();
            theme.handles[THEME_COMBOBOX] = theme.OpenThemeData(desktop, L"ComboBox");
            theme.handles[THEME_TREEVIEW] = theme.OpenThemeData(desktop, L"TreeView");
            theme.handles[THEME_TOOLBAR] = theme.OpenThemeData(desktop, L"ToolBar");
            theme.handles[THEME_BUTTON] = theme.OpenThemeData(desktop, L"Button");
            theme.handles[THEME_MENU] = theme.OpenThemeData(desktop, L"Menu");
            theme.handles[THEME_EDIT] = theme.OpenThemeData(desktop, L"Edit");
        }
        if (theme.handles[THEME_BUTTON]) {
            MeasureThemedGlyph(kButtonCheckBox, theme.checkBox);
            MeasureThemedGlyph(kButtonRadio, theme.radioButton);
        }
        // The combo-button drawing finds the kernel version cached.
        Sys_GetKernelVersion();
    }
    // Set even when the library did not load, so a failed load is not tried again.
    theme.initialised = true;
}

int Theme_GetCurrentThemeNameW(wchar_t *buffer, int capacity)
{
    return CopyThemeName(buffer, capacity);
}

int Theme_GetCurrentThemeNameA(char *buffer, int capacity)
{
    return CopyThemeName(buffer, capacity);
}

int Theme_GetCheckBoxSize(int index, SIZE *size)
{
    if (index != 0 && index != 1)
        return 0;
    Theme_Init();
    *size = index == 0 ? Theme_Binding.checkBox : Theme_Binding.radioButton;
    return 1;
}

COLORREF Theme_GetMenuColor(int colorIndex)
{
    if (colorIndex < 0 || colorIndex >= kMenuColorCount)
        return GetSysColor(COLOR_MENU);
    // A cached colour stays for the life of the process; nothing clears it, so a later change of
    // style or system colours does not show here.
    if (g_menuColorKnown[colorIndex])
        return g_menuColors[colorIndex];
    Theme_Init();
    constexpr int kGutter = 31;
    // Only the menu background and the gutter have a themed part to sample; other indices get the
    // plain menu colour, not their own system colour.
    if (colorIndex != COLOR_MENU && colorIndex != kGutter) {
        Remember(colorIndex, GetSysColor(COLOR_MENU));
    } else if (!Theme_Binding.handles[THEME_MENU] || !Theme_Binding.DrawThemeBackground) {
        // Without a menu theme both sampled indices have the same answer, so one call settles the
        // two.
        Remember(COLOR_MENU, GetSysColor(COLOR_MENU));
        Remember(kGutter, GetSysColor(COLOR_MENU));
    } else {
        Remember(colorIndex, SampleMenuColor(colorIndex));
    }
    return g_menuColors[colorIndex];
}
