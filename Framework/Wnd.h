// CWnd: the wrapper of a window.  All framework windows share one window
// procedure (AfxWndProc), which finds the CWnd of a handle in the permanent
// handle map and calls its virtual WindowProc; OnWndMsg searches the message
// map and calls the handler with its typed arguments, and what no handler
// takes goes to the window's original procedure through Default.
//
// A CWnd enters the permanent map when the framework creates its window
// (a creation hook catches the window before its first message), when it
// subclasses an existing window, or by Attach (no subclassing).  Foreign
// windows get temporary wrappers from FromHandle, deleted by DeleteTempMap.
//
// Control notifications (WM_COMMAND, WM_NOTIFY, owner-draw messages) are first
// offered to the CWnd of the sending control (reflection, see OnChildNotify);
// what the control does not take goes to the parent's own handlers.
#pragma once

#include "Framework/CmdTarget.h"
#include "Framework/Rect.h"
#include "Framework/String.h"

class CDC;
class CDataExchange;
class CFont;
class CFrameWnd;
class CMenu;
class CScrollBar;
class CRgn;

#ifndef WM_CTLCOLOR
// The message number under which ON_WM_CTLCOLOR stands for all WM_CTLCOLOR*.
#define WM_CTLCOLOR 0x0019
#endif

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// Registers (once per set of arguments) a window class for framework windows
// and returns its generated name; null when it cannot be registered.  Its
// procedure is the default one: the creation hook puts AfxWndProc in front.
const char *AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // A window still open when its permanent wrapper dies is destroyed.
    ~CWnd() override;

    HWND m_hWnd;

    // Which window a pending creation hook takes (see BeginCreationHook).
    typedef bool (*CreationFilter)(HWND hWnd, const CREATESTRUCTA *pcs);

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    static CWnd *FromHandle(HWND hWnd);
    static CWnd *FromHandlePermanent(HWND hWnd);
    // Deletes the calling thread's temporary window wrappers.
    static void DeleteTempMap();

    BOOL Attach(HWND hWndNew);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd *pParent);
    HWND UnsubclassWindow();

    // Creation.  A null class name means the framework's default window class.
    virtual BOOL Create(const char *pszClassName, const char *pszWindowName, DWORD dwStyle,
                        const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, const char *pszClassName, const char *pszWindowName, DWORD dwStyle,
                  int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                  LPVOID lpParam = nullptr);
    BOOL CreateEx(DWORD dwExStyle, const char *pszClassName, const char *pszWindowName, DWORD dwStyle,
                  const RECT &rect, CWnd *pParentWnd, UINT nID, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    virtual BOOL PreCreateWindow(CREATESTRUCTA &cs);
    // Called after the window is gone (WM_NCDESTROY) and the wrapper detached;
    // classes whose objects live on the heap delete themselves here.
    virtual void PostNcDestroy();

    // Message processing.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    // A notification of this control reflected by its parent; the default
    // looks it up in this object's map (ON_CONTROL_REFLECT, ON_NOTIFY_REFLECT,
    // reflected window messages).  TRUE when handled here.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT *pResult);
    // Offers a notification from hWndChild to the child's wrapper.
    static BOOL SendChildNotify(HWND hWndChild, UINT message, WPARAM wParam, LPARAM lParam,
                                LRESULT *pResult);
    virtual BOOL PreTranslateMessage(MSG *pMsg);
    // Lets the window of pMsg and its parents up to hWndStop pre-translate it.
    static BOOL WalkPreTranslateTree(HWND hWndStop, MSG *pMsg);
    // The window's original procedure with the message being handled.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Dialog data exchange: UpdateData(FALSE) fills the controls from the
    // members, UpdateData(TRUE) reads and validates them; FALSE when a field
    // failed (the user was told and the focus put on the field).
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange *pDX);

    // Updates the items of a popup menu through the update handlers reached
    // from this window's OnCmdMsg; with bDisableIfNoHandler, items whose
    // command has no handler are disabled.
    void UpdateMenuItems(CMenu *pPopupMenu, BOOL bDisableIfNoHandler);

    // Window calls.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    CWnd *GetParent() const;
    CWnd *GetOwner() const;
    CWnd *GetTopLevelParent() const;
    CWnd *GetDlgItem(int nID) const;
    int GetDlgCtrlID() const;
    int SetDlgCtrlID(int nID);
    void SetWindowText(const char *pszString);
    int GetWindowText(char *pszStringBuf, int nMaxCount) const;
    void GetWindowText(CString &rString) const;
    int GetWindowTextLength() const;
    void SetDlgItemText(int nID, const char *pszString);
    int GetDlgItemText(int nID, CString &rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE);
    UINT GetDlgItemInt(int nID, BOOL *pTrans = nullptr, BOOL bSigned = TRUE) const;
    void GetWindowRect(LPRECT lpRect) const;
    void GetClientRect(LPRECT lpRect) const;
    void ClientToScreen(LPPOINT lpPoint) const;
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const;
    void ScreenToClient(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
    BOOL SetWindowPos(const CWnd *pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL ShowWindow(int nCmdShow);
    BOOL EnableWindow(BOOL bEnable = TRUE);
    BOOL IsWindowEnabled() const;
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const;
    BOOL IsZoomed() const;
    CWnd *SetFocus();
    static CWnd *GetFocus();
    CWnd *SetCapture();
    static CWnd *GetCapture();
    BOOL SetForegroundWindow();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    void Invalidate(BOOL bErase = TRUE);
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect);
    void UpdateWindow();
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn *prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL bRedraw = TRUE);
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr);
    BOOL KillTimer(UINT_PTR nIDEvent);
    CDC *GetDC();
    CDC *GetWindowDC();
    int ReleaseDC(CDC *pDC);
    CFont *GetFont() const;
    void SetFont(CFont *pFont, BOOL bRedraw = TRUE);
    CMenu *GetMenu() const;
    BOOL SetMenu(CMenu *pMenu);
    CMenu *GetSystemMenu(BOOL bRevert) const;
    void DrawMenuBar();
    int MessageBox(const char *pszText, const char *pszCaption = nullptr, UINT nType = MB_OK);
    void CheckDlgButton(int nIDButton, UINT nCheck);
    UINT IsDlgButtonChecked(int nIDButton) const;
    void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);
    int GetScrollPos(int nBar) const;
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE);
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE);
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE);
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) const;
    // The scroll bar control that stands in for the window's own bar
    // SB_HORZ or SB_VERT when the window scrolls with child controls; null
    // when it uses its standard bars.
    virtual CScrollBar *GetScrollBarCtrl(int nBar) const;
    void DragAcceptFiles(BOOL bAccept = TRUE);
    void CenterWindow(CWnd *pAlternateOwner = nullptr);

    // ---- Frames and bars (FrameWnd.cpp, ControlBar.cpp) ----
    // The nearest frame window among the parents, null when there is none.
    CFrameWnd *GetParentFrame() const;
    // Updates the child controls that have an id through the update
    // handlers reached from pTarget (as menu items are updated).
    void UpdateDialogControls(CCmdTarget *pTarget, BOOL bDisableIfNoHandler);

