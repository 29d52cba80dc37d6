// CHandleMap: which wrapper object stands for a Windows handle (window, menu,
// device context, GDI object).  Permanent entries are wrappers the program
// created or attached; temporary entries are wrappers made on demand for
// foreign handles by FromHandle and freed again by DeleteTemp, which the
// application calls in idle time.  Temporary wrappers belong to the thread
// that made them.  The map may be used from any thread.
#pragma once

#include <windows.h>

#include <type_traits>
#include <unordered_map>
#include <utility>

class CObject;

class CHandleMap {
public:
    // newTemp makes a wrapper holding the handle; deleteTemp takes the handle
    // out of such a wrapper and deletes it.
    CHandleMap(CObject *(*newTemp)(HANDLE h), void (*deleteTemp)(CObject *p));
    ~CHandleMap();
    CHandleMap(const CHandleMap &) = delete;
    CHandleMap &operator=(const CHandleMap &) = delete;

    void SetPermanent(HANDLE h, CObject *p);
    // Forgets the handle in both parts (a temporary wrapper is deleted).
    void RemoveHandle(HANDLE h);
    CObject *LookupPermanent(HANDLE h);
    CObject *LookupTemporary(HANDLE h);
    // The permanent wrapper, else a temporary one (made when missing); null
    // for a null handle.
    CObject *FromHandle(HANDLE h);
    // Frees the calling thread's temporary wrappers.
    void DeleteTemp();

private:
    struct Temp {
        CObject *object;
        DWORD threadId;
    };
    CObject *(*m_pfnNewTemp)(HANDLE h);
    void (*m_pfnDeleteTemp)(CObject *p);
    CRITICAL_SECTION m_lock;
    std::unordered_map<HANDLE, CObject *> m_permanent;
    std::unordered_map<HANDLE, Temp> m_temporary;
};

// The handle map of wrapper class T whose handle is the member `handle`:
// temporary wrappers are plain T objects holding the handle, which is taken
// out again before such a wrapper is deleted (so it does not destroy it).
template <class T, auto handle>
CHandleMap &HandleMapOf()
{
    using H = std::remove_reference_t<decltype(std::declval<T &>().*handle)>;
    static CHandleMap map(
        [](HANDLE h) -> CObject * {
            T *p = new T;
            p->*handle = (H)h;
            return p;
        },
        [](CObject *p) {
            static_cast<T *>(p)->*handle = nullptr;
            delete p;
        });
    return map;
}
