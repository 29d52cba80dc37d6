/*
 * Wraps GDI handles in objects that own them: the creating and loading methods make or fetch a
 * handle through the Windows API and hand it to Attach, and the destructor deletes what is still
 * held. The one shared piece of state per object is m_hObject, so a wrapper must be empty before
 * it is given another object. FromHandle goes the other way, from a bare handle to a temporary
 * wrapper kept in a map for its class, until DeleteTempMap clears those maps.
 */
#include "Framework/GdiObject.h"

#include "Framework/Dc.h"
#include "Framework/HandleMap.h"
#include "Framework/WinApp.h"

IMPLEMENT_DYNAMIC(CGdiObject, CObject)
IMPLEMENT_DYNAMIC(CPen, CGdiObject)
IMPLEMENT_DYNAMIC(CBrush, CGdiObject)
IMPLEMENT_DYNAMIC(CFont, CGdiObject)
IMPLEMENT_DYNAMIC(CBitmap, CGdiObject)
IMPLEMENT_DYNAMIC(CRgn, CGdiObject)

namespace {

// One map of temporary wrappers per kind, so that FromHandle of a kind hands
// out an object of that class.
template <class T>
CHandleMap &TempMap()
{
    return HandleMapOf<T, &CGdiObject::m_hObject>();
}

template <class T>
T *TempFromHandle(HGDIOBJ h)
{
    // The downcast relies on the map for T handing out T objects. The same pen handle asked for
    // through CGdiObject and through CPen goes through two maps, so the two wrappers are not the
    // same object.
    return static_cast<T *>(TempMap<T>().FromHandle(h));
}

} // namespace

CGdiObject::~CGdiObject()
{
    // To let a handle outlive its wrapper, call Detach first.
    DeleteObject();
}

CGdiObject *CGdiObject::FromHandle(HGDIOBJ hObject) { return TempFromHandle<CGdiObject>(hObject); }
CPen *CPen::FromHandle(HPEN hPen) { return TempFromHandle<CPen>(hPen); }
CBrush *CBrush::FromHandle(HBRUSH hBrush) { return TempFromHandle<CBrush>(hBrush); }
CFont *CFont::FromHandle(HFONT hFont) { return TempFromHandle<CFont>(hFont); }
CBitmap *CBitmap::FromHandle(HBITMAP hBitmap) { return TempFromHandle<CBitmap>(hBitmap); }
CRgn *CRgn::FromHandle(HRGN hRgn) { return TempFromHandle<CRgn>(hRgn); }

// A further wrapper class with its own FromHandle needs its line here too, since each class has a
// separate map.
void CGdiObject::DeleteTempMap()
{
    TempMap<CGdiObject>().DeleteTemp();
    TempMap<CPen>().DeleteTemp();
    TempMap<CBrush>().DeleteTemp();
    TempMap<CFont>().DeleteTemp();
    TempMap<CBitmap>().DeleteTemp();
    TempMap<CRgn>().DeleteTemp();
}

BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    // Refuses a null handle, which is how a failed GDI call in a creating method comes back to the
    // caller as FALSE.
    if (m_hObject || !hObject)
        return FALSE;
    m_hObject = hObject;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach empties the member before the handle is deleted, so a second call, or the destructor
    // after an explicit call, finds null and does nothing.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int nIndex)
{
    // Stock objects are never deleted; DeleteObject on them is harmless.
    return Attach(::GetStockObject(nIndex));
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObjectA(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const
{
    return (UINT)::GetObjectType(m_hObject);
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor) { return Attach(::CreateHatchBrush(nIndex, crColor)); }
// A null bitmap gives FALSE without calling GDI.
BOOL CBrush::CreatePatternBrush(CBitmap *pBitmap) { return pBitmap && Attach(::CreatePatternBrush((HBITMAP)pBitmap->m_hObject)); }
BOOL CBrush::CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }

BOOL CFont::CreateFontIndirect(const LOGFONTA *lpLogFont)
{
    return Attach(::CreateFontIndirectA(lpLogFont));
}

BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                       BYTE nQuality, BYTE nPitchAndFamily, const char *pszFacename)
{
    return Attach(::CreateFontA(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, pszFacename));
}

// The size is in tenths of a point: 120 means 12 points.
BOOL CFont::CreatePointFont(int nPointSize, const char *pszFaceName, CDC *pDC)
{
    LOGFONTA lf;
    ZeroMemory(&lf, sizeof(lf));
    lf.lfCharSet = DEFAULT_CHARSET;
    // Copies at most LF_FACESIZE - 1 characters and ends the name with a zero; a null name becomes
    // an empty one.
    lstrcpynA(lf.lfFaceName, pszFaceName ? pszFaceName : "", LF_FACESIZE);
    HDC hDC = pDC ? pDC->m_hAttribDC : ::GetDC(nullptr);
    if (!hDC)
        return FALSE;
    // 720 is 72 points per inch times ten. For 120 at 96 dots per inch: 120 * 96 / 720 = 16, so
    // lfHeight is -16; the minus sign asks for character height rather than cell height.
    lf.lfHeight = -MulDiv(nPointSize, ::GetDeviceCaps(hDC, LOGPIXELSY), 720);
    // Only the screen DC fetched above is released; the caller's stays untouched.
    if (!pDC)
        ::ReleaseDC(nullptr, hDC);
    return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTA *pLogFont) const
{
    return ::GetObjectA(m_hObject, sizeof(LOGFONTA), pLogFont);
}

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(nIDResource)));
}

BOOL CBitmap::LoadBitmap(const char *pszResourceName)
{
    return Attach(::LoadBitmapA(AfxGetResourceHandle(), pszResourceName));
}

BOOL CBitmap::LoadOEMBitmap(UINT nIDBitmap)
{
    // A null instance selects the system's predefined bitmaps instead of the program's resources.
    return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(nIDBitmap)));
}

BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void *lpBits)
{
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC *pDC, int nWidth, int nHeight)
{
    // The format follows what is selected into the DC: a fresh memory DC holds a monochrome bitmap
    // and so yields a monochrome one.
    return pDC && Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight));
}

int CBitmap::GetBitmap(BITMAP *pBitMap) const
{
    return ::GetObjectA(m_hObject, sizeof(BITMAP), pBitMap);
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) { return Attach(::CreateRectRgnIndirect(lpRect)); }

int CRgn::CombineRgn(const CRgn *pRgn1, const CRgn *pRgn2, int nCombineMode)
{
    // The result replaces the contents of this region, which must already exist. pRgn1 is
    // required; pRgn2 may be null for RGN_COPY, which uses one source.
    return ::CombineRgn((HRGN)m_hObject, (HRGN)pRgn1->m_hObject, pRgn2 ? (HRGN)pRgn2->m_hObject : nullptr,
                        nCombineMode);
}

BOOL CRgn::SetRectRgn(LPCRECT lpRect)
{
    // Changes the existing region in place, so the handle stays the same.
    return ::SetRectRgn((HRGN)m_hObject, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// Right and bottom edges lie outside: a region made from 0, 0, 10, 10 contains (9, 9) but not (10,
// 10).
BOOL CRgn::PtInRegion(POINT pt) const { return ::PtInRegion((HRGN)m_hObject, pt.x, pt.y); }
int CRgn::GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox((HRGN)m_hObject, lpRect); }
