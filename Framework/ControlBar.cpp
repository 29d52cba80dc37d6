/*
 * Runs the life of a bar in a frame: on WM_CREATE it registers with a parent CFrameWnd, and it
 * leaves its dock site on WM_DESTROY or in the destructor. Sizing, the non-client area and the
 * gripper all use the same border arithmetic, so a change there moves them together. Mouse moves
 * caught in PreTranslateMessage become an item id, which SetHit passes to the tool tip and to the
 * frame's status text. Presses outside the items may start a drag. UpdateDialogControls, a CWnd
 * method, puts child controls through CCmdUI.
 */
#include "Framework/ControlBar.h"

#include "Framework/CmdUI.h"
#include "Framework/DockContext.h"
#include "Framework/FrameWnd.h"
#include "Framework/WinApp.h"

#include <commctrl.h>

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

namespace {

// Width of an etched border edge and of the gripper with its margins.
const int kEdge = 2;
const int kGripper = 7;

// The tip part of a command's string resource: the text after '\n'.
CString ToolTipText(UINT nID)
{
    // A resource "Open a file\nOpen" gives "Open"; a missing string or one without a newline gives
    // an empty text, which ShowToolTip takes as no tip.
    CString full;
    if (!full.LoadString(nID))
        return CString();
    int newline = full.Find('\n');
    return newline < 0 ? CString() : full.Mid(newline + 1);
}

} // namespace

CControlBar::CControlBar()
    : m_cxLeftBorder(6), m_cxRightBorder(6), m_cyTopBorder(2), m_cyBottomBorder(2), m_nMRUWidth(32767),
      m_bAutoDelete(FALSE), m_bDelayedButtonLayout(TRUE), m_dwStyle(0), m_dwDockStyle(0), m_pDockSite(nullptr),
      m_dwLastDockSide(0), m_hWndToolTip(nullptr), m_nHitLast(-1), m_bTracking(FALSE)
{
}

CControlBar::~CControlBar()
{
    if (m_pDockSite)
        m_pDockSite->RemoveControlBar(this);
    DestroyWindow();
}

void CControlBar::PostNcDestroy()
{
    // Nothing may touch the object after this. A bar with m_bAutoDelete set must have been
    // allocated with new.
    if (m_bAutoDelete)
        delete this;
}

void CControlBar::SetBarStyle(DWORD dwStyle)
{
    DWORD old = m_dwStyle;
    m_dwStyle = dwStyle & CBRS_ALL;
    if (m_hWnd && old != m_dwStyle) {
        // Borders and gripper are drawn in the non-client area.
        SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
        // Only a change of side alters the frame's layout; other style bits need no more than the
        // redrawn non-client area above.
        if (m_pDockSite && (old & CBRS_ALIGN_ANY) != (m_dwStyle & CBRS_ALIGN_ANY))
            m_pDockSite->DelayRecalcLayout();
    }
}

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom)
{
    m_cxLeftBorder = cxLeft;
    m_cyTopBorder = cyTop;
    m_cxRightBorder = cxRight;
    m_cyBottomBorder = cyBottom;
}

