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

CString DriverString(HINSTANCE strings, UINT id)
{
    CString text;
    ModuleLoadString(&text, id, strings);
    return text;
}