protected:
    // Default handlers: each passes the message on (Default).  Handlers of
    // derived classes call them for the default behaviour.
    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnSizing(UINT fwSide, LPRECT pRect);
    void OnExitSizeMove();
    void OnPaint();
    void OnTimer(UINT_PTR nIDEvent);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSetFocus(CWnd *pOldWnd);
    void OnKillFocus(CWnd *pNewWnd);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDblClk(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    void OnMButtonDblClk(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    void OnXButtonDown(UINT nFlags, UINT nButton, CPoint point);
    void OnXButtonUp(UINT nFlags, UINT nButton, CPoint point);
    UINT OnGetDlgCode();
    void OnDropFiles(HDROP hDropInfo);
    BOOL OnSetCursor(CWnd *pWnd, UINT nHitTest, UINT message);
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    void OnSysColorChange();
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    // Updates the popup's items through the command handlers (not for the
    // system menu) and passes the message on.
    void OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu);
    void OnContextMenu(CWnd *pWnd, CPoint pos);
    BOOL OnCopyData(CWnd *pWnd, COPYDATASTRUCT *pCopyDataStruct);
    void OnSysCommand(UINT nID, LPARAM lParam);
    BOOL OnNcActivate(BOOL bActive);
    void OnStyleChanging(int nStyleType, LPSTYLESTRUCT lpStyleStruct);
    HBRUSH OnCtlColor(CDC *pDC, CWnd *pWnd, UINT nCtlColor);
    BOOL OnEraseBkgnd(CDC *pDC);
    void OnClose();

    // Calls the handler of a window-message entry with its typed arguments.
    BOOL DispatchWndMsg(const AFX_MSGMAP_ENTRY *pEntry, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT *pResult);

    WNDPROC m_pfnSuper; // the procedure the window had before it was subclassed

    // Window creation by other means than CreateEx (dialogs, common
    // dialogs): between the two calls the next window created on this thread
    // that pfnAccept accepts (any window when null) becomes pWnd's window,
    // subclassed before its first message.  EndCreationHook tells whether a
    // window was caught.
    static void BeginCreationHook(CWnd *pWnd, CreationFilter pfnAccept = nullptr);
    static bool EndCreationHook();

    DECLARE_MESSAGE_MAP()

private:
    friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    // Catches the window being created by CreateEx before its first message.
    static LRESULT CALLBACK CbtHook(int nCode, WPARAM wParam, LPARAM lParam);
    // Replaces the window's procedure by AfxWndProc, keeping the old one.
    void SubclassNow();
};

