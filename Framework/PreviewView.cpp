/*
 * Shows a print preview inside a frame window by recording pages of a view as enhanced metafiles
 * and playing them scaled onto drawn sheets. Create takes over the printer DC and the print info,
 * calls the view's OnBeginPrinting and puts the preview in the view's place; OnDestroy undoes
 * that. Draw gets its pages from PageMetafile, which caches them. Commands, keys and scrolling
 * change the page, the layout or the scroll position, then go through UpdateControls and a
 * repaint. The object deletes itself with its window, so no member may be touched after Close.
 */
#include "Framework/PreviewView.h"

#include "Framework/AfxRes.h"
#include "Framework/FrameWnd.h"
#include "Framework/PrintDialog.h"
#include "Framework/PrintInfo.h"
#include "Framework/UserCommand.h"
#include "Framework/View.h"
#include "Framework/WinApp.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CPreviewView, CWnd)

BEGIN_MESSAGE_MAP(CPreviewView, CWnd)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_KEYDOWN()
    ON_WM_VSCROLL()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_COMMAND(AFX_ID_PREVIEW_PRINT, OnPreviewPrint)
    ON_COMMAND(AFX_ID_PREVIEW_NEXT, OnPreviewNext)
    ON_COMMAND(AFX_ID_PREVIEW_PREV, OnPreviewPrev)
    ON_COMMAND(AFX_ID_PREVIEW_NUMPAGE, OnPreviewNumPage)
    ON_COMMAND(AFX_ID_PREVIEW_ZOOM, OnPreviewZoom)
    ON_COMMAND(AFX_ID_PREVIEW_CLOSE, OnPreviewClose)
END_MESSAGE_MAP()

namespace {

const int kToolBarHeight = 30; // the strip with the buttons
const int kGap = 8;            // space around the pages
const UINT kHiddenViewID = AFX_IDW_PANE_FIRST + 0xFF; // the view's id meanwhile

struct ToolButton {
    UINT id;
    const char *text;
};
const ToolButton kButtons[] = {
    {AFX_ID_PREVIEW_PRINT, "&Drucken..."},       {AFX_ID_PREVIEW_NEXT, "&Nächste"},
    {AFX_ID_PREVIEW_PREV, "&Vorherige"},         {AFX_ID_PREVIEW_NUMPAGE, "&Zwei Seiten"},
    {AFX_ID_PREVIEW_ZOOM, "Ver&größern"},         {AFX_ID_PREVIEW_CLOSE, "&Schließen"},
};
const int kButtonWidth = 80;
// A key message's lParam: Alt was held down (the context code).
const LPARAM kAltDownBit = 1 << 29;

} // namespace

CPreviewView::CPreviewView()
    : m_pFrame(nullptr), m_pPrintView(nullptr), m_hPrintView(nullptr), m_pInfo(nullptr), m_bPrintingBegun(FALSE),
      m_nCurrentPage(1), m_nPages(1), m_bZoomed(FALSE), m_nScrollPos(0)
{
}

CPreviewView::~CPreviewView()
{
    for (auto &entry : m_pageCache)
        if (entry.second)
            ::DeleteEnhMetaFile(entry.second);
    delete m_pInfo;
}

void CPreviewView::PostNcDestroy()
{
    delete this;
}

CPreviewView *CPreviewView::FromFrame(CFrameWnd *pFrame)
{
    // Works because the preview holds AFX_IDW_PANE_FIRST while it is open; at other times the
    // class check turns down whatever window has the id, and the answer is null.
    CWnd *pane = FromHandlePermanent(::GetDlgItem(pFrame->m_hWnd, AFX_IDW_PANE_FIRST));
    return pane && pane->IsKindOf(RUNTIME_CLASS(CPreviewView)) ? static_cast<CPreviewView *>(pane) : nullptr;
}

