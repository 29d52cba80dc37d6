// CToolBarNew: a class-library tool bar whose window is a "ToolbarExWindow32"
// control.  The frame docks, sizes and updates it as any tool bar; all
// button and image state lives in the control and is reached through its
// messages.  On top of that the bar loads image strips from tool bar
// resources and in-memory descriptors, forwards the messages of windows
// hosted on its buttons to the main frame, turns the control's hover timer
// into TBXM_REFRESHHOT, and offers a context menu of display options.
#pragma once

#include "Controls/Toolbar/ToolbarEx.h"

#include "Framework/CmdUI.h"
#include "Framework/ToolBar.h"

#include <vector>

// Context-menu items of the bar (SetMenuCommand's item numbers).
enum : int {
    TBN_MENU_SMALLICONS,
    TBN_MENU_MEDIUMICONS,
    TBN_MENU_LARGEICONS,
    TBN_MENU_FLAT,
    TBN_MENU_HIDE,
    TBN_MENU_COUNT
};
// Bit of CreateEx's control style that puts context-menu item n into the menu.
constexpr DWORD TBN_MENUITEM_BIT(int n) { return 0x10000u << n; }
// Count of LoadToolBars that keeps the present buttons and replaces the images.
constexpr int TBN_KEEP_BUTTONS = 17767;
// The most image strips LoadToolBars adds.
constexpr int TBN_MAX_ENTRIES = 8;
// Hosted windows that GetChildWnd and FindChildWnd look at.
constexpr int TBN_MAX_CHILDREN = 128;

// An in-memory strip for LoadToolBars: where the bitmap comes from, then
// the image of a tool bar resource (version, cell width, height, item count
// and the item ids).
struct ToolBarNewDesc {
    HINSTANCE instance;   // module of a bitmap resource; null: source is a bitmap handle
    UINT_PTR source;      // resource id or bitmap handle
    WORD flags;           // TBXA_ flags
    WORD scale;           // 1/256; 0: the scale argument
    WORD version;
    WORD cellWidth;
    WORD height;
    WORD itemCount;
    WORD items[1];        // itemCount ids, 0 = separator
};

class CToolBarNew;

// Enables and checks one button of a CToolBarNew during the idle update.
class CToolBarNewCmdUI : public CCmdUI {
public:
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetText(const char *) override {}
};

class CToolBarNew : public CToolBar {
    DECLARE_DYNAMIC(CToolBarNew)
public:
    CToolBarNew();
    ~CToolBarNew() override;

