// Run-time classes and archive forms of the concrete collections.
#include "Collections.h"

// Gives the concrete collections their run-time classes and archives the two that hold CObject
// pointers: a count, then each object through the archive's pointer operators, so that objects
// rather than addresses are stored.
IMPLEMENT_SERIAL(CByteArray, CObject, 0)
IMPLEMENT_SERIAL(CWordArray, CObject, 0)
IMPLEMENT_SERIAL(CDWordArray, CObject, 0)
IMPLEMENT_DYNAMIC(CUIntArray, CObject)
IMPLEMENT_SERIAL(CStringArray, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrArray, CObject)
IMPLEMENT_SERIAL(CObArray, CObject, 0)
IMPLEMENT_SERIAL(CStringList, CObject, 0)
IMPLEMENT_DYNAMIC(CPtrList, CObject)
IMPLEMENT_SERIAL(CObList, CObject, 0)

void CObArray::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_data.size()));
        for (CObject* p : m_data)
            ar << p;
        return;
    }
    // What the array held is dropped before loading.
    m_data.clear();
    for (DWORD n = ar.ReadCount(); n--;) {
        CObject* p = nullptr;
        ar >> p;
        m_data.push_back(p);
    }
}

void CObList::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;)
            ar << GetNext(pos);
        return;
    }
    // Loading appends: a list of two elements that reads three ends with five.
    for (DWORD n = ar.ReadCount(); n--;) {
        CObject* p = nullptr;
        ar >> p;
        AddTail(p);
    }
}
