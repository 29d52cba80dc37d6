// CTreeListCtrl: the class-library wrapper of a "TreeList" window.  The
// tree-control members keep working through the control's tree-view
// messages; the members here add columns, rows and cells, sorted inserts,
// searches, bulk updates and the direct calls that worker threads make.
#pragma once

#include "Controls/TreeList/TreeList.h"
#include "Framework/TreeCtrl.h"

// The "TreeList" window procedure, for calls on the calling thread without
// a message (the ...Direct members).  Set once, on the window's thread, by
// the first CreateDirect or CreateOverItemDirect, before any worker starts.
extern WNDPROC TreeListDirectProc;

// A plain text compare for InsertItemSorted: negative puts newText first.
typedef int (*TreeListTextCompare)(const char *newText, const char *siblingText);

class CTreeListCtrl : public CTreeCtrl {
    DECLARE_DYNAMIC(CTreeListCtrl)
public:
    ~CTreeListCtrl() override = default;

    // Creation; style gets WS_CHILD | WS_HSCROLL | WS_VSCROLL.
    BOOL Create(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id);
    // Creates the control over a dialog item of the parent (which stays as
    // it is) and puts it after that item in the tab order.
    BOOL CreateOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT newId);
    BOOL CreateDirect(DWORD exStyle, DWORD style, const RECT &rect, CWnd *parent, UINT id);
    BOOL CreateOverItemDirect(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT newId);

    // Columns.  A negative width -w is a proportional weight w; a minimum of
    // 0x8000 keeps the control's default; a negative format keeps its own.
    int InsertColumn(int index, const char *text, int format, int width, int minWidth = 0x8000);
    BOOL SetColumnText(int column, const char *text);
    void SetColumnImage(int column, int image, BOOL right);
    void SetColumnBitmap(int column, HBITMAP bitmap, BOOL right);
    BOOL SetColumnShaded(int column, BOOL on);
    BOOL SetColumnOwnerDraw(int column, BOOL on);
    BOOL CollapseColumn(int column, BOOL collapsed, int width = -1, int share = -1);

    // Sorted inserts under a parent.
    HTREEITEM InsertItemSorted(UINT mask, const char *text, int image, int selectedImage, UINT state,
                               UINT stateMask, LPARAM lParam, TreeListTextCompare compare,
                               HTREEITEM parent);
    HTREEITEM InsertItemSortedBy(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                 UINT stateMask, LPARAM compareData, TreeListInsertCompare compare,
                                 HTREEITEM parent);
    HTREEITEM InsertItemSortedByEx(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                   UINT stateMask, LPARAM lParam, TreeListInsertCompare compare,
                                   HTREEITEM parent, LPARAM compareData);
    static int CALLBACK CompareTrampoline(HWND window, HTREEITEM sibling, const char *siblingText,
                                          const char *newText, LPARAM siblingParam, LPARAM compareData);

    // Direct calls from any thread (selection, expansion and rows are left
    // to the window's thread, except for InsertItemSortedByExDirect).
    HTREEITEM InsertItemDirect(UINT mask, const char *text, int image, int selectedImage, UINT state,
                               UINT stateMask, LPARAM lParam, HTREEITEM parent, HTREEITEM insertAfter);
    HTREEITEM InsertItemSortedByDirect(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                       UINT stateMask, LPARAM compareData, TreeListInsertCompare compare,
                                       HTREEITEM parent);
    HTREEITEM InsertItemSortedByExDirect(UINT mask, const char *text, int image, int selectedImage, UINT state,
                                         UINT stateMask, LPARAM lParam, TreeListInsertCompare compare,
                                         HTREEITEM parent, LPARAM compareData);

    // Items and cells; the number of items changed.
    int SetItemEx(HTREEITEM item, int column, UINT mask, const char *text, int image, int selectedImage,
                  UINT state, UINT stateMask, LPARAM lParam);
    int SetItemExDirect(HTREEITEM item, int column, UINT mask, const char *text, int image, int selectedImage,
                        UINT state, UINT stateMask, LPARAM lParam);
    // Matching items from an item on (-1 for a bad item).
    int CountItems(HTREEITEM item, UINT mask, UINT state, UINT stateMask, LPARAM lParam, int image);
    HTREEITEM FindItemText(HTREEITEM start, UINT flags, int column, const char *text, LPARAM itemData,
                           UINT state, UINT stateMask);
    HTREEITEM FindItemTextDirect(HTREEITEM start, UINT flags, int column, const char *text, LPARAM itemData,
                                 UINT state, UINT stateMask);
    // A new image list (owned by the caller) with the drag image of an item
    // or a cell, or null.
    CImageList *CreateDragImage(HTREEITEM item, int value);

    // The visible rows as a list.
    int InsertRow(int row, const char *text, int image, int state, UINT stateMask);
    BOOL SetRowCell(int row, int column, const char *text, int image, int state, UINT stateMask);
    BOOL GetRowText(int row, char *buffer, int size, int column);

private:
    LRESULT CallDirect(UINT message, WPARAM wParam, LPARAM lParam) const;
    LRESULT Call(bool direct, UINT message, WPARAM wParam, LPARAM lParam) const;
    // A record of the cell of a row's item (the mask, item and column set);
    // FALSE when the row does not exist.
    BOOL RowCellRecord(int row, int column, UINT mask, TVITEMA *record) const;
    BOOL PlaceOverItem(DWORD exStyle, DWORD style, UINT itemId, CWnd *parent, UINT newId);
    void FetchDirectProc() const;
    HTREEITEM InsertSorted(bool direct, UINT mask, const char *text, int image, int selectedImage, UINT state,
                           UINT stateMask, LPARAM lParam, TreeListInsertCompare compare, HTREEITEM parent,
                           LPARAM compareData);
    int SetItemExVia(bool direct, HTREEITEM item, int column, UINT mask, const char *text, int image,
                     int selectedImage, UINT state, UINT stateMask, LPARAM lParam);
    HTREEITEM FindItemTextVia(bool direct, HTREEITEM start, UINT flags, int column, const char *text,
                              LPARAM itemData, UINT state, UINT stateMask);
    void SetHeaderFormat(int column, UINT infoMask, int formatBit, bool on, BOOL right, int image,
                         HBITMAP bitmap);
    BOOL SetColumnFlag(int column, int flag, BOOL on);
};