    // dwCtrlStyle: low word the control's style bits, bits 16-20 the
    // context-menu items; dwStyle: window and bar style.
    BOOL CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle = 0, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR) override;
    BOOL Create(CWnd *pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR) override;

    BOOL LoadToolBar(UINT nIDResource);
    // Replaces buttons and image strips: up to TBN_MAX_ENTRIES entries,
    // ended by 0, each a tool bar resource id, or (kinds[i] non-zero) a
    // ToolBarNewDesc pointer.  With ids, one button per id (0 a separator);
    // count TBN_KEEP_BUTTONS keeps the present buttons; else the first
    // entry's items.  FALSE when a resource is missing (nothing changed) or
    // a strip fails.
    BOOL LoadToolBars(const UINT_PTR *entries, const UINT *ids = nullptr, int count = 0,
                      const BYTE *kinds = nullptr, int scale = 0);
    // The image of command id on the strips whose items are given in order:
    // the number of non-zero items before its first occurrence, the total
    // number of them when it occurs nowhere.
    static int ImageOfCommand(const WORD *const *itemLists, const int *itemCounts, int lists, UINT id);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    // The one-row size with borders, at least nMinWidth wide; bResize sizes
    // the window to it.
    CSize RecalcSize(BOOL bResize, int nMinWidth = 0);
    void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;

    // The command id of context-menu item nItem: the old id, -1 for a bad item.
    int SetMenuCommand(int nItem, UINT nID);
    // The text of context-menu item nItem (null: the standard text); the
    // bar keeps the pointer.
    void SetMenuText(int nItem, const char *pszText);
    int GetMinLength() const { return m_nMinLength; }

    // Lays the buttons out again and the frame around the bar.
    void Relayout();
    DWORD SetWindowStyle(DWORD dwStyle);
    DWORD ModifyWindowStyle(DWORD dwBits, DWORD dwMask, BOOL bRelayout);
    int SetImageScale(int nScale, BOOL bRelayout);
    int SetStripScale(int nStrip, int nScale, BOOL bRelayout);
    BOOL SetButtons(const UINT *lpIDArray, int nIDCount);

    // Buttons: reference as the control takes it (an index, or 0x12nnnnnn).
    // nStateStyle: state << 16 | style with the enabled bit inverted (0 = enabled)
    // for SetButtonEx and the Get functions; -1 leaves a field.
    void SetButton(UINT_PTR nRef, int nID, int nStateStyle, int nImage);
    int SetButtonEx(UINT_PTR nRef, int nID, int nStateStyle, int nImage, WORD wExStyle, WORD wExMask);
    BOOL GetButton(int nIndex, UINT *pID, UINT *pStateStyle, int *pImage) const;
    BOOL GetButtonEx(int nIndex, UINT *pID, UINT *pStateStyle, int *pImage, WORD *pExStyle) const;
    BOOL MakeCheckGroup(UINT_PTR nRef, int nCount);
    int AddLabel(const char *pszText, DWORD dwKey, int x, int y, BYTE flags, BYTE group);

    // Colour swatches.
    void SetButtonColors(int nCount, const UINT *pIDs, const COLORREF *pColors, COLORREF crPlaceholder);
    void SetButtonColorsRange(int nCount, UINT nFirstID, const COLORREF *pColors, COLORREF crPlaceholder);
    // nForm -1: stores the colour as a 5-6-5 value.
    void SetButtonColor(UINT_PTR nRef, COLORREF cr, int nForm);
    void SetPlaceholderColors(COLORREF crFirst, COLORREF crSecond);

    // Windows hosted on buttons.
    CWnd *GetChildWnd(int n) const;
    CWnd *FindChildWnd(UINT nCtrlID, int n) const;
    int AddChildWnd(CWnd *pWnd, UINT_PTR nRef, int n, BOOL bSetFont);

    // Strips.  nCellWidth <= 0: the bar's image cell width.
    BOOL AddBitmapHandle(HBITMAP hbm, int nCellWidth, BOOL bTakeOver, const UINT *pIDs, int nCount, int nScale);
    BOOL AddBitmapResource(UINT nID, int nCellWidth, HINSTANCE hModule = nullptr, const UINT *pIDs = nullptr,
                           int nCount = 0, int nScale = 0);

protected:
    void OnTimer(UINT_PTR nIDEvent);
    void OnContextMenu(CWnd *pWnd, CPoint pos);
    DECLARE_MESSAGE_MAP()

private:
    friend class CToolBarNewCmdUI;
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendMessageA(m_hWnd, msg, wParam, lParam);
    }
    // The command ids of the present buttons in order (0 separators).
    std::vector<UINT> PresentCommands() const;
    // The text of context-menu item n.
    CString MenuText(int n) const;
    // The layout length that keeps a bar docked on the left or right side
    // within `height`: 0 for one column, else a width for several.
    int DockedColumnsWidth(int height);
    BOOL ForwardChildCommand(WPARAM wParam, LPARAM lParam);
    BOOL ForwardChildNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    BOOL AddStrip(const UINT_PTR *entries, int n, const BYTE *kinds, int scale, HINSTANCE hRes);
    BOOL AddButtonsFor(const UINT *ids, int count, const WORD *const *lists, const int *counts, int nLists);
    BOOL AddBitmapSource(HINSTANCE hInst, UINT_PTR source, int nCellWidth, BOOL bTakeOver, const UINT *pIDs,
                         int nCount, int nScale);

    const char *m_pszMenuText[TBN_MENU_COUNT];
    WORD m_nMenuCommand[TBN_MENU_COUNT];
    WORD m_wMenuItems;   // high word of the control style: context-menu items
    int m_nIconSize;     // the checked icon-size item
    int m_nMinLength;
    int m_nCellWidth;    // image cell width of the first loaded strip, 0 = none yet
};
