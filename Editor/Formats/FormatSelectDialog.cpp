/*
 * Offers the configured formats in a sorted list box and returns the key name of the chosen one.
 * DoModal builds the template in memory, OnInitDialog fills the list and preselects, and OnOK
 * turns the selection back into a key. Sorting by display text separates line numbers from
 * registry order, so each line carries its index in formatKeys as item data, and both preselection
 * and result go through that index.
 */
#include "Editor/Formats/FormatSelectDialog.h"

#include "WinKit/MemDialogTemplate.h"
#include "Editor/Formats/FormatList.h"
#include "Editor/resource.h"

#include "SysLib/RegKeys.h"

#include <string>

namespace {

// The selected line is kept this many lines below the top of the list.
const int kLinesAboveSelection = 6;

} // namespace

BEGIN_MESSAGE_MAP(CFormatSelectDialog, CDialog)
    ON_LBN_DBLCLK(IDC_FORMAT_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

CFormatSelectDialog::CFormatSelectDialog(CWnd *pParent) : CDialog(IDD_FORMAT_SELECT, pParent), m_list(nullptr) {}

CFormatSelectDialog::~CFormatSelectDialog() {}

INT_PTR CFormatSelectDialog::DoModal()
{
    typedef CMemDialogTemplate T;
    T t("Format auswählen", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER, 160, 156,
        "MS Sans Serif", 8);
    t.Add(T::ListBox, IDC_FORMAT_LIST, "", WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_SORT | LBS_NOTIFY, 7, 7, 146,
          120);
    t.Add(T::Button, IDOK, "Auswählen", WS_TABSTOP | BS_DEFPUSHBUTTON, 21, 134, 55, 15);
    t.Add(T::Button, IDCANCEL, "Abbrechen", WS_TABSTOP | BS_PUSHBUTTON, 84, 134, 55, 15);
    // The template object stays in scope until the modal loop has ended.
    InitModalIndirect(t.Get(), m_pParentWnd);
    return CDialog::DoModal();
}

void CFormatSelectDialog::DoDataExchange(CDataExchange *pDX)
{
    CDialog::DoDataExchange(pDX);
}

BOOL CFormatSelectDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_list = ::GetDlgItem(m_hWnd, IDC_FORMAT_LIST);
    // Drops the keys of an earlier run of the same object.
    formatKeys.RemoveAll();
    CRegKeys text;
    if (m_list && FormatList_OpenMachineKey(text)) {
        std::string preselected = FormatList_KeyForPath(text, path);
        int preselectedIndex = -1;
        for (const FormatListEntry &format : FormatList_Read(text)) {
            int line = (int)::SendMessageA(m_list, LB_ADDSTRING, 0, (LPARAM)format.display.c_str());
            // A line the list box refused gets no key either.
            if (line < 0)
                continue;
            int index = formatKeys.Insert(format.key.c_str());
            ::SendMessageA(m_list, LB_SETITEMDATA, line, index);
            // The index is remembered, not the line: in a sorted list a later insertion above
            // would shift the line.
            if (!preselected.empty() && _stricmp(format.key.c_str(), preselected.c_str()) == 0)
                preselectedIndex = index;
        }
        SelectLine(LineOfKey(preselectedIndex));
    }
    return TRUE;
}

int CFormatSelectDialog::LineOfKey(int index) const
{
    if (index < 0)
        return -1;
    int count = (int)::SendMessageA(m_list, LB_GETCOUNT, 0, 0);
    for (int line = 0; line < count; ++line)
        if (::SendMessageA(m_list, LB_GETITEMDATA, line, 0) == index)
            return line;
    return -1;
}

void CFormatSelectDialog::SelectLine(int line)
{
    // In an empty list this selects nothing, and OnOK then leaves chosenFormat empty.
    if (line < 0) {
        ::SendMessageA(m_list, LB_SETCURSEL, 0, 0);
        return;
    }
    ::SendMessageA(m_list, LB_SETCURSEL, line, 0);
    if (line > kLinesAboveSelection)
        ::SendMessageA(m_list, LB_SETTOPINDEX, line - kLinesAboveSelection, 0);
}

void CFormatSelectDialog::OnOK()
{
    // Cleared first, so that no earlier choice survives when nothing is selected.
    chosenFormat.Empty();
    int line = m_list ? (int)::SendMessageA(m_list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (line != LB_ERR) {
        LRESULT index = ::SendMessageA(m_list, LB_GETITEMDATA, line, 0);
        // Also rejects LB_ERR, which is negative.
        if (index >= 0 && index < formatKeys.GetCount())
            chosenFormat = formatKeys.GetText((int)index);
    }
    CDialog::OnOK();
}

void CFormatSelectDialog::OnListDoubleClick()
{
    OnOK();
}
