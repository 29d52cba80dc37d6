// CFrameWnd: the main window of a document: menu, accelerators, icon and
// title come from one resource id; the client area holds the view (pane id
// AFX_IDW_PANE_FIRST) and the control bars docked on its sides.  Commands
// go to the active view (and through it to the document) first, then to the
// frame, then to the application.
#pragma once

#include "Framework/AfxRes.h"
#include "Framework/Wnd.h"

#include <vector>

class CCmdUI;
class CControlBar;
class CDocument;
class CView;
struct CCreateContext;

// Framework messages.  WM_SETMESSAGESTRING: wParam a string id, or 0 with
// the text in lParam (sent by SendOwnMessage, Framework/OwnMessage.h); the
// frame shows it in its status bar's first pane.
const UINT WM_SETMESSAGESTRING = 0x0362;
// Sent in idle time to the main frame and by it to its bars; wParam TRUE
// disables items whose command has no handler.
const UINT WM_IDLEUPDATECMDUI = 0x0363;
// Puts the idle text back when wParam is AFX_IDS_IDLEMESSAGE, else as
// WM_SETMESSAGESTRING.
const UINT WM_POPMESSAGESTRING = 0x0375;
// Posted by a frame activated while a modal dialog disables it: the dialog
// (or the box it opened) takes the activation over.
const UINT WM_MODALPOPUPTOFRONT = 0x0376;
// Posted by the tool window of a floating bar that a click activated: the
// activation goes back to its frame once the click is done.
const UINT WM_RETURNACTIVATION = 0x0377;
// Posted by a frame whose program lost the activation: when no window took
// it, the frame takes it again.
const UINT WM_RECLAIMFOREGROUND = 0x0378;
// Posted by ReclaimKeys: the frame takes the keys back once its program
// takes its queue's messages again.
const UINT WM_RECLAIMKEYS = 0x0379;
// Posted by a view that took the keys: the tool windows of floating bars go
// above the frame again once the system's work on the new focus is done.
const UINT WM_FLOATINGBARSABOVE = 0x037A;

// Frame styles: the title shows the document's name before the frame's.
const DWORD FWS_ADDTOTITLE = 0x00008000L;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame with menu, accelerators, icon and title (the first
    // part of string nIDResource up to '\n') of resource nIDResource.
    virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd *pParentWnd = nullptr, CCreateContext *pContext = nullptr);
    BOOL Create(const char *pszClassName, const char *pszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT &rect = rectDefault, CWnd *pParentWnd = nullptr, const char *pszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext *pContext = nullptr);
    static const CRect rectDefault;

    // Creates the client: the view of pContext.
    virtual BOOL OnCreateClient(LPCREATESTRUCTA lpcs, CCreateContext *pContext);
    CWnd *CreateView(CCreateContext *pContext, UINT nID = AFX_IDW_PANE_FIRST);
    // Shows the frame (nCmdShow -1: SW_SHOW, or the application's show state
    // for its main window) and brings it to the front.
    virtual void ActivateFrame(int nCmdShow = -1);
    // Brings the frame to the front, or, while a modal dialog disables it,
    // the frame with that dialog above it, active.
    void BringToFront();
    // While a modal dialog disables the frame: the window the user works
    // in over it (AfxModalPopup); else null.
    HWND ModalPopup() const;
    // Whether a task is under way that the frame must not be closed under:
    // a modal dialog or box (or a print job) disables it, or a task holds
    // the program (CWinApp::IsBusyWithTask: a run of steps, a wait for
    // another program).
    bool IsBusyWithTask() const;
    // After the program waited without taking its queue's messages (for a
    // program it started, which the user worked in), the frame, or the box
    // or dialog that disables it by then, takes the activation and the keys
    // back.
    void ReclaimKeys();
    // Puts the tool windows of floating bars above the frame again.  They
    // are the frame's own windows and belong above it; a system that runs
    // without a window manager raises the frame over them whenever the
    // keys go to a window of the frame, and clicks meant for a bar would
    // then land in the text.
    void KeepFloatingBarsAbove();
    // The same once the messages in the queue are handled.
    void KeepFloatingBarsAboveLater();
    // True when a mouse message for `hwnd`, a window of the frame's, comes
    // at a point where a floating bar lies: the frame stands above the bar.
    bool CoversFloatingBarAt(HWND hwnd, POINT point) const;
    // Sends the views OnInitialUpdate, makes the first view active and shows
    // the frame when bMakeVisible.
    void InitialUpdateFrame(CDocument *pDoc, BOOL bMakeVisible);

    CView *GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView *pViewNew, BOOL bNotify = TRUE);
    virtual CDocument *GetActiveDocument();

    // "name - title" with a document (FWS_ADDTOTITLE), else the title.
    virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
    // The title of the frame without the document part.
    CString m_strTitle;

    // Status texts: in the first pane of the status bar.
    void SetMessageText(const char *pszText);
    void SetMessageText(UINT nID);
    // The status prompt of a command: string resource nID up to its '\n'.
    virtual void GetMessageString(UINT nID, CString &rMessage) const;

    // Places the bars on the frame's sides and the view in the rest.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    void DelayRecalcLayout(BOOL bNotify = TRUE);
    void DelayUpdateFrameTitle();

    // The active document's accelerators, else the frame's own.
    virtual HACCEL GetDefaultAccelerator();
    HACCEL m_hAccelTable;
    HMENU m_hMenuDefault;

    // Control bars and docking.  Bars register themselves at creation; a
    // docked bar takes the side given by its CBRS_ALIGN_ style.
    void EnableDocking(DWORD dwDockStyle);
    // nDockBarID: AFX_IDW_DOCKBAR_TOP, _BOTTOM, _LEFT or _RIGHT, or 0 for the
    // first side both the frame and the bar allow (top, bottom, left, right).
    // A floating bar comes back from its tool window.
    void DockControlBar(CControlBar *pBar, UINT nDockBarID = 0, LPCRECT lpRect = nullptr);
    // Puts the bar, laid out horizontally, into a tool window of its own
    // whose top left corner is at `point` (screen); the window shows when
    // the bar is visible.
    void FloatControlBar(CControlBar *pBar, CPoint point);
    // Shows or hides a floating bar with its tool window.
    void ShowControlBar(CControlBar *pBar, BOOL bShow, BOOL bDelay);
    CControlBar *GetControlBar(UINT nID);
    void AddControlBar(CControlBar *pBar);
    void RemoveControlBar(CControlBar *pBar);
    // ID_VIEW_TOOLBAR / ID_VIEW_STATUS_BAR: shows or hides the bar.
    BOOL OnBarCheck(UINT nID);
    void OnUpdateControlBarMenu(CCmdUI *pCmdUI);
    DWORD m_dwDockStyle; // CBRS_ALIGN_ sides where bars may dock

    BOOL OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo) override;
    BOOL PreTranslateMessage(MSG *pMsg) override;
    BOOL PreCreateWindow(CREATESTRUCTA &cs) override;

    // Menu items whose command has no handler are disabled.
    BOOL m_bAutoMenuEnable;

