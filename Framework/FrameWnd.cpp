#include "Framework/FrameWnd.h"

#include "Framework/CmdUI.h"
#include "Framework/ControlBar.h"
#include "Framework/Dialog.h"
#include "Framework/DockContext.h"
#include "Framework/Document.h"
#include "Framework/Menu.h"
#include "Framework/OwnMessage.h"
#include "Framework/PreviewView.h"
#include "Framework/UserCommand.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"

#include <algorithm>

namespace {

// A key or a click of the user.
bool IsUserInput(UINT message)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
        return true;
    default:
        return false;
    }
}

} // namespace

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_WM_INITMENUPOPUP()
    ON_WM_ERASEBKGND()
    ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
    ON_MESSAGE(WM_POPMESSAGESTRING, OnPopMessageString)
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_MESSAGE(WM_MENUSELECT, OnMenuSelect)
    ON_MESSAGE(WM_EXITMENULOOP, OnExitMenuLoop)
    ON_MESSAGE(WM_ACTIVATE, OnActivateMessage)
    ON_MESSAGE(WM_ENABLE, OnEnableMessage)
    ON_MESSAGE(WM_ACTIVATEAPP, OnActivateAppMessage)
    ON_MESSAGE(WM_RECLAIMFOREGROUND, OnReclaimForeground)
    ON_MESSAGE(WM_RECLAIMKEYS, OnReclaimKeys)
    ON_MESSAGE(WM_FLOATINGBARSABOVE, OnFloatingBarsAbove)
    ON_MESSAGE(WM_MODALPOPUPTOFRONT, OnModalPopupToFront)
    ON_MESSAGE(WM_QUERYENDSESSION, OnQueryEndSessionMessage)
    ON_MESSAGE(WM_ENDSESSION, OnEndSessionMessage)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_CAPS, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_NUM, OnUpdateKeyIndicator)
    ON_UPDATE_COMMAND_UI(ID_INDICATOR_SCRL, OnUpdateKeyIndicator)
    ON_COMMAND_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnBarCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, OnUpdateControlBarMenu)
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd *CWnd::GetParentFrame() const
{
    if (!m_hWnd)
        return nullptr;
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd *wnd = FromHandlePermanent(h);
        if (wnd && wnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return static_cast<CFrameWnd *>(wnd);
    }
    return nullptr;
}

CFrameWnd::CFrameWnd()
    : m_hAccelTable(nullptr), m_hMenuDefault(nullptr), m_dwDockStyle(0), m_bAutoMenuEnable(TRUE),
      m_pViewActive(nullptr), m_nIDTracking(0), m_nIdleFlags(0), m_bReclaimFromDesktop(false)
{
}

CFrameWnd::~CFrameWnd()
{
    // A default menu the window no longer shows is not freed with it.
    if (m_hMenuDefault && (!m_hWnd || ::GetMenu(m_hWnd) != m_hMenuDefault))
        ::DestroyMenu(m_hMenuDefault);
    for (CControlBar *bar : m_listControlBars)
        bar->m_pDockSite = nullptr;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCTA &cs)
{
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                           (HBRUSH)(COLOR_BTNFACE + 1));
        if (!cs.lpszClass)
            return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::Create(const char *pszClassName, const char *pszWindowName, DWORD dwStyle, const RECT &rect,
                       CWnd *pParentWnd, const char *pszMenuName, DWORD dwExStyle, CCreateContext *pContext)
{
    HMENU hMenu = nullptr;
    if (pszMenuName) {
        hMenu = ::LoadMenuA(AfxGetResourceHandle(), pszMenuName);
        if (!hMenu)
            return FALSE;
    }
    if (m_strTitle.IsEmpty() && pszWindowName)
        m_strTitle = pszWindowName;
    if (!CreateEx(dwExStyle, pszClassName, pszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu, pContext)) {
        // A window that existed for a moment took its menu along (and the
        // frame deleted itself); a menu no window took is freed here.
        if (hMenu && ::IsMenu(hMenu))
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    m_hMenuDefault = hMenu;
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd *pParentWnd, CCreateContext *pContext)
{
    HINSTANCE hRes = AfxGetResourceHandle();
    CString full;
    full.LoadString(nIDResource);
    int newline = full.Find('\n');
    m_strTitle = newline < 0 ? full : full.Left(newline);

    HICON hIcon = ::LoadIconA(hRes, MAKEINTRESOURCEA(nIDResource));
    const char *className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                                (HBRUSH)(COLOR_BTNFACE + 1), hIcon);
    if (!className)
        return FALSE;
    const char *menuName = ::FindResourceA(hRes, MAKEINTRESOURCEA(nIDResource), (LPCSTR)RT_MENU)
                               ? MAKEINTRESOURCEA(nIDResource)
                               : nullptr;
    m_hAccelTable = ::LoadAcceleratorsA(hRes, MAKEINTRESOURCEA(nIDResource));
    return Create(className, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, menuName, 0, pContext);
}

