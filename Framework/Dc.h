// CDC: a device context with the drawing calls; CPaintDC, CClientDC and
// CWindowDC get and release the DC of a window for their lifetime.  A CDC
// that created its DC (CreateCompatibleDC) deletes it; an attached DC is
// deleted too unless it was detached first.
#pragma once

#include "Framework/GdiObject.h"
#include "Framework/Rect.h"
#include "Framework/String.h"

class CWnd;

class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}
    ~CDC() override;

    HDC m_hDC;       // where output goes
    HDC m_hAttribDC; // what attribute queries ask (the same DC here)

    static CDC *FromHandle(HDC hDC);
    static void DeleteTempMap();

    HDC GetSafeHdc() const { return m_hDC; }
    operator HDC() const { return m_hDC; }
    BOOL Attach(HDC hDC);
    HDC Detach();
    BOOL CreateCompatibleDC(CDC *pDC);
    BOOL DeleteDC();
    int SaveDC();
    BOOL RestoreDC(int nSavedDC);
    int GetDeviceCaps(int nIndex) const;

    // Selection: each returns the previous object as a temporary wrapper
    // (null on failure).
    CGdiObject *SelectStockObject(int nIndex);
    CPen *SelectObject(CPen *pPen);
    CBrush *SelectObject(CBrush *pBrush);
    CFont *SelectObject(CFont *pFont);
    CBitmap *SelectObject(CBitmap *pBitmap);
    int SelectObject(CRgn *pRgn);
    HGDIOBJ SelectObject(HGDIOBJ hObject);
    CFont *GetCurrentFont() const;

    COLORREF SetTextColor(COLORREF crColor);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF crColor);
    COLORREF GetBkColor() const;
    int SetBkMode(int nBkMode);
    int GetBkMode() const;
    UINT SetTextAlign(UINT nFlags);
    int SetROP2(int nDrawMode);

    // Output.
    void FillSolidRect(LPCRECT lpRect, COLORREF clr);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr);
    void FillRect(LPCRECT lpRect, CBrush *pBrush);
    void FrameRect(LPCRECT lpRect, CBrush *pBrush);
    void InvertRect(LPCRECT lpRect);
    void DrawFocusRect(LPCRECT lpRect);
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags);
    // A rectangle outline of 1 pixel: top and left in one colour, bottom and
    // right in the other.
    void Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight);
    void Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight);
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop);
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, DWORD dwRop);
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, CDC *pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop);
    COLORREF SetPixel(int x, int y, COLORREF crColor);
    COLORREF SetPixel(POINT point, COLORREF crColor);
    COLORREF GetPixel(int x, int y) const;
    CPoint MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL Rectangle(LPCRECT lpRect);
    BOOL Polyline(const POINT *lpPoints, int nCount);
    BOOL Polygon(const POINT *lpPoints, int nCount);
    BOOL DrawIcon(int x, int y, HICON hIcon);

    // Text.
    int DrawText(const char *pszString, int nCount, LPRECT lpRect, UINT nFormat);
    int DrawText(const CString &str, LPRECT lpRect, UINT nFormat);
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const char *pszString, UINT nCount,
                    const INT *lpDxWidths);
    BOOL TextOut(int x, int y, const char *pszString, int nCount);
    BOOL TextOut(int x, int y, const CString &str);
    CSize GetTextExtent(const char *pszString, int nCount) const;
    CSize GetTextExtent(const CString &str) const;
    BOOL GetTextMetrics(TEXTMETRICA *lpMetrics) const;

    // Clipping and mapping.
    int IntersectClipRect(LPCRECT lpRect);
    int ExcludeClipRect(LPCRECT lpRect);
    int GetClipBox(LPRECT lpRect) const;
    int SelectClipRgn(CRgn *pRgn);
    CPoint SetViewportOrg(int x, int y);
    CPoint SetWindowOrg(int x, int y);
    int SetMapMode(int nMapMode);
    void LPtoDP(LPPOINT lpPoints, int nCount = 1) const;
    void DPtoLP(LPPOINT lpPoints, int nCount = 1) const;

    // The inverted frame used while dragging: draws the frame of lpRect
    // (edges of the given thickness) and removes the frame of lpRectLast, by
    // inverting only where the two differ.  A null lpRectLast draws only.
    void DrawDragRect(LPCRECT lpRect, SIZE size, LPCRECT lpRectLast, SIZE sizeLast, CBrush *pBrush = nullptr,
                      CBrush *pBrushLast = nullptr);
    // A brush of alternating pixels, made once for the process.
    static CBrush *GetHalftoneBrush();

    // ---- Printing (DcPrint.cpp) ----
    // TRUE while the DC prints a job (set by the print loop).
    BOOL m_bPrinting = FALSE;
    BOOL IsPrinting() const { return m_bPrinting; }
    // The job and page brackets of the print loop; results as the system's
    // (a positive value on success).  Virtual, so that a DC can send the
    // pages elsewhere than to a spooler.
    virtual int StartDoc(const DOCINFOA *lpDocInfo);
    virtual int StartPage();
    virtual int EndPage();
    virtual int EndDoc();
    virtual int AbortDoc();
    int SetAbortProc(ABORTPROC lpfn);
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd *pWnd);
    ~CPaintDC() override;
    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd *pWnd);
    ~CClientDC() override;

protected:
    HWND m_hWnd;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd *pWnd);
    ~CWindowDC() override;

protected:
    HWND m_hWnd;
};
