// CPrintingDialog: the modeless dialog shown while a document prints, with
// the document's name, the page being printed and "Abbrechen".  Its abort
// procedure keeps the dialog working between pages and tells the print loop
// (and the printer driver) when the user cancelled.  One job prints at a time.
#pragma once

#include "Framework/Dialog.h"

class CPrintingDialog : public CDialog {
public:
    CPrintingDialog();
    ~CPrintingDialog() override;

    // Shows the dialog owned by pParentWnd for the named document.
    BOOL Create(CWnd *pParentWnd, const char *pszDocName);
    // Shows "Seite n".
    void SetPage(UINT nPage);
    BOOL UserAborted() const { return m_bUserAbort; }
    // The dialog of the job printing now, null when none prints.
    static CPrintingDialog *Active() { return s_pActive; }

    // Handles the messages waiting in the queue; FALSE once the user
    // cancelled (or the application is quitting).
    static BOOL CALLBACK AbortProc(HDC hDC, int nCode);

    void OnCancel() override;

private:
    BOOL m_bUserAbort;
    static CPrintingDialog *s_pActive;
};
