// Printing of a view: the print dialog, the print loop with its abort
// dialog, and the start of the print preview.
#include "Framework/View.h"

#include "Framework/AfxRes.h"
#include "Framework/Dc.h"
#include "Framework/Document.h"
#include "Framework/FrameWnd.h"
#include "Framework/PreviewView.h"
#include "Framework/PrintAbortDlg.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"
#include "Framework/WinApp.h"

BOOL CView::DoPreparePrinting(CPrintInfo *pInfo)
{
    CWinApp *app = AfxGetApp();
    CPrintDialog *pd = pInfo->m_pPD;
    // Checked before any dialog, so that the user gets one clear message
    // instead of the system dialog's own complaint.
    if (!app || !app->GetPrinterDeviceDefaults(&pd->m_pd)) {
        AfxMessageBox(AFX_IDP_NO_PRINTER, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!pInfo->m_bPreview && !pInfo->m_bDirect) {
        pd->m_pd.nFromPage = (WORD)pInfo->GetMinPage();
        pd->m_pd.nToPage = (WORD)pInfo->GetMaxPage();
        if (app->DoPrintDialog(pd) != IDOK)
            return FALSE;
    }
    if (!pd->m_pd.hDC)
        pd->m_pd.hDC = pd->CreatePrinterDC();
    if (!pd->m_pd.hDC) {
        AfxMessageBox(AFX_IDP_FAILED_TO_PRINT, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CView::OnPreparePrinting(CPrintInfo *pInfo)
{
    return DoPreparePrinting(pInfo);
}

void CView::OnBeginPrinting(CDC *, CPrintInfo *) {}

void CView::OnPrint(CDC *pDC, CPrintInfo *)
{
    OnDraw(pDC);
}

void CView::OnEndPrinting(CDC *, CPrintInfo *) {}

void CView::OnFilePrint()
{
    PrintJob(FALSE);
}

void CView::OnFilePrintDirect()
{
    PrintJob(TRUE);
}

void CView::PrintJob(BOOL bDirect)
{
    CPrintInfo info;
    info.m_bDirect = bDirect;
    if (!OnPreparePrinting(&info))
        return;
    CDC dc;
    if (!dc.Attach(info.m_pPD->m_pd.hDC)) {
        AfxMessageBox(AFX_IDP_FAILED_TO_PRINT, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    info.m_pPD->m_pd.hDC = nullptr; // the DC is dc's now
    PrintPages(&dc, &info);
}

BOOL CView::PrintPages(CDC *pDC, CPrintInfo *pInfo)
{
    CString docName = m_pDocument ? m_pDocument->GetTitle() : CString();
    pDC->m_bPrinting = TRUE;
    OnBeginPrinting(pDC, pInfo);

    // The abort dialog stands in for the program while it prints: the
    // program's window takes no input meanwhile.
    CWnd *owner = m_hWnd ? GetTopLevelParent() : AfxGetMainWnd();
    HWND hOwner = owner ? owner->m_hWnd : nullptr;
    BOOL ownerWasEnabled = hOwner && ::IsWindowEnabled(hOwner);
    CPrintingDialog abortDlg;
    abortDlg.Create(owner, docName);
    if (ownerWasEnabled)
        ::EnableWindow(hOwner, FALSE);
    pDC->SetAbortProc(CPrintingDialog::AbortProc);

    DOCINFOA docInfo;
    ZeroMemory(&docInfo, sizeof(docInfo));
    docInfo.cbSize = sizeof(docInfo);
    docInfo.lpszDocName = docName;
    BOOL started = pDC->StartDoc(&docInfo) > 0;
    BOOL ok = started, aborted = FALSE;
    for (UINT page = pInfo->GetFromPage(); ok && page <= pInfo->GetToPage(); page++) {
        pInfo->m_nCurPage = page;
        abortDlg.SetPage(page);
        OnPrepareDC(pDC, pInfo);
        if (!pInfo->m_bContinuePrinting)
            break;
        if (pDC->StartPage() <= 0) {
            ok = FALSE;
            break;
        }
        pInfo->m_rectDraw.SetRect(0, 0, pDC->GetDeviceCaps(HORZRES), pDC->GetDeviceCaps(VERTRES));
        pDC->DPtoLP((POINT *)&pInfo->m_rectDraw, 2);
        OnPrint(pDC, pInfo);
        if (pDC->EndPage() <= 0) {
            ok = FALSE;
            break;
        }
        // Between pages the dialog gets its turn even when the driver
        // never calls the abort procedure.
        if (!CPrintingDialog::AbortProc(pDC->m_hDC, 0)) {
            aborted = TRUE;
            break;
        }
    }
    // A page the driver refused because the user cancelled in the abort
    // dialog (the driver calls the abort procedure itself) is a cancel, not
    // a failure.
    if (abortDlg.UserAborted())
        aborted = TRUE;
    if (ok && !aborted)
        ok = pDC->EndDoc() > 0;
    else if (started)
        pDC->AbortDoc();
    OnEndPrinting(pDC, pInfo);
    pDC->m_bPrinting = FALSE;

    if (ownerWasEnabled)
        ::EnableWindow(hOwner, TRUE);
    abortDlg.DestroyWindow();
    if (!ok && !aborted)
        AfxMessageBox(AFX_IDP_FAILED_TO_PRINT, MB_OK | MB_ICONEXCLAMATION);
    return ok && !aborted;
}

void CView::OnFilePrintPreview()
{
    CFrameWnd *frame = GetParentFrame();
    if (!frame || CPreviewView::FromFrame(frame))
        return;
    CPrintInfo *info = new CPrintInfo;
    info->m_bPreview = TRUE;
    if (!OnPreparePrinting(info)) {
        delete info;
        return;
    }
    // The preview owns the job from here on, also when it fails.
    CPreviewView *preview = new CPreviewView;
    if (!preview->Create(frame, this, info))
        AfxMessageBox(AFX_IDP_FAILED_TO_PRINT, MB_OK | MB_ICONEXCLAMATION);
}
