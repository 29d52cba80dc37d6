/*
 * Wraps the common controls image list calls around a handle that Attach takes in and Detach gives
 * up. Create and DeleteImageList are built on those two, and neither touches the handle map, which
 * serves only FromHandle and its temporary wrappers.
 */
#include "Framework/ImageList.h"

#include "Framework/Dc.h"
#include "Framework/HandleMap.h"

IMPLEMENT_DYNAMIC(CImageList, CObject)

namespace {

CHandleMap &ImageListMap()
{
    return HandleMapOf<CImageList, &CImageList::m_hImageList>();
}

} // namespace

CImageList::~CImageList()
{
    DeleteImageList();
}

CImageList *CImageList::FromHandle(HIMAGELIST hImageList)
{
    return static_cast<CImageList *>(ImageListMap().FromHandle(hImageList));
}

void CImageList::DeleteTempMap()
{
    ImageListMap().DeleteTemp();
}

BOOL CImageList::Attach(HIMAGELIST hImageList)
{
    // Refusing null lets Create pass on a failed ImageList_Create as FALSE.
    if (m_hImageList || !hImageList)
        return FALSE;
    m_hImageList = hImageList;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return Attach(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    // Detach clears the member first, so the destructor finds null and does not destroy the list
    // again.
    return ImageList_Destroy(Detach());
}

int CImageList::Add(CBitmap *pbmImage, CBitmap *pbmMask)
{
    // The list copies the bitmaps, so the caller still owns both.
    return ImageList_Add(m_hImageList, (HBITMAP)pbmImage->m_hObject, pbmMask ? (HBITMAP)pbmMask->m_hObject : nullptr);
}

int CImageList::Add(CBitmap *pbmImage, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, (HBITMAP)pbmImage->m_hObject, crMask);
}

BOOL CImageList::Draw(CDC *pDC, int nImage, POINT pt, UINT nStyle)
{
    return ImageList_Draw(m_hImageList, nImage, pDC->m_hDC, pt.x, pt.y, nStyle);
}
