#include "Framework/DockContext.h"

#include "Framework/FrameWnd.h"
#include "Framework/NextMessage.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_DYNAMIC(CMiniDockFrameWnd, CWnd)

namespace {

const DWORD kMiniFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
const DWORD kMiniFrameExStyle = WS_EX_TOOLWINDOW;

// The drag rectangle: drawn inverted on the screen so that drawing it again
// at the same place takes it away.
class CDragRect {
public:
    ~CDragRect() { Erase(); }
    void MoveTo(const CRect &rect)
    {
        if (m_bShown && rect == m_rect)
            return;
        Erase();
        m_rect = rect;
        Draw();
        m_bShown = TRUE;
    }
    void Erase()
    {
        if (m_bShown)
            Draw();
        m_bShown = FALSE;
    }

private:
    void Draw() const
    {
        HDC hdc = ::GetDC(nullptr);
        if (!hdc)
            return;
        // Two nested focus rectangles give a frame thick enough to see.
        CRect outer = m_rect;
        ::DrawFocusRect(hdc, &outer);
        outer.DeflateRect(1, 1);
        ::DrawFocusRect(hdc, &outer);
        ::ReleaseDC(nullptr, hdc);
    }
    CRect m_rect;
    BOOL m_bShown = FALSE;
};

// The sizes of a bar in each place it can take, measured once before the
// drag: measuring lays the bar's buttons out for that place.
struct BarSizes {
    CSize horz;
    CSize vert;
    CSize floating;
};

BarSizes MeasureBar(CControlBar *pBar)
{
    BarSizes sizes;
    sizes.horz = pBar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    sizes.vert = pBar->CalcDynamicLayout(-1, LM_VERTDOCK);
    sizes.floating = pBar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH);
    return sizes;
}

// Lays the bar out again for the place it has.
void RestoreLayout(CControlBar *pBar, CFrameWnd *pFrame)
{
    pBar->m_bDelayedButtonLayout = TRUE;
    if (pBar->IsFloating()) {
        CMiniDockFrameWnd *mini = CMiniDockFrameWnd::Of(pBar);
        if (mini) {
            CRect window;
            mini->GetWindowRect(&window);
            mini->PlaceAt(window.TopLeft());
        }
    } else {
        pFrame->RecalcLayout();
    }
    pBar->Invalidate();
}

// The rectangle the bar takes when released at `point`, and its side.
CRect DropRect(const CRect &area, CPoint point, CSize grab, DWORD side, const BarSizes &sizes,
               CSize floatingWindow)
{
    CRect rect = area;
    switch (side) {
    case CBRS_ALIGN_TOP:
        rect.bottom = std::min(area.bottom, area.top + (int)sizes.horz.cy);
        return rect;
    case CBRS_ALIGN_BOTTOM:
        rect.top = std::max(area.top, area.bottom - (int)sizes.horz.cy);
        return rect;
    case CBRS_ALIGN_LEFT:
        rect.right = std::min(area.right, area.left + (int)sizes.vert.cx);
        return rect;
    case CBRS_ALIGN_RIGHT:
        rect.left = std::max(area.left, area.right - (int)sizes.vert.cx);
        return rect;
    default: {
        // The grab point keeps its place within the bar, as far as the
        // floating window is large enough.
        int dx = std::min<int>(grab.cx, floatingWindow.cx - 1);
        int dy = std::min<int>(grab.cy, floatingWindow.cy - 1);
        CPoint topLeft(point.x - std::max(dx, 0), point.y - std::max(dy, 0));
        return CRect(topLeft, floatingWindow);
    }
    }
}

} // namespace

DWORD DockSideAt(const CRect &area, CPoint point, DWORD allowed)
{
    CRect zone = area;
    zone.InflateRect(DOCK_ZONE, DOCK_ZONE);
    if (!zone.PtInRect(point))
        return 0;
    struct Edge {
        DWORD side;
        int distance;
    };
    const Edge edges[] = {
        {CBRS_ALIGN_TOP, std::abs(point.y - area.top)},
        {CBRS_ALIGN_BOTTOM, std::abs(point.y - area.bottom)},
        {CBRS_ALIGN_LEFT, std::abs(point.x - area.left)},
        {CBRS_ALIGN_RIGHT, std::abs(point.x - area.right)},
    };
    DWORD best = 0;
    int bestDistance = DOCK_ZONE + 1;
    for (const Edge &edge : edges) {
        if ((allowed & edge.side) && edge.distance < bestDistance) {
            best = edge.side;
            bestDistance = edge.distance;
        }
    }
    return best;
}

