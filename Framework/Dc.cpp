/*
 * Wraps Win32 device contexts; many methods pass straight on to the GDI call of the same name.
 * Attach and Detach set m_hDC and m_hAttribDC together, and ownership follows from them: a CDC
 * that still holds a handle when it is destroyed deletes it, so holders of borrowed DCs must
 * detach first. Wrappers for handles that have no CDC at hand come from a shared handle map and
 * last until DeleteTempMap. The paint, client and window classes pair getting and releasing a DC
 * in constructor and destructor. Drag frames are drawn by inverting pixels, so drawing one again
 * removes it.
 */
#include "Framework/Dc.h"

#include "Framework/HandleMap.h"
#include "Framework/Wnd.h"

IMPLEMENT_DYNAMIC(CDC, CObject)

namespace {

// The map calls this to make a wrapper for a handle. It fills the fields directly; the wrapper
// never owns the DC, as DeleteTempDC shows.
CObject *NewTempDC(HANDLE h)
{
    CDC *p = new CDC;
    p->m_hDC = p->m_hAttribDC = (HDC)h;
    return p;
}

void DeleteTempDC(CObject *p)
{
    CDC *dc = static_cast<CDC *>(p);
    // The handles must be cleared before the delete, or ~CDC would delete a DC that belongs to
    // someone else.
    dc->m_hDC = dc->m_hAttribDC = nullptr;
    delete dc;
}

CHandleMap &DCMap()
{
    // Being local, the map is built at the first call and does not depend on the order in which
    // other static objects are initialised.
    static CHandleMap map(NewTempDC, DeleteTempDC);
    return map;
}

} // namespace

CDC::~CDC()
{
    DeleteDC();
}

CDC *CDC::FromHandle(HDC hDC)
{
    // Attach does not enter its object in the map, so this returns a temporary wrapper even for a
    // handle that some CDC already holds. Callers should not keep the pointer, which ends with
    // DeleteTempMap.
    return static_cast<CDC *>(DCMap().FromHandle(hDC));
}

void CDC::DeleteTempMap()
{
    DCMap().DeleteTemp();
}

BOOL CDC::Attach(HDC hDC)
{
    // Refusing a second handle keeps the first from being lost undeleted. Refusing null lets
    // callers pass on the result of a creating call and get FALSE when it failed.
    if (m_hDC || !hDC)
        return FALSE;
    m_hDC = m_hAttribDC = hDC;
    return TRUE;
}

HDC CDC::Detach()
{
    // From here on the caller is responsible for the handle; the destructor finds null and does
    // nothing.
    HDC h = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC *pDC)
{
    // A null pDC gives a memory DC compatible with the screen. A new memory DC holds a monochrome
    // bitmap of one pixel, so a bitmap has to be selected before drawing.
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detaching first leaves the object empty whatever the system call returns. A second DeleteDC
    // returns FALSE, and the object can take a new handle.
    return ::DeleteDC(Detach());
}

// The number returned is what RestoreDC takes; -1 there restores the latest saved state.
int CDC::SaveDC() { return ::SaveDC(m_hDC); }
BOOL CDC::RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }
int CDC::GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hAttribDC, nIndex); }

CGdiObject *CDC::SelectStockObject(int nIndex)
{
    HGDIOBJ h = ::GetStockObject(nIndex);
    // The wrapper is for the object that was selected before, not for the stock object, so that
    // the caller can select it back.
    return h ? CGdiObject::FromHandle(::SelectObject(m_hDC, h)) : nullptr;
}

CPen *CDC::SelectObject(CPen *pPen)
{
    return CPen::FromHandle((HPEN)::SelectObject(m_hDC, pPen ? pPen->m_hObject : nullptr));
}

CBrush *CDC::SelectObject(CBrush *pBrush)
{
    return CBrush::FromHandle((HBRUSH)::SelectObject(m_hDC, pBrush ? pBrush->m_hObject : nullptr));
}

CFont *CDC::SelectObject(CFont *pFont)
{
    return CFont::FromHandle((HFONT)::SelectObject(m_hDC, pFont ? pFont->m_hObject : nullptr));
}

CBitmap *CDC::SelectObject(CBitmap *pBitmap)
{
    return CBitmap::FromHandle((HBITMAP)::SelectObject(m_hDC, pBitmap ? pBitmap->m_hObject : nullptr));
}

int CDC::SelectObject(CRgn *pRgn)
{
    // A region is handled unlike the other objects: selecting it sets the clipping to a copy, and
    // the result is a region type such as SIMPLEREGION instead of a previous object.
    return (int)(INT_PTR)::SelectObject(m_hDC, pRgn ? pRgn->m_hObject : nullptr);
}

HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    return ::SelectObject(m_hDC, hObject);
}

CFont *CDC::GetCurrentFont() const
{
    return CFont::FromHandle((HFONT)::GetCurrentObject(m_hDC, OBJ_FONT));
}

