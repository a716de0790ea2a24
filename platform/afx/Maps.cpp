// Run-time classes and archive forms of the concrete maps.
#include "Maps.h"

IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

void CMapStringToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        for (const auto& [key, value] : *this)
            ar << key << value;
        return;
    }
    RemoveAll();
    for (DWORD n = ar.ReadCount(); n--;) {
        CString key;
        CObject* value = nullptr;
        ar >> key >> value;
        SetAt(key, value);
    }
}

void CMapWordToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        for (const auto& [key, value] : *this)
            ar << key << value;
        return;
    }
    RemoveAll();
    for (DWORD n = ar.ReadCount(); n--;) {
        WORD key = 0;
        CObject* value = nullptr;
        ar >> key >> value;
        SetAt(key, value);
    }
}
