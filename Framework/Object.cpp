/*
 * Answers class questions by following base pointers from a class description up to CObject, and
 * creates objects through the description's function pointer.
 */
#include "Framework/Object.h"

// The null base pointer ends every chain walk.
const CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), nullptr, nullptr};

const CRuntimeClass *CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass *pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject *CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass *pBaseClass) const
{
    // Starts at the class itself, so a class counts as derived from itself.
    for (const CRuntimeClass *p = this; p; p = p->m_pBaseClass)
        if (p == pBaseClass)
            return true;
    return false;
}

CObject *AfxCreateObjectOfKind(const CRuntimeClass *pClass, const CRuntimeClass *pKind)
{
    if (!pClass || !pClass->IsDerivedFrom(pKind))
        return nullptr;
    return pClass->CreateObject();
}
