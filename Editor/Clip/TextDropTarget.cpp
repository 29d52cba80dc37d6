/*
 * Forwards each OLE drag-and-drop call to the view given at construction and passes back any
 * result unchanged. The window argument is ignored. The view pointer is neither checked nor owned,
 * so the view must outlive these calls.
 */
#include "Editor/Clip/TextDropTarget.h"

#include "Editor/View/TextView.h"

DROPEFFECT CTextDropTarget::OnDragEnter(CWnd *, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point)
{
    return m_view->OnDragEnter(pDataObject, dwKeyState, point);
}

DROPEFFECT CTextDropTarget::OnDragOver(CWnd *, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point)
{
    return m_view->OnDragOver(pDataObject, dwKeyState, point);
}

void CTextDropTarget::OnDragLeave(CWnd *)
{
    m_view->OnDragLeave();
}

BOOL CTextDropTarget::OnDrop(CWnd *, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    return m_view->OnDrop(pDataObject, dropEffect, point);
}

DROPEFFECT CTextDropTarget::OnDragScroll(CWnd *, DWORD dwKeyState, CPoint point)
{
    return m_view->OnDragScroll(dwKeyState, point);
}