int CFrameWnd::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    return OnCreateHelper(lpcs, static_cast<CCreateContext *>(lpcs->lpCreateParams)) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateHelper(LPCREATESTRUCTA lpcs, CCreateContext *pContext)
{
    if (!OnCreateClient(lpcs, pContext))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCTA, CCreateContext *pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd *CFrameWnd::CreateView(CCreateContext *pContext, UINT nID)
{
    CWnd *view = static_cast<CWnd *>(AfxCreateObjectOfKind(pContext->m_pNewViewClass, RUNTIME_CLASS(CWnd)));
    if (!view)
        return nullptr;
    // A view whose window came to life deletes itself when creation fails.
    if (!view->CreateEx(WS_EX_CLIENTEDGE, nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID,
                        pContext))
        return nullptr;
    return view;
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    if (nCmdShow == -1) {
        if (!IsWindowVisible()) {
            nCmdShow = SW_SHOW;
            CWinApp *app = AfxGetApp();
            // The main window takes the show state the program was started with, once.
            if (app && app->m_pMainWnd == this && app->m_nCmdShow != -1) {
                nCmdShow = app->m_nCmdShow;
                app->m_nCmdShow = -1;
            }
        } else if (IsIconic()) {
            nCmdShow = SW_RESTORE;
        }
    }
    if (nCmdShow != -1) {
        ShowWindow(nCmdShow);
        if (nCmdShow != SW_HIDE && nCmdShow != SW_MINIMIZE && nCmdShow != SW_SHOWMINNOACTIVE)
            BringToFront();
    }
}

HWND CFrameWnd::ModalPopup() const { return IsWindowEnabled() ? nullptr : AfxModalPopup(m_hWnd); }

void CFrameWnd::BringToFront()
{
    // Brought up alone while a modal dialog runs, the frame would cover the
    // dialog, and nothing would take clicks or keys any more.
    if (HWND popup = ModalPopup()) {
        ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        ::BringWindowToTop(popup);
        ::SetForegroundWindow(popup);
        return;
    }
    ::BringWindowToTop(m_hWnd);
}

LRESULT CFrameWnd::OnActivateMessage(WPARAM wParam, LPARAM)
{
    const LRESULT result = Default();
    // Another program's window that closes hands the activation on to the
    // frame, also while a box or dialog of the frame's disables it; the
    // keys would then go nowhere.  The hand-over to that window comes once
    // this activation has ended.
    if (LOWORD(wParam) != WA_INACTIVE && ModalPopup())
        PostMessage(WM_MODALPOPUPTOFRONT);
    if (LOWORD(wParam) != WA_INACTIVE)
        KeepFloatingBarsAbove();
    return result;
}

void CFrameWnd::KeepFloatingBarsAboveLater()
{
    PostMessage(WM_FLOATINGBARSABOVE);
}

LRESULT CFrameWnd::OnFloatingBarsAbove(WPARAM, LPARAM)
{
    KeepFloatingBarsAbove();
    return 0;
}

bool CFrameWnd::CoversFloatingBarAt(HWND hwnd, POINT point) const
{
    for (CControlBar *bar : m_listControlBars) {
        CMiniDockFrameWnd *mini = CMiniDockFrameWnd::Of(bar);
        if (!mini || !mini->IsWindowVisible() || hwnd == mini->m_hWnd || ::IsChild(mini->m_hWnd, hwnd))
            continue;
        CRect window;
        mini->GetWindowRect(&window);
        if (window.PtInRect(point))
            return true;
    }
    return false;
}

void CFrameWnd::KeepFloatingBarsAbove()
{
    for (CControlBar *bar : m_listControlBars) {
        CMiniDockFrameWnd *mini = CMiniDockFrameWnd::Of(bar);
        if (mini && mini->IsWindowVisible())
            ::SetWindowPos(mini->m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

LRESULT CFrameWnd::OnModalPopupToFront(WPARAM, LPARAM)
{
    if (ModalPopup() && ::GetActiveWindow() == m_hWnd)
        BringToFront();
    return 0;
}

void CFrameWnd::InitialUpdateFrame(CDocument *pDoc, BOOL bMakeVisible)
{
    CView *view = m_pViewActive;
    if (!view) {
        CWnd *pane = FromHandlePermanent(::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST));
        if (pane && pane->IsKindOf(RUNTIME_CLASS(CView))) {
            view = static_cast<CView *>(pane);
            SetActiveView(view, FALSE);
        }
    }
    if (bMakeVisible) {
        if (pDoc) {
            for (POSITION pos = pDoc->GetFirstViewPosition(); pos;) {
                CView *each = pDoc->GetNextView(pos);
                if (each->GetParentFrame() == this)
                    each->OnInitialUpdate();
            }
        }
        ActivateFrame();
        if (view)
            view->OnActivateView(TRUE, view, view);
    }
    OnUpdateFrameTitle(TRUE);
}

void CFrameWnd::SetActiveView(CView *pViewNew, BOOL bNotify)
{
    CView *old = m_pViewActive;
    if (pViewNew == old)
        return;
    m_pViewActive = pViewNew;
    if (bNotify && old)
        old->OnActivateView(FALSE, pViewNew, old);
    if (bNotify && pViewNew)
        pViewNew->OnActivateView(TRUE, pViewNew, old);
}

CDocument *CFrameWnd::GetActiveDocument()
{
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle)
{
    if (!m_hWnd)
        return;
    CString title = m_strTitle;
    CDocument *doc = GetActiveDocument();
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && doc)
        title = doc->GetTitle() + " - " + m_strTitle;
    CString current;
    GetWindowText(current);
    if (current != title)
        SetWindowText(title);
}

void CFrameWnd::DelayUpdateFrameTitle()
{
    m_nIdleFlags |= idleTitle;
}

void CFrameWnd::DelayRecalcLayout(BOOL bNotify)
{
    m_nIdleFlags |= idleLayout | (bNotify ? idleNotify : 0);
}

void CFrameWnd::GetMessageString(UINT nID, CString &rMessage) const
{
    rMessage.Empty();
    CString full;
    if (!full.LoadString(nID))
        return;
    int newline = full.Find('\n');
    rMessage = newline < 0 ? full : full.Left(newline);
}

void CFrameWnd::SetMessageText(const char *pszText)
{
    HWND hBar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
    if (hBar)
        ::SetWindowTextA(hBar, pszText ? pszText : "");
}

void CFrameWnd::SetMessageText(UINT nID)
{
    CString text;
    if (nID == AFX_IDS_IDLEMESSAGE)
        text.LoadString(nID);
    else
        GetMessageString(nID, text);
    SetMessageText(text);
}

LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam)
{
    return ShowMessageString(wParam, lParam, IsOwnMessage(WM_SETMESSAGESTRING, wParam, lParam));
}

LRESULT CFrameWnd::OnPopMessageString(WPARAM wParam, LPARAM lParam)
{
    return ShowMessageString(wParam, lParam, IsOwnMessage(WM_POPMESSAGESTRING, wParam, lParam));
}

// A string id may come from anywhere; a text is read only when this
// thread's own code sent its pointer.
LRESULT CFrameWnd::ShowMessageString(WPARAM wParam, LPARAM lParam, bool ownText)
{
    if (!wParam && lParam && !ownText)
        return 0;
    UINT last = m_nIDTracking;
    if (wParam)
        SetMessageText((UINT)wParam);
    else
        SetMessageText((const char *)lParam);
    m_nIDTracking = (UINT)wParam;
    return last;
}

LRESULT CFrameWnd::OnMenuSelect(WPARAM wParam, LPARAM lParam)
{
    Default();
    UINT nID = LOWORD(wParam);
    UINT flags = HIWORD(wParam);
    if (flags == 0xFFFF && !lParam) {
        // The menu closed.
        SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    } else if ((flags & (MF_POPUP | MF_SEPARATOR)) || nID >= 0xF000 || nID == 0) {
        m_nIDTracking = 0;
        m_nMenuPick = 0;
        SetMessageText("");
    } else {
        m_nMenuPick = nID;
        SendMessage(WM_SETMESSAGESTRING, nID);
    }
    return 0;
}

bool CFrameWnd::TakeMenuPick(WPARAM wParam, LPARAM lParam)
{
    if (lParam || HIWORD(wParam) || !m_nMenuPick || LOWORD(wParam) != m_nMenuPick ||
        ::InSendMessageEx(nullptr) != ISMEX_NOSEND)
        return false;
    m_nMenuPick = 0;
    return true;
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM)
{
    Default();
    SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    return 0;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    UINT flags = m_nIdleFlags;
    m_nIdleFlags = 0;
    if (flags & idleTitle)
        OnUpdateFrameTitle(TRUE);
    if (flags & idleLayout)
        RecalcLayout((flags & idleNotify) != 0);
    // A bar's update handler may add or remove bars: work on a copy.
    std::vector<CControlBar *> bars = m_listControlBars;
    for (CControlBar *bar : bars) {
        if (std::find(m_listControlBars.begin(), m_listControlBars.end(), bar) != m_listControlBars.end())
            bar->SendMessage(WM_IDLEUPDATECMDUI, wParam, 0);
    }
    return 0;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    CRect rest;
    GetClientRect(&rest);
    HDWP hdwp = ::BeginDeferWindowPos((int)m_listControlBars.size() + 1);
    // Fixed bars (the status bar) lie along the frame's edges, docked bars
    // inside them, each in the order the bars were created.
    std::vector<CControlBar *> order;
    for (CControlBar *bar : m_listControlBars)
        if (!bar->m_dwDockStyle)
            order.push_back(bar);
    for (CControlBar *bar : m_listControlBars)
        if (bar->m_dwDockStyle)
            order.push_back(bar);
    for (CControlBar *bar : order) {
        // Floating bars live in tool windows of their own.
        if (!bar->IsVisible() || ::GetParent(bar->m_hWnd) != m_hWnd)
            continue;
        DWORD align = bar->m_dwStyle & CBRS_ALIGN_ANY;
        BOOL horz = bar->IsHorz();
        // The layout the bar gets here is the one it keeps (LM_COMMIT): a bar
        // moved to another side lays its buttons out for that side.  A bar
        // on the left or right side learns the height it has there, so that
        // it can wrap into more columns instead of being cut off.
        CSize size = !(bar->m_dwStyle & CBRS_SIZE_DYNAMIC) ? bar->CalcFixedLayout(TRUE, horz)
                     : horz ? bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK | LM_COMMIT)
                            : bar->CalcDynamicLayout(rest.Height(), LM_VERTDOCK | LM_LENGTHY | LM_COMMIT);
        // Each bar takes a full row or column of its side.
        CRect place = rest;
        if (align & CBRS_ALIGN_BOTTOM) {
            place.top = std::max(rest.top, rest.bottom - (int)size.cy);
            rest.bottom = place.top;
        } else if (align & CBRS_ALIGN_LEFT) {
            place.right = std::min(rest.right, rest.left + (int)size.cx);
            rest.left = place.right;
        } else if (align & CBRS_ALIGN_RIGHT) {
            place.left = std::max(rest.left, rest.right - (int)size.cx);
            rest.right = place.left;
        } else {
            place.bottom = std::min(rest.bottom, rest.top + (int)size.cy);
            rest.top = place.bottom;
        }
        if (hdwp)
            hdwp = ::DeferWindowPos(hdwp, bar->m_hWnd, nullptr, place.left, place.top, place.Width(),
                                    place.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    HWND hView = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    if (hView && hdwp)
        hdwp = ::DeferWindowPos(hdwp, hView, nullptr, rest.left, rest.top, rest.Width(), rest.Height(),
                                SWP_NOZORDER | SWP_NOACTIVATE);
    if (hdwp)
        ::EndDeferWindowPos(hdwp);
}

HACCEL CFrameWnd::GetDefaultAccelerator()
{
    CDocument *doc = GetActiveDocument();
    if (doc) {
        HACCEL hAccel = doc->GetDefaultAccelerator();
        if (hAccel)
            return hAccel;
    }
    return m_hAccelTable;
}

BOOL CFrameWnd::PreTranslateMessage(MSG *pMsg)
{
    if (IsUserInput(pMsg->message))
        m_bReclaimFromDesktop = false;
    // While the print preview stands in the view's place, Escape is its key.
    if (CPreviewView::CloseOnEscape(this, pMsg))
        return TRUE;
    // The pointer on a floating bar may have made the system give the frame
    // the keys again, raising it over the bar; the bar goes back on top
    // before a click there can land in the text.
    if (pMsg->message == WM_MOUSEMOVE && CoversFloatingBarAt(pMsg->hwnd, pMsg->pt))
        KeepFloatingBarsAbove();
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST) {
        HACCEL hAccel = GetDefaultAccelerator();
        if (hAccel && ::TranslateAcceleratorA(m_hWnd, hAccel, pMsg))
            return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp *app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // No command runs under a task (CWinApp::HoldsCommand).
    CWinApp *app = AfxGetApp();
    const bool pick = TakeMenuPick(wParam, lParam);
    if (pick && !MenuPickHolds(LOWORD(wParam)))
        return TRUE;
    if (app && app->HoldsCommand(m_hWnd, wParam, lParam, pick || UserCommand_FromInput()))
        return TRUE;
    // Any command ends the prompt of the menu item that sent it.
    if (!lParam && m_nIDTracking && m_nIDTracking == LOWORD(wParam))
        m_nIDTracking = 0;
    return CWnd::OnCommand(wParam, lParam);
}

bool CFrameWnd::IsBusyWithTask() const
{
    CWinApp *app = AfxGetApp();
    return !IsWindowEnabled() || (app && app->IsBusyWithTask());
}

void CFrameWnd::OnClose()
{
    // A frame busy with a task (a dialog, a print job that pumps messages
    // between pages, a wait for another program) would have the view and
    // document deleted under that task: the request is ignored.
    if (IsBusyWithTask())
        return;
    CDocument *doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return;
    CWinApp *app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        if (!doc && !app->SaveAllModified())
            return;
        // Closing the documents destroys their frames, this one too.
        app->CloseAllDocuments(FALSE);
        if (!app->m_pMainWnd)
            return;
    }
    DestroyWindow();
}

// The system asks whether the session may end.  The main frame answers as
// a close would: every changed document asks whether to save it, and
// "Abbrechen" or a save that failed refuses.  While a modal dialog or box
// (or a print job) disables the frame, the user is in the middle of a
// task whose end is open: the session end is refused without a second
// question over it, and the dialog comes to the front to say why.  While
// the program waits for another program it started, whose window the user
// works in, the end is refused too, and nothing comes in front of that
// window: a question would run the program's own work in the middle of
// the wait.  Other frames (the tool windows of floating bars) agree; the
// main frame speaks for the program.
LRESULT CFrameWnd::OnQueryEndSessionMessage(WPARAM, LPARAM)
{
    CWinApp *app = AfxGetApp();
    if (!app || app->m_pMainWnd != this)
        return TRUE;
    if (app->IsWaitingForProgram())
        return FALSE;
    if (!IsWindowEnabled()) {
        BringToFront();
        return FALSE;
    }
    return app->SaveAllModified();
}

// The session ends (wParam TRUE).  The system may end the process as soon
// as this returns, so the program's end runs here, before the reply (the
// application's EndForSession); the program then leaves its message loop
// and, unless the system ends it first, ends on its own.  A frame still
// busy with a task (the session ends by force while a dialog is open or
// while the program waits for another one) is left as it is: closing it
// would delete the document and view under that task.
LRESULT CFrameWnd::OnEndSessionMessage(WPARAM wParam, LPARAM)
{
    CWinApp *app = AfxGetApp();
    if (wParam && app && app->m_pMainWnd == this && !IsBusyWithTask())
        app->EndForSession();
    return 0;
}

void CFrameWnd::OnDestroy()
{
    CWinApp *app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        UserCommand_WatchEveryLoop(false);
    if (m_pViewActive)
        SetActiveView(nullptr, FALSE);
    // The window destroys the menu it shows; a default menu it no longer
    // shows is freed here.
    if (m_hMenuDefault && ::GetMenu(m_hWnd) != m_hMenuDefault)
        ::DestroyMenu(m_hMenuDefault);
    m_hMenuDefault = nullptr;
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    CWinApp *app = AfxGetApp();
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        ::PostQuitMessage(0);
    }
    delete this;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd *pOldWnd)
{
    if (!FocusViewPlace())
        CWnd::OnSetFocus(pOldWnd);
}

