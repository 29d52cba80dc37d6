/*
 * Runs the modeless window through which a user can cancel a print job. Create registers the
 * object in s_pActive, because AbortProc is a static callback and finds the dialog only through
 * that pointer. AbortProc dispatches waiting messages, so a click on the button reaches OnCancel,
 * which sets m_bUserAbort; the loop then stops and AbortProc returns FALSE.
 */
#include "Framework/PrintAbortDlg.h"

#include "Framework/AfxRes.h"
#include "Framework/String.h"
#include "Framework/UserCommand.h"

CPrintingDialog *CPrintingDialog::s_pActive = nullptr;

CPrintingDialog::CPrintingDialog() : m_bUserAbort(FALSE) {}

CPrintingDialog::~CPrintingDialog()
{
    // An object whose Create failed was never registered and must leave the pointer of another
    // dialog alone.
    if (s_pActive == this)
        s_pActive = nullptr;
    DestroyWindow();
}

BOOL CPrintingDialog::Create(CWnd *pParentWnd, const char *pszDocName)
{
    if (!CDialog::Create(AFX_IDD_PRINTING, pParentWnd))
        return FALSE;
    s_pActive = this;
    SetDlgItemText(AFX_IDC_PRINT_DOCNAME, pszDocName);
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

void CPrintingDialog::SetPage(UINT nPage)
{
    if (!m_hWnd)
        return;
    CString format, text;
    if (format.LoadString(AFX_IDS_PRINTPAGENUM))
        text.Format(format, nPage);
    SetDlgItemText(AFX_IDC_PRINT_PAGENUM, text);
    UpdateWindow();
}

void CPrintingDialog::OnCancel()
{
    // The loop ends the job at the next page boundary; the dialog stays
    // until then.
    m_bUserAbort = TRUE;
    if (m_hWnd)
        GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
}

BOOL CALLBACK CPrintingDialog::AbortProc(HDC, int)
{
    MSG msg;
    // The flag is tested before a message is taken, so what follows the cancelling click stays
    // queued.
    while ((!s_pActive || !s_pActive->m_bUserAbort) && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        UserCommand_NoteTaken(msg);
        if (msg.message == WM_QUIT) {
            // The application's loop still has to see it.
            ::PostQuitMessage((int)msg.wParam);
            return FALSE;
        }
        // A message that IsDialogMessageA has handled must not be dispatched a second time.
        if (!s_pActive || !s_pActive->m_hWnd || !::IsDialogMessageA(s_pActive->m_hWnd, &msg)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
    }
    return !s_pActive || !s_pActive->m_bUserAbort;
}
