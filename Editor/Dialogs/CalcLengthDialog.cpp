/*
 * Asks which column's text is to be measured, which column takes the length and how the columns
 * are told apart. DoModal lays out the dialog in memory, OnInitDialog puts the choices stored in
 * the registry over the members, and DoDataExchange carries them to the controls and back. OnOK
 * checks both columns before it stores anything and closes. After IDOK the choices stand in
 * lengthColumn, textColumn, mode and rightAlign.
 */
#include "Editor/Dialogs/CalcLengthDialog.h"

#include "Editor/Dialogs/DialogKey.h"
#include "WinKit/MemDialogTemplate.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "TextLib/NumParse.h"
#include "WinKit/MsgBox.h"

#include <cstdio>

namespace {

// The spelling is part of the stored settings: with another one, choices already saved would no
// longer be found.
const char kKey[] = "CalcLenghtDialog";
const WORD kStatic = 0xFFFF;

CString Decimal(int value)
{
    // Room for the longest int, "-2147483648": 11 characters and the terminator.
    char text[16];
    sprintf(text, "%d", value);
    return CString(text);
}

bool ValidColumn(int column)
{
    // Both ends count: 1 and 20 pass, 0 and 21 do not.
    return column >= 1 && column <= LENGTH_COLUMN_MAX;
}

} // namespace

CCalcLengthDialog::CCalcLengthDialog(CWnd *pParent) : CDialog(IDD_CALC_LENGTH, pParent) {}

CCalcLengthDialog::~CCalcLengthDialog() {}

INT_PTR CCalcLengthDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Textlängen berechnen", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 186, 166, "MS Sans Serif", 8);
    t.Add(T::Button, kStatic, "Allgemeines", BS_GROUPBOX, 5, 5, 175, 65);
    t.Add(T::Static, kStatic, "Spalte für die Länge :", SS_LEFT, 15, 20, 95, 8);
    t.Add(T::Static, kStatic, "Spalte für den Text :", SS_LEFT, 15, 35, 95, 8);
    t.Add(T::ComboBox, IDC_LENGTH_COLUMN, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 115, 20, 48,
          80);
    t.Add(T::ComboBox, IDC_LENGTH_TEXT_COLUMN, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 115, 35,
          48, 80);
    t.Add(T::Button, IDC_LENGTH_RIGHT_ALIGN, "Längenangabe rechts ausrichten", WS_TABSTOP | BS_AUTOCHECKBOX, 15, 51,
          150, 10);
    t.Add(T::Button, kStatic, "Spaltenoptionen", BS_GROUPBOX, 5, 75, 175, 60);
    // The order is the meaning of `mode`, because DDX_Radio counts the buttons of the group from
    // 0: a stored 2 selects the semicolon. New modes belong at the end, with the limits here and
    // in OnInitDialog raised.
    const struct {
        WORD id;
        const char *text;
    } modes[] = {
        {IDC_LENGTH_WORD, "Beim N-ten Wort beginnen"},
        {IDC_LENGTH_COMMA, "Spalten mit ',' getrennt"},
        {IDC_LENGTH_SEMICOLON, "Spalten mit ';' getrennt"},
        {IDC_LENGTH_TAB, "Spalten mit '\\t' getrennt"},
    };
    // WS_GROUP on the first button opens the radio group and WS_GROUP on OK closes it. The buttons
    // stand at y = 88, 98, 108 and 118.
    for (int i = 0; i < 4; ++i)
        t.Add(T::Button, modes[i].id, modes[i].text, BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 15,
              (short)(88 + 10 * i), 150, 10);
    t.Add(T::Button, IDOK, "OK", WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON, 35, 140, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 95, 140, 50, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CCalcLengthDialog::OnInitDialog()
{
    CRegKeys keys;
    // A value that cannot be read leaves its member as it was, and so does a key that cannot be
    // opened.
    if (DialogKey_Open(keys, kKey)) {
        lengthColumn = DialogKey_Read(keys, "LengthColumn", lengthColumn);
        textColumn = DialogKey_Read(keys, "TextColumnTxt", textColumn);
        mode = DialogKey_Read(keys, "Mode", mode);
        rightAlign = DialogKey_Read(keys, "RightAlign", rightAlign) != 0;
    }
    // A stored mode outside 0 to 3 would match no button. Stored columns are shown unchecked; OnOK
    // judges them.
    if (mode < 0 || mode > 3)
        mode = 1;
    // The texts must be ready before the base call, which moves the members into the controls.
    lengthColumnText = Decimal(lengthColumn);
    textColumnText = Decimal(textColumn);
    CDialog::OnInitDialog();
    return TRUE;
}

void CCalcLengthDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Check(pDX, IDC_LENGTH_RIGHT_ALIGN, rightAlign);
    DDX_Text(pDX, IDC_LENGTH_COLUMN, lengthColumnText);
    DDX_Text(pDX, IDC_LENGTH_TEXT_COLUMN, textColumnText);
    DDX_Radio(pDX, IDC_LENGTH_WORD, mode);
}

void CCalcLengthDialog::Refuse(const char *text, int field)
{
    MsgBox_Show(m_hWnd, text, "Fehler", MB_OK | MB_ICONSTOP);
    GotoDlgCtrl(GetDlgItem(field));
}

void CCalcLengthDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    const int length = Num_ParseIntA(lengthColumnText, 0, nullptr);
    const int text = Num_ParseIntA(textColumnText, 0, nullptr);
    if (!ValidColumn(length))
        return Refuse("Bitte eine gültige Spalte für die Längenangabe eingeben !", IDC_LENGTH_COLUMN);
    if (!ValidColumn(text))
        return Refuse("Bitte eine gültige Spalte für die Textangabe eingeben !", IDC_LENGTH_TEXT_COLUMN);
    if (length == text)
        return Refuse("Bitte zwei verschiedene Spalten wählen !", IDC_LENGTH_TEXT_COLUMN);
    // Reached only when all checks have passed, so a refused entry leaves the column numbers as
    // they were.
    lengthColumn = length;
    textColumn = text;
    CRegKeys keys;
    if (DialogKey_Open(keys, kKey)) {
        keys.SetDword(lengthColumn, "LengthColumn");
        keys.SetDword(textColumn, "TextColumnTxt");
        keys.SetDword(mode, "Mode");
        keys.SetDword(rightAlign, "RightAlign");
    }
    // Closes with IDOK even when the key could not be opened; the choices then hold for this run
    // only.
    EndDialog(IDOK);
}
