/*
 * Connects a document to a window inside a frame. OnCreate takes the document from the create
 * parameters and joins it, and the destructor leaves it again. Painting runs OnPrepareDC and then
 * OnDraw on one DC, while focus and mouse clicks make the view the frame's active one. A command
 * sent to the view passes the application's hold rule before the message maps of the view and its
 * document see it.
 */
#include "Framework/View.h"

#include "Framework/Dc.h"
#include "Framework/Document.h"
#include "Framework/FrameWnd.h"
#include "Framework/PrintInfo.h"
#include "Framework/UserCommand.h"
#include "Framework/WinApp.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView()
{
    // Stays null until OnCreate finds a document in the context, so a view without a window has
    // nothing to leave.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

BOOL CView::PreCreateWindow(CREATESTRUCTA &cs)
{
    // A window class chosen by the caller is kept. The one registered here has CS_DBLCLKS, without
    // which Windows sends no double-click messages.
    if (!cs.lpszClass) {
        // The view paints all of its area; no background brush.
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, (LPCSTR)IDC_ARROW));
        if (!cs.lpszClass)
            return FALSE;
    }
    cs.style |= WS_CLIPSIBLINGS;
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCTA lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // Whoever creates the window must pass a CCreateContext or null as its parameter, since the
    // cast checks nothing.
    CCreateContext *context = static_cast<CCreateContext *>(lpcs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    m_pDocument = context ? context->m_pCurrentDoc : nullptr;
    return 0;
}

void CView::OnDestroy()
{
    // The frame must let go of the view here: PostNcDestroy deletes the object soon after, and the
    // frame would keep a dangling pointer.
    CFrameWnd *frame = GetParentFrame();
    if (frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy()
{
    // The view must come from new, and nothing may touch its members after this.
    delete this;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnSetFocus(CWnd *pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    CFrameWnd *frame = GetParentFrame();
    if (!frame)
        return;
    if (frame->GetActiveView() != this)
        frame->SetActiveView(this, FALSE);
    // Taking the keys may have raised the frame over its floating bars.
    frame->KeepFloatingBarsAboveLater();
}

LRESULT CView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEACTIVATE) {
        // A click makes the view the frame's active view.
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // The base refused activation for this click, so the frame keeps its active view.
        if (result == MA_NOACTIVATE || result == MA_NOACTIVATEANDEAT)
            return result;
        CFrameWnd *frame = GetParentFrame();
        if (frame)
            frame->SetActiveView(this);
        return result;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// With 0xFFFF as the last page, page 1 leaves printing on and page 2 turns it off, which makes
// PrintPages leave its loop before StartPage. OnPaint passes no pInfo, so the rule does not touch
// the screen.
void CView::OnPrepareDC(CDC *, CPrintInfo *pInfo)
{
    // A document that does not know its page count prints one page.
    if (pInfo && pInfo->GetMaxPage() == 0xFFFF)
        pInfo->m_bContinuePrinting = pInfo->m_nCurPage == 1;
}

void CView::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView *, LPARAM, CObject *)
{
    Invalidate(TRUE);
}

void CView::OnActivateView(BOOL bActivate, CView *pActivateView, CView *)
{
    // Focus inside a child of the view counts as the view's own and is not pulled away from it.
    if (bActivate && pActivateView == this && m_hWnd && ::GetFocus() != m_hWnd &&
        !::IsChild(m_hWnd, ::GetFocus()))
        SetFocus();
}

void CView::OnActivateFrame(UINT, CFrameWnd *) {}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void *pExtra, AFX_CMDHANDLERINFO *pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CView::OnCommand(WPARAM wParam, LPARAM lParam)
{
    CWinApp *app = AfxGetApp();
    // The input question must be asked now, since its answer depends on the message the thread
    // took last. TRUE covers a held command and a dropped one alike; neither goes on to the
    // handlers.
    if (app && app->HoldsCommand(m_hWnd, wParam, lParam, UserCommand_FromInput()))
        return TRUE;
    return CWnd::OnCommand(wParam, lParam);
}
