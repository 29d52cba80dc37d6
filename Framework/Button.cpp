/*
 * Creates the controls from the system window classes "BUTTON" and "STATIC" through CWnd::Create,
 * whose result is passed back to the caller unchanged.
 */
#include "Framework/Button.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)

BOOL CButton::Create(const char *pszCaption, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", pszCaption, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::Create(const char *pszText, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", pszText, dwStyle, rect, pParentWnd, nID);
}
