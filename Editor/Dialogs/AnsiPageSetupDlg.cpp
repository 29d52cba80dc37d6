/*
 * Edits a page setup record in a modal dialog: header, footer, margins, lines per page and print
 * options. DoModal turns the record into strings and check states, DoDataExchange moves these to
 * and from the controls, and OnOK checks the numbers before it writes anything back, so a
 * cancelled or refused dialog leaves the record as it was. The two arrow buttons open a menu of
 * field codes; the chosen command comes back to OnInsertField, which puts the code into the edit
 * that m_fieldTarget names.
 */
#include "Editor/Dialogs/AnsiPageSetupDlg.h"

#include "Editor/Dialogs/DropArrowImage.h"
#include "WinKit/MemDialogTemplate.h"

#include "Framework/DataExchange.h"
#include "Framework/Edit.h"
#include "Framework/Menu.h"
#include "Framework/WinApp.h"

#include "TextLib/NumParse.h"
#include "WinKit/DlgButtonImage.h"

namespace {

// Limits typing in the header and footer edits and sizes the buffer in OnInsertField, so the two
// must stay in step.
const int kTextLimit = 255;
const WORD kStatic = 0xFFFF; // labels and group boxes

// Controls of the seven check states, in the order of their flag bits.
const int kCheckIds[7] = {IDC_PAGE_BLACK_WHITE, IDC_PAGE_GREY,      IDC_PAGE_COLOR,     IDC_PAGE_WRAP,
                          IDC_PAGE_SAME_FONT,   IDC_PAGE_FRAME,     IDC_PAGE_FILL_FRAME};

// One item of the field menu: the label shown and the text it inserts.
struct FieldItem {
    const char *label;
    const char *code;
    bool word; // stands apart from its neighbours by blanks
};
// Indexed by command minus ID_PAGE_FIELD_FIRST, so the order must follow the command ids. The code
// for a new line is a backslash and an n, two characters, not a line break.
const FieldItem kFields[ID_PAGE_FIELD_LAST - ID_PAGE_FIELD_FIRST + 1] = {
    {"&Dateiname", "&D", true},         {"Dateiname und &Pfad", "&P", true}, {"&Benutzername", "&U", false},
    {"&Seitennummer", "Seite &N", true}, {"Seiten&anzahl", "&M", false},     {"Da&tum", "&T", true},
    {"&Zeit", "&Z", true},               {"&Neue Zeile", "\\n", false},      {"&Linksbündig", "&L", false},
    {"&Rechtsbündig", "&R", false},      {"Zent&riert", "&C", true},
};
// Separators follow these items of the menu.
const int kSeparatorsAfter[] = {ID_PAGE_FIELD_FIRST + 2, ID_PAGE_FIELD_FIRST + 7};

void BuildTemplate(CMemDialogTemplate &t)
{
    typedef CMemDialogTemplate T;
    const DWORD number = ES_NUMBER | WS_BORDER | WS_TABSTOP;
    t.Add(T::Button, IDOK, "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 195, 9, 55, 15);
    t.Add(T::Button, IDCANCEL, "Abbrechen", BS_PUSHBUTTON | WS_TABSTOP, 195, 29, 55, 15);
    t.Add(T::Edit, IDC_PAGE_HEADER, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 45, 10, 115, 12);
    // The button has no text; OnInitDialog gives it its arrow image.
    t.Add(T::Button, IDC_PAGE_HEADER_FIELDS, "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 170, 9, 15, 15);
    t.Add(T::Edit, IDC_PAGE_FOOTER, "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 45, 30, 115, 12);
    t.Add(T::Button, IDC_PAGE_FOOTER_FIELDS, "", BS_PUSHBUTTON | BS_BITMAP | WS_TABSTOP, 170, 29, 15, 15);
    t.Add(T::Edit, IDC_PAGE_LINES, "", number, 45, 50, 50, 12);
    t.Add(T::Button, IDC_PAGE_WRAP, "Autom. Zeilenumbruch an Seitenrand", BS_AUTOCHECKBOX | WS_TABSTOP, 13, 73, 135,
          10);
    t.Add(T::Button, IDC_PAGE_FRAME, "Rahmen drucken", BS_AUTOCHECKBOX | WS_TABSTOP, 174, 53, 71, 10);
    t.Add(T::Button, IDC_PAGE_FILL_FRAME, "Rahmen füllen ", BS_AUTOCHECKBOX | WS_TABSTOP, 174, 64, 63, 10);
    t.Add(T::Button, IDC_PAGE_SAME_FONT, "Gleiche Schriftart", BS_AUTOCHECKBOX | WS_TABSTOP, 174, 75, 70, 10);
    t.Add(T::Edit, IDC_PAGE_TOP, "", number, 46, 101, 35, 12);
    t.Add(T::Edit, IDC_PAGE_BOTTOM, "", number, 46, 116, 35, 12);
    t.Add(T::Edit, IDC_PAGE_LEFT, "", number, 116, 101, 35, 12);
    t.Add(T::Edit, IDC_PAGE_RIGHT, "", number, 116, 116, 35, 12);
    // WS_GROUP starts the radio group, and the one on the margins group box below ends it. Within
    // these bounds checking one colour mode clears the other two.
    t.Add(T::Button, IDC_PAGE_BLACK_WHITE, "Schwarz/Weis", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 181, 101, 60,
          10);
    t.Add(T::Button, IDC_PAGE_GREY, "Graustufen", BS_AUTORADIOBUTTON, 181, 111, 60, 10);
    t.Add(T::Button, IDC_PAGE_COLOR, "Farbe", BS_AUTORADIOBUTTON, 181, 121, 60, 10);
    t.Add(T::Button, kStatic, "Ränder (mm)", BS_GROUPBOX | WS_GROUP, 11, 91, 149, 45);
    t.Add(T::Static, kStatic, "Oben", SS_LEFT, 19, 104, 18, 8);
    t.Add(T::Static, kStatic, "Unten", SS_LEFT, 19, 118, 20, 8);
    t.Add(T::Static, kStatic, "Links", SS_LEFT, 89, 104, 18, 8);
    t.Add(T::Static, kStatic, "Rechts", SS_LEFT, 89, 118, 24, 8);
    t.Add(T::Button, kStatic, "Druckfarbe", BS_GROUPBOX, 171, 91, 80, 45);
    t.Add(T::Static, kStatic, "Kopfzeile:", SS_LEFT, 10, 12, 32, 8);
    t.Add(T::Static, kStatic, "Zeilen:", SS_LEFT, 11, 51, 22, 8);
    t.Add(T::Static, kStatic, "Fusszeile:", SS_LEFT, 10, 32, 32, 8);
}

// Reads a number field into `value`: false when its number lies outside
// low to high, or fits no int at all (it is refused, not wrapped).
bool ReadInRange(const char *text, int low, int high, int &value)
{
    int read = 0;
    if (!Num_ParseIntCheckedA(text, 0, &read) || read < low || read > high)
        return false;
    // Reached only on success, so a refused number leaves the caller's value alone. Both bounds
    // are allowed values.
    value = read;
    return true;
}

} // namespace

// Inserting "&D" at position 1 of "AB" gives "A &D B" with the caret at 4, right behind the code
// and before the added blank. At either end of the text, or next to an existing blank, no blank is
// added on that side.
std::string PageSetup_InsertField(const std::string &text, int position, int command, int &caret)
{
    // A command outside the menu's range returns the text and position unchanged, which also
    // guards the table index below.
    if (command < ID_PAGE_FIELD_FIRST || command > ID_PAGE_FIELD_LAST) {
        caret = position;
        return text;
    }
    const FieldItem &field = kFields[command - ID_PAGE_FIELD_FIRST];
    size_t at = position < 0 ? 0 : (size_t)position;
    if (at > text.size())
        at = text.size();
    std::string before = text.substr(0, at), after = text.substr(at);
    std::string code = field.code;
    if (field.word && !before.empty() && before.back() != ' ')
        code.insert(code.begin(), ' ');
    std::string result = before + code;
    caret = (int)result.size();
    if (field.word && !after.empty() && after[0] != ' ')
        result += ' ';
    return result + after;
}

// Exactly one of the three colour modes comes out checked, the lowest set bit winning: 0 and 3
// give black and white, 6 gives grey, 4 gives colour. The other four states are independent bits.
void PageSetup_FlagsToChecks(int flags, int checks[7])
{
    checks[0] = (flags & PRINT_BLACK_WHITE) || !(flags & 7) ? 1 : 0;
    checks[1] = (flags & 3) == PRINT_GREY ? 1 : 0;
    checks[2] = (flags & 7) == PRINT_COLOR ? 1 : 0;
    for (int i = 3; i < 7; ++i)
        checks[i] = (flags >> i) & 1;
}

// Builds the flags from bits 0 to 6 alone. Flags of 0 come back as 1, because no colour mode at
// all is shown as black and white.
int PageSetup_ChecksToFlags(const int checks[7])
{
    int flags = 0;
    for (int i = 0; i < 7; ++i)
        if (checks[i])
            flags |= 1 << i;
    return flags;
}

BEGIN_MESSAGE_MAP(CAnsiPageSetupDlg, CDialog)
    ON_WM_DESTROY()
    ON_COMMAND(IDC_PAGE_HEADER_FIELDS, OnHeaderFields)
    ON_COMMAND(IDC_PAGE_FOOTER_FIELDS, OnFooterFields)
    ON_COMMAND_RANGE(ID_PAGE_FIELD_FIRST, ID_PAGE_FIELD_LAST, OnInsertField)
END_MESSAGE_MAP()

CAnsiPageSetupDlg::CAnsiPageSetupDlg(CWnd *pParent)
    : m_pRecord(nullptr), m_checks{}, m_fieldTarget(0)
{
    m_pParentWnd = pParent;
}

INT_PTR CAnsiPageSetupDlg::DoModal(PrintSettings &record)
{
    // Kept as a pointer for OnOK to write through, so the record must outlive the dialog. The
    // texts may be null and are then shown as empty.
    m_pRecord = &record;
    m_header = record.header ? record.header : "";
    m_footer = record.footer ? record.footer : "";
    // The numbers are exchanged as text so that CheckValues can parse them and report errors with
    // its own messages.
    m_top.Format("%i", record.topMargin);
    m_left.Format("%i", record.leftMargin);
    m_right.Format("%i", record.rightMargin);
    m_bottom.Format("%i", record.bottomMargin);
    m_lines.Format("%i", record.linesPerPage);
    PageSetup_FlagsToChecks(record.flags, m_checks);

    CMemDialogTemplate t("Seite einrichten", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 262, 141,
                         "MS Sans Serif", 8);
    BuildTemplate(t);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CAnsiPageSetupDlg::OnInitDialog()
{
    Dlg_SetButtonImage(m_hWnd, IDC_PAGE_HEADER_FIELDS, Dlg_DropArrowImage());
    Dlg_SetButtonImage(m_hWnd, IDC_PAGE_FOOTER_FIELDS, Dlg_DropArrowImage());
    // The base class runs UpdateData(FALSE), which fills the controls from the members set in
    // DoModal.
    return CDialog::OnInitDialog();
}

// WM_DESTROY reaches the dialog while its child windows still exist, so the buttons can still be
// addressed here.
void CAnsiPageSetupDlg::OnDestroy()
{
    Dlg_ReleaseButtonImage(m_hWnd, IDC_PAGE_HEADER_FIELDS);
    Dlg_ReleaseButtonImage(m_hWnd, IDC_PAGE_FOOTER_FIELDS);
    CDialog::OnDestroy();
}

void CAnsiPageSetupDlg::DoDataExchange(CDataExchange *pDX)
{
    ::SendDlgItemMessageA(m_hWnd, IDC_PAGE_HEADER, EM_LIMITTEXT, kTextLimit, 0);
    ::SendDlgItemMessageA(m_hWnd, IDC_PAGE_FOOTER, EM_LIMITTEXT, kTextLimit, 0);
    DDX_Text(pDX, IDC_PAGE_HEADER, m_header);
    DDX_Text(pDX, IDC_PAGE_FOOTER, m_footer);
    DDX_Text(pDX, IDC_PAGE_TOP, m_top);
    DDX_Text(pDX, IDC_PAGE_LEFT, m_left);
    DDX_Text(pDX, IDC_PAGE_RIGHT, m_right);
    DDX_Text(pDX, IDC_PAGE_BOTTOM, m_bottom);
    DDX_Text(pDX, IDC_PAGE_LINES, m_lines);
    // Each radio button is exchanged as a check state of its own, not as an index into the group,
    // which matches the one-bit-per-control layout of the flags.
    for (int i = 0; i < 7; ++i)
        DDX_Check(pDX, kCheckIds[i], m_checks[i]);
}

// Returns 0 when all fields are valid, otherwise the id of the first bad control after telling the
// user. After a failure `values` may be partly filled, so it is to be used only on 0.
int CAnsiPageSetupDlg::CheckValues(PageValues &values)
{
    const struct {
        int id;
        const CString *text;
        int *value;
    } margins[] = {{IDC_PAGE_TOP, &m_top, &values.top},
                   {IDC_PAGE_BOTTOM, &m_bottom, &values.bottom},
                   {IDC_PAGE_LEFT, &m_left, &values.left},
                   {IDC_PAGE_RIGHT, &m_right, &values.right}};
    const char *title = AfxGetApp() ? AfxGetApp()->m_pszAppName : "";
    for (const auto &margin : margins) {
        if (!ReadInRange(*margin.text, 0, PRINT_MARGIN_MAX, *margin.value)) {
            MessageBox("Die Ränder müssen zwischen 0 und 100 mm liegen !", title, MB_OK | MB_ICONSTOP);
            return margin.id;
        }
    }
    if (!ReadInRange(m_lines, PRINT_LINES_MIN, PRINT_LINES_MAX, values.lines)) {
        MessageBox("Die Zeilenanzahl muss zwischen 20 und 250 liegen !", title, MB_OK | MB_ICONSTOP);
        return IDC_PAGE_LINES;
    }
    return 0;
}

void CAnsiPageSetupDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    PageValues values = {};
    int failed = CheckValues(values);
    if (failed) {
        // The dialog stays open with the focus in the offending field.
        GotoDlgCtrl(GetDlgItem(failed));
        return;
    }
    PrintSettings &record = *m_pRecord;
    record.topMargin = values.top;
    record.bottomMargin = values.bottom;
    record.leftMargin = values.left;
    record.rightMargin = values.right;
    record.linesPerPage = values.lines;
    record.flags = PageSetup_ChecksToFlags(m_checks);
    PrintSettings_SetText(record.header, m_header);
    PrintSettings_SetText(record.footer, m_footer);
    EndDialog(IDOK);
}

void CAnsiPageSetupDlg::OnHeaderFields()
{
    // Must be set before the menu opens: the command that comes back names the field but not the
    // edit it is for.
    m_fieldTarget = 0;
    ShowFieldMenu(IDC_PAGE_HEADER_FIELDS);
}

void CAnsiPageSetupDlg::OnFooterFields()
{
    m_fieldTarget = 1;
    ShowFieldMenu(IDC_PAGE_FOOTER_FIELDS);
}

// The menu is tracked without TPM_RETURNCMD, so a choice arrives as WM_COMMAND and goes through
// the command range to OnInsertField. Closing it without a choice sends no command.
void CAnsiPageSetupDlg::ShowFieldMenu(int buttonId)
{
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    for (int id = ID_PAGE_FIELD_FIRST; id <= ID_PAGE_FIELD_LAST; ++id) {
        menu.AppendMenu(MF_STRING, id, kFields[id - ID_PAGE_FIELD_FIRST].label);
        for (int after : kSeparatorsAfter)
            if (id == after)
                menu.AppendMenu(MF_SEPARATOR);
    }
    RECT button;
    ::GetWindowRect(::GetDlgItem(m_hWnd, buttonId), &button);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON, button.right, button.top, this);
}

void CAnsiPageSetupDlg::OnInsertField(UINT nID)
{
    HWND edit = ::GetDlgItem(m_hWnd, m_fieldTarget ? IDC_PAGE_FOOTER : IDC_PAGE_HEADER);
    char text[kTextLimit + 1] = "";
    ::GetWindowTextA(edit, text, sizeof(text));
    // Only the start of the selection is asked for: the code goes in front of selected text and
    // does not replace it.
    DWORD start = 0;
    ::SendMessageA(edit, EM_GETSEL, (WPARAM)&start, 0);
    int caret = 0;
    // Works on the text in the control; m_header and m_footer get it when OnOK calls
    // UpdateData(TRUE).
    std::string joined = PageSetup_InsertField(text, (int)start, (int)nID, caret);
    ::SetWindowTextA(edit, joined.c_str());
    // The focus first: moving it into an edit selects the whole text.
    GotoDlgCtrl(CWnd::FromHandle(edit));
    ::SendMessageA(edit, EM_SETSEL, caret, caret);
}
