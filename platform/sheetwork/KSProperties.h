// CKSProperties: the base of every property object. It archives itself, writes and
// reads its settings as a string list, and creates its page through the factory
// registered for its class (none in a program without a display).
#pragma once

#include "KSPage.h"
#include "PropertyFields.h"
#include "toolmere/KSObject.h"

#include <functional>
#include <memory>

class CKSProperties : public CKSObject {
    DECLARE_DYNAMIC(CKSProperties)
public:
    using PageFactory = std::function<std::unique_ptr<CKSPage>(CKSProperties& owner)>;

    explicit CKSProperties(const char* pszName = nullptr, int nVersion = 1);
    ~CKSProperties() override;
    CKSProperties(const CKSProperties& other);
    CKSProperties& operator=(const CKSProperties& other);

    // The version, then the members in their declared order.
    void Serialize(CArchive& ar) override;

    // A new page for this object, kept (and owned) by the object until the next
    // call or its destruction; null when no page is registered for the class.
    virtual CKSPage* CreatePage();
    CKSPage* GetPage() const { return m_pPage.get(); }

    // The first line names the class ("[CPortProperties]"), then one "Name=value"
    // line per member.
    virtual bool DumpToStringList(CStringList& list);
    // Refuses (false, nothing changed) a null list, a list of another class and a
    // list with a value that does not parse; a member without a line keeps its value.
    virtual bool UpdateFromStringList(CStringList* pList);

    // Bit 0 set: read only. ProcessAccess hands the value to the page.
    void SetAccess(DWORD dwAccess) { m_dwAccess = dwAccess; }
    DWORD GetAccess() const { return m_dwAccess; }
    void ProcessAccess();

    const CString& GetName() const { return m_strName; }

    // The GUI programs register the page of each property class at start. The
    // factory must stay loaded while it is registered: a library that registers one
    // removes it (null factory) before it is unloaded.
    static void RegisterPageFactory(const CRuntimeClass* pClass, PageFactory factory);

    static CString StringListHeader(const CRuntimeClass* pClass);

protected:
    // Each class names its members here, once, in archive order (base members first).
    virtual void ExchangeFields(CPropertyFieldVisitor& fields) {}

    CString m_strName;
    DWORD m_dwAccess = 0;

private:
    std::unique_ptr<CKSPage> m_pPage;
};