protected:
    void PostNcDestroy() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    int OnCreate(LPCREATESTRUCTA lpCreateStruct);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnClose();
    void OnSetFocus(CWnd *pOldWnd);
    void OnInitMenuPopup(CMenu *pPopupMenu, UINT nIndex, BOOL bSysMenu);
    BOOL OnEraseBkgnd(CDC *pDC);
    LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnPopMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    LRESULT OnMenuSelect(WPARAM wParam, LPARAM lParam);
    LRESULT OnExitMenuLoop(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnModalPopupToFront(WPARAM wParam, LPARAM lParam);
    LRESULT OnEnableMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateAppMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnReclaimForeground(WPARAM wParam, LPARAM lParam);
    LRESULT OnReclaimKeys(WPARAM wParam, LPARAM lParam);
    LRESULT OnFloatingBarsAbove(WPARAM wParam, LPARAM lParam);
    LRESULT OnQueryEndSessionMessage(WPARAM wParam, LPARAM lParam);
    LRESULT OnEndSessionMessage(WPARAM wParam, LPARAM lParam);
    void OnUpdateKeyIndicator(CCmdUI *pCmdUI);
    void OnBarCommand(UINT nID);

    CView *m_pViewActive;
    UINT m_nIDTracking; // the id whose prompt the status bar shows
    // The command item last selected in the frame's menus: the menu posts
    // it once the user picks it.  A menu closed without a pick leaves it,
    // so that a command of that id another program posts next counts as
    // the user's, once.
    UINT m_nMenuPick = 0;
    // Whether the command (WM_COMMAND) is the pick of the frame's menu,
    // which it then forgets.
    bool TakeMenuPick(WPARAM wParam, LPARAM lParam);
    // Whether what the pick of the frame's menu works on is still what the
    // menu showed once its loop has ended (other programs' requests are
    // answered while it is open); a pick that does not hold is not run, and
    // the override tells the user why.
    virtual bool MenuPickHolds(UINT /*id*/) { return true; }
    UINT m_nIdleFlags;
    enum { idleLayout = 1, idleNotify = 2, idleTitle = 4 };
    // Set when the program waited for a program it started (ReclaimKeys),
    // cleared by the user's next key or click in the program: until then a
    // foreground left to the desktop window counts as left to no window
    // (OnReclaimForeground).
    bool m_bReclaimFromDesktop;
    std::vector<CControlBar *> m_listControlBars;

    DECLARE_MESSAGE_MAP()

private:
    BOOL OnCreateHelper(LPCREATESTRUCTA lpcs, CCreateContext *pContext);
    LRESULT ShowMessageString(WPARAM wParam, LPARAM lParam, bool ownText);
    // Gives the focus to what shows in the view's place; false when
    // nothing does.
    bool FocusViewPlace();
};