BOOL CPreviewView::Create(CFrameWnd *pFrame, CView *pView, CPrintInfo *pInfo)
{
    m_pFrame = pFrame;
    m_pPrintView = pView;
    m_hPrintView = pView->m_hWnd;
    // Owned from here on: the destructor deletes it, also when Create fails, so the caller must
    // not use pInfo again after a FALSE.
    m_pInfo = pInfo;
    m_dcPrint.Attach(pInfo->m_pPD->m_pd.hDC);
    // m_dcPrint now holds the printer DC; clearing the dialog's copy keeps a single owner.
    pInfo->m_pPD->m_pd.hDC = nullptr;
    m_dcPrint.m_bPrinting = TRUE;
    // The page the view asked to start with (the one the user sees, say).
    m_nCurrentPage = std::min(std::max(pInfo->m_nCurPage, pInfo->GetMinPage()), pInfo->GetMaxPage());
    CRect client;
    pFrame->GetClientRect(&client);
    if (!m_dcPrint.m_hDC ||
        !CreateEx(0, nullptr, "", WS_CHILD | WS_CLIPCHILDREN, client, pFrame, 0)) {
        delete this;
        return FALSE;
    }
    // No page is recorded before this.
    m_pPrintView->OnBeginPrinting(&m_dcPrint, m_pInfo);
    // Lets PageMetafile and UpdateControls work and tells OnDestroy that OnEndPrinting is due. The
    // view may set its page range as late as OnBeginPrinting, so the starting page is checked once
    // more after this.
    m_bPrintingBegun = TRUE;
    if (!PageExists(m_nCurrentPage))
        m_nCurrentPage = pInfo->GetMinPage();

    // The preview takes the view's place; the bars make room for it.
    for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (h != m_hWnd && ::IsWindowVisible(h))
            m_hiddenWindows.push_back(h);
    // Hiding waits until the list is complete. It holds just the windows that were visible, so
    // OnDestroy does not show one that was hidden before.
    for (HWND h : m_hiddenWindows)
        ::ShowWindow(h, SW_HIDE);
    // The view gives up the pane id before the preview takes it, so the two do not share it and
    // FromFrame finds the preview under it.
    m_pPrintView->SetDlgCtrlID(kHiddenViewID);
    SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    CreateToolBar();
    UpdateControls();
    pFrame->RecalcLayout();
    ShowWindow(SW_SHOW);
    SetFocus();
    return TRUE;
}

void CPreviewView::CreateToolBar()
{
    HFONT font = (HFONT)::GetStockObject(DEFAULT_GUI_FONT);
    int x = 4;
    for (const ToolButton &b : kButtons) {
        HWND h = ::CreateWindowExA(0, "BUTTON", b.text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, x, 3, kButtonWidth,
                                   kToolBarHeight - 6, m_hWnd, (HMENU)(UINT_PTR)b.id, AfxGetInstanceHandle(), nullptr);
        ::SendMessageA(h, WM_SETFONT, (WPARAM)font, FALSE);
        x += kButtonWidth + 4;
    }
    HWND desc = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_CENTERIMAGE, x + 8, 3, 160,
                                  kToolBarHeight - 6, m_hWnd, (HMENU)(UINT_PTR)AFX_IDC_PREVIEW_PAGEDESC,
                                  AfxGetInstanceHandle(), nullptr);
    ::SendMessageA(desc, WM_SETFONT, (WPARAM)font, FALSE);
}

CView *CPreviewView::LivePrintView() const
{
    // The view may have been destroyed during the preview, and its handle may have been given to
    // another window since. The stored pointer is therefore only compared, not followed, until the
    // handle is known to lead to the same object.
    return ::IsWindow(m_hPrintView) && FromHandlePermanent(m_hPrintView) == m_pPrintView ? m_pPrintView : nullptr;
}

void CPreviewView::Close()
{
    DestroyWindow();
}

void CPreviewView::OnDestroy()
{
    CView *view = LivePrintView();
    if (view && m_bPrintingBegun)
        view->OnEndPrinting(&m_dcPrint, m_pInfo);
    // The reverse of Create: the preview drops the pane id first, then the view gets it back,
    // before the layout is computed anew.
    SetDlgCtrlID(0);
    if (view)
        view->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    for (HWND h : m_hiddenWindows)
        if (::IsWindow(h))
            ::ShowWindow(h, SW_SHOW);
    m_pFrame->RecalcLayout();
    // The keys go back to the view, also from the button that closed the
    // preview (a clicked button holds the focus until it goes with it).
    const HWND focus = ::GetFocus();
    if (view && focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus)))
        view->SetFocus();
    CWnd::OnDestroy();
}

