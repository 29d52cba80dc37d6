/*
 * Asks for an old and a new tab width and two options for the conversion, and changes no text
 * itself. The dialog is built from a template in memory, and one exchange routine carries the four
 * members to the controls on opening and back on OK, so cancelling leaves them as the caller set
 * them.
 */
#include "Editor/Dialogs/TabConvertDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/resource.h"

#include "Framework/DataExchange.h"

CTabConvertDialog::CTabConvertDialog(CWnd *pParent) : CDialog(IDD_TAB_CONVERT, pParent) {}

INT_PTR CTabConvertDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Tabs konvertieren", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 186, 100,
        "MS Sans Serif", 8);
    t.Add(T::Static, 0xFFFF, "Alte Tabulator-Breite", SS_LEFT, 10, 12, 100, 8);
    t.Add(T::Edit, IDC_TABS_OLD_WIDTH, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 120, 10, 50, 14);
    t.Add(T::Static, 0xFFFF, "Neue Tabulator-Breite", SS_LEFT, 10, 32, 100, 8);
    t.Add(T::Edit, IDC_TABS_NEW_WIDTH, "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 120, 30, 50, 14);
    t.Add(T::Button, IDC_TABS_BLANKS_TO_TABS, "Leerzeichen zu &Tabs", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 50, 160,
          10);
    t.Add(T::Button, IDC_TABS_BLANKS_ONLY, "Nur &Leerzeichen erzeugen", WS_TABSTOP | BS_AUTOCHECKBOX, 10, 62, 160,
          10);
    t.Add(T::Button, IDOK, "OK", WS_TABSTOP | BS_DEFPUSHBUTTON, 35, 80, 50, 14);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 100, 80, 50, 14);
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

void CTabConvertDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_TABS_OLD_WIDTH, oldWidth);
    DDX_Text(pDX, IDC_TABS_NEW_WIDTH, newWidth);
    // The two boxes are independent and may both be checked; what that combination means is up to
    // the code that reads the members.
    DDX_Check(pDX, IDC_TABS_BLANKS_TO_TABS, blanksToTabs);
    DDX_Check(pDX, IDC_TABS_BLANKS_ONLY, blanksOnly);
}