COLORREF CDC::SetTextColor(COLORREF crColor) { return ::SetTextColor(m_hDC, crColor); }
COLORREF CDC::GetTextColor() const { return ::GetTextColor(m_hAttribDC); }
COLORREF CDC::SetBkColor(COLORREF crColor) { return ::SetBkColor(m_hDC, crColor); }
COLORREF CDC::GetBkColor() const { return ::GetBkColor(m_hAttribDC); }
int CDC::SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
int CDC::GetBkMode() const { return ::GetBkMode(m_hAttribDC); }
UINT CDC::SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
int CDC::SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }

void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // An opaque text output of nothing fills fastest and keeps no brush.
    COLORREF old = ::SetBkColor(m_hDC, clr);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // The sizes become right and bottom edges, which are themselves not filled: x 10 with cx 5
    // covers columns 10 to 14.
    CRect rc(x, y, x + cx, y + cy);
    FillSolidRect(&rc, clr);
}

// Unlike the SelectObject overloads, this and FrameRect read pBrush unconditionally, so it must
// not be null.
void CDC::FillRect(LPCRECT lpRect, CBrush *pBrush) { ::FillRect(m_hDC, lpRect, (HBRUSH)pBrush->m_hObject); }
void CDC::FrameRect(LPCRECT lpRect, CBrush *pBrush) { ::FrameRect(m_hDC, lpRect, (HBRUSH)pBrush->m_hObject); }
void CDC::InvertRect(LPCRECT lpRect) { ::InvertRect(m_hDC, lpRect); }
void CDC::DrawFocusRect(LPCRECT lpRect) { ::DrawFocusRect(m_hDC, lpRect); }
BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }

void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, clrTopLeft,
               clrBottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // The first two lines stop one pixel short, leaving the top right and bottom left corners to
    // the second colour. For a 10 by 5 rectangle at 0,0 the top line covers columns 0 to 8 and the
    // left line rows 0 to 3, while the right and bottom lines run the full 5 and 10 pixels.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, clrBottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, clrBottomRight);
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) { return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop); }

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) { return ::SetPixel(m_hDC, x, y, crColor); }
COLORREF CDC::SetPixel(POINT point, COLORREF crColor) { return ::SetPixel(m_hDC, point.x, point.y, crColor); }
COLORREF CDC::GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }

