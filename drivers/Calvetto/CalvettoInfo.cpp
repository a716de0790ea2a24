// The temperature controller driver and its library's exports.
#include "CalvettoInfo.h"

#include "CalvettoStrings.h"
#include "drivers/common/DriverRegistration.h"
#include "toolmere/Conversions.h"

namespace {

// Describes a controller with one table of command codes and exports it under a single protocol
// entry. The constructor loads the texts and then builds the address range and the table from
// them; parsing hands the prefix search to the base class, and packing works on the address text
// alone.
const SDriverProtocolEntry kCalvettoProtocols[] = {
    {"Calvetto", "Calvetto", "ZEL Temperature Controller.dll", "Calvetto.dll", "ZEL Temperature Controller",
     "ZEL Temperature Controller", 27, "Serial", "Master", true},
};

}  // namespace

KS_DRIVER_EXPORTS(CCalvettoInfo, kCalvettoProtocols)

CCalvettoInfo::CCalvettoInfo()
    : m_strTableName(DriverString(CalvettoStrings(), IDS_CALVETTO_TABLE_NAME)),
      m_strTableDescription(DriverString(CalvettoStrings(), IDS_CALVETTO_TABLE_DESC))
{
    // The name and description are already loaded here, because member initialisers run before the
    // body.
    DeviceAddressInfo();
    TableInfo();
}

void CCalvettoInfo::DeviceAddressInfo()
{
    m_DeviceAddress = CKSLocation(TableOffsetRange{0, 95}, KSLocationDescriptor{1, RADIX_DECIMAL, 2, 1});
}

void CCalvettoInfo::TableInfo()
{
    // Clearing first lets the method run again without adding a second "C Table".
    DestroyTableDefinitions();
    CTableDefinition* table = AddTable(m_strTableName, m_strTableDescription, TableOffsetRange{0x01, 0xA1},
                                       KSLocationDescriptor{1, RADIX_HEXADECIMAL, 2, 1});
    table->m_eBaseUnit = ProtocolBaseUnit::Word;
    table->m_nMaxBlockSize = 1;
}

bool CCalvettoInfo::GetTableFromRemoteAddress(CString& table, int& prefixLength, CString* address, CString& error)
{
    // A null address fails without setting an error text.
    if (!address)
        return false;
    return FindTableByPrefix(table, prefixLength, *address, error, DriverString(CalvettoStrings(), IDS_CALVETTO_TOO_SHORT),
                             DriverString(CalvettoStrings(), IDS_CALVETTO_TABLE_NOT_VALID));
}

void CCalvettoInfo::CompressAddress(const char* address, CByteArray& bytes, int)
{
    CString text(address ? address : "");
    bytes.RemoveAll();
    // Skips the letter without checking it and reads two hexadecimal digits: "CA1" gives 0xA1,
    // which is 161.
    bytes.Add(HexToByte(text.Mid(1, 2)));
    bytes.Add(0);
}