void CControlBar::SetBorders(LPCRECT lpRect)
{
    SetBorders(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

CRect CControlBar::GetBorders() const
{
    return CRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
}

void CControlBar::EnableDocking(DWORD dwDockStyle)
{
    m_dwDockStyle = dwDockStyle & CBRS_ALIGN_ANY;
}

BOOL CControlBar::IsVisible() const
{
    return m_hWnd && (GetStyle() & WS_VISIBLE);
}

// Edges take kEdge only on the sides whose style bit is set, while the border widths come off
// always. With the default widths and no edges, (0, 0, 100, 30) becomes (6, 2, 94, 28).
void CControlBar::ApplyBorders(CRect &rect) const
{
    if (m_dwStyle & CBRS_BORDER_LEFT)
        rect.left += kEdge;
    if (m_dwStyle & CBRS_BORDER_TOP)
        rect.top += kEdge;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        rect.right -= kEdge;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        rect.bottom -= kEdge;
    rect.left += m_cxLeftBorder;
    rect.top += m_cyTopBorder;
    rect.right -= m_cxRightBorder;
    rect.bottom -= m_cyBottomBorder;
}

void CControlBar::CalcInsideRect(CRect &rect, BOOL bHorz) const
{
    ApplyBorders(rect);
    // The gripper sits at the leading end: left on a horizontal bar, top on a vertical one.
    if (m_dwStyle & CBRS_GRIPPER) {
        if (bHorz)
            rect.left += kGripper;
        else
            rect.top += kGripper;
    }
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz)
{
    // Shrinking an empty rectangle turns it inside out by exactly the space the borders need.
    // Default widths give (6, 2, -6, -2), so the negated size is 12 by 4; a gripper on a
    // horizontal bar makes it 19 by 4.
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, bHorz);
    CSize size(-inside.Width(), -inside.Height());
    if (bStretch) {
        if (bHorz)
            size.cx = 32767;
        else
            size.cy = 32767;
    }
    return size;
}

CSize CControlBar::CalcDynamicLayout(int, DWORD dwMode)
{
    // The length is ignored here; of the mode bits only LM_STRETCH and LM_HORZ count.
    return CalcFixedLayout((dwMode & LM_STRETCH) != 0, (dwMode & LM_HORZ) != 0);
}

INT_PTR CControlBar::OnToolHitTest(CPoint, CRect *) const
{
    return -1;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT result = CWnd::WindowProc(message, wParam, lParam);
        // A result of -1 means creation failed, and such a bar must not be registered with the
        // frame.
        if (result != -1) {
            CWnd *parent = FromHandlePermanent(::GetParent(m_hWnd));
            if (parent && parent->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
                static_cast<CFrameWnd *>(parent)->AddControlBar(this);
        }
        return result;
    }
    case WM_DESTROY:
        if (m_hWndToolTip) {
            ::DestroyWindow(m_hWndToolTip);
            m_hWndToolTip = nullptr;
        }
        // The frame must drop the bar while its window still exists, or its layout would go on
        // using a dead handle.
        if (m_pDockSite)
            m_pDockSite->RemoveControlBar(this);
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_NCCALCSIZE: {
        // The client area is what lies inside the borders and the gripper.
        RECT *rc = wParam ? &((NCCALCSIZE_PARAMS *)lParam)->rgrc[0] : (RECT *)lParam;
        // The inside is worked out from a zero origin and carried back as offsets. A window at
        // (10, 20, 110, 50) with default widths and no edges or gripper gets the client area (16,
        // 22, 104, 48).
        CRect inside(0, 0, rc->right - rc->left, rc->bottom - rc->top);
        CalcInsideRect(inside, IsHorz());
        int width = rc->right - rc->left, height = rc->bottom - rc->top;
        rc->left += inside.left;
        rc->top += inside.top;
        rc->right -= width - inside.right;
        rc->bottom -= height - inside.bottom;
        // A bar smaller than its borders gets an empty client area, not an inverted one.
        if (rc->right < rc->left)
            rc->right = rc->left;
        if (rc->bottom < rc->top)
            rc->bottom = rc->top;
        return 0;
    }
    case WM_NCPAINT:
        OnNcPaintBar();
        return 0;
    case WM_NCHITTEST: {
        // Borders and gripper answer as a plain border: presses on them come
        // here as WM_NCLBUTTONDOWN without starting a move of the window.
        LRESULT hit = CWnd::WindowProc(message, wParam, lParam);
        return hit == HTCLIENT || hit == HTTRANSPARENT ? hit : HTBORDER;
    }
    case WM_NCLBUTTONDOWN:
        // Non-client messages carry screen coordinates, as StartDrag expects. The casts to short
        // keep the sign, which is negative on a monitor left of or above the primary one.
        if (StartDrag(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))))
            return 0;
        return CWnd::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN: {
        // The free area of the bar, between and after its items, drags it too.
        CPoint point((short)LOWORD(lParam), (short)HIWORD(lParam));
        // This point is in client coordinates and must be converted before the drag. The null
        // rectangle means that overrides of OnToolHitTest have to accept one.
        if (OnToolHitTest(point, nullptr) < 0) {
            ClientToScreen(&point);
            if (StartDrag(point))
                return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    case WM_IDLEUPDATECMDUI:
        // Hidden bars skip the update. The message's wParam becomes the flag that disables items
        // without a handler.
        if (IsVisible()) {
            CFrameWnd *target = m_pDockSite ? m_pDockSite : GetParentFrame();
            if (target)
                OnUpdateCmdUI(target, (BOOL)wParam);
        }
        return 0;
    case WM_MOUSELEAVE:
        // A leave request is used up once it is answered; clearing the flag lets the next mouse
        // move ask again.
        m_bTracking = FALSE;
        SetHit(-1, CRect());
        return CWnd::WindowProc(message, wParam, lParam);
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}

BOOL CControlBar::StartDrag(CPoint screenPoint)
{
    // A bar can be dragged only if it and its frame have at least one docking side in common.
    if (!m_pDockSite || !(m_dwDockStyle & m_pDockSite->m_dwDockStyle))
        return FALSE;
    // The tip of the item the mouse left would stay up over the drag.
    SetHit(-1, CRect());
    TrackBarDrag(this, screenPoint);
    return TRUE;
}

void CControlBar::OnNcPaintBar()
{
    HDC hdc = ::GetWindowDC(m_hWnd);
    if (!hdc)
        return;
    CRect window;
    GetWindowRect(&window);
    CRect client;
    GetClientRect(&client);
    ClientToScreen(&client);
    // A window DC has its origin at the window's corner, so both rectangles are moved from screen
    // coordinates to that origin.
    client.OffsetRect(-window.left, -window.top);
    window.OffsetRect(-window.left, -window.top);
    // Cutting out the client area keeps the background fill from painting over the bar's items.
    ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
    FillRect(hdc, &window, GetSysColorBrush(COLOR_BTNFACE));

    UINT sides = 0;
    if (m_dwStyle & CBRS_BORDER_LEFT)
        sides |= BF_LEFT;
    if (m_dwStyle & CBRS_BORDER_TOP)
        sides |= BF_TOP;
    if (m_dwStyle & CBRS_BORDER_RIGHT)
        sides |= BF_RIGHT;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        sides |= BF_BOTTOM;
    if (sides) {
        CRect edge = window;
        DrawEdge(hdc, &edge, EDGE_ETCHED, sides);
    }
    if (m_dwStyle & CBRS_GRIPPER) {
        // A raised bar at the start of the bar, inside the borders.
        CRect grip = window;
        // With default widths and no edges a horizontal grip starts at 6 and is drawn from 7 to
        // 10, within the strip from 6 to 13 that CalcInsideRect reserves.
        ApplyBorders(grip);
        if (IsHorz()) {
            grip.right = grip.left + 3;
            grip.left += 1;
            grip.right += 1;
        } else {
            grip.bottom = grip.top + 3;
            grip.top += 1;
            grip.bottom += 1;
        }
        DrawEdge(hdc, &grip, BDR_RAISEDINNER, BF_RECT);
    }
    ::ReleaseDC(m_hWnd, hdc);
}

BOOL CControlBar::PreTranslateMessage(MSG *pMsg)
{
    // Only messages for the bar's own window count; mouse moves over child controls carry the
    // child's handle and pass by.
    if (pMsg->hwnd == m_hWnd && pMsg->message >= WM_MOUSEFIRST && pMsg->message <= WM_MOUSELAST) {
        if (m_hWndToolTip)
            ::SendMessageA(m_hWndToolTip, TTM_RELAYEVENT, 0, (LPARAM)pMsg);
        if (pMsg->message == WM_MOUSEMOVE && (m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY))) {
            if (!m_bTracking) {
                TRACKMOUSEEVENT tme = {sizeof(tme), TME_LEAVE, m_hWnd, 0};
                m_bTracking = TrackMouseEvent(&tme);
            }
            CRect rect;
            CPoint point((short)LOWORD(pMsg->lParam), (short)HIWORD(pMsg->lParam));
            INT_PTR hit = OnToolHitTest(point, &rect);
            // Acting only on a change keeps the tip from being rebuilt, and the frame from being
            // messaged, at every move within one item.
            if (hit != m_nHitLast)
                SetHit(hit, rect);
        }
    }
    return CWnd::PreTranslateMessage(pMsg);
}

