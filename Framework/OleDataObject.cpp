/*
 * Wraps a received OLE IDataObject and fetches its contents as global memory, and starts OLE for
 * the thread. An attached interface stays until Release, Detach or another Attach. Both queries
 * build their request through GlobalFormat and give a plain negative answer while nothing is
 * attached.
 */
#include "Framework/OleDataObject.h"

#include <cstdlib>
#include <cstring>

namespace {

void UninitializeOle()
{
    OleUninitialize();
}

// A given FORMATETC replaces the default entirely, its own cfFormat included, so the cfFormat
// argument then goes unused.
FORMATETC GlobalFormat(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (lpFormatEtc)
        return *lpFormatEtc;
    FORMATETC fmt = {cfFormat, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return fmt;
}

} // namespace

BOOL AfxOleInit()
{
    HRESULT hr = OleInitialize(nullptr);
    // S_FALSE, for OLE already initialised on this thread, passes as success and also needs its
    // matching OleUninitialize.
    if (FAILED(hr))
        return FALSE;
    atexit(UninitializeOle);
    return TRUE;
}

void COleDataObject::Attach(IDataObject *lpDataObject, BOOL bAutoRelease)
{
    // Goes first, while m_bAutoRelease still describes the old interface.
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

IDataObject *COleDataObject::Detach()
{
    IDataObject *p = m_lpDataObject;
    m_lpDataObject = nullptr;
    return p;
}

void COleDataObject::Release()
{
    if (m_lpDataObject && m_bAutoRelease)
        m_lpDataObject->Release();
    m_lpDataObject = nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC fmt = GlobalFormat(cfFormat, lpFormatEtc);
    return m_lpDataObject->QueryGetData(&fmt) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC fmt = GlobalFormat(cfFormat, lpFormatEtc);
    STGMEDIUM medium;
    ZeroMemory(&medium, sizeof(medium));
    if (FAILED(m_lpDataObject->GetData(&fmt, &medium)))
        return nullptr;
    if (medium.tymed != TYMED_HGLOBAL) {
        ReleaseStgMedium(&medium);
        return nullptr;
    }
    if (!medium.pUnkForRelease)
        return medium.hGlobal; // ours now
    // The block still belongs to the source: hand out a copy.
    HGLOBAL copy = nullptr;
    // GlobalSize may exceed the size asked for at allocation, so the copy can carry trailing
    // bytes.
    SIZE_T size = GlobalSize(medium.hGlobal);
    const void *src = GlobalLock(medium.hGlobal);
    if (src) {
        copy = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
        void *dst = copy ? GlobalLock(copy) : nullptr;
        if (dst) {
            memcpy(dst, src, size);
            GlobalUnlock(copy);
        } else if (copy) {
            GlobalFree(copy);
            copy = nullptr;
        }
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return copy;
}
