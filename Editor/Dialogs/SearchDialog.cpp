/*
 * Holds what the find and replace dialogs share: the option boxes, the search field with its
 * history and pattern menu, and the requests to the view. Prepare spreads the option word over
 * members, DoDataExchange moves these to and from the controls, and GetOptionBits packs them
 * again. The search text exists twice: m_text goes back to the caller's buffer, while m_textUtf8
 * keeps every character and is what searches send. ReadAndSendOptions fills m_textUtf8, so it must
 * succeed before MarkWord, SendFind or SendReplace is called.
 */
#include "Editor/Dialogs/SearchDialog.h"

#include "Editor/Dialogs/DropArrowImage.h"
#include "Editor/Search/FindHistory.h"
#include "WinKit/MemDialogTemplate.h"
#include "Editor/View/SearchModes.h"
#include "Editor/View/TextView.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "Framework/WinApp.h"
#include "WinKit/DlgButtonImage.h"
#include "WinKit/Subclass.h"
#include "TextLib/Utf.h"
#include "WinKit/WideField.h"

#include <cstring>

namespace {

const char *PatternErrorText(PatternError error)
{
    switch (error) {
    case PATTERN_OPEN_SET:
        return "Eine Zeichenauswahl ist nicht abgeschlossen.";
    case PATTERN_NO_MASK:
        return "Nach \\#, \\$ oder \\& fehlt die Klassenmaske.";
    case PATTERN_LONE_ESCAPE:
        return "Der Ausdruck endet mit einem einzelnen '\\'.";
    default:
        return "";
    }
}

const char *AppTitle()
{
    // Never null: without an application object or a name the title is empty.
    return AfxGetApp() && AfxGetApp()->m_pszAppName ? AfxGetApp()->m_pszAppName : "";
}

} // namespace

BEGIN_MESSAGE_MAP(CSearchDialog, CDialog)
    ON_WM_DESTROY()
    ON_BN_CLICKED(IDC_FIND_PATTERN_MENU, OnPatternMenu)
    ON_BN_CLICKED(IDC_FIND_PATTERNS, OnPatternsClicked)
    ON_CBN_EDITCHANGE(IDC_FIND_TEXT, OnSearchTextChanged)
    ON_COMMAND_RANGE(ID_PATTERN_TOKEN_FIRST, ID_PATTERN_TOKEN_LAST, OnToken)
END_MESSAGE_MAP()

CSearchDialog::CSearchDialog(CTextView *view, SearchDialogKind kind)
    : m_view(view), m_kind(kind), m_history(nullptr), m_patterns(0), m_markWord(0), m_markWordAvailable(0),
      m_wholeText(0), m_ignoreCase(0), m_wholeWords(0), m_direction(1), m_text{}
{
    m_pParentWnd = static_cast<CWnd *>(view);
}

void CSearchDialog::Prepare(CTextView *view, const char *text, unsigned options, const char *history)
{
    m_view = view;
    m_pParentWnd = static_cast<CWnd *>(view);
    m_history = history;
    // The history's entries are UTF-8: the first one goes into the field
    // with every character.
    const bool fromHistory = !(text && *text) && history && *history;
    // A text set through SetInitialUtf8 wins over the history. The assignment stops at the first
    // terminator and so takes only the first entry.
    if (fromHistory && m_initialText.empty())
        m_initialText = history;
    // The caller's text comes first, then the newest source at hand, the history's first entry in
    // ANSI, then an empty text.
    CopyOut(m_text, sizeof(m_text), fromHistory ? Search_ToAnsi(history).c_str() : text ? text : "");
    m_ignoreCase = (options & VIEWOPT_FIND_IGNORE_CASE) != 0;
    // The index of the radio button, not the bit itself: 0 is backwards, so the set bit gives 0.
    m_direction = (options & VIEWOPT_FIND_BACKWARDS) ? 0 : 1;
    m_wholeText = (options & VIEWOPT_FIND_WHOLE_TEXT) != 0;
    m_wholeWords = (options & VIEWOPT_FIND_WHOLE_WORDS) != 0;
    m_patterns = (options & VIEWOPT_FIND_PATTERNS) != 0;
    m_markWord = (options & VIEWOPT_FIND_MARK_WORD) != 0;
}

// Stacks the boxes in steps of 10 units and leaves the last one disabled until
// UpdateMarkWordEnable decides. With y = 58 the four boxes stand at 58, 68, 78 and 88, and "Wort
// hervorheben" at 98 with its own width.
void CSearchDialog::AddOptionChecks(CMemDialogTemplate &t, short x, short y, short width, short markWidth)
{
    const struct {
        WORD id;
        const char *text;
    } checks[] = {
        {IDC_FIND_IGNORE_CASE, "&Groß/Kleinschreibung ignorieren"},
        {IDC_FIND_WHOLE_TEXT, "Gesamten &Text durchsuchen"},
        {IDC_FIND_WHOLE_WORDS, "Ganze &Wörter suchen"},
        {IDC_FIND_PATTERNS, "&Regulärer Ausdruck"},
    };
    for (const auto &check : checks) {
        t.Add(CMemDialogTemplate::Button, check.id, check.text, BS_AUTOCHECKBOX | WS_TABSTOP, x, y, width, 10);
        y = (short)(y + 10);
    }
    t.Add(CMemDialogTemplate::Button, IDC_FIND_MARK_WORD, "Wort hervorheben",
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_DISABLED, x, y, markWidth, 10);
}

