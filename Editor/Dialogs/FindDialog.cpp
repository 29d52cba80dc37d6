/*
 * Runs the find dialog on the caller's buffer and leaves the searching to the view. Execute loads
 * text and options through Prepare, shows the dialog and copies the text back. OK and
 * "Weitersuchen" share FindAndPlace, which sends the options, marks the word and searches; they
 * differ in the search mode and in whether a hit closes the dialog.
 */
#include "Editor/Dialogs/FindDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

namespace {

const WORD kStatic = 0xFFFF;

void BuildTemplate(CMemDialogTemplate &t)
{
    typedef CMemDialogTemplate T;
    t.Add(T::Static, kStatic, "Suche Nach :", SS_LEFT, 5, 8, 45, 8);
    t.Add(T::ComboBox, IDC_FIND_TEXT, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 55, 5, 140,
          129);
    t.Add(T::Button, IDC_FIND_PATTERN_MENU, "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 200, 5, 13, 13);
    CSearchDialog::AddOptionChecks(t, 7, 23, 130, 130);
    t.Add(T::Button, kStatic, "Richtung", BS_GROUPBOX, 145, 25, 70, 45);
    // Backwards comes first because m_direction is the index in this group: 0 backwards, 1
    // forwards.
    t.Add(T::Button, IDC_FIND_BACKWARDS, "&Rückwärts", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 155, 40, 56, 8);
    t.Add(T::Button, IDC_FIND_FORWARDS, "&Vorwärts", BS_AUTORADIOBUTTON, 155, 50, 56, 10);
    t.Add(T::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 225, 5, 55, 15);
    t.Add(T::Button, IDCANCEL, "Abbrechen", BS_PUSHBUTTON | WS_TABSTOP, 225, 25, 55, 15);
    t.Add(T::Button, IDC_FIND_NEXT, "Weiter&suchen", BS_PUSHBUTTON | WS_TABSTOP, 225, 55, 55, 15);
}

} // namespace

BEGIN_MESSAGE_MAP(CFindDialog, CSearchDialog)
    ON_BN_CLICKED(IDC_FIND_NEXT, OnFindNext)
END_MESSAGE_MAP()

CFindDialog::CFindDialog(CTextView *view) : CSearchDialog(view, SEARCHDLG_FIND), m_markWordAtOpening(0) {}

INT_PTR CFindDialog::Execute(CTextView *view, char *text, int size, unsigned options, const char *history)
{
    Prepare(view, text, options, history);
    CMemDialogTemplate t("Text suchen", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 287, 77,
                         "MS Sans Serif", 8);
    BuildTemplate(t);
    InitModalIndirect(t.Get(), m_pParentWnd);
    const INT_PTR result = DoModal();
    // Copied after Abbrechen too, since OnCancel reads the fields as well; the text is cut to size
    // - 1 bytes.
    CopyOut(text, size, m_text);
    return result;
}

BOOL CFindDialog::OnInitDialog()
{
    // Kept from the options given to Prepare, so that OnCancel can tell whether the user changed
    // the box.
    m_markWordAtOpening = m_markWord;
    return CSearchDialog::OnInitDialog();
}

bool CFindDialog::FindAndPlace(int mode)
{
    // From the first attempt on, Enter means "Weitersuchen" instead of OK.
    SetDefID(IDC_FIND_NEXT);
    if (!ReadAndSendOptions())
        return false;
    // Must follow ReadAndSendOptions, which fills the text that is marked and searched for.
    MarkWord();
    if (!SendFind(mode)) {
        TellNotFound(MB_ICONSTOP);
        GotoDlgCtrl(GetDlgItem(IDC_FIND_TEXT));
        return false;
    }
    SearchDlg_PlaceClearOfHit(m_hWnd, ViewWindow());
    return true;
}

void CFindDialog::OnOK()
{
    if (!FindAndPlace(0))
        return;
    SearchDlg_RememberPosition(m_hWnd, m_kind);
    EndDialog(IDOK);
}

void CFindDialog::OnFindNext()
{
    FindAndPlace(FIND_NEXT);
}

void CFindDialog::OnCancel()
{
    UpdateData(TRUE);
    // Cancelling still passes on a changed "Wort hervorheben"; the mask limits the request to that
    // one bit, so other changes not yet sent by a search are dropped.
    if (m_markWord != m_markWordAtOpening)
        Request(VIEWREQ_SETOPTIONS, m_markWord ? (int)VIEWOPT_FIND_MARK_WORD : 0, (int)VIEWOPT_FIND_MARK_WORD);
    SearchDlg_RememberPosition(m_hWnd, m_kind);
    EndDialog(IDCANCEL);
}
