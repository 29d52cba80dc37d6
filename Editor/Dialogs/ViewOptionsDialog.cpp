/*
 * Edits a text view's option word and tab width and sends the result straight to the view, so the
 * caller has nothing left to apply after OK. Execute splits the word into check box states and a
 * caret word mode, the data exchange moves them to and from the controls, and OnOK puts the word
 * together again. With the word goes a mask of the bits the dialog answers for. One table ties
 * each check box to its bit and drives all these steps.
 */
#include "Editor/Dialogs/ViewOptionsDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "Framework/WinApp.h"

namespace {

const WORD kStatic = 0xFFFF;
const int kTabWidthMin = 1;
const int kTabWidthMax = 32;
// Position of the caret word mode in the option word: mode 2 is stored as 2 << 20, or 0x200000.
const int kCaretWordShift = 20;

// One check box: its control, the option bit it stands for, its caption and its top edge in dialog
// units. A new row also needs the count 11 raised in the array and in the three loops that use it,
// room in m_checks, and its bit in VIEWOPTIONS_DIALOG_MASK.
struct OptionCheck {
    int id;
    unsigned bit;
    const char *label;
    short y;
};
// The check boxes in their groups, top to bottom.
const OptionCheck kChecks[11] = {
    {IDC_OPTIONS_VIRTUAL_SPACE, VIEWOPT_VIRTUAL_SPACE, "&Virtuelle Darstellung", 36},
    {IDC_OPTIONS_LINEWISE, VIEWOPT_LINEWISE, "&Linienweise markieren", 46},
    {IDC_OPTIONS_PASTE_BEFORE, VIEWOPT_PLAIN_DELETE_UNDO, "Vor &Cursor einfügen", 56},
    {IDC_OPTIONS_BRACKETS, VIEWOPT_BRACKETS, "Nach Klammern suchen", 66},
    {IDC_OPTIONS_BRACKET_RANGES, VIEWOPT_BRACKET_RANGES, "Klammern bereichsweise markieren", 75},
    {IDC_OPTIONS_MARKS_TO_END, 0x200, "Marken bis zum Zeilenende", 85},
    {IDC_OPTIONS_LINE_NUMBERS, VIEWOPT_LINE_NUMBERS, "Zeilennummern anzeigen", 95},
    {IDC_OPTIONS_STOP_PUNCTUATION, VIEWOPT_STOP_BLANK_PUNCT, "Auch diversen Zeichen anhalten", 126},
    {IDC_OPTIONS_STOP_RANGE_STARTS, VIEWOPT_STOP_WORD_STARTS, "Nur am Beginn eines Bereichs anhalten", 136},
    {IDC_OPTIONS_STOP_CASE_CHANGES, VIEWOPT_STOP_CAMEL, "Auch Groß/Kleinübergängen anhalten", 146},
    {IDC_OPTIONS_UNDERSCORE_SEPARATES, VIEWOPT_UNDERSCORE_SEPARATES, "Das '_' nicht als Buchstaben betrachten", 156},
};
// In the order of the mode values, since DDX_Radio turns the position within the group into the
// mode: 0 none, 1 at the caret, 2 selected.
const int kCaretWordIds[3] = {IDC_OPTIONS_CARET_WORD_NONE, IDC_OPTIONS_CARET_WORD_CARET,
                              IDC_OPTIONS_CARET_WORD_SELECTED};

void BuildTemplate(CMemDialogTemplate &t)
{
    typedef CMemDialogTemplate T;
    // The label reaches up to the field: 51 units cut off its last letter.
    t.Add(T::Static, kStatic, "Tabulator-Breite", SS_LEFT, 10, 7, 85, 8);
    t.Add(T::Edit, IDC_OPTIONS_TAB_WIDTH, "", ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 100, 5, 48, 12);
    t.Add(T::Button, kStatic, "Diverse Einstellungen", BS_GROUPBOX, 5, 20, 155, 90);
    t.Add(T::Button, kStatic, "Wortsprünge mit Strg+Links/Rechts", BS_GROUPBOX, 5, 115, 155, 55);
    for (const OptionCheck &c : kChecks)
        t.Add(T::Button, (WORD)c.id, c.label, BS_AUTOCHECKBOX | WS_TABSTOP, 15, c.y, 140, 10);
    t.Add(T::Button, kStatic, "Wortmarkierungen", BS_GROUPBOX, 5, 175, 155, 45);
    t.Add(T::Button, IDC_OPTIONS_CARET_WORD_NONE, "Keine Worte markieren",
          BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 185, 140, 10);
    t.Add(T::Button, IDC_OPTIONS_CARET_WORD_CARET, "Das Wort beim Cursor makieren ", BS_AUTORADIOBUTTON, 15, 195,
          140, 10);
    t.Add(T::Button, IDC_OPTIONS_CARET_WORD_SELECTED, "Nur ausgewählte Worte markieren", BS_AUTORADIOBUTTON, 15,
          205, 140, 10);
    t.Add(T::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 95, 225, 50, 15);
    t.Add(T::Button, IDCANCEL, "Abbrechen", BS_PUSHBUTTON | WS_TABSTOP, 20, 225, 50, 15);
}

} // namespace

