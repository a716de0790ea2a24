// The settings of the FX programming port, PPI, MPI and KF3 protocols.
#include "PlcProperties.h"

// Lists each protocol's settings once, in an ExchangeFields that archiving, dumping and updating
// share, so the order of the Field calls is part of the archive form and the names are the keys of
// the text form. Where a loaded list could hold entries that the driver cannot use, the override
// lets the base class fill the object, checks the result and puts back a copy taken beforehand if
// the check fails.
IMPLEMENT_SERIAL(CMitsubishiProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CHollinProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CNorrickProperties, CKSProperties, 1)
IMPLEMENT_SERIAL(CKF3Properties, CKSProperties, 1)

CMitsubishiProperties::CMitsubishiProperties() : CKSProperties(nullptr) {}

void CMitsubishiProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("StationNumber", m_dwStationNumber);
    fields.Field("PcNumber", m_dwPcNumber);
}

CHollinProperties::CHollinProperties() : CKSProperties(nullptr) {}

void CHollinProperties::ExchangeFields(CPropertyFieldVisitor& fields) { fields.Field("PanelAddress", m_dwPanelAddress); }

CNorrickProperties::CNorrickProperties() : CKSProperties(nullptr) {}

void CNorrickProperties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("DataBlocks", m_DataBlocks);
    fields.Field("PanelAddress", m_dwPanelAddress);
    fields.Field("Rack", m_dwRack);
    fields.Field("Slot", m_dwSlot);
}

bool CNorrickProperties::DataBlocksNameable() const
{
    // An empty list passes; block 999 passes and 1000 does not.
    for (INT_PTR i = 0; i < m_DataBlocks.GetSize(); ++i) {
        if (m_DataBlocks[i] > kLastDataBlock)
            return false;
    }
    return true;
}

void CNorrickProperties::Serialize(CArchive& ar)
{
    // Storing writes the list as it stands; the block limit is checked on loading.
    if (ar.IsStoring()) {
        CKSProperties::Serialize(ar);
        return;
    }
    const CNorrickProperties before(*this);
    CKSProperties::Serialize(ar);
    if (DataBlocksNameable())
        return;
    *this = before;
    AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
}

bool CNorrickProperties::UpdateFromStringList(CStringList* pList)
{
    const CNorrickProperties before(*this);
    if (!CKSProperties::UpdateFromStringList(pList))
        return false;
    if (DataBlocksNameable())
        return true;
    *this = before;
    return false;
}

CKF3Properties::CKF3Properties() : CKSProperties(nullptr)
{
    // Type and number agree up to 5, but integers (type 6) are in file 7, so the number cannot be
    // derived from the type.
    const SDataFile standard[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 7}};
    for (const SDataFile& file : standard)
        AddDataFile(file.type, file.number);
}

void CKF3Properties::AddDataFile(DWORD type, DWORD number)
{
    m_DataFiles.Add(type);
    m_DataFiles.Add(number);
}

void CKF3Properties::ExchangeFields(CPropertyFieldVisitor& fields)
{
    fields.Field("NodeNumber", m_dwNodeNumber);
    fields.Field("DataFiles", m_DataFiles);
}

bool CKF3Properties::UpdateFromStringList(CStringList* pList)
{
    const CKF3Properties before(*this);
    if (!CKSProperties::UpdateFromStringList(pList))
        return false;
    // The parity test comes first because GetDataFileCount halves the size and drops a remainder:
    // five elements would pass as two files. File numbers are not checked.
    bool sound = m_DataFiles.GetSize() % 2 == 0;
    for (int i = 0; sound && i < GetDataFileCount(); ++i)
        sound = GetDataFile(i).type <= kLastFileType;
    if (!sound)
        *this = before;
    return sound;
}
