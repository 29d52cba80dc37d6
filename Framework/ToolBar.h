// CToolBar: a control bar over a tool bar control ("ToolbarWindow32" by
// default; a derived class may create another class of window that answers
// the same TB_* messages).  Buttons and their images come from a tool bar
// resource (RT_TOOLBAR: version 1, image width, image height, item count,
// item ids; id 0 is a separator) and the bitmap of the same id.  In idle
// time the buttons are enabled and checked by their update handlers.
#pragma once

#include "Framework/AfxRes.h"
#include "Framework/ControlBar.h"

#include <commctrl.h>

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    // Destroys the window, then the image bitmap it used.
    ~CToolBar() override;

    virtual BOOL Create(CWnd *pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                        UINT nID = AFX_IDW_TOOLBAR);
    // dwCtrlStyle: TBSTYLE_* bits of the control; dwStyle: window and bar
    // style; rcBorders: the bar's borders.
    virtual BOOL CreateEx(CWnd *pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                          DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                          CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);

    // Button and image sizes; sent to the control when it exists.
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    CSize m_sizeButton;
    CSize m_sizeImage;

    // Buttons, sizes and images of tool bar resource nIDResource; FALSE
    // when the resource or its bitmap is missing.
    BOOL LoadToolBar(UINT nIDResource);
    BOOL LoadBitmap(UINT nIDResource);
    // One button per id, images numbered in order; ID_SEPARATOR gives a
    // separator.
    BOOL SetButtons(const UINT *lpIDArray, int nIDCount);

    int GetCount() const;
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // Low word: TBSTYLE_* button style; high word: TBSTATE_* state.
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);

    // Vertical bars put every button on its own row.
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    CSize CalcDynamicLayout(int nLength, DWORD dwMode) override;
    void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler) override;
    INT_PTR OnToolHitTest(CPoint point, CRect *pRect) const override;

protected:
    HBITMAP m_hbmImageWell; // owned
    // Lays the buttons out in one row (bHorz) or one column.
    void Layout(BOOL bHorz);
};
