/*
 * Asks for a suffix, for whether it goes at the line end or at a column, and for whether existing
 * suffixes are removed first. Opening loads the last choices from the registry over the members'
 * defaults, and OK checks the input, saves it and leaves the results in the members. Cancel saves
 * no choices, but both ways of closing record the window position, which all instances in the
 * process share and the next one opened tries to return to.
 */
#include "Editor/Dialogs/SuffixDialog.h"

#include "Editor/Dialogs/DialogKey.h"
#include "WinKit/MemDialogTemplate.h"
#include "Editor/Edit/TextTransform.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"
#include "WinKit/ComboHistory.h"
#include "WinKit/MsgBox.h"
#include "WinKit/WideField.h"

#include <cstdio>
#include <cstdlib>

namespace {

// OnInitDialog and OnOK both open this key, so choices saved by one run are found by the next.
const char kKey[] = "SuffixDialog";
const WORD kStatic = 0xFFFF;

// Where the dialog was last closed, for the whole process.
RECT s_lastRect;
bool s_lastRectValid = false;

} // namespace

BEGIN_MESSAGE_MAP(CSuffixDialog, CDialog)
    ON_BN_CLICKED(IDC_SUFFIX_AT_END, OnModeClicked)
    ON_BN_CLICKED(IDC_SUFFIX_AT_COLUMN, OnModeClicked)
END_MESSAGE_MAP()

CSuffixDialog::CSuffixDialog(CWnd *pParent) : CDialog(IDD_SUFFIX, pParent) {}

CSuffixDialog::~CSuffixDialog() {}

void CSuffixDialog::ForgetPosition()
{
    s_lastRectValid = false;
}

INT_PTR CSuffixDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Suffixe anhängen", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 207, 99, "MS Sans Serif", 8);
    t.Add(T::Static, kStatic, "Suffix das angehängt werden soll :", SS_LEFT, 10, 5, 109, 8);
    t.Add(T::ComboBox, IDC_SUFFIX_TEXT, "", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 10, 15, 190,
          177);
    t.Add(T::Button, kStatic, "Modus", BS_GROUPBOX, 10, 30, 135, 45);
    t.Add(T::Button, IDC_SUFFIX_AT_END, "Am Ende anhängen", WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, 15, 43, 80,
          10);
    t.Add(T::Button, IDC_SUFFIX_AT_COLUMN, "Am Ende in Spalte", BS_AUTORADIOBUTTON, 15, 57, 80, 10);
    t.Add(T::Edit, IDC_SUFFIX_COLUMN, "", WS_GROUP | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 98, 54, 40, 14);
    t.Add(T::Button, IDC_SUFFIX_CLEAR, "Bereits vorhandene Suffixe löschen", WS_TABSTOP | BS_AUTOCHECKBOX, 15, 80,
          130, 10);
    t.Add(T::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 150, 60, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 150, 80, 50, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

BOOL CSuffixDialog::OnInitDialog()
{
    RestorePosition();
    // The suffix goes into the text with every character typed.
    WideField_Make(m_hWnd, IDC_SUFFIX_TEXT);
    CRegKeys keys;
    std::wstring first;
    if (DialogKey_Open(keys, kKey)) {
        column = DialogKey_Read(keys, "Column", column);
        // Anything but SUFFIX_AT_COLUMN counts as SUFFIX_AT_END, so a stray stored number cannot
        // reach DDX_Radio as a button index.
        mode = DialogKey_Read(keys, "Mode", mode) == SUFFIX_AT_COLUMN ? SUFFIX_AT_COLUMN : SUFFIX_AT_END;
        clearExisting = DialogKey_Read(keys, "Clear", clearExisting) != 0;
        if (ComboHistory_LoadW(this, IDC_SUFFIX_TEXT, "#Suffix", keys, first) <= 0)
            first.clear();
    }
    // Clamps a stored column before it is shown: 900 becomes 500 and -3 becomes 0.
    column = column < 0 ? 0 : column > SUFFIX_COLUMN_MAX ? SUFFIX_COLUMN_MAX : column;
    char text[16];
    sprintf(text, "%d", column);
    columnText = text;
    // Moves the members into the controls. The history entry must be set after this, or `suffix`
    // would overwrite it, and EnableColumnField needs the radio buttons already set.
    CDialog::OnInitDialog();
    // The history's first entry with every character it was typed with.
    if (!first.empty())
        WideField_SetText(m_hWnd, IDC_SUFFIX_TEXT, first);
    EnableColumnField();
    return TRUE;
}

void CSuffixDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_SUFFIX_TEXT, suffix);
    DDX_Text(pDX, IDC_SUFFIX_COLUMN, columnText);
    // Exchanges the index within the radio group that starts at this button, so the two mode
    // constants have to follow the order of the buttons in the template.
    DDX_Radio(pDX, IDC_SUFFIX_AT_END, mode);
    DDX_Check(pDX, IDC_SUFFIX_CLEAR, clearExisting);
}

