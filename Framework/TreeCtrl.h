// CTreeCtrl: the wrapper of a tree view; every member sends the tree-view
// message of the same meaning, so classes that create a window answering
// those messages (a tree with columns) keep all of them.
#pragma once

#include "Framework/ImageList.h"
#include "Framework/Wnd.h"

#include <commctrl.h>

// A forward declaration is enough for the pointers returned here; the casts in the source file
// need the full class.
class CEdit;

// Declares no data members: items, selection and colours stay in the window. Item handles belong
// to the control and become invalid when their item is deleted.
class CTreeCtrl : public CWnd {
    DECLARE_DYNAMIC(CTreeCtrl)
public:
    BOOL Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);
    BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID);

    // The other overloads build this structure and end here. The result is null when the insertion
    // fails.
    HTREEITEM InsertItem(LPTVINSERTSTRUCTA lpInsertStruct);
    HTREEITEM InsertItem(UINT nMask, const char *pszItem, int nImage, int nSelectedImage, UINT nState,
                         UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter);
    // With the defaults the item goes to the top level, after the items already there.
    HTREEITEM InsertItem(const char *pszItem, HTREEITEM hParent = TVI_ROOT, HTREEITEM hInsertAfter = TVI_LAST);
    HTREEITEM InsertItem(const char *pszItem, int nImage, int nSelectedImage, HTREEITEM hParent = TVI_ROOT,
                         HTREEITEM hInsertAfter = TVI_LAST);
    // Deletes the item's whole subtree too, so handles kept for its descendants also become
    // invalid.
    BOOL DeleteItem(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)hItem); }
    // The same message with TVI_ROOT in place of an item empties the tree.
    BOOL DeleteAllItems() { return (BOOL)SendMessage(TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT); }
    // nCode is a TVE_* action such as TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE.
    BOOL Expand(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_EXPAND, nCode, (LPARAM)hItem); }

    // The navigation calls below differ only in the TVGN_* code they pass here. Null means there
    // is no such item, which ends a walk: start at GetRootItem, follow GetNextSiblingItem, and go
    // down with GetChildItem.
    HTREEITEM GetNextItem(HTREEITEM hItem, UINT nCode) const { return (HTREEITEM)SendMessage(TVM_GETNEXTITEM, nCode, (LPARAM)hItem); }
    HTREEITEM GetChildItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_CHILD); }
    HTREEITEM GetNextSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXT); }
    HTREEITEM GetPrevSiblingItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUS); }
    HTREEITEM GetParentItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PARENT); }
    // This query concerns the control as a whole, so it passes no item; the selected,
    // drop-highlighted and root items are fetched the same way.
    HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
    // The item passed in must itself be visible; expanded items count in display order, whatever
    // their level.
    HTREEITEM GetNextVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_NEXTVISIBLE); }
    HTREEITEM GetPrevVisibleItem(HTREEITEM hItem) const { return GetNextItem(hItem, TVGN_PREVIOUSVISIBLE); }
    HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
    HTREEITEM GetDropHilightItem() const { return GetNextItem(nullptr, TVGN_DROPHILITE); }
    HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
    BOOL ItemHasChildren(HTREEITEM hItem) const;

    // The code decides what selecting means: the caret, the drop highlight or the first visible
    // row.
    BOOL Select(HTREEITEM hItem, UINT nCode) { return (BOOL)SendMessage(TVM_SELECTITEM, nCode, (LPARAM)hItem); }
    // A null item leaves the tree with no selection.
    BOOL SelectItem(HTREEITEM hItem) { return Select(hItem, TVGN_CARET); }
    // A null item removes the highlight, as is needed when a drag ends.
    BOOL SelectDropTarget(HTREEITEM hItem) { return Select(hItem, TVGN_DROPHILITE); }
    BOOL SelectSetFirstVisible(HTREEITEM hItem) { return Select(hItem, TVGN_FIRSTVISIBLE); }

    // The caller sets hItem and mask first; for text also a buffer and its size. The control may
    // redirect pszText to its own storage, so read the text through that field.
    BOOL GetItem(TVITEMA *pItem) const { return (BOOL)SendMessage(TVM_GETITEMA, 0, (LPARAM)pItem); }
    BOOL SetItem(TVITEMA *pItem) { return (BOOL)SendMessage(TVM_SETITEMA, 0, (LPARAM)pItem); }
    BOOL SetItem(HTREEITEM hItem, UINT nMask, const char *pszItem, int nImage, int nSelectedImage, UINT nState,
                 UINT nStateMask, LPARAM lParam);
    CString GetItemText(HTREEITEM hItem) const;
    BOOL SetItemText(HTREEITEM hItem, const char *pszItem);
    DWORD_PTR GetItemData(HTREEITEM hItem) const;
    BOOL SetItemData(HTREEITEM hItem, DWORD_PTR dwData);
    // nStateMask names the bits wanted; test the result with the same bit, for example
    // TVIS_EXPANDED.
    UINT GetItemState(HTREEITEM hItem, UINT nStateMask) const { return (UINT)SendMessage(TVM_GETITEMSTATE, (WPARAM)hItem, nStateMask); }
    BOOL SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask);
    BOOL GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const;
    BOOL SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage);
    // With bTextOnly the rectangle of the item's text, else of its whole row.
    BOOL GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const;

    UINT GetCount() const { return (UINT)SendMessage(TVM_GETCOUNT); }
    // Counts the rows that fit fully in the window, not the items present, so it can exceed
    // GetCount.
    UINT GetVisibleCount() const { return (UINT)SendMessage(TVM_GETVISIBLECOUNT); }
    UINT GetIndent() const { return (UINT)SendMessage(TVM_GETINDENT); }
    // A value below the control's minimum is raised to that minimum.
    void SetIndent(UINT nIndent) { SendMessage(TVM_SETINDENT, nIndent); }
    int GetItemHeight() const { return (int)SendMessage(TVM_GETITEMHEIGHT); }
    // Returns the previous height. Passing -1 restores the default, and odd heights are rounded
    // down unless the control has TVS_NONEVENHEIGHT.
    int SetItemHeight(int cyHeight) { return (int)SendMessage(TVM_SETITEMHEIGHT, (WPARAM)cyHeight); }
    COLORREF GetBkColor() const { return (COLORREF)SendMessage(TVM_GETBKCOLOR); }
    // Returns the previous colour; passing -1 goes back to the system colour, and the getter then
    // reports -1 too.
    COLORREF SetBkColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETBKCOLOR, 0, (LPARAM)clr); }
    COLORREF GetTextColor() const { return (COLORREF)SendMessage(TVM_GETTEXTCOLOR); }
    COLORREF SetTextColor(COLORREF clr) { return (COLORREF)SendMessage(TVM_SETTEXTCOLOR, 0, (LPARAM)clr); }

    // Temporary wrappers of the control's image lists.
    CImageList *GetImageList(int nImageList) const;
    // The control does not destroy its image lists, so the caller's list must outlive its use
    // here. A null argument removes the list.
    CImageList *SetImageList(CImageList *pImageList, int nImageListType);
    HWND GetToolTips() const { return (HWND)SendMessage(TVM_GETTOOLTIPS); }

    HTREEITEM HitTest(CPoint pt, UINT *pFlags = nullptr) const;
    // Expects the point in client coordinates; a position on the screen must be converted first.
    HTREEITEM HitTest(TVHITTESTINFO *pHitTestInfo) const { return (HTREEITEM)SendMessage(TVM_HITTEST, 0, (LPARAM)pHitTestInfo); }
    // May expand parents as well as scroll. The result is nonzero only if it scrolled without
    // expanding, so zero does not mean failure.
    BOOL EnsureVisible(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_ENSUREVISIBLE, 0, (LPARAM)hItem); }
    // Sorts the direct children by text; deeper levels keep their order.
    BOOL SortChildren(HTREEITEM hItem) { return (BOOL)SendMessage(TVM_SORTCHILDREN, 0, (LPARAM)hItem); }
    // The comparison function receives the lParam values of two items, so each child needs item
    // data it can compare.
    BOOL SortChildrenCB(LPTVSORTCB pSort) { return (BOOL)SendMessage(TVM_SORTCHILDRENCB, 0, (LPARAM)pSort); }
    // The label editor (a temporary wrapper), null when not editing.
    CEdit *EditLabel(HTREEITEM hItem);
    CEdit *GetEditControl() const;
    // TRUE drops the edited text, FALSE keeps it.
    BOOL EndEditLabelNow(BOOL bCancel) { return (BOOL)SendMessage(TVM_ENDEDITLABELNOW, (WPARAM)bCancel); }
    // A new image list (owned by the caller) with the item's drag image, or
    // null.
    CImageList *CreateDragImage(HTREEITEM hItem);
};
