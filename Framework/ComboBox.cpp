/*
 * Creates the combo box window, reads item texts into strings and offers each notification
 * reflected from the parent to AfxOwnerDrawNotify first; what that does not take goes on to CWnd.
 */
#include "Framework/ComboBox.h"

#include "Framework/ListBox.h"

IMPLEMENT_DYNAMIC(CComboBox, CWnd)

BOOL CComboBox::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString &rString) const
{
    rString = AfxGetItemText(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CString text;
    // Without CBS_HASSTRINGS an owner-drawn list keeps only item data, so the text stays empty
    // here.
    if (GetStyle() & CBS_HASSTRINGS)
        GetLBText((int)lpDrawItemStruct->itemID, text);
    AfxDrawListItem(lpDrawItemStruct, text);
}

void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    return 0;
}

void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (AfxOwnerDrawNotify(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