void CSuffixDialog::EnableColumnField()
{
    if (CWnd *field = GetDlgItem(IDC_SUFFIX_COLUMN))
        field->EnableWindow(IsDlgButtonChecked(IDC_SUFFIX_AT_COLUMN) == BST_CHECKED);
}

void CSuffixDialog::OnModeClicked()
{
    EnableColumnField();
}

void CSuffixDialog::Warn(const char *text, int field)
{
    int length = 0;
    const char *caption = MsgBox_GetStringA(nullptr, MSGBOX_STRING_WARNING, &length);
    MsgBox_Show(m_hWnd, text, caption, MB_OK | MB_ICONEXCLAMATION);
    // The focus moves after the box has closed, so that the user lands in the field to correct.
    GotoDlgCtrl(GetDlgItem(field));
}

void CSuffixDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The check uses the wide text and not `suffix`, so it judges what was really typed.
    suffixText = WideField_GetText(m_hWnd, IDC_SUFFIX_TEXT);
    if (suffixText.empty()) {
        Warn("Bitte einen Text für das Suffix angeben !", IDC_SUFFIX_TEXT);
        return;
    }
    // atoi stops at the first character that is no digit: "12abc" gives 12, while "abc" or an
    // empty field gives 0 and is refused in column mode.
    const int parsed = atoi(columnText);
    if (mode == SUFFIX_AT_COLUMN && (parsed < 1 || parsed > SUFFIX_COLUMN_MAX)) {
        // The message spells out the limit, so it has to change together with SUFFIX_COLUMN_MAX.
        Warn("Bitte einen gültigen Wert für die Spalte angeben (1...500) !", IDC_SUFFIX_COLUMN);
        return;
    }
    // Matters only when appending at the end, where the column was not checked: "900" is kept as
    // 500.
    column = parsed < 0 ? 0 : parsed > SUFFIX_COLUMN_MAX ? SUFFIX_COLUMN_MAX : parsed;
    RememberPosition();
    CRegKeys keys;
    // If the key cannot be opened, the choices are not saved, but the dialog still ends with IDOK.
    if (DialogKey_Open(keys, kKey)) {
        keys.SetDword(column, "Column");
        keys.SetDword(mode, "Mode");
        keys.SetDword(clearExisting, "Clear");
        ComboHistory_Save(this, IDC_SUFFIX_TEXT, "Suffix", keys);
    }
    EndDialog(IDOK);
}

void CSuffixDialog::OnCancel()
{
    RememberPosition();
    CDialog::OnCancel();
}

void CSuffixDialog::RememberPosition()
{
    GetWindowRect(&s_lastRect);
    s_lastRectValid = true;
}

void CSuffixDialog::RestorePosition()
{
    if (!s_lastRectValid)
        return;
    MONITORINFO info = {};
    info.cbSize = sizeof(info);
    // When the old monitor is gone, this yields the primary one, and the test below then rejects a
    // position that lies off it.
    HMONITOR monitor = MonitorFromRect(&s_lastRect, MONITOR_DEFAULTTOPRIMARY);
    if (!monitor || !GetMonitorInfoA(monitor, &info))
        return;
    const RECT &screen = info.rcMonitor;
    const LONG x = s_lastRect.left, y = s_lastRect.top;
    // Demands that enough of the window stays within reach. On a screen of 1920 by 1080 at the
    // origin, x may run from -99 to 1819 and y from -9 to 979; otherwise the dialog stays where it
    // was created.
    if (x > screen.left - 100 && x < screen.right - 100 && y > screen.top - 10 && y < screen.bottom - 100)
        SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