UINT DockBarIdOf(DWORD side)
{
    switch (side) {
    case CBRS_ALIGN_TOP:
        return AFX_IDW_DOCKBAR_TOP;
    case CBRS_ALIGN_BOTTOM:
        return AFX_IDW_DOCKBAR_BOTTOM;
    case CBRS_ALIGN_LEFT:
        return AFX_IDW_DOCKBAR_LEFT;
    case CBRS_ALIGN_RIGHT:
        return AFX_IDW_DOCKBAR_RIGHT;
    default:
        return 0;
    }
}

BOOL TrackBarDrag(CControlBar *pBar, CPoint start)
{
    CFrameWnd *frame = pBar->m_pDockSite;
    if (!frame || !frame->m_hWnd || !pBar->m_dwDockStyle)
        return FALSE;
    const DWORD allowed = pBar->m_dwDockStyle & frame->m_dwDockStyle;

    // Where the mouse holds the bar: within the tool window of a floating
    // bar, so that the window stays under the mouse as it was.
    CMiniDockFrameWnd *current = CMiniDockFrameWnd::Of(pBar);
    CRect held;
    if (current)
        current->GetWindowRect(&held);
    else
        pBar->GetWindowRect(&held);
    const CSize grab(start.x - held.left, start.y - held.top);
    const BarSizes sizes = MeasureBar(pBar);
    RestoreLayout(pBar, frame);
    const CSize floatingWindow = CMiniDockFrameWnd::WindowSizeFor(sizes.floating);

    pBar->SetCapture();
    CDragRect drag;
    BOOL dropped = FALSE;
    BOOL moved = FALSE;
    CPoint point = start;
    MSG msg;
    while (::GetCapture() == pBar->m_hWnd) {
        if (!AfxGetNextMessage(&msg)) {
            // WM_QUIT ends the drag; the loop of the thread must see it too.
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        if (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP) {
            point = msg.pt;
            // A press that does not move the mouse beyond the system's drag
            // distance is a click, which leaves the bar where it is.
            moved = moved || std::abs(point.x - start.x) > ::GetSystemMetrics(SM_CXDRAG) ||
                    std::abs(point.y - start.y) > ::GetSystemMetrics(SM_CYDRAG);
            if (!moved) {
                if (msg.message == WM_LBUTTONUP)
                    break;
                continue;
            }
            CRect area;
            frame->GetClientRect(&area);
            frame->ClientToScreen(&area);
            DWORD side = DockSideAt(area, point, allowed);
            drag.MoveTo(DropRect(area, point, grab, side, sizes, floatingWindow));
            if (msg.message == WM_LBUTTONUP) {
                dropped = TRUE;
                break;
            }
        } else if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            break;
        } else if (msg.message == WM_RBUTTONDOWN) {
            break;
        } else if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) {
            // Other keys are not for the windows under the drag.
        } else {
            ::DispatchMessageA(&msg);
        }
    }
    drag.Erase();
    if (::GetCapture() == pBar->m_hWnd)
        ::ReleaseCapture();
    if (!dropped)
        return FALSE;

    CRect area;
    frame->GetClientRect(&area);
    frame->ClientToScreen(&area);
    DWORD side = DockSideAt(area, point, allowed);
    if (side) {
        frame->DockControlBar(pBar, DockBarIdOf(side));
    } else {
        CRect rect = DropRect(area, point, grab, 0, sizes, floatingWindow);
        frame->FloatControlBar(pBar, rect.TopLeft());
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// CMiniDockFrameWnd

CMiniDockFrameWnd::CMiniDockFrameWnd(CFrameWnd *pFrame, CControlBar *pBar)
    : m_pFrame(pFrame), m_hWndBar(pBar->m_hWnd), m_bMoving(FALSE)
{
}

CMiniDockFrameWnd *CMiniDockFrameWnd::Create(CFrameWnd *pFrame, CControlBar *pBar)
{
    CMiniDockFrameWnd *mini = new CMiniDockFrameWnd(pFrame, pBar);
    CString title;
    pBar->GetWindowText(title);
    const char *cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, (LPCSTR)IDC_ARROW),
                                          (HBRUSH)(COLOR_BTNFACE + 1));
    if (!cls || !mini->CreateEx(kMiniFrameExStyle, cls, title, kMiniFrameStyle, 0, 0, 0, 0, pFrame->m_hWnd,
                                nullptr)) {
        delete mini;
        return nullptr;
    }
    return mini;
}

