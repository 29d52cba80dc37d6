// CControlBar: a bar on a side of a frame (tool bar, status bar).  The bar
// keeps its bar style (CBRS_*) apart from its window style, sizes itself
// for the frame's layout (CalcFixedLayout, CalcDynamicLayout), draws its
// borders and gripper around its client area, updates its items in idle
// time (OnUpdateCmdUI through WM_IDLEUPDATECMDUI), and shows tool tips and
// fly-by status texts for the item under the mouse (OnToolHitTest).  A
// press on the gripper or on the bar's free area drags the bar to another
// side of its frame or out into a floating tool window.
#pragma once

#include "Framework/Wnd.h"

// Bar styles.  Bits of the low word and CBRS_GRIPPER; the window is created
// without them (CBRS_ALL).
const DWORD CBRS_FLOATING = 0x0001;
const DWORD CBRS_SIZE_FIXED = 0x0002;
const DWORD CBRS_SIZE_DYNAMIC = 0x0004;
const DWORD CBRS_HIDE_INPLACE = 0x0008;
const DWORD CBRS_TOOLTIPS = 0x0010;
const DWORD CBRS_FLYBY = 0x0020;
const DWORD CBRS_FLOAT_MULTI = 0x0040;
const DWORD CBRS_BORDER_3D = 0x0080;
const DWORD CBRS_BORDER_LEFT = 0x0100;
const DWORD CBRS_BORDER_TOP = 0x0200;
const DWORD CBRS_BORDER_RIGHT = 0x0400;
const DWORD CBRS_BORDER_BOTTOM = 0x0800;
const DWORD CBRS_BORDER_ANY = 0x0F00;
const DWORD CBRS_ALIGN_LEFT = 0x1000;
const DWORD CBRS_ALIGN_TOP = 0x2000;
const DWORD CBRS_ALIGN_RIGHT = 0x4000;
const DWORD CBRS_ALIGN_BOTTOM = 0x8000;
const DWORD CBRS_ALIGN_ANY = 0xF000;
const DWORD CBRS_GRIPPER = 0x00400000;
const DWORD CBRS_ALL = 0x0040FFFF;
const DWORD CBRS_ORIENT_HORZ = CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
const DWORD CBRS_ORIENT_VERT = CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT;
const DWORD CBRS_NOALIGN = 0;
const DWORD CBRS_LEFT = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT;
const DWORD CBRS_TOP = CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
const DWORD CBRS_RIGHT = CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT;
const DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP;

// Modes of CalcDynamicLayout.
const DWORD LM_STRETCH = 0x01;   // as wide (horizontal) or high as the frame
const DWORD LM_HORZ = 0x02;      // horizontal
const DWORD LM_MRUWIDTH = 0x04;  // the most recently used width
const DWORD LM_HORZDOCK = 0x08;  // docked on the top or bottom side
const DWORD LM_VERTDOCK = 0x10;  // docked on the left or right side
const DWORD LM_LENGTHY = 0x20;   // nLength is a height, not a width
const DWORD LM_COMMIT = 0x40;    // remember the result (MRU width)

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    ~CControlBar() override;

    // The bar style; alignment changes re-lay out the frame.
    void SetBarStyle(DWORD dwStyle);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBorders(int cxLeft = 0, int cyTop = 0, int cxRight = 0, int cyBottom = 0);
    void SetBorders(LPCRECT lpRect);
    CRect GetBorders() const;
    // The sides (CBRS_ALIGN_*) the bar may be docked on.
    void EnableDocking(DWORD dwDockStyle);
    CFrameWnd *GetDockingFrame() const { return m_pDockSite; }
    BOOL IsVisible() const;
    // Horizontal unless docked on the left or right side.
    BOOL IsHorz() const { return (m_dwStyle & CBRS_ORIENT_VERT) == 0; }
    // In a tool window of its own rather than on a side of its frame.
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) != 0; }

    // The bar's size; bStretch: as long as the frame's side.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // With LM_* modes; the base takes CalcFixedLayout.
    virtual CSize CalcDynamicLayout(int nLength, DWORD dwMode);
    // Shrinks a rectangle of the bar's size to the area inside its borders
    // and gripper.
    virtual void CalcInsideRect(CRect &rect, BOOL bHorz) const;
    virtual void OnUpdateCmdUI(CFrameWnd *pTarget, BOOL bDisableIfNoHandler) = 0;
    // The command id of the item under point (client coordinates) with its
    // rectangle in *pRect, or -1.
    virtual INT_PTR OnToolHitTest(CPoint point, CRect *pRect) const;

    // Mouse moves over the bar drive the tool tip and the fly-by text.
    BOOL PreTranslateMessage(MSG *pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The tool tip window of the bar (created with its first tip), or null.
    HWND GetToolTipWindow() const { return m_hWndToolTip; }

    int m_cxLeftBorder, m_cxRightBorder;
    int m_cyTopBorder, m_cyBottomBorder;
    int m_nMRUWidth;               // width of the last committed dynamic layout
    BOOL m_bAutoDelete;            // deleted when its window is destroyed
    BOOL m_bDelayedButtonLayout;   // the buttons are laid out again at the next size request
    DWORD m_dwStyle;               // CBRS_* bar style
    DWORD m_dwDockStyle;           // sides it may dock on
    CFrameWnd *m_pDockSite;        // the frame that lays the bar out
    DWORD m_dwLastDockSide;        // CBRS_ALIGN_ side it was last docked on, 0 before

protected:
    CControlBar();
    void PostNcDestroy() override;
    // The bar's window style without the bar style bits.
    static DWORD WindowStyleOf(DWORD dwStyle) { return dwStyle & ~CBRS_ALL; }

private:
    // Takes the border edges and the border widths off the rectangle.
    void ApplyBorders(CRect &rect) const;
    void OnNcPaintBar();
    // Starts dragging the bar when it may be docked elsewhere; FALSE when not.
    BOOL StartDrag(CPoint screenPoint);
    void SetHit(INT_PTR nHit, const CRect &rect);
    void ShowToolTip(INT_PTR nHit, const CRect &rect);

    HWND m_hWndToolTip;
    INT_PTR m_nHitLast;
    BOOL m_bTracking; // WM_MOUSELEAVE requested
};