void CControlBar::SetHit(INT_PTR nHit, const CRect &rect)
{
    m_nHitLast = nHit;
    ShowToolTip(nHit, rect);
    // Tips and fly-by texts are switched by separate style bits, so the tip is handled before this
    // exit.
    if (!(m_dwStyle & CBRS_FLYBY))
        return;
    CFrameWnd *frame = m_pDockSite ? m_pDockSite : GetParentFrame();
    if (!frame)
        return;
    if (nHit >= 0)
        frame->SendMessage(WM_SETMESSAGESTRING, (WPARAM)nHit);
    else
        frame->SendMessage(WM_POPMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

void CControlBar::ShowToolTip(INT_PTR nHit, const CRect &rect)
{
    if (!(m_dwStyle & CBRS_TOOLTIPS))
        return;
    TOOLINFOA ti;
    ZeroMemory(&ti, sizeof(ti));
    ti.cbSize = TTTOOLINFOA_V2_SIZE; // accepted by every control version since 5.80
    ti.hwnd = m_hWnd;
    // The bar has a single tool, known by its window and this fixed id. It is deleted and added
    // again for each item, so the deletion must come before the exits below to take down the old
    // tip.
    ti.uId = 1;
    if (m_hWndToolTip)
        ::SendMessageA(m_hWndToolTip, TTM_DELTOOLA, 0, (LPARAM)&ti);
    if (nHit < 0)
        return;
    CString text = ToolTipText((UINT)nHit);
    if (text.IsEmpty())
        return;
    if (!m_hWndToolTip) {
        m_hWndToolTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr,
                                          WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                          AfxGetInstanceHandle(), nullptr);
        if (!m_hWndToolTip)
            return;
    }
    ti.rect = rect;
    ti.lpszText = const_cast<char *>(text.GetString());
    ::SendMessageA(m_hWndToolTip, TTM_ADDTOOLA, 0, (LPARAM)&ti);
    ::SendMessageA(m_hWndToolTip, TTM_ACTIVATE, TRUE, 0);
}

// Needs a window with children. One CCmdUI serves all of them in turn; its menu pointer stays
// null, so the setters act on the control in m_pOther.
void CWnd::UpdateDialogControls(CCmdTarget *pTarget, BOOL bDisableIfNoHandler)
{
    CCmdUI state;
    for (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        UINT id = (UINT)::GetDlgCtrlID(hChild);
        // Controls with these ids stand for no command and are left alone.
        if (id == 0 || id == 0xFFFF)
            continue;
        state.m_nID = id;
        state.m_pOther = FromHandle(hChild);
        // Only push buttons stand for commands that may have no handler.
        BOOL pushButton = (::SendMessageA(hChild, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
        // Other controls, such as edit fields or check boxes, still reach their update handlers
        // but are not disabled for want of a command handler.
        state.DoUpdate(pTarget, bDisableIfNoHandler && pushButton);
    }
}