HENHMETAFILE CPreviewView::PageMetafile(UINT nPage)
{
    if (!m_bPrintingBegun || nPage < m_pInfo->GetMinPage() || nPage > m_pInfo->GetMaxPage())
        return nullptr;
    auto found = m_pageCache.find(nPage);
    // A null entry means that the page was tried and gave no picture; it is returned as it is,
    // without asking the view again.
    if (found != m_pageCache.end())
        return found->second;
    CView *view = LivePrintView();
    if (!view)
        return nullptr;
    HDC hPrinter = m_dcPrint.m_hDC;
    // The picture frame is the whole sheet, in 0.01 mm.
    RECT frame = {0, 0, ::GetDeviceCaps(hPrinter, HORZSIZE) * 100, ::GetDeviceCaps(hPrinter, VERTSIZE) * 100};
    // HORZSIZE is in whole millimetres, so 210 becomes 21000. A fixed frame, rather than one
    // fitted to the drawing, gives the pages the same scale when they are played into their
    // rectangles.
    HDC hRecord = ::CreateEnhMetaFileA(hPrinter, nullptr, &frame, nullptr);
    if (!hRecord)
        return nullptr;
    // Output is recorded; questions about the device go to the printer.
    CDC page;
    page.m_hDC = hRecord;
    page.m_hAttribDC = hPrinter;
    page.m_bPrinting = TRUE;
    m_pInfo->m_nCurPage = nPage;
    // Set before each recording, because the view can clear it in OnPrepareDC to say that the page
    // does not exist; a leftover FALSE would make later pages look missing too.
    m_pInfo->m_bContinuePrinting = TRUE;
    view->OnPrepareDC(&page, m_pInfo);
    BOOL exists = m_pInfo->m_bContinuePrinting;
    if (exists) {
        // Comes after OnPrepareDC, because the conversion to logical units uses the mapping the
        // view may have set there. DPtoLP treats the rectangle as its two corner points.
        m_pInfo->m_rectDraw.SetRect(0, 0, ::GetDeviceCaps(hPrinter, HORZRES), ::GetDeviceCaps(hPrinter, VERTRES));
        page.DPtoLP((POINT *)&m_pInfo->m_rectDraw, 2);
        view->OnPrint(&page, m_pInfo);
    }
    page.m_hDC = page.m_hAttribDC = nullptr; // the recording is closed below, the printer DC is ours
    HENHMETAFILE hPage = ::CloseEnhMetaFile(hRecord);
    if (!exists && hPage) {
        ::DeleteEnhMetaFile(hPage);
        hPage = nullptr;
    }
    m_pageCache[nPage] = hPage;
    return hPage;
}

CRect CPreviewView::GetPageRect(UINT nIndex) const
{
    CRect area;
    GetClientRect(&area);
    area.top += kToolBarHeight;
    HDC hPrinter = m_dcPrint.m_hDC;
    // The sheet's size in inches decides its shape.
    double paperW = (double)::GetDeviceCaps(hPrinter, HORZRES) / std::max(1, ::GetDeviceCaps(hPrinter, LOGPIXELSX));
    double paperH = (double)::GetDeviceCaps(hPrinter, VERTRES) / std::max(1, ::GetDeviceCaps(hPrinter, LOGPIXELSY));
    if (paperW <= 0 || paperH <= 0)
        return CRect();
    if (m_bZoomed) {
        // The page fills the width and its height follows from the paper's shape: an area 800 wide
        // gives w = 784 and, for 8 x 11 inches, h = 1078. nIndex plays no part here, and scrolling
        // moves the top upwards.
        int w = std::max(1, area.Width() - 2 * kGap);
        int h = (int)(w * paperH / paperW);
        int top = area.top + kGap - m_nScrollPos;
        return CRect(area.left + kGap, top, area.left + kGap + w, top + h);
    }
    // Sheets stand side by side with gaps around and between. For an area of 800 x 600 and two
    // sheets of 8 x 11 inches, availW is (800 - 24) / 2 = 388 and availH is 584. The scale is
    // min(48.5, 53.1) = 48.5 pixels per inch, so a sheet is 388 x 533, and the left edges lie at 8
    // and 404 from the area's own.
    int n = (int)m_nPages;
    double availW = (double)(area.Width() - kGap * (n + 1)) / n;
    double availH = (double)(area.Height() - 2 * kGap);
    double scale = std::max(0.0, std::min(availW / paperW, availH / paperH));
    int w = (int)(paperW * scale), h = (int)(paperH * scale);
    int left = area.left + (area.Width() - (n * w + (n - 1) * kGap)) / 2 + (int)nIndex * (w + kGap);
    int top = area.top + (area.Height() - h) / 2;
    return CRect(left, top, left + w, top + h);
}

