// COleDropTarget: makes a window a drop target.  The virtual handlers get
// the window, the offered data, the key state and the mouse position in the
// window's client coordinates; the base handlers accept nothing.
#pragma once

#include "Framework/CmdTarget.h"
#include "Framework/OleDataObject.h"
#include "Framework/Rect.h"

class CWnd;

class COleDropTarget : public CCmdTarget {
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    ~COleDropTarget() override;

    BOOL Register(CWnd *pWnd);
    void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd *pWnd, COleDataObject *pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd *pWnd);
    // TRUE when the data was taken; dropEffect is what OnDragOver answers for
    // the keys held at the drop.
    virtual BOOL OnDrop(CWnd *pWnd, COleDataObject *pDataObject, DROPEFFECT dropEffect, CPoint point);
    // Asked before OnDragOver; an effect with DROPEFFECT_SCROLL means the
    // window scrolled and OnDragOver is skipped.
    virtual DROPEFFECT OnDragScroll(CWnd *pWnd, DWORD dwKeyState, CPoint point);

protected:
    HWND m_hWnd; // the registered window

private:
    class Target;
    friend class Target;
    Target *m_pTarget;
    COleDataObject m_dataObject; // the data of the drag over the window
};
