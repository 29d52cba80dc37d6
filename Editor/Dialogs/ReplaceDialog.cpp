#include "Editor/Dialogs/ReplaceDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "Framework/String.h"
#include "WinKit/WideField.h"

#include <cstring>

namespace {

const WORD kStatic = 0xFFFF;

void BuildTemplate(CMemDialogTemplate &t)
{
    typedef CMemDialogTemplate T;
    const DWORD combo = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    t.Add(T::Static, kStatic, "Suche Nach :", SS_LEFT, 10, 18, 45, 8);
    t.Add(T::ComboBox, IDC_FIND_TEXT, "", combo, 60, 15, 140, 129);
    t.Add(T::Static, kStatic, "Ändern in :", SS_LEFT, 10, 39, 45, 8);
    t.Add(T::ComboBox, IDC_REPLACE_TEXT, "", combo, 60, 36, 140, 129);
    t.Add(T::Button, IDC_FIND_PATTERN_MENU, "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 205, 15, 13, 13);
    // The check boxes and the direction buttons reach up to the group boxes
    // right of them: in the dialog's font "Groß/Kleinschreibung ignorieren"
    // needs more than 113 units, and "Aufwärts" fills 40 to the last pixel.
    CSearchDialog::AddOptionChecks(t, 10, 58, 123, 115);
    t.Add(T::Button, kStatic, "Richtung", BS_GROUPBOX, 135, 70, 60, 35);
    t.Add(T::Button, IDC_FIND_BACKWARDS, "Au&fwärts", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 145, 81, 48, 8);
    t.Add(T::Button, IDC_FIND_FORWARDS, "A&bwärts", BS_AUTORADIOBUTTON, 145, 90, 48, 10);
    t.Add(T::Button, IDC_REPLACE_SCOPE, "Ersetzen in", BS_GROUPBOX | WS_GROUP, 201, 70, 80, 35);
    t.Add(T::Button, IDC_REPLACE_WHOLE_FILE, "Gesamte Datei", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 211, 80,
          63, 10);
    t.Add(T::Button, IDC_REPLACE_SELECTION, "Auswahl", BS_AUTORADIOBUTTON, 211, 90, 60, 10);
    t.Add(T::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 225, 10, 55, 15);
    t.Add(T::Button, IDCANCEL, "Abbrechen", BS_PUSHBUTTON | WS_TABSTOP, 225, 30, 55, 15);
    t.Add(T::Button, IDC_FIND_NEXT, "&Alles ändern", BS_PUSHBUTTON | WS_TABSTOP, 225, 50, 55, 15);
}

} // namespace

BEGIN_MESSAGE_MAP(CReplaceDialog, CSearchDialog)
    ON_BN_CLICKED(IDC_FIND_NEXT, OnReplaceAll)
END_MESSAGE_MAP()

CReplaceDialog::CReplaceDialog(CTextView *view)
    : CSearchDialog(view, SEARCHDLG_REPLACE), m_selectionAvailable(0), m_scope(0), m_replacement{}
{
}

INT_PTR CReplaceDialog::Execute(CTextView *view, char *text, int size, char *replacement, int replacementSize,
                                unsigned options, const char *history)
{
    Prepare(view, text, options, history);
    CopyOut(m_replacement, sizeof(m_replacement), replacement ? replacement : "");
    m_selectionAvailable = (options & VIEWOPT_REPLACE_IN_SELECTION) != 0;
    m_scope = m_selectionAvailable;
    m_confirm.m_view = view;
    CMemDialogTemplate t("Ändern", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 297, 116, "MS Sans Serif", 8);
    BuildTemplate(t);
    InitModalIndirect(t.Get(), m_pParentWnd);
    const INT_PTR result = DoModal();
    CopyOut(text, size, m_text);
    CopyOut(replacement, replacementSize, m_replacement);
    return result;
}

BOOL CReplaceDialog::OnInitDialog()
{
    if (!m_selectionAvailable) {
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_REPLACE_WHOLE_FILE), FALSE);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_REPLACE_SELECTION), FALSE);
    }
    return CSearchDialog::OnInitDialog();
}

