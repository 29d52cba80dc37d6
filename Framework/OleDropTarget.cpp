/*
 * Passes OLE's drag calls for a registered window on to the virtual handlers of COleDropTarget.
 * Register hands OLE the inner Target, which turns screen positions into client ones, calls the
 * handlers and narrows their answer to one effect the source allows. The dragged data sits in
 * m_dataObject from DragEnter until DragLeave, Drop or Revoke, so that DragOver, which gets no
 * data object, can still pass it on. OLE must be initialised on the thread before Register.
 */
#include "Framework/OleDropTarget.h"

#include "Framework/Wnd.h"

IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

// One effect out of the handler's answer, within what the source allows:
// move before copy before link; the scroll bit is kept.
DROPEFFECT FilterEffect(DROPEFFECT effect, DWORD allowed)
{
    // Taken out before the mask, since allowed need not contain the scroll bit. For example, MOVE
    // | COPY (3) against an allowed COPY | LINK (5) leaves 1, COPY.
    DROPEFFECT scroll = effect & DROPEFFECT_SCROLL;
    effect &= allowed;
    if (effect & DROPEFFECT_MOVE)
        effect = DROPEFFECT_MOVE;
    else if (effect & DROPEFFECT_COPY)
        effect = DROPEFFECT_COPY;
    else if (effect & DROPEFFECT_LINK)
        effect = DROPEFFECT_LINK;
    else
        effect = DROPEFFECT_NONE;
    return effect | scroll;
}

} // namespace

// The IDropTarget that OLE calls; it lives as long as its COleDropTarget,
// which revokes the registration before it goes.
class COleDropTarget::Target : public IDropTarget {
public:
    explicit Target(COleDropTarget *owner) : m_owner(owner) {}
    virtual ~Target() {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
            *ppv = static_cast<IDropTarget *>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: COleDropTarget owns this object and deletes it, so references taken by OLE do
    // not keep it alive.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject *pData, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override
    {
        COleDropTarget &o = *m_owner;
        // The pointer is only lent for the call; this reference is the one m_dataObject gives back
        // on Release.
        pData->AddRef();
        o.m_dataObject.Attach(pData, TRUE);
        CPoint point = ClientPoint(pt);
        DROPEFFECT effect = o.OnDragEnter(Window(), &o.m_dataObject, grfKeyState, point);
        *pdwEffect = FilterEffect(effect, *pdwEffect);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragOver(DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override
    {
        COleDropTarget &o = *m_owner;
        CPoint point = ClientPoint(pt);
        DROPEFFECT effect = o.OnDragScroll(Window(), grfKeyState, point);
        // Without the scroll bit the answer of OnDragScroll is dropped altogether, and OnDragOver
        // decides alone.
        if (!(effect & DROPEFFECT_SCROLL))
            effect = o.OnDragOver(Window(), &o.m_dataObject, grfKeyState, point);
        *pdwEffect = FilterEffect(effect, *pdwEffect);
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        COleDropTarget &o = *m_owner;
        o.OnDragLeave(Window());
        o.m_dataObject.Release();
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Drop(IDataObject *pData, DWORD grfKeyState, POINTL pt, DWORD *pdwEffect) override
    {
        COleDropTarget &o = *m_owner;
        if (o.m_dataObject.GetIDataObject() != pData) {
            pData->AddRef();
            o.m_dataObject.Attach(pData, TRUE);
        }
        // The effect for the keys held at the moment of the drop (the last
        // DragOver may lie a moment back or not have come at all).
        CPoint point = ClientPoint(pt);
        DROPEFFECT effect = o.OnDragOver(Window(), &o.m_dataObject, grfKeyState, point);
        // With the scroll bit gone a refused drop compares equal to DROPEFFECT_NONE, and OnDrop is
        // not called.
        effect = FilterEffect(effect, *pdwEffect) & ~DROPEFFECT_SCROLL;
        if (effect != DROPEFFECT_NONE && !o.OnDrop(Window(), &o.m_dataObject, effect, point))
            effect = DROPEFFECT_NONE;
        *pdwEffect = effect;
        // OLE sends no DragLeave after a drop, so the data is let go here.
        o.m_dataObject.Release();
        return S_OK;
    }

private:
    CWnd *Window() const { return CWnd::FromHandle(m_owner->m_hWnd); }
    CPoint ClientPoint(POINTL pt) const
    {
        POINT p = {pt.x, pt.y};
        ::ScreenToClient(m_owner->m_hWnd, &p);
        return CPoint(p);
    }

    COleDropTarget *m_owner;
};

COleDropTarget::COleDropTarget() : m_hWnd(nullptr), m_pTarget(new Target(this)) {}

COleDropTarget::~COleDropTarget()
{
    // Must precede the delete: OLE would otherwise go on calling a Target that no longer exists.
    Revoke();
    delete m_pTarget;
}

BOOL COleDropTarget::Register(CWnd *pWnd)
{
    if (m_hWnd || !pWnd || !pWnd->m_hWnd)
        return FALSE;
    if (FAILED(RegisterDragDrop(pWnd->m_hWnd, m_pTarget)))
        return FALSE;
    // Set only after success, so a failed Register can be tried again and Revoke has nothing to
    // undo.
    m_hWnd = pWnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    RevokeDragDrop(m_hWnd);
    m_hWnd = nullptr;
    m_dataObject.Release();
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd *, COleDataObject *, DWORD, CPoint) { return DROPEFFECT_NONE; }
DROPEFFECT COleDropTarget::OnDragOver(CWnd *, COleDataObject *, DWORD, CPoint) { return DROPEFFECT_NONE; }
void COleDropTarget::OnDragLeave(CWnd *) {}
BOOL COleDropTarget::OnDrop(CWnd *, COleDataObject *, DROPEFFECT, CPoint) { return FALSE; }
DROPEFFECT COleDropTarget::OnDragScroll(CWnd *, DWORD, CPoint) { return DROPEFFECT_NONE; }
