/*
 * Turns calls on tree items into tree-view messages, filling the structures those messages need.
 * The insert overloads end in the one that sends the message, and the text, data, state and image
 * setters go through one SetItem overload whose mask picks the fields to change. The control keeps
 * all item data, so the getters ask it afresh on each call. Every request about an existing item
 * depends on a handle that is still valid in this control.
 */
#include "Framework/TreeCtrl.h"

#include "Framework/Edit.h"

IMPLEMENT_DYNAMIC(CTreeCtrl, CWnd)

BOOL CTreeCtrl::Create(DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CTreeCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT &rect, CWnd *pParentWnd, UINT nID)
{
    // WS_CHILD is forced, so callers may leave it out of the style.
    return CWnd::CreateEx(dwExStyle, WC_TREEVIEWA, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

HTREEITEM CTreeCtrl::InsertItem(LPTVINSERTSTRUCTA lpInsertStruct)
{
    return (HTREEITEM)SendMessage(TVM_INSERTITEMA, 0, (LPARAM)lpInsertStruct);
}

HTREEITEM CTreeCtrl::InsertItem(UINT nMask, const char *pszItem, int nImage, int nSelectedImage, UINT nState,
                                UINT nStateMask, LPARAM lParam, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    TVINSERTSTRUCTA tvis;
    ZeroMemory(&tvis, sizeof(tvis));
    tvis.hParent = hParent;
    tvis.hInsertAfter = hInsertAfter;
    // The mask decides which fields the control reads; a value whose TVIF_* bit is missing is
    // ignored.
    tvis.item.mask = nMask;
    tvis.item.pszText = const_cast<char *>(pszItem);
    tvis.item.iImage = nImage;
    tvis.item.iSelectedImage = nSelectedImage;
    tvis.item.state = nState;
    tvis.item.stateMask = nStateMask;
    tvis.item.lParam = lParam;
    return InsertItem(&tvis);
}

HTREEITEM CTreeCtrl::InsertItem(const char *pszItem, HTREEITEM hParent, HTREEITEM hInsertAfter)
{
    // With TVIF_TEXT alone, the zeros passed for image, state and data are not applied.
    return InsertItem(TVIF_TEXT, pszItem, 0, 0, 0, 0, 0, hParent, hInsertAfter);
}

HTREEITEM CTreeCtrl::InsertItem(const char *pszItem, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter)
{
    return InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, pszItem, nImage, nSelectedImage, 0, 0, 0, hParent,
                      hInsertAfter);
}

BOOL CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const
{
    TVITEMA item;
    ZeroMemory(&item, sizeof(item));
    item.hItem = hItem;
    item.mask = TVIF_CHILDREN | TVIF_HANDLE;
    // Reads the item's children field without walking the tree; a failed query counts as having no
    // children.
    return GetItem(&item) && item.cChildren != 0;
}

BOOL CTreeCtrl::SetItem(HTREEITEM hItem, UINT nMask, const char *pszItem, int nImage, int nSelectedImage,
                        UINT nState, UINT nStateMask, LPARAM lParam)
{
    TVITEMA item;
    ZeroMemory(&item, sizeof(item));
    item.hItem = hItem;
    // The handle bit is added here, so callers name only the fields they want changed.
    item.mask = nMask | TVIF_HANDLE;
    item.pszText = const_cast<char *>(pszItem);
    item.iImage = nImage;
    item.iSelectedImage = nSelectedImage;
    item.state = nState;
    item.stateMask = nStateMask;
    item.lParam = lParam;
    return SetItem(&item);
}

CString CTreeCtrl::GetItemText(HTREEITEM hItem) const
{
    // Items have no length query: grow the buffer until the text fits.
    CString text;
    // Tries 256, 1024, 4096, 16384 and 65536 characters. A text of 300 fills the first buffer and
    // is read whole on the second pass.
    for (int size = 256; size <= 65536; size *= 4) {
        TVITEMA item;
        ZeroMemory(&item, sizeof(item));
        item.hItem = hItem;
        item.mask = TVIF_TEXT | TVIF_HANDLE;
        item.pszText = text.GetBuffer(size);
        // The control counts the terminating null, hence one more than the characters asked for.
        item.cchTextMax = size + 1;
        if (!GetItem(&item)) {
            text.Empty();
            return text;
        }
        // The control may hand back its own pointer instead of filling ours.
        if (item.pszText != text.GetString()) {
            CString own(item.pszText ? item.pszText : "");
            return own;
        }
        text.ReleaseBuffer();
        // A text that exactly fills the buffer may have been cut off, so only a shorter one is
        // taken as complete.
        if (text.GetLength() < size)
            return text;
    }
    // Reached when even the largest buffer was filled; the text is then returned as far as it was
    // read.
    return text;
}

BOOL CTreeCtrl::SetItemText(HTREEITEM hItem, const char *pszItem)
{
    return SetItem(hItem, TVIF_TEXT, pszItem, 0, 0, 0, 0, 0);
}

DWORD_PTR CTreeCtrl::GetItemData(HTREEITEM hItem) const
{
    TVITEMA item;
    ZeroMemory(&item, sizeof(item));
    item.hItem = hItem;
    item.mask = TVIF_PARAM | TVIF_HANDLE;
    // A result of 0 means either that the query failed or that 0 is the stored value.
    return GetItem(&item) ? (DWORD_PTR)item.lParam : 0;
}

BOOL CTreeCtrl::SetItemData(HTREEITEM hItem, DWORD_PTR dwData)
{
    return SetItem(hItem, TVIF_PARAM, nullptr, 0, 0, 0, 0, (LPARAM)dwData);
}

BOOL CTreeCtrl::SetItemState(HTREEITEM hItem, UINT nState, UINT nStateMask)
{
    // Only the bits in nStateMask change: state 0 with mask TVIS_BOLD removes bold and leaves the
    // other bits alone.
    return SetItem(hItem, TVIF_STATE, nullptr, 0, 0, nState, nStateMask, 0);
}

BOOL CTreeCtrl::GetItemImage(HTREEITEM hItem, int &nImage, int &nSelectedImage) const
{
    TVITEMA item;
    ZeroMemory(&item, sizeof(item));
    item.hItem = hItem;
    item.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_HANDLE;
    // On failure both output arguments keep their earlier values.
    if (!GetItem(&item))
        return FALSE;
    nImage = item.iImage;
    nSelectedImage = item.iSelectedImage;
    return TRUE;
}

BOOL CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage)
{
    return SetItem(hItem, TVIF_IMAGE | TVIF_SELECTEDIMAGE, nullptr, nImage, nSelectedImage, 0, 0, 0);
}