void CSearchDialog::CopyOut(char *buffer, int size, const char *text)
{
    // A caller may pass no buffer and then gets nothing back.
    if (!buffer || size <= 0)
        return;
    strncpy(buffer, text, (size_t)size - 1);
    // strncpy writes no terminator when the text fills the space: with size 4, "abcdef" becomes
    // "abc" only through this line.
    buffer[size - 1] = 0;
}

void CSearchDialog::SetInitialUtf8(const std::string &search, const std::string &replacement)
{
    m_initialText = search;
    m_initialReplacement = replacement;
}

// The reverse of Prepare; an option added to one must be added to the other.
unsigned CSearchDialog::GetOptionBits() const
{
    return (m_ignoreCase ? VIEWOPT_FIND_IGNORE_CASE : 0) | (m_direction == 0 ? VIEWOPT_FIND_BACKWARDS : 0) |
           (m_wholeText ? VIEWOPT_FIND_WHOLE_TEXT : 0) | (m_wholeWords ? VIEWOPT_FIND_WHOLE_WORDS : 0) |
           (m_patterns ? VIEWOPT_FIND_PATTERNS : 0) | (m_markWord ? VIEWOPT_FIND_MARK_WORD : 0);
}

HWND CSearchDialog::ViewWindow() const
{
    return m_view ? static_cast<CWnd *>(m_view)->m_hWnd : nullptr;
}

LRESULT CSearchDialog::Request(UINT code, int value, int mask, const char *text, const char *replacement)
{
    HWND view = ViewWindow();
    // Without a view window the answer is 0, which SendFind's callers take as not found.
    if (!view)
        return 0;
    ViewRequestArgs args = {value, mask, text, replacement};
    return SendViewRequest(view, code, args);
}

BOOL CSearchDialog::OnInitDialog()
{
    // The text is searched for, and the replacement goes into the text,
    // with every character typed.
    const bool replace = ::GetDlgItem(m_hWnd, IDC_REPLACE_TEXT) != nullptr;
    WideField_Make(m_hWnd, IDC_FIND_TEXT);
    if (replace)
        WideField_Make(m_hWnd, IDC_REPLACE_TEXT);
    Dlg_SetButtonImage(m_hWnd, IDC_FIND_PATTERN_MENU, Dlg_DropArrowImage());
    SearchDlg_RestorePosition(m_hWnd, m_kind);
    // The combo keeps showing its edit selection while the focus is elsewhere.
    Subclass_Install(::GetDlgItem(m_hWnd, IDC_FIND_TEXT), Subclass_ComboProc);
    HWND view = ViewWindow();
    // Must be asked before the base call, whose data exchange ends in UpdateMarkWordEnable and
    // reads this member.
    m_markWordAvailable = view && (::SendMessageA(view, WM_VIEW_REQUEST, VIEWREQ_GETOPTIONS, 0) & VIEWOPT_WORD_MARKS);
    const BOOL result = CDialog::OnInitDialog();
    // The UTF-8 texts go in after the base call, because its exchange writes the ANSI texts into
    // the same fields and would replace them.
    if (!m_initialText.empty())
        WideField_SetUtf8(m_hWnd, IDC_FIND_TEXT, m_initialText);
    if (replace && !m_initialReplacement.empty())
        WideField_SetUtf8(m_hWnd, IDC_REPLACE_TEXT, m_initialReplacement);
    return result;
}

void CSearchDialog::OnDestroy()
{
    Dlg_ReleaseButtonImage(m_hWnd, IDC_FIND_PATTERN_MENU);
    CDialog::OnDestroy();
}

void CSearchDialog::DoDataExchange(CDataExchange *pDX)
{
    HWND combo = ::GetDlgItem(m_hWnd, IDC_FIND_TEXT);
    // Fills the lists only on the way to the controls and only while the search list is empty, so
    // a later UpdateData(FALSE) does not add the entries twice.
    if (!pDX->m_bSaveAndValidate && ::SendMessageA(combo, CB_GETCOUNT, 0, 0) == 0) {
        SearchDlg_FillHistory(combo, m_history);
        if (HWND replace = ::GetDlgItem(m_hWnd, IDC_REPLACE_TEXT))
            SearchDlg_FillHistory(replace, m_history);
    }
    ::SendMessageA(combo, CB_LIMITTEXT, SEARCH_TEXT_SIZE - 1, 0);
    DDX_Text(pDX, IDC_FIND_TEXT, m_text, sizeof(m_text));
    DDX_Check(pDX, IDC_FIND_IGNORE_CASE, m_ignoreCase);
    DDX_Check(pDX, IDC_FIND_WHOLE_TEXT, m_wholeText);
    DDX_Check(pDX, IDC_FIND_WHOLE_WORDS, m_wholeWords);
    DDX_Check(pDX, IDC_FIND_PATTERNS, m_patterns);
    DDX_Check(pDX, IDC_FIND_MARK_WORD, m_markWord);
    DDX_Radio(pDX, IDC_FIND_BACKWARDS, m_direction);
    // Comes after the exchange because it reads the check box and the field, not the members.
    if (!pDX->m_bSaveAndValidate)
        UpdateMarkWordEnable();
}

