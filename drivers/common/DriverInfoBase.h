// CDriverInfoBase: what the drivers share on top of CProtocolInfo: the common
// bodies of GetOffsetFromDeviceAddress and DisplayModalPropertySheet, the address
// conversions as "table prefix + offset text", and helpers that build tables.
#pragma once

#include "protocolinfo/ProtocolInfo.h"

#include <initializer_list>

class CDriverInfoBase : public CProtocolInfo {
public:
    // Base length check, then the text parsed with the driver's device-address form.
    bool GetOffsetFromDeviceAddress(CKSLocation& device, CString* text, CString& error) override;
    // Hands the model list to the device properties, then runs the base sheet.
    DWORD DisplayModalPropertySheet(int access) override;
    // Base check (table and length), then the text after the table's prefix parsed
    // with the table's offset form.
    bool GetOffsetFromRemoteAddress(CKSLocation& offset, CString& table, CString* address, CString& error) override;
    // Base check, then the table's prefix followed by the formatted offset.
    bool GetRemoteAddressFromOffset(CString& address, CKSLocation* offset, CString* table, CString& error) override;

protected:
    // The prefix that starts the addresses of a table.
    virtual CString TablePrefix(const CString& table) = 0;
    // Drivers whose prefixes are capitals read addresses in upper case.
    virtual bool UpperCaseAddresses() const { return false; }

    // Appends a one-component table; the caller sets the rest of its members.
    CTableDefinition* AddTable(const CString& name, const CString& description, TableOffsetRange range,
                               KSLocationDescriptor form);
    // Sets the warning matrix, N x N row after row.
    void SetModelWarnings(std::initializer_list<WORD> matrix);

    // The table of an address found by the longest prefix (TablePrefix) of the
    // current tables that begins it; a longer prefix counts only when all its
    // characters are there. An address shorter than the shortest prefix gives
    // `tooShort` formatted with that length; one that no prefix begins gives
    // `notValid` formatted with its first characters (as many as the shortest
    // prefix has) and the model name.
    bool FindTableByPrefix(CString& table, int& prefixLength, const CString& address, CString& error,
                           const CString& tooShort, const CString& notValid);
};

// Ranges as written in the drivers' tables: "19, 28-29, 32" (each a number or
// first-last, separated by commas). Appends them in order through `add`.
template <class Add>
void ForEachRange(const char* text, Add add);

// A table name without its trailing " Table" ("TFB Table" -> "TFB"), the prefix
// of most drivers' tables; a name without that ending is returned as it is.
CString WithoutTableSuffix(const CString& name);

// A text of a driver's own string table; empty when it has none.
CString DriverString(HINSTANCE strings, UINT id);

#include "DriverInfoBase.inl"
