/*
 * Asks about one hit and returns the chosen button's id from DoModal. The caller sets m_view
 * first, as it is both the parent and the window whose hit is to be kept clear. Every button ends
 * in Answer.
 */
#include "Editor/Dialogs/ReplaceConfirmDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/Dialogs/SearchDialogSupport.h"
#include "Editor/View/TextView.h"

// CDialog itself handles only IDOK and IDCANCEL, so Ja and Nein need entries of their own.
BEGIN_MESSAGE_MAP(CReplaceConfirmDialog, CDialog)
    ON_BN_CLICKED(IDYES, OnYes)
    ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

INT_PTR CReplaceConfirmDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Text ändern ?", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 172, 41, "MS Sans Serif", 8);
    // The question takes the dialog's width: 115 units cut off its "?".
    t.Add(T::Static, 0xFFFF, "Text wurde gefunden, jetzt ändern ?", SS_LEFT, 5, 5, 160, 8);
    t.Add(T::Button, IDYES, "Ja", BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 20, 50, 14);
    t.Add(T::Button, IDNO, "Nein", BS_PUSHBUTTON | WS_TABSTOP, 60, 20, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", BS_PUSHBUTTON | WS_TABSTOP, 115, 20, 50, 14);
    InitModalIndirect(t.Get(), m_view);
    return CDialog::DoModal();
}

BOOL CReplaceConfirmDialog::OnInitDialog()
{
    SearchDlg_RestorePosition(m_hWnd, SEARCHDLG_CONFIRM);
    return CDialog::OnInitDialog();
}

void CReplaceConfirmDialog::OnCancel()
{
    Answer(IDCANCEL);
}

void CReplaceConfirmDialog::Answer(int id)
{
    // Moving comes before remembering: the next question then opens at the place already moved to.
    SearchDlg_PlaceClearOfHit(m_hWnd, m_view ? m_view->m_hWnd : nullptr);
    SearchDlg_RememberPosition(m_hWnd, SEARCHDLG_CONFIRM);
    EndDialog(id);
}
