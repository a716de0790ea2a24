// CKSProperties and the page factories of the property classes.
#include "KSProperties.h"

#include <map>
#include <mutex>

// Archives, dumps and updates a property object through one virtual field list, ExchangeFields,
// which does a different job for each visitor passed to it. Pages come from a process-wide map of
// factories keyed by runtime class, which a mutex guards. The page made last stays with its
// object, and access changes reach it only through ProcessAccess.
IMPLEMENT_DYNAMIC(CKSProperties, CKSObject)

namespace {
std::mutex g_factoryLock;
std::map<const CRuntimeClass*, CKSProperties::PageFactory>& Factories()
{
    // Built on first use, so registration does not depend on the order in which static objects are
    // set up. Callers hold g_factoryLock while they use the map.
    static std::map<const CRuntimeClass*, CKSProperties::PageFactory> factories;
    return factories;
}
}  // namespace

CKSProperties::CKSProperties(const char* pszName, int nVersion) : CKSObject(nVersion), m_strName(pszName) {}

CKSProperties::~CKSProperties() = default;

// A copy takes the settings, never the page: the page belongs to the object that made it.
CKSProperties::CKSProperties(const CKSProperties& other)
    : CKSObject(other), m_strName(other.m_strName), m_dwAccess(other.m_dwAccess)
{
}

CKSProperties& CKSProperties::operator=(const CKSProperties& other)
{
    if (this != &other) {
        CKSObject::operator=(other);
        // The page is not assigned: this object keeps the one it has, and pointers to it stay
        // valid.
        m_strName = other.m_strName;
        m_dwAccess = other.m_dwAccess;
    }
    return *this;
}

void CKSProperties::Serialize(CArchive& ar)
{
    CKSObject::Serialize(ar);
    CArchiveFieldVisitor fields(ar);
    ExchangeFields(fields);
}

CKSPage* CKSProperties::CreatePage()
{
    // The factory is copied under the lock and called after its release, so a factory that itself
    // registers one cannot deadlock on this non-recursive mutex.
    PageFactory factory;
    {
        std::lock_guard<std::mutex> lock(g_factoryLock);
        auto it = Factories().find(GetRuntimeClass());
        if (it != Factories().end())
            factory = it->second;
    }
    // This destroys the previous page even when no factory is found, so a sheet still holding that
    // pointer must drop it before this call.
    m_pPage.reset();
    if (factory)
        m_pPage = factory(*this);
    return m_pPage.get();
}

CString CKSProperties::StringListHeader(const CRuntimeClass* pClass) { return CString("[") + pClass->m_lpszClassName + "]"; }

bool CKSProperties::DumpToStringList(CStringList& list)
{
    list.AddTail(StringListHeader(GetRuntimeClass()));
    CDumpFieldVisitor fields(list);
    ExchangeFields(fields);
    return true;
}

bool CKSProperties::UpdateFromStringList(CStringList* pList)
{
    if (!pList || pList->IsEmpty() || pList->GetHead() != StringListHeader(GetRuntimeClass()))
        return false;
    // The first pass only checks and the second writes, so a bad value in the last field cannot
    // leave the earlier ones already changed.
    CUpdateFieldVisitor check(*pList, false);
    ExchangeFields(check);
    if (!check.Ok())
        return false;
    CUpdateFieldVisitor apply(*pList, true);
    ExchangeFields(apply);
    return true;
}

void CKSProperties::ProcessAccess()
{
    if (m_pPage)
        m_pPage->ProcessAccess(m_dwAccess);
}

void CKSProperties::RegisterPageFactory(const CRuntimeClass* pClass, PageFactory factory)
{
    std::lock_guard<std::mutex> lock(g_factoryLock);
    if (factory)
        Factories()[pClass] = std::move(factory);
    else
        Factories().erase(pClass);
}
