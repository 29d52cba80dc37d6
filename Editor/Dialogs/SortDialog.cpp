/*
 * Builds the sort options dialog in memory, keeps its choices in the registry and converts the
 * column field between text and a packed number. OnInitDialog loads the stored values into the
 * members before the base class passes them to the controls through DoDataExchange. OnOK goes the
 * other way: controls to members, text to columnNumbers, members to the registry, and only then
 * does the dialog end. Text that does not parse keeps it open.
 */
#include "Editor/Dialogs/SortDialog.h"

#include "Editor/Dialogs/DialogKey.h"
#include "WinKit/MemDialogTemplate.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "WinKit/MsgBox.h"

#include <cctype>
#include <cstdio>

namespace {

const char kKey[] = "SortDialog";
const WORD kStatic = 0xFFFF;

} // namespace

CString SortColumns_Format(unsigned columns)
{
    char text[32];
    // The low byte is written even when it is 0; the loop then runs while higher bytes remain.
    // 0x050001 gives "1, 0, 5", and 0 gives "0". The longest text, four times 255, takes 18
    // characters.
    int length = sprintf(text, "%u", columns & 0xFF);
    for (columns >>= 8; columns; columns >>= 8)
        length += sprintf(text + length, ", %u", columns & 0xFF);
    return CString(text);
}

bool SortColumns_Parse(const char *text, unsigned &columns)
{
    unsigned parsed = 0;
    // isdigit needs values of unsigned char; a negative char, such as an umlaut, would be out of
    // its range.
    const unsigned char *p = (const unsigned char *)text;
    while (*p && !isdigit(*p))
        ++p;
    // "1, 3, 5" gives 1, 3 and 5, then 0 at the end of the text, packed as 0x050301. Numbers after
    // the fourth are not looked at.
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            while (isdigit(*p))
                ++p;
            while (*p && !isdigit(*p))
                ++p;
        }
        unsigned number = 0;
        // Stops as soon as the number exceeds the limit, so it never grows beyond 2559 and a long
        // row of digits cannot overflow. p stays at the first digit; the next round skips the
        // rest.
        for (const unsigned char *digit = p; isdigit(*digit) && number <= SORT_COLUMN_MAX; ++digit)
            number = number * 10 + (*digit - '0');
        if (number > SORT_COLUMN_MAX)
            return false;
        parsed |= number << (8 * i);
    }
    columns = parsed;
    return true;
}

BEGIN_MESSAGE_MAP(CSortDialog, CDialog)
    ON_BN_CLICKED(IDC_SORT_NO_COLUMNS, OnColumnModeClicked)
    ON_BN_CLICKED(IDC_SORT_WORD, OnColumnModeClicked)
    ON_BN_CLICKED(IDC_SORT_COMMA, OnColumnModeClicked)
    ON_BN_CLICKED(IDC_SORT_SEMICOLON, OnColumnModeClicked)
    ON_BN_CLICKED(IDC_SORT_TAB, OnColumnModeClicked)
END_MESSAGE_MAP()

CSortDialog::CSortDialog(CWnd *pParent) : CDialog(IDD_SORT, pParent) {}

CSortDialog::~CSortDialog() {}

