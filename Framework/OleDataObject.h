// OLE data transfer: AfxOleInit, COleDataObject (the receiving side of a
// data object, as a drop target gets it) and the DROPEFFECT type.
#pragma once

#include <windows.h>

#include <ole2.h>

typedef DWORD DROPEFFECT;

// Initialises OLE for the calling thread (uninitialised at exit); FALSE when
// OLE cannot be used.
BOOL AfxOleInit();

class COleDataObject {
public:
    COleDataObject() : m_lpDataObject(nullptr), m_bAutoRelease(FALSE) {}
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject &) = delete;
    COleDataObject &operator=(const COleDataObject &) = delete;

    // With bAutoRelease the object releases the interface when done with it.
    void Attach(IDataObject *lpDataObject, BOOL bAutoRelease = TRUE);
    IDataObject *Detach();
    void Release();
    IDataObject *GetIDataObject() const { return m_lpDataObject; }

    // Whether the data is offered in the format as global memory.
    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The data as a global memory block that the caller frees (GlobalFree);
    // null when it is not offered.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);

private:
    IDataObject *m_lpDataObject;
    BOOL m_bAutoRelease;
};
