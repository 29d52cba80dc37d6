// CComboBox: the wrapper of a combo box; owner-drawn combo boxes get their
// owner-draw messages back as for CListBox.
#pragma once

#include "Framework/Wnd.h"

// The inline methods each send one message to the window, or call one that does, so they need a
// created control; no copy of the list is kept here. Calls that take or return an index report
// failure as CB_ERR, which is -1.
class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    int GetCount() const { return (int)SendMessage(CB_GETCOUNT); }
    // In an owner-drawn box without CBS_HASSTRINGS the pointer value itself becomes the item's
    // data, so what it points to must outlive the item.
    int AddString(const char *pszString) { return (int)SendMessage(CB_ADDSTRING, 0, (LPARAM)pszString); }
    // Index -1 appends. Unlike AddString this does not sort, even with CBS_SORT.
    int InsertString(int nIndex, const char *pszString) { return (int)SendMessage(CB_INSERTSTRING, (WPARAM)nIndex, (LPARAM)pszString); }
    // Returns the number of items left; the items behind the deleted one move down by one index.
    int DeleteString(UINT nIndex) { return (int)SendMessage(CB_DELETESTRING, nIndex); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int InitStorage(int nItems, UINT nBytes) { return (int)SendMessage(CB_INITSTORAGE, (WPARAM)nItems, nBytes); }
    int GetCurSel() const { return (int)SendMessage(CB_GETCURSEL); }
    // -1 clears the selection, and the CB_ERR returned then is no failure. The parent gets no
    // CBN_SELCHANGE for a selection made this way.
    int SetCurSel(int nSelect) { return (int)SendMessage(CB_SETCURSEL, (WPARAM)nSelect); }
    // The buffer must hold GetLBTextLen(nIndex) + 1 characters, as the control is not told its
    // size.
    int GetLBText(int nIndex, char *pszText) const { return (int)SendMessage(CB_GETLBTEXT, (WPARAM)nIndex, (LPARAM)pszText); }
    void GetLBText(int nIndex, CString &rString) const;
    int GetLBTextLen(int nIndex) const { return (int)SendMessage(CB_GETLBTEXTLEN, (WPARAM)nIndex); }
    // Matches the beginning of an item, ignoring case. The search wraps round at the end of the
    // list; -1 starts it at the top.
    int FindString(int nStartAfter, const char *pszString) const { return (int)SendMessage(CB_FINDSTRING, (WPARAM)nStartAfter, (LPARAM)pszString); }
    int FindStringExact(int nIndexStart, const char *pszFind) const { return (int)SendMessage(CB_FINDSTRINGEXACT, (WPARAM)nIndexStart, (LPARAM)pszFind); }
    int SelectString(int nStartAfter, const char *pszString) { return (int)SendMessage(CB_SELECTSTRING, (WPARAM)nStartAfter, (LPARAM)pszString); }
    // Stored data of -1 cannot be told from CB_ERR.
    DWORD_PTR GetItemData(int nIndex) const { return (DWORD_PTR)SendMessage(CB_GETITEMDATA, (WPARAM)nIndex); }
    int SetItemData(int nIndex, DWORD_PTR dwItemData) { return (int)SendMessage(CB_SETITEMDATA, (WPARAM)nIndex, (LPARAM)dwItemData); }
    void *GetItemDataPtr(int nIndex) const { return (void *)GetItemData(nIndex); }
    int SetItemDataPtr(int nIndex, void *pData) { return SetItemData(nIndex, (DWORD_PTR)pData); }
    // The edit selection: start in the low word, end in the high word.
    DWORD GetEditSel() const { return (DWORD)SendMessage(CB_GETEDITSEL); }
    // Both ends are cut to 16 bits: 0 and -1 pack to 0xFFFF0000, which selects the whole text.
    BOOL SetEditSel(int nStartChar, int nEndChar) { return (BOOL)SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)); }
    BOOL LimitText(int nMaxChars) { return (BOOL)SendMessage(CB_LIMITTEXT, (WPARAM)nMaxChars); }
    void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, (WPARAM)bShowIt); }
    BOOL GetDroppedState() const { return (BOOL)SendMessage(CB_GETDROPPEDSTATE); }
    void GetDroppedControlRect(LPRECT lprect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)lprect); }
    int GetDroppedWidth() const { return (int)SendMessage(CB_GETDROPPEDWIDTH); }
    int SetDroppedWidth(UINT nWidth) { return (int)SendMessage(CB_SETDROPPEDWIDTH, nWidth); }
    // Index -1 means the selection field instead of a list item.
    int GetItemHeight(int nIndex) const { return (int)SendMessage(CB_GETITEMHEIGHT, (WPARAM)nIndex); }
    int SetItemHeight(int nIndex, UINT cyItemHeight) { return (int)SendMessage(CB_SETITEMHEIGHT, (WPARAM)nIndex, cyItemHeight); }
    int GetTopIndex() const { return (int)SendMessage(CB_GETTOPINDEX); }
    int SetTopIndex(int nIndex) { return (int)SendMessage(CB_SETTOPINDEX, (WPARAM)nIndex); }
    int GetHorizontalExtent() const { return (int)SendMessage(CB_GETHORIZONTALEXTENT); }
    void SetHorizontalExtent(UINT nExtent) { SendMessage(CB_SETHORIZONTALEXTENT, nExtent); }

    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    virtual int CompareItem(LPCOMPAREITEMSTRUCT lpCompareItemStruct);
    virtual void DeleteItem(LPDELETEITEMSTRUCT lpDeleteItemStruct);

protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
};
