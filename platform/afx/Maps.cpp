// Run-time classes and archive forms of the concrete maps.
#include "Maps.h"

IMPLEMENT_SERIAL(CMapStringToOb, CObject, 0)
IMPLEMENT_SERIAL(CMapStringToString, CObject, 0)
IMPLEMENT_DYNAMIC(CMapStringToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapPtrToPtr, CObject)
IMPLEMENT_DYNAMIC(CMapWordToPtr, CObject)
IMPLEMENT_SERIAL(CMapWordToOb, CObject, 0)

namespace {
// Maps to objects: the count, then each key followed by its object with its class.
template <class KEY, class MAP>
void SerializeObjectMap(MAP& map, CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(map.GetCount()));
        for (const auto& [key, value] : map)
            ar << key << value;
        return;
    }
    map.RemoveAll();
    for (DWORD n = ar.ReadCount(); n--;) {
        KEY key{};
        CObject* value = nullptr;
        ar >> key >> value;
        map.SetAt(key, value);
    }
}
}  // namespace

void CMapStringToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializeObjectMap<CString>(*this, ar);
}

void CMapWordToOb::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    SerializeObjectMap<WORD>(*this, ar);
}
