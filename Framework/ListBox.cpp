/*
 * Fetches list item text and handles owner drawing. A reflected message enters at OnChildNotify,
 * which hands it to the matching virtual handler; the base DrawItem then gets the text and paints
 * it with AfxDrawListItem.
 */
#include "Framework/ListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

CString AfxGetItemText(HWND hCtl, UINT lenMsg, UINT textMsg, int index)
{
    CString text;
    LRESULT len = ::SendMessageA(hCtl, lenMsg, (WPARAM)index, 0);
    // An error result is -1, so a bad index skips the fetch, as does an empty item.
    if (len > 0) {
        LRESULT got = ::SendMessageA(hCtl, textMsg, (WPARAM)index, (LPARAM)text.GetBuffer((int)len));
        // A failed fetch sets length 0, so no stale buffer contents are returned.
        text.ReleaseBuffer(got > 0 ? (int)got : 0);
    }
    return text;
}

void CListBox::GetText(int nIndex, CString &rString) const
{
    rString = AfxGetItemText(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, nIndex);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL &bOutside) const
{
    DWORD result = (DWORD)SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    // The low word is the index and the high word the outside flag: 0x00010005 means item 5, point
    // outside.
    bOutside = HIWORD(result) != 0;
    return LOWORD(result);
}

void AfxDrawListItem(LPDRAWITEMSTRUCT dis, const CString &text)
{
    // An empty list box sends itemID -1 when only the focus is to be shown.
    if ((int)dis->itemID < 0)
        return;
    bool selected = (dis->itemState & ODS_SELECTED) != 0;
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    COLORREF fore = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF oldBack = SetBkColor(dis->hDC, back);
    COLORREF oldFore = SetTextColor(dis->hDC, fore);
    // ETO_OPAQUE fills the whole item rectangle, so no separate erase is needed.
    ExtTextOutA(dis->hDC, dis->rcItem.left + 2, dis->rcItem.top, ETO_OPAQUE | ETO_CLIPPED, &dis->rcItem, text,
                (UINT)text.GetLength(), nullptr);
    if (dis->itemState & ODS_FOCUS)
        DrawFocusRect(dis->hDC, &dis->rcItem);
    SetTextColor(dis->hDC, oldFore);
    SetBkColor(dis->hDC, oldBack);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    CString text;
    // Without LBS_HASSTRINGS, LB_GETTEXT would return the item's data value instead of characters.
    if (GetStyle() & LBS_HASSTRINGS)
        GetText((int)lpDrawItemStruct->itemID, text);
    AfxDrawListItem(lpDrawItemStruct, text);
}

void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

int CListBox::CompareItem(LPCOMPAREITEMSTRUCT)
{
    // Ranks all items equal; a sorted owner-drawn list without strings needs an override.
    return 0;
}

void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult)
{
    if (AfxOwnerDrawNotify(this, message, lParam, pResult))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
