// The application's printer: which printer and settings print and preview
// use, chosen in the print-setup or print dialog, else the system's default.
#include "Framework/WinApp.h"

#include "Framework/AfxRes.h"
#include "Framework/Dc.h"
#include "Framework/PrintDialog.h"

#include <string.h>

namespace {

// A movable copy of a global block; null for a null block or without memory.
HGLOBAL CopyBlock(HGLOBAL hSource)
{
    if (!hSource)
        return nullptr;
    SIZE_T size = ::GlobalSize(hSource);
    HGLOBAL hCopy = size ? ::GlobalAlloc(GMEM_MOVEABLE, size) : nullptr;
    if (!hCopy)
        return nullptr;
    const void *from = ::GlobalLock(hSource);
    void *to = ::GlobalLock(hCopy);
    if (from && to)
        memcpy(to, from, size);
    if (from)
        ::GlobalUnlock(hSource);
    if (to)
        ::GlobalUnlock(hCopy);
    if (!from || !to) {
        ::GlobalFree(hCopy);
        return nullptr;
    }
    return hCopy;
}

void ReplaceBlock(HGLOBAL &hField, HGLOBAL hNew)
{
    if (hField && hField != hNew)
        ::GlobalFree(hField);
    hField = hNew;
}

} // namespace

void CWinApp::SelectPrinter(HGLOBAL hDevNames, HGLOBAL hDevMode)
{
    ReplaceBlock(m_hDevNames, hDevNames);
    ReplaceBlock(m_hDevMode, hDevMode);
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA *pPrintDlg)
{
    if (!m_hDevNames) {
        PRINTDLGA pd;
        ZeroMemory(&pd, sizeof(pd));
        pd.lStructSize = sizeof(pd);
        pd.Flags = PD_RETURNDEFAULT;
        if (!::PrintDlgA(&pd))
            return FALSE;
        SelectPrinter(pd.hDevNames, pd.hDevMode);
    }
    ReplaceBlock(pPrintDlg->hDevNames, CopyBlock(m_hDevNames));
    ReplaceBlock(pPrintDlg->hDevMode, CopyBlock(m_hDevMode));
    return pPrintDlg->hDevNames != nullptr;
}

INT_PTR CWinApp::DoPrintDialog(CPrintDialog *pPD)
{
    GetPrinterDeviceDefaults(&pPD->m_pd);
    INT_PTR result = pPD->DoModal();
    if (result == IDOK && pPD->m_pd.hDevNames)
        SelectPrinter(CopyBlock(pPD->m_pd.hDevNames), CopyBlock(pPD->m_pd.hDevMode));
    return result;
}

BOOL CWinApp::CreatePrinterDC(CDC &dc)
{
    CPrintDialog pd(FALSE);
    return GetPrinterDeviceDefaults(&pd.m_pd) && dc.Attach(pd.CreatePrinterDC());
}

void CWinApp::OnFilePrintSetup()
{
    CPrintDialog pd(TRUE);
    // Without a printer the set-up dialog has nothing to offer.
    if (!GetPrinterDeviceDefaults(&pd.m_pd)) {
        AfxMessageBox(AFX_IDP_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    DoPrintDialog(&pd);
}
