// CDialog: a dialog box from a template resource or from a template in
// memory (DLGTEMPLATE or DLGTEMPLATEEX), run modal by DoModal, which keeps its
// own message loop and disables the owner meanwhile, or created modeless.
#pragma once

#include "Framework/Wnd.h"

// The window the user works in, which owns the dialogs and message boxes
// that have no other owner: the main window, or, while a modal dialog
// disables it, that dialog (or the box it opened); without a main window,
// the active window.
HWND AfxWorkingWindow();
// The window the user works in over `owner` while a modal dialog disables
// it: its last active popup, or a dialog shown over it that was not active
// yet (over a disabled one, the one that dialog shows); null when none.
HWND AfxModalPopup(HWND owner);

class CDocument;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    // A null parent means the application's main window owns the dialog.
    explicit CDialog(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    explicit CDialog(const char *pszTemplateName, CWnd *pParentWnd = nullptr);

    CWnd *m_pParentWnd;
    const char *m_lpszTemplateName; // resource name or MAKEINTRESOURCE id
    UINT m_nIDHelp;

    // Makes DoModal use a template in memory; the template must stay valid
    // while the dialog runs.
    BOOL InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd = nullptr);
    BOOL InitModalIndirect(HGLOBAL hDialogTemplate, CWnd *pParentWnd = nullptr);

    // Runs the dialog: the result given to EndDialog, or -1 when the dialog
    // could not be created.
    virtual INT_PTR DoModal();

    // Modeless creation.
    BOOL Create(UINT nIDTemplate, CWnd *pParentWnd = nullptr);
    BOOL Create(const char *pszTemplateName, CWnd *pParentWnd = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd *pParentWnd = nullptr);

    // The base fills the controls (UpdateData(FALSE)) and asks for the
    // default focus (TRUE).
    virtual BOOL OnInitDialog();
    // The base reads and validates the controls and ends with IDOK; a failed
    // field keeps the dialog open.
    virtual void OnOK();
    virtual void OnCancel();
    // Ends the modal loop with nResult; while a modal run is ending, later
    // calls do not change the result.
    void EndDialog(int nResult);
    // Ends the dialog while it runs as its cancel button would; nothing
    // when it does not run.  The base sends IDCANCEL to its window; the
    // system's dialogs, whose window is not the object's, end their own.
    virtual void CancelRunning();

    void GotoDlgCtrl(CWnd *pWndCtrl);
    void SetDefID(UINT nID);
    DWORD GetDefID() const;
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;

    BOOL PreTranslateMessage(MSG *pMsg) override;

protected:
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    // The window that owns the dialog while it runs modal: the parent's
    // top-level window, else the window the user works in.
    HWND ModalOwner() const;
    DECLARE_MESSAGE_MAP()

private:
    LPCDLGTEMPLATE LoadTemplate() const;
    BOOL CreateFromTemplate(LPCDLGTEMPLATE lpTemplate, HWND hWndParent);
    void RunModalLoop();

    LPCDLGTEMPLATE m_lpDialogTemplate;
    BOOL m_bInModal;
    BOOL m_bEndModal;
    int m_nModalResult;
};

// CContentsDialogGuard: keeps a dialog that works on a document's contents
// (holds words, lines or positions of them, or acts on them once it is
// confirmed) from outliving those contents.  While the guard lives,
// EndAll for its document (called when the document's contents go) ends
// the dialog as its cancel would, and ContentsGone() tells the code that
// ran it that what the dialog was opened for is no longer there.  A guard
// without a dialog only notes that the contents went.  Guards nest: they
// end in the order opposite to their making, as the dialogs do.
class CContentsDialogGuard {
public:
    CContentsDialogGuard(const CDocument *document, CDialog *dialog);
    ~CContentsDialogGuard();
    CContentsDialogGuard(const CContentsDialogGuard &) = delete;
    CContentsDialogGuard &operator=(const CContentsDialogGuard &) = delete;

    bool ContentsGone() const { return m_gone; }

    // The document's contents go: every guard of it notes that, and ends
    // its dialog, the innermost first.
    static void EndAll(const CDocument *document);

    // Runs the dialog modal on the document's contents: its result, or
    // IDCANCEL when the contents went while it ran.
    static INT_PTR RunModal(const CDocument *document, CDialog &dialog);

private:
    const CDocument *m_document;
    CDialog *m_dialog;
    CContentsDialogGuard *m_outer; // the guard made before this one
    bool m_gone = false;
};
