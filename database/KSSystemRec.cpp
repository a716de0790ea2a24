// CKSSystemRec and its table: TagName, Version.
#include "KSSystemRec.h"

#include "KSDBStrings.h"

// Extends the named record with a version text as its second key value, and registers its table
// from a static initialiser.
IMPLEMENT_SERIAL(CKSSystemRec, CKSRecord, 1)

STableInfo CKSSystemRec::m_TableInfo;

namespace {
const bool kSystemRecRegistered =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSSystemRec), &CKSSystemRec::SGetTableInfo, &CKSSystemRec::SetUpTableInfo);
}

CKSSystemRec::CKSSystemRec(const char* name, const char* version) : CKSRecord(name), m_DatabaseVersion(version)
{
    AddKeyField();
}

void CKSSystemRec::UpdateKeyFields(int direction)
{
    CKSRecord::UpdateKeyFields(direction);
    if (direction == 0) {
        m_FieldValues[1] = COleVariant(m_DatabaseVersion, VT_BSTRT);
        return;
    }
    m_DatabaseVersion = m_FieldValues[1].GetText();
}

void CKSSystemRec::Serialize(CArchive& ar)
{
    CKSRecord::Serialize(ar);
    // In a blob the version is left out, since the Version column holds it.
    if (ar.GetFile()->IsKindOf(RUNTIME_CLASS(CKSDatabaseFile)))
        return;
    if (ar.IsStoring())
        ar << m_DatabaseVersion;
    else
        ar >> m_DatabaseVersion;
}

void CKSSystemRec::SetUpTableInfo()
{
    CKSRecord::SetUpTableInfo(m_TableInfo);
    AddField(m_TableInfo, "Version", IDS_DATABASE_VERSION, dbText, 50, 0);
    // Version is a column but not an index field, so the primary index covers TagName alone and
    // Pack passes just the name to its callback.
    AddIndex(m_TableInfo, "PrimaryIndex", TRUE, 0, 1);
}