bool CFrameWnd::FocusViewPlace()
{
    // What the user sees in the view's place: the active view, or the
    // window standing in for a hidden view (the print preview).
    HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST);
    const bool viewHidden = m_pViewActive && m_pViewActive->m_hWnd && !::IsWindowVisible(m_pViewActive->m_hWnd);
    if (viewHidden && pane && ::IsWindowVisible(pane))
        ::SetFocus(pane);
    else if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        return false;
    return true;
}

LRESULT CFrameWnd::OnActivateAppMessage(WPARAM wParam, LPARAM)
{
    const LRESULT result = Default();
    // The program lost the activation; whether another window took it is
    // known once the change is done.
    if (!wParam)
        PostMessage(WM_RECLAIMFOREGROUND);
    return result;
}

LRESULT CFrameWnd::OnReclaimForeground(WPARAM, LPARAM)
{
    // Without a window manager the system chooses the window that a window
    // of another program leaves the activation to, and a console window
    // that goes with its process leaves it to none: no window would get
    // the keys.  The frame, or the box or dialog that disables it, takes
    // them again.
    //
    // The window of a program the editor waited for may take the X focus
    // only after that program ended and the frame took the keys back (a
    // console window shown late): the window system then hands the
    // foreground to the desktop window, and when that window goes, no
    // window has the keys either.  So until the user works in the program
    // again, the desktop window counts as no window.
    const HWND foreground = ::GetForegroundWindow();
    const bool leftToNone = !foreground || (m_bReclaimFromDesktop && foreground == ::GetDesktopWindow());
    if (!leftToNone || !IsWindowVisible() || IsIconic())
        return 0;
    HWND popup = ModalPopup();
    ::SetForegroundWindow(popup ? popup : m_hWnd);
    return 0;
}