// Without the mode bits in the mask, the mode that OnOK still packs into the value is not claimed
// as the dialog's choice.
unsigned ViewOptions_SentMask(bool caretWordEnabled)
{
    return VIEWOPTIONS_DIALOG_MASK | (caretWordEnabled ? VIEWOPT_CARET_WORD_MODE : 0);
}

// Needs the caret word option on and a mode field that is not completely set; a field with all its
// bits set counts as not available.
bool ViewOptions_CaretWordEnabled(unsigned options)
{
    return (options & VIEWOPT_CARET_WORD) && (options & VIEWOPT_CARET_WORD_MODE) != VIEWOPT_CARET_WORD_MODE;
}

BEGIN_MESSAGE_MAP(CViewOptionsDialog, CDialog)
END_MESSAGE_MAP()

CViewOptionsDialog::CViewOptionsDialog() : m_view(nullptr), m_options(0), m_tabWidth(4), m_checks{}, m_caretWordMode(0)
{
}

// The members must be filled before DoModal, because OnInitDialog and the exchange both read them.
// `view` also owns the dialog and has to live until it closes, as OnOK sends to its window.
INT_PTR CViewOptionsDialog::Execute(CTextView *view, unsigned options, int tabWidth)
{
    m_view = view;
    m_options = options;
    m_tabWidth = tabWidth;
    for (int i = 0; i < 11; ++i)
        m_checks[i] = (options & kChecks[i].bit) != 0;
    m_caretWordMode = (int)((options & VIEWOPT_CARET_WORD_MODE) >> kCaretWordShift);
    CMemDialogTemplate t("Konfiguration", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 167, 246,
                         "MS Sans Serif", 8);
    BuildTemplate(t);
    InitModalIndirect(t.Get(), view);
    return DoModal();
}

BOOL CViewOptionsDialog::OnInitDialog()
{
    if (!ViewOptions_CaretWordEnabled(m_options))
        for (int id : kCaretWordIds)
            ::EnableWindow(::GetDlgItem(m_hWnd, id), FALSE);
    return CDialog::OnInitDialog();
}

void CViewOptionsDialog::DoDataExchange(CDataExchange *pDX)
{
    if (pDX->m_bSaveAndValidate) {
        BOOL ok = FALSE;
        const UINT width = ::GetDlgItemInt(m_hWnd, IDC_OPTIONS_TAB_WIDTH, &ok, FALSE);
        // An empty or unreadable field becomes 0, which OnOK's range check refuses with its own
        // message. A number too big for an int, such as 3000000000, turns negative and is refused
        // the same way.
        m_tabWidth = ok ? (int)width : 0;
    } else {
        ::SetDlgItemInt(m_hWnd, IDC_OPTIONS_TAB_WIDTH, (UINT)m_tabWidth, FALSE);
    }
    for (int i = 0; i < 11; ++i)
        DDX_Check(pDX, kChecks[i].id, m_checks[i]);
    // While the feature is unavailable, the disabled radio buttons are left unset and
    // m_caretWordMode keeps the value from Execute.
    if (ViewOptions_CaretWordEnabled(m_options))
        DDX_Radio(pDX, IDC_OPTIONS_CARET_WORD_NONE, m_caretWordMode);
}

void CViewOptionsDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (m_tabWidth < kTabWidthMin || m_tabWidth > kTabWidthMax) {
        // The text repeats kTabWidthMin and kTabWidthMax in words, so it has to change with them.
        // Returning without EndDialog keeps the dialog open for a correction.
        MessageBox("Tabulator muss zwischen 1 und 32 liegen !", AfxGetApp() ? AfxGetApp()->m_pszAppName : "",
                   MB_OK | MB_ICONSTOP);
        GotoDlgCtrl(GetDlgItem(IDC_OPTIONS_TAB_WIDTH));
        return;
    }
    // Starts from the mode and adds the checked bits only. Options the dialog does not show are
    // missing from the value, which is why the mask has to go along with it.
    unsigned value = (unsigned)m_caretWordMode << kCaretWordShift;
    for (int i = 0; i < 11; ++i)
        if (m_checks[i])
            value |= kChecks[i].bit;
    const bool caretWord = ViewOptions_CaretWordEnabled(m_options);
    ViewRequestArgs args = {(int)value, (int)ViewOptions_SentMask(caretWord), nullptr, nullptr};
    SendViewRequest(m_view->m_hWnd, VIEWREQ_SETOPTIONS, args);
    ::SendMessageA(m_view->m_hWnd, WM_VIEW_REQUEST, VIEWREQ_SETTABWIDTH, (LPARAM)m_tabWidth);
    EndDialog(IDOK);
}