void CPreviewView::Draw(HDC hDC)
{
    CRect client;
    GetClientRect(&client);
    CRect strip = client, area = client;
    strip.bottom = area.top = client.top + kToolBarHeight;
    ::FillRect(hDC, &strip, ::GetSysColorBrush(COLOR_BTNFACE));
    ::FillRect(hDC, &area, ::GetSysColorBrush(COLOR_APPWORKSPACE));
    // The clipping set next keeps a zoomed page that is scrolled upwards from painting over the
    // strip; RestoreDC lifts it for the caller.
    int saved = ::SaveDC(hDC);
    ::IntersectClipRect(hDC, area.left, area.top, area.right, area.bottom);
    for (UINT i = 0; i < GetPagesShown(); i++) {
        HENHMETAFILE hPage = PageMetafile(m_nCurrentPage + i);
        if (!hPage)
            continue;
        CRect rect = GetPageRect(i);
        CRect shadow = rect;
        shadow.OffsetRect(3, 3);
        ::FillRect(hDC, &shadow, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        ::FillRect(hDC, &rect, (HBRUSH)::GetStockObject(WHITE_BRUSH));
        ::PlayEnhMetaFile(hDC, hPage, &rect);
        ::FrameRect(hDC, &rect, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    }
    ::RestoreDC(hDC, saved);
}

void CPreviewView::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hDC = ::BeginPaint(m_hWnd, &ps);
    Draw(hDC);
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CPreviewView::OnPrintClient(WPARAM wParam, LPARAM)
{
    Draw((HDC)wParam);
    return 0;
}

BOOL CPreviewView::OnEraseBkgnd(CDC *)
{
    return TRUE; // Draw covers everything
}

void CPreviewView::OnSize(UINT, int, int)
{
    UpdateControls();
    Invalidate(FALSE);
}

void CPreviewView::UpdateControls()
{
    // OnSize can arrive while CreateEx is still running, before the buttons exist and printing has
    // begun.
    if (!m_hWnd || !m_bPrintingBegun)
        return;
    m_pInfo->m_nNumPreviewPages = GetPagesShown();
    ::EnableWindow(::GetDlgItem(m_hWnd, AFX_ID_PREVIEW_NEXT), PageExists(m_nCurrentPage + GetPagesShown()));
    ::EnableWindow(::GetDlgItem(m_hWnd, AFX_ID_PREVIEW_PREV), m_nCurrentPage > m_pInfo->GetMinPage());
    ::EnableWindow(::GetDlgItem(m_hWnd, AFX_ID_PREVIEW_NUMPAGE), !m_bZoomed);
    ::SetDlgItemTextA(m_hWnd, AFX_ID_PREVIEW_NUMPAGE, m_nPages == 2 ? "&Eine Seite" : "&Zwei Seiten");
    ::SetDlgItemTextA(m_hWnd, AFX_ID_PREVIEW_ZOOM, m_bZoomed ? "Ver&kleinern" : "Ver&größern");

    CString format, desc;
    BOOL countKnown = m_pInfo->GetMaxPage() != 0xFFFF;
    if (format.LoadString(countKnown ? AFX_IDS_PREVIEWPAGEDESC : AFX_IDS_PRINTPAGENUM))
        desc.Format(format, m_nCurrentPage, m_pInfo->GetMaxPage());
    ::SetDlgItemTextA(m_hWnd, AFX_IDC_PREVIEW_PAGEDESC, desc);

    // Zoomed, the page is as wide as the window and scrolls up and down.
    ::ShowScrollBar(m_hWnd, SB_VERT, m_bZoomed);
    if (m_bZoomed) {
        CRect client;
        GetClientRect(&client);
        SCROLLINFO si;
        ZeroMemory(&si, sizeof(si));
        si.cbSize = sizeof(si);
        si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        si.nMax = GetPageRect(0).Height() + 2 * kGap;
        si.nPage = (UINT)std::max(0, (int)client.Height() - kToolBarHeight);
        // The last position shows the bottom of the page: with nMax 1094 and nPage 600,
        // m_nScrollPos is held between 0 and 494. When everything fits, the difference is negative
        // and the outer max gives 0.
        m_nScrollPos = std::max(0, std::min(m_nScrollPos, si.nMax - (int)si.nPage));
        si.nPos = m_nScrollPos;
        SetScrollInfo(SB_VERT, &si, TRUE);
    } else {
        m_nScrollPos = 0;
    }
}

void CPreviewView::ScrollTo(int nPos)
{
    if (!m_bZoomed)
        return;
    m_nScrollPos = std::max(0, nPos);
    UpdateControls(); // keeps the position inside the range
    Invalidate(FALSE);
}

void CPreviewView::OnVScroll(UINT nSBCode, UINT, CScrollBar *)
{
    SCROLLINFO si;
    ZeroMemory(&si, sizeof(si));
    si.cbSize = sizeof(si);
    // SIF_ALL includes nTrackPos, the full 32-bit thumb position; the one carried by the scroll
    // message has just 16 bits.
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, SB_VERT, &si);
    int line = 20;
    switch (nSBCode) {
    case SB_LINEUP: ScrollTo(m_nScrollPos - line); break;
    case SB_LINEDOWN: ScrollTo(m_nScrollPos + line); break;
    case SB_PAGEUP: ScrollTo(m_nScrollPos - (int)si.nPage); break;
    case SB_PAGEDOWN: ScrollTo(m_nScrollPos + (int)si.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: ScrollTo(si.nTrackPos); break;
    case SB_TOP: ScrollTo(0); break;
    case SB_BOTTOM: ScrollTo(si.nMax); break;
    }
}

void CPreviewView::OnKeyDown(UINT nChar, UINT, UINT)
{
    switch (nChar) {
    case VK_ESCAPE: OnPreviewClose(); break;
    case VK_NEXT: OnPreviewNext(); break;
    case VK_PRIOR: OnPreviewPrev(); break;
    case VK_DOWN: OnVScroll(SB_LINEDOWN, 0, nullptr); break;
    case VK_UP: OnVScroll(SB_LINEUP, 0, nullptr); break;
    }
}

BOOL CPreviewView::CloseOnEscape(CFrameWnd *pFrame, const MSG *pMsg)
{
    // With no window focused a key comes as a system key without Alt;
    // Alt+Escape is the system's, and stays so.
    const bool plainSystemKey = pMsg->message == WM_SYSKEYDOWN && !(pMsg->lParam & kAltDownBit);
    if (pMsg->wParam != VK_ESCAPE || (pMsg->message != WM_KEYDOWN && !plainSystemKey))
        return FALSE;
    CPreviewView *preview = FromFrame(pFrame);
    if (!preview)
        return FALSE;
    // This deletes the preview, so the pointer is not used afterwards. TRUE tells the caller that
    // the key is used up.
    preview->OnPreviewClose();
    return TRUE;
}

void CPreviewView::ShowChanged()
{
    // A clicked button took the focus, and a button that greys out now (no
    // page left in its direction) loses it to no window: the keys belong
    // to the preview.
    const HWND focus = ::GetFocus();
    // Noted before UpdateControls, which may disable the focused button and so lose the answer.
    const bool ours = focus && (focus == m_hWnd || ::IsChild(m_hWnd, focus));
    UpdateControls();
    Invalidate(FALSE);
    if (ours)
        SetFocus();
}

void CPreviewView::OnPreviewNext()
{
    UINT next = m_nCurrentPage + GetPagesShown();
    if (!PageExists(next))
        return;
    m_nCurrentPage = next;
    m_nScrollPos = 0;
    ShowChanged();
}

void CPreviewView::OnPreviewPrev()
{
    UINT minPage = m_pInfo->GetMinPage();
    if (m_nCurrentPage <= minPage)
        return;
    // The step back is cut to the distance from the first page, so the unsigned subtraction cannot
    // wrap. From page 2, with minimum 1 and two pages shown, the step is min(1, 2) = 1 and page 1
    // follows.
    m_nCurrentPage = std::max(minPage, m_nCurrentPage - std::min(m_nCurrentPage - minPage, GetPagesShown()));
    m_nScrollPos = 0;
    ShowChanged();
}

void CPreviewView::OnPreviewNumPage()
{
    if (m_bZoomed)
        return;
    m_nPages = m_nPages == 1 ? 2 : 1;
    ShowChanged();
}

void CPreviewView::OnPreviewZoom()
{
    m_bZoomed = !m_bZoomed;
    m_nScrollPos = 0;
    ShowChanged();
}

void CPreviewView::OnPreviewClose()
{
    Close();
}

void CPreviewView::OnPreviewPrint()
{
    // The print command goes to the frame's active view once the preview
    // has gone, as the user's when the user pressed the button.
    CFrameWnd *frame = m_pFrame;
    Close();
    // Uses the local copy of the frame pointer, because Close has deleted this object and m_pFrame
    // with it.
    UserCommand_Post(frame->m_hWnd, ID_FILE_PRINT, 0);
}