INT_PTR CSortDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Zeilen sortieren", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 186, 154, "MS Sans Serif", 8);
    t.Add(T::Button, kStatic, "Allgemeines", BS_GROUPBOX, 5, 5, 175, 50);
    t.Add(T::Button, IDC_SORT_CASE, "Groß- / Kleinbuchstaben beachten", WS_TABSTOP | BS_AUTOCHECKBOX, 15, 17, 160, 10);
    t.Add(T::Button, IDC_SORT_INVERT, "Sortierreihenfolge invertieren", WS_TABSTOP | BS_AUTOCHECKBOX, 15, 27, 160, 10);
    t.Add(T::Button, IDC_SORT_NATURAL, "Zahlen und Spezialzeichen  berücksichtigen", WS_TABSTOP | BS_AUTOCHECKBOX,
          15, 37, 160, 10);
    t.Add(T::Button, kStatic, "Spaltenoptionen", BS_GROUPBOX, 5, 60, 175, 65);
    const struct {
        WORD id;
        const char *text;
    } modes[] = {
        {IDC_SORT_NO_COLUMNS, "Keine Spalten"},
        {IDC_SORT_WORD, "Beim N-ten Wort beginnen"},
        {IDC_SORT_COMMA, "Spalten mit ',' getrennt"},
        {IDC_SORT_SEMICOLON, "Spalten mit ';' getrennt"},
        {IDC_SORT_TAB, "Spalten mit '\\t' getrennt"},
    };
    // The order of the buttons defines columnMode, because DDX_Radio counts from the first one.
    // WS_GROUP on that button opens the group and WS_GROUP on the label after the loop closes it.
    for (int i = 0; i < 5; ++i)
        t.Add(T::Button, modes[i].id, modes[i].text, BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 15,
              (short)(70 + 10 * i), 105, 10);
    t.Add(T::Static, kStatic, "Spalten :", SS_LEFT | WS_GROUP, 125, 95, 45, 8);
    t.Add(T::Edit, IDC_SORT_COLUMNS, "", WS_BORDER | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL, 125, 105, 45, 14);
    t.Add(T::Button, IDOK, "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 35, 130, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 95, 130, 50, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CSortDialog::OnInitDialog()
{
    CRegKeys keys;
    if (DialogKey_Open(keys, kKey)) {
        caseSensitive = DialogKey_Read(keys, "CaseSensitiv", caseSensitive);
        invertOrder = DialogKey_Read(keys, "InvertOrder", invertOrder);
        specialChars = DialogKey_Read(keys, "SpecialChars", specialChars);
        columnMode = DialogKey_Read(keys, "ColumnMode", columnMode);
        columnNumbers = (unsigned)DialogKey_Read(keys, "ColumnNumber", (int)columnNumbers);
    }
    // A stored value outside the five radio buttons falls back to "Keine Spalten". columnNumbers
    // needs no such check: its bytes cannot exceed 255.
    if (columnMode < 0 || columnMode > 4)
        columnMode = 0;
    columnText = SortColumns_Format(columnNumbers);
    CDialog::OnInitDialog();
    EnableColumnField();
    return TRUE;
}

void CSortDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_SORT_CASE, caseSensitive);
    DDX_Check(pDX, IDC_SORT_INVERT, invertOrder);
    DDX_Check(pDX, IDC_SORT_NATURAL, specialChars);
    DDX_Radio(pDX, IDC_SORT_NO_COLUMNS, columnMode);
    DDX_Text(pDX, IDC_SORT_COLUMNS, columnText);
}

void CSortDialog::EnableColumnField()
{
    // Asks the button, not columnMode, since a click changes the member only at the next
    // UpdateData(TRUE).
    if (CWnd *field = GetDlgItem(IDC_SORT_COLUMNS))
        field->EnableWindow(IsDlgButtonChecked(IDC_SORT_NO_COLUMNS) != BST_CHECKED);
}

void CSortDialog::OnColumnModeClicked()
{
    EnableColumnField();
}

void CSortDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    if (!SortColumns_Parse(columnText, columnNumbers)) {
        MsgBox_Show(m_hWnd, "Bitte Spaltennummern von 0 bis 255 angeben !", "Fehler", MB_OK | MB_ICONSTOP);
        GotoDlgCtrl(GetDlgItem(IDC_SORT_COLUMNS));
        return;
    }
    CRegKeys keys;
    // If the key cannot be opened the choices are not stored, but the dialog still ends with IDOK
    // and the members hold them for the caller.
    if (DialogKey_Open(keys, kKey)) {
        keys.SetDword(caseSensitive, "CaseSensitiv");
        keys.SetDword(invertOrder, "InvertOrder");
        keys.SetDword(specialChars, "SpecialChars");
        keys.SetDword(columnMode, "ColumnMode");
        keys.SetDword(columnNumbers, "ColumnNumber");
    }
    EndDialog(IDOK);
}
