// CImageList: an image list handle, destroyed with the object unless it was
// detached.
#pragma once

#include "Framework/Object.h"
#include "Framework/Rect.h"

#include <commctrl.h>

class CBitmap;
class CDC;

// CObject deletes copying, so two objects cannot come to destroy one list through a copy.
class CImageList : public CObject {
    DECLARE_DYNAMIC(CImageList)
public:
    CImageList() : m_hImageList(nullptr) {}
    ~CImageList() override;

    // Null means no list is held; the destructor then does nothing.
    HIMAGELIST m_hImageList;

    // A temporary wrapper of a foreign image list (not owned).
    static CImageList *FromHandle(HIMAGELIST hImageList);
    static void DeleteTempMap();

    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    operator HIMAGELIST() const { return m_hImageList; }
    BOOL Attach(HIMAGELIST hImageList);
    HIMAGELIST Detach();
    BOOL Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow);
    BOOL DeleteImageList();

    int GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
    // After growing the list, the caller must fill the new indexes with valid images.
    BOOL SetImageCount(UINT uNewCount) { return ImageList_SetImageCount(m_hImageList, uNewCount); }
    int Add(CBitmap *pbmImage, CBitmap *pbmMask);
    int Add(CBitmap *pbmImage, COLORREF crMask);
    // The list copies the icon, so the caller still owns hIcon. Returns the new index, or -1 on
    // failure.
    int Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
    // An nImage of -1 appends instead of replacing.
    int Replace(int nImage, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, nImage, hIcon); }
    // Later images move down: after Remove(2), old image 3 is image 2. Passing -1 removes all
    // images.
    BOOL Remove(int nImage) { return ImageList_Remove(m_hImageList, nImage); }
    // Makes a new icon that the caller must free with DestroyIcon.
    HICON ExtractIcon(int nImage) { return ImageList_GetIcon(m_hImageList, nImage, ILD_NORMAL); }
    BOOL Draw(CDC *pDC, int nImage, POINT pt, UINT nStyle);
    COLORREF SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
    COLORREF GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
    BOOL GetImageInfo(int nImage, IMAGEINFO *pImageInfo) const { return ImageList_GetImageInfo(m_hImageList, nImage, pImageInfo); }
    BOOL GetIconSize(int &cx, int &cy) const { return ImageList_GetIconSize(m_hImageList, &cx, &cy); }
    // nOverlay is a one-based overlay number, not an image index.
    BOOL SetOverlayImage(int nImage, int nOverlay) { return ImageList_SetOverlayImage(m_hImageList, nImage, nOverlay); }

    // Dragging (the image list of a drag image).
    BOOL BeginDrag(int nImage, CPoint ptHotSpot) { return ImageList_BeginDrag(m_hImageList, nImage, ptHotSpot.x, ptHotSpot.y); }
    // The drag calls from here on are static because the system keeps a single current drag image,
    // set by BeginDrag.
    static void EndDrag() { ImageList_EndDrag(); }
    // The point is relative to the window's upper-left corner, not its client area.
    static BOOL DragEnter(HWND hWndLock, CPoint point) { return ImageList_DragEnter(hWndLock, point.x, point.y); }
    static BOOL DragLeave(HWND hWndLock) { return ImageList_DragLeave(hWndLock); }
    static BOOL DragMove(CPoint pt) { return ImageList_DragMove(pt.x, pt.y); }
    // Hide the image before painting beneath it during a drag, then show it again.
    static BOOL DragShowNolock(BOOL bShow) { return ImageList_DragShowNolock(bShow); }
};