// Window-message entries.  Each takes the handler of the same name.
#define AFX_WM_ENTRY(message, sig, type, memberFxn) \
    {(UINT)(message), 0, 0, 0, sig, AFX_HANDLER(type, &ThisClass::memberFxn)},

#define ON_WM_CREATE() AFX_WM_ENTRY(WM_CREATE, AfxSig_is, int (CCmdTarget::*)(LPCREATESTRUCTA), OnCreate)
#define ON_WM_DESTROY() AFX_WM_ENTRY(WM_DESTROY, AfxSig_vv, void (CCmdTarget::*)(), OnDestroy)
#define ON_WM_SIZE() AFX_WM_ENTRY(WM_SIZE, AfxSig_vwii, void (CCmdTarget::*)(UINT, int, int), OnSize)
#define ON_WM_SIZING() AFX_WM_ENTRY(WM_SIZING, AfxSig_vwr, void (CCmdTarget::*)(UINT, LPRECT), OnSizing)
#define ON_WM_EXITSIZEMOVE() AFX_WM_ENTRY(WM_EXITSIZEMOVE, AfxSig_vv, void (CCmdTarget::*)(), OnExitSizeMove)
#define ON_WM_PAINT() AFX_WM_ENTRY(WM_PAINT, AfxSig_vv, void (CCmdTarget::*)(), OnPaint)
#define ON_WM_TIMER() AFX_WM_ENTRY(WM_TIMER, AfxSig_vt, void (CCmdTarget::*)(UINT_PTR), OnTimer)
#define ON_WM_CHAR() AFX_WM_ENTRY(WM_CHAR, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_KEYDOWN() AFX_WM_ENTRY(WM_KEYDOWN, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_WM_ENTRY(WM_KEYUP, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_SYSKEYDOWN() AFX_WM_ENTRY(WM_SYSKEYDOWN, AfxSig_vwww, void (CCmdTarget::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SETFOCUS() AFX_WM_ENTRY(WM_SETFOCUS, AfxSig_vW, void (CCmdTarget::*)(CWnd *), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_WM_ENTRY(WM_KILLFOCUS, AfxSig_vW, void (CCmdTarget::*)(CWnd *), OnKillFocus)
#define AFX_WM_MOUSE(message, memberFxn) AFX_WM_ENTRY(message, AfxSig_vwp, void (CCmdTarget::*)(UINT, CPoint), memberFxn)
#define ON_WM_LBUTTONDOWN() AFX_WM_MOUSE(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_WM_MOUSE(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_WM_MOUSE(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_WM_MOUSE(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_WM_MOUSE(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_WM_MOUSE(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_WM_MOUSE(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_WM_MOUSE(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MBUTTONDBLCLK() AFX_WM_MOUSE(WM_MBUTTONDBLCLK, OnMButtonDblClk)
#define ON_WM_MOUSEMOVE() AFX_WM_MOUSE(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_MOUSEWHEEL() AFX_WM_ENTRY(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CCmdTarget::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_XBUTTONDOWN() AFX_WM_ENTRY(WM_XBUTTONDOWN, AfxSig_vwwp, void (CCmdTarget::*)(UINT, UINT, CPoint), OnXButtonDown)
#define ON_WM_XBUTTONUP() AFX_WM_ENTRY(WM_XBUTTONUP, AfxSig_vwwp, void (CCmdTarget::*)(UINT, UINT, CPoint), OnXButtonUp)
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, AfxSig_wv, UINT (CCmdTarget::*)(), OnGetDlgCode)
#define ON_WM_DROPFILES() AFX_WM_ENTRY(WM_DROPFILES, AfxSig_vD, void (CCmdTarget::*)(HDROP), OnDropFiles)
#define ON_WM_SETCURSOR() AFX_WM_ENTRY(WM_SETCURSOR, AfxSig_bWww, BOOL (CCmdTarget::*)(CWnd *, UINT, UINT), OnSetCursor)
#define ON_WM_HSCROLL() AFX_WM_ENTRY(WM_HSCROLL, AfxSig_vwwS, void (CCmdTarget::*)(UINT, UINT, CScrollBar *), OnHScroll)
#define ON_WM_VSCROLL() AFX_WM_ENTRY(WM_VSCROLL, AfxSig_vwwS, void (CCmdTarget::*)(UINT, UINT, CScrollBar *), OnVScroll)
#define ON_WM_SYSCOLORCHANGE() AFX_WM_ENTRY(WM_SYSCOLORCHANGE, AfxSig_vv, void (CCmdTarget::*)(), OnSysColorChange)
#define ON_WM_DRAWITEM() AFX_WM_ENTRY(WM_DRAWITEM, AfxSig_vDRAW, void (CCmdTarget::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_WM_ENTRY(WM_MEASUREITEM, AfxSig_vMEASURE, void (CCmdTarget::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_INITMENUPOPUP() AFX_WM_ENTRY(WM_INITMENUPOPUP, AfxSig_vMwb, void (CCmdTarget::*)(CMenu *, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_CONTEXTMENU() AFX_WM_ENTRY(WM_CONTEXTMENU, AfxSig_vWp, void (CCmdTarget::*)(CWnd *, CPoint), OnContextMenu)
#define ON_WM_COPYDATA() AFX_WM_ENTRY(WM_COPYDATA, AfxSig_bWc, BOOL (CCmdTarget::*)(CWnd *, COPYDATASTRUCT *), OnCopyData)
#define ON_WM_SYSCOMMAND() AFX_WM_ENTRY(WM_SYSCOMMAND, AfxSig_vwl, void (CCmdTarget::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_NCACTIVATE() AFX_WM_ENTRY(WM_NCACTIVATE, AfxSig_bb, BOOL (CCmdTarget::*)(BOOL), OnNcActivate)
#define ON_WM_STYLECHANGING() AFX_WM_ENTRY(WM_STYLECHANGING, AfxSig_viS, void (CCmdTarget::*)(int, LPSTYLESTRUCT), OnStyleChanging)
// One entry for all WM_CTLCOLOR* messages; nCtlColor is CTLCOLOR_EDIT etc.
#define ON_WM_CTLCOLOR() AFX_WM_ENTRY(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CCmdTarget::*)(CDC *, CWnd *, UINT), OnCtlColor)
#define ON_WM_ERASEBKGND() AFX_WM_ENTRY(WM_ERASEBKGND, AfxSig_bD, BOOL (CCmdTarget::*)(CDC *), OnEraseBkgnd)
#define ON_WM_CLOSE() AFX_WM_ENTRY(WM_CLOSE, AfxSig_vv, void (CCmdTarget::*)(), OnClose)