void CSearchDialog::UpdateMarkWordEnable()
{
    // Asks the control, since m_patterns lags behind a click until the next UpdateData(TRUE).
    const bool patterns = ::IsDlgButtonChecked(m_hWnd, IDC_FIND_PATTERNS) == BST_CHECKED;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_FIND_MARK_WORD),
                   SearchDlg_MarkWordEnabled(m_markWordAvailable != 0, patterns,
                                             WideField_GetText(m_hWnd, IDC_FIND_TEXT)));
}

void CSearchDialog::OnPatternsClicked()
{
    UpdateMarkWordEnable();
}

void CSearchDialog::OnSearchTextChanged()
{
    UpdateMarkWordEnable();
}

void CSearchDialog::OnPatternMenu()
{
    SearchDlg_ShowPatternMenu(this, IDC_FIND_PATTERN_MENU);
}

void CSearchDialog::OnToken(UINT id)
{
    SearchDlg_InsertTokenIntoCombo(m_hWnd, IDC_FIND_TEXT, (int)id);
    // A token only has its meaning in a pattern, so inserting one switches patterns on, in the
    // member and in the box.
    m_patterns = 1;
    ::CheckDlgButton(m_hWnd, IDC_FIND_PATTERNS, BST_CHECKED);
    // Called here because CheckDlgButton sends no click and OnPatternsClicked therefore does not
    // run.
    UpdateMarkWordEnable();
}

bool CSearchDialog::ReadAndSendOptions()
{
    if (!UpdateData(TRUE))
        return false;
    // Sent before the text is checked, so the options reach the view even when the text is empty
    // or the pattern malformed. The mask also names the bits of cleared boxes, which lets them be
    // switched off.
    Request(VIEWREQ_SETOPTIONS, (int)GetOptionBits(), (int)(VIEWOPT_FIND_BITS | VIEWOPT_FIND_MARK_WORD));
    // Read from the field itself, as m_text holds only the ANSI form.
    m_textUtf8 = WideField_GetUtf8(m_hWnd, IDC_FIND_TEXT);
    if (m_textUtf8.empty()) {
        ::MessageBeep(MB_ICONASTERISK);
        return false;
    }
    if (m_patterns) {
        // A malformed pattern is named here instead of finding nothing.
        SearchPattern pattern;
        // Compiled just for the check; the object is dropped and the view receives the text.
        if (!pattern.Compile(m_textUtf8.c_str(), (int)m_textUtf8.size())) {
            CString message;
            message.Format("Der Suchausdruck ist fehlerhaft:\n%s", PatternErrorText(pattern.Error()));
            Tell(message, MB_ICONSTOP);
            GotoDlgCtrl(GetDlgItem(IDC_FIND_TEXT));
            return false;
        }
    }
    return true;
}

void CSearchDialog::MarkWord()
{
    // Tested again because a disabled box can still be checked, which leaves m_markWord set
    // although the text or the pattern mode rules marking out.
    if (!m_markWord || !SearchDlg_MarkWordEnabled(true, m_patterns != 0, Utf8_ToUtf16String(m_textUtf8)))
        return;
    Request(VIEWREQ_MARKWORD,
            MARKWORD_UTF8 | (m_ignoreCase ? MARKWORD_IGNORE_CASE : 0) | (m_wholeWords ? MARKWORD_WHOLE_WORDS : 0), 0,
            m_textUtf8.c_str());
}

int CSearchDialog::SendFind(int mode)
{
    CWaitCursor wait;
    // FIND_UTF8 goes with every mode because the text sent is always m_textUtf8. The callers read
    // 0 as no hit.
    return (int)Request(VIEWREQ_FIND, mode | FIND_UTF8, 0, m_textUtf8.c_str());
}

int CSearchDialog::SendReplace(int mode, const char *replacement)
{
    CWaitCursor wait;
    // The replacement must be UTF-8 like the search text, as the one flag is sent for the request.
    // OnReplaceAll shows the result as the number of changes.
    return (int)Request(VIEWREQ_REPLACE, mode | REPLACE_UTF8, 0, m_textUtf8.c_str(), replacement);
}

void CSearchDialog::Tell(const char *text, UINT icon)
{
    MessageBox(text, AppTitle(), MB_OK | icon);
}

void CSearchDialog::TellNotFound(UINT icon)
{
    Tell("Text wurde nicht gefunden !", icon);
}
