// CStatusBar: a control bar over the status bar control
// ("msctls_statusbar32").  Its panes are set from a list of ids
// (SetIndicators): pane 0 (ID_SEPARATOR) stretches and shows the frame's
// messages; the others show the text of their id's string resource,
// greyed out while their update handler disables them (CAPS, NUM).
// CStatusBarCtrl gives the control's own messages.
#pragma once

#include "Framework/AfxRes.h"
#include "Framework/ControlBar.h"

#include <commctrl.h>

#include <vector>

// Pane styles: the drawing types of the control in the low word, and two
// states of the bar.
const UINT SBPS_NORMAL = 0x0000;
const UINT SBPS_NOBORDERS = SBT_NOBORDERS;
const UINT SBPS_POPOUT = SBT_POPOUT;
const UINT SBPS_OWNERDRAW = SBT_OWNERDRAW;
const UINT SBPS_DISABLED = 0x04000000;
const UINT SBPS_STRETCH = 0x08000000;

class CStatusBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CStatusBarCtrl)
public:
    // nType: SBT_* drawing type; an owner-drawn pane keeps pszText as its
    // item data.
    BOOL SetText(const char *pszText, int nPane, int nType);
    // The pane's text (empty for an owner-drawn pane) and its drawing type.
    CString GetText(int nPane, int *pType = nullptr) const;
    int GetTextLength(int nPane, int *pType = nullptr) const;
    BOOL SetParts(int nParts, const int *pWidths);
    int GetParts(int nParts, int *pParts) const;
    BOOL GetRect(int nPane, LPRECT lpRect) const;
    void SetMinHeight(int nMin);
    BOOL GetBorders(int &nHorz, int &nVert, int &nSpacing) const;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;

    virtual BOOL Create(CWnd *pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT nID = AFX_IDW_STATUS_BAR);
    // dwCtrlStyle: SBARS_* bits of the control.
    virtual BOOL CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle = 0,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);

    // One pane per id; FALSE when an indicator's text is missing.
    BOOL SetIndicators(const UINT *lpIDArray, int nIDCount);

    int GetCount() const { return (int)m_panes.size(); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // cxWidth is the width of the pane's text area in pixels.
    void GetPaneInfo(int nIndex, UINT &nID, UINT &nStyle, int &cxWidth) const;
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);
    CString GetPaneText(int nIndex) const;
    void GetPaneText(int nIndex, CString &rString) const;
    BOOL SetPaneText(int nIndex, const char *pszNewText, BOOL bUpdate = TRUE);

    CStatusBarCtrl &GetStatusBarCtrl() const { return m_ctrl; }

    // Draws an owner-drawn pane (itemData: the pane's text).  Without an
    // override the bar's parent window draws it (its WM_DRAWITEM handler).
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Pane {
        UINT nID;
        UINT nStyle;
        int cxText;
        CString strText;
    };
    // Gives the control the pane widths (bUpdateRects) and texts.
    void UpdateAllPanes(BOOL bUpdateRects, BOOL bUpdateText);
    void ApplyPaneText(int nIndex);
    int TextWidth(const char *pszText) const;

    std::vector<Pane> m_panes;
    mutable CStatusBarCtrl m_ctrl; // the same window, with the control's messages
    BOOL m_bDrawItemTaken;         // DrawItem of a derived class drew the pane
};
