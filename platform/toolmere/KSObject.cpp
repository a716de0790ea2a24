// CKSObject.
#include "KSObject.h"

IMPLEMENT_SERIAL(CKSObject, CObject, 1)

void CKSObject::Serialize(CArchive& ar)
{
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_nCurrentVersion);
    } else {
        LONG version = 0;
        ar >> version;
        // The current version stays as it was, so storing again writes that, not the loaded one.
        m_nLoadedVersion = version;
    }
}
