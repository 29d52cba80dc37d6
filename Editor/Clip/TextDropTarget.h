// CTextDropTarget: the OLE drop target of a text view; it hands every
// handler to the view it belongs to.
#pragma once

#include "Framework/OleDropTarget.h"

class CTextView;

class CTextDropTarget : public COleDropTarget {
public:
    explicit CTextDropTarget(CTextView *view) : m_view(view) {}

    DROPEFFECT OnDragEnter(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point) override;
    void OnDragLeave(CWnd *pWnd) override;
    BOOL OnDrop(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    DROPEFFECT OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point) override;

private:
    CTextView *m_view;
};
