// CObject and run-time class information: each class declared with
// DECLARE_DYNAMIC names its base, so IsKindOf can walk the chain, and a
// class declared with DECLARE_DYNCREATE can be created from its description
// (the document template creates its document, frame and view that way).
#pragma once

#include <windows.h>

class CObject;

struct CRuntimeClass {
    const char *m_lpszClassName;
    int m_nObjectSize;
    CObject *(*m_pfnCreateObject)(); // null: not creatable
    const CRuntimeClass *m_pBaseClass;

    // A new object of the class, or null when the class is not creatable.
    CObject *CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass *pBaseClass) const;
};

class CObject {
public:
    virtual ~CObject() {}
    virtual const CRuntimeClass *GetRuntimeClass() const;
    bool IsKindOf(const CRuntimeClass *pClass) const;

    static const CRuntimeClass classCObject;

protected:
    CObject() {}

private:
    CObject(const CObject &) = delete;
    CObject &operator=(const CObject &) = delete;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name) \
public: \
    static const CRuntimeClass class##class_name; \
    const CRuntimeClass *GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name) \
    static CObject *CreateObject();

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, pfnNew) \
    const CRuntimeClass class_name::class##class_name = { \
        #class_name, sizeof(class_name), pfnNew, RUNTIME_CLASS(base_class_name)}; \
    const CRuntimeClass *class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name) \
    CObject *class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, class_name::CreateObject)

// A new object of pClass when pClass is creatable and derives from pKind,
// else null (the framework creates documents, frames and views this way).
CObject *AfxCreateObjectOfKind(const CRuntimeClass *pClass, const CRuntimeClass *pKind);
