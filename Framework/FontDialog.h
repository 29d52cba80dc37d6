// CFontDialog and CColorDialog: the system's font and colour dialogs.
#pragma once

#include "Framework/Dialog.h"

#include <commdlg.h>

class CFontDialog : public CDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    // Starts from plfInitial when given (CF_INITTOLOGFONTSTRUCT is added).
    explicit CFontDialog(const LOGFONTA *plfInitial = nullptr, DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS,
                         HDC hdcPrinter = nullptr, CWnd *pParentWnd = nullptr);

    CHOOSEFONTA m_cf;
    LOGFONTA m_lf;

    INT_PTR DoModal() override;

    void GetCurrentFont(LOGFONTA *lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    // In tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic != 0; }
    BOOL IsUnderline() const { return m_lf.lfUnderline != 0; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut != 0; }
};

class CColorDialog : public CDialog {
    DECLARE_DYNAMIC(CColorDialog)
public:
    // A colour other than 0 starts the dialog on it (CC_RGBINIT).
    explicit CColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd *pParentWnd = nullptr);

    CHOOSECOLORA m_cc;

    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    // The custom colours shown in the dialog, kept for the process.
    static COLORREF *GetSavedCustomColors();
};
