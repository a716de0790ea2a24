// The test record classes and their tables.
#include "TestRecord.h"

#include "database/KSDBStrings.h"

// Gives two record classes a static table description each, and registers its getter and set-up
// function during static initialisation. The larger class adds a device name to the key of its
// base, so UpdateKeyFields, Serialize and SetUpTableInfo each run the base's version first and
// then handle the added part.
IMPLEMENT_SERIAL(CKSTestRec, CKSPanelBasedRec, 1)
IMPLEMENT_SERIAL(CKSTestNameRec, CKSRecord, 1)

STableInfo CKSTestRec::m_TableInfo;
STableInfo CKSTestNameRec::m_TableInfo;

namespace {
const bool registeredTest =
    KSRegisterRecordTable(RUNTIME_CLASS(CKSTestRec), &CKSTestRec::SGetTableInfo, &CKSTestRec::SetUpTableInfo);
const bool registeredName = KSRegisterRecordTable(RUNTIME_CLASS(CKSTestNameRec), &CKSTestNameRec::SGetTableInfo,
                                                  &CKSTestNameRec::SetUpTableInfo);
}  // namespace

CKSTestRec::CKSTestRec(const char* name, const char* panel, const char* device) : m_DeviceName(device)
{
    m_TagName = name;
    m_PanelName = panel;
    AddKeyField();
}

void CKSTestRec::UpdateKeyFields(int direction)
{
    CKSPanelBasedRec::UpdateKeyFields(direction);
    // Direction 0 copies the member into the key values, any other direction copies it back. Slot
    // 2 is the third key column, after the tag and panel names.
    if (direction == 0)
        m_FieldValues[2] = COleVariant(m_DeviceName, VT_BSTRT);
    else
        m_DeviceName = m_FieldValues[2].GetText();
}

void CKSTestRec::Serialize(CArchive& ar)
{
    CKSPanelBasedRec::Serialize(ar);
    // A database file keeps the device name in its own column, so the blob leaves it out. Storing
    // and loading must make the same choice and keep the same field order, or the later values are
    // read from the wrong place.
    bool blob = ar.GetFile()->IsKindOf(RUNTIME_CLASS(CKSDatabaseFile));
    if (ar.IsStoring()) {
        if (!blob)
            ar << m_DeviceName;
        ar << m_Value << m_Payload;
    } else {
        if (!blob)
            ar >> m_DeviceName;
        ar >> m_Value >> m_Payload;
    }
}

void CKSTestRec::SetUpTableInfo()
{
    CKSPanelBasedRec::SetUpTableInfo(m_TableInfo);
    AddField(m_TableInfo, "DeviceName", IDS_DEVICE_NAME, dbText, 50, 0);
    AddFieldIndexInfo(m_TableInfo, "DeviceName", FALSE);
    AddIndex(m_TableInfo, "A", TRUE, 0, 2);
    AddIndex(m_TableInfo, "B", FALSE, 2, 1);
}

void CKSTestNameRec::SetUpTableInfo()
{
    CKSRecord::SetUpTableInfo(m_TableInfo);
    AddIndex(m_TableInfo, "A", TRUE, 0, 1);
}
