// CPreviewView: the print preview.  It takes the place of the view in its
// frame (the frame's other children are hidden meanwhile) and shows one or
// two pages scaled to the window, or one page as wide as the window when
// zoomed, below a small tool bar: print, next and previous page, one or two
// pages, zoom, close.  Each page is recorded once as an enhanced metafile on
// the printer's DC by the view's OnPrepareDC and OnPrint and played back
// scaled.  The preview deletes itself when its window goes.
#pragma once

#include "Framework/Dc.h"
#include "Framework/Wnd.h"

#include <map>
#include <vector>

class CFrameWnd;
class CView;
struct CPrintInfo;

class CPreviewView : public CWnd {
    DECLARE_DYNAMIC(CPreviewView)
public:
    CPreviewView();
    ~CPreviewView() override;

    // Shows the preview of pView in pFrame.  The preview owns pInfo and the
    // printer DC in it from here on, also when it fails; on failure the
    // object is deleted.
    BOOL Create(CFrameWnd *pFrame, CView *pView, CPrintInfo *pInfo);
    // The preview shown in pFrame, or null.
    static CPreviewView *FromFrame(CFrameWnd *pFrame);
    // Ends the preview: the view and the frame's bars come back.
    void Close();

    UINT GetCurrentPage() const { return m_nCurrentPage; }
    // 1 or 2 pages side by side (always 1 while zoomed).
    UINT GetPagesShown() const { return m_bZoomed ? 1 : m_nPages; }
    BOOL IsZoomed() const { return m_bZoomed; }
    // Where the nIndex-th shown page lies in the client area.
    CRect GetPageRect(UINT nIndex) const;

    // Escape closes the preview shown in pFrame, and nothing more, before
    // the frame's accelerators see it (it may be the program's key to end
    // there): wherever the focus is, in the preview, on one of its buttons,
    // on the frame, or nowhere (a key then comes to the active window as a
    // system key).  TRUE when the message was that key and the preview
    // closed.
    static BOOL CloseOnEscape(CFrameWnd *pFrame, const MSG *pMsg);

protected:
    void PostNcDestroy() override;

    void OnDestroy();
    void OnPaint();
    BOOL OnEraseBkgnd(CDC *pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar *pScrollBar);
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    void OnPreviewPrint();
    void OnPreviewNext();
    void OnPreviewPrev();
    void OnPreviewNumPage();
    void OnPreviewZoom();
    void OnPreviewClose();

    DECLARE_MESSAGE_MAP()

private:
    void Draw(HDC hDC);
    // The recorded page, made on first use; null for a page the document
    // does not have.
    HENHMETAFILE PageMetafile(UINT nPage);
    BOOL PageExists(UINT nPage) { return PageMetafile(nPage) != nullptr; }
    void CreateToolBar();
    // Button states, button texts, page description and scroll bar.
    void UpdateControls();
    // After a page turn, zoom or page-count change: controls, redraw, focus.
    void ShowChanged();
    void ScrollTo(int nPos);
    CView *LivePrintView() const;

    CFrameWnd *m_pFrame;
    CView *m_pPrintView;
    HWND m_hPrintView;
    CPrintInfo *m_pInfo;
    CDC m_dcPrint;
    BOOL m_bPrintingBegun;
    UINT m_nCurrentPage;
    UINT m_nPages; // 1 or 2 when not zoomed
    BOOL m_bZoomed;
    int m_nScrollPos;
    std::map<UINT, HENHMETAFILE> m_pageCache;
    std::vector<HWND> m_hiddenWindows;
};