CMiniDockFrameWnd *CMiniDockFrameWnd::Of(CControlBar *pBar)
{
    if (!pBar->IsFloating() || !pBar->m_hWnd)
        return nullptr;
    CWnd *parent = FromHandlePermanent(::GetParent(pBar->m_hWnd));
    return parent && parent->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) ? static_cast<CMiniDockFrameWnd *>(parent)
                                                                         : nullptr;
}

void CMiniDockFrameWnd::PostNcDestroy()
{
    delete this;
}

CControlBar *CMiniDockFrameWnd::Bar() const
{
    if (!::IsWindow(m_hWndBar) || ::GetParent(m_hWndBar) != m_hWnd)
        return nullptr;
    CWnd *wnd = FromHandlePermanent(m_hWndBar);
    return wnd && wnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar *>(wnd) : nullptr;
}

void CMiniDockFrameWnd::ReturnActivation()
{
    if (::GetActiveWindow() != m_hWnd || !m_pFrame->m_hWnd)
        return;
    // The frame, or the dialog that disables it.
    HWND popup = m_pFrame->ModalPopup();
    ::SetActiveWindow(popup ? popup : m_pFrame->m_hWnd);
}

CSize CMiniDockFrameWnd::WindowSizeFor(CSize barSize)
{
    CRect rect(0, 0, barSize.cx, barSize.cy);
    ::AdjustWindowRectEx(&rect, kMiniFrameStyle, FALSE, kMiniFrameExStyle);
    return rect.Size();
}

void CMiniDockFrameWnd::PlaceAt(CPoint topLeft)
{
    CControlBar *bar = Bar();
    if (!bar)
        return;
    CSize size = bar->CalcDynamicLayout(-1, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
    CSize window = WindowSizeFor(size);
    // The window lies wholly on the screen where it is put: a bar wider
    // than that screen wraps into more rows, and the window moves in from
    // the edges it would cross.
    CRect work = WorkAreaAt(CRect(topLeft, window));
    if (window.cx > work.Width()) {
        const int frameWidth = window.cx - size.cx;
        size = bar->CalcDynamicLayout(std::max(work.Width() - frameWidth, 1), LM_HORZ | LM_COMMIT);
        window = WindowSizeFor(size);
    }
    topLeft.x = std::max<int>(work.left, std::min<int>(topLeft.x, work.right - window.cx));
    topLeft.y = std::max<int>(work.top, std::min<int>(topLeft.y, work.bottom - window.cy));
    SetWindowPos(nullptr, topLeft.x, topLeft.y, window.cx, window.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    bar->SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

CRect CMiniDockFrameWnd::WorkAreaAt(const CRect &rect)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    HMONITOR monitor = ::MonitorFromRect(&rect, MONITOR_DEFAULTTONEAREST);
    if (monitor && ::GetMonitorInfoA(monitor, &info))
        return CRect(info.rcWork);
    RECT desktop = {};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
    return CRect(desktop);
}

LRESULT CMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: {
        CControlBar *bar = Bar();
        if (bar)
            m_pFrame->ShowControlBar(bar, FALSE, FALSE);
        else
            ShowWindow(SW_HIDE);
        return 0;
    }
    case WM_NCLBUTTONDBLCLK: {
        CControlBar *bar = Bar();
        if (wParam == HTCAPTION && bar) {
            // Docking destroys this window: nothing of it may be used after.
            m_pFrame->DockControlBar(bar, DockBarIdOf(bar->m_dwLastDockSide));
            return 0;
        }
        break;
    }
    case WM_MOUSEACTIVATE:
        // A click on the bar works the bar and leaves the keys with the
        // frame, as on the docked bar.
        if (LOWORD(lParam) == HTCLIENT)
            return MA_NOACTIVATE;
        break;
    case WM_ACTIVATE:
        // A click on the caption activates the window to move it: the
        // activation goes back once the click or the move is done, when
        // the window no longer holds the mouse.
        if (LOWORD(wParam) != WA_INACTIVE)
            PostMessage(WM_RETURNACTIVATION);
        break;
    case WM_ENTERSIZEMOVE:
        m_bMoving = TRUE;
        break;
    case WM_EXITSIZEMOVE:
        m_bMoving = FALSE;
        PostMessage(WM_RETURNACTIVATION);
        break;
    case WM_CAPTURECHANGED:
        PostMessage(WM_RETURNACTIVATION);
        break;
    case WM_RETURNACTIVATION:
        if (!m_bMoving && ::GetCapture() != m_hWnd)
            ReturnActivation();
        return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
        return m_pFrame->SendMessage(message, wParam, lParam);
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