BOOL CTreeCtrl::GetItemRect(HTREEITEM hItem, LPRECT lpRect, BOOL bTextOnly) const
{
    // The message takes the item in the rectangle's first field.
    *(HTREEITEM *)lpRect = hItem;
    // lpRect serves as input and output and must not be null. When the result is FALSE it need not
    // hold a rectangle, since the handle was written over its first bytes.
    return (BOOL)SendMessage(TVM_GETITEMRECT, (WPARAM)bTextOnly, (LPARAM)lpRect);
}

CImageList *CTreeCtrl::GetImageList(int nImageList) const
{
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TVM_GETIMAGELIST, (WPARAM)nImageList));
}

CImageList *CTreeCtrl::SetImageList(CImageList *pImageList, int nImageListType)
{
    return CImageList::FromHandle((HIMAGELIST)SendMessage(TVM_SETIMAGELIST, (WPARAM)nImageListType,
                                                          (LPARAM)(pImageList ? pImageList->m_hImageList : nullptr)));
}

HTREEITEM CTreeCtrl::HitTest(CPoint pt, UINT *pFlags) const
{
    TVHITTESTINFO info;
    ZeroMemory(&info, sizeof(info));
    info.pt = pt;
    // The control fills in the flags as well as the item, so they tell a hit on the label from one
    // on the icon or the button, or a miss.
    HTREEITEM hItem = HitTest(&info);
    if (pFlags)
        *pFlags = info.flags;
    return hItem;
}

CEdit *CTreeCtrl::EditLabel(HTREEITEM hItem)
{
    return static_cast<CEdit *>(CWnd::FromHandle((HWND)SendMessage(TVM_EDITLABELA, 0, (LPARAM)hItem)));
}

CEdit *CTreeCtrl::GetEditControl() const
{
    return static_cast<CEdit *>(CWnd::FromHandle((HWND)SendMessage(TVM_GETEDITCONTROL)));
}

CImageList *CTreeCtrl::CreateDragImage(HTREEITEM hItem)
{
    HIMAGELIST h = (HIMAGELIST)SendMessage(TVM_CREATEDRAGIMAGE, 0, (LPARAM)hItem);
    // The wrapper is allocated only once there is a handle, so a failure leaves nothing to free.
    if (!h)
        return nullptr;
    CImageList *list = new CImageList;
    list->Attach(h);
    return list;
}
