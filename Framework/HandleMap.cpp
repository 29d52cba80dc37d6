/*
 * Two handle tables share one lock, and each method takes it before touching either. FromHandle
 * tries the permanent table, then the temporary one, and makes a wrapper only when both miss.
 * Removal takes the entries out under the lock but deletes the wrappers after releasing it.
 */
#include "Framework/HandleMap.h"

#include "Framework/Object.h"

#include <vector>

namespace {

// Leaves the critical section on every way out of a scope, including the early returns in
// FromHandle.
class Lock {
public:
    explicit Lock(CRITICAL_SECTION &cs) : m_cs(cs) { EnterCriticalSection(&m_cs); }
    ~Lock() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION &m_cs;
};

} // namespace

CHandleMap::CHandleMap(CObject *(*newTemp)(HANDLE h), void (*deleteTemp)(CObject *p))
    : m_pfnNewTemp(newTemp), m_pfnDeleteTemp(deleteTemp)
{
    InitializeCriticalSection(&m_lock);
}

CHandleMap::~CHandleMap()
{
    DeleteCriticalSection(&m_lock);
}

void CHandleMap::SetPermanent(HANDLE h, CObject *p)
{
    Lock lock(m_lock);
    // Replaces an earlier entry for h. A temporary wrapper of h stays in its table, but FromHandle
    // now finds p first.
    m_permanent[h] = p;
}

void CHandleMap::RemoveHandle(HANDLE h)
{
    CObject *temp = nullptr;
    {
        Lock lock(m_lock);
        m_permanent.erase(h);
        auto it = m_temporary.find(h);
        if (it != m_temporary.end()) {
            temp = it->second.object;
            m_temporary.erase(it);
        }
    }
    if (temp)
        m_pfnDeleteTemp(temp);
}

CObject *CHandleMap::LookupPermanent(HANDLE h)
{
    Lock lock(m_lock);
    auto it = m_permanent.find(h);
    return it == m_permanent.end() ? nullptr : it->second;
}

CObject *CHandleMap::LookupTemporary(HANDLE h)
{
    Lock lock(m_lock);
    auto it = m_temporary.find(h);
    return it == m_temporary.end() ? nullptr : it->second.object;
}

CObject *CHandleMap::FromHandle(HANDLE h)
{
    if (!h)
        return nullptr;
    Lock lock(m_lock);
    auto p = m_permanent.find(h);
    if (p != m_permanent.end())
        return p->second;
    auto t = m_temporary.find(h);
    if (t != m_temporary.end())
        return t->second.object;
    // Still under the lock, so two threads asking for the same new handle cannot each make a
    // wrapper.
    CObject *object = m_pfnNewTemp(h);
    m_temporary[h] = Temp{object, GetCurrentThreadId()};
    return object;
}

void CHandleMap::DeleteTemp()
{
    std::vector<CObject *> doomed;
    {
        Lock lock(m_lock);
        DWORD self = GetCurrentThreadId();
        for (auto it = m_temporary.begin(); it != m_temporary.end();) {
            if (it->second.threadId == self) {
                doomed.push_back(it->second.object);
                // erase returns the next valid iterator, so only the other branch advances.
                it = m_temporary.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (CObject *p : doomed)
        m_pfnDeleteTemp(p);
}
