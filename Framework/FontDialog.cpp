/*
 * Each constructor fills a record that DoModal passes to the Windows common dialog, and the user's
 * choice comes back in that same record, where the getters read it.
 */
#include "Framework/FontDialog.h"

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)
IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CFontDialog::CFontDialog(const LOGFONTA *plfInitial, DWORD dwFlags, HDC hdcPrinter, CWnd *pParentWnd)
{
    m_pParentWnd = pParentWnd;
    ZeroMemory(&m_cf, sizeof(m_cf));
    ZeroMemory(&m_lf, sizeof(m_lf));
    m_cf.lStructSize = sizeof(m_cf);
    // The dialog takes its starting font from m_lf and writes the chosen one there, so m_lf must
    // live as long as m_cf is in use.
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    m_cf.hDC = hdcPrinter;
    if (hdcPrinter)
        m_cf.Flags |= CF_PRINTERFONTS;
    if (plfInitial) {
        m_lf = *plfInitial;
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
}

INT_PTR CFontDialog::DoModal()
{
    m_cf.hwndOwner = ModalOwner();
    // A dialog that fails to open also returns 0 and so counts as IDCANCEL.
    return ::ChooseFontA(&m_cf) ? IDOK : IDCANCEL;
}

COLORREF *CColorDialog::GetSavedCustomColors()
{
    static COLORREF s_custom[16] = {
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255),
        RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 255, 255)};
    return s_custom;
}

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd *pParentWnd)
{
    m_pParentWnd = pParentWnd;
    ZeroMemory(&m_cc, sizeof(m_cc));
    m_cc.lStructSize = sizeof(m_cc);
    // The dialog writes edited custom colours back into this shared static array, so the next
    // CColorDialog shows them.
    m_cc.lpCustColors = GetSavedCustomColors();
    m_cc.Flags = dwFlags;
    m_cc.rgbResult = clrInit;
    // Black is 0 and adds no flag, but without CC_RGBINIT the dialog starts on black anyway.
    if (clrInit)
        m_cc.Flags |= CC_RGBINIT;
}

INT_PTR CColorDialog::DoModal()
{
    m_cc.hwndOwner = ModalOwner();
    return ::ChooseColorA(&m_cc) ? IDOK : IDCANCEL;
}
