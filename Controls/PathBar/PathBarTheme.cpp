// CPathBarCombo's visual styles: the late-bound UxTheme entry points, the
// bar's "Header" theme, and the faces of sections, arrows and the drop
// button - header items drawn by the theme, or the classic edges in system
// colours when no visual style is present.
#include "Controls/PathBar/PathBar.h"
#include "SysLib/SysFunctions.h"
#include "Controls/PathBar/PathBarMetrics.h"

#include <vsstyle.h>
#include <string.h>

namespace {

struct PathBarThemeApi {
    HTHEME(WINAPI *openThemeData)(HWND, LPCWSTR);
    HRESULT(WINAPI *closeThemeData)(HTHEME);
    HRESULT(WINAPI *drawThemeBackground)(HTHEME, HDC, int, int, const RECT *, const RECT *);
};

PathBarThemeApi g_themeApi = {};

template <class Function> void Bind(HMODULE library, Function *slot, const char *name)
{
    *slot = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(library, name)));
}

} // namespace

// Loads the visual-style library from the system folder only, so that a
// library of the same name in the current or the program's folder is never
// taken.  Without the library, or with only part of the entry points, the
// bars draw in the classic look.
void PathBar_LoadThemeApi()
{
    HMODULE library = Sys_LoadSystemLibrary("uxtheme.dll");
    if (!library)
        return;
    PathBarThemeApi api = {};
    Bind(library, &api.openThemeData, "OpenThemeData");
    Bind(library, &api.closeThemeData, "CloseThemeData");
    Bind(library, &api.drawThemeBackground, "DrawThemeBackground");
    if (!api.openThemeData || !api.closeThemeData || !api.drawThemeBackground) {
        FreeLibrary(library);
        return;
    }
    // The library stays loaded for the process: the entry points are kept.
    g_themeApi = api;
}

void CPathBarCombo::OpenTheme()
{
    CloseTheme();
    if (g_themeApi.openThemeData && m_hWnd)
        theme = g_themeApi.openThemeData(m_hWnd, L"Header");
}

void CPathBarCombo::CloseTheme()
{
    if (theme)
        g_themeApi.closeThemeData(theme);
    theme = nullptr;
}

LRESULT CPathBarCombo::OnThemeChangedMsg(WPARAM, LPARAM)
{
    OpenTheme();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return Default();
}

// The face of an element: HIS_HOT or HIS_PRESSED.  Themed it is a header
// item; classic it is a raised or sunken edge on the bar's background.
void CPathBarCombo::PaintItemFace(HDC dc, RECT rect, int state)
{
    if (theme && SUCCEEDED(g_themeApi.drawThemeBackground(theme, dc, HP_HEADERITEM, state, &rect, nullptr)))
        return;
    DrawEdge(dc, &rect, state == HIS_PRESSED ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}

// The drop button in buttonState (1 normal, 2 hot, 3 pressed, the header
// item's own state numbers): themed a header item with the open-arrow glyph,
// classic the system's combo button.
void CPathBarCombo::PaintDropButton(HDC dc, RECT rect)
{
    if (theme && SUCCEEDED(g_themeApi.drawThemeBackground(theme, dc, HP_HEADERITEM, buttonState, &rect, nullptr))) {
        int save = SaveDC(dc);
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, PathBar_Metrics.glyphFont);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawTextA(dc, "6", 1, &rect, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
        RestoreDC(dc, save);
        return;
    }
    DrawFrameControl(dc, &rect, DFC_SCROLL,
                     DFCS_SCROLLCOMBOBOX | (buttonState == HIS_PRESSED ? DFCS_PUSHED
                                            : buttonState == HIS_HOT ? DFCS_HOT
                                                                     : 0));
}
