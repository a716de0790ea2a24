// CObject with run-time classes: IsKindOf, creation by class name and the schema
// that archives record beside the class name.
#pragma once

#include "Types.h"

// Gives classes a run-time description of name, size, schema, factory and base, linked into a
// chain that ends at CObject. The DECLARE macros add the static description and its virtual getter
// to a class, and the matching IMPLEMENT macros define and register them. IsKindOf and the checked
// downcast walk the chain from an object's actual class, while creation by name goes through the
// registry.
class CArchive;
class CObject;
class CDumpContext;

// Marks a schema whose older numbers the class reads itself (GetObjectSchema).
constexpr UINT VERSIONABLE_SCHEMA = 0x80000000u;

// An aggregate filled by position in AFX_IMPLEMENT_RUNTIMECLASS, so a field moved or added here
// must be matched there.
struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF for classes that cannot be archived
    // Null for classes that cannot be created by name; CreateObject then returns null.
    CObject* (*m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;

    CObject* CreateObject() const;
    // Compares addresses, not names, and a class counts as derived from itself. For CMemFile the
    // walk visits CMemFile, CFile and CObject; a null argument gives false.
    bool IsDerivedFrom(const CRuntimeClass* pBaseClass) const
    {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
            if (c == pBaseClass)
                return true;
        }
        return false;
    }

    // A registered class by exact name (archives compare names case-sensitively).
    static CRuntimeClass* FromName(const char* lpszClassName);
    static CObject* CreateObject(const char* lpszClassName);

    void Store(CArchive& ar) const;
    static CRuntimeClass* Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a run-time class by name when its module loads.
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
};

// Accepts dump output and discards it.
class CDumpContext {
public:
    CDumpContext& operator<<(const char*) { return *this; }
};

class CObject {
public:
    static CRuntimeClass classCObject;
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject() = default;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const {}
    virtual void Dump(CDumpContext&) const {}

    BOOL IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass) ? TRUE : FALSE; }
    BOOL IsSerializable() const;

protected:
    // Protected, so that only derived classes can be constructed or copied.
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

// Leaves the access at public, so members after it need their own label if they are to be private.
#define DECLARE_DYNAMIC(class_name)                     \
public:                                                 \
    static CRuntimeClass class##class_name;             \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)  \
    DECLARE_DYNAMIC(class_name)        \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)     \
    DECLARE_DYNCREATE(class_name)      \
    friend CArchive& operator>>(CArchive& ar, class_name*& pOb);

// The name is registered exactly as spelled in the macro argument, and archives store that
// spelling, so renaming a class changes what is written. Use it once per class, in a source file,
// since it defines statics.
#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                        \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)),     \
                                                   wSchema, pfnNew, RUNTIME_CLASS(base_class_name)};     \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }             \
    static AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));

// Schema 0xFFFF and no factory: the class supports IsKindOf but neither archiving nor creation by
// name.
#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

// Needs a default constructor, which CreateObject calls.
#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
    CObject* class_name::CreateObject() { return new class_name; }        \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// The extraction operator passes the expected class to ReadObject, then casts the result without a
// check of its own.
#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                              \
    CObject* class_name::CreateObject() { return new class_name; }                          \
    AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject) \
    CArchive& operator>>(CArchive& ar, class_name*& pOb)                                    \
    {                                                                                       \
        pOb = static_cast<class_name*>(ar.ReadObject(RUNTIME_CLASS(class_name)));           \
        return ar;                                                                          \
    }

// A checked downcast: null unless pObject is of that class or derived from it.
template <class T>
T* AfxDynamicDownCast(const CRuntimeClass* pClass, CObject* pObject)
{
    // The cast is made only after IsKindOf has confirmed the class; a null object gives null. T
    // and pClass must name the same class, which DYNAMIC_DOWNCAST ensures.
    return (pObject && pObject->IsKindOf(pClass)) ? static_cast<T*>(pObject) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) AfxDynamicDownCast<class_name>(RUNTIME_CLASS(class_name), object)
// Checks nothing at run time, so the caller must already know the object's class.
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