void CFrameWnd::ReclaimKeys()
{
    m_bReclaimFromDesktop = true;
    PostMessage(WM_RECLAIMKEYS);
}

LRESULT CFrameWnd::OnReclaimKeys(WPARAM, LPARAM)
{
    // While the program waited, the window that had the keys went and the
    // system handed the activation on without the frame taking part (it
    // took nothing from its queue, where the system may leave the
    // activation's work): the window system's keyboard focus may be left
    // with no window of the program while the program still counts its
    // view as focused, and a focus that does not change is not passed to
    // the window system again.  So once the program takes its queue again,
    // the frame (or the box or dialog that disables it) takes the
    // activation, and the focus is set anew: through the frame on to its
    // view, or through a dialog on to its control.
    if (!IsWindowVisible() || IsIconic())
        return 0;
    HWND popup = ModalPopup();
    HWND target = popup ? popup : m_hWnd;
    ::SetForegroundWindow(target);
    ::SetActiveWindow(target);
    ::SetFocus(target);
    return 0;
}

LRESULT CFrameWnd::OnEnableMessage(WPARAM wParam, LPARAM)
{
    const LRESULT result = Default();
    // Disabled, the main frame is under a dialog or a box, whose loops may
    // hand on other programs' commands: every loop is watched meanwhile, so
    // that none of those counts by the click that opened it.  Without the
    // hook such a command counts as the user's and is held beyond the bound.
    CWinApp *app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        UserCommand_WatchEveryLoop(!wParam);
    // A box that ends over a dialog the user cannot see (the replace
    // dialog hides while it asks about each hit) hands the activation back
    // to the frame while that dialog still disables it: the frame then took
    // the focus itself, since no child of a disabled window can have it.
    // Enabled again, it passes the focus on as it does on activation.
    const HWND focus = ::GetFocus();
    if (wParam && ::GetActiveWindow() == m_hWnd && (!focus || focus == m_hWnd))
        FocusViewPlace();
    return result;
}

