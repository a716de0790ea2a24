// The bodies that every driver shares.
#include "DriverInfoBase.h"

#include "toolmere/StringResources.h"

bool CDriverInfoBase::GetOffsetFromDeviceAddress(CKSLocation& device, CString* text, CString& error)
{
    if (!CProtocolInfo::GetOffsetFromDeviceAddress(device, text, error))
        return false;
    device.UpdateDefinition(&m_DeviceAddress);
    if (!device.Update(text)) {
        device.FormatError(error);
        return false;
    }
    return true;
}

DWORD CDriverInfoBase::DisplayModalPropertySheet(int access)
{
    CStringArray models;
    EnumeratePLCModels(models);
    m_DeviceProperties.SetModelList(models);
    return CProtocolInfo::DisplayModalPropertySheet(access);
}

bool CDriverInfoBase::GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error)
{
    if (!address)
        return false;
    CString text(*address);
    if (UpperCaseAddresses())
        text.MakeUpper();
    if (!CProtocolInfo::GetOffsetFromRemoteAddress(offset, table, &text, error))
        return false;
    CString digits = text.Mid(TablePrefix(table).GetLength());
    offset.UpdateDefinition(GetFirstValidOffset(&table));
    if (!offset.Update(&digits)) {
        offset.FormatError(error);
        return false;
    }
    return true;
}

bool CDriverInfoBase::GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error)
{
    if (!CProtocolInfo::GetRemoteAddressFromOffset(address, offset, table, error))
        return false;
    CString text;
    offset->Format(text);
    address = TablePrefix(*table) + text;
    return true;
}

CTableDefinition* CDriverInfoBase::AddTable(const CString& name, const CString& description, TableOffsetRange range,
                                            KSLocationDescriptor form)
{
    auto table = std::make_unique<CTableDefinition>();
    table->m_strTableName = name;
    table->m_strTableDescription = description;
    table->m_FirstValidOffset = CKSLocation(range, form);
    return AddTableDefinition(std::move(table));
}

void CDriverInfoBase::SetModelWarnings(std::initializer_list<WORD> matrix)
{
    CWordArray& warnings = m_DeviceProperties.m_ModelWarnings;
    if (warnings.GetSize() < static_cast<INT_PTR>(matrix.size()))
        warnings.SetSize(static_cast<INT_PTR>(matrix.size()));
    INT_PTR i = 0;
    for (WORD w : matrix)
        warnings[i++] = w;
}

bool CDriverInfoBase::FindTableByPrefix(CString& table, int& prefixLength, const CString& address, CString& error,
                                        const CString& tooShort, const CString& notValid)
{
    int shortest = 0;
    int longest = 0;
    for (POSITION pos = m_TableDefinitions.GetHeadPosition(); pos;) {
        const CString& name = m_TableDefinitions.GetNext(pos)->m_strTableName;
        CString prefix = TablePrefix(name);
        int n = prefix.GetLength();
        if (shortest == 0 || n < shortest)
            shortest = n;
        if (n > longest && n <= address.GetLength() && address.Left(n) == prefix) {
            longest = n;
            table = name;
        }
    }
    if (shortest == 0)
        shortest = 1;  // a model without tables: every address names a table it lacks
    prefixLength = longest > 0 ? longest : shortest;
    if (address.GetLength() < shortest) {
        error.Format(tooShort, shortest);
        return false;
    }
    if (longest == 0) {
        error.Format(notValid, address.Left(shortest).GetString(), GetModelName().GetString());
        return false;
    }
    return true;
}

CString WithoutTableSuffix(const CString& name)
{
    static const char kSuffix[] = " Table";
    const int n = static_cast<int>(sizeof(kSuffix) - 1);
    if (name.GetLength() > n && name.Right(n) == kSuffix)
        return name.Left(name.GetLength() - n);
    return name;
}

CString DriverString(HINSTANCE strings, UINT id)
{
    CString text;
    ModuleLoadString(&text, id, strings);
    return text;
}