void CReplaceDialog::DoDataExchange(CDataExchange *pDX)
{
    CSearchDialog::DoDataExchange(pDX);
    ::SendDlgItemMessageA(m_hWnd, IDC_REPLACE_TEXT, CB_LIMITTEXT, SEARCH_TEXT_SIZE - 1, 0);
    DDX_Text(pDX, IDC_REPLACE_TEXT, m_replacement, sizeof(m_replacement));
    DDX_Radio(pDX, IDC_REPLACE_WHOLE_FILE, m_scope);
}

bool CReplaceDialog::ReadReplacement(std::string &utf8)
{
    return m_view && m_view->AdmitTyped(WideField_GetText(m_hWnd, IDC_REPLACE_TEXT), utf8);
}

void CReplaceDialog::OnOK()
{
    std::string replacement;
    if (!ReadAndSendOptions() || !ReadReplacement(replacement))
        return;
    ShowWindow(SW_HIDE);
    MarkWord();
    // Backwards the next search starts before the hit anyway; forwards a
    // skipped hit is stepped over.
    const int skipMode = m_direction == 0 ? 0 : FIND_SKIP_FORWARD;
    const int scopeMode = m_scope == 1 ? FIND_IN_SAVED_SELECTION : 0;
    // The first search in the selection starts at its start (backwards at
    // its end), whichever end the caret stands at.
    int start = m_scope == 1 ? FIND_FROM_SAVED_SELECTION : 0;
    // Each question is about the match selected in the text shown: a text
    // that another program's open request brings in ends the question and
    // the run, and so does a selection or text that its requests or keys
    // changed while the question was open ("Ja" would replace what is
    // selected then): the user is told that the run ended and why.
    const CDocument *document = m_view ? m_view->GetDocument() : nullptr;
    for (bool first = true;; first = false) {
        if (!m_view || !SendFind(scopeMode | start)) {
            if (first)
                TellNotFound(MB_ICONINFORMATION);
            break;
        }
        const CTextView::SelectionMark asked = m_view->MarkSelection();
        const INT_PTR answer = CContentsDialogGuard::RunModal(document, m_confirm);
        if (answer != IDCANCEL && m_view->MarkSelection() != asked) {
            Tell("Der Text oder die Auswahl wurde während der Frage geändert. Die Fundstelle wurde nicht ersetzt, "
                 "das Ersetzen ist beendet.",
                 MB_ICONEXCLAMATION);
            break;
        }
        if (answer == IDYES) {
            SendReplace(REPLACE_CURRENT, replacement.c_str());
            start = 0;
        } else if (answer == IDNO) {
            start = skipMode;
        } else {
            break;
        }
    }
    SearchDlg_RememberPosition(m_hWnd, m_kind);
    EndDialog(IDOK);
}

void CReplaceDialog::OnReplaceAll()
{
    std::string replacement;
    if (!ReadAndSendOptions() || !ReadReplacement(replacement))
        return;
    MarkWord();
    const int count = SendReplace(
        m_scope == 1 ? REPLACE_ALL | REPLACE_RESTORE_SELECTION | REPLACE_IN_SAVED_SELECTION : REPLACE_ALL,
        replacement.c_str());
    if (const int leftLine = m_view ? m_view->ReplaceLeftLineWhole() : 0) {
        CString message;
        message.Format("Die Zeile %i kann die Ersetzungen nicht aufnehmen (zu lang, zu viele Zeilen oder zu wenig "
                       "Speicher) und bleibt, wie sie war; das Ersetzen endet dort.\n\nEs wurden  %i  "
                       "Änderung(en) durchgeführt.",
                       leftLine, count);
        Tell(message, MB_ICONEXCLAMATION);
    } else if (count) {
        CString message;
        message.Format("Es wurden  %i  Änderung(en) durchgeführt !     ", count);
        Tell(message, MB_ICONINFORMATION);
    } else {
        TellNotFound(MB_ICONINFORMATION);
    }
    GotoDlgCtrl(GetDlgItem(IDC_FIND_TEXT));
}

void CReplaceDialog::OnCancel()
{
    UpdateData(TRUE);
    SearchDlg_RememberPosition(m_hWnd, m_kind);
    EndDialog(IDCANCEL);
}