BOOL CFrameWnd::OnEraseBkgnd(CDC *pDC)
{
    // The view covers the client area.
    if (m_pViewActive)
        return TRUE;
    return CWnd::OnEraseBkgnd(pDC);
}

void CFrameWnd::OnInitMenuPopup(CMenu *pPopupMenu, UINT, BOOL bSysMenu)
{
    Default();
    if (!bSysMenu && pPopupMenu)
        UpdateMenuItems(pPopupMenu, m_bAutoMenuEnable);
}

void CFrameWnd::OnUpdateKeyIndicator(CCmdUI *pCmdUI)
{
    int key = pCmdUI->m_nID == ID_INDICATOR_CAPS ? VK_CAPITAL
              : pCmdUI->m_nID == ID_INDICATOR_NUM ? VK_NUMLOCK
                                                  : VK_SCROLL;
    pCmdUI->Enable(::GetKeyState(key) & 1);
}

// ---------------------------------------------------------------------------
// Control bars

void CFrameWnd::AddControlBar(CControlBar *pBar)
{
    if (std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar) == m_listControlBars.end())
        m_listControlBars.push_back(pBar);
    pBar->m_pDockSite = this;
}

void CFrameWnd::RemoveControlBar(CControlBar *pBar)
{
    auto it = std::find(m_listControlBars.begin(), m_listControlBars.end(), pBar);
    if (it != m_listControlBars.end())
        m_listControlBars.erase(it);
    if (pBar->m_pDockSite == this)
        pBar->m_pDockSite = nullptr;
    DelayRecalcLayout();
}

