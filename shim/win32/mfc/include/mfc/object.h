// CObject and run-time classes: IsKindOf and dynamic creation by class.
#pragma once

#include "base/types.h"

// Gives a class a static record of its name, size, creator and base record, so that its ancestry
// can be followed at run time from derived to base. The macros generate that record and the
// virtual GetRuntimeClass that leads from an object to it. The DYNCREATE pair adds a creator
// function and, during static initialization, enters the class for lookup by name.
class CObject;

struct CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    // Null for a class declared without DECLARE_DYNCREATE.
    CObject* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
    // A class made with IMPLEMENT_DYNCREATE, by name.
    static CRuntimeClass* FromName(LPCSTR lpszClassName);
};

class CObject {
public:
    virtual ~CObject() = default;
    // A class without DECLARE_DYNAMIC inherits the override of its nearest declaring base and so
    // reports that base's record.
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    static CRuntimeClass classCObject;

protected:
    CObject() = default;
};

namespace win32::mfc {
// Enters a dynamically creatable class for CRuntimeClass::FromName.
struct ClassEntry {
    explicit ClassEntry(CRuntimeClass* c);
};
}  // namespace win32::mfc

// RUNTIME_CLASS(CWnd) becomes &CWnd::classCWnd, so the argument must be a plain, unqualified class
// name.
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves public access in force for whatever follows it in the class.
#define DECLARE_DYNAMIC(class_name)        \
public:                                    \
    static CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* CreateObject();

// The braces fill CRuntimeClass by position, so its fields must keep their order.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                  \
    CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), 0xFFFF, nullptr,   \
                                                   RUNTIME_CLASS(base_class_name)};                    \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

// Creation uses plain new, so the class needs a default constructor.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                 \
    CObject* class_name::CreateObject() { return new class_name; }                                      \
    CRuntimeClass class_name::class##class_name = {#class_name, sizeof(class_name), 0xFFFF,             \
                                                   class_name::CreateObject, RUNTIME_CLASS(base_class_name)}; \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }           \
    static win32::mfc::ClassEntry class_name##Entry(RUNTIME_CLASS(class_name));
