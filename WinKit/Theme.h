// Binding of the visual-style library, loaded by name when present, with
// the theme data and glyph sizes the toolkit draws with.  Without the
// library, or with visual styles off, every theme handle is null and the
// drawing functions take the classic look.
#pragma once

#include <windows.h>
#include <uxtheme.h>

// Index order of the theme handles, all opened on the desktop window.
enum ThemeClass {
    THEME_BUTTON,
    THEME_COMBOBOX,
    THEME_TREEVIEW,
    THEME_MENU,
    THEME_TOOLBAR,
    THEME_EDIT,
    THEME_CLASS_COUNT
};

struct ThemeBinding {
    HMODULE library;
    HTHEME(WINAPI *OpenThemeData)(HWND, LPCWSTR);
    HRESULT(WINAPI *DrawThemeBackground)(HTHEME, HDC, int, int, const RECT *, const RECT *);
    HRESULT(WINAPI *DrawThemeText)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT *);
    HRESULT(WINAPI *GetThemeBackgroundContentRect)(HTHEME, HDC, int, int, const RECT *, RECT *);
    HRESULT(WINAPI *GetThemePartSize)(HTHEME, HDC, int, int, const RECT *, THEMESIZE, SIZE *);
    HRESULT(WINAPI *GetCurrentThemeName)(LPWSTR, int, LPWSTR, int, LPWSTR, int);
    HTHEME handles[THEME_CLASS_COUNT];
    SIZE checkBox;     // check-box glyph in pixels
    SIZE radioButton;  // radio-button glyph in pixels
    bool initialised;
};

// Process-wide, filled once by Theme_Init on the user-interface thread.
extern ThemeBinding Theme_Binding;

// Loads the library, looks up its entry points, opens the theme handles and
// measures the glyphs; does nothing once done.
void Theme_Init();
// Width of the classic check-box glyph for a system icon width.
int Theme_ClassicCheckBoxWidth(int iconWidth);

// File name of the current visual style; 1 when a non-empty name was stored.
int Theme_GetCurrentThemeNameA(char *buffer, int capacity);
int Theme_GetCurrentThemeNameW(wchar_t *buffer, int capacity);
// Index 0: check box, 1: radio button.  0 for any other index.
int Theme_GetCheckBoxSize(int index, SIZE *size);
// Menu colour for a system colour index 0..32, sampled from the themed menu
// for COLOR_MENU (4) and the menu gutter (31).
COLORREF Theme_GetMenuColor(int colorIndex);