CPoint CDC::MoveTo(int x, int y)
{
    // Preset so that a failed call returns 0,0 and not an undefined point.
    POINT old = {0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
BOOL CDC::Rectangle(LPCRECT lpRect) { return ::Rectangle(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
BOOL CDC::Polyline(const POINT *lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
BOOL CDC::Polygon(const POINT *lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

int CDC::DrawText(const char *pszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    return ::DrawTextA(m_hDC, pszString, nCount, lpRect, nFormat);
}

int CDC::DrawText(const CString &str, LPRECT lpRect, UINT nFormat)
{
    return ::DrawTextA(m_hDC, str, str.GetLength(), lpRect, nFormat);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char *pszString, UINT nCount,
                     const INT *lpDxWidths)
{
    return ::ExtTextOutA(m_hDC, x, y, nOptions, lpRect, pszString, nCount, lpDxWidths);
}

BOOL CDC::TextOut(int x, int y, const char *pszString, int nCount) { return ::TextOutA(m_hDC, x, y, pszString, nCount); }
BOOL CDC::TextOut(int x, int y, const CString &str) { return ::TextOutA(m_hDC, x, y, str, str.GetLength()); }

CSize CDC::GetTextExtent(const char *pszString, int nCount) const
{
    // A failed measurement returns an empty size. The text is measured as a single line; line
    // breaks in it add no height.
    SIZE size = {0, 0};
    ::GetTextExtentPoint32A(m_hAttribDC, pszString, nCount, &size);
    return CSize(size);
}

CSize CDC::GetTextExtent(const CString &str) const
{
    return GetTextExtent(str, str.GetLength());
}

BOOL CDC::GetTextMetrics(TEXTMETRICA *lpMetrics) const { return ::GetTextMetricsA(m_hAttribDC, lpMetrics); }

int CDC::IntersectClipRect(LPCRECT lpRect) { return ::IntersectClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
int CDC::ExcludeClipRect(LPCRECT lpRect) { return ::ExcludeClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
int CDC::GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
// A null region removes the clipping. The system copies the region, so the caller keeps its own
// and may delete it.
int CDC::SelectClipRgn(CRgn *pRgn) { return ::SelectClipRgn(m_hDC, pRgn ? (HRGN)pRgn->m_hObject : nullptr); }

CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old = {0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

int CDC::SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const { ::LPtoDP(m_hAttribDC, lpPoints, nCount); }
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const { ::DPtoLP(m_hAttribDC, lpPoints, nCount); }

CBrush *CDC::GetHalftoneBrush()
{
    // The initialiser runs at the first call only, and later calls share the brush, so callers
    // must not delete it.
    static CBrush *s_brush = [] {
        WORD pattern[8];
        // Even rows get 0x5555 and odd rows 0xAAAA, the same bits shifted by one, which gives a
        // checkerboard. Each row of the bitmap takes one WORD, of which 8 pixels are used.
        for (int i = 0; i < 8; i++)
            pattern[i] = (WORD)(0x5555 << (i & 1));
        CBrush *brush = new CBrush;
        HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 1, pattern);
        if (bitmap) {
            // The pattern brush keeps its own copy of the pixels, so the bitmap can go at once.
            brush->Attach(::CreatePatternBrush(bitmap));
            ::DeleteObject(bitmap);
        }
        // If the bitmap could not be made, the result is still a CBrush object, but one without a
        // handle.
        return brush;
    }();
    return s_brush;
}

namespace {

// The frame of a rectangle with edges of the given thickness, as a region.
HRGN FrameRegion(LPCRECT lpRect, SIZE size)
{
    HRGN outer = ::CreateRectRgnIndirect(lpRect);
    // For 0,0,100,50 with edges of 2 the hole is 2,2,98,48. With edges of 30 its top (30) would
    // pass its bottom (20); the intersection then turns it into an empty rectangle, and the frame
    // is the whole area.
    RECT inner = *lpRect;
    ::InflateRect(&inner, -size.cx, -size.cy);
    ::IntersectRect(&inner, &inner, lpRect);
    // The hole lies within the outer rectangle, so RGN_XOR leaves just the border between them.
    HRGN hole = ::CreateRectRgnIndirect(&inner);
    ::CombineRgn(outer, outer, hole, RGN_XOR);
    ::DeleteObject(hole);
    return outer;
}

// Clips to the region and inverts its bounding box, so only pixels of the region change. The
// region counts in device units, whereas GetClipBox answers in the logical units PatBlt expects.
// With a monochrome pattern brush the DC's text and background colours take part, so they must be
// the same when a frame is drawn and when it is removed.
void InvertRegion(HDC hDC, HRGN hRgn, CBrush *pBrush)
{
    // The caller's clipping and brush come back afterwards.
    int saved = ::SaveDC(hDC);
    ::ExtSelectClipRgn(hDC, hRgn, RGN_AND);
    RECT box;
    ::GetClipBox(hDC, &box);
    ::SelectObject(hDC, pBrush->m_hObject);
    ::PatBlt(hDC, box.left, box.top, box.right - box.left, box.bottom - box.top, PATINVERT);
    ::RestoreDC(hDC, saved);
}

} // namespace

void CDC::DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush *pBrush,
                       CBrush *pBrushLast)
{
    if (!pBrush)
        pBrush = GetHalftoneBrush();
    // Has to follow the default for pBrush, so that leaving out both brushes gives the halftone
    // brush for both frames.
    if (!pBrushLast)
        pBrushLast = pBrush;
    // Without lpRect the new frame is an empty region, and the call only removes the last one.
    HRGN hNew = lpRect ? FrameRegion(lpRect, size) : ::CreateRectRgn(0, 0, 0, 0);
    if (!lpRectLast) {
        InvertRegion(m_hDC, hNew, pBrush);
        ::DeleteObject(hNew);
        return;
    }
    HRGN hLast = FrameRegion(lpRectLast, sizeLast);
    // The handles are compared, not the wrappers, since two wrappers may stand for the same brush.
    // If the frame has not moved, the two regions cancel out and nothing is drawn, which avoids
    // flicker.
    if (pBrush->m_hObject == pBrushLast->m_hObject) {
        // Inverting twice restores a pixel: only where the frames differ.
        HRGN hUpdate = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(hUpdate, hNew, hLast, RGN_XOR);
        InvertRegion(m_hDC, hUpdate, pBrush);
        ::DeleteObject(hUpdate);
    } else {
        // Different brushes do not cancel each other, so the old frame is undone completely with
        // its own brush before the new one is drawn.
        InvertRegion(m_hDC, hLast, pBrushLast);
        InvertRegion(m_hDC, hNew, pBrush);
    }
    ::DeleteObject(hLast);
    ::DeleteObject(hNew);
}

CPaintDC::CPaintDC(CWnd *pWnd) : m_hWnd(pWnd->m_hWnd)
{
    // BeginPaint belongs to the handling of WM_PAINT. It also fills m_ps, which EndPaint needs
    // back unchanged.
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // This destructor runs before ~CDC, which then finds no handle; a DC from BeginPaint is given
    // back by EndPaint and must not be deleted.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

// A null pWnd gets the DC of the whole screen. The window handle is kept because ReleaseDC needs
// the same one that GetDC was given.
CClientDC::CClientDC(CWnd *pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    HDC h = Detach();
    // The handle is null if GetDC failed or if the caller detached it and took over its release.
    if (h)
        ::ReleaseDC(m_hWnd, h);
}

CWindowDC::CWindowDC(CWnd *pWnd) : m_hWnd(pWnd ? pWnd->m_hWnd : nullptr)
{
    // Unlike GetDC, this covers the title bar and borders too, with the origin at the window's top
    // left corner.
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    HDC h = Detach();
    if (h)
        ::ReleaseDC(m_hWnd, h);
}