CControlBar *CFrameWnd::GetControlBar(UINT nID)
{
    for (CControlBar *bar : m_listControlBars) {
        if (bar->m_hWnd && (UINT)bar->GetDlgCtrlID() == nID)
            return bar;
    }
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

void CFrameWnd::DockControlBar(CControlBar *pBar, UINT nDockBarID, LPCRECT)
{
    DWORD allowed = pBar->m_dwDockStyle & m_dwDockStyle;
    DWORD side = 0;
    switch (nDockBarID) {
    case 0: {
        static const DWORD order[] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};
        for (DWORD candidate : order) {
            if (allowed & candidate) {
                side = candidate;
                break;
            }
        }
        break;
    }
    case AFX_IDW_DOCKBAR_TOP:
        side = CBRS_ALIGN_TOP;
        break;
    case AFX_IDW_DOCKBAR_BOTTOM:
        side = CBRS_ALIGN_BOTTOM;
        break;
    case AFX_IDW_DOCKBAR_LEFT:
        side = CBRS_ALIGN_LEFT;
        break;
    case AFX_IDW_DOCKBAR_RIGHT:
        side = CBRS_ALIGN_RIGHT;
        break;
    default:
        break;
    }
    // A side the frame or the bar does not allow leaves the bar where it is.
    if (!(side & allowed))
        return;
    if (pBar->IsFloating()) {
        CMiniDockFrameWnd *mini = CMiniDockFrameWnd::Of(pBar);
        ::SetParent(pBar->m_hWnd, m_hWnd);
        pBar->m_dwStyle &= ~CBRS_FLOATING;
        if (mini)
            mini->DestroyWindow();
    }
    pBar->m_dwLastDockSide = side;
    AddControlBar(pBar);
    pBar->m_bDelayedButtonLayout = TRUE;
    pBar->SetBarStyle((pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | side);
    RecalcLayout();
}

void CFrameWnd::FloatControlBar(CControlBar *pBar, CPoint point)
{
    if (!pBar->m_hWnd || !m_hWnd)
        return;
    CMiniDockFrameWnd *mini = CMiniDockFrameWnd::Of(pBar);
    if (!pBar->IsFloating()) {
        mini = CMiniDockFrameWnd::Create(this, pBar);
        if (!mini)
            return;
        AddControlBar(pBar);
        if (pBar->m_dwStyle & CBRS_ALIGN_ANY)
            pBar->m_dwLastDockSide = pBar->m_dwStyle & CBRS_ALIGN_ANY;
        ::SetParent(pBar->m_hWnd, mini->m_hWnd);
        pBar->SetBarStyle((pBar->m_dwStyle & ~CBRS_ALIGN_ANY) | CBRS_FLOATING);
        pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (!mini)
        return;
    pBar->m_bDelayedButtonLayout = TRUE;
    mini->PlaceAt(point);
    if (pBar->IsVisible())
        mini->ShowWindow(SW_SHOWNA);
    RecalcLayout();
}

void CFrameWnd::ShowControlBar(CControlBar *pBar, BOOL bShow, BOOL bDelay)
{
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                           (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (CMiniDockFrameWnd *mini = CMiniDockFrameWnd::Of(pBar))
        mini->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
    if (bDelay)
        DelayRecalcLayout();
    else
        RecalcLayout();
}

BOOL CFrameWnd::OnBarCheck(UINT nID)
{
    CControlBar *bar = GetControlBar(nID);
    if (!bar)
        return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

void CFrameWnd::OnBarCommand(UINT nID)
{
    OnBarCheck(nID);
}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI *pCmdUI)
{
    CControlBar *bar = GetControlBar(pCmdUI->m_nID);
    if (bar)
        pCmdUI->SetCheck(bar->IsVisible());
    else
        pCmdUI->ContinueRouting();
}
