/*
 * Offers global memory blocks to other programs through OLE drag and drop. CacheGlobalData fills a
 * Store, the IDataObject that receivers query, and DoDragDrop runs OLE's modal drag loop with that
 * Store and a DropSource on the stack. The Store is reference counted: the data source holds the
 * first reference and receivers add theirs. GetData gives out a fresh copy of a block, while the
 * stored one stays with the Store.
 */
#include "Framework/OleDataSource.h"

#include <shlobj.h>

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)

// The data object: a reference-counted store of global memory blocks, one
// per format, that may outlive the COleDataSource while a receiver holds it.
class COleDataSource::Store : public IDataObject {
public:
    Store() : m_refs(1) {}

    // Takes over hGlobal. Entries match on cfFormat alone, so a block with the same clipboard
    // format but another aspect replaces the old one, which is freed here. Find relies on there
    // being at most one entry per format.
    void Set(const FORMATETC &fmt, HGLOBAL hGlobal)
    {
        for (Entry &e : m_entries) {
            if (e.fmt.cfFormat == fmt.cfFormat) {
                GlobalFree(e.hGlobal);
                e.fmt = fmt;
                e.hGlobal = hGlobal;
                return;
            }
        }
        m_entries.push_back(Entry{fmt, hGlobal});
    }

    void Clear()
    {
        for (Entry &e : m_entries)
            GlobalFree(e.hGlobal);
        m_entries.clear();
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
            *ppv = static_cast<IDataObject *>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return (ULONG)InterlockedIncrement(&m_refs); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because the object, m_refs included, is gone after the
        // delete.
        LONG n = InterlockedDecrement(&m_refs);
        if (n == 0) {
            Clear();
            delete this;
        }
        return (ULONG)n;
    }

    HRESULT STDMETHODCALLTYPE GetData(FORMATETC *pFmt, STGMEDIUM *pMedium) override
    {
        const Entry *e = Find(pFmt);
        if (!e)
            return DV_E_FORMATETC;
        SIZE_T size = GlobalSize(e->hGlobal);
        // GlobalAlloc of zero moveable bytes gives a discarded block that cannot be locked, hence
        // the minimum of one.
        HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
        if (!copy)
            return E_OUTOFMEMORY;
        const void *src = GlobalLock(e->hGlobal);
        void *dst = GlobalLock(copy);
        if (!src || !dst) {
            if (src)
                GlobalUnlock(e->hGlobal);
            if (dst)
                GlobalUnlock(copy);
            GlobalFree(copy);
            return E_OUTOFMEMORY;
        }
        memcpy(dst, src, size);
        GlobalUnlock(copy);
        GlobalUnlock(e->hGlobal);
        pMedium->tymed = TYMED_HGLOBAL;
        pMedium->hGlobal = copy;
        // With no release object the receiver owns the copy and frees it, normally through
        // ReleaseStgMedium.
        pMedium->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC *, STGMEDIUM *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC *pFmt) override { return Find(pFmt) ? S_OK : DV_E_FORMATETC; }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC *, FORMATETC *pOut) override
    {
        pOut->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC *, STGMEDIUM *, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC **ppEnum) override
    {
        if (dwDirection != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (const Entry &e : m_entries)
            formats.push_back(e.fmt);
        return SHCreateStdEnumFmtEtc((UINT)formats.size(), formats.data(), ppEnum);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC *, DWORD, IAdviseSink *, DWORD *) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA **) override { return OLE_E_ADVISENOTSUPPORTED; }

private:
    struct Entry {
        FORMATETC fmt;
        HGLOBAL hGlobal;
    };

    virtual ~Store() {}

    const Entry *Find(const FORMATETC *pFmt) const
    {
        // tymed is a bit mask: a request for TYMED_HGLOBAL | TYMED_ISTREAM passes, one for
        // TYMED_ISTREAM alone does not. ptd and lindex are not looked at.
        if (!pFmt || !(pFmt->tymed & TYMED_HGLOBAL) || pFmt->dwAspect != DVASPECT_CONTENT)
            return nullptr;
        for (const Entry &e : m_entries)
            if (e.fmt.cfFormat == pFmt->cfFormat)
                return &e;
        return nullptr;
    }

    LONG m_refs;
    std::vector<Entry> m_entries;
};

namespace {

// The source side of a drag: drops when the buttons are released, cancels on
// Esc, standard cursors.
class DropSource : public IDropSource {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **ppv) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropSource)) {
            *ppv = static_cast<IDropSource *>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    // Lives on the stack of DoDragDrop, which outlasts every use.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState) override
    {
        // Esc is tested before the buttons, so it cancels even when the last button goes up at the
        // same moment. With two buttons down, the drag goes on until both are up.
        if (fEscapePressed)
            return DRAGDROP_S_CANCEL;
        if (!(grfKeyState & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            return DRAGDROP_S_DROP;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

} // namespace

COleDataSource::COleDataSource() : m_pStore(new Store) {}

COleDataSource::~COleDataSource()
{
    // Gives up the reference from construction; the blocks are freed now or when the last receiver
    // lets go.
    m_pStore->Release();
}

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    if (!hGlobal)
        return;
    FORMATETC fmt = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    if (lpFormatEtc) {
        fmt = *lpFormatEtc;
        // The caller's aspect, lindex and ptd are kept, but format and medium are forced to
        // describe hGlobal, the kind of block GetData hands out.
        fmt.cfFormat = cfFormat;
        fmt.tymed = TYMED_HGLOBAL;
    }
    m_pStore->Set(fmt, hGlobal);
}

void COleDataSource::Empty()
{
    // A receiver still holding the Store notices this too: its next GetData answers
    // DV_E_FORMATETC.
    m_pStore->Clear();
}

IDataObject *COleDataSource::GetDataObject()
{
    return m_pStore;
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects)
{
    DropSource source;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = ::DoDragDrop(m_pStore, &source, dwEffects, &effect);
    // A cancelled or failed drag returns another code, and effect is then ignored.
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}
