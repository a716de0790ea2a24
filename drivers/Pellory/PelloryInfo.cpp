// The Pellory driver and its library's exports.
#include "PelloryInfo.h"

#include "PelloryStrings.h"
#include "drivers/common/DriverRegistration.h"

namespace {

const SDriverProtocolEntry kPelloryProtocols[] = {
    {"Pellory", "Pellory", "Pellory Protocol.dll", "Pellory.dll", "Pellory", "Pellory", 32, "Network", "Master", true},
};

// Apart from the single bit, the sizes are one amount of data in different units: 1400 bytes, 700
// words or 350 double words.
const DirectAddress::SBlockSizes kBlockSizes{1, 1400, 700, 350};

}  // namespace

KS_DRIVER_EXPORTS(CPelloryInfo, kPelloryProtocols)

CPelloryInfo::CPelloryInfo()
{
    // Names and descriptions are fetched by adding the table's index to a first identifier, so the
    // string table must keep them consecutive and in table order. They must be loaded before
    // TableInfo, which passes them on.
    for (int i = 0; i < DirectAddress::kTableCount; ++i) {
        m_TableNames[i] = DriverString(PelloryStrings(), IDS_PELLORY_TABLE_NAME_FIRST + i);
        m_TableDescriptions[i] = DriverString(PelloryStrings(), IDS_PELLORY_TABLE_DESC_FIRST + i);
    }
    // Models count from 1. The index must be set before TableInfo runs, because that method builds
    // the tables of the current model.
    m_DeviceProperties.m_nModelIndex = 1;
    m_DeviceProperties.m_strModelName = DriverString(PelloryStrings(), IDS_PELLORY_MODEL_FIRST);
    DeviceAddressInfo();
    TableInfo();
    ModelChangeWarnings();
}

void CPelloryInfo::EnumeratePLCModels(CStringArray& models)
{
    // The position in the list is the model index minus 1, so the names must stay in model order.
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(PelloryStrings(), IDS_PELLORY_MODEL_FIRST + i));
}

void CPelloryInfo::ModelChangeWarnings()
{
    SetModelWarnings({
        0, 2,
        2, 0,
    });
}

void CPelloryInfo::DeviceAddressInfo()
{
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 99}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
}

void CPelloryInfo::TableInfo()
{
    // The old tables go before the model is checked, so an index outside 1 to kModelCount leaves
    // the driver with no tables instead of those of the previous model.
    DestroyTableDefinitions();
    const int model = GetPLCModelIndex();
    if (model < 1 || model > kModelCount)
        return;
    DirectAddress::BuildTables(model, kBlockSizes, m_TableNames, m_TableDescriptions,
                               [this](std::unique_ptr<CTableDefinition> table) { AddTableDefinition(std::move(table)); });
}

bool CPelloryInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    if (!address)
        return false;
    return FindTableByPrefix(table, prefixLength, *address, error, DriverString(PelloryStrings(), IDS_PELLORY_TOO_SHORT),
                             DriverString(PelloryStrings(), IDS_PELLORY_TABLE_NOT_VALID));
}

// The model is ignored: the bytes are derived from the address text alone.
void CPelloryInfo::CompressAddress(const char* address, CByteArray& bytes, int) { DirectAddress::Compress(address, bytes); }
