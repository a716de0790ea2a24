// The Tolvane driver and its library's exports. The library links the Corran driver,
// whose class it extends.
#include "TolvaneInfo.h"

#include "TolvaneStrings.h"
#include "drivers/common/DriverRegistration.h"

namespace {

// Registers two protocol entries for one library and decides, operation by operation, whether the
// direct-address code or the inherited Corran code answers. Models 1 to 3 use tables built by
// DirectAddress; for model 4 the base is first put into Corran7 mode and then called. The
// constructor sets up model 1, and later table rebuilds follow the current model index.
const SDriverProtocolEntry kTolvaneProtocols[] = {
    {"Tolvane4, Tolvane6, Tolvane7 & Corran7", "Tolvane4, Tolvane6, Tolvane7, Corran7", "Tolvane4 and Tolvane6.dll",
     "Tolvane.dll", "Tolvane4, Tolvane6, Tolvane7 & Corran7", "Tolvane4, Tolvane6, Tolvane7, Corran7", 3, "Serial", "Master",
     true},
    {"Tolvane Series Loader", "Tolvane Series Loader", "Tolvane Series Loader.dll", "Tolvane.dll",
     "Tolvane4, Tolvane6, Tolvane7 & Corran7 Loader", "Tolvane4, Tolvane6, Tolvane7 & Corran7 Loader", 15, "Serial",
     "Master", true},
};

// 29 words are 58 bytes and 14 double words are 56, so both stay within the 59 bytes of the byte
// tables.
const DirectAddress::SBlockSizes kBlockSizes{1, 59, 29, 14};

}  // namespace

KS_DRIVER_EXPORTS(CTolvaneInfo, kTolvaneProtocols)

CTolvaneInfo::CTolvaneInfo()
{
    // The Corran constructor has built its own first model; the Tolvane one replaces it.
    for (int i = 0; i < DirectAddress::kTableCount; ++i) {
        // Names and descriptions must be loaded before TableInfo reads them. Identifiers run in
        // table order: i = 4 gives 204, "%QX Table".
        m_DirectNames[i] = DriverString(TolvaneStrings(), IDS_TOLVANE_TABLE_NAME_FIRST + i);
        m_DirectDescriptions[i] = DriverString(TolvaneStrings(), IDS_TOLVANE_TABLE_DESC_FIRST + i);
    }
    // The index is set first because the calls below choose their form by it. During the base
    // constructor, virtual calls reached the Corran versions; here they reach this class's.
    m_DeviceProperties.m_nModelIndex = 1;
    m_DeviceProperties.m_strModelName = DriverString(TolvaneStrings(), IDS_TOLVANE_MODEL_FIRST);
    DeviceAddressInfo();
    TableInfo();
    ModelChangeWarnings();
}

// Sets the mode again on each call, so a delegated operation does not depend on which one ran
// before it.
bool CTolvaneInfo::EnterCorran7(int model)
{
    if (model != kModelCorran7)
        return false;
    SetCorran7Mode(1);
    return true;
}

void CTolvaneInfo::EnumeratePLCModels(CStringArray& models)
{
    for (int i = 0; i < kModelCount; ++i)
        models.Add(DriverString(TolvaneStrings(), IDS_TOLVANE_MODEL_FIRST + i));
}

void CTolvaneInfo::ModelChangeWarnings()
{
    // One row of four per model, in model order. The order matters because the values are not
    // symmetric: row 2 has 2 in column 3, but row 3 has 0 in column 2.
    SetModelWarnings({
        0, 2, 2, 9,
        2, 0, 2, 9,
        2, 0, 0, 9,
        9, 9, 9, 0,
    });
}

void CTolvaneInfo::DeviceAddressInfo()
{
    if (EnterCorran7(GetPLCModelIndex())) {
        CCorranInfo::DeviceAddressInfo();
        return;
    }
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 99}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
}

void CTolvaneInfo::TableInfo()
{
    if (EnterCorran7(GetPLCModelIndex())) {
        CCorranInfo::TableInfo();
        return;
    }
    // Old definitions go first, since the new ones are added one by one.
    DestroyTableDefinitions();
    DirectAddress::BuildTables(GetPLCModelIndex(), kBlockSizes, m_DirectNames, m_DirectDescriptions,
                               [this](std::unique_ptr<CTableDefinition> table) { AddTableDefinition(std::move(table)); });
}

bool CTolvaneInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    if (EnterCorran7(GetPLCModelIndex()))
        return CCorranInfo::GetTableFromRemoteAddress(table, prefixLength, address, error);
    if (!address)
        return false;
    return FindTableByPrefix(table, prefixLength, *address, error, DriverString(TolvaneStrings(), IDS_TOLVANE_TOO_SHORT),
                             DriverString(TolvaneStrings(), IDS_TOLVANE_TABLE_NOT_VALID));
}

CString CTolvaneInfo::TablePrefix(const CString& table)
{
    if (GetPLCModelIndex() == kModelCorran7)
        return CCorranInfo::TablePrefix(table);
    return table.Left(DirectAddress::kPrefixLength);
}

bool CTolvaneInfo::GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error)
{
    if (EnterCorran7(GetPLCModelIndex()))
        return CCorranInfo::GetRemoteAddressFromOffset(address, offset, table, error);
    // Names CDriverInfoBase explicitly to step over the Corran override in between.
    return CDriverInfoBase::GetRemoteAddressFromOffset(address, offset, table, error);
}

bool CTolvaneInfo::GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error)
{
    if (EnterCorran7(GetPLCModelIndex()))
        return CCorranInfo::GetOffsetFromRemoteAddress(offset, table, address, error);
    return CDriverInfoBase::GetOffsetFromRemoteAddress(offset, table, address, error);
}

bool CTolvaneInfo::GetOffsetFromDeviceAddress(CKSLocation& device, CString* text, CString& error)
{
    if (EnterCorran7(GetPLCModelIndex()))
        return CCorranInfo::GetOffsetFromDeviceAddress(device, text, error);
    return CDriverInfoBase::GetOffsetFromDeviceAddress(device, text, error);
}

// Goes by the model argument, not by the object's current model as the other operations do.
void CTolvaneInfo::CompressAddress(const char* address, CByteArray& bytes, int model)
{
    if (EnterCorran7(model)) {
        CCorranInfo::CompressAddress(address, bytes, model);
        return;
    }
    DirectAddress::Compress(address, bytes);
}
